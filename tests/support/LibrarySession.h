#pragma once

#include "shell/Library.h"
#include "support/HostDb.h"

#include <QList>
#include <QPair>
#include <memory>

namespace testsupport {

// The library loaded in-process over a fresh embedded database, as the host would run it:
// the host's connection "erp" with a current company, the session rows, then DBSync.
// The destructor calls LibExit (unless the test did) and unloads.
class LibrarySession final
{
public:
    using Rows = QList<QPair<QString, QString>>;

    struct Options
    {
        hostdb::DemoOptions demo;
        QString user = QStringLiteral("ALMOX");
        double company = 1;
        bool dbSync = true;              // call DBSync in the constructor
        std::optional<Rows> sessionRows; // default: SERVER NAME, USER NAME, LANGUAGE 1, DEFAULT COMPANY 1
        Library::Parts parts;
    };

    LibrarySession();
    explicit LibrarySession(const Options& options);
    ~LibrarySession();

    HostDb& host() { return *m_host; }
    QSqlDatabase db() const { return QSqlDatabase::database(QStringLiteral("erp"), false); }

    // Writes "*BDE*" rows with positions 1, 2, ... (the host's hand-over).
    void writeSessionRows(const Rows& rows);
    Rows defaultRows() const;
    void dbSync();
    void libExit();

private:
    std::unique_ptr<HostDb> m_host;
    bool m_exited = false;
};

} // namespace testsupport
