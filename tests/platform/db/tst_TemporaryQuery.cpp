/*
 * Tests db::TemporaryQuery, a short-lived query that runs one statement on a named connection
 * (Data_Base unless another name is given) and closes when it goes out of scope. Each test opens a
 * TestConnection and watches the database's openDatasets and idleCursors. A live query counts as
 * one open dataset. Once it is destroyed, its cursor is kept idle under its statement text for the
 * next query with the same text, with a bound on how many are kept. The tests cover a failing open
 * that leaves nothing open, a database named in a different case, values bound anew on each run,
 * and idle cursors released when the connection is closed, detached or destroyed.
 */
#include "TestConnection.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/TemporaryQuery.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTest>

#include <memory>

using dbtest::TestConnection;

class tst_TemporaryQuery final : public QObject
{
    Q_OBJECT
private slots:
    void runsOnDataBaseAndLeavesNothingOpen();
    void failureLeavesNothingOpen();
    void runsOnTheNamedDatabase();
    void sameTextRunsAgainWithItsOwnValues_data();
    void sameTextRunsAgainWithItsOwnValues();
    void idleCursorsAreKeptByTextAndBounded();
    void idleCursorsGoWithTheConnection_data();
    void idleCursorsGoWithTheConnection();
};

void tst_TemporaryQuery::runsOnDataBaseAndLeavesNothingOpen()
{
    TestConnection connection;
    connection.exec(QStringLiteral("CREATE TABLE CLAUSULA_IN (CHAVE INTEGER, CARACTER TEXT)"));
    {
        db::TemporaryQuery q({QStringLiteral("INSERT INTO CLAUSULA_IN (CHAVE, CARACTER)"),
                              QStringLiteral("VALUES (:CHAVE, :DADOS)")});
        QCOMPARE(q.databaseName(), QStringLiteral("Data_Base"));
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(0);
        q.paramByName(QStringLiteral("DADOS")).setAsString(QStringLiteral("P"));
        // execSQL returns the number of rows affected.
        QCOMPARE(q.execSQL(), 1);
    }
    {
        db::TemporaryQuery q({QStringLiteral("SELECT CARACTER FROM CLAUSULA_IN WHERE CHAVE = 0")});
        q.open();
        // The open query is the one dataset the database lists.
        QCOMPARE(connection.database().openDatasets().size(), 1);
        QCOMPARE(q.fieldByName(QStringLiteral("CARACTER")).asString(), QStringLiteral("P"));
    }
    // Both queries are gone at the end of their blocks, and neither leaves a dataset open.
    QVERIFY(connection.database().openDatasets().isEmpty());
}

void tst_TemporaryQuery::failureLeavesNothingOpen()
{
    TestConnection connection;
    try {
        db::TemporaryQuery q({QStringLiteral("SELECT NADA FROM TABELA_INEXISTENTE")});
        q.open();
        // Reached only if open succeeds on a missing table.
        QFAIL("a statement on a missing table opened");
    } catch (const db::DatabaseError& error) {
        QVERIFY2(error.message().contains(QLatin1String("TABELA_INEXISTENTE")), qPrintable(error.message()));
    }
    // Even when open throws and stack unwinding destroys q, no dataset stays open.
    QVERIFY(connection.database().openDatasets().isEmpty());
}

void tst_TemporaryQuery::runsOnTheNamedDatabase()
{
    TestConnection main;
    TestConnection other(QStringLiteral("Outra_Base"));
    other.exec(QStringLiteral("CREATE TABLE SO_NA_OUTRA (X INTEGER)"));
    db::TemporaryQuery q({QStringLiteral("SELECT COUNT(*) N FROM SO_NA_OUTRA")},
                         QStringLiteral("outra_base"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 0);
    // The dataset is counted on the connection it ran on, not on the default one.
    QCOMPARE(other.database().openDatasets().size(), 1);
    QVERIFY(main.database().openDatasets().isEmpty());
}

namespace {

const QStringList SelectByKey = {
    QStringLiteral("SELECT CARACTER FROM CLAUSULA_IN"),
    QStringLiteral("WHERE CHAVE = :CHAVE OR (:CHAVE IS NULL AND CHAVE IS NULL)")};
const QStringList InsertRow = {QStringLiteral("INSERT INTO CLAUSULA_IN (CHAVE, CARACTER)"),
                               QStringLiteral("VALUES (:CHAVE, :DADOS)")};

void createKeyedTable(TestConnection& connection)
{
    // UNIQUE makes a second insert of a taken key fail.
    connection.exec(QStringLiteral("CREATE TABLE CLAUSULA_IN (CHAVE INTEGER UNIQUE, CARACTER TEXT)"));
    // Three rows: keys 1 and 2 and a NULL key.
    connection.exec(QStringLiteral("INSERT INTO CLAUSULA_IN VALUES (1, 'um'), (2, 'dois'), (NULL, 'nulo')"));
}

// The row a fresh temporary query of SelectByKey finds for that key (null: no key).
QString rowWithKey(const QVariant& key)
{
    db::TemporaryQuery q(SelectByKey);
    // An invalid key sets nothing, so CHAVE goes as null and matches the NULL-key row.
    if (key.isValid())
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(key.toInt());
    q.open();
    return q.isEmpty() ? QStringLiteral("(nenhum)") : q.fieldByName(QStringLiteral("CARACTER")).asString();
}

} // namespace

// Routines run the same statement through one short-lived query after another; each run binds
// its own values, whatever the run before bound or how it ended.
void tst_TemporaryQuery::sameTextRunsAgainWithItsOwnValues_data()
{
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("one key, then another") << QVariantList{1, 2} << QStringList{"um", "dois"};
    // After a run with 2, a run with no value must find the NULL-key row and not reuse the 2.
    QTest::newRow("a key, then none given") << QVariantList{2, QVariant()} << QStringList{"dois", "nulo"};
    QTest::newRow("none given, then a key") << QVariantList{QVariant(), 1} << QStringList{"nulo", "um"};
    // Key 9 has no row; the run with 1 after it must find its row again.
    QTest::newRow("a key with no row between two that have one")
        << QVariantList{1, 9, 1} << QStringList{"um", "(nenhum)", "um"};
}

void tst_TemporaryQuery::sameTextRunsAgainWithItsOwnValues()
{
    QFETCH(QVariantList, keys);
    QFETCH(QStringList, found);
    TestConnection connection;
    createKeyedTable(connection);
    QStringList seen;
    for (const QVariant& key : std::as_const(keys))
        seen.append(rowWithKey(key));
    QCOMPARE(seen, found);
    QVERIFY(connection.database().openDatasets().isEmpty());

    // A run that fails (a key taken) leaves the next run of the same text to do its own work.
    auto insert = [](int key, const QString& text) {
        db::TemporaryQuery q(InsertRow);
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(key);
        q.paramByName(QStringLiteral("DADOS")).setAsString(text);
        return q.execSQL();
    };
    // Key 1 is taken, so the insert fails on UNIQUE.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, insert(1, QStringLiteral("repetido")));
    // The next run of the same text binds its own 3 and succeeds.
    QCOMPARE(insert(3, QStringLiteral("tres")), 1);
    QCOMPARE(rowWithKey(3), QStringLiteral("tres"));
    // The failed insert left key 1 untouched.
    QCOMPARE(rowWithKey(1), QStringLiteral("um"));
}

void tst_TemporaryQuery::idleCursorsAreKeptByTextAndBounded()
{
    TestConnection connection;
    createKeyedTable(connection);
    db::Database& database = connection.database();
    // A fresh database keeps no idle cursors.
    QCOMPARE(database.idleCursors(), 0);
    QCOMPARE(rowWithKey(1), QStringLiteral("um"));
    // The cursor of the query destroyed inside rowWithKey is kept idle.
    QCOMPARE(database.idleCursors(), 1);
    {
        // The query that runs the same text takes the idle cursor; it is back when the query goes.
        db::TemporaryQuery q(SelectByKey);
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(2);
        q.open();
        QCOMPARE(database.idleCursors(), 0);
        QCOMPARE(q.fieldByName(QStringLiteral("CARACTER")).asString(), QStringLiteral("dois"));
    }
    QCOMPARE(database.idleCursors(), 1);

    // Many different statements: the most recent are kept, a bounded number of them.
    for (int n = 0; n < 40; ++n) {
        // Each n gives a different text, so none reuses another's idle cursor.
        db::TemporaryQuery q({QStringLiteral("SELECT %1 N FROM CLAUSULA_IN WHERE CHAVE = 1").arg(n)});
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), n);
    }
    // More than one cursor is kept, but fewer than all 40, so the oldest were dropped.
    QVERIFY2(database.idleCursors() > 1 && database.idleCursors() < 40,
             qPrintable(QString::number(database.idleCursors())));
    // SelectByKey still runs after its cursor may have been dropped.
    QCOMPARE(rowWithKey(2), QStringLiteral("dois"));
}

void tst_TemporaryQuery::idleCursorsGoWithTheConnection_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("closed") << "close";
    QTest::newRow("detached") << "detach";
    QTest::newRow("component destroyed") << "destroy";
}

void tst_TemporaryQuery::idleCursorsGoWithTheConnection()
{
    QFETCH(QString, how);
    // The host removes its connection once the component has let it go: no cursor may still use it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
    auto connection = std::make_unique<TestConnection>();
    createKeyedTable(*connection);
    QCOMPARE(rowWithKey(1), QStringLiteral("um"));
    QCOMPARE(connection->database().idleCursors(), 1);
    if (how == QLatin1String("close")) {
        // Closing drops the idle cursors at once.
        connection->database().close();
        QCOMPARE(connection->database().idleCursors(), 0);
    } else if (how == QLatin1String("detach")) {
        // Detaching drops them as well; the destroy row relies on the teardown alone.
        connection->database().detach();
        QCOMPARE(connection->database().idleCursors(), 0);
    }
    const QString name = connection->connectionName();
    connection.reset(); // the component goes, then the connection is closed and removed
    // The connection is gone from Qt's list of named connections.
    QVERIFY(!QSqlDatabase::contains(name));
}

QTEST_GUILESS_MAIN(tst_TemporaryQuery)
#include "tst_TemporaryQuery.moc"
