#pragma once

#include "hostdb/Session.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// The reference side of the benchmarks: the same database files opened straight with the
// sqlite3 API (schemas attached under their names, the connection's own IN-list table), with the
// host's server functions registered so that statements calling them run as they are. No
// translation, no statement cache: each run prepares its statement, as a program written for
// SQLite alone would.
class RawDatabase final
{
public:
    explicit RawDatabase(const QString& folder);
    ~RawDatabase();
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    sqlite3* handle() const { return m_db; }

    // Runs a statement to its end (no rows wanted); throws on failure.
    void exec(const char* sql);
    sqlite3_stmt* prepare(const char* sql);
    void finalize(sqlite3_stmt* statement);
    // Steps a statement that returns no row (DML); throws on failure.
    void run(sqlite3_stmt* statement);

    // Key 0 of the connection's IN-list holds these character values (as the list screen leaves it).
    void setStatusFilter(const QStringList& codes);

    // The value of a column as a Qt program reading SQLite straight would hold it: integers,
    // doubles, text (the stored date form "YYYY-MM-DD HH:MM:SS" as QDateTime), blobs; NULL as an
    // invalid QVariant.
    static QVariant column(sqlite3_stmt* statement, int column);

    // Steps through at most `limit` rows, turning every column into the value our dataset would
    // hold (RawValues); returns the rows.
    qint64 readRows(const char* sql, qint64 limit);

private:
    sqlite3* m_db = nullptr;
    std::unique_ptr<hostdb::Session> m_session;
};

} // namespace bench
