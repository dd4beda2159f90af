#include "hostdb/OracleError.h"
#include "hostdb/Sqlite.h"
#include "hostdb/Translator.h"

namespace hostdb {

namespace {

// A declaration as SQLite keeps it ("CREATE TABLE|INDEX|UNIQUE INDEX|TRIGGER name ...", the
// schema name dropped) turned into the declaration of the connection's own copy.
QString temporaryDeclaration(const QString& type, QString sql)
{
    if (type == QStringLiteral("index"))
        return sql.insert(sql.indexOf(QStringLiteral("INDEX ")) + 6, QStringLiteral("temp."));
    return sql.insert(int(qstrlen("CREATE ")), QStringLiteral("TEMP "));
}

} // namespace

const QStringList& Translator::sessionTables()
{
    static const QStringList tables{QStringLiteral("QORTA.CLAUSULA_IN"),
                                    QStringLiteral("QORTA.QORTA_SESSION")};
    return tables;
}

void Translator::createSessionTables(sqlite3* db)
{
    for (const QString& table : sessionTables()) {
        // The table first: a TEMP trigger or index finds an unqualified table name in TEMP first.
        Statement declarations(db,
                               QStringLiteral("SELECT type, sql FROM %1.sqlite_master WHERE tbl_name = ?1 "
                                              "AND sql IS NOT NULL ORDER BY type <> 'table', rowid")
                                   .arg(table.section(u'.', 0, 0)));
        declarations.bind(1, table.section(u'.', 1));
        QStringList statements;
        while (declarations.next())
            statements.append(
                temporaryDeclaration(declarations.value(0).toString(), declarations.value(1).toString()));
        if (statements.isEmpty())
            throw OracleError(942, QStringLiteral("table or view does not exist"));
        for (const QString& sql : statements)
            execute(db, sql);
    }
}

} // namespace hostdb
