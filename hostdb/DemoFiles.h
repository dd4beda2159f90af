#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace hostdb::demofiles {

// The files of an embedded database folder: system.db, sequences.db and one file per schema.
QStringList databaseFiles();
// Every sequence the system uses, as "SCHEMA.SEQ".
QStringList sequenceNames();
// Creates the files with their schema in the folder (created when missing); throws
// std::runtime_error when a database file is already there.
void createFiles(const QString& folder);
// Attaches the schema files of the folder to a connection, each under its schema's name.
void attachSchemas(sqlite3* db, const QString& folder);

// An open SQLite connection to one file, closed with the object.
class Connection final
{
public:
    explicit Connection(const QString& file);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    // Runs a script of several statements.
    void run(const QString& sql) const;

private:
    sqlite3* m_db = nullptr;
};

} // namespace hostdb::demofiles
