#pragma once

#include <QStringList>

// The statements of the transfer screens' datasets, line by line as the screens hold them.
// The comment after the first keyword is the host's program number and part of the text.
namespace TransferenciaSql {

// The transfer list (cached updates through Upd_Transferencia). The sort line stays a line of
// its own: the list's title sort rewrites it.
QStringList Q_Transferencia();
QStringList Upd_Transferencia_Insert();
QStringList Upd_Transferencia_Modify();
QStringList Upd_Transferencia_Delete();
// The situation of a transfer's output invoice (parameter id_transferencia).
QStringList Q_NotaSaida();

// The items of a transfer (parameter ID_TRANSFERENCIA; cached updates through
// Upd_Item_Transferencia).
QStringList Q_Item_Transferencia();
QStringList Upd_Item_Transferencia_Insert();
QStringList Upd_Item_Transferencia_Modify();
QStringList Upd_Item_Transferencia_Delete();

// The transfer's output invoice (parameter Id_Transferencia).
QStringList Q_Origem();
// The destination company's receipt: the stored template, with "@MASTER" where the
// destination company's database link goes.
QStringList Q_Destino();

// Items of the transfer whose material has no ICMS tax group; the last line narrows the count
// to one material (item generation), without it the whole transfer is counted (invoice).
QStringList ContaItensSemGrupoIcms(bool porMaterial);

// The units a material may be typed in (parameter codigo_material), each once with its factor:
// its own unit, the units of its sales products and its equivalent units. colunas is the select
// list over v (codigo_unidade_medida, fator) and u (qorta_mat.unidade_medida); ordem, when not
// empty, a line of its own at the end.
QStringList UnidadesDoMaterial(const QString& colunas, const QString& ordem);

} // namespace TransferenciaSql
