/*
 * Tests db::Query against the item table that the dbtest fixture builds on a fresh TestConnection
 * before each test. It covers event order, handler aborts, parameter parsing and binding,
 * statement text, field lookup, navigation with lazy fetching, locate, and the cached-update
 * cycle. Most tests drive the query with run scripts of space-separated steps, such as "open rec:2
 * edit name:B2 post". The itemQuery helper picks cached mode, where posts collect pending updates
 * until applyUpdates, or uncached mode, where each post writes at once. committedColumn and
 * committedRows read back what is actually stored, so tests can tell pending changes from written
 * ones.
 */
#include "ItemFixture.h"
#include "TestConnection.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QTest>
#include <memory>

using dbtest::allNames;
using dbtest::run;
using dbtest::TestConnection;

class tst_Query final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void eventsFireInOrder_data();
    void eventsFireInOrder();
    void throwingHandlerAbortsTheOperation_data();
    void throwingHandlerAbortsTheOperation();
    void assigningInBrowseStateFails();

    void parametersAppearOnceWhateverTheCase();
    void everySpellingOfAParameterIsBound();
    void unknownParameterNamesItself();
    void parameterValuesSurviveStatementChanges_data();
    void parameterValuesSurviveStatementChanges();
    void newParameterValuesNeedNoNewPreparation();
    void statementTextEndsEveryLineWithCrLf();

    void fieldsByNameIgnoreCase();
    void missingFieldNamesFieldAndQuery();
    void numericColumnsAreFloatFields();

    void navigation_data();
    void navigation();
    void opensLargeStatementLazily();
    void locateFindsRows();

    void applyWritesInsertModifyDeleteInOrder();
    void modifyBindsOldKey();
    void failedApplyKeepsCacheForRetry();
    void cancelUpdatesRestoresRows_data();
    void cancelUpdatesRestoresRows();
    void deletingAnInsertedRowLeavesNothingPending();
    void applyFailsWhenTheRowIsGone();
    void writesStraightThroughWithoutCache();
    void postWithoutUpdateObjectFailsAndKeepsEditing();

    void oldAndNewValues_data();
    void oldAndNewValues();
    void oldValueAfterCommitUpdatesIsTheNewOriginal();
    void blobModifiedFlag_data();
    void blobModifiedFlag();

private:
    // Builds the fixture's item query on m_update. When cached is false, every post goes straight
    // to the database.
    std::unique_ptr<db::Query> itemQuery(bool cached = true);

    std::unique_ptr<TestConnection> m_db;
    std::unique_ptr<db::UpdateSql> m_update;
};

void tst_Query::init()
{
    m_db = std::make_unique<TestConnection>();
    dbtest::createItems(*m_db);
    m_update = dbtest::itemUpdateSql();
}

void tst_Query::cleanup()
{
    m_update.reset();
    m_db.reset();
}

std::unique_ptr<db::Query> tst_Query::itemQuery(bool cached)
{
    return dbtest::itemQuery(m_update.get(), cached);
}

// Columns: whether to use a statement that matches no rows, a setup script, the operation, the
// events it must fire in order, and the resulting state and recordCount.
void tst_Query::eventsFireInOrder_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<db::DatasetState>("state");
    QTest::addColumn<int>("rows");

    using S = db::DatasetState;
    const QStringList none;
    // Opening a query with rows scrolls to the first one, so afterScroll follows afterOpen. An
    // empty query fires no scroll.
    QTest::newRow("open") << false << ""
                          << "open" << QStringList{"beforeOpen", "afterOpen", "afterScroll"} << S::Browse
                          << 3;
    QTest::newRow("open empty") << true << ""
                                << "open" << QStringList{"beforeOpen", "afterOpen"} << S::Browse << 0;
    QTest::newRow("close") << false << "open"
                           << "close" << QStringList{"beforeClose", "afterClose"} << S::Inactive << 0;
    QTest::newRow("next") << false << "open"
                          << "next" << QStringList{"beforeScroll", "afterScroll"} << S::Browse << 3;
    // Moves that cannot go any further fire no events at all.
    QTest::newRow("next at the end") << false << "open last"
                                     << "next" << none << S::Browse << 3;
    QTest::newRow("prior at the start") << false << "open"
                                        << "prior" << none << S::Browse << 3;
    QTest::newRow("edit") << false << "open"
                          << "edit" << QStringList{"beforeEdit", "afterEdit"} << S::Edit << 3;
    // A second edit while already editing is a no-op and fires nothing.
    QTest::newRow("edit while editing") << false << "open edit"
                                        << "edit" << none << S::Edit << 3;
    QTest::newRow("post edit") << false << "open edit name:Z"
                               << "post" << QStringList{"beforePost", "afterPost"} << S::Browse << 3;
    // post in browse state does nothing, since there is nothing to post.
    QTest::newRow("post in browse") << false << "open"
                                    << "post" << none << S::Browse << 3;
    QTest::newRow("cancel edit") << false << "open edit name:Z"
                                 << "cancel" << QStringList{"beforeCancel", "afterCancel"} << S::Browse << 3;
    // The scroll events sit inside the insert events, and the count is already 4 before anything
    // is posted.
    QTest::newRow("insert") << false << "open"
                            << "insert"
                            << QStringList{"beforeInsert", "beforeScroll", "afterInsert", "afterScroll"}
                            << S::Insert << 4;
    QTest::newRow("append") << false << "open"
                            << "append"
                            << QStringList{"beforeInsert", "beforeScroll", "afterInsert", "afterScroll"}
                            << S::Insert << 4;
    QTest::newRow("post insert") << false << "open insert id:9 name:Z"
                                 << "post" << QStringList{"beforePost", "afterPost"} << S::Browse << 4;
    // Cancelling an insert fires afterScroll as well, because the cursor returns to a stored row,
    // and the count drops back to 3.
    QTest::newRow("cancel insert") << false << "open next insert"
                                   << "cancel" << QStringList{"beforeCancel", "afterCancel", "afterScroll"}
                                   << S::Browse << 3;
    QTest::newRow("delete") << false << "open"
                            << "delete"
                            << QStringList{"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}
                            << S::Browse << 2;
    // Delete on a row that is still being inserted acts as a cancel: only cancel and scroll events
    // fire, and the count falls back to 3.
    QTest::newRow("delete while inserting cancels")
        << false << "open insert"
        << "delete" << QStringList{"beforeCancel", "afterCancel", "afterScroll"} << S::Browse << 3;
    // Moving while editing posts first, so both post events come before the scroll.
    QTest::newRow("moving posts the edit")
        << false << "open edit name:Z"
        << "next" << QStringList{"beforePost", "afterPost", "beforeScroll", "afterScroll"} << S::Browse << 3;
    // Insert while editing also posts first, then runs the usual insert sequence.
    QTest::newRow("inserting posts the edit")
        << false << "open edit name:Z"
        << "insert" << QStringList{"beforePost",   "afterPost",   "beforeInsert",
                                   "beforeScroll", "afterInsert", "afterScroll"}
        << S::Insert << 4;
    // Edit on an empty query inserts instead, leaving one row in Insert state.
    QTest::newRow("edit on an empty query inserts")
        << true << "open"
        << "edit" << QStringList{"beforeInsert", "beforeScroll", "afterInsert", "afterScroll"} << S::Insert
        << 1;
}

void tst_Query::eventsFireInOrder()
{
    QFETCH(bool, empty);
    QFETCH(QString, setup);
    QFETCH(QString, operation);
    QFETCH(QStringList, events);
    QFETCH(db::DatasetState, state);
    QFETCH(int, rows);

    auto query = itemQuery();
    if (empty)
        query->setSql({QStringLiteral("SELECT ID, NOME, QTD, FOTO, OBS FROM ITEM WHERE ID < 0")});
    // Setup runs before the handlers are installed, so only the operation's own events are
    // recorded.
    run(*query, setup);

    QStringList fired;
    // Makes a handler that appends its name to fired. name points to a string literal, which
    // outlives the handlers.
    auto record = [&fired](const char* name) { return [&fired, name](db::Query&) { fired.append(name); }; };
    query->beforeOpen = record("beforeOpen");
    query->afterOpen = record("afterOpen");
    query->beforeClose = record("beforeClose");
    query->afterClose = record("afterClose");
    query->beforeInsert = record("beforeInsert");
    query->afterInsert = record("afterInsert");
    query->beforeEdit = record("beforeEdit");
    query->afterEdit = record("afterEdit");
    query->beforePost = record("beforePost");
    query->afterPost = record("afterPost");
    query->beforeCancel = record("beforeCancel");
    query->afterCancel = record("afterCancel");
    query->beforeDelete = record("beforeDelete");
    query->afterDelete = record("afterDelete");
    query->beforeScroll = record("beforeScroll");
    query->afterScroll = record("afterScroll");

    run(*query, operation);

    QCOMPARE(fired, events);
    QCOMPARE(query->state(), state);
    QCOMPARE(query->recordCount(), rows);
}

// Each row names the handler that throws, a setup and an operation, then the state, recNo,
// recordCount and NOME expected after the throw.
void tst_Query::throwingHandlerAbortsTheOperation_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<db::DatasetState>("state");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("name");

    using S = db::DatasetState;
    // A refused post keeps the row in Edit with the typed Z still in place.
    QTest::newRow("beforePost on edit") << "beforePost"
                                        << "open edit name:Z"
                                        << "post" << S::Edit << 1 << 3 << "Z";
    // The half-entered row at position 2 and the count of 4 both survive a refused insert post.
    QTest::newRow("beforePost on insert") << "beforePost"
                                          << "open next insert id:9 name:Z"
                                          << "post" << S::Insert << 2 << 4 << "Z";
    // A move that needs a post stays on row 1 in Edit when beforePost refuses.
    QTest::newRow("beforePost when moving") << "beforePost"
                                            << "open edit name:Z"
                                            << "next" << S::Edit << 1 << 3 << "Z";
    QTest::newRow("beforeInsert") << "beforeInsert"
                                  << "open"
                                  << "insert" << S::Browse << 1 << 3 << "A";
    QTest::newRow("beforeEdit") << "beforeEdit"
                                << "open"
                                << "edit" << S::Browse << 1 << 3 << "A";
    QTest::newRow("beforeDelete") << "beforeDelete"
                                  << "open"
                                  << "delete" << S::Browse << 1 << 3 << "A";
    QTest::newRow("beforeScroll") << "beforeScroll"
                                  << "open"
                                  << "next" << S::Browse << 1 << 3 << "A";
    // A refused cancel leaves the edit, and its value Z, in place.
    QTest::newRow("beforeCancel") << "beforeCancel"
                                  << "open edit name:Z"
                                  << "cancel" << S::Edit << 1 << 3 << "Z";
    // A refused open leaves the query inactive with recNo and count 0, so NOME is not read.
    QTest::newRow("beforeOpen") << "beforeOpen"
                                << ""
                                << "open" << S::Inactive << 0 << 0 << "";
}

void tst_Query::throwingHandlerAbortsTheOperation()
{
    QFETCH(QString, handler);
    QFETCH(QString, setup);
    QFETCH(QString, operation);
    QFETCH(db::DatasetState, state);
    QFETCH(int, recNo);
    QFETCH(int, rows);
    QFETCH(QString, name);

    auto query = itemQuery();
    run(*query, setup);
    auto refuse = [](db::Query&) { throw std::runtime_error("recusado"); };
    // Maps the handler name in the data row to the Query member it replaces. at throws on an
    // unknown name, so a misspelled row fails the test.
    const std::map<QString, db::Query::Event*> handlers{
        {"beforePost", &query->beforePost},     {"beforeInsert", &query->beforeInsert},
        {"beforeEdit", &query->beforeEdit},     {"beforeDelete", &query->beforeDelete},
        {"beforeScroll", &query->beforeScroll}, {"beforeCancel", &query->beforeCancel},
        {"beforeOpen", &query->beforeOpen}};
    *handlers.at(handler) = refuse;

    // The handler's own exception type reaches the caller of run.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, run(*query, operation));

    QCOMPARE(query->state(), state);
    QCOMPARE(query->recNo(), recNo);
    QCOMPARE(query->recordCount(), rows);
    if (query->isActive())
        QCOMPARE(query->fieldByName(QStringLiteral("NOME")).asString(), name);
    // Whichever handler refused, nothing may have entered the update cache.
    QVERIFY(!query->updatesPending());

    // Once the handler lets go, the same operation goes through.
    *handlers.at(handler) = nullptr;
    run(*query, operation);
}

// Browse state refuses assignment; the message names the field and the value stays A.
void tst_Query::assigningInBrowseStateFails()
{
    auto query = itemQuery();
    query->open();
    try {
        query->fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Z"));
        QFAIL("assignment in browse state was accepted");
    } catch (const db::DatabaseError& error) {
        QVERIFY2(error.message().contains(QLatin1String("NOME")), qPrintable(error.message()));
    }
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("A"));
}

// Parameter names match regardless of case. :id and :ID become one parameter that records both
// spellings and takes its name from the first. Names inside a block comment or a quoted literal
// are not parameters.
void tst_Query::parametersAppearOnceWhateverTheCase()
{
    db::Query query;
    query.setSql({QStringLiteral("SELECT * FROM ITEM WHERE ID = :id OR ID = :ID"),
                  QStringLiteral("   OR NOME = :Nome /* :COMENTARIO */ OR NOME = ':LITERAL'")});
    QCOMPARE(query.paramCount(), 2);
    QCOMPARE(query.param(0).name(), QStringLiteral("id"));
    QCOMPARE(query.param(0).spellings(), (QStringList{"id", "ID"}));
    QCOMPARE(query.param(1).name(), QStringLiteral("Nome"));
    // paramByName also ignores case and returns the same object that param(index) returns.
    QCOMPARE(&query.paramByName(QStringLiteral("NOME")), &query.param(1));
    QVERIFY(!query.findParam(QStringLiteral("COMENTARIO")));
    QVERIFY(!query.findParam(QStringLiteral("LITERAL")));
}

void tst_Query::everySpellingOfAParameterIsBound()
{
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    // With the value 3, ID = 3 or ID + 1 = 3 or NOME = 'A' matches IDs 3, 2 and 1. That result
    // shows both spellings were bound.
    query.setSql({QStringLiteral("SELECT NOME FROM ITEM WHERE ID = :id OR ID + 1 = :ID OR NOME = :nome"),
                  QStringLiteral(" ORDER BY ID")});
    // Looked up by a third spelling, Id, which is still the same parameter.
    query.paramByName(QStringLiteral("Id")).setAsInteger(3);
    query.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("A"));
    query.open();
    QCOMPARE(allNames(query), (QStringList{"A", "B", "C"}));
}

void tst_Query::unknownParameterNamesItself()
{
    db::Query query;
    query.setObjectName(QStringLiteral("Q_Teste"));
    query.setSql({QStringLiteral("SELECT * FROM ITEM WHERE ID = :ID")});
    // The message quotes the missing name and names the query by its objectName. findParam is the
    // non-throwing counterpart.
    try {
        query.paramByName(QStringLiteral("CODIGO_MATERIAL"));
        QFAIL("an unknown parameter was found");
    } catch (const db::DatabaseError& error) {
        QVERIFY2(error.message().contains(QLatin1String("'CODIGO_MATERIAL'")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QLatin1String("Q_Teste")), qPrintable(error.message()));
    }
    QVERIFY(!query.findParam(QStringLiteral("CODIGO_MATERIAL")));
}

// Each row changes the statement one way and says whether the CODIGO value must outlive the
// change.
void tst_Query::parameterValuesSurviveStatementChanges_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("newLines");
    QTest::addColumn<bool>("survives");

    // ID >= 2 ordered by NOME descending gives C then B. The comment and the quoted identifier
    // carry no parameter. The lowercase spelling tests the case-insensitive match against CODIGO.
    const QStringList sorted{QStringLiteral("SELECT * FROM (SELECT NOME FROM ITEM WHERE ID >= :codigo) X"),
                             QStringLiteral("/* Clausula ORDER BY */"),
                             QStringLiteral("ORDER BY \"NOME\" DESC")};
    QTest::newRow("whole statement replaced") << "setSql" << sorted << true;
    // Adding a line keeps :CODIGO in the text, so the value stays.
    QTest::newRow("line added") << "addLine" << QStringList{QStringLiteral("ORDER BY NOME DESC")} << true;
    // The statement is briefly empty between clearSql and the new lines, yet the value must still
    // survive the batch.
    QTest::newRow("cleared and rebuilt in one update") << "batched" << sorted << true;
    // A statement without :codigo drops the parameter, along with its value.
    QTest::newRow("name gone") << "setSql"
                               << QStringList{QStringLiteral("SELECT NOME FROM ITEM WHERE ID >= :outro")}
                               << false;
}

void tst_Query::parameterValuesSurviveStatementChanges()
{
    QFETCH(QString, how);
    QFETCH(QStringList, newLines);
    QFETCH(bool, survives);

    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("SELECT NOME FROM ITEM WHERE ID >= :CODIGO")});
    db::Param& codigo = query.paramByName(QStringLiteral("CODIGO"));
    // Stored as a Float value 2 before the first open.
    codigo.setAsFloat(2);
    query.open();

    if (how == QLatin1String("setSql")) {
        query.setSql(newLines);
    } else if (how == QLatin1String("addLine")) {
        for (const QString& line : newLines)
            query.addLine(line);
    } else {
        query.beginSqlUpdate();
        query.clearSql();
        for (const QString& line : newLines)
            query.addLine(line);
        query.endSqlUpdate();
    }

    // Any change to the statement closes the query.
    QVERIFY(!query.isActive());
    db::Param* kept = query.findParam(QStringLiteral("codigo"));
    QCOMPARE(kept != nullptr, survives);
    if (!survives)
        return;
    // The surviving parameter is the same object, so the reference taken earlier still holds its
    // type and value.
    QCOMPARE(kept, &codigo);
    QCOMPARE(kept->dataType(), db::FieldType::Float);
    QCOMPARE(kept->asFloat(), 2.0);
    query.open();
    QCOMPARE(allNames(query), (QStringList{"C", "B"}));
}

void tst_Query::newParameterValuesNeedNoNewPreparation()
{
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("SELECT NOME FROM ITEM WHERE ID = :ID")});
    query.paramByName(QStringLiteral("ID")).setAsInteger(1);
    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("A"));
    // The first open prepares the statement.
    QVERIFY(query.isPrepared());

    // The driver would reject a statement on a dropped table if it prepared it again.
    query.close();
    // Changing only a parameter value between close and open keeps the existing preparation.
    query.paramByName(QStringLiteral("ID")).setAsInteger(2);
    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("B"));
    QVERIFY(query.isPrepared());

    // Any change to the text drops the preparation.
    query.addLine(QStringLiteral("  AND 1 = 1"));
    QVERIFY(!query.isPrepared());
}

void tst_Query::statementTextEndsEveryLineWithCrLf()
{
    db::Query query;
    // setText splits on LF or CRLF and drops the empty trailing piece. text rejoins the lines with
    // CRLF after each one, the last included.
    query.setText(QStringLiteral("SELECT 1\nFROM DUAL\r\n"));
    QCOMPARE(query.lines(), (QStringList{"SELECT 1", "FROM DUAL"}));
    QCOMPARE(query.text(), QStringLiteral("SELECT 1\r\nFROM DUAL\r\n"));
    query.clearSql();
    // After clearSql the text is an empty string, with no lone CRLF.
    QCOMPARE(query.text(), QString());
}

void tst_Query::fieldsByNameIgnoreCase()
{
    auto query = itemQuery();
    query->open();
    QCOMPARE(query->fieldCount(), 5);
    // Name lookups ignore case and return the same objects as field(index), in SELECT column
    // order.
    QCOMPARE(&query->fieldByName(QStringLiteral("nome")), query->field(1));
    QCOMPARE(query->findField(QStringLiteral("Qtd")), query->field(2));
    QVERIFY(!query->findField(QStringLiteral("NAO_EXISTE")));
    // fieldNames reports the column names in the same order.
    QCOMPARE(query->fieldNames(), (QStringList{"ID", "NOME", "QTD", "FOTO", "OBS"}));
}

void tst_Query::missingFieldNamesFieldAndQuery()
{
    auto query = itemQuery();
    query->open();
    try {
        query->fieldByName(QStringLiteral("NAO_EXISTE"));
        QFAIL("a missing field was found");
    } catch (const db::DatabaseError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("Campo 'NAO_EXISTE' não encontrado")),
                 qPrintable(error.message()));
        // The message quotes the missing field and names the query by its object name.
        QVERIFY2(error.message().contains(QLatin1String("Q_Item")), qPrintable(error.message()));
    }
}

void tst_Query::numericColumnsAreFloatFields()
{
    auto query = itemQuery();
    query->open();
    // Every numeric column, the integer key ID included, becomes a Float field.
    QCOMPARE(query->fieldByName(QStringLiteral("ID")).dataType(), db::FieldType::Float);
    QCOMPARE(query->fieldByName(QStringLiteral("QTD")).dataType(), db::FieldType::Float);
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).dataType(), db::FieldType::String);
    QCOMPARE(query->fieldByName(QStringLiteral("FOTO")).dataType(), db::FieldType::Blob);
    QVERIFY(query->fieldByName(QStringLiteral("FOTO")).isBlob());
}

// Each row gives a script and the recNo, bof and eof that must follow it.
void tst_Query::navigation_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");

    QTest::newRow("opened") << "open" << 1 << true << false;
    QTest::newRow("next") << "open next" << 2 << false << false;
    // eof is already true after last, even without trying to pass the end.
    QTest::newRow("last") << "open last" << 3 << false << true;
    // Trying to move past the end stays on row 3.
    QTest::newRow("past the end") << "open last next" << 3 << false << true;
    // prior at the start stays on row 1 with bof still set, just as after open.
    QTest::newRow("before the start") << "open prior" << 1 << true << false;
    QTest::newRow("back to first") << "open last first" << 1 << true << false;
    // move:2 from row 1 lands on row 3, but unlike last it leaves eof false.
    QTest::newRow("moveBy within") << "open move:2" << 3 << false << false;
    // A move too far stops on the last row and sets eof.
    QTest::newRow("moveBy beyond the end") << "open move:5" << 3 << false << true;
    QTest::newRow("moveBy back beyond the start") << "open last move:-5" << 1 << true << false;
    QTest::newRow("recNo") << "open rec:2" << 2 << false << false;
    // rec:9 clamps to row 3 but, unlike moving past the end, leaves eof false.
    QTest::newRow("recNo beyond the end is clamped") << "open rec:9" << 3 << false << false;
}

void tst_Query::navigation()
{
    QFETCH(QString, script);
    QFETCH(int, recNo);
    QFETCH(bool, bof);
    QFETCH(bool, eof);

    auto query = itemQuery();
    run(*query, script);
    QCOMPARE(query->recNo(), recNo);
    QCOMPARE(query->bof(), bof);
    QCOMPARE(query->eof(), eof);
    // IDs 1 to 3 sit at rows 1 to 3, so the ID confirms which row is really current.
    QCOMPARE(query->fieldByName(QStringLiteral("ID")).asInteger(), recNo);
}

void tst_Query::opensLargeStatementLazily()
{
    m_db->exec(QStringLiteral("CREATE TABLE BIG (N INTEGER PRIMARY KEY, TXT TEXT)"));
    // Fills BIG with 100000 numbered rows through a recursive CTE.
    m_db->exec(
        QStringLiteral("WITH RECURSIVE S(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM S WHERE N < 100000) "
                       "INSERT INTO BIG SELECT N, 'linha ' || N FROM S"));
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("SELECT N, TXT FROM BIG ORDER BY N")});
    query.open();
    // Opening fetches only the first row.
    QCOMPARE(query.fetchedCount(), 1);
    QVERIFY(query.canFetchMore());
    QCOMPARE(query.fieldByName(QStringLiteral("TXT")).asString(), QStringLiteral("linha 1"));

    // Setting recNo to 50 fetches exactly up to that row. fetchMore(100) then fetches 100 more,
    // 150 in all, without moving the cursor.
    query.setRecNo(50);
    QCOMPARE(query.fetchedCount(), 50);
    QCOMPARE(query.fetchMore(100), 100);
    QCOMPARE(query.fetchedCount(), 150);
    QCOMPARE(query.recNo(), 50);

    // recordCount fetches every remaining row, after which canFetchMore is false.
    QCOMPARE(query.recordCount(), 100000);
    QVERIFY(!query.canFetchMore());
    query.last();
    QCOMPARE(query.fieldByName(QStringLiteral("N")).asInteger(), 100000);
}

void tst_Query::locateFindsRows()
{
    auto query = itemQuery();
    query->open();
    // Matching is case-sensitive by default, and a failed locate leaves the cursor where it was.
    QVERIFY(query->locate(QStringLiteral("NOME"), QStringLiteral("c")) == false);
    QCOMPARE(query->recNo(), 1);
    QVERIFY(query->locate(QStringLiteral("NOME"), QStringLiteral("c"), db::Query::CaseInsensitive));
    QCOMPARE(query->recNo(), 3);
    // A numeric value is matched against QTD and finds row 2.
    QVERIFY(query->locate(QStringLiteral("QTD"), 2));
    QCOMPARE(query->recNo(), 2);
}

void tst_Query::applyWritesInsertModifyDeleteInOrder()
{
    auto query = itemQuery();
    // This modifies row 2, deletes row 1 and appends ID 4, all held in the cache. The stored table
    // still shows A, B, C.
    run(*query, "open rec:2 edit name:B2 post rec:1 delete append id:4 name:D post");
    QVERIFY(query->updatesPending());
    QCOMPARE(m_db->committedColumn("SELECT NOME FROM ITEM ORDER BY ID"), (QStringList{"A", "B", "C"}));

    db::Database& database = m_db->database();
    // applyUpdates writes inside a transaction the caller manages. commitUpdates, called after
    // commit, clears the cache.
    database.startTransaction();
    query->applyUpdates();
    database.commit();
    query->commitUpdates();

    QVERIFY(!query->updatesPending());
    QCOMPARE(m_db->committedColumn("SELECT NOME FROM ITEM ORDER BY ID"), (QStringList{"B2", "C", "D"}));
    // The query's own rows match what was stored.
    QCOMPARE(allNames(*query), (QStringList{"B2", "C", "D"}));
}

void tst_Query::modifyBindsOldKey()
{
    auto query = itemQuery();
    // The key itself changes from 1 to 10. The UPDATE must find the row by the old key 1, so A
    // ends up at ID 10 and the smallest ID left is 2.
    run(*query, "open edit id:10 post");
    query->applyUpdates();
    query->commitUpdates();
    const auto rows = m_db->committedRows("SELECT ID, NOME FROM ITEM ORDER BY ID");
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.last(), (QVariantList{qlonglong(10), QStringLiteral("A")}));
    QCOMPARE(rows.first().first().toInt(), 2);
}

void tst_Query::failedApplyKeepsCacheForRetry()
{
    auto query = itemQuery();
    // The modification applies; the insert then breaks the unique name.
    run(*query, "open rec:2 edit name:B2 post append id:5 name:C post");
    db::Database& database = m_db->database();

    database.startTransaction();
    // The throw leaves the transaction open for the caller to roll back, and nothing is stored.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, query->applyUpdates());
    QVERIFY(database.inTransaction());
    database.rollback();

    QCOMPARE(m_db->committedColumn("SELECT NOME FROM ITEM ORDER BY ID"), (QStringList{"A", "B", "C"}));
    QVERIFY(query->updatesPending());
    // The cache still holds B2 and the second C, and that inserted row is still marked Inserted.
    QCOMPARE(allNames(*query), (QStringList{"A", "B2", "C", "C"}));
    query->last();
    QCOMPARE(query->updateStatus(), db::UpdateStatus::Inserted);

    // Renaming the inserted row to E lets the retried apply write both changes.
    run(*query, "edit name:E post");
    database.startTransaction();
    query->applyUpdates();
    database.commit();
    query->commitUpdates();
    QCOMPARE(m_db->committedColumn("SELECT NOME FROM ITEM ORDER BY ID"), (QStringList{"A", "B2", "C", "E"}));
}

void tst_Query::cancelUpdatesRestoresRows_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("before");

    // Each row gives a script of cached changes and the names expected before cancelUpdates. In
    // every case the original A, B, C must come back.
    QTest::newRow("modified row") << "open rec:2 edit name:X post" << QStringList{"A", "X", "C"};
    QTest::newRow("inserted row") << "open rec:2 insert id:9 name:X post" << QStringList{"A", "X", "B", "C"};
    QTest::newRow("deleted row") << "open rec:2 delete" << QStringList{"A", "C"};
    QTest::newRow("first and last deleted") << "open delete last delete" << QStringList{"B"};
    QTest::newRow("modified, then deleted") << "open rec:2 edit name:X post delete" << QStringList{"A", "C"};
    // X replaces A; B is deleted; Y is inserted at the cursor before C and posted; C is deleted; Z
    // is appended. That leaves X, Y, Z.
    QTest::newRow("everything")
        << "open edit name:X post rec:2 delete insert id:8 name:Y post last delete append "
           "id:9 name:Z post"
        << QStringList{"X", "Y", "Z"};
    QTest::newRow("row still being edited") << "open edit name:X" << QStringList{"X", "B", "C"};
}

void tst_Query::cancelUpdatesRestoresRows()
{
    QFETCH(QString, script);
    QFETCH(QStringList, before);

    auto query = itemQuery();
    run(*query, script);
    // The list is compared only when nothing is being edited, so an unposted edit reaches
    // cancelUpdates as it is.
    const bool editing = query->isEditing();
    if (!editing)
        QCOMPARE(allNames(*query), before);

    query->cancelUpdates();

    // cancelUpdates also ends any edit in progress, returning to Browse.
    QCOMPARE(query->state(), db::DatasetState::Browse);
    QVERIFY(!query->updatesPending());
    QCOMPARE(allNames(*query), (QStringList{"A", "B", "C"}));
    query->first();
    // Row 1 comes back with its stored QTD, and its old NOME equals the stored value again.
    QCOMPARE(query->fieldByName(QStringLiteral("QTD")).asFloat(), 1.5);
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).oldValue().toString(), QStringLiteral("A"));
    QCOMPARE(m_db->committedColumn("SELECT NOME FROM ITEM ORDER BY ID"), (QStringList{"A", "B", "C"}));
}

void tst_Query::deletingAnInsertedRowLeavesNothingPending()
{
    auto query = itemQuery();
    run(*query, "open insert id:9 name:X post");
    QVERIFY(query->updatesPending());
    // Deleting a row that was only inserted into the cache cancels it out, so applyUpdates writes
    // nothing.
    run(*query, "delete");
    QVERIFY(!query->updatesPending());
    query->applyUpdates();
    QCOMPARE(m_db->committedColumn("SELECT NOME FROM ITEM ORDER BY ID"), (QStringList{"A", "B", "C"}));
}

void tst_Query::applyFailsWhenTheRowIsGone()
{
    auto query = itemQuery();
    run(*query, "open edit name:X post");
    // The row is deleted outside the query. The update that matches no row must raise
    // DatabaseError naming the query, and the update stays pending.
    m_db->exec(QStringLiteral("DELETE FROM ITEM WHERE ID = 1"));
    try {
        query->applyUpdates();
        QFAIL("an update of a vanished row was accepted");
    } catch (const db::DatabaseError& error) {
        QVERIFY2(error.message().contains(QLatin1String("Q_Item")), qPrintable(error.message()));
    }
    QVERIFY(query->updatesPending());
}

void tst_Query::writesStraightThroughWithoutCache()
{
    auto query = itemQuery(false);
    // Without the cache, post writes at once, so the stored table changes immediately.
    run(*query, "open rec:2 edit name:B2 post");
    QCOMPARE(m_db->committedColumn("SELECT NOME FROM ITEM ORDER BY ID"), (QStringList{"A", "B2", "C"}));
    // Append and delete also write immediately, leaving nothing pending.
    run(*query, "append id:4 name:D post first delete");
    QCOMPARE(m_db->committedColumn("SELECT NOME FROM ITEM ORDER BY ID"), (QStringList{"B2", "C", "D"}));
    QVERIFY(!query->updatesPending());

    // A refused write leaves the row in edit state with the typed value.
    run(*query, "edit name:C");
    // Renaming B2 to C collides with the existing C under the unique name.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, query->post());
    QCOMPARE(query->state(), db::DatasetState::Edit);
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("C"));
}

void tst_Query::postWithoutUpdateObjectFailsAndKeepsEditing()
{
    auto query = itemQuery(false);
    // Without an update object, an uncached post fails and stays in Edit. A cached post succeeds
    // and only applyUpdates fails, keeping the update pending.
    query->setUpdateObject(nullptr);
    run(*query, "open edit name:X");
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, query->post());
    QCOMPARE(query->state(), db::DatasetState::Edit);

    auto cached = itemQuery(true);
    cached->setUpdateObject(nullptr);
    run(*cached, "open edit name:X post");
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, cached->applyUpdates());
    QVERIFY(cached->updatesPending());
}

// Each row gives a script and a field, and the old and new values expected from it. A null
// QVariant means null is expected.
void tst_Query::oldAndNewValues_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("oldValue");
    QTest::addColumn<QVariant>("newValue");

    const QVariant null;
    QTest::newRow("browse") << "open"
                            << "NOME" << QVariant("A") << QVariant("A");
    QTest::newRow("edit, changed") << "open edit name:Z"
                                   << "NOME" << QVariant("A") << QVariant("Z");
    QTest::newRow("edit, unchanged") << "open edit"
                                     << "NOME" << QVariant("A") << QVariant("A");
    // Assigning empty text to the null OBS is done in the test body, and both old and new values
    // stay null.
    QTest::newRow("edit, null to empty text") << "open edit"
                                              << "OBS" << null << null;
    // An inserted row has no old value, before or after post.
    QTest::newRow("insert") << "open insert name:Z"
                            << "NOME" << null << QVariant("Z");
    QTest::newRow("posted insert") << "open insert id:9 name:Z post"
                                   << "NOME" << null << QVariant("Z");
    // The old value stays the fetched A through a post and a second edit, until commitUpdates.
    QTest::newRow("posted edit keeps the original") << "open edit name:Z post"
                                                    << "NOME" << QVariant("A") << QVariant("Z");
    QTest::newRow("second edit keeps the original") << "open edit name:Z post edit name:Y"
                                                    << "NOME" << QVariant("A") << QVariant("Y");
}

void tst_Query::oldAndNewValues()
{
    QFETCH(QString, script);
    QFETCH(QString, field);
    QFETCH(QVariant, oldValue);
    QFETCH(QVariant, newValue);

    auto query = itemQuery();
    run(*query, script);
    db::Field& f = query->fieldByName(field);
    // Done here rather than in the script, to assign empty text to OBS.
    if (field == QLatin1String("OBS") && query->isEditing())
        f.setAsString(QString());
    QCOMPARE(f.oldValue().isNull(), oldValue.isNull());
    QCOMPARE(f.newValue().isNull(), newValue.isNull());
    if (!oldValue.isNull())
        QCOMPARE(f.oldValue().toString(), oldValue.toString());
    if (!newValue.isNull())
        QCOMPARE(f.newValue().toString(), newValue.toString());
}

void tst_Query::oldValueAfterCommitUpdatesIsTheNewOriginal()
{
    auto query = itemQuery();
    run(*query, "open edit name:Z post");
    query->applyUpdates();
    query->commitUpdates();
    // After commitUpdates the posted value becomes the row's original, and the row is Unmodified
    // again.
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).oldValue().toString(), QStringLiteral("Z"));
    QCOMPARE(query->updateStatus(), db::UpdateStatus::Unmodified);
}

void tst_Query::blobModifiedFlag_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("modified");

    // The foto step assigns the blob. modified is true only until post or cancel, and assigning
    // another field leaves it false.
    QTest::newRow("edit") << "open edit" << false;
    QTest::newRow("blob assigned") << "open edit foto" << true;
    QTest::newRow("other field assigned") << "open edit name:Z" << false;
    QTest::newRow("posted") << "open edit foto post" << false;
    QTest::newRow("cancelled") << "open edit foto cancel" << false;
    QTest::newRow("inserted row") << "open insert foto" << true;
}

void tst_Query::blobModifiedFlag()
{
    QFETCH(QString, script);
    QFETCH(bool, modified);

    auto query = itemQuery();
    run(*query, script);
    QCOMPARE(query->fieldByName(QStringLiteral("FOTO")).modified(), modified);
    // NOME is never assigned by these scripts, so its flag must stay false.
    QVERIFY(!query->fieldByName(QStringLiteral("NOME")).modified());
}

QTEST_GUILESS_MAIN(tst_Query)
#include "tst_Query.moc"
