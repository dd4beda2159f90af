/*
 * Keeps the online accounting's inconsistencies as a list of maps in the session's packageState
 * under a single key, and later writes them to a table. Records go in through registra, quantidade
 * counts them and grava inserts them. zera is the only call that drops them. grava does not clear
 * the list, so calling it twice without zera inserts the same rows again.
 */
#include "hostdb/RoutinesAccounting.h"

#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"

#include <QVariantList>
#include <QVariantMap>

namespace hostdb::contabil {

namespace {

// The packageState key. Every function here reads or writes only this entry.
const QString Estado = QStringLiteral("QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL");

} // namespace

void registra(Session& session, const Inconsistencia& i)
{
    // The stored list is copied out, appended to and put back, because the map holds it as a
    // value. A missing key starts an empty list.
    QVariantList lista = session.packageState.value(Estado).toList();
    lista.append(QVariantMap{
        {QStringLiteral("CODIGO_EMPRESA"), i.empresa},
        {QStringLiteral("DATA"), i.data},
        {QStringLiteral("CHAVE"), i.chave},
        {QStringLiteral("ESPECIE"), i.especie},
        {QStringLiteral("DOCUMENTO"), i.documento},
        {QStringLiteral("DESCRICAO_ERRO"), i.descricao},
    });
    // Re-inserting under the same key replaces the old list with the extended one.
    session.packageState.insert(Estado, lista);
}

int quantidade(const Session& session)
{
    // An absent key converts to an empty list, so this is 0 before any registra or after zera.
    return int(session.packageState.value(Estado).toList().size());
}

void grava(Session& session)
{
    const QVariantList lista = session.packageState.value(Estado).toList();
    // With nothing recorded, no statement is prepared at all.
    if (lista.isEmpty())
        return;
    Statement st(session.db,
                 QStringLiteral("INSERT INTO QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                                "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    for (const QVariant& item : lista) {
        const QVariantMap m = item.toMap();
        // The single prepared INSERT is reset and rebound for every item instead of being prepared
        // once per row.
        st.reset();
        st.bind(1, m.value(QStringLiteral("CODIGO_EMPRESA")))
            .bind(2, m.value(QStringLiteral("DATA")))
            .bind(3, m.value(QStringLiteral("CHAVE")))
            .bind(4, m.value(QStringLiteral("ESPECIE")))
            .bind(5, m.value(QStringLiteral("DOCUMENTO")))
            .bind(6, m.value(QStringLiteral("DESCRICAO_ERRO")));
        // Stepping until next() returns false runs the INSERT. It yields no rows.
        while (st.next()) {
        }
    }
}

void zera(Session& session)
{
    session.packageState.remove(Estado);
}

} // namespace hostdb::contabil
