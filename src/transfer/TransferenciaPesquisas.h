#pragma once

#include <QString>

// The statements the transfer screens give the lookups, as the lookups receive them.
namespace TransferenciaPesquisas {

// The origin warehouse ("b_almoxarifado"): every warehouse, with its active flag, which the
// multi-select lookup uses for its "Ativos"/"Inativos" filter.
QString AlmoxarifadoOrigem();
// The destination warehouse ("b_almoxarifado_destino"): the warehouses of the view the company
// may send to.
QString AlmoxarifadoDestino();
// The material of an item ("b_material"): name, code, brand, family and group of the materials
// proper (type 'M'), the code returned.
QString Material();

} // namespace TransferenciaPesquisas
