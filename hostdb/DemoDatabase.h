#pragma once

#include <QString>
#include <QStringList>

namespace hostdb {

struct DemoOptions
{
    int transfers = 200;         // transfers of the main company, spread over every status
    int itemsPerTransfer = 3;    // items of each transfer (the list benchmarks use 0..3)
    int materials = 60;
    bool withLink = true;        // a destination company reached through a database link
    QString seedFile;            // seed settings (passwords); empty = hostdb/seed.ini compiled in
};

// The embedded host database on disk: one SQLite file per host schema, named after it in
// lower case (qorta.db, qorta_mat.db, ...), plus system.db (users, roles, links, DUAL) and
// sequences.db (sequence counters, written outside the session's transaction).
class DemoDatabase
{
public:
    // The host schemas, in the order they are attached.
    static QStringList schemaNames();
    // How the files are made beyond the schema scripts (journal mode, checks added to the
    // scripts): raised whenever that changes, so that kept databases are made again.
    static constexpr int FileFormat = 2;
    // Creates the schema in an empty or missing folder (no data beyond DUAL and the catalogue).
    static void createSchema(const QString& folder);
    // Creates the schema and the deterministic demo data.
    static void create(const QString& folder, const DemoOptions& options = {});
    // True when the folder holds a complete embedded database.
    static bool exists(const QString& folder);
};

} // namespace hostdb
