#include "HostSession.h"

#include "BenchCommon.h"

#include "hostdb/Driver.h"
#include "shell/Library.h"
#include "transfer/PluginParts.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace bench {

namespace {

void run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        fail(q.lastError().text());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(q.lastError().text());
}

} // namespace

HostSession::HostSession()
{
    // The driver is registered before the library loads, so every later addDatabase can find it by
    // name.
    hostdb::Driver::registerDriver();
    Library::load(partesDoPlugin());
}

HostSession::~HostSession()
{
    // The library is shut down and unloaded before the connections are closed; database(name,
    // false) looks each one up without reopening it.
    Library::LibExit();
    Library::unload();
    for (const QString& name : std::as_const(m_names)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase HostSession::connection(const QString& folder)
{
    // A folder opened before gets its existing connection back; the setup below runs only once per
    // folder.
    if (m_names.contains(folder))
        return QSqlDatabase::database(m_names.value(folder), false);
    // Names count up with the connections opened so far: the first folder gets erp1, the second
    // erp2.
    const QString name = QStringLiteral("erp%1").arg(m_names.size() + 1);
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(hostdb::Driver::Name), name);
    db.setDatabaseName(folder);
    db.setUserName(QStringLiteral("ALMOX"));
    db.setPassword(seedPassword(QStringLiteral("ALMOX")));
    if (!db.open())
        fail(db.lastError().text());
    run(db, QStringLiteral("BEGIN QORTA.SET_NLS_PARAMETERS; END;"));
    // Company 1 is bound as a double, the one value passed to SET_EMPRESA.
    run(db, QStringLiteral("BEGIN QORTA.PKG_QORTA.SET_EMPRESA(:empresa); END;"), {1.0});
    // The folder is recorded only after the open and both setup blocks have succeeded.
    m_names.insert(folder, name);
    return db;
}

QSqlDatabase HostSession::use(const QString& folder)
{
    QSqlDatabase db = connection(folder);
    // The session rows are written only when the session moves to another folder; repeated calls
    // for the current one do nothing more.
    if (m_current == folder)
        return db;
    const QList<QPair<QString, QString>> parameters = {
        {QStringLiteral("SERVER NAME"), folder},
        {QStringLiteral("USER NAME"), QStringLiteral("ALMOX")},
        {QStringLiteral("LANGUAGE"), QStringLiteral("1")},
        {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")},
    };
    // n_value numbers the four parameters 1 to 4 in the order listed.
    int position = 1;
    for (const auto& [name, value] : parameters)
        run(db, QStringLiteral("INSERT INTO qorta.qorta_session (name, c_value, n_value) VALUES (?, ?, ?)"),
            {QStringLiteral("*BDE*") + name, value, position++});
    // DBSync is given the connection name, so the library picks this connection up by that name.
    Library::DBSync(db.connectionName());
    m_current = folder;
    return db;
}

} // namespace bench
