/*
 * Tests the db::Database component. Covered here: its registry of names, its parameter list,
 * opening its own connection versus attaching to one already open, transactions, and closing the
 * queries that use it. A database is looked up by name with case ignored, so a query naming
 * "data_base" reaches the component registered as "Data_Base". OwnConnection builds a component
 * that connects on demand from its SERVER NAME parameter, while TestConnection attaches a
 * component to a connection it opened itself; the after-connect hook runs only in the first case.
 * Failures surface as db::DatabaseError.
 */
#include "TestConnection.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/TemporaryQuery.h"

#include <QTest>

using dbtest::TestConnection;

class tst_Database final : public QObject
{
    Q_OBJECT
private slots:
    void registryFindsNamesIgnoringCase_data();
    void registryFindsNamesIgnoringCase();
    void duplicateNameIsRefused();
    void unknownNameIsNamedInTheError();
    void parameterValues_data();
    void parameterValues();
    void parametersChangeOnlyWhileDisconnected();

    void ownConnectionRunsAfterConnectOnce();
    void afterConnectFailureClosesAndPropagates();
    void attachingRunsNoAfterConnect();
    void attachingToAClosedConnectionFails();
    void openFailureCarriesDriverTextWithoutPassword_data();
    void openFailureCarriesDriverTextWithoutPassword();

    void transactions_data();
    void transactions();
    void transactionMisuseFails();
    void closeDatasetsClosesOnlyItsOwnQueries();
    void destroyingTheComponentClosesItsQueries();

private:
    // A database component that opens its own connection on a fresh SQLite file.
    struct OwnConnection
    {
        // Holds the database file. It is declared before database, so it is created first and
        // destroyed after the component.
        QTemporaryDir dir;
        db::Database database{QStringLiteral("Data_Base")};
        // Counts the calls to the after-connect hooks the tests install.
        int connects = 0;

        explicit OwnConnection(const QString& password = QStringLiteral("senha"))
        {
            database.setDriverName(QLatin1String(dbtest::DriverName));
            // SERVER NAME points at a SQLite file inside dir. DEFAULT COMPANY is read back by the
            // hook in ownConnectionRunsAfterConnectOnce.
            database.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("own.db")),
                                QStringLiteral("USER NAME=QORTA"), QStringLiteral("PASSWORD=") + password,
                                QStringLiteral("DEFAULT COMPANY=1")});
        }
    };
};

void tst_Database::registryFindsNamesIgnoringCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");

    // Lookup ignores case but not spelling, and an empty name finds nothing.
    QTest::newRow("as registered") << "Data_Base" << true;
    QTest::newRow("lower case") << "data_base" << true;
    QTest::newRow("upper case") << "DATA_BASE" << true;
    QTest::newRow("another name") << "Data_Base2" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_Database::registryFindsNamesIgnoringCase()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    db::Database database(QStringLiteral("Data_Base"));
    // The component registers itself on construction and can be found only while it lives.
    QCOMPARE(db::Database::find(name) == &database, found);
}

void tst_Database::duplicateNameIsRefused()
{
    {
        db::Database first(QStringLiteral("Data_Base"));
        // A second component whose name differs only in case throws, and the first stays
        // registered.
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, db::Database(QStringLiteral("DATA_BASE")));
        QCOMPARE(db::Database::find(QStringLiteral("data_base")), &first);
    }
    // Leaving the scope unregisters the name, so it can be taken again in another spelling.
    QVERIFY(!db::Database::find(QStringLiteral("Data_Base")));
    db::Database again(QStringLiteral("data_base"));
    QCOMPARE(&db::Database::byName(QStringLiteral("Data_Base")), &again);
}

void tst_Database::unknownNameIsNamedInTheError()
{
    try {
        // byName throws for an unknown name instead of returning null, and the message quotes the
        // name.
        db::Database::byName(QStringLiteral("Base_Inexistente"));
        QFAIL("an unknown database was found");
    } catch (const db::DatabaseError& error) {
        QVERIFY2(error.message().contains(QLatin1String("Base_Inexistente")), qPrintable(error.message()));
    }
    db::Query query;
    query.setDatabaseName(QStringLiteral("Base_Inexistente"));
    query.setSql({QStringLiteral("SELECT 1")});
    // A query naming an unknown database fails on open and stays inactive.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, query.open());
    QVERIFY(!query.isActive());
}

void tst_Database::parameterValues_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("present");

    // Each line is split at its first equals sign, so "FORMULA=a=b" gives "a=b". A trailing
    // carriage return is dropped and names match in any case. "VAZIO=" is present with an empty
    // value, while a missing name gives an empty string and hasParam false.
    const QStringList lines{"SERVER NAME=ORCL", "LANGUAGE=2\r", "FORMULA=a=b", "VAZIO="};
    QTest::newRow("exact") << lines << "SERVER NAME"
                           << "ORCL" << true;
    QTest::newRow("other case") << lines << "server name"
                                << "ORCL" << true;
    QTest::newRow("line break dropped") << lines << "LANGUAGE"
                                        << "2" << true;
    QTest::newRow("equals sign in the value") << lines << "FORMULA"
                                              << "a=b" << true;
    QTest::newRow("empty value") << lines << "VAZIO"
                                 << "" << true;
    QTest::newRow("missing") << lines << "DEFAULT COMPANY"
                             << "" << false;
}

void tst_Database::parameterValues()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, present);
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams(lines);
    QCOMPARE(database.paramValue(name), value);
    QCOMPARE(database.hasParam(name), present);
}

void tst_Database::parametersChangeOnlyWhileDisconnected()
{
    TestConnection connection;
    db::Database& database = connection.database();
    QVERIFY(database.isAttached());
    // While attached, setParams throws. After detach the list can be replaced, and reattaching
    // keeps the new list.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, database.setParams({QStringLiteral("LANGUAGE=3")}));
    database.detach();
    QVERIFY(!database.isConnected());
    database.setParams({QStringLiteral("LANGUAGE=3")});
    database.attach(connection.connectionName());
    QCOMPARE(database.params(), QStringList{QStringLiteral("LANGUAGE=3")});
}

void tst_Database::ownConnectionRunsAfterConnectOnce()
{
    OwnConnection own;
    // The hook runs statements on the connection being opened. It creates SESSAO if needed and
    // inserts one row holding DEFAULT COMPANY, so each run of the hook adds one row.
    own.database.setAfterConnect([&own] {
        ++own.connects;
        // What the data module does: statements on the very connection being prepared.
        db::TemporaryQuery q({QStringLiteral("CREATE TABLE IF NOT EXISTS SESSAO (EMPRESA NUMBER)")});
        q.execSQL();
        q.setSql({QStringLiteral("INSERT INTO SESSAO VALUES (:empresa)")});
        q.paramByName(QStringLiteral("empresa"))
            .setAsFloat(own.database.paramValue(QStringLiteral("DEFAULT COMPANY")).toDouble());
        q.execSQL();
    });
    QVERIFY(!own.database.isConnected());

    db::Query first;
    first.setDatabaseName(QStringLiteral("data_base"));
    first.setSql({QStringLiteral("SELECT COUNT(*) N FROM SESSAO")});
    // Opening the first query connects on demand and runs the hook once. The component owns this
    // connection, so isAttached is false, and COUNT(*) sees the single row the hook inserted.
    first.open();
    QCOMPARE(own.connects, 1);
    QVERIFY(own.database.isConnected());
    QVERIFY(!own.database.isAttached());
    QCOMPARE(first.fieldByName(QStringLiteral("N")).asInteger(), 1);

    db::TemporaryQuery second({QStringLiteral("SELECT EMPRESA FROM SESSAO")});
    second.open();
    QCOMPARE(second.fieldByName(QStringLiteral("EMPRESA")).asInteger(), 1);
    // A second query on the connection that is already open does not run the hook again.
    QCOMPARE(own.connects, 1);

    // close closes the queries using the component and disconnects. Reopening connects afresh and
    // runs the hook a second time, so SESSAO now holds two rows and N reads 2.
    own.database.close();
    QVERIFY(!first.isActive());
    QVERIFY(!own.database.isConnected());
    first.open();
    QCOMPARE(own.connects, 2);
    QCOMPARE(first.fieldByName(QStringLiteral("N")).asInteger(), 2);
}

void tst_Database::afterConnectFailureClosesAndPropagates()
{
    OwnConnection own;
    own.database.setAfterConnect([&own] {
        ++own.connects;
        // SQLite has no SET ROLE statement, so this execSQL fails inside the hook.
        db::TemporaryQuery q({QStringLiteral("SET ROLE QORTA_USER")});
        q.execSQL();
    });
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("SELECT 1 X")});

    // The hook's failure comes out of open as DatabaseError. The half-opened connection is closed,
    // and no Qt connection with the checked name prefix remains.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, query.open());
    QCOMPARE(own.connects, 1);
    QVERIFY(!own.database.isConnected());
    QVERIFY(!query.isActive());
    for (const QString& name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QLatin1String("qorta.db.")), qPrintable(name));

    // The next use tries again from the start.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, query.open());
    // The hook ran again, so a failed connect leaves nothing behind that would skip the hook next
    // time.
    QCOMPARE(own.connects, 2);

    // With the hook cleared, the same query connects and opens.
    own.database.setAfterConnect(nullptr);
    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("X")).asInteger(), 1);
}

void tst_Database::attachingRunsNoAfterConnect()
{
    TestConnection connection;
    int connects = 0;
    // Attaching reuses a connection prepared elsewhere, so the hook is never called, even when a
    // query runs on that connection.
    connection.database().setAfterConnect([&connects] { ++connects; });
    connection.exec(QStringLiteral("CREATE TABLE T (X INTEGER)"));
    db::TemporaryQuery q({QStringLiteral("SELECT COUNT(*) N FROM T")});
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 0);
    QCOMPARE(connects, 0);
    QVERIFY(connection.database().isAttached());
    QVERIFY(connection.database().isConnected());
}

void tst_Database::attachingToAClosedConnectionFails()
{
    db::Database database(QStringLiteral("Data_Base"));
    // attach needs an open Qt connection of that name. When it fails, the component stays
    // detached.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, database.attach(QStringLiteral("nao.existe")));
    QVERIFY(!database.isAttached());
}

void tst_Database::openFailureCarriesDriverTextWithoutPassword_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("expected");

    // For a missing folder the row only needs a nonempty message, because every string contains
    // the empty expected text. For an unknown driver the message must name the driver.
    QTest::newRow("unreachable file") << QString::fromLatin1(dbtest::DriverName) << "/nao/existe/pasta/x.db"
                                      << "";
    QTest::newRow("unknown driver") << "QNAOEXISTE"
                                    << "x"
                                    << "QNAOEXISTE";
}

void tst_Database::openFailureCarriesDriverTextWithoutPassword()
{
    QFETCH(QString, driver);
    QFETCH(QString, server);
    QFETCH(QString, expected);

    const QString password = QStringLiteral("SenhaSecreta123");
    db::Database database(QStringLiteral("Data_Base"));
    database.setDriverName(driver);
    database.setParams({QStringLiteral("SERVER NAME=") + server, QStringLiteral("USER NAME=QORTA"),
                        QStringLiteral("PASSWORD=") + password});
    int connects = 0;
    database.setAfterConnect([&connects] { ++connects; });
    try {
        // connection() opens on demand, and both rows must fail. Neither message() nor what() may
        // reveal the PASSWORD value.
        database.connection();
        QFAIL("the connection opened");
    } catch (const db::DatabaseError& error) {
        QVERIFY(!error.message().isEmpty());
        QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
        QVERIFY2(!error.message().contains(password), qPrintable(error.message()));
        QVERIFY(!QString::fromUtf8(error.what()).contains(password));
    }
    // A connection that never opened runs no hook and leaves the component disconnected.
    QCOMPARE(connects, 0);
    QVERIFY(!database.isConnected());
}

void tst_Database::transactions_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<QStringList>("stored");

    // The values a second session should read from T once the transaction has ended.
    QTest::newRow("commit") << true << QStringList{"1"};
    QTest::newRow("rollback") << false << QStringList{};
}

void tst_Database::transactions()
{
    QFETCH(bool, commit);
    QFETCH(QStringList, stored);

    TestConnection connection;
    connection.exec(QStringLiteral("CREATE TABLE T (X INTEGER)"));
    db::Database& database = connection.database();
    QVERIFY(!database.inTransaction());
    database.startTransaction();
    QVERIFY(database.inTransaction());

    // The insert runs inside the transaction on the attached connection. The separate reader
    // connection sees no row before the transaction ends.
    db::TemporaryQuery insert({QStringLiteral("INSERT INTO T VALUES (:X)")});
    insert.paramByName(QStringLiteral("X")).setAsInteger(1);
    QCOMPARE(insert.execSQL(), 1);
    QCOMPARE(connection.committedColumn(QStringLiteral("SELECT X FROM T")), QStringList{});

    if (commit)
        database.commit();
    else
        database.rollback();
    // Either way of ending leaves no transaction open. commit makes the row visible to the reader,
    // and rollback leaves T empty.
    QVERIFY(!database.inTransaction());
    QCOMPARE(connection.committedColumn(QStringLiteral("SELECT X FROM T")), stored);
}

void tst_Database::transactionMisuseFails()
{
    TestConnection connection;
    db::Database& database = connection.database();
    // commit and rollback without a transaction throw. Starting a second transaction throws and
    // keeps the first one, which the final rollback ends.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, database.commit());
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, database.rollback());
    database.startTransaction();
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, database.startTransaction());
    QVERIFY(database.inTransaction());
    database.rollback();
}

void tst_Database::closeDatasetsClosesOnlyItsOwnQueries()
{
    TestConnection main;
    TestConnection other(QStringLiteral("Outra_Base"));
    db::Query onMain;
    onMain.setDatabaseName(QStringLiteral("Data_Base"));
    onMain.setSql({QStringLiteral("SELECT 1 X")});
    db::Query onOther;
    onOther.setDatabaseName(QStringLiteral("Outra_Base"));
    onOther.setSql({QStringLiteral("SELECT 2 X")});
    onMain.open();
    onOther.open();
    // openDatasets lists only the open queries bound to this component, not the one on Outra_Base.
    QCOMPARE(main.database().openDatasets(), QList<db::Query*>{&onMain});

    // closeDatasets closes those queries but leaves the component attached.
    main.database().closeDatasets();
    QVERIFY(!onMain.isActive());
    QVERIFY(onOther.isActive());
    QVERIFY(main.database().openDatasets().isEmpty());
    QVERIFY(main.database().isAttached());
}

void tst_Database::destroyingTheComponentClosesItsQueries()
{
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("SELECT 1 X")});
    {
        // The query opens while the component exists. Destroying the component closes the query,
        // and the name no longer resolves, so the next open throws.
        TestConnection connection;
        query.open();
        QVERIFY(query.isActive());
    }
    QVERIFY(!query.isActive());
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, query.open());
}

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_Database.moc"
