#pragma once

#include "hostdb/DemoDatabase.h"
#include "hostdb/DemoSeed.h"

#include <QString>

namespace hostdb {

// Writes the deterministic demo data into embedded databases whose files already exist.
// The main database is company 1's; company 2's own database sits behind the link FILIAL2 and
// records the receipts of the invoices company 1 issued to it.
class DemoSeeder final
{
public:
    static constexpr const char* LinkName = "FILIAL2";

    DemoSeeder(const DemoOptions& options, DemoSeed seed);

    // Company 2's database: the shared catalogue, users and sequences (receipts come later).
    void seedLinkedDatabase(const QString& folder) const;
    // Company 1's database with every transfer; linkFolder empty = no link (company 2 has no DBLINK).
    void seedMainDatabase(const QString& folder, const QString& linkFolder) const;

private:
    DemoOptions m_options;
    DemoSeed m_seed;
};

} // namespace hostdb
