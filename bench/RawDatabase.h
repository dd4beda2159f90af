#pragma once

#include "hostdb/Session.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <list>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// The reference side of the benchmarks: the same database files opened straight with the
// sqlite3 API (schemas attached under their names, the connection's own IN-list table), with the
// host's server functions registered so that statements calling them run as they are. No
// translation. Prepared statements are kept for reuse as the embedded driver keeps them (by text,
// the 64 last used, reset and unbound when given back), so that both sides warm up the same way:
// a second run of a statement finds it prepared on either side.
class RawDatabase final
{
public:
    explicit RawDatabase(const QString& folder);
    // With the status filter written (setStatusFilter).
    RawDatabase(const QString& folder, const QStringList& statuses);
    ~RawDatabase();
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    sqlite3* handle() const { return m_db; }
    // The names of the databases attached to the connection.
    QStringList attachedSchemas();

    // Runs a statement to its end (no rows wanted); throws on failure.
    void exec(const char* sql);
    // A prepared statement of that text: an idle one of the cache, or a new one.
    sqlite3_stmt* prepare(const char* sql);
    // Gives the statement back to the cache (reset, bindings cleared).
    void finalize(sqlite3_stmt* statement);
    // Steps a statement that returns no row (DML); throws on failure.
    void run(sqlite3_stmt* statement);

    // The columns of the statement's result by name, upper case: name -> index.
    QHash<QString, int> columnIndexes(const char* sql);

    // Key 0 of the connection's IN-list holds these character values (as the list screen leaves it).
    void setStatusFilter(const QStringList& codes);

    // The value of a column as a Qt program reading SQLite straight would hold it: integers,
    // doubles, text (the stored date form "YYYY-MM-DD HH:MM:SS" as QDateTime), blobs; NULL as an
    // invalid QVariant.
    static QVariant column(sqlite3_stmt* statement, int column);

    // Steps through at most `limit` rows, turning every column into the value our dataset would
    // hold (RawValues); returns the rows. With kept, the rows stay there, as a dataset keeps them.
    using Rows = std::vector<std::vector<QVariant>>;
    qint64 readRows(const char* sql, qint64 limit, Rows* kept = nullptr);

private:
    void attachLinkSchemas(const QDir& dir);

    sqlite3* m_db = nullptr;
    std::list<std::pair<QByteArray, sqlite3_stmt*>> m_idle;
    std::unique_ptr<hostdb::Session> m_session;
};

} // namespace bench
