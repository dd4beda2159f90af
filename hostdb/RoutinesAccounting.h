#pragma once

#include <QDateTime>
#include <QString>

namespace hostdb {
struct Session;
}

namespace hostdb::contabil {

// One inconsistency found by the online accounting.
struct Inconsistencia
{
    qint64 empresa = 0;
    QDateTime data;
    qint64 chave = 0;
    QString especie;
    QString documento;
    QString descricao;
};

// The package state of QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL, kept in the session: the
// inconsistencies recorded since the last zera_inconsistencia.
void registra(Session& session, const Inconsistencia& inconsistencia);
int quantidade(const Session& session);
// grava_inconsistencia: writes the recorded inconsistencies into INCONSISTENCIA_CONTABILIZACAO.
void grava(Session& session);
// zera_inconsistencia: forgets them.
void zera(Session& session);

} // namespace hostdb::contabil
