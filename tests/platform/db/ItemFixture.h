#pragma once

// The ITEM table the dataset tests work on, its update statements, and a small script language
// for driving a query through its operations.

#include "TestConnection.h"

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <memory>
#include <stdexcept>

namespace dbtest {

// Rows 1 'A' 1.5, 2 'B' 2, 3 'C' 3; NOME is unique.
inline void createItems(TestConnection& connection)
{
    connection.exec(QStringLiteral("CREATE TABLE ITEM (ID INTEGER PRIMARY KEY, NOME TEXT NOT NULL UNIQUE, "
                                   "QTD REAL, FOTO BLOB, OBS TEXT)"));
    connection.exec(
        QStringLiteral("INSERT INTO ITEM (ID, NOME, QTD) VALUES (1, 'A', 1.5), (2, 'B', 2), (3, 'C', 3)"));
}

inline std::unique_ptr<db::UpdateSql> itemUpdateSql()
{
    auto update = std::make_unique<db::UpdateSql>();
    update->setInsertSql({QStringLiteral("insert into ITEM (ID, NOME, QTD, FOTO, OBS)"),
                          QStringLiteral("values (:ID, :NOME, :QTD, :FOTO, :OBS)")});
    update->setModifySql({QStringLiteral("update ITEM set ID = :ID, NOME = :Nome, QTD = :QTD, FOTO = :FOTO,"),
                          QStringLiteral("  OBS = :OBS where ID = :OLD_ID")});
    update->setDeleteSql({QStringLiteral("delete from ITEM where ID = :old_id")});
    return update;
}

// "Q_Item" on "data_base" (the lower-case spelling some statements use), ordered by ID.
inline std::unique_ptr<db::Query> itemQuery(db::UpdateSql* update, bool cached = true)
{
    auto query = std::make_unique<db::Query>();
    query->setObjectName(QStringLiteral("Q_Item"));
    query->setDatabaseName(QStringLiteral("data_base"));
    query->setSql({QStringLiteral("SELECT ID, NOME, QTD, FOTO, OBS"), QStringLiteral("  FROM ITEM"),
                   QStringLiteral(" ORDER BY ID")});
    query->setCachedUpdates(cached);
    query->setUpdateObject(update);
    return query;
}

// Runs a small script of dataset operations, separated by blanks:
//   open close first next prior last edit insert append post cancel delete
//   rec:N (setRecNo) move:N (moveBy) name:X (assigns NOME) id:N (assigns ID) foto (assigns FOTO)
inline void run(db::Query& query, const QString& script)
{
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString op = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (op == QLatin1String("open"))
            query.open();
        else if (op == QLatin1String("close"))
            query.close();
        else if (op == QLatin1String("first"))
            query.first();
        else if (op == QLatin1String("next"))
            query.next();
        else if (op == QLatin1String("prior"))
            query.prior();
        else if (op == QLatin1String("last"))
            query.last();
        else if (op == QLatin1String("edit"))
            query.edit();
        else if (op == QLatin1String("insert"))
            query.insert();
        else if (op == QLatin1String("append"))
            query.append();
        else if (op == QLatin1String("post"))
            query.post();
        else if (op == QLatin1String("cancel"))
            query.cancel();
        else if (op == QLatin1String("delete"))
            query.deleteRecord();
        else if (op == QLatin1String("rec"))
            query.setRecNo(arg.toInt());
        else if (op == QLatin1String("move"))
            query.moveBy(arg.toInt());
        else if (op == QLatin1String("name"))
            query.fieldByName(QStringLiteral("NOME")).setAsString(arg);
        else if (op == QLatin1String("id"))
            query.fieldByName(QStringLiteral("ID")).setAsInteger(arg.toInt());
        else if (op == QLatin1String("foto"))
            query.fieldByName(QStringLiteral("FOTO")).setAsBytes(QByteArray("\x42\x4d\x00\x01", 4));
        else
            throw std::logic_error("unknown script step");
    }
}

inline QStringList allNames(db::Query& query)
{
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names.append(query.fieldByName(QStringLiteral("NOME")).asString());
    return names;
}

} // namespace dbtest
