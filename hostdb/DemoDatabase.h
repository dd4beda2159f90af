#pragma once

#include <QString>
#include <QStringList>

namespace hostdb {

struct DemoOptions
{
    int transfers = 200;      // transfers of the main company, spread over every status
    int itemsPerTransfer = 3; // items of each transfer (the list benchmarks use 0..3)
    int materials = 60;
    bool withLink = true; // a destination company reached through a database link
    QString seedFile;     // seed settings (passwords); empty = hostdb/seed.ini compiled in
};

// The embedded host database on disk: one SQLite file per host schema, named after it in
// lower case (qorta.db, qorta_mat.db, ...), plus system.db (users, roles, links, DUAL) and
// sequences.db (sequence counters, written outside the session's transaction).
class DemoDatabase
{
public:
    // The host schemas, in the order they are attached.
    static QStringList schemaNames();
    // The same in the order a linked database is most used through its link: its stock and
    // invoices first, then its companies, products, configuration, customers and staff. A
    // connection attaches the links' schemas in this order, as far as SQLite's limit allows.
    static QStringList linkSchemasByUse();
    // How the files are made beyond the schema scripts (journal mode, checks added to the
    // scripts, the planner's statistics): raised whenever that changes, so that kept databases
    // are made again.
    static constexpr int FileFormat = 3;
    // Creates the schema in an empty or missing folder (no data beyond DUAL and the catalogue).
    static void createSchema(const QString& folder);
    // Creates the schema and the deterministic demo data. The database is built in a working
    // folder inside the target (BuildFolder) and its files are moved into place when whole,
    // system.db last: an interrupted creation never leaves a folder that looks complete, and what
    // it leaves is taken away by the next creation. Throws std::runtime_error.
    static void create(const QString& folder, const DemoOptions& options = {});
    // True when the folder holds a complete embedded database.
    static bool exists(const QString& folder);

    enum class State
    {
        Missing,    // no database file in the folder (or no folder)
        Complete,   // every database file there and not empty
        Incomplete, // some database files there, not all of them, or some empty
    };
    static State state(const QString& folder);
    // Removes what a database folder holds (the database files with their journals and logs,
    // the linked companies' databases and an unfinished creation), never anything else that
    // may share the folder.
    static void remove(const QString& folder);
    // The working folder of a creation, inside the target folder.
    static constexpr const char* BuildFolder = ".criando";
};

} // namespace hostdb
