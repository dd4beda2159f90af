/*
 * Keeps named database components in a process-wide registry keyed by the trimmed, case-folded
 * name, so find() and byName() resolve a name regardless of case or surrounding spaces. Each
 * component runs on one of two connections: a host's open Qt connection adopted by attach(), or a
 * connection of its own that open() builds from the "NAME=VALUE" parameter lines. connection()
 * picks between them and opens the own connection on first use. Queries register while open and
 * while prepared. Close, destruction and closing the own connection close and unprepare them
 * before the connection goes. Prepared cursors that queries let go are pooled by connection name
 * and statement text, up to a fixed count.
 */
#include "Database.h"

#include "DatabaseError.h"
#include "Query.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

namespace {

QHash<QString, Database*>& registry()
{
    // Function-local static, built on the first call, so a component constructed during static
    // initialisation still finds the registry in place.
    static QHash<QString, Database*> databases;
    return databases;
}

// Enough for the statements of one routine and those of the screens around it.
constexpr size_t MaxIdleCursors = 16;

QString registryKey(const QString& name)
{
    // Trimming and case folding make " Main " and "MAIN" the same key.
    return name.trimmed().toCaseFolded();
}

QString parameterName(const QString& line)
{
    // The text before the first '=', trimmed. A line with no '=' yields the whole line as its
    // name, which is why hasParam() also checks for '='.
    return line.section(QLatin1Char('='), 0, 0).trimmed();
}

} // namespace

Database::Database(const QString& databaseName, QObject* parent) : QObject(parent), m_name(databaseName)
{
    setObjectName(databaseName);
    // A blank name keeps the component out of the registry, so any number of unnamed components
    // can exist and find() never returns them.
    if (m_name.trimmed().isEmpty())
        return;
    const QString key = registryKey(m_name);
    // The duplicate check runs before the insert, so the registry keeps the first component of a
    // name.
    if (registry().contains(key))
        throw DatabaseError(QStringLiteral("Banco de dados '%1' já existe").arg(m_name));
    registry().insert(key, this);
}

Database::~Database()
{
    // Queries that outlive the component must not reach it any more.
    closeDatasets();
    // Done here as well as in closeOwnConnection(), because an attached component has no own
    // connection and that call would return at once.
    unprepareDatasets();
    closeOwnConnection();
    const QString key = registryKey(m_name);
    // Removes the entry only while it still points at this object.
    if (registry().value(key) == this)
        registry().remove(key);
}

Database* Database::find(const QString& databaseName)
{
    return registry().value(registryKey(databaseName), nullptr);
}

Database& Database::byName(const QString& databaseName)
{
    if (Database* found = find(databaseName))
        return *found;
    throw DatabaseError(QStringLiteral("Banco de dados '%1' não encontrado").arg(databaseName));
}

void Database::setParams(const QStringList& lines)
{
    // The list feeds open(), so it is frozen while a connection is in use.
    if (isConnected())
        throw DatabaseError(
            QStringLiteral("Banco de dados '%1': os parâmetros não podem ser trocados com a conexão aberta")
                .arg(m_name));
    m_params.clear();
    for (QString line : lines) {
        // Strips trailing line breaks, so a line read as "PASSWORD=x\r\n" is stored as
        // "PASSWORD=x".
        while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        m_params.append(line);
    }
}

QString Database::paramValue(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (const QString& line : m_params) {
        if (parameterName(line).compare(wanted, Qt::CaseInsensitive) == 0)
            return line.section(QLatin1Char('='), 1);
    }
    // Absent and empty values both come back empty; hasParam() tells them apart.
    return {};
}

bool Database::hasParam(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (const QString& line : m_params) {
        // A bare "PASSWORD" line with no '=' is not counted here, although paramValue() would
        // match it and return empty.
        if (line.contains(QLatin1Char('=')) && parameterName(line).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Database::attach(const QString& qtConnectionName)
{
    // database(name, false) looks the connection up without trying to open it.
    if (!QSqlDatabase::contains(qtConnectionName) ||
        !QSqlDatabase::database(qtConnectionName, false).isOpen())
        throw DatabaseError(QStringLiteral("A conexão '%1' não está aberta").arg(qtConnectionName));
    // The own connection and its queries are closed before the host's connection is adopted.
    if (!m_ownName.isEmpty())
        closeOwnConnection();
    // Pooled cursors were prepared on the connection in use before, so they are dropped.
    dropIdleCursors();
    m_attachedName = qtConnectionName;
    // Any transaction state on the adopted connection is not known to the component.
    m_inTransaction = false;
}

void Database::detach()
{
    dropIdleCursors();
    m_attachedName.clear();
    m_inTransaction = false;
}

bool Database::isConnected() const
{
    if (isAttached())
        return true;
    // Passing false keeps the check from reopening a closed connection.
    return !m_ownName.isEmpty() && QSqlDatabase::database(m_ownName, false).isOpen();
}

void Database::open()
{
    // m_connecting also turns away a nested call while the after-connect handler runs.
    if (isConnected() || m_connecting)
        return;
    if (!QSqlDatabase::isDriverAvailable(m_driverName))
        throw DatabaseError(QStringLiteral("Banco de dados '%1': o driver '%2' não está disponível")
                                .arg(m_name, m_driverName));
    // The counter gives each opened connection a new Qt name. A component "ERP" gets
    // "qorta.db.ERP.1", then "qorta.db.ERP.2", and so on, so a removed name is never reused.
    static int serial = 0;
    const QString connectionName = QStringLiteral("qorta.db.%1.%2").arg(m_name).arg(++serial);
    {
        // Scoped so that this handle is gone before any later removeDatabase() on the name.
        QSqlDatabase connection = QSqlDatabase::addDatabase(m_driverName, connectionName);
        connection.setDatabaseName(paramValue(QStringLiteral("SERVER NAME")));
        connection.setUserName(paramValue(QStringLiteral("USER NAME")));
        connection.setPassword(paramValue(QStringLiteral("PASSWORD")));
        if (!connection.open()) {
            const QSqlError error = connection.lastError();
            // Drops the handle before removeDatabase(), which expects no copy of the connection to
            // be in use.
            connection = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw DatabaseError(error);
        }
    }
    // The name is stored only after a successful open, so a failed open leaves the component
    // unconnected.
    m_ownName = connectionName;
    m_inTransaction = false;
    if (!m_afterConnect)
        return;
    // Queries run by the handler need this very connection: it is in place already.
    m_connecting = true;
    try {
        m_afterConnect();
    } catch (...) {
        m_connecting = false;
        closeOwnConnection();
        throw;
    }
    m_connecting = false;
}

void Database::close()
{
    closeDatasets();
    unprepareDatasets();
    if (!m_ownName.isEmpty())
        closeOwnConnection();
    // detach() also drops the pooled cursors and the transaction flag.
    detach();
}

QSqlDatabase Database::connection()
{
    // An adopted connection takes precedence over an own one.
    if (isAttached()) {
        QSqlDatabase host = QSqlDatabase::database(m_attachedName, false);
        if (!host.isOpen())
            throw DatabaseError(QStringLiteral("A conexão '%1' não está aberta").arg(m_attachedName));
        return host;
    }
    if (m_ownName.isEmpty())
        open();
    return QSqlDatabase::database(m_ownName, false);
}

void Database::startTransaction()
{
    // The flag is the component's own, so a nested start is refused before the driver is reached.
    if (m_inTransaction)
        throw DatabaseError(QStringLiteral("Banco de dados '%1': já existe uma transação ativa").arg(m_name));
    QSqlDatabase db = connection();
    if (!db.transaction())
        throw DatabaseError(db.lastError());
    m_inTransaction = true;
}

void Database::commit()
{
    if (!m_inTransaction)
        throw DatabaseError(QStringLiteral("Banco de dados '%1': nenhuma transação ativa").arg(m_name));
    QSqlDatabase db = connection();
    // A failed commit leaves the transaction running, for the caller to roll back.
    if (!db.commit())
        throw DatabaseError(db.lastError());
    m_inTransaction = false;
}

void Database::rollback()
{
    if (!m_inTransaction)
        throw DatabaseError(QStringLiteral("Banco de dados '%1': nenhuma transação ativa").arg(m_name));
    QSqlDatabase db = connection();
    // The flag is cleared before the driver call, so even after a failed rollback the component
    // counts as out of a transaction.
    m_inTransaction = false;
    if (!db.rollback())
        throw DatabaseError(db.lastError());
}

void Database::closeDatasets()
{
    // close() unregisters the query, so work on a copy.
    const QList<Query*> open = m_datasets;
    for (Query* query : open)
        query->close();
}

void Database::registerDataset(Query* query)
{
    if (!m_datasets.contains(query))
        m_datasets.append(query);
}

void Database::unregisterDataset(Query* query)
{
    m_datasets.removeAll(query);
}

void Database::unprepareDatasets()
{
    // Iterates a copy so the loop does not depend on what unprepare() does to m_prepared; the list
    // is cleared afterwards in any case.
    const QList<Query*> prepared = m_prepared;
    for (Query* query : prepared)
        query->unprepare();
    m_prepared.clear();
    dropIdleCursors();
}

std::unique_ptr<QSqlQuery> Database::takeIdleCursor(const QString& connection, const QString& text)
{
    // Searches newest first, so the most recently kept cursor for that text and connection is
    // reused.
    for (auto it = m_idleCursors.rbegin(); it != m_idleCursors.rend(); ++it) {
        if (it->text == text && it->connection == connection) {
            std::unique_ptr<QSqlQuery> cursor = std::move(it->cursor);
            // std::next(it).base() is the forward iterator of the element it points at.
            m_idleCursors.erase(std::next(it).base());
            return cursor;
        }
    }
    return nullptr;
}

void Database::keepIdleCursor(const QString& connection, const QString& text,
                              std::unique_ptr<QSqlQuery> cursor)
{
    // finish() drops the pending result while keeping the prepared statement for reuse.
    cursor->finish();
    // At the limit of 16 the oldest cursor, at the front, is evicted, so keeping a 17th drops the
    // first one kept.
    if (m_idleCursors.size() >= MaxIdleCursors)
        m_idleCursors.erase(m_idleCursors.begin());
    m_idleCursors.push_back({connection, text, std::move(cursor)});
}

void Database::dropIdleCursors()
{
    m_idleCursors.clear();
}

void Database::closeOwnConnection()
{
    if (m_ownName.isEmpty())
        return;
    closeDatasets();
    unprepareDatasets();
    const QString name = m_ownName;
    // The name is copied and the member cleared first, so the component already reports itself
    // unconnected while the Qt connection is closed and removed.
    m_ownName.clear();
    m_inTransaction = false;
    {
        // Scoped so this handle is destroyed before removeDatabase() runs.
        QSqlDatabase connection = QSqlDatabase::database(name, false);
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace db
