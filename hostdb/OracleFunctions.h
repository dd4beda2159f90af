#pragma once

struct sqlite3;

namespace hostdb {

struct Session;

// Oracle's built-in functions and pseudo-columns as SQLite functions, as the translator writes
// them: NVL, DECODE (two NULLs equal), TO_DATE, TO_CHAR, TRUNC, SUBSTR, INSTR, UPPER and LOWER
// (Unicode-aware), ORA_SYSDATE (SYSDATE), ORA_USER (USER), ORA_NEXTVAL / ORA_CURRVAL
// (sequence.NEXTVAL / CURRVAL), ORA_CONCAT (the || operator, NULL as empty text).
void registerOracleFunctions(sqlite3* db, Session* session);

} // namespace hostdb
