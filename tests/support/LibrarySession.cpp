/*
 * Runs the shell library in-process the way the host would: a fresh HostDb, the "erp" connection
 * with its NLS settings and current company, the library loaded, the session rows written, then
 * DBSync unless the options turn it off. Teardown runs in reverse, ending the library before
 * unloading it and dropping the database last.
 */
#include "support/LibrarySession.h"

#include <stdexcept>

namespace testsupport {

LibrarySession::LibrarySession() : LibrarySession(Options{}) {}

LibrarySession::LibrarySession(const Options& options)
{
    m_host = std::make_unique<HostDb>(options.demo);
    QSqlDatabase erp = m_host->open(QStringLiteral("erp"), options.user);
    // The NLS settings and the company are set on "erp" before the library loads, so the library
    // starts with a current company already in place.
    exec(erp, QStringLiteral("BEGIN QORTA.SET_NLS_PARAMETERS; END;"));
    exec(erp, QStringLiteral("BEGIN QORTA.PKG_QORTA.SET_EMPRESA(:empresa); END;"),
         {{"empresa", options.company}});
    Library::load(options.parts);
    writeSessionRows(options.sessionRows ? *options.sessionRows : defaultRows());
    if (options.dbSync)
        dbSync();
}

LibrarySession::~LibrarySession()
{
    // m_exited stops a second LibExit after a test has already called libExit.
    if (!m_exited)
        Library::LibExit();
    Library::unload();
    // The database goes last, after the library that used it has been unloaded.
    m_host.reset();
}

LibrarySession::Rows LibrarySession::defaultRows() const
{
    // SERVER NAME points at this session's own temporary database folder.
    return {{QStringLiteral("SERVER NAME"), m_host->folder()},
            {QStringLiteral("USER NAME"), QStringLiteral("ALMOX")},
            {QStringLiteral("LANGUAGE"), QStringLiteral("1")},
            {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")}};
}

void LibrarySession::writeSessionRows(const Rows& rows)
{
    int position = 1;
    for (const auto& [name, value] : rows)
        exec(db(),
             QStringLiteral("INSERT INTO qorta.qorta_session (name, c_value, n_value) VALUES (:n, :v, :p)"),
             {{"n", QStringLiteral("*BDE*") + name}, {"v", value}, {"p", position++}});
}

void LibrarySession::dbSync()
{
    Library::DBSync(QStringLiteral("erp"));
}

void LibrarySession::libExit()
{
    Library::LibExit();
    m_exited = true;
}

} // namespace testsupport
