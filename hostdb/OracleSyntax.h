#pragma once

#include "hostdb/Tokenizer.h"

#include <QList>

namespace hostdb {

// Oracle's grammar where SQLite's is wider: a statement SQLite would run but Oracle refuses is
// refused here with the error Oracle gives (ORA-00923 FROM keyword not found, ORA-00933 SQL
// command not properly ended, ORA-00936 missing expression, ORA-00903 invalid table name, ...).
// Not a parser: it looks for the shapes that only another dialect writes, so that a statement
// that passes the embedded database is not refused by Oracle for its syntax.
class OracleSyntax
{
public:
    // Tokens of one SQL statement (query or DML), without a final ';'. Throws OracleError.
    static void check(const QList<Token>& tokens);
    // Tokens of one DDL statement.
    static void checkDdl(const QList<Token>& tokens);
};

} // namespace hostdb
