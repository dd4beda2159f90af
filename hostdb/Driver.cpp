#include "hostdb/Driver.h"

#include "hostdb/Credentials.h"
#include "hostdb/DemoDatabase.h"
#include "hostdb/OracleError.h"
#include "hostdb/OracleFunctions.h"
#include "hostdb/RoutineCatalog.h"
#include "hostdb/Routines.h"
#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"
#include "hostdb/Translator.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVarLengthArray>
#include <QtSql/private/qsqldriver_p.h>
#include <QtSql/private/qsqlresult_p.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace hostdb {

namespace {

// Process-wide instruments (one UI thread; atomics keep benchmarks and tests honest anyway).
std::atomic<qint64> g_statementCount{0};
std::atomic<qint64> g_failCountdown{0};
std::atomic<bool> g_failDrops{false};
std::atomic<bool> g_record{false};
QMutex g_recordMutex;
QStringList g_received;

enum class Injected
{
    None,
    Fail,
    Drop
};

// How long a statement waits for another session's write lock before it reports ORA-00054, and
// how often it looks again when it waits by itself.
constexpr int BusyTimeoutMs = 10000;
constexpr int WriteLockPollMs = 5;
// Within one user action (until the event loop waits again), and for this long at most, the
// statements of a connection with open cursors read on one snapshot unless this process commits.
constexpr int SnapshotRecheckMs = 100;
// Commits made through this driver in this process.
std::atomic<quint64> g_commits{0};

Injected countStatement(const QString& text)
{
    ++g_statementCount;
    if (g_record.load()) {
        QMutexLocker lock(&g_recordMutex);
        g_received.append(text);
    }
    qint64 left = g_failCountdown.load();
    if (left > 0) {
        g_failCountdown.store(left - 1);
        if (left == 1)
            return g_failDrops.load() ? Injected::Drop : Injected::Fail;
    }
    return Injected::None;
}

QSqlError toSqlError(const OracleError& e, QSqlError::ErrorType type)
{
    return QSqlError(QString(), e.message(), type, QString::number(e.code()));
}

QMetaType typeFromDeclared(const char* declared)
{
    const QByteArray d = QByteArray(declared).toUpper();
    if (d.contains("DATE") || d.contains("TIME"))
        return QMetaType(QMetaType::QDateTime);
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB"))
        return QMetaType(QMetaType::QString);
    if (d.contains("BLOB") || d.contains("RAW"))
        return QMetaType(QMetaType::QByteArray);
    if (d.contains("INT") || d.contains("NUM") || d.contains("REAL") || d.contains("FLOA") ||
        d.contains("DOUB") || d.contains("DEC"))
        return QMetaType(QMetaType::Double);
    return QMetaType(QMetaType::QString);
}

// NUMBER(p[,s]): the length is the precision p, the precision the scale s (QSqlField's terms).
void setNumberPrecision(QSqlField& field, const QByteArray& declared)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*NUMBER\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+)\\s*)?\\)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = number.match(QString::fromLatin1(declared));
    if (!m.hasMatch())
        return;
    field.setLength(m.captured(1).toInt());
    field.setPrecision(m.capturedLength(2) > 0 ? m.captured(2).toInt() : 0);
}

QMetaType typeFromValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return QMetaType(QMetaType::Double);
    case SQLITE_BLOB:
        return QMetaType(QMetaType::QByteArray);
    case SQLITE_TEXT: {
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        if (sqlvalue::looksLikeDateTime(s, sqlite3_column_bytes(stmt, i)))
            return QMetaType(QMetaType::QDateTime);
        return QMetaType(QMetaType::QString);
    }
    default:
        return QMetaType(QMetaType::QString);
    }
}

int digits(const char* s, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (s[i] - '0');
    return value;
}

// Column values as sqlvalue::column gives them, read fast: a list repeats the same few texts
// (warehouse names, users, dates) row after row, so each column remembers its last texts with
// their QVariant and hands out a shared copy instead of decoding and allocating again. Dates in
// the stored form are read digit by digit instead of through QDateTime::fromString. A result of
// one row (most of them) has nothing to repeat: texts are remembered from its second row on.
class ColumnValues final
{
public:
    void reset(int columns)
    {
        m_count = columns;
        for (Column& c : m_columns) {
            c.entries.clear();
            c.next = 0;
        }
    }

    QVariant read(sqlite3_stmt* stmt, int i, bool remember)
    {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, i));
        case SQLITE_TEXT:
            return readText(stmt, i, remember);
        case SQLITE_NULL:
            return QVariant();
        default:
            return sqlvalue::column(stmt, i);
        }
    }

    // A column whose value is a text.
    QVariant readText(sqlite3_stmt* stmt, int i, bool remember)
    {
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        const int n = sqlite3_column_bytes(stmt, i);
        if (!remember || n > MaxRemembered || i >= m_count)
            return text(s, n);
        if (m_columns.size() < std::size_t(m_count))
            m_columns.resize(std::size_t(m_count));
        Column& c = m_columns[std::size_t(i)];
        for (const Entry& e : c.entries) {
            if (e.bytes.size() == std::size_t(n) && e.value.isValid() &&
                std::memcmp(e.bytes.data(), s, n) == 0)
                return e.value;
        }
        if (c.entries.size() < std::size_t(Remembered)) {
            c.entries.push_back({std::string(s, std::size_t(n)), text(s, n)});
            return c.entries.back().value;
        }
        Entry& e = c.entries[std::size_t(c.next)];
        c.next = (c.next + 1) % Remembered;
        e.bytes.assign(s, std::size_t(n));
        e.value = text(s, n);
        return e.value;
    }

private:
    static constexpr int MaxRemembered = 64; // the longest text remembered
    static constexpr int Remembered = 8;     // texts remembered by each column

    static QVariant text(const char* s, int n)
    {
        if (sqlvalue::looksLikeDateTime(s, n))
            return QDateTime(QDate(digits(s, 4), digits(s + 5, 2), digits(s + 8, 2)),
                             QTime(digits(s + 11, 2), digits(s + 14, 2), digits(s + 17, 2)));
        return QString::fromUtf8(s, n);
    }

    struct Entry
    {
        std::string bytes;
        QVariant value;
    };
    // Filled as texts come, up to Remembered; then the oldest goes first.
    struct Column
    {
        std::vector<Entry> entries;
        int next = 0;
    };
    std::vector<Column> m_columns;
    int m_count = 0; // the columns of the statement read now
};

} // namespace

namespace instruments {
qint64 statementCount()
{
    return g_statementCount.load();
}
void resetStatementCount()
{
    g_statementCount.store(0);
}
void failStatement(qint64 n, bool dropConnection)
{
    g_failDrops.store(dropConnection);
    g_failCountdown.store(n);
}
QStringList receivedStatements()
{
    QMutexLocker lock(&g_recordMutex);
    return g_received;
}
void clearReceivedStatements()
{
    QMutexLocker lock(&g_recordMutex);
    g_received.clear();
}
void setRecordStatements(bool on)
{
    g_record.store(on);
}
} // namespace instruments

// A result of this connection still reading its rows. While it reads, it holds the connection's
// read snapshot, which a later write of the same connection cannot use once another session has
// committed: it can then keep its remaining rows in memory and let the snapshot go.
class OpenCursor
{
public:
    virtual void keepRemainingRows() = 0;
    // The connection closes: the statement goes with it, and reading on tells so.
    virtual void connectionClosing() = 0;

protected:
    ~OpenCursor() = default;
};

struct Driver::Private
{
    sqlite3* db = nullptr;
    sqlite3* sequences = nullptr;
    bool dropped = false;
    Session session;
    QHash<QString, std::shared_ptr<const Translation>> translations;
    // Where the placeholders of each statement text are, as QSqlResult finds them when a query is
    // prepared: the text handed to prepare(), the placeholders by name and position, and how many;
    // with the translation of that text once it was prepared, so that a text prepared again is
    // looked up once.
    struct Placeholders
    {
        QString executedQuery;
        QSqlResultPrivate::IndexMap indexes;
        QSqlResultPrivate::QHolderVector holders;
        qsizetype count = 0;
        std::shared_ptr<const Translation> translation;
    };
    QHash<QString, std::shared_ptr<const Placeholders>> placeholders;
    // The texts prepared last, looked at before the hash: a screen prepares the same few texts
    // one after the other.
    struct RecentText
    {
        QString text;
        std::shared_ptr<const Placeholders> found;
    };
    std::array<RecentText, 4> recentTexts;
    std::size_t nextRecentText = 0;

    // What was found in a text prepared before, or null; valid until the next text is kept.
    const Placeholders* placeholdersOf(const QString& text)
    {
        for (const RecentText& recent : recentTexts) {
            if (recent.found && recent.text == text)
                return recent.found.get();
        }
        const auto found = placeholders.constFind(text);
        if (found == placeholders.cend())
            return nullptr;
        rememberRecent(text, found.value());
        return found.value().get();
    }

    void keepPlaceholders(const QString& text, std::shared_ptr<const Placeholders> found)
    {
        if (placeholders.size() > 2000)
            placeholders.clear();
        placeholders.insert(text, found);
        rememberRecent(text, std::move(found));
    }

    void rememberRecent(const QString& text, std::shared_ptr<const Placeholders> found)
    {
        recentTexts[nextRecentText] = {text, std::move(found)};
        nextRecentText = (nextRecentText + 1) % recentTexts.size();
    }

    void forgetPlaceholders()
    {
        placeholders.clear();
        recentTexts = {};
        nextRecentText = 0;
    }
    // A select's columns as its result describes them, kept with the prepared statement while
    // SQLite has not prepared it again and for the same types the translation gave: described only
    // when no column is typed by its first value.
    struct Columns
    {
        QSqlRecord record;
        std::vector<int> types;
        QList<int> described;
        int reprepares = 0;
    };
    // Prepared statements by SQLite text, ready for reuse (reset, bindings cleared); the one given
    // back last is last, and is looked for first.
    struct Idle
    {
        QString sql;
        sqlite3_stmt* stmt;
        std::shared_ptr<const Columns> columns;
    };
    static constexpr std::size_t MaxIdle = 64;
    std::vector<Idle> idle;
    QSet<QString> attached; // link schema aliases attached on this connection
    // Statements that used each attached link schema: the least used goes first when a slot is needed.
    QHash<QString, qint64> linkUses;
    QString folder;
    std::vector<OpenCursor*> openCursors;
    // A second connection that only looks at the files this one reads (the schemas and the
    // attached link schemas), with a statement per file that reads its data version, which
    // changes whenever any connection commits to that file.
    sqlite3* probe = nullptr;
    QHash<QString, QString> attachedFiles; // link schema alias -> its file
    QStringList probeSchemas;              // in the order of probeVersions
    std::vector<sqlite3_stmt*> probeVersions;
    // The versions when this connection's open cursors took their snapshot, read at the end of the
    // user action that opened the first of them; empty when none is open or not read yet.
    QHash<QString, qint64> cursorsSnapshot;
    quint64 commitsAtOpen = 0; // the process's commits when the first open cursor opened
    // When the snapshot was last compared with the files: the process's commits then, whether the
    // event loop has waited since, and the time since.
    quint64 checkedCommits = 0;
    bool idleSinceCheck = true;
    QElapsedTimer sinceCheck;
    QMetaObject::Connection idleWatch;

    QHash<QString, qint64> versions()
    {
        QStringList wanted = DemoDatabase::schemaNames();
        QStringList links = attachedFiles.keys();
        links.sort();
        wanted += links;
        if (probe && probeSchemas != wanted)
            closeProbe(false);
        if (!probe && !openProbe(wanted))
            return {};
        QHash<QString, qint64> result;
        for (int i = 0; i < probeSchemas.size(); ++i) {
            sqlite3_stmt* stmt = probeVersions[std::size_t(i)];
            result.insert(probeSchemas[i],
                          sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1);
            sqlite3_reset(stmt);
        }
        return result;
    }

    bool openProbe(const QStringList& schemas)
    {
        const QByteArray systemFile = QDir(folder).absoluteFilePath(QStringLiteral("system.db")).toUtf8();
        if (sqlite3_open_v2(systemFile.constData(), &probe, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            closeProbe(false);
            return false;
        }
        sqlite3_limit(probe, SQLITE_LIMIT_ATTACHED, sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1));
        try {
            for (const QString& schema : schemas) {
                const QString file =
                    attachedFiles.contains(schema)
                        ? attachedFiles.value(schema)
                        : QDir(folder).absoluteFilePath(schema.toLower() + QStringLiteral(".db"));
                execute(probe, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(schema), {file});
                sqlite3_stmt* stmt = nullptr;
                const QByteArray sql = QStringLiteral("PRAGMA %1.data_version").arg(schema).toUtf8();
                if (sqlite3_prepare_v2(probe, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
                    raise(probe, sqlite3_errcode(probe));
                probeVersions.push_back(stmt);
                probeSchemas.append(schema);
            }
        } catch (const OracleError&) {
            closeProbe(false);
            return false;
        }
        return true;
    }

    // A snapshot is stale when a file that both the snapshot and now know has moved on; a file
    // attached since cannot be under the open cursors.
    static bool moved(const QHash<QString, qint64>& then, const QHash<QString, qint64>& now)
    {
        if (now.isEmpty())
            return true;
        for (auto it = then.cbegin(); it != then.cend(); ++it) {
            const auto found = now.constFind(it.key());
            if (found != now.cend() && found.value() != it.value())
                return true;
        }
        return false;
    }

    void closeCursors()
    {
        const std::vector<OpenCursor*> open = openCursors;
        for (OpenCursor* cursor : open)
            cursor->connectionClosing();
        openCursors.clear();
        cursorsSnapshot.clear();
    }

    void closeProbe(bool forgetSnapshot = true)
    {
        for (sqlite3_stmt* stmt : probeVersions)
            sqlite3_finalize(stmt);
        probeVersions.clear();
        probeSchemas.clear();
        if (probe)
            sqlite3_close_v2(probe);
        probe = nullptr;
        if (forgetSnapshot)
            cursorsSnapshot.clear();
    }

    void cursorOpened(OpenCursor* cursor)
    {
        if (std::find(openCursors.begin(), openCursors.end(), cursor) != openCursors.end())
            return;
        if (openCursors.empty()) {
            if (!cursorsSnapshot.isEmpty())
                cursorsSnapshot.clear();
            commitsAtOpen = checkedCommits = g_commits.load();
            idleSinceCheck = false;
            sinceCheck.start();
        }
        openCursors.push_back(cursor);
    }

    void keepOpenCursorsRows()
    {
        const std::vector<OpenCursor*> open = openCursors;
        for (OpenCursor* cursor : open)
            cursor->keepRemainingRows();
    }

    // A statement sees what is committed when it starts, as in Oracle. While cursors of this
    // connection are open, it would share their snapshot: when another session has committed
    // since, the cursors keep their remaining rows and the statement reads afresh. Looking at the
    // files costs a read of each, so it is done when a user action begins, when this process has
    // committed, and at least every SnapshotRecheckMs (within one action the statements share one
    // snapshot); the snapshot's own versions are read when the action that opened the cursors
    // ends. A write always takes a fresh snapshot.
    void refreshSnapshot()
    {
        if (openCursors.empty() || !sqlite3_get_autocommit(db))
            return;
        const quint64 commits = g_commits.load();
        if (commits == checkedCommits && !idleSinceCheck && sinceCheck.isValid() &&
            !sinceCheck.hasExpired(SnapshotRecheckMs))
            return;
        checkedCommits = commits;
        idleSinceCheck = false;
        sinceCheck.start();
        if (!cursorsSnapshot.isEmpty()) {
            if (moved(cursorsSnapshot, versions()))
                keepOpenCursorsRows();
        } else if (commits != commitsAtOpen) {
            keepOpenCursorsRows(); // another connection of this process committed meanwhile
        } else {
            cursorsSnapshot = versions();
        }
    }

    // This connection's own commit moved the files on; its open cursors' snapshot moved with it.
    void committed()
    {
        ++g_commits;
        if (!openCursors.empty())
            cursorsSnapshot = versions();
    }

    void cursorClosed(OpenCursor* cursor)
    {
        openCursors.erase(std::remove(openCursors.begin(), openCursors.end(), cursor), openCursors.end());
        if (openCursors.empty() && !cursorsSnapshot.isEmpty())
            cursorsSnapshot.clear();
    }

    // Oracle readers never hold back a writer, and a cursor goes on reading what was there when it
    // was opened. Write-ahead logging gives the first; the second costs a copy only when this
    // connection writes after another session committed under one of its open cursors: SQLite
    // refuses such a write (SQLITE_BUSY_SNAPSHOT), so the cursors keep the rest of their rows and
    // the write is tried again on a fresh snapshot. The write lock is taken at once, so that a
    // transaction never reads on a snapshot it could not write on.
    void beginImmediate()
    {
        const QDeadlineTimer deadline(BusyTimeoutMs);
        for (;;) {
            const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                return;
            if (sqlite3_extended_errcode(db) == SQLITE_BUSY_SNAPSHOT)
                keepOpenCursorsRows();
            else if (!waitForWriteLock(rc, deadline))
                raise(db, rc);
        }
    }

    // SQLite waits for another session's write lock only on a connection that reads nothing at
    // the moment; with cursors open it answers busy at once. The wait is then done here, up to
    // the same limit.
    bool waitForWriteLock(int rc, const QDeadlineTimer& deadline) const
    {
        if ((rc & 0xff) != SQLITE_BUSY || openCursors.empty() || deadline.hasExpired())
            return false;
        sqlite3_sleep(WriteLockPollMs);
        return true;
    }

    std::shared_ptr<const Translation> translate(const QString& text)
    {
        auto it = translations.constFind(text);
        if (it != translations.cend())
            return it.value();
        static const Translator translator(Routines::catalog());
        auto t = std::make_shared<const Translation>(translator.translate(text));
        if (translations.size() > 2000)
            translations.clear();
        translations.insert(text, t);
        return t;
    }

    sqlite3_stmt* acquire(const QString& sql, std::shared_ptr<const Columns>* columns = nullptr)
    {
        for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
            if (it->sql == sql) {
                sqlite3_stmt* stmt = it->stmt;
                if (columns)
                    *columns = std::move(it->columns);
                idle.erase(std::next(it).base());
                return stmt;
            }
        }
        if (columns)
            columns->reset();
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            raise(db, rc);
        }
        return stmt;
    }

    void release(QString sql, sqlite3_stmt* stmt, std::shared_ptr<const Columns> columns = {})
    {
        if (!stmt)
            return;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (idle.capacity() == 0)
            idle.reserve(MaxIdle + 1);
        idle.push_back({std::move(sql), stmt, std::move(columns)});
        if (idle.size() > MaxIdle) {
            sqlite3_finalize(idle.front().stmt);
            idle.erase(idle.begin());
        }
    }

    void finalizeAll()
    {
        for (auto& entry : idle)
            sqlite3_finalize(entry.stmt);
        idle.clear();
    }

    void ensureConnected() const
    {
        if (dropped || !db)
            throw OracleError(3114, QStringLiteral("not connected to ORACLE"));
    }

    void drop()
    {
        closeCursors();
        finalizeAll();
        closeProbe();
        if (db)
            sqlite3_close_v2(db);
        if (sequences)
            sqlite3_close_v2(sequences);
        db = nullptr;
        sequences = nullptr;
        session.db = nullptr;
        dropped = true;
    }

    qint64 nextValue(const QString& name)
    {
        if (!sequences)
            throw OracleError(3114, QStringLiteral("not connected to ORACLE"));
        const QString key = name.toUpper();
        Statement st(sequences, QStringLiteral("UPDATE SEQUENCES SET VALUE = VALUE + 1 WHERE NAME = ?1 "
                                               "RETURNING VALUE"));
        st.bind(1, key);
        if (!st.next())
            throw OracleError(2289, QStringLiteral("sequence %1 does not exist").arg(key));
        const qint64 value = st.value(0).toLongLong();
        while (st.next()) {
        }
        session.currentValues.insert(key, value);
        return value;
    }

    // Attached databases SQLite still accepts on this connection (main and temp do not count).
    int freeAttachSlots() const
    {
        const int limit = sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1);
        return limit - int(DemoDatabase::schemaNames().size()) - int(attached.size());
    }

    // Oracle reaches a database link at any moment, also in the middle of a transaction; SQLite
    // attaches a file only outside one. So the schemas of every link are attached when the
    // connection opens, the most used first, as far as SQLite's limit of attached databases allows;
    // the rest are attached when a statement first names them (outside a transaction).
    void attachLinksAtOpen()
    {
        attached.clear();
        attachedFiles.clear();
        linkUses.clear();
        // A build that allows more attached databases than Debian's 10 gets every link schema now.
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 125);
        QStringList links;
        {
            Statement st(db, QStringLiteral("SELECT NAME FROM main.DB_LINKS ORDER BY NAME"));
            while (st.next())
                links.append(st.value(0).toString());
        }
        for (const QString& schema : DemoDatabase::linkSchemasByUse()) {
            for (const QString& link : std::as_const(links)) {
                if (freeAttachSlots() <= 0)
                    return;
                try {
                    attachLink(link, schema, {});
                } catch (const OracleError&) {
                    // A link whose files are missing fails when a statement uses it, as in Oracle.
                }
            }
        }
    }

    // Makes room for one more link schema: detaches the least used one that the running statement
    // does not need and that no open cursor is reading.
    void freeAttachSlot(const QSet<QString>& needed)
    {
        QStringList candidates;
        for (const QString& alias : std::as_const(attached)) {
            if (!needed.contains(alias))
                candidates.append(alias);
        }
        std::sort(candidates.begin(), candidates.end(), [this](const QString& a, const QString& b) {
            const qint64 ua = linkUses.value(a), ub = linkUses.value(b);
            return ua != ub ? ua < ub : a < b;
        });
        for (const QString& alias : std::as_const(candidates)) {
            const QByteArray sql = QStringLiteral("DETACH DATABASE %1").arg(alias).toUtf8();
            if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
                attached.remove(alias);
                attachedFiles.remove(alias);
                linkUses.remove(alias);
                return;
            }
        }
        throw OracleError(2020, QStringLiteral("too many database links in use"));
    }

    void attachLink(const QString& link, const QString& schema, const QSet<QString>& needed)
    {
        const QString alias = Translator::linkSchemaAlias(link, schema);
        if (attached.contains(alias))
            return;
        const QVariant path =
            scalar(db, QStringLiteral("SELECT PATH FROM main.DB_LINKS WHERE NAME = ?1"), {link.toUpper()});
        if (!path.isValid() || path.isNull())
            throw OracleError(2019, QStringLiteral("connection description for remote database not found"));
        const QString file =
            QDir(QDir(folder).absoluteFilePath(path.toString())).absoluteFilePath(schema.toLower() + ".db");
        if (!QFileInfo::exists(file))
            throw OracleError(12154,
                              QStringLiteral("TNS:could not resolve the connect identifier specified"));
        if (!sqlite3_get_autocommit(db))
            throw OracleError(2041, QStringLiteral("client database did not begin a transaction: "
                                                   "database link %1 first used inside a transaction")
                                        .arg(link.toUpper()));
        if (freeAttachSlots() <= 0)
            freeAttachSlot(needed);
        execute(db, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(alias), {file});
        attached.insert(alias);
        attachedFiles.insert(alias, file);
    }

    // Links named in the statement are attached before it runs; the schema comes from the alias.
    void attachLinksOf(const std::shared_ptr<const Translation>& translation)
    {
        const Translation& t = *translation;
        if (t.links.isEmpty())
            return;
        auto found = linkSchemas.constFind(&t);
        if (found == linkSchemas.cend()) {
            if (linkSchemas.size() > 2000)
                linkSchemas.clear();
            found = linkSchemas.insert(&t, {translation, linkSchemasOf(t)});
        }
        const LinkSchemas& named = found.value().second;
        for (const auto& [link, schema] : named.used)
            attachLink(link, schema, named.needed);
        for (const QString& alias : named.needed)
            ++linkUses[alias];
    }

    // The links' schemas a translation names, each as (link, schema), and their aliases.
    struct LinkSchemas
    {
        QList<std::pair<QString, QString>> used;
        QSet<QString> needed;
    };
    // Kept with the translation they were read from, so that its address names it while kept.
    QHash<const Translation*, std::pair<std::shared_ptr<const Translation>, LinkSchemas>> linkSchemas;

    static LinkSchemas linkSchemasOf(const Translation& t)
    {
        QList<std::pair<QString, QString>> used;
        QSet<QString> needed;
        for (const QString& link : t.links) {
            // The translator names each link's schemas through linkSchemaAlias; attach those seen in the
            // text.
            for (const QString& schema : DemoDatabase::schemaNames()) {
                const QString alias = Translator::linkSchemaAlias(link, schema);
                if (t.sql.contains(alias, Qt::CaseInsensitive) || blockMentions(t, alias)) {
                    used.append({link, schema});
                    needed.insert(alias);
                }
            }
        }
        return {used, needed};
    }

    static bool blockMentions(const Translation& t, const QString& alias)
    {
        for (const BlockStep& s : t.steps) {
            if (s.sql.contains(alias, Qt::CaseInsensitive) || s.argsSql.contains(alias, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
};

namespace {

class Result final : public QSqlResult, private OpenCursor
{
public:
    explicit Result(const Driver* driver) : QSqlResult(driver), m_d(driver->d()) {}
    ~Result() override { releaseStatement(); }

protected:
    QVariant data(int i) override
    {
        if (i < 0 || i >= m_columns)
            return QVariant();
        if (const std::vector<QVariant>* row = keptRow()) {
            QVariant value = (*row)[std::size_t(i)];
            toColumnType(i, value);
            return value;
        }
        if (!m_stmt)
            return QVariant();
        // QSqlQuery::record() reads every column of the row, and value() reads it again: the
        // row's values are decoded once.
        if (m_rowAt != at()) {
            m_rowAt = at();
            if (m_row.size() != m_columns) {
                m_row.resize(m_columns);
                m_rowRead.resize(m_columns);
            }
            std::fill(m_rowRead.begin(), m_rowRead.end(), false);
        }
        if (!m_rowRead[i]) {
            m_row[i] = currentValue(i);
            m_rowRead[i] = true;
        }
        return m_row[i];
    }

    // Column i of the statement's current row, typed as toColumnType types it: numbers and NULL go
    // to their column's type at once. Texts are remembered from the second row on.
    QVariant currentValue(int i)
    {
        const int type = m_shape->types[std::size_t(i)];
        QVariant value;
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER: {
            const qlonglong number = sqlite3_column_int64(m_stmt, i);
            return type == QMetaType::Double ? QVariant(double(number)) : QVariant(number);
        }
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, i));
        case SQLITE_NULL:
            return QVariant(QMetaType(type));
        case SQLITE_TEXT:
            value = m_values.readText(m_stmt, i, m_rowAt > 0);
            break;
        default:
            value = sqlvalue::column(m_stmt, i);
            break;
        }
        toColumnType(i, value);
        return value;
    }

    // A value as QOCI hands it over: of its column's type, NULL a typed null, a NUMBER a double
    // (Qt's default precision policy).
    void toColumnType(int i, QVariant& value) const
    {
        const int type = m_shape->types[std::size_t(i)];
        if (value.isNull())
            value = QVariant(QMetaType(type));
        else if (type == QMetaType::Double && value.metaType().id() == QMetaType::LongLong)
            value = QVariant(double(value.toLongLong()));
    }

    bool isNull(int i) override
    {
        if (const std::vector<QVariant>* row = keptRow())
            return i < 0 || i >= m_columns || !(*row)[std::size_t(i)].isValid();
        return !m_stmt || sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
    }

    bool reset(const QString& query) override
    {
        if (!prepare(query))
            return false;
        return exec();
    }

    bool prepare(const QString& query) override { return prepare(query, nullptr); }

    // A text whose translation is known already (translated) skips looking it up again.
    bool prepare(const QString& query, std::shared_ptr<const Translation> translated)
    {
        m_bindNames.clear();
        releaseStatement();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        clearLastError();
        m_text = query;
        try {
            m_d->ensureConnected();
            m_translation = translated ? std::move(translated) : m_d->translate(query);
        } catch (const OracleError& e) {
            m_translation.reset();
            setLastError(toSqlError(e, QSqlError::StatementError));
            return false;
        }
        setQuery(query);
        return true;
    }

    // QSqlResult reads the text twice for its placeholders on every prepare; a text prepared
    // before takes what was found then.
    bool savePrepare(const QString& query) override
    {
        QSqlResultPrivate* d = d_ptr;
        if (!driver())
            return false;
        const Driver::Private::Placeholders* found = m_d->placeholdersOf(query);
        if (!found)
            return savePrepareFirst(query);
        const Driver::Private::Placeholders& p = *found;
        d->clear();
        d->sql = query;
        d->indexes = p.indexes;
        d->holders = p.holders;
        if (p.count != d->values.size())
            d->values.resize(p.count);
        d->executedQuery = p.executedQuery;
        return prepare(d->executedQuery, p.translation);
    }

    // A text not prepared before: QSqlResult finds its placeholders, which are kept for the next
    // time.
    Q_NEVER_INLINE bool savePrepareFirst(const QString& query)
    {
        QSqlResultPrivate* d = d_ptr;
        const bool prepared = QSqlResult::savePrepare(query);
        Driver::Private::Placeholders seen{d->executedQuery, d->indexes, d->holders, d->values.size(),
                                           prepared ? m_translation : nullptr};
        m_d->keepPlaceholders(query, std::make_shared<const Driver::Private::Placeholders>(std::move(seen)));
        return prepared;
    }

    bool exec() override
    {
        releaseStatement();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        m_rowsAffected = 0;
        m_shape.reset();
        const Injected injected = countStatement(m_text);
        try {
            if (injected == Injected::Drop) {
                m_d->drop();
                throw OracleError(3113, QStringLiteral("end-of-file on communication channel"));
            }
            if (injected == Injected::Fail)
                throw OracleError(20999, QStringLiteral("falha injetada"));
            m_d->ensureConnected();
            if (!m_translation)
                m_translation = m_d->translate(m_text);
            m_d->refreshSnapshot();
            run(*m_translation);
        } catch (const OracleError& e) {
            releaseStatement();
            setLastError(toSqlError(e, QSqlError::StatementError));
            return false;
        } catch (const std::exception& e) {
            releaseStatement();
            setLastError(QSqlError(QString(), QString::fromUtf8(e.what()), QSqlError::UnknownError));
            return false;
        }
        clearLastError();
        setActive(true);
        return true;
    }

    bool fetch(int i) override
    {
        if (i == at())
            return at() >= 0;
        if (i == at() + 1)
            return fetchNext();
        if (i == 0 && at() == QSql::BeforeFirstRow)
            return fetchFirst();
        return false; // forward only
    }

    bool fetchFirst() override
    {
        if (m_lost)
            return reportLost();
        if (at() != QSql::BeforeFirstRow || !(m_pendingRow || (m_kept && !m_keptRows.empty())))
            return false;
        m_pendingRow = false;
        setAt(0);
        return true;
    }

    bool fetchNext() override
    {
        if (at() == QSql::BeforeFirstRow)
            return fetchFirst();
        if (m_kept) {
            if (std::size_t(at() + 1 - m_keptFrom) < m_keptRows.size()) {
                setAt(at() + 1);
                return true;
            }
            m_keptRows.clear();
            m_kept = false;
            if (m_keptError) {
                setLastError(*m_keptError);
                m_keptError.reset();
            }
            setAt(QSql::AfterLastRow);
            return false;
        }
        if (m_lost)
            return reportLost();
        if (!m_stmt || m_done)
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            setAt(at() + 1);
            return true;
        }
        QSqlError error;
        if (rc != SQLITE_DONE) {
            try {
                raise(m_d->db, rc);
            } catch (const OracleError& e) {
                error = toSqlError(e, QSqlError::StatementError);
            }
        }
        // The last row is read: the statement goes back for reuse and holds no snapshot.
        releaseStatement();
        if (error.isValid())
            setLastError(error);
        setAt(QSql::AfterLastRow);
        return false;
    }

    bool fetchLast() override
    {
        while (fetchNext()) {
        }
        return false;
    }

    int size() override { return -1; }
    int numRowsAffected() override { return m_rowsAffected; }
    QSqlRecord record() const override { return m_shape ? m_shape->record : QSqlRecord(); }
    QVariant handle() const override { return QVariant::fromValue<void*>(m_stmt); }

    void detachFromResultSet() override { releaseStatement(); }

private:
    void releaseStatement()
    {
        m_done = true;
        // Only a result holding a statement is among the open cursors.
        if (m_stmt) {
            finished();
            // A result may outlive its driver (a query kept after its connection was removed).
            if (driver() && m_d->db)
                m_d->release(std::move(m_sql), m_stmt, giveBackShape());
            m_stmt = nullptr;
        }
        m_shapeReusable = false;
        m_columns = 0;
        m_rowAt = NoRow;
        m_pendingRow = false;
        m_keptRows.clear();
        m_kept = false;
        m_keptError.reset();
        m_lost = false;
    }

    // The statement read its last row: it no longer holds a snapshot.
    void finished()
    {
        m_done = true;
        if (driver())
            m_d->cursorClosed(this);
    }

    void connectionClosing() override
    {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_shapeReusable = false;
        m_done = true;
        m_pendingRow = false;
        m_lost = !m_kept;
    }

    bool reportLost()
    {
        m_lost = false;
        setLastError(toSqlError(OracleError(3114, QStringLiteral("not connected to ORACLE")),
                                QSqlError::StatementError));
        setAt(QSql::AfterLastRow);
        return false;
    }

    // The current row and every row after it, read into memory; the statement is let go.
    void keepRemainingRows() override
    {
        if (!m_stmt || m_done || m_kept)
            return;
        std::vector<std::vector<QVariant>> rows;
        const auto take = [&] {
            std::vector<QVariant> row(static_cast<std::size_t>(m_columns));
            for (int i = 0; i < m_columns; ++i)
                row[std::size_t(i)] = m_values.read(m_stmt, i, true);
            rows.push_back(std::move(row));
        };
        const bool onRow = m_pendingRow || at() >= 0;
        if (onRow)
            take();
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
            take();
        if (rc != SQLITE_DONE) {
            // A read that fails on the way tells its error after the rows it did read, as before.
            try {
                raise(m_d->db, rc);
            } catch (const OracleError& e) {
                m_keptError = toSqlError(e, QSqlError::StatementError);
            }
        }
        finished();
        m_d->release(std::move(m_sql), m_stmt, giveBackShape());
        m_shapeReusable = false;
        m_stmt = nullptr;
        m_keptRows = std::move(rows);
        m_keptFrom = at() >= 0 ? at() : 0;
        m_kept = true;
    }

    const std::vector<QVariant>* keptRow() const
    {
        if (!m_kept || at() < 0)
            return nullptr;
        const std::size_t index = std::size_t(at() - m_keptFrom);
        return index < m_keptRows.size() ? &m_keptRows[index] : nullptr;
    }

    // The columns' description goes back with the statement when it describes the statement's
    // next run as well (no column typed by its first value).
    std::shared_ptr<const Driver::Private::Columns> giveBackShape() const
    {
        return m_shapeReusable ? m_shape : nullptr;
    }

    // Clears the last error; an empty one is not built again each time.
    void clearLastError()
    {
        static const QSqlError none;
        if (d_ptr->error.isValid())
            setLastError(none);
    }

    // Binds the query's bound values to a statement: by name (":NAME", upper case) for named
    // binding, by position otherwise.
    void bind(sqlite3_stmt* stmt) const
    {
        const int count = sqlite3_bind_parameter_count(stmt);
        if (count == 0)
            return;
        const QVariantList values = boundValues();
        const bool named = bindingSyntax() == QSqlResult::NamedBinding;
        // The names as SQLite knows them, worked out once for the prepared text.
        if (m_bindNames.size() != std::size_t(values.size()) || m_bindNamed != named) {
            m_bindNames.clear();
            m_bindNamed = named;
            for (int i = 0; i < values.size(); ++i)
                m_bindNames.push_back(named ? boundValueName(i).toUpper().toUtf8() : QByteArray());
        }
        for (int i = 0; i < values.size(); ++i) {
            int index = 0;
            const QByteArray& name = m_bindNames[std::size_t(i)];
            if (!name.isEmpty())
                index = sqlite3_bind_parameter_index(stmt, name.constData());
            else if (i < count)
                index = i + 1;
            if (index > 0)
                sqlvalue::bind(stmt, index, values.at(i));
        }
    }

    void run(const Translation& t)
    {
        switch (t.kind) {
        case Translation::Kind::Query:
            m_d->attachLinksOf(m_translation);
            runStatement(t.sql, t.columnTypes);
            return;
        case Translation::Kind::Dml:
        case Translation::Kind::Block: {
            m_d->attachLinksOf(m_translation);
            const sqlite3_int64 before = sqlite3_total_changes64(m_d->db);
            runWriteOutsideCursors(t);
            if (sqlite3_get_autocommit(m_d->db) && sqlite3_total_changes64(m_d->db) != before)
                m_d->committed();
            return;
        }
        case Translation::Kind::SetRole:
            if (!Credentials::verifyRole(m_d->db, t.role, t.rolePassword))
                throw OracleError(1979,
                                  QStringLiteral("missing or invalid password for role '%1'").arg(t.role));
            m_d->session.roleEnabled = true;
            setSelect(false);
            return;
        case Translation::Kind::Commit:
            if (!sqlite3_get_autocommit(m_d->db)) {
                execute(m_d->db, QStringLiteral("COMMIT"));
                m_d->committed();
            }
            setSelect(false);
            return;
        case Translation::Kind::Rollback:
            if (!sqlite3_get_autocommit(m_d->db))
                execute(m_d->db, QStringLiteral("ROLLBACK"));
            setSelect(false);
            return;
        }
    }

    void runWrite(const Translation& t)
    {
        if (t.kind == Translation::Kind::Block)
            runBlock(t);
        else
            runStatement(t.sql);
    }

    // A write while cursors of this connection are open, outside a transaction: when another
    // session committed after the snapshot check the cursors let their snapshot go, and while
    // another session holds the write lock the write waits for it, before it runs again.
    void runWriteOutsideCursors(const Translation& t)
    {
        const QDeadlineTimer deadline(BusyTimeoutMs);
        for (;;) {
            try {
                runWrite(t);
                return;
            } catch (const OracleError& e) {
                const bool again = m_d->db && sqlite3_get_autocommit(m_d->db) && !m_d->openCursors.empty() &&
                                   canRunAgain(t.steps);
                if (again && dynamic_cast<const StaleSnapshot*>(&e))
                    m_d->keepOpenCursorsRows();
                else if (!again || e.code() != 54 || !m_d->waitForWriteLock(SQLITE_BUSY, deadline))
                    throw;
            }
        }
    }

    // A failed write is run again only when its failure undid all of it: a block that commits
    // or rolls back on its way may have kept part of its work.
    static bool canRunAgain(const QList<BlockStep>& steps)
    {
        for (const BlockStep& step : steps) {
            if (step.kind == BlockStep::Kind::Commit || step.kind == BlockStep::Kind::Rollback ||
                !canRunAgain(step.body))
                return false;
        }
        return true;
    }

    // Columns are typed as Oracle describes them: by their declaration, else as the select list
    // types the expression (columnTypes), and only else by the first row's value.
    void runStatement(const QString& sql, const QList<int>& columnTypes = {})
    {
        m_sql = sql;
        std::shared_ptr<const Driver::Private::Columns> described;
        m_stmt = m_d->acquire(sql, &described);
        bind(m_stmt);
        m_columns = sqlite3_column_count(m_stmt);
        m_values.reset(m_columns);
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            sqlite3_stmt* failed = m_stmt;
            m_stmt = nullptr;
            m_d->release(sql, failed);
            raise(m_d->db, rc);
        }
        m_pendingRow = rc == SQLITE_ROW;
        m_done = rc == SQLITE_DONE;
        if (!m_done)
            m_d->cursorOpened(this);
        setSelect(m_columns > 0);
        if (m_columns > 0) {
            const int reprepares = sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
            if (described && described->reprepares == reprepares && described->described == columnTypes) {
                m_shape = std::move(described);
                m_shapeReusable = true;
                if (m_done)
                    releaseStatement();
                return;
            }
            describeColumns(columnTypes, reprepares);
            if (m_done)
                releaseStatement();
        } else {
            m_rowsAffected = sqlite3_changes(m_d->db);
            releaseStatement();
        }
    }

    // The columns of a statement its cache did not describe (its first run, or run again after
    // SQLite prepared it again). Kept out of the path every run takes.
    Q_NEVER_INLINE void describeColumns(const QList<int>& columnTypes, int reprepares)
    {
        QSqlRecord record;
        std::vector<int> types;
        types.reserve(std::size_t(m_columns));
        bool byValue = false;
        for (int i = 0; i < m_columns; ++i) {
            const char* declared = sqlite3_column_decltype(m_stmt, i);
            const int described = i < columnTypes.size() ? columnTypes.at(i) : 0;
            byValue = byValue || (!declared && !described);
            const QMetaType type = declared       ? typeFromDeclared(declared)
                                   : described    ? QMetaType(described)
                                   : m_pendingRow ? typeFromValue(m_stmt, i)
                                                  : QMetaType(QMetaType::QString);
            QSqlField field(QString::fromUtf8(sqlite3_column_name(m_stmt, i)), type);
            types.push_back(type.id());
            // NUMBER(p,s) carries its precision and scale, as QOCI reports them.
            if (declared)
                setNumberPrecision(field, QByteArray(declared));
            // Large text (CLOB, LONG) is told apart from VARCHAR2 by its length.
            if (declared &&
                (QByteArray(declared).toUpper().contains("CLOB") || QByteArray(declared).toUpper() == "LONG"))
                field.setLength(1 << 30);
            record.append(field);
        }
        m_shape = std::make_shared<const Driver::Private::Columns>(
            Driver::Private::Columns{std::move(record), std::move(types), columnTypes, reprepares});
        m_shapeReusable = !byValue;
    }

    // Runs a statement of a block to completion and returns the rows it changed.
    int runStep(const QString& sql)
    {
        sqlite3_stmt* stmt = m_d->acquire(sql);
        bind(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        m_d->release(sql, stmt);
        if (rc != SQLITE_DONE)
            raise(m_d->db, rc);
        return sqlite3_changes(m_d->db);
    }

    QVariantList evaluate(const QString& argsSql)
    {
        QVariantList values;
        if (argsSql.isEmpty())
            return values;
        sqlite3_stmt* stmt = m_d->acquire(argsSql);
        bind(stmt);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const int n = sqlite3_column_count(stmt);
            for (int i = 0; i < n; ++i)
                values.append(sqlvalue::column(stmt, i));
        }
        m_d->release(argsSql, stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            raise(m_d->db, rc);
        return values;
    }

    // Oracle runs an anonymous block as one statement: an unhandled error undoes the block's own
    // work (back to its last COMMIT), never the caller's earlier work in the transaction.
    void runBlock(const Translation& t)
    {
        sqlite3* db = m_d->db;
        execute(db, QStringLiteral("SAVEPOINT ORA_BLOCK"));
        int lastChanges = 0;
        try {
            runSteps(t.steps, lastChanges);
        } catch (...) {
            if (m_d->db && !sqlite3_get_autocommit(db)) {
                sqlite3_exec(db, "ROLLBACK TO ORA_BLOCK", nullptr, nullptr, nullptr);
                sqlite3_exec(db, "RELEASE ORA_BLOCK", nullptr, nullptr, nullptr);
            }
            throw;
        }
        if (!sqlite3_get_autocommit(db))
            execute(db, QStringLiteral("RELEASE ORA_BLOCK"));
        m_rowsAffected = lastChanges;
        setSelect(false);
    }

    void runSteps(const QList<BlockStep>& steps, int& lastChanges)
    {
        sqlite3* db = m_d->db;
        for (const BlockStep& step : steps) {
            switch (step.kind) {
            case BlockStep::Kind::Call:
                Routines::callProcedure(m_d->session, step.routine, evaluate(step.argsSql));
                break;
            case BlockStep::Kind::Sql:
                lastChanges = runStep(step.sql);
                break;
            case BlockStep::Kind::Commit:
                // COMMIT ends the transaction and every savepoint; the rest of the block goes on
                // under a new one, as the already committed part can no longer be undone.
                execute(db, QStringLiteral("COMMIT"));
                m_d->committed();
                execute(db, QStringLiteral("SAVEPOINT ORA_BLOCK"));
                break;
            case BlockStep::Kind::Rollback:
                execute(db, QStringLiteral("ROLLBACK"));
                execute(db, QStringLiteral("SAVEPOINT ORA_BLOCK"));
                break;
            case BlockStep::Kind::Null:
                break;
            case BlockStep::Kind::IfNoRows:
                if (lastChanges == 0)
                    runSteps(step.body, lastChanges);
                break;
            }
        }
    }

    Driver::Private* m_d;
    std::shared_ptr<const Translation> m_translation;
    QString m_text;
    mutable std::vector<QByteArray> m_bindNames; // of the prepared text's bound values, upper case
    mutable bool m_bindNamed = false;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    int m_columns = 0;
    ColumnValues m_values;
    // The current row's values decoded so far; m_rowAt is the row they belong to.
    static constexpr int NoRow = std::numeric_limits<int>::min();
    int m_rowAt = NoRow;
    QVarLengthArray<QVariant, 8> m_row;
    QVarLengthArray<bool, 8> m_rowRead;
    bool m_pendingRow = false;
    bool m_done = true;
    // The rows kept in memory when the statement had to let its snapshot go; the first is row
    // m_keptFrom.
    std::vector<std::vector<QVariant>> m_keptRows;
    // The columns of the statement run last, as record() tells them, with their types; given back
    // with the statement when m_shapeReusable.
    std::shared_ptr<const Driver::Private::Columns> m_shape;
    bool m_shapeReusable = false;
    int m_keptFrom = 0;
    bool m_kept = false;
    std::optional<QSqlError> m_keptError;
    bool m_lost = false; // the connection closed under the open cursor
    int m_rowsAffected = 0;
};

// Files made before write-ahead logging are switched to it when nobody else has them open;
// otherwise they go on working as they are, their readers holding back writers.
void useWriteAheadLog(sqlite3* db)
{
    sqlite3_busy_timeout(db, 0);
    for (const QString& schema : DemoDatabase::schemaNames()) {
        const QString mode = scalar(db, QStringLiteral("PRAGMA %1.journal_mode").arg(schema)).toString();
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            sqlite3_exec(db, QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(schema).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
}

} // namespace

void Driver::registerDriver()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QSqlDatabase::registerSqlDriver(QString::fromLatin1(Name), new QSqlDriverCreator<Driver>());
}

// The driver says it is Oracle's, as QOCI does: Qt and the library read dbmsType() to choose
// the dialect.
Driver::Driver(QObject* parent)
    : QSqlDriver(*new QSqlDriverPrivate(QSqlDriver::Oracle), parent), m_d(new Private)
{
}

Driver::~Driver()
{
    close();
    delete m_d;
}

bool Driver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case PreparedQueries:
    case NamedPlaceholders:
    case Unicode:
    case BLOB:
    case LowPrecisionNumbers:
        return true;
    default:
        return false;
    }
}

bool Driver::open(const QString& db, const QString& user, const QString& password, const QString&, int,
                  const QString&)
{
    if (isOpen())
        close();
    Private& d = *m_d;
    d.dropped = false;
    const QString folder = QDir(db).absolutePath();
    try {
        if (db.isEmpty() || !DemoDatabase::exists(folder))
            throw OracleError(12154,
                              QStringLiteral("TNS:could not resolve the connect identifier specified"));
        const QByteArray systemFile = QDir(folder).absoluteFilePath(QStringLiteral("system.db")).toUtf8();
        int rc = sqlite3_open_v2(systemFile.constData(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK)
            raise(d.db, rc);
        sqlite3_busy_timeout(d.db, BusyTimeoutMs);
        sqlite3_extended_result_codes(d.db, 1);
        if (!Credentials::verifyUser(d.db, user.toUpper(), password))
            throw OracleError(1017, QStringLiteral("invalid username/password; logon denied"));
        for (const QString& schema : DemoDatabase::schemaNames()) {
            const QString file = QDir(folder).absoluteFilePath(schema.toLower() + QStringLiteral(".db"));
            execute(d.db, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(schema), {file});
        }
        Translator::createSessionTables(d.db);
        execute(d.db, QStringLiteral("PRAGMA foreign_keys = ON"));
        useWriteAheadLog(d.db);
        d.folder = folder;
        d.attachLinksAtOpen();
        const QByteArray sequencesFile =
            QDir(folder).absoluteFilePath(QStringLiteral("sequences.db")).toUtf8();
        rc = sqlite3_open_v2(sequencesFile.constData(), &d.sequences,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            raise(d.sequences, rc);
        sqlite3_busy_timeout(d.sequences, BusyTimeoutMs);

        d.session = Session();
        d.session.db = d.db;
        d.session.folder = folder;
        d.session.user = user.toUpper();
        d.session.nextValue = [this](const QString& name) { return m_d->nextValue(name); };
        registerOracleFunctions(d.db, &d.session);
        Routines::registerFunctions(d.session);
        if (!d.idleWatch) {
            if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
                d.idleWatch = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                      [this] { m_d->idleSinceCheck = true; });
        }
    } catch (const OracleError& e) {
        d.finalizeAll();
        d.closeProbe();
        if (d.db)
            sqlite3_close_v2(d.db);
        if (d.sequences)
            sqlite3_close_v2(d.sequences);
        d.db = nullptr;
        d.sequences = nullptr;
        setLastError(toSqlError(e, QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    setOpen(true);
    setOpenError(false);
    return true;
}

void Driver::close()
{
    if (!isOpen() && !m_d->db)
        return;
    m_d->closeCursors();
    m_d->finalizeAll();
    m_d->closeProbe();
    if (m_d->db)
        sqlite3_close_v2(m_d->db);
    if (m_d->sequences)
        sqlite3_close_v2(m_d->sequences);
    m_d->db = nullptr;
    m_d->sequences = nullptr;
    m_d->session.db = nullptr;
    m_d->attached.clear();
    m_d->attachedFiles.clear();
    m_d->linkUses.clear();
    m_d->translations.clear();
    m_d->forgetPlaceholders();
    m_d->linkSchemas.clear();
    setOpen(false);
    setOpenError(false);
}

QSqlResult* Driver::createResult() const
{
    return new Result(this);
}

bool Driver::beginTransaction()
{
    try {
        m_d->ensureConnected();
        if (sqlite3_get_autocommit(m_d->db))
            m_d->beginImmediate();
        return true;
    } catch (const OracleError& e) {
        setLastError(toSqlError(e, QSqlError::TransactionError));
        return false;
    }
}

bool Driver::commitTransaction()
{
    try {
        m_d->ensureConnected();
        if (!sqlite3_get_autocommit(m_d->db)) {
            execute(m_d->db, QStringLiteral("COMMIT"));
            m_d->committed();
        }
        return true;
    } catch (const OracleError& e) {
        setLastError(toSqlError(e, QSqlError::TransactionError));
        return false;
    }
}

bool Driver::rollbackTransaction()
{
    try {
        m_d->ensureConnected();
        if (!sqlite3_get_autocommit(m_d->db))
            execute(m_d->db, QStringLiteral("ROLLBACK"));
        return true;
    } catch (const OracleError& e) {
        setLastError(toSqlError(e, QSqlError::TransactionError));
        return false;
    }
}

QStringList Driver::tables(QSql::TableType type) const
{
    QStringList names;
    if (!m_d->db || type != QSql::Tables)
        return names;
    for (const QString& schema : DemoDatabase::schemaNames()) {
        Statement st(m_d->db,
                     QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name")
                         .arg(schema));
        while (st.next())
            names.append(schema + QLatin1Char('.') + st.value(0).toString());
    }
    return names;
}

QVariant Driver::handle() const
{
    return QVariant::fromValue<void*>(m_d->db);
}

QString Driver::escapeIdentifier(const QString& identifier, IdentifierType) const
{
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace hostdb
