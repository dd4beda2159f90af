#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

namespace bench {

// The library loaded in this process as the host runs it: one host connection of the embedded
// driver per demo database (language settings and current company 1 set up), handed over with
// DBSync to make it the library's session. The library's Database1 is "Data_Base".
class HostSession final
{
public:
    HostSession();
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The host connection to the demo database in folder, opened on first use.
    QSqlDatabase connection(const QString& folder);
    // Makes the connection to folder the library's session (the session rows, then DBSync).
    QSqlDatabase use(const QString& folder);

private:
    QHash<QString, QString> m_names; // folder -> connection name
    QString m_current;
};

} // namespace bench
