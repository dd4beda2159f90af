/*
 * Drives a Qt SQL driver registered under hostdb::Driver::Name, which answers Oracle-dialect SQL
 * over an SQLite-backed host database, and checks what a Qt application sees through QSqlDatabase
 * and QSqlQuery: logins, empty text as NULL, column names and types, parameter binding,
 * transactions and PL/SQL blocks, error texts, database links and session state. Before each test
 * (and each data row), init builds a fresh HostDb and opens m_db on it, so every test starts from
 * the same seeded data. cleanup disarms the statement-failure instrument, releases m_db and only
 * then destroys the host. The exec, scalar and rows helpers from testsupport are called with a
 * connection, a statement and its named values, while hostdb::scalar works on the raw SQLite
 * handle.
 */
#include "hostdb/Driver.h"
#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"
#include "support/HostDb.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace testsupport;

// Qt Test fixture. Each private slot is a test; a slot named with _data supplies the rows for the
// slot of the same name without the suffix.
class tst_Driver : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void credentials_data();
    void credentials();
    void emptyTextIsNull();
    void columnNameCase_data();
    void columnNameCase();
    void dateKeepsTimePart();
    void namedParametersIgnoreCase();
    void aQueryPreparedAgainBindsTheNewTextsNames();
    void textPreparedAgainKeepsItsPlaceholders();
    void valuesReadAgainFollowTheRow();
    void rowsRepeatingTheirTexts_data();
    void rowsRepeatingTheirTexts();
    void queriesOfOneTextKeepTheirOwnRows_data();
    void queriesOfOneTextKeepTheirOwnRows();
    void outerJoinKeepsTransferWithoutInvoice();
    void blockCommit_data();
    void blockCommit();
    void failingBlockUndoesOnlyItsOwnWork();
    void setRole_data();
    void setRole();
    void sequenceIsNotRolledBack();
    void claimsOracle();
    void typesColumnsAsTheirDescription_data();
    void typesColumnsAsTheirDescription();
    void createOfAnExistingTable();
    void columnsFollowATableMadeAgain();
    void untranslatableStatementNamesTheConstruct();
    void injectedFailure();
    void droppedConnection();
    void storageFullUndoesTheSaveUntilThereIsRoom();
    void statementCounter();
    void databaseLink();
    void sessionCompany();
    void linkInsideATransaction_data();
    void linkInsideATransaction();
    void everySchemaOfALinkIsReachable();

private:
    // Owns the host database for one test, and is rebuilt by init before every test and data row.
    std::unique_ptr<HostDb> m_host;
    // Default connection that init opens on m_host; tests that need a second session open one by
    // name through m_host.
    QSqlDatabase m_db;
};

void tst_Driver::init()
{
    m_host = std::make_unique<HostDb>();
    m_db = m_host->open();
}

void tst_Driver::cleanup()
{
    // Called with 0 after every test, so that a failure armed by injectedFailure or
    // droppedConnection is not left for the next test when a check stops a test early.
    hostdb::instruments::failStatement(0);
    // Releases the connection handle before the host that opened it is destroyed on the next line.
    m_db = QSqlDatabase();
    m_host.reset();
}

void tst_Driver::credentials_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right") << "SUPERVISOR" << HostDb::password("SUPERVISOR") << true;
    // The user name matches whatever its case, while the password's case must match exactly, as
    // the "password in capitals" row shows.
    QTest::newRow("user in lower case") << "supervisor" << HostDb::password("SUPERVISOR") << true;
    QTest::newRow("wrong password") << "SUPERVISOR"
                                    << "not-the-password" << false;
    QTest::newRow("password in capitals")
        << "SUPERVISOR" << HostDb::password("SUPERVISOR").toUpper() << false;
    QTest::newRow("unknown user") << "NOBODY"
                                  << "x" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void tst_Driver::credentials()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    {
        // Uses its own connection name so that m_db is untouched; the enclosing block destroys db
        // before removeDatabase, so the connection is no longer in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(hostdb::Driver::Name), "login");
        db.setDatabaseName(m_host->folder());
        db.setUserName(user);
        db.setPassword(password);
        QCOMPARE(db.open(), opens);
        if (!opens) {
            // Every refused login, including the empty and unknown-user rows, must carry this one
            // error code.
            QVERIFY2(db.lastError().text().contains("ORA-01017"), qPrintable(db.lastError().text()));
            // The error text must not echo the password. An empty password is skipped because
            // every text contains the empty string.
            QVERIFY(password.isEmpty() || !db.lastError().text().contains(password));
        } else {
            // The session user comes back in upper case, so the "user in lower case" row also
            // expects "SUPERVISOR".
            QCOMPARE(scalar(db, "select user \"USER\" from dual").toString(), user.toUpper());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("login");
}

void tst_Driver::emptyTextIsNull()
{
    // Clears key 77 first, so the count below sees only the two rows inserted here.
    exec(m_db, "DELETE QORTA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 77}});
    exec(m_db, "INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( :CHAVE , :DADOS )",
         {{"CHAVE", 77}, {"DADOS", QString("")}});
    exec(m_db, "INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( 77 , '' )");
    // Both the bound empty QString and the literal '' are stored as NULL, so both rows match IS
    // NULL and the count is 2.
    QCOMPARE(
        scalar(m_db, "SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 77 AND CARACTER IS NULL").toInt(),
        2);
    // Because '' is NULL, NVL replaces it and the query returns "vazio".
    QCOMPARE(scalar(m_db, "SELECT NVL('', 'vazio') FROM DUAL").toString(), QString("vazio"));
    // Concatenation skips the NULL instead of making the whole result NULL, which gives "ab".
    QCOMPARE(scalar(m_db, "SELECT 'a' || NULL || 'b' FROM DUAL").toString(), QString("ab"));
}

void tst_Driver::columnNameCase_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("name");
    // An unquoted alias is folded to upper case, a quoted one is kept as written (accents
    // included), and * yields DUAL's own column DUMMY.
    QTest::newRow("unquoted alias") << "SELECT SYSDATE Data FROM DUAL"
                                    << "DATA";
    QTest::newRow("quoted alias") << "SELECT SYSDATE \"Data\" FROM DUAL"
                                  << "Data";
    QTest::newRow("lower-case alias") << "select 1 mensagem from dual"
                                      << "MENSAGEM";
    QTest::newRow("star") << "select * from dual"
                          << "DUMMY";
    QTest::newRow("quoted with accent") << "SELECT 1 \"Código\" FROM DUAL"
                                        << "Código";
}

void tst_Driver::columnNameCase()
{
    QFETCH(QString, sql);
    QFETCH(QString, name);
    QSqlQuery q(m_db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    QCOMPARE(q.record().fieldName(0), name);
}

void tst_Driver::dateKeepsTimePart()
{
    const QDateTime when(QDate(2024, 3, 5), QTime(23, 59, 7));
    // Fixes the server clock so that SYSDATE returns exactly `when`, seconds included.
    hostdb::setServerClock([when] { return when; });
    const QVariant now = scalar(m_db, "SELECT SYSDATE \"Data\" FROM DUAL");
    // Cleared right after the read so the fixed clock does not reach later statements.
    hostdb::setServerClock({});
    QCOMPARE(now.toDateTime(), when);

    QSqlQuery q(m_db);
    QVERIFY(q.exec("SELECT SYSDATE FROM DUAL"));
    // SYSDATE is described as QDateTime, not QDate, so readers keep the time of day.
    QCOMPARE(q.record().field(0).metaType().id(), int(QMetaType::QDateTime));

    // The bound QDateTime is stored with its 23:59:07 time part, and the select below returns it
    // unchanged.
    exec(m_db, "INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( :CHAVE , :DADOS )",
         {{"CHAVE", 78}, {"DADOS", when}});
    QCOMPARE(scalar(m_db, "SELECT DATA FROM QORTA.CLAUSULA_IN WHERE CHAVE = 78").toDateTime(), when);
    // Equality with a bound QDateTime matches the one row only if the stored value kept its
    // seconds.
    QCOMPARE(
        scalar(m_db, "SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 78 AND DATA = :d", {{"d", when}})
            .toInt(),
        1);
}

void tst_Driver::namedParametersIgnoreCase()
{
    QSqlQuery q(m_db);
    // The text spells one name in two cases. Both spellings are bound to the same value, so 20
    // gives 20 + 1 = 21 and 20 * 2 = 40 however the driver groups them.
    QVERIFY(q.prepare("select :Valor + 1 v, :valor * 2 w from dual"));
    q.bindValue(":Valor", 20);
    q.bindValue(":valor", 20);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 21);
    QCOMPARE(q.value(1).toInt(), 40);
    // Executing again with other values reuses the prepared statement.
    q.bindValue(":Valor", 1);
    q.bindValue(":valor", 1);
    QVERIFY(q.exec());
    QVERIFY(q.next());
    // With both rebound to 1, the first column is 1 + 1 = 2.
    QCOMPARE(q.value(0).toInt(), 2);
}

// One query object prepared on a text, then on another with as many parameters under other names
// (and in another order): each run binds by the names of the text it runs.
void tst_Driver::aQueryPreparedAgainBindsTheNewTextsNames()
{
    QSqlQuery q(m_db);
    QVERIFY(q.prepare("select :a * 10 + :b v from dual"));
    q.bindValue(":a", 1);
    q.bindValue(":b", 2);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    // a=1 and b=2 give 1 * 10 + 2 = 12.
    QCOMPARE(q.value(0).toInt(), 12);
    QVERIFY(q.prepare("select :y * 10 + :x v from dual"));
    q.bindValue(":x", 3);
    q.bindValue(":y", 4);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    // The values are bound x first, but they go by name: y=4 and x=3 give 4 * 10 + 3 = 43.
    QCOMPARE(q.value(0).toInt(), 43);
    QVERIFY(q.prepare("select ? * 10 + ? v from dual"));
    q.addBindValue(5);
    q.addBindValue(6);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    // Positional markers take the values in the order they were added: 5 * 10 + 6 = 56.
    QCOMPARE(q.value(0).toInt(), 56);
}

// A text prepared before (by another query) finds its placeholders where the first prepare found
// them: the same names, positions and count, and each run binds its own values.
void tst_Driver::textPreparedAgainKeepsItsPlaceholders()
{
    // The placeholders are :b, :a, :a and :c, four occurrences in all; ':x' is inside quotes, so
    // it is a literal that column f returns as is, and it is not a placeholder.
    const QString named = "select :b - :a d, :a * 10 + :c e, ':x' f from dual";
    struct Seen
    {
        qsizetype placeholders = 0;
        QString lastQuery;
    };
    // A failure comes back as a one-element list holding the error text, so QCOMPARE prints it.
    // `seen` may be null when nothing needs recording.
    auto run = [&](int a, int b, int c, Seen* seen) {
        QSqlQuery q(m_db);
        if (!q.prepare(named))
            return QVariantList{q.lastError().text()};
        if (seen) {
            seen->placeholders = q.boundValues().size();
            seen->lastQuery = q.lastQuery();
        }
        // The values are bound in the order c, a, b, unlike their order in the text, so only
        // binding by name gives the expected results.
        q.bindValue(":c", c);
        q.bindValue(":a", a);
        q.bindValue(":b", b);
        if (!q.exec() || !q.next())
            return QVariantList{q.lastError().text()};
        return QVariantList{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
    };
    Seen first, again;
    // a=1, b=5, c=7 give d = 5 - 1 = 4 and e = 1 * 10 + 7 = 17; the four placeholders are the
    // occurrences listed above.
    QCOMPARE(run(1, 5, 7, &first), (QVariantList{4, 17, QStringLiteral(":x")}));
    QCOMPARE(first.placeholders, 4);
    // The second prepare of the same text: a=3, b=2, c=100 give d = -1 and e = 130, with the same
    // count and lastQuery as the first.
    QCOMPARE(run(3, 2, 100, &again), (QVariantList{-1, 130, QStringLiteral(":x")}));
    QCOMPARE(again.placeholders, first.placeholders);
    QCOMPARE(again.lastQuery, first.lastQuery);
    QCOMPARE(run(0, 0, 0, nullptr), (QVariantList{0, 0, QStringLiteral(":x")}));

    // By position, on a text prepared before: the values go to their places in order.
    const QString positional = "select ? - ? d from dual";
    // The pairs are swapped between runs, so results of 5, -5 and -1 show that the first value
    // added fills the first ?.
    for (const auto& [x, y] : {std::pair{9, 4}, std::pair{4, 9}, std::pair{0, 1}}) {
        QSqlQuery q(m_db);
        QVERIFY(q.prepare(positional));
        q.addBindValue(x);
        q.addBindValue(y);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), x - y);
    }

    // A text without placeholders after one with them, in the same query object.
    QSqlQuery q(m_db);
    QVERIFY(q.prepare(named));
    QCOMPARE(q.boundValues().size(), 4);
    // Preparing a text without placeholders drops the four bound values left from the previous
    // text.
    QVERIFY(q.prepare("select 2 from dual"));
    QCOMPARE(q.boundValues().size(), 0);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
}

// Reading a row's values again (the record, then each value) gives that row's values: on each row
// of a result, and on the same row number after the query runs again with other values.
void tst_Driver::valuesReadAgainFollowTheRow()
{
    const QStringList names = {"um", "dois", "tres"};
    // Key 77 gets rows NUMERO 1, 2, 3 with texts um, dois, tres.
    for (int n = 1; n <= 3; ++n)
        exec(m_db, QString("INSERT INTO QORTA.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) VALUES (77, %1, '%2')")
                       .arg(n)
                       .arg(names.at(n - 1)));
    QSqlQuery q(m_db);
    QVERIFY(q.prepare("SELECT NUMERO, NUMERO * :f, CARACTER || :s FROM QORTA.CLAUSULA_IN WHERE CHAVE = 77 "
                      "ORDER BY NUMERO"));
    for (const auto& [f, suffix] : {std::pair{10, QString("!")}, std::pair{100, QString("?")}}) {
        q.bindValue(":f", f);
        q.bindValue(":s", suffix);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList seen, expected;
        while (q.next()) {
            const QSqlRecord r = q.record();
            // Each line puts the record's values next to the values read one by one, so both ways
            // of reading the row are compared.
            seen.append(QString("%1 %2 %3 / %4 %5 %6")
                            .arg(r.value(0).toInt())
                            .arg(r.value(1).toInt())
                            .arg(r.value(2).toString())
                            .arg(q.value(0).toInt())
                            .arg(q.value(1).toInt())
                            .arg(q.value(2).toString()));
        }
        for (int n = 1; n <= 3; ++n)
            expected.append(QString("%1 %2 %3 / %1 %2 %3").arg(n).arg(n * f).arg(names.at(n - 1) + suffix));
        QCOMPARE(seen, expected);
    }
    // Run again while on the first row: the first row of the new run has the new values.
    for (const int f : {2, 3, 4}) {
        q.bindValue(":f", f);
        q.bindValue(":s", QString::number(f));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        // For f=2 the first row has NUMERO 1, so column 1 is 1 * 2 = 2 and column 2 is "um2".
        QCOMPARE(q.record().value(1).toInt(), f);
        QCOMPARE(q.value(1).toInt(), f);
        QCOMPARE(q.value(2).toString(), "um" + QString::number(f));
    }
}

// A list repeats the same texts and dates row after row: each row reads its own values, whether its
// text came before, is new, was pushed out by newer ones or is too long to be kept; NULL stays NULL.
void tst_Driver::rowsRepeatingTheirTexts_data()
{
    QTest::addColumn<QStringList>("texts"); // one row each, in this order; an empty one is NULL
    // Two 70-character texts that differ only in their last character, so a row must not be given
    // the other's value.
    const QString longText(70, QLatin1Char('x'));
    const QString otherLongText = QString(69, QLatin1Char('x')) + QLatin1Char('y');
    QTest::newRow("one row") << QStringList{"um"};
    QTest::newRow("the same text on every row") << QStringList{"um", "um", "um", "um"};
    QTest::newRow("texts coming back") << QStringList{"um", "dois", "um", "um", "tres", "dois"};
    QTest::newRow("more texts than a column keeps")
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "a", "b", "j", "c", "a"};
    QTest::newRow("NULL between") << QStringList{"um", "", "um", "", "", "dois"};
    QTest::newRow("long texts") << QStringList{longText, longText, otherLongText, longText};
}

void tst_Driver::rowsRepeatingTheirTexts()
{
    QFETCH(QStringList, texts);
    QStringList distinct, expected;
    for (int n = 0; n < texts.size(); ++n) {
        const QString& text = texts.at(n);
        // An empty entry stands for NULL: only NUMERO is inserted, so CARACTER and DATA stay NULL.
        if (text.isEmpty()) {
            exec(m_db, "INSERT INTO QORTA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (78, :n)", {{"n", n}});
            expected.append(QString("%1 null null").arg(n));
            continue;
        }
        if (!distinct.contains(text))
            distinct.append(text);
        // The day is the text's first-seen position plus one, padded to two digits, so dates
        // repeat exactly as texts do. In "texts coming back", um is 01, dois 02 and tres 03, and
        // row 5 ("dois") gets 02.
        const QString day = QString("%1").arg(distinct.indexOf(text) + 1, 2, 10, QLatin1Char('0'));
        exec(m_db,
             "INSERT INTO QORTA.CLAUSULA_IN (CHAVE, NUMERO, CARACTER, DATA) "
             "VALUES (78, :n, :t, TO_DATE(:d, 'DD/MM/YYYY'))",
             {{"n", n}, {"t", text}, {"d", day + "/03/2024"}});
        // For example, row 4 of "texts coming back" expects "4 tres 2024-03-03T00:00:00".
        expected.append(QString("%1 %2 2024-03-%3T00:00:00").arg(n).arg(text, day));
    }
    // NULL is shown as "null" and a date in ISO form, so that record values and single values
    // compare as plain strings.
    const auto shown = [](const QVariant& v) {
        if (v.isNull())
            return QStringLiteral("null");
        return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate)
                                                         : v.toString();
    };
    QSqlQuery q(m_db);
    QVERIFY2(q.exec("SELECT NUMERO, CARACTER, DATA FROM QORTA.CLAUSULA_IN WHERE CHAVE = 78 ORDER BY NUMERO"),
             qPrintable(q.lastError().text()));
    QStringList fromRecord, fromValues;
    while (q.next()) {
        const QSqlRecord r = q.record();
        fromRecord.append(QStringList{shown(r.value(0)), shown(r.value(1)), shown(r.value(2))}.join(' '));
        fromValues.append(QStringList{shown(q.value(0)), shown(q.value(1)), shown(q.value(2))}.join(' '));
    }
    QCOMPARE(fromRecord, expected);
    QCOMPARE(fromValues, expected);
    // The columns are still described once every row is read.
    const QSqlRecord after = q.record();
    QCOMPARE(after.count(), 3);
    QCOMPARE(after.fieldName(1), QStringLiteral("CARACTER"));
    QCOMPARE(after.field(2).metaType().id(), int(QMetaType::QDateTime));
}

// Two queries of one text open at once read their own rows, also when the text ran before and
// other texts ran after it, as many as the connection keeps ready or more; each of those other
// texts still gives its own value when it runs again.
void tst_Driver::queriesOfOneTextKeepTheirOwnRows_data()
{
    // Zero, one, or more texts than the connection keeps ready, run between the first run and the
    // two queries.
    QTest::addColumn<int>("others"); // texts run between the first run and the two queries
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("more than are kept ready") << 70;
}

void tst_Driver::queriesOfOneTextKeepTheirOwnRows()
{
    QFETCH(int, others);
    for (int n = 1; n <= 3; ++n) {
        // Key 81 holds 1, 2, 3 and key 82 holds 10, 20, 30, so each query's rows can be told
        // apart.
        exec(m_db, "INSERT INTO QORTA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (81, :n)", {{"n", n}});
        exec(m_db, "INSERT INTO QORTA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (82, :n)", {{"n", n * 10}});
    }
    const QString text = "SELECT NUMERO FROM QORTA.CLAUSULA_IN WHERE CHAVE = :c ORDER BY NUMERO";
    // Runs the text once before the two queries, so that it "ran before".
    QCOMPARE(rows(m_db, text, {{"c", 81}}).size(), 3);
    // Each k gives a different text, so every one is new to the connection.
    const auto other = [](int k) { return QString("SELECT %1 + 0 FROM DUAL").arg(k); };
    for (int k = 0; k < others; ++k)
        QCOMPARE(scalar(m_db, other(k)).toInt(), k);

    QSqlQuery a(m_db), b(m_db);
    QVERIFY(a.prepare(text));
    QVERIFY(b.prepare(text));
    a.bindValue(":c", 81);
    b.bindValue(":c", 82);
    // a is already on its first row when b runs; after that, each advance of b also advances a, so
    // the two result sets interleave.
    QVERIFY2(a.exec(), qPrintable(a.lastError().text()));
    QVERIFY(a.next());
    QVERIFY2(b.exec(), qPrintable(b.lastError().text()));
    QList<int> fromA{a.value(0).toInt()}, fromB;
    while (b.next()) {
        fromB.append(b.value(0).toInt());
        if (a.next())
            fromA.append(a.value(0).toInt());
    }
    QCOMPARE(fromA, (QList<int>{1, 2, 3}));
    QCOMPARE(fromB, (QList<int>{10, 20, 30}));
    // Runs the other texts again; each must still return its own k.
    for (int k = 0; k < others; ++k)
        QCOMPARE(scalar(m_db, other(k)).toInt(), k);
}

void tst_Driver::outerJoinKeepsTransferWithoutInvoice()
{
    // The (+) marks N as the optional side, so transfers without an invoice keep their row and NVL
    // turns the missing SITUACAO into 'X'.
    const QString sql = "SELECT T.ID_TRANSFERENCIA, NVL(N.SITUACAO,'X') SITUACAO_NOTA_SAIDA\n"
                        "  FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.NOTA_SAIDA N\n"
                        " WHERE N.SEQUENCIAL_NOTA_SAIDA (+) = T.SEQUENCIAL_NOTA_SAIDA\n"
                        "   AND T.SEQUENCIAL_NOTA_SAIDA IS NULL";
    const auto result = rows(m_db, sql);
    // Relies on the seeded data holding at least one transfer whose SEQUENCIAL_NOTA_SAIDA is NULL.
    QVERIFY(!result.isEmpty());
    for (const QVariantList& row : result)
        QCOMPARE(row.at(1).toString(), QString("X"));
    const int all = scalar(m_db, "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA").toInt();
    const int joined = scalar(m_db, "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.NOTA_SAIDA N "
                                    "WHERE N.SEQUENCIAL_NOTA_SAIDA (+) = T.SEQUENCIAL_NOTA_SAIDA")
                           .toInt();
    // The outer join must keep every transfer. Equality with the plain count also needs each
    // transfer to match at most one invoice row in the seeded data.
    QCOMPARE(joined, all);
}

void tst_Driver::blockCommit_data()
{
    QTest::addColumn<bool>("openTransaction");
    QTest::newRow("without a transaction") << false;
    QTest::newRow("inside a transaction") << true;
}

void tst_Driver::blockCommit()
{
    QFETCH(bool, openTransaction);
    if (openTransaction) {
        QVERIFY(m_db.transaction());
        // Key 90 is inserted uncommitted, before the block runs.
        exec(m_db, "INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 90 , 1 )");
    }
    exec(m_db, "BEGIN\n  DELETE QORTA.CLAUSULA_IN WHERE CHAVE = 91;\n"
               "  INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 91 , 2 );\n  COMMIT;\nEND;");
    // The block's COMMIT ends whatever transaction was running: a rollback now undoes nothing.
    m_db.rollback();
    QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 91").toInt(), 1);
    // Key 90 exists only in the row that inserted it, and there the block's COMMIT made it survive
    // the rollback.
    QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 90").toInt(),
             openTransaction ? 1 : 0);
}

void tst_Driver::failingBlockUndoesOnlyItsOwnWork()
{
    QVERIFY(m_db.transaction());
    exec(m_db, "INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 92 , 1 )");
    QSqlQuery q(m_db);
    // The block's first insert (key 93) runs, then the insert into a missing table fails, so the
    // exec returns false.
    QVERIFY(!q.exec("BEGIN INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 93 , 1 ); "
                    "INSERT INTO QORTA_MAT.NAO_EXISTE ( X ) VALUES ( 1 ); END;"));
    QVERIFY(q.lastError().text().contains("ORA-"));
    // The failed block leaves none of its own work: key 93 is absent, while key 92, inserted
    // earlier in the same transaction, is still there.
    QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 93").toInt(), 0);
    QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 92").toInt(), 1);
    // The transaction survives the failed block and can still commit key 92.
    QVERIFY(m_db.commit());
    QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 92").toInt(), 1);
}

void tst_Driver::setRole_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << HostDb::rolePassword() << true;
    QTest::newRow("wrong") << "WRONGPASSWORD123" << false;
}

void tst_Driver::setRole()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QSqlQuery q(m_db);
    // The password is spliced into the statement text, so the check below makes sure the error
    // does not repeat it.
    const bool ok = q.exec("SET ROLE QORTA_USER IDENTIFIED BY " + password);
    QCOMPARE(ok, accepted);
    if (!ok) {
        // A wrong role password must fail with this code.
        QVERIFY(q.lastError().text().contains("ORA-01979"));
        QVERIFY(!q.lastError().text().contains(password));
    }
}

void tst_Driver::claimsOracle()
{
    // The driver reports the Oracle DBMS type, so Qt and application code take their Oracle paths.
    QCOMPARE(m_db.driver()->dbmsType(), QSqlDriver::Oracle);
}

// Columns typed as Oracle describes them, values as Qt's Oracle driver hands them over: a NUMBER
// is a double (Qt's default precision policy), a NULL a null of its column's type, an expression
// typed by what it computes, rows or none.
void tst_Driver::typesColumnsAsTheirDescription_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value"); // of the first row; invalid when there is none
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("precision");
    QTest::newRow("NUMBER(10) column") << "SELECT CODIGO FROM QORTA_MAT.TIPOS WHERE CODIGO = 7"
                                       << int(QMetaType::Double) << QVariant(7.0) << 10 << 0;
    QTest::newRow("NUMBER(15,5) column, NULL")
        << "SELECT QTD FROM QORTA_MAT.TIPOS WHERE CODIGO = 7" << int(QMetaType::Double)
        << QVariant(QMetaType(QMetaType::Double)) << 15 << 5;
    QTest::newRow("SUM over no rows")
        << "SELECT SUM(QTD) TOTAL FROM QORTA_MAT.TIPOS WHERE 1 = 0" << int(QMetaType::Double)
        << QVariant(QMetaType(QMetaType::Double)) << -1 << -1;
    QTest::newRow("NVL of a subquery, wrapped")
        << "SELECT * FROM (SELECT NVL((SELECT MAX(QTD) FROM QORTA_MAT.TIPOS WHERE 1 = 0), 0) Q FROM DUAL) X"
        << int(QMetaType::Double) << QVariant(0.0) << -1 << -1;
    QTest::newRow("NULL first, number typed")
        << "SELECT DECODE(DUMMY, 'X', NULL, 1) N FROM DUAL" << int(QMetaType::Double)
        << QVariant(QMetaType(QMetaType::Double)) << -1 << -1;
    QTest::newRow("text expression") << "SELECT 'A' || DUMMY T FROM DUAL" << int(QMetaType::QString)
                                     << QVariant(QStringLiteral("AX")) << -1 << -1;
    // No row comes back, so the value stays invalid and only the column description is checked.
    QTest::newRow("date expression") << "SELECT TRUNC(SYSDATE) - 1 D FROM DUAL WHERE 1 = 0"
                                     << int(QMetaType::QDateTime) << QVariant() << -1 << -1;
}

void tst_Driver::typesColumnsAsTheirDescription()
{
    QFETCH(QString, statement);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(int, length);
    QFETCH(int, precision);
    // The table is created in each data row, since init gives every row a fresh host.
    exec(m_db, "CREATE TABLE QORTA_MAT.TIPOS (CODIGO NUMBER(10), QTD NUMBER(15,5))");
    exec(m_db, "INSERT INTO QORTA_MAT.TIPOS (CODIGO, QTD) VALUES (7, NULL)");
    QSqlQuery q(m_db);
    QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
    const QSqlField field = q.record().field(0);
    QCOMPARE(field.metaType().id(), type);
    QCOMPARE(int(field.length()), length);
    QCOMPARE(int(field.precision()), precision);
    // An invalid expected value means that only the description counts; if a row does come back,
    // its value must be a null of the column's type.
    if (!value.isValid()) {
        if (q.next()) {
            QVERIFY(q.isNull(0));
            QCOMPARE(q.value(0).metaType().id(), type);
        }
        return;
    }
    QVERIFY(q.next());
    // The type is compared first, so a null double is not taken for a null of another type.
    QCOMPARE(q.value(0).metaType(), value.metaType());
    QCOMPARE(q.value(0).isNull(), value.isNull());
    if (!value.isNull())
        QCOMPARE(q.value(0), value);
}

// A select run again describes its columns as the table is now: the same text after the table
// was dropped and made again with other types, and each run reads its own rows.
void tst_Driver::columnsFollowATableMadeAgain()
{
    const QString select = "SELECT CODIGO, QTD FROM QORTA_MAT.COLUNAS ORDER BY CODIGO";
    auto describe = [&] {
        QStringList seen;
        QSqlQuery q(m_db);
        if (!q.exec(select))
            return QStringList{q.lastError().text()};
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField f = record.field(i);
            // For example, "CODIGO double 10 0": name, type name, length and precision.
            seen.append(QStringLiteral("%1 %2 %3 %4")
                            .arg(f.name(), f.metaType().name())
                            .arg(f.length())
                            .arg(f.precision()));
        }
        while (q.next())
            seen.append(q.value(0).toString() + QLatin1Char('/') +
                        (q.value(1).isNull() ? QStringLiteral("null") : q.value(1).toString()));
        return seen;
    };
    exec(m_db, "CREATE TABLE QORTA_MAT.COLUNAS (CODIGO NUMBER(10), QTD NUMBER(15,5))");
    exec(m_db, "INSERT INTO QORTA_MAT.COLUNAS (CODIGO, QTD) VALUES (7, 2.5)");
    const QStringList first = {"CODIGO double 10 0", "QTD double 15 5", "7/2.5"};
    QCOMPARE(describe(), first);
    // Runs the unchanged text a second time; it must describe and read the same.
    QCOMPARE(describe(), first);
    exec(m_db, "INSERT INTO QORTA_MAT.COLUNAS (CODIGO, QTD) VALUES (8, NULL)");
    QCOMPARE(describe(), (QStringList{"CODIGO double 10 0", "QTD double 15 5", "7/2.5", "8/null"}));

    exec(m_db, "DROP TABLE QORTA_MAT.COLUNAS");
    // Re-created with CODIGO as text and QTD at a different size, so a stale description would
    // show double 10 0 and 15 5.
    exec(m_db, "CREATE TABLE QORTA_MAT.COLUNAS (CODIGO VARCHAR2(20), QTD NUMBER(8,2))");
    exec(m_db, "INSERT INTO QORTA_MAT.COLUNAS (CODIGO, QTD) VALUES ('A', 1.25)");
    const QStringList made = describe();
    QCOMPARE(made.size(), 3);
    // Only the type is checked for the text column; its reported length is not fixed here.
    QVERIFY2(made.at(0).startsWith("CODIGO QString "), qPrintable(made.at(0)));
    QCOMPARE(made.at(1), QStringLiteral("QTD double 8 2"));
    QCOMPARE(made.at(2), QStringLiteral("A/1.25"));
    // A second run after the table was made again must match the first one.
    QCOMPARE(describe(), made);
}

// Creating a table that exists is ORA-00955, as Oracle says it.
void tst_Driver::createOfAnExistingTable()
{
    QSqlQuery q(m_db);
    QVERIFY(!q.exec("CREATE TABLE QORTA_MAT.TRANSFERENCIA (A NUMBER)"));
    // The native code is the bare number without padding, while the database text carries the
    // padded ORA- form.
    QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("955"));
    QVERIFY(q.lastError().databaseText().startsWith(QLatin1String("ORA-00955: ")));
}

void tst_Driver::sequenceIsNotRolledBack()
{
    const qint64 first =
        scalar(m_db, "SELECT QORTA_MAT.SQ_TRANSFERENCIA.NEXTVAL SEQUENCIAL FROM DUAL").toLongLong();
    QVERIFY(m_db.transaction());
    // NEXTVAL taken inside a transaction that is then rolled back.
    const qint64 second = scalar(m_db, "SELECT QORTA_MAT.SQ_TRANSFERENCIA.NEXTVAL FROM DUAL").toLongLong();
    QVERIFY(m_db.rollback());
    const qint64 third = scalar(m_db, "SELECT QORTA_MAT.SQ_TRANSFERENCIA.NEXTVAL FROM DUAL").toLongLong();
    QCOMPARE(second, first + 1);
    // The rollback does not return the number: the next value follows the rolled-back one.
    QCOMPARE(third, second + 1);
    // CURRVAL returns the session's last NEXTVAL.
    QCOMPARE(scalar(m_db, "SELECT QORTA_MAT.SQ_TRANSFERENCIA.CURRVAL FROM DUAL").toLongLong(), third);

    QSqlQuery q(m_db);
    QVERIFY(!q.exec("SELECT QORTA_MAT.SQ_NAO_EXISTE.NEXTVAL FROM DUAL"));
    // An unknown sequence fails with this code.
    QVERIFY2(q.lastError().text().contains("ORA-02289"), qPrintable(q.lastError().text()));
}

void tst_Driver::untranslatableStatementNamesTheConstruct()
{
    QSqlQuery q(m_db);
    QVERIFY(!q.exec("SELECT CODIGO_EMPRESA FROM QORTA_FIS.EMPRESA CONNECT BY PRIOR CODIGO_EMPRESA = 1"));
    // A statement the host cannot run must fail with an error that names the construct, here
    // CONNECT BY.
    QVERIFY2(q.lastError().text().contains("CONNECT BY"), qPrintable(q.lastError().text()));
}

void tst_Driver::injectedFailure()
{
    // With 2 armed, the first statement passes, the second fails with the code below, and the
    // third passes again.
    hostdb::instruments::failStatement(2);
    QSqlQuery q(m_db);
    QVERIFY(q.exec("SELECT 1 FROM DUAL"));
    QVERIFY(!q.exec("SELECT 2 FROM DUAL"));
    QVERIFY(q.lastError().text().contains("ORA-20999"));
    QVERIFY(q.exec("SELECT 3 FROM DUAL"));
}

void tst_Driver::droppedConnection()
{
    QVERIFY(m_db.transaction());
    exec(m_db, "INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 94 , 1 )");
    // Arms the next statement to fail as a lost connection. From then on, the connection reports a
    // different code for every further statement.
    hostdb::instruments::failStatement(1, true);
    QSqlQuery q(m_db);
    QVERIFY(!q.exec("SELECT 1 FROM DUAL"));
    QVERIFY(q.lastError().text().contains("ORA-03113"));
    QVERIFY(!q.exec("SELECT 1 FROM DUAL"));
    QVERIFY(q.lastError().text().contains("ORA-03114"));
    // The uncommitted insert died with the connection.
    QSqlDatabase other = m_host->open("other");
    // A second session sees no key 94, because the uncommitted insert was lost with the first
    // connection.
    QCOMPARE(scalar(other, "SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 94").toInt(), 0);
}

// The disk fills up during a save: the statement is refused with an Oracle number that the
// message table tells in Portuguese, nothing of it is stored, and the same save succeeds once there is room
// again. (The schema file is kept from growing as a full disk keeps it.)
void tst_Driver::storageFullUndoesTheSaveUntilThereIsRoom()
{
    auto* raw = static_cast<sqlite3*>(m_db.driver()->handle().value<void*>());
    const qint64 pages = hostdb::scalar(raw, QStringLiteral("PRAGMA qorta_mat.page_count")).toLongLong();
    // Caps the qorta_mat database at its current page count, so any statement that needs new pages
    // fails.
    hostdb::scalar(raw, QStringLiteral("PRAGMA qorta_mat.max_page_count = %1").arg(pages));
    // Writes 30 X's into USUARIO_ALTERACAO of every transfer, which the test expects to need more
    // pages than the cap allows.
    const QString save =
        QStringLiteral("UPDATE QORTA_MAT.TRANSFERENCIA SET USUARIO_ALTERACAO = '%1'").arg(QString(30, u'X'));
    const QString saved =
        QStringLiteral("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE USUARIO_ALTERACAO = '%1'")
            .arg(QString(30, u'X'));
    const int transfers = scalar(m_db, "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA").toInt();

    QSqlQuery q(m_db);
    QVERIFY(!q.exec(save));
    const QString error = q.lastError().text();
    QVERIFY2(error.startsWith(QLatin1String("ORA-01653")), qPrintable(error));
    // PKG_ERRO.MENSAGEM_ERRO turns the error text into the message shown to users.
    QCOMPARE(
        scalar(m_db, "SELECT QORTA.PKG_ERRO.MENSAGEM_ERRO(:m) FROM DUAL", {{"m", error}}).toString(),
        QString::fromUtf8("Espaço em disco insuficiente no servidor de banco de dados: nada foi gravado. "
                          "Libere espaço em disco e tente novamente."));
    QCOMPARE(scalar(m_db, saved).toInt(), 0);

    // Raises the cap to four times the original pages so the same update fits.
    hostdb::scalar(raw, QStringLiteral("PRAGMA qorta_mat.max_page_count = %1").arg(pages * 4));
    QVERIFY(m_db.transaction());
    exec(m_db, save);
    QVERIFY(m_db.commit());
    QSqlDatabase other = m_host->open("other");
    // Read from a second session, so that it counts only committed rows: every transfer now
    // carries the new value.
    QCOMPARE(scalar(other, saved).toInt(), transfers);
}

void tst_Driver::statementCounter()
{
    hostdb::instruments::resetStatementCount();
    exec(m_db, "SELECT 1 FROM DUAL");
    exec(m_db, "BEGIN QORTA.SET_NLS_PARAMETERS; END;");
    // The PL/SQL block counts as one statement, like the SELECT, so the total is 2.
    QCOMPARE(hostdb::instruments::statementCount(), qint64(2));
}

void tst_Driver::databaseLink()
{
    // The link name is taken from the seeded EMPRESA rows, not written into the test.
    const QString link =
        scalar(m_db, "SELECT DBLINK FROM QORTA_FIS.EMPRESA WHERE DBLINK IS NOT NULL").toString();
    QVERIFY(!link.isEmpty());
    // The @link suffix sends the table to the linked database.
    const QVariant count = scalar(m_db, "SELECT COUNT(*) FROM qorta_mat.nota_entrada@" + link + " n");
    QVERIFY2(count.isValid(), "the remote table is reachable");
    QSqlQuery q(m_db);
    QVERIFY(!q.exec("SELECT COUNT(*) FROM qorta_mat.nota_entrada@NAO_EXISTE n"));
    // A link name that does not exist fails with this code.
    QVERIFY(q.lastError().text().contains("ORA-02019"));
}

void tst_Driver::sessionCompany()
{
    // At the start of a session no company is set, so Get_Empresa returns NULL.
    QVERIFY(scalar(m_db, "select QORTA.PKG_QORTA.Get_Empresa EMPRESA from dual").isNull());
    // The company is bound as a double, the way Qt's Oracle driver hands over NUMBER values.
    exec(m_db, "BEGIN QORTA.PKG_QORTA.SET_EMPRESA(:empresa); END;", {{"empresa", 1.0}});
    QCOMPARE(scalar(m_db, "select QORTA.PKG_QORTA.Get_Empresa EMPRESA from dual").toInt(), 1);
    // Package state belongs to the session: another connection has no current company.
    QSqlDatabase other = m_host->open("other2");
    QVERIFY(scalar(other, "select QORTA.PKG_QORTA.Get_Empresa EMPRESA from dual").isNull());
}

void tst_Driver::linkInsideATransaction_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<bool>("commit");
    // A read-only link use is only committed. A link write is either committed or rolled back.
    QTest::newRow("read") << false << true;
    QTest::newRow("write, committed") << true << true;
    QTest::newRow("write, rolled back") << true << false;
}

void tst_Driver::linkInsideATransaction()
{
    QFETCH(bool, write);
    QFETCH(bool, commit);
    // The link is first named inside the transaction, after local work: Oracle takes it in its stride.
    QVERIFY(m_db.transaction());
    exec(m_db, "UPDATE QORTA_FIS.EMPRESA SET NOME_FANTASIA = 'Em transferência' WHERE CODIGO_EMPRESA = 3");
    QSqlQuery q(m_db);
    QVERIFY2(q.exec("SELECT COUNT(*) FROM qorta_mat.nota_entrada@FILIAL2 n"),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    const int before = q.value(0).toInt();
    // Ends the active select before more statements run on the connection.
    q.finish();
    if (write)
        exec(m_db,
             "INSERT INTO QORTA_MAT.NOTA_ENTRADA@FILIAL2 (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
             "NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, USUARIO, VALOR_TOTAL) "
             "VALUES (990002, 2, 123456, '1', 801, TO_DATE('01/07/2024','DD/MM/YYYY'), NULL, 'ALMOX', 0)");
    // Ends the transaction that holds both the local update and any remote insert.
    QVERIFY(commit ? m_db.commit() : m_db.rollback());
    // Local and remote work are one transaction: both stay, or neither.
    const bool kept = write && commit;
    QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM qorta_mat.nota_entrada@FILIAL2 n").toInt(),
             before + (kept ? 1 : 0));
    // The local rename of company 3 survives only when the transaction commits, link write or not.
    QCOMPARE(
        scalar(m_db, "SELECT NOME_FANTASIA FROM QORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 3").toString() ==
            "Em transferência",
        commit);
}

void tst_Driver::everySchemaOfALinkIsReachable()
{
    // Six local schemas and six remote ones do not fit SQLite's ten attached databases: outside a
    // transaction the least used remote schema makes room for the one a statement needs.
    const QStringList statements = {
        "SELECT COUNT(*) FROM qorta_rh.funcionario@FILIAL2",
        "SELECT COUNT(*) FROM qorta_fin.cliente@FILIAL2",
        "SELECT COUNT(*) FROM qorta_mat.material@FILIAL2",
        "SELECT COUNT(*) FROM qorta_fis.empresa@FILIAL2",
        "SELECT COUNT(*) FROM qorta_ven.produto@FILIAL2",
        "SELECT COUNT(*) FROM qorta.config_qorta@FILIAL2",
        "SELECT COUNT(*) FROM qorta_fin.cliente@FILIAL2 c, qorta_rh.funcionario@FILIAL2 f, "
        "qorta_mat.material@FILIAL2 m WHERE c.codigo_cliente = 501 AND f.username = 'ALMOX' AND "
        "m.codigo_material = 1",
    };
    // Two rounds, so that the second round again reaches schemas pushed out during the first. The
    // last statement needs three remote schemas at once.
    for (int round = 0; round < 2; ++round) {
        for (const QString& sql : statements) {
            QSqlQuery q(m_db);
            QVERIFY2(q.exec(sql) && q.next(), qPrintable(sql + ": " + q.lastError().text()));
            // Relies on every listed remote table holding seeded rows that match.
            QVERIFY2(q.value(0).toInt() > 0, qPrintable(sql));
        }
    }
}

// Runs the tests under a QCoreApplication, with no GUI. The moc include below is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_Driver)
#include "tst_driver.moc"
