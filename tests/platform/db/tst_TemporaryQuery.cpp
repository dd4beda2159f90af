#include "TestConnection.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/TemporaryQuery.h"

#include <QTest>

using dbtest::TestConnection;

class tst_TemporaryQuery final : public QObject
{
    Q_OBJECT
private slots:
    void runsOnDataBaseAndLeavesNothingOpen();
    void failureLeavesNothingOpen();
    void runsOnTheNamedDatabase();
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
        QCOMPARE(q.execSQL(), 1);
    }
    {
        db::TemporaryQuery q({QStringLiteral("SELECT CARACTER FROM CLAUSULA_IN WHERE CHAVE = 0")});
        q.open();
        QCOMPARE(connection.database().openDatasets().size(), 1);
        QCOMPARE(q.fieldByName(QStringLiteral("CARACTER")).asString(), QStringLiteral("P"));
    }
    QVERIFY(connection.database().openDatasets().isEmpty());
}

void tst_TemporaryQuery::failureLeavesNothingOpen()
{
    TestConnection connection;
    try {
        db::TemporaryQuery q({QStringLiteral("SELECT NADA FROM TABELA_INEXISTENTE")});
        q.open();
        QFAIL("a statement on a missing table opened");
    } catch (const db::DatabaseError& error) {
        QVERIFY2(error.message().contains(QLatin1String("TABELA_INEXISTENTE")), qPrintable(error.message()));
    }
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
    QCOMPARE(other.database().openDatasets().size(), 1);
    QVERIFY(main.database().openDatasets().isEmpty());
}

QTEST_GUILESS_MAIN(tst_TemporaryQuery)
#include "tst_TemporaryQuery.moc"
