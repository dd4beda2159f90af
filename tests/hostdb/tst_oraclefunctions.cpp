/*
 * Tests Oracle-style SQL functions that are registered on an in-memory SQLite database. Each test
 * gets a fresh database, a fresh Session with a user and a sequence source, the registered
 * functions and a one-row DUAL table. evaluate() runs "SELECT <expression>" and returns both the
 * text and SQLite's storage class, so the table-driven rows pin the value and its type. Failing
 * functions are expected to surface as OracleError thrown out of evaluate(), where the tests check
 * code() and message(). The server clock is global state that some tests fix, so cleanup() clears
 * it.
 */
#include "hostdb/OracleError.h"
#include "hostdb/OracleFunctions.h"
#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"

#include <QtTest>
#include <sqlite3.h>

using namespace hostdb;

class TestOracleFunctions : public QObject
{
    Q_OBJECT

private:
    // Replaced by a fresh Session in each init() before its address goes to
    // registerOracleFunctions, so the registered functions read this session's user, nextValue and
    // currentValues.
    Session m_session;
    // Opened in init() and closed in cleanup(), so no table, function or sequence state carries
    // from one test or data row to the next.
    sqlite3* m_db = nullptr;
    // The only sequences nextValue knows, keyed as written; init() seeds SQ_TRANSFERENCIA at 40,
    // so the first NEXTVAL gives 41.
    QHash<QString, qint64> m_sequences;

    // The value of one expression and SQLite's storage class of it.
    std::pair<QString, QString> evaluate(const QString& expression)
    {
        // The expression is appended after SELECT, so it may carry its own FROM clause, as
        // doubleQuotesNameColumnsOnly does.
        Statement st(m_db, QStringLiteral("SELECT ") + expression);
        // Returning no row gives a pair of empty strings, which never equals "<null>" or any
        // expected value, so the comparison fails rather than passing.
        if (!st.next())
            return {};
        // Read before sqlite3_column_text, because fetching text can convert the value and SQLite
        // leaves the column type undefined after a conversion.
        const int type = sqlite3_column_type(st.handle(), 0);
        // Maps SQLite's storage classes to the words used in the data tables' type column;
        // anything not listed is reported as blob.
        const QString typeName = type == SQLITE_INTEGER ? QStringLiteral("integer")
                                 : type == SQLITE_FLOAT ? QStringLiteral("real")
                                 : type == SQLITE_TEXT  ? QStringLiteral("text")
                                 : type == SQLITE_NULL  ? QStringLiteral("null")
                                                        : QStringLiteral("blob");
        // NULL is spelt "<null>" so the expected data can tell a NULL apart from empty text.
        const QString text =
            type == SQLITE_NULL
                ? QStringLiteral("<null>")
                : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 0)));
        return {text, typeName};
    }

private slots:
    // Dates travel as text in the stored form, bound to a statement or returned by a function,
    // written exactly as QDateTime writes that form.
    void datesTravelInTheStoredForm_data()
    {
        // A QVariant column lets rows carry either a QDate or a QDateTime.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored");
        const QDate day(2026, 12, 17);
        QTest::newRow("date and time") << QVariant(QDateTime(day, QTime(9, 5, 7))) << "2026-12-17 09:05:07";
        QTest::newRow("midnight") << QVariant(day.startOfDay()) << "2026-12-17 00:00:00";
        // Milliseconds are dropped, not rounded: 23:59:59.999 stays in the same second.
        QTest::newRow("last second") << QVariant(QDateTime(day, QTime(23, 59, 59, 999)))
                                     << "2026-12-17 23:59:59";
        // A bare QDate is stored at midnight of that day.
        QTest::newRow("a date alone") << QVariant(QDate(2024, 2, 29)) << "2024-02-29 00:00:00";
        // The year is zero-padded to four digits, so 987 becomes 0987.
        QTest::newRow("early year") << QVariant(QDateTime(QDate(987, 1, 2), QTime(3, 4, 5)))
                                    << "0987-01-02 03:04:05";
        QTest::newRow("year one") << QVariant(QDateTime(QDate(1, 1, 1), QTime(0, 0)))
                                  << "0001-01-01 00:00:00";
        QTest::newRow("year 9999") << QVariant(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)))
                                   << "9999-12-31 23:59:59";
        // Past year 9999 the expected text is whatever QDateTime::toString writes with the same
        // pattern, so the row follows Qt rather than a fixed string.
        QTest::newRow("beyond 9999, as Qt writes it")
            << QVariant(QDateTime(QDate(12345, 6, 7), QTime(8, 9, 10)))
            << QDateTime(QDate(12345, 6, 7), QTime(8, 9, 10)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // An invalid QDateTime binds as SQL NULL.
        QTest::newRow("invalid: null") << QVariant(QDateTime()) << "<null>";
    }

    void datesTravelInTheStoredForm()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        // Binding to ?1 and selecting it back shows the exact text sqlvalue::bind stored.
        Statement bound(m_db, QStringLiteral("SELECT ?1"));
        sqlvalue::bind(bound.handle(), 1, value);
        QVERIFY(bound.next());
        // sqlite3_column_text returns a null pointer for a NULL value, which is mapped to
        // "<null>".
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(bound.handle(), 0));
        QCOMPARE(text ? QString::fromUtf8(text) : QStringLiteral("<null>"), stored);

        // A function that returns the value hands back the same text.
        sqlite3_create_function_v2(
            m_db, "ECO_DATA", 0, SQLITE_UTF8, &value,
            [](sqlite3_context* ctx, int, sqlite3_value**) {
                // The callback cannot capture, so the QVariant arrives as user data. That user
                // data is the address of the local value, which stays valid only while this test
                // body runs; the next line calls ECO_DATA within that time.
                sqlvalue::result(ctx, *static_cast<const QVariant*>(sqlite3_user_data(ctx)));
            },
            nullptr, nullptr, nullptr);
        QCOMPARE(evaluate(QStringLiteral("ECO_DATA()")).first, stored);
        // dateTimeText takes a QDateTime, so a QDate is widened to its start of day; an invalid
        // value must give an empty QString, which the expected "<null>" is mapped to.
        QCOMPARE(sqlvalue::dateTimeText(value.typeId() == QMetaType::QDate ? value.toDate().startOfDay()
                                                                           : value.toDateTime()),
                 stored == QLatin1String("<null>") ? QString() : stored);
    }

    void init()
    {
        // ":memory:" gives each test its own empty database.
        QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        // Assigning a new Session clears currentValues left by an earlier test, which the
        // CURRVAL-before-NEXTVAL row relies on.
        m_session = Session();
        m_session.db = m_db;
        m_session.user = QStringLiteral("JOAO");
        m_sequences = {{QStringLiteral("QORTA_MAT.SQ_TRANSFERENCIA"), 40}};
        // Increments and returns the stored value, so the seeded 40 yields 41 and then 42. An
        // unknown name throws 2289, whose full text unknownSequenceKeepsTheOracleText expects as
        // "ORA-02289: " followed by this message.
        m_session.nextValue = [this](const QString& name) -> qint64 {
            const auto it = m_sequences.find(name);
            if (it == m_sequences.end())
                throw OracleError(2289, QStringLiteral("sequence %1 does not exist").arg(name));
            return ++it.value();
        };
        // Registered only after the session is filled in, handing over its address.
        registerOracleFunctions(m_db, &m_session);
        // DUAL exists for the quoted-column test, which selects DUMMY and expects its one value
        // 'X'.
        execute(m_db, QStringLiteral("CREATE TABLE DUAL (DUMMY TEXT)"));
        execute(m_db, QStringLiteral("INSERT INTO DUAL VALUES ('X')"));
    }

    void cleanup()
    {
        sqlite3_close(m_db);
        m_db = nullptr;
        // Two tests fix the server clock; clearing it here keeps a fixed time from leaking into
        // later tests.
        setServerClock({});
    }

    void evaluates_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("type");

        QTest::newRow("NVL of NULL") << "NVL(NULL, 5)"
                                     << "5"
                                     << "integer";
        QTest::newRow("NVL of a value") << "NVL('a', 'b')"
                                        << "a"
                                        << "text";
        // Empty text counts as NULL, as in Oracle, so NVL falls through to 'b'.
        QTest::newRow("NVL of empty text") << "NVL('', 'b')"
                                           << "b"
                                           << "text";

        // Unlike '=', DECODE matches a NULL search value against a NULL expression.
        QTest::newRow("DECODE two NULLs equal") << "DECODE(NULL, NULL, 'nulo', 'outro')"
                                                << "nulo"
                                                << "text";
        QTest::newRow("DECODE NULL search misses") << "DECODE('a', NULL, 'nulo', 'outro')"
                                                   << "outro"
                                                   << "text";
        QTest::newRow("DECODE second pair") << "DECODE(2, 1, 'um', 2, 'dois')"
                                            << "dois"
                                            << "text";
        // With no default after the last pair, an unmatched DECODE gives NULL.
        QTest::newRow("DECODE no match, no default") << "DECODE(3, 1, 'um', 2, 'dois')"
                                                     << "<null>"
                                                     << "null";
        // Eight arguments are the expression, three pairs and a trailing default; 'KG' matches no
        // pair, so the default 'KG' comes back.
        QTest::newRow("DECODE default") << "DECODE('KG', 'CX', '0', 'CT', '1', 'UN', '2', 'KG')"
                                        << "KG"
                                        << "text";
        QTest::newRow("DECODE first unit") << "DECODE('CX', 'CX', '0', 'CT', '1', 'UN', '2', 'KG')"
                                           << "0"
                                           << "text";
        // Comparison crosses storage classes here (integer 1 against text '1', real 1.0 against
        // integer 1), but text against text is case-sensitive, as the next rows show.
        QTest::newRow("DECODE number against text") << "DECODE(1, '1', 'sim', 'nao')"
                                                    << "sim"
                                                    << "text";
        QTest::newRow("DECODE real against integer") << "DECODE(1.0, 1, 'sim', 'nao')"
                                                     << "sim"
                                                     << "text";
        QTest::newRow("DECODE text is exact") << "DECODE('g', 'G', 'Gerada', 'outra')"
                                              << "outra"
                                              << "text";

        QTest::newRow("TO_DATE day first") << "TO_DATE('05/03/2024', 'DD/MM/YYYY')"
                                           << "2024-03-05 00:00:00"
                                           << "text";
        // Separators in the input need not match the format: '/' in the text passes against '-' in
        // the format.
        QTest::newRow("TO_DATE any separator") << "TO_DATE('05/03/2024', 'DD-MM-YYYY')"
                                               << "2024-03-05 00:00:00"
                                               << "text";
        QTest::newRow("TO_DATE ISO") << "TO_DATE('2024-03-05', 'YYYY-MM-DD')"
                                     << "2024-03-05 00:00:00"
                                     << "text";
        QTest::newRow("TO_DATE with time") << "TO_DATE('05/03/2024 14:30:15', 'DD/MM/YYYY HH24:MI:SS')"
                                           << "2024-03-05 14:30:15"
                                           << "text";
        // Time fields the input leaves out become zero.
        QTest::newRow("TO_DATE time omitted") << "TO_DATE('05/03/2024', 'DD/MM/YYYY HH24:MI:SS')"
                                              << "2024-03-05 00:00:00"
                                              << "text";
        QTest::newRow("TO_DATE single digits") << "TO_DATE('5/3/2024', 'DD/MM/YYYY')"
                                               << "2024-03-05 00:00:00"
                                               << "text";
        QTest::newRow("TO_DATE leap day") << "TO_DATE('29/02/2024', 'DD/MM/YYYY')"
                                          << "2024-02-29 00:00:00"
                                          << "text";
        // An hour of 02 with PM under HH and AM reads as 14.
        QTest::newRow("TO_DATE twelve-hour clock") << "TO_DATE('05/03/2024 02:10 PM', 'DD/MM/YYYY HH:MI AM')"
                                                   << "2024-03-05 14:10:00"
                                                   << "text";
        // Without a format, the day-first DD/MM/YYYY reading is used, as the result shows.
        QTest::newRow("TO_DATE without format") << "TO_DATE('05/03/2024')"
                                                << "2024-03-05 00:00:00"
                                                << "text";
        // Text already in the stored form is returned whole, time included, even though the format
        // has no time fields.
        QTest::newRow("TO_DATE of a stored date") << "TO_DATE('2024-03-05 10:11:12', 'DD/MM/YYYY')"
                                                  << "2024-03-05 10:11:12"
                                                  << "text";
        QTest::newRow("TO_DATE of NULL") << "TO_DATE(NULL, 'DD/MM/YYYY')"
                                         << "<null>"
                                         << "null";

        QTest::newRow("TO_CHAR date") << "TO_CHAR('2024-03-05 14:30:15', 'DD/MM/YYYY')"
                                      << "05/03/2024"
                                      << "text";
        QTest::newRow("TO_CHAR date and time") << "TO_CHAR('2024-03-05 14:30:15', 'DD/MM/YYYY HH24:MI:SS')"
                                               << "05/03/2024 14:30:15"
                                               << "text";
        QTest::newRow("TO_CHAR ISO") << "TO_CHAR('2024-03-05 14:30:15', 'YYYY-MM-DD')"
                                     << "2024-03-05"
                                     << "text";
        // With no format, a date is written day first with no time.
        QTest::newRow("TO_CHAR default date format") << "TO_CHAR('2024-03-05 14:30:15')"
                                                     << "05/03/2024"
                                                     << "text";
        QTest::newRow("TO_CHAR integer") << "TO_CHAR(12)"
                                         << "12"
                                         << "text";
        // As in Oracle, a fraction below one has no leading zero.
        QTest::newRow("TO_CHAR fraction") << "TO_CHAR(0.5)"
                                          << ".5"
                                          << "text";
        // FM drops padding; G and D come out as comma and period here.
        QTest::newRow("TO_CHAR number format") << "TO_CHAR(1234.5, 'FM9G990D00')"
                                               << "1,234.50"
                                               << "text";
        // Without FM, a leading space is kept where the sign would go.
        QTest::newRow("TO_CHAR leading zeros") << "TO_CHAR(3, '000')"
                                               << " 003"
                                               << "text";

        QTest::newRow("TRUNC date") << "TRUNC('2024-03-05 14:30:15')"
                                    << "2024-03-05 00:00:00"
                                    << "text";
        QTest::newRow("TRUNC date to month") << "TRUNC('2024-03-05 14:30:15', 'MM')"
                                             << "2024-03-01 00:00:00"
                                             << "text";
        // A whole result comes back with the integer storage class and a fractional one as real,
        // so the type column is part of the check.
        QTest::newRow("TRUNC positive") << "TRUNC(12.7)"
                                        << "12"
                                        << "integer";
        QTest::newRow("TRUNC negative") << "TRUNC(-12.7)"
                                        << "-12"
                                        << "integer";
        QTest::newRow("TRUNC digits") << "TRUNC(1.139, 2)"
                                      << "1.13"
                                      << "real";
        // The double nearest 1.13 lies just below it, so a plain multiply-and-floor could give
        // 1.12; this row pins 1.13.
        QTest::newRow("TRUNC digits, binary fraction") << "TRUNC(1.13, 2)"
                                                       << "1.13"
                                                       << "real";
        // Negative digits truncate to the left of the point: 1234.5 to hundreds is 1200, an
        // integer.
        QTest::newRow("TRUNC negative digits") << "TRUNC(1234.5, -2)"
                                               << "1200"
                                               << "integer";
        QTest::newRow("TRUNC integer") << "TRUNC(5)"
                                       << "5"
                                       << "integer";
        // Numeric text is accepted; text that is not a number raises 1722 (see
        // raisesOracleErrors_data).
        QTest::newRow("TRUNC numeric text") << "TRUNC('7.9')"
                                            << "7"
                                            << "integer";
        QTest::newRow("TRUNC NULL") << "TRUNC(NULL)"
                                    << "<null>"
                                    << "null";

        QTest::newRow("SUBSTR start") << "SUBSTR('Transferência', 1, 8)"
                                      << "Transfer"
                                      << "text";
        // Positions and lengths count characters, so the two-byte UTF-8 letters count once.
        QTest::newRow("SUBSTR characters, not bytes") << "SUBSTR('ação', 2, 2)"
                                                      << "çã"
                                                      << "text";
        // Position 0 is read as 1.
        QTest::newRow("SUBSTR position 0 is 1") << "SUBSTR('abc', 0, 2)"
                                                << "ab"
                                                << "text";
        // A negative position counts from the end: -3 in 'abcdef' starts at 'd'.
        QTest::newRow("SUBSTR from the end") << "SUBSTR('abcdef', -3)"
                                             << "def"
                                             << "text";
        QTest::newRow("SUBSTR from the end with length") << "SUBSTR('abcdef', -3, 2)"
                                                         << "de"
                                                         << "text";
        // Out-of-range positions and a zero length give NULL, not empty text.
        QTest::newRow("SUBSTR beyond the end") << "SUBSTR('abc', 5)"
                                               << "<null>"
                                               << "null";
        QTest::newRow("SUBSTR before the start") << "SUBSTR('abc', -5)"
                                                 << "<null>"
                                                 << "null";
        QTest::newRow("SUBSTR length 0") << "SUBSTR('abc', 2, 0)"
                                         << "<null>"
                                         << "null";
        QTest::newRow("SUBSTR length past the end") << "SUBSTR('abc', 2, 10)"
                                                    << "bc"
                                                    << "text";
        // A number is turned into text before cutting.
        QTest::newRow("SUBSTR of a number") << "SUBSTR(12345, 2, 3)"
                                            << "234"
                                            << "text";
        // A fractional position is truncated: 2.9 starts at 2.
        QTest::newRow("SUBSTR fractional position") << "SUBSTR('abc', 2.9)"
                                                    << "bc"
                                                    << "text";
        QTest::newRow("SUBSTR NULL") << "SUBSTR(NULL, 1)"
                                     << "<null>"
                                     << "null";

        // Counts characters: 'ê' is the ninth character of 'Transferência'.
        QTest::newRow("INSTR accented") << "INSTR('Transferência', 'ê')"
                                        << "9"
                                        << "integer";
        QTest::newRow("INSTR first") << "INSTR('abcabc', 'c')"
                                     << "3"
                                     << "integer";
        QTest::newRow("INSTR absent") << "INSTR('abcabc', 'x')"
                                      << "0"
                                      << "integer";
        QTest::newRow("INSTR from a position") << "INSTR('abcabc', 'c', 4)"
                                               << "6"
                                               << "integer";
        QTest::newRow("INSTR second occurrence") << "INSTR('abcabc', 'c', 1, 2)"
                                                 << "6"
                                                 << "integer";
        // A negative start searches backwards from that place counting from the end: -2 in
        // 'abcabc' is the 'b' at 5, and the first 'c' going back is at 3.
        QTest::newRow("INSTR backwards") << "INSTR('abcabc', 'c', -2)"
                                         << "3"
                                         << "integer";
        QTest::newRow("INSTR NULL") << "INSTR('abc', NULL)"
                                    << "<null>"
                                    << "null";

        // Case mapping covers accented and other non-ASCII letters, not just ASCII.
        QTest::newRow("UPPER accented") << "UPPER('ação é ü ñ')"
                                        << "AÇÃO É Ü Ñ"
                                        << "text";
        QTest::newRow("LOWER accented") << "LOWER('ÁÉÍÓÚ ÇÃÕ')"
                                        << "áéíóú çãõ"
                                        << "text";
        QTest::newRow("UPPER NULL") << "UPPER(NULL)"
                                    << "<null>"
                                    << "null";

        // ORA_CONCAT behaves as Oracle's ||: a NULL adds nothing, and a result with nothing in it
        // is NULL.
        QTest::newRow("concat NULL is empty") << "ORA_CONCAT('a', NULL, 'b')"
                                              << "ab"
                                              << "text";
        QTest::newRow("concat all NULL") << "ORA_CONCAT(NULL, '')"
                                         << "<null>"
                                         << "null";
        // Numbers are joined in their TO_CHAR form, so 0.25 becomes ".25".
        QTest::newRow("concat numbers") << "ORA_CONCAT(1, 2.5, 0.25)"
                                        << "12.5.25"
                                        << "text";

        QTest::newRow("TO_NUMBER integer") << "TO_NUMBER('12')"
                                           << "12"
                                           << "integer";
        // Surrounding spaces are trimmed, and a fraction comes back with the real storage class.
        QTest::newRow("TO_NUMBER fraction") << "TO_NUMBER(' 1.5 ')"
                                            << "1.5"
                                            << "real";
    }

    void evaluates()
    {
        QFETCH(QString, expression);
        QFETCH(QString, value);
        QFETCH(QString, type);
        const auto [actual, actualType] = evaluate(expression);
        QCOMPARE(actual, value);
        QCOMPARE(actualType, type);
    }

    void raisesOracleErrors_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("code");
        // Each row expects the ORA code named in the row's title for a malformed TO_DATE input or
        // another failing call.
        QTest::newRow("day 32") << "TO_DATE('32/01/2024', 'DD/MM/YYYY')" << 1847;
        QTest::newRow("day 0") << "TO_DATE('00/01/2024', 'DD/MM/YYYY')" << 1847;
        QTest::newRow("month 13") << "TO_DATE('05/13/2024', 'DD/MM/YYYY')" << 1843;
        QTest::newRow("30 February") << "TO_DATE('30/02/2023', 'DD/MM/YYYY')" << 1839;
        QTest::newRow("letters for the day") << "TO_DATE('ab/03/2024', 'DD/MM/YYYY')" << 1858;
        // Leftover input after the format is rejected, not ignored.
        QTest::newRow("text after the date") << "TO_DATE('05/03/2024 xx', 'DD/MM/YYYY')" << 1830;
        QTest::newRow("hour 25") << "TO_DATE('05/03/2024 25:00', 'DD/MM/YYYY HH24:MI')" << 1850;
        QTest::newRow("minute 60") << "TO_DATE('05/03/2024 10:60', 'DD/MM/YYYY HH24:MI')" << 1851;
        QTest::newRow("unknown format") << "TO_DATE('05/03/2024', 'DD/MON/YYYY')" << 1821;
        QTest::newRow("year 0") << "TO_DATE('05/03/0000', 'DD/MM/YYYY')" << 1841;
        QTest::newRow("TRUNC of text") << "TRUNC('abc')" << 1722;
        QTest::newRow("INSTR occurrence 0") << "INSTR('a', 'a', 1, 0)" << 1428;
        QTest::newRow("unknown sequence") << "ORA_NEXTVAL('QORTA_MAT.NAO_EXISTE')" << 2289;
        // CURRVAL needs an earlier NEXTVAL in the same session; the fresh Session from init() has
        // none.
        QTest::newRow("CURRVAL before NEXTVAL") << "ORA_CURRVAL('QORTA_MAT.SQ_TRANSFERENCIA')" << 8002;
    }

    void raisesOracleErrors()
    {
        QFETCH(QString, expression);
        QFETCH(int, code);
        try {
            // A function failure must reach the test as an OracleError; if evaluate() returns
            // normally, the test fails.
            evaluate(expression);
            QFAIL("no error");
        } catch (const OracleError& e) {
            // On a wrong code the message is printed, so the actual error shows in the output.
            QVERIFY2(e.code() == code, qPrintable(e.message()));
        }
    }

    void sysdateIsTheServerClockToTheSecond()
    {
        // The clock carries 250 ms, and the expected text has whole seconds only; TRUNC then
        // accepts SYSDATE's result as a date.
        setServerClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15, 250)); });
        QCOMPARE(evaluate(QStringLiteral("ORA_SYSDATE()")).first, QStringLiteral("2024-03-05 14:30:15"));
        QCOMPARE(evaluate(QStringLiteral("TRUNC(ORA_SYSDATE())")).first,
                 QStringLiteral("2024-03-05 00:00:00"));
    }

    void missingDateFieldsTakeTheCurrentYearAndMonth()
    {
        // Fields missing from the input come from the clock, except the day, which becomes 1:
        // '10:15' gives 2031-07-01.
        setServerClock([] { return QDateTime(QDate(2031, 7, 20), QTime(9, 0)); });
        QCOMPARE(evaluate(QStringLiteral("TO_DATE('10:15', 'HH24:MI')")).first,
                 QStringLiteral("2031-07-01 10:15:00"));
        // With the clock in 2031, RR reads 24 as 2024 but 99 as 1999.
        QCOMPARE(evaluate(QStringLiteral("TO_DATE('05/03/24', 'DD/MM/RR')")).first,
                 QStringLiteral("2024-03-05 00:00:00"));
        QCOMPARE(evaluate(QStringLiteral("TO_DATE('05/03/99', 'DD/MM/RR')")).first,
                 QStringLiteral("1999-03-05 00:00:00"));
    }

    void userIsTheSessionUser()
    {
        // Returns the user that init() put in the session.
        QCOMPARE(evaluate(QStringLiteral("ORA_USER()")).first, QStringLiteral("JOAO"));
    }

    void sequencesGiveNextAndCurrentValues()
    {
        // The first NEXTVAL yields 41 as an integer; the lowercase name then still reaches the
        // same sequence and gives 42.
        QCOMPARE(evaluate(QStringLiteral("ORA_NEXTVAL('QORTA_MAT.SQ_TRANSFERENCIA')")),
                 std::pair(QStringLiteral("41"), QStringLiteral("integer")));
        QCOMPARE(evaluate(QStringLiteral("ORA_NEXTVAL('qorta_mat.sq_transferencia')")).first,
                 QStringLiteral("42"));
        QCOMPARE(evaluate(QStringLiteral("ORA_CURRVAL('QORTA_MAT.SQ_TRANSFERENCIA')")).first,
                 QStringLiteral("42"));
        // CURRVAL is backed by the session's currentValues, recorded under the upper-case name.
        QCOMPARE(m_session.currentValues.value(QStringLiteral("QORTA_MAT.SQ_TRANSFERENCIA")), 42);
    }

    void unknownSequenceKeepsTheOracleText()
    {
        try {
            evaluate(QStringLiteral("ORA_NEXTVAL('QORTA_MAT.SQ_NADA')"));
            QFAIL("no error");
        } catch (const OracleError& e) {
            // The whole text is checked, prefix included, not just the code.
            QCOMPARE(e.message(), QStringLiteral("ORA-02289: sequence QORTA_MAT.SQ_NADA does not exist"));
        }
    }

    void likeTellsCapitalsApart_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("value");
        // LIKE here tells capitals apart, unlike SQLite's built-in LIKE, which ignores ASCII case;
        // the result comes back as the text 0 or 1.
        QTest::newRow("other case") << "'Almoxarifado' LIKE 'almox%'"
                                    << "0";
        QTest::newRow("same case") << "'Almoxarifado' LIKE 'Almox%'"
                                   << "1";
        QTest::newRow("accented") << "'Ação' LIKE '%ção'"
                                  << "1";
        QTest::newRow("accented other case") << "'AÇÃO' LIKE '%ção'"
                                             << "0";
        // Upper-casing both sides is how to match regardless of case, accented letters included.
        QTest::newRow("upper both sides") << "UPPER('Ação') LIKE UPPER('%ção')"
                                          << "1";
    }

    void likeTellsCapitalsApart()
    {
        QFETCH(QString, expression);
        QFETCH(QString, value);
        QCOMPARE(evaluate(expression).first, value);
    }

    void doubleQuotesNameColumnsOnly()
    {
        // SQLite on its own turns a double-quoted name that matches no column into a string
        // literal; here a quoted name must be a column, or error 904 is raised.
        QCOMPARE(evaluate(QStringLiteral("\"DUMMY\" FROM DUAL")).first, QStringLiteral("X"));
        try {
            evaluate(QStringLiteral("\"NAO_EXISTE\" FROM DUAL"));
            QFAIL("a misspelt quoted name became a string");
        } catch (const OracleError& e) {
            QCOMPARE(e.code(), 904);
        }
    }
};

// The tests need no GUI, so a non-GUI application runs them.
QTEST_GUILESS_MAIN(TestOracleFunctions)
#include "tst_oraclefunctions.moc"
