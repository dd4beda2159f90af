#pragma once

#include <QString>
#include <QVariantList>

namespace hostdb {

class RoutineCatalog;
struct Session;

// The host's server routines (package procedures and functions), written in C++ against the
// same tables. Refusals raise OracleError (codes -20000..-20999 as "ORA-20nnn: text").
class Routines
{
public:
    // Every server routine of the embedded database, by its Oracle name.
    static const RoutineCatalog& catalog();
    // Registers the catalog's functions on the session's connection
    // (SQLite names from Translator::sqliteFunctionName, user data = the Session).
    static void registerFunctions(Session& session);
    // Runs a procedure of the catalog with its evaluated arguments.
    static void callProcedure(Session& session, const QString& name, const QVariantList& args);
};

} // namespace hostdb
