#pragma once

// The database the tests of the database layer run on: a fresh SQLite file, opened with Qt's own
// QSQLITE driver and served as "Data_Base". Only this file knows which driver that is.

#include "platform/db/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace dbtest {

inline constexpr const char* DriverName = "QSQLITE";

class TestConnection final
{
public:
    explicit TestConnection(const QString& databaseName = QStringLiteral("Data_Base"))
    {
        static int serial = 0;
        m_path = m_dir.filePath(QStringLiteral("test.db"));
        m_name = QStringLiteral("dbtest.%1").arg(++serial);
        QSqlDatabase connection = QSqlDatabase::addDatabase(QLatin1String(DriverName), m_name);
        connection.setDatabaseName(m_path);
        if (!connection.open())
            throw std::runtime_error(connection.lastError().text().toStdString());
        exec(QStringLiteral("PRAGMA synchronous = OFF")); // a throw-away file needs no flush to disk
        m_database = std::make_unique<db::Database>(databaseName);
        m_database->setDriverName(QLatin1String(DriverName));
        m_database->attach(m_name);
    }

    ~TestConnection()
    {
        m_database.reset();
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
        QSqlDatabase::removeDatabase(m_name + QStringLiteral(".reader"));
    }

    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;

    db::Database& database() { return *m_database; }
    QString path() const { return m_path; }
    QString connectionName() const { return m_name; }
    QSqlDatabase raw() const { return QSqlDatabase::database(m_name, false); }

    // Runs set-up statements on the test connection itself.
    void exec(const QString& sql) const
    {
        QSqlQuery query(raw());
        if (!query.exec(sql))
            throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
    }

    // Reads through a second connection: what is committed, as another session sees it.
    QList<QVariantList> committedRows(const QString& sql) const
    {
        const QString reader = m_name + QStringLiteral(".reader");
        if (!QSqlDatabase::contains(reader)) {
            QSqlDatabase connection = QSqlDatabase::addDatabase(QLatin1String(DriverName), reader);
            connection.setDatabaseName(m_path);
        }
        QSqlDatabase connection = QSqlDatabase::database(reader);
        QList<QVariantList> rows;
        {
            QSqlQuery query(connection);
            if (!query.exec(sql))
                throw std::runtime_error(query.lastError().text().toStdString());
            while (query.next()) {
                QVariantList row;
                for (int i = 0; i < query.record().count(); ++i)
                    row.append(query.value(i));
                rows.append(row);
            }
        }
        connection.close();
        return rows;
    }

    QStringList committedColumn(const QString& sql) const
    {
        QStringList values;
        for (const QVariantList& row : committedRows(sql))
            values.append(row.value(0).toString());
        return values;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_name;
    std::unique_ptr<db::Database> m_database;
};

} // namespace dbtest
