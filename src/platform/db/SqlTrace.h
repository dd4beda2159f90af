#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

class QSqlQuery;

namespace db {

// The statement trace for support people: when the environment variable QORTA_SQL_TRACE names a
// file, every statement the database layer runs is appended to it once it has run, on any
// driver. One entry:
//
//   -- <UTC time, ISO 8601> <Qt connection> <duration>ms <rows=N | cursor | error=CODE> :NAME=value ...
//   <the statement text exactly as sent>
//   --8<--
//
// Secrets are written as ***: the password after IDENTIFIED BY (wherever it appears again, in
// the text or a value) and the values of parameters named for a password. The file is created
// readable by its owner only. A trace that cannot be written is reported once (a warning on
// standard error) and switched off; the statements run on.
class SqlTrace final
{
public:
    using Binds = QList<std::pair<QString, QVariant>>; // name without colon, value

    // Whether entries are being written. The variable is read at the first statement.
    static bool enabled();
    // Reads the variable again and closes the file (tests change it).
    static void restart();

    // Runs a prepared statement and traces it; returns what QSqlQuery::exec() returned.
    static bool exec(QSqlQuery& statement, const QString& connection, const QString& text,
                     const Binds& binds);
    // The same with the values asked for only when the trace is on.
    static bool exec(QSqlQuery& statement, const QString& connection, const QString& text,
                     const std::function<Binds()>& binds);
    // Prepares a statement; a statement the driver refuses already there is traced with its error.
    static bool prepare(QSqlQuery& statement, const QString& connection, const QString& text);

    // The text with every secret written as ***; the values likewise.
    static QString masked(const QString& text);
    static QString entry(const QString& connection, qint64 milliseconds, const QString& outcome,
                         const Binds& binds, const QString& text);
};

} // namespace db
