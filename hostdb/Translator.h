#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace hostdb {

class RoutineCatalog;

// One step of an anonymous PL/SQL block.
struct BlockStep
{
    enum class Kind
    {
        Call, // a package procedure: routine + argsSql
        Sql,  // a DML statement (sql), translated like a plain statement
        Commit,
        Rollback,
        Null,     // NULL;
        IfNoRows, // IF SQL%ROWCOUNT = 0 THEN body END IF; (also IF SQL%NOTFOUND THEN)
    };
    Kind kind = Kind::Null;
    QString routine;       // Call: canonical name, upper case, e.g. "QORTA.PKG_QORTA.SET_EMPRESA"
    QString argsSql;       // Call: "SELECT <arg1>, <arg2>, ..." in SQLite; empty without arguments
    QString sql;           // Sql: the translated statement
    QList<BlockStep> body; // IfNoRows: steps run when the previous Sql step changed no row
};

// The SQLite form of one statement as the library sends it.
struct Translation
{
    enum class Kind
    {
        Query,
        Dml,
        Block,
        SetRole,
        Commit,
        Rollback
    };
    Kind kind = Kind::Query;
    QString sql;            // Query/Dml: SQLite text; parameters written as :NAME (upper case)
    QList<BlockStep> steps; // Block
    QString role;           // SetRole: role name, upper case
    QString rolePassword;   // SetRole: as written (never logged)
    QStringList links;      // database links referenced through table@LINK, upper case
    QStringList parameters; // parameter names (upper case, without the colon) in order of first use
    QList<int> columnTypes; // Query: the QMetaType of each leading column its select list types, 0 unknown
};

// Oracle dialect to SQLite, token by token: string literals, quoted identifiers, comments
// and parameters are kept intact. Pure: no database access. Throws TranslationError for a
// construct it cannot translate, and OracleError ORA-00911 for a character Oracle refuses (see
// Tokenizer); nothing half-translated is ever returned.
class Translator
{
public:
    explicit Translator(const RoutineCatalog& catalog);
    Translation translate(const QString& oracleSql) const;

    // The host's global temporary tables, upper case ("QORTA.CLAUSULA_IN"): in Oracle each
    // session sees only its own rows. The translator writes a reference to one as
    // TEMP.<table>, the connection's own copy that createSessionTables makes.
    static const QStringList& sessionTables();
    // Gives a connection (with the host schemas attached) its own empty copy of every session
    // table, with the indexes and triggers of its declaration. Throws OracleError.
    static void createSessionTables(sqlite3* db);

    // How a link's schema is attached: "LNK_<LINK>_<SCHEMA>" (upper case, '.' and other
    // characters that are not letters, digits or '_' become '_').
    static QString linkSchemaAlias(const QString& link, const QString& schema);
    // The SQLite function name of a routine: the upper-case dotted name with '.' as "__".
    static QString sqliteFunctionName(const QString& routine);

private:
    const RoutineCatalog& m_catalog;
};

} // namespace hostdb
