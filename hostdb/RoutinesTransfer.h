#pragma once

#include <QVariant>

namespace hostdb {
struct Session;
}

namespace hostdb::transferencia {

// QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA: returns when the transfer may be
// invoiced, otherwise raises ORA-20201..20210 with the reason.
void validaDadosTransferencia(Session& session, const QVariant& idTransferencia);
// QORTA_MAT.PKG_TRANSFERENCIA.ATUALIZA_NOTA_SAIDA: creates the transfer's output invoice (situation
// 'G') or brings a generated one up to date with the items. With the origin company's online
// accounting switched on, an incomplete accounting records its inconsistencies in the session and
// raises ORA-20900 with the marker CTB_ONLINE.
void atualizaNotaSaida(Session& session, const QVariant& idTransferencia);
// QORTA_MAT.PKG_TRANSFERENCIA.EXCLUI_NOTA_SAIDA: removes a generated invoice; refuses one that
// is printed, cancelled or denied. Nothing to do for a transfer without invoice.
void excluiNotaSaida(Session& session, const QVariant& idTransferencia);
// QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA: replenishes the given warehouse of a
// pending transfer from its other warehouse (see the implementation for the rule).
void geraItemTransferencia(Session& session, const QVariant& codigoAlmoxarifado,
                           const QVariant& idTransferencia);

} // namespace hostdb::transferencia
