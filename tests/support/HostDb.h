#pragma once

#include "hostdb/DemoDatabase.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

namespace testsupport {

// A fresh embedded host database for one test: a copy of a seeded template that is built once
// per set of demo options and reused by every test process (copying is fast).
class HostDb final
{
public:
    explicit HostDb(const hostdb::DemoOptions& options = {});
    ~HostDb();
    HostDb(const HostDb&) = delete;
    HostDb& operator=(const HostDb&) = delete;

    QString folder() const { return m_dir.path(); }

    // Opens a connection of the embedded driver as a demo user (password from the seed settings).
    QSqlDatabase open(const QString& connectionName = QStringLiteral("host"),
                      const QString& user = QStringLiteral("ALMOX"));

    // The demo password of a user, from hostdb/seed.ini.
    static QString password(const QString& user);
    static QString rolePassword();

private:
    QTemporaryDir m_dir;
    QStringList m_connections;
};

// Every row of a statement, each row a list of column values (NULL as an invalid QVariant).
QList<QVariantList> rows(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {});
// First column of the first row (invalid QVariant when there is no row or it is NULL).
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {});
// Runs a statement; throws std::runtime_error with the database's text on failure.
void exec(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {});
// Copies a folder (a database folder) with its subfolders, every file writable by its owner;
// throws std::runtime_error when a file cannot be copied.
void copyFolder(const QString& from, const QString& to);

} // namespace testsupport
