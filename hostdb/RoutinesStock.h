#pragma once

#include <QVariant>

struct sqlite3;

namespace hostdb::estoque {

// qorta_mat.pkg_conta_corrente_estoque.quantidade_convertida: the quantity expressed in the
// material's own unit. The factor of a unit is 1 for the material's own unit, QUANTIDADE_CAIXA
// for the unit of one of its sales products, FATOR_CONVERSAO for one of its equivalent units.
// Null when the material does not exist or does not have that unit, or an argument is null.
QVariant quantidadeConvertida(sqlite3* db, const QVariant& material, const QVariant& quantidade,
                              const QVariant& unidade);

// qorta_mat.custo_medio: the weighted average unit cost of the company's stock entries of the
// material up to the end of the given day (a null date means now); 0 when there are none.
double custoMedio(sqlite3* db, const QVariant& material, const QVariant& data, const QVariant& empresa);

// Converts a routine argument to a number the way the server would, or raises ORA-01722.
double numero(const QVariant& value);

} // namespace hostdb::estoque
