/*
 * Opens the benchmark's SQLite files with the plain C API and keeps statements for reuse. The
 * constructor opens system.db, attaches each schema file, then as many database-link schema files
 * as SQLite allows, and registers the host functions on a session it owns. Callers pair prepare()
 * with finalize(): prepare hands out an idle statement of the same text or compiles a new one, and
 * finalize resets it and puts it at the front of m_idle, which holds at most 64. readRows,
 * columnIndexes and setStatusFilter all follow that pairing.
 */
#include "RawDatabase.h"

#include "BenchCommon.h"
#include "RawValues.h"

#include "hostdb/DemoDatabase.h"
#include "hostdb/OracleFunctions.h"
#include "hostdb/Routines.h"
#include "hostdb/Translator.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace bench {

namespace {

// Reads `count` ASCII digits as a decimal number without checking them: "12" gives 0*10+1 = 1,
// then 1*10+2 = 12.
int digits(const unsigned char* s, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (s[i] - '0');
    return value;
}

// Only an exact 19-byte text with digits and separators in place qualifies; a 10-byte date alone
// stays text.
bool isDateTime(const unsigned char* s, int n)
{
    if (n != 19)
        return false;
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i) {
        if (pattern[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != pattern[i])
            return false;
    }
    return true;
}

QVariant textValue(const unsigned char* s, int n)
{
    if (isDateTime(s, n))
        return QDateTime(QDate(digits(s, 4), digits(s + 5, 2), digits(s + 8, 2)),
                         QTime(digits(s + 11, 2), digits(s + 14, 2), digits(s + 17, 2)));
    // `n` comes from sqlite3_column_bytes, so no terminating NUL is needed.
    return QString::fromUtf8(reinterpret_cast<const char*>(s), n);
}

// Keeps the optimiser from dropping values nobody reads.
volatile qint64 g_sink = 0;

} // namespace

RawDatabase::RawDatabase(const QString& folder)
{
    const QDir dir(folder);
    // Without SQLITE_OPEN_CREATE, a missing system.db makes the open fail rather than create an
    // empty file.
    if (sqlite3_open_v2(dir.absoluteFilePath(QStringLiteral("system.db")).toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot open %1").arg(folder));
    // Waits up to 10 s on a lock held by another connection instead of returning SQLITE_BUSY at
    // once.
    sqlite3_busy_timeout(m_db, 10000);
    // Each schema is attached from its lower-case file name, e.g. QORTA_MAT from qorta_mat.db.
    for (const QString& schema : hostdb::DemoDatabase::schemaNames()) {
        const QByteArray sql =
            QStringLiteral("ATTACH DATABASE '%1' AS %2")
                .arg(dir.absoluteFilePath(schema.toLower() + QStringLiteral(".db")), schema)
                .toUtf8();
        exec(sql.constData());
    }
    attachLinkSchemas(dir);
    hostdb::Translator::createSessionTables(m_db);
    // The session is filled in before the registrations below, which receive its address; the
    // unique_ptr keeps it alive as long as the connection.
    m_session = std::make_unique<hostdb::Session>();
    m_session->db = m_db;
    m_session->folder = dir.absolutePath();
    m_session->user = QStringLiteral("ALMOX");
    m_session->currentCompany = 1;
    m_session->roleEnabled = true;
    m_session->nlsSet = true;
    hostdb::registerOracleFunctions(m_db, m_session.get());
    hostdb::Routines::registerFunctions(*m_session);
}

// The schemas of the database links, attached as the embedded driver attaches them when it
// opens (the most used first, as far as SQLite's limit allows): both sides run on the same
// set of attached files.
void RawDatabase::attachLinkSchemas(const QDir& dir)
{
    // SQLite clamps this request to its compiled maximum, so the next line reads back the limit
    // that actually holds.
    sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 125);
    const int limit = sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, -1);
    // The schemas attached above already count against the limit.
    int attached = int(hostdb::DemoDatabase::schemaNames().size());
    QList<std::pair<QString, QString>> links; // name, folder
    sqlite3_stmt* st = prepare("SELECT NAME, PATH FROM main.DB_LINKS ORDER BY NAME");
    while (sqlite3_step(st) == SQLITE_ROW)
        links.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                      QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))});
    // Every link is read first, so this statement is back in the cache before any ATTACH runs.
    finalize(st);
    // For each schema, every link gets it before the next schema is tried, so once the limit is
    // reached the least used schemas are the ones left out.
    for (const QString& schema : hostdb::DemoDatabase::linkSchemasByUse()) {
        for (const auto& [link, path] : std::as_const(links)) {
            const QString file =
                QDir(dir.absoluteFilePath(path)).absoluteFilePath(schema.toLower() + QStringLiteral(".db"));
            if (attached >= limit || !QFileInfo::exists(file))
                continue;
            const QByteArray sql = QStringLiteral("ATTACH DATABASE '%1' AS %2")
                                       .arg(file, hostdb::Translator::linkSchemaAlias(link, schema))
                                       .toUtf8();
            exec(sql.constData());
            ++attached;
        }
    }
}

QStringList RawDatabase::attachedSchemas()
{
    QStringList names;
    // Column 1 is the name; the list includes main and temp as well.
    sqlite3_stmt* st = prepare("PRAGMA database_list");
    while (sqlite3_step(st) == SQLITE_ROW)
        names.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    finalize(st);
    return names;
}

RawDatabase::~RawDatabase()
{
    // Cached statements are finalized first; a statement still handed out makes sqlite3_close_v2
    // defer the close until it is finalized.
    for (auto& entry : m_idle)
        sqlite3_finalize(entry.second);
    sqlite3_close_v2(m_db);
}

void RawDatabase::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error);
        // The message is copied before sqlite3_free releases it.
        sqlite3_free(error);
        fail(text);
    }
}

sqlite3_stmt* RawDatabase::prepare(const char* sql)
{
    const QByteArray text(sql);
    // A matching idle statement is taken out of the cache, so two callers never share one; a
    // second request for the same text while the first is out compiles another.
    for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
        if (it->first == text) {
            sqlite3_stmt* statement = it->second;
            m_idle.erase(it);
            return statement;
        }
    }
    sqlite3_stmt* statement = nullptr;
    // The failed handle is finalized before fail() so nothing leaks; finalizing null is allowed.
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    return statement;
}

void RawDatabase::finalize(sqlite3_stmt* statement)
{
    if (!statement)
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // The front holds the most recently returned statement, and trimming drops from the back, the
    // least recently returned.
    m_idle.emplace_front(QByteArray(sqlite3_sql(statement)), statement);
    while (m_idle.size() > 64) {
        sqlite3_finalize(m_idle.back().second);
        m_idle.pop_back();
    }
}

void RawDatabase::run(sqlite3_stmt* statement)
{
    // A statement that yields a row counts as a failure here, and the statement is not reset, so
    // the caller must reset it.
    if (sqlite3_step(statement) != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

QHash<QString, int> RawDatabase::columnIndexes(const char* sql)
{
    QHash<QString, int> columnOf;
    sqlite3_stmt* statement = prepare(sql);
    // Upper-casing lets lookups ignore the case of names; when two columns share a name, the later
    // index wins.
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        columnOf.insert(QString::fromUtf8(sqlite3_column_name(statement, i)).toUpper(), i);
    finalize(statement);
    return columnOf;
}

RawDatabase::RawDatabase(const QString& folder, const QStringList& statuses) : RawDatabase(folder)
{
    setStatusFilter(statuses);
}

void RawDatabase::setStatusFilter(const QStringList& codes)
{
    // Clearing key 0 first makes each call replace the list: {"P","E"} leaves exactly (0,'P') and
    // (0,'E'), and an empty list leaves key 0 empty.
    exec("DELETE FROM TEMP.CLAUSULA_IN WHERE CHAVE = 0");
    sqlite3_stmt* insert = prepare("INSERT INTO TEMP.CLAUSULA_IN (CHAVE, CARACTER) VALUES (0, ?1)");
    for (const QString& code : codes) {
        const QByteArray text = code.toUtf8();
        // SQLITE_TRANSIENT copies the bytes, because `text` dies at the end of each pass.
        sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        run(insert);
        // The reset lets the same insert step again with the next code.
        sqlite3_reset(insert);
    }
    finalize(insert);
}

QVariant RawDatabase::column(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        return textValue(sqlite3_column_text(statement, column), sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return QVariant();
    }
}

qint64 RawDatabase::readRows(const char* sql, qint64 limit, Rows* kept)
{
    sqlite3_stmt* statement = prepare(sql);
    const int columns = sqlite3_column_count(statement);
    RawValues values(columns);
    qint64 rows = 0;
    int rc = SQLITE_ROW;
    // A stop at `limit` leaves rc at SQLITE_ROW, which the check below accepts; a limit of 0 steps
    // nothing and returns 0.
    while (rows < limit && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (kept) {
            std::vector<QVariant>& row = kept->emplace_back();
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.push_back(values.read(statement, i));
        } else {
            // Without `kept`, each value is still read and counted into the volatile sink, so the
            // reading cost stays in the measurement.
            for (int i = 0; i < columns; ++i)
                g_sink = g_sink + (values.read(statement, i).isNull() ? 0 : 1);
        }
        ++rows;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
        // The statement goes back to the cache even when the step failed.
        finalize(statement);
        fail(error);
    }
    finalize(statement);
    return rows;
}

} // namespace bench
