/*
 * Exercises db::SqlTrace, the statement trace that is switched on by pointing the QORTA_SQL_TRACE
 * environment variable at a file. Each test creates a TraceFile, which sets the variable and calls
 * SqlTrace::restart so the setting is read again; its destructor undoes both. entriesOf reads the
 * file back, split on the --8<-- separator into a head line and the statement text. The tests
 * check the head's shape (UTC time, connection, duration, outcome, bound values) and the tracing
 * of cached updates. They also check the masking of passwords in text and in password-named
 * parameters, owner-only permissions, and the single warning when the file cannot be written. Data
 * rows for passwordLiteral fix when a password needs double quotes.
 */
#include "TestConnection.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/OraclePassword.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTrace.h"
#include "platform/db/TemporaryQuery.h"
#include "platform/db/UpdateSql.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using dbtest::TestConnection;

namespace {

// One entry of the trace: its comment line and its statement.
struct Entry
{
    // The first line of an entry: time, connection, duration, outcome and bound values.
    QString head;
    // The statement as written to the file, without the one character that ends it before the next
    // separator.
    QString text;
};

QList<Entry> entriesOf(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as no entries, so a test expecting entries fails on the
    // count.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Entry> entries;
    // Splitting leaves an empty part wherever the file starts with the separator or has two in a
    // row; such parts are skipped below.
    const QStringList parts = QString::fromUtf8(file.readAll()).split(QStringLiteral("--8<--\n"));
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        const qsizetype eol = part.indexOf(u'\n');
        // Everything up to the first newline is the head; chopped(1) drops the character that
        // closes the statement.
        entries.append({part.left(eol), part.mid(eol + 1).chopped(1)});
    }
    return entries;
}

// The statement trace on for one test, in a file of its own.
class TraceFile final
{
public:
    // m_dir is declared before m_path, so the temporary folder already exists when filePath is
    // called; the default is a fresh trace.sql.
    explicit TraceFile(const QString& name = QStringLiteral("trace.sql")) : m_path(m_dir.filePath(name))
    {
        qputenv("QORTA_SQL_TRACE", m_path.toLocal8Bit());
        // restart makes SqlTrace read the variable again; without it, tracing would keep whatever
        // state it had before.
        db::SqlTrace::restart();
    }
    ~TraceFile()
    {
        // The body runs before the members are destroyed, so tracing is off again for the next
        // test while the folder still exists.
        qunsetenv("QORTA_SQL_TRACE");
        db::SqlTrace::restart();
    }
    QString path() const { return m_path; }
    QList<Entry> entries() const { return entriesOf(m_path); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// UTC timestamp with milliseconds and a trailing Z, as the trace writes it.
const QString Time = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z");

} // namespace

class tst_SqlTrace final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void writesEachStatementAfterItRan_data();
    void writesEachStatementAfterItRan();
    void tracesCachedUpdates();
    void masksSecrets_data();
    void masksSecrets();
    void masksTheRolePasswordEndToEnd();
    void fileIsTheOwnersOnly();
    void unwritableTraceIsReportedOnceAndSwitchedOff();
    void passwordLiteral_data();
    void passwordLiteral();
};

void tst_SqlTrace::init()
{
    // A warning nobody expects (a trace switched off) fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_SqlTrace::writesEachStatementAfterItRan_data()
{
    // lines are the dataset's SQL lines; opens chooses open() for a cursor and execSQL()
    // otherwise.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("head"); // after "-- <time> <connection> <n>ms "

    QTest::newRow("query") << QStringList{QStringLiteral("SELECT NOME"), QStringLiteral("  FROM PESSOA"),
                                          QStringLiteral(" WHERE NOME = :NOME")}
                           << true << QStringLiteral("cursor :NOME='O''Brien\\\\nJr'");
    QTest::newRow("insert") << QStringList{QStringLiteral("INSERT INTO PESSOA (NOME, IDADE, NASC)"),
                                           QStringLiteral("VALUES (:NOME, :IDADE, :NASC)")}
                            << false
                            << QStringLiteral("rows=1 :NOME='O''Brien\\\\nJr' :IDADE=42.5 :NASC=NULL");
    QTest::newRow("update of nothing")
        << QStringList{QStringLiteral("UPDATE PESSOA SET IDADE = 1 WHERE 1 = 0")} << false
        << QStringLiteral("rows=0");
    QTest::newRow("failure") << QStringList{QStringLiteral("SELECT X FROM NAO_EXISTE")} << true
                             << QStringLiteral("error=\\S+");
}

void tst_SqlTrace::writesEachStatementAfterItRan()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, opens);
    QFETCH(QString, head);
    TestConnection connection;
    // The table is filled before TraceFile switches tracing on, so only the statement under test
    // reaches the file.
    connection.exec(QStringLiteral("CREATE TABLE PESSOA (NOME TEXT, IDADE REAL, NASC TEXT)"));
    connection.exec(QStringLiteral("INSERT INTO PESSOA VALUES ('O''Brien' || char(10) || 'Jr', 1, NULL)"));
    TraceFile trace;
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(lines);
    // findParam gives null when the text has no such parameter, so each row sets only the
    // parameters its statement uses.
    if (db::Param* nome = q.findParam(QStringLiteral("NOME")))
        nome->setAsString(QStringLiteral("O'Brien\nJr"));
    if (db::Param* idade = q.findParam(QStringLiteral("IDADE")))
        idade->setAsFloat(42.5);
    if (db::Param* nasc = q.findParam(QStringLiteral("NASC")))
        nasc->setDataType(db::FieldType::DateTime);
    // One millisecond back, so a timestamp written within the same millisecond still passes the >=
    // check below.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    bool failed = false;
    try {
        if (opens)
            q.open();
        else
            q.execSQL();
    } catch (const db::DatabaseError&) {
        failed = true;
    }
    // A failure is expected exactly when the head pattern starts with error.
    QCOMPARE(failed, head.startsWith(QLatin1String("error")));
    const QList<Entry> entries = trace.entries();
    // One entry per statement, written after it ran, whether it succeeded or failed.
    QCOMPARE(entries.size(), 1);
    const QRegularExpression shape(
        QStringLiteral("^-- (%1) %2 \\d+ms %3$")
            .arg(Time, QRegularExpression::escape(connection.connectionName()), head));
    const QRegularExpressionMatch m = shape.match(entries[0].head);
    QVERIFY2(m.hasMatch(), qPrintable(entries[0].head));
    // The traced time must not be earlier than the moment the run began.
    QVERIFY(QDateTime::fromString(m.captured(1), Qt::ISODateWithMs) >= before);
    // The statement exactly as sent: the dataset's lines, each ended by CR LF.
    QCOMPARE(entries[0].text + QStringLiteral("\r\n"), q.text());
}

void tst_SqlTrace::tracesCachedUpdates()
{
    TestConnection connection;
    connection.exec(QStringLiteral("CREATE TABLE PESSOA (ID INTEGER, NOME TEXT)"));
    connection.exec(QStringLiteral("INSERT INTO PESSOA VALUES (7, 'Ana')"));
    TraceFile trace;
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("SELECT ID, NOME FROM PESSOA")});
    db::UpdateSql update;
    update.setModifySql({QStringLiteral("UPDATE PESSOA SET NOME = :NOME WHERE ID = :OLD_ID")});
    q.setUpdateObject(&update);
    // With cached updates, edit and post only change the buffer; the modify statement runs in
    // applyUpdates.
    q.setCachedUpdates(true);
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Bia"));
    q.post();
    connection.database().startTransaction();
    // The modify statement is bound from the row: NOME from the new value, OLD_ID from the ID as
    // it was read.
    q.applyUpdates();
    connection.database().commit();
    const QList<Entry> entries = trace.entries();
    // Two entries: the select's open, then the update; edit, post, startTransaction and commit add
    // none.
    QCOMPARE(entries.size(), 2);
    QVERIFY2(entries[1].head.endsWith(QLatin1String("rows=1 :NOME='Bia' :OLD_ID=7")),
             qPrintable(entries[1].head));
    QCOMPARE(entries[1].text, QStringLiteral("UPDATE PESSOA SET NOME = :NOME WHERE ID = :OLD_ID"));
}

void tst_SqlTrace::masksSecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("plain role password") << "SET ROLE QORTA_USER IDENTIFIED BY K7QPZ2M9XW"
                                         << "SET ROLE QORTA_USER IDENTIFIED BY ***";
    // Inside a quoted password, a doubled quote and a space are part of it; the quotes stay and
    // the content becomes ***.
    QTest::newRow("quoted role password") << "SET ROLE QORTA_USER IDENTIFIED BY \"7a\"\"b c\""
                                          << "SET ROLE QORTA_USER IDENTIFIED BY \"***\"";
    // IDENTIFIED BY is found in any case, across a line break and with a comment between the two
    // words.
    QTest::newRow("lower case, line break, comment") << "set role r identified\n by /* x */ Segredo1"
                                                     << "set role r identified\n by /* x */ ***";
    // Once found, the password is masked wherever else it appears in the text, comments included.
    QTest::newRow("the password again in the text") << "ALTER USER U IDENTIFIED BY Segredo1 -- era Segredo1"
                                                    << "ALTER USER U IDENTIFIED BY *** -- era ***";
    // The two words apart, not as IDENTIFIED BY, mask nothing.
    QTest::newRow("nothing secret") << "SELECT IDENTIFIED FROM T WHERE BY = 1"
                                    << "SELECT IDENTIFIED FROM T WHERE BY = 1";
}

void tst_SqlTrace::masksSecrets()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(db::SqlTrace::masked(text), masked);
    const QString entry =
        db::SqlTrace::entry(QStringLiteral("c"), 1, QStringLiteral("rows=0"),
                            {{QStringLiteral("SENHA"), QStringLiteral("x")},
                             {QStringLiteral("Password"), QStringLiteral("y")},
                             {QStringLiteral("OBS"), QStringLiteral("Segredo1 K7QPZ2M9XW")}},
                            text);
    // Parameters named SENHA or Password are masked by name, whatever their value.
    QVERIFY(entry.contains(QLatin1String(":SENHA=*** :Password=***")));
    // OBS is not masked by name, but a password found in the text must not show in its value
    // either; with no such password in the text, nothing is required.
    QVERIFY(!entry.contains(QLatin1String("K7QPZ2M9XW")) || !text.contains(QLatin1String("K7QPZ2M9XW")));
    QVERIFY(!entry.contains(QLatin1String("Segredo1")) || !text.contains(QLatin1String("Segredo1")));
}

void tst_SqlTrace::masksTheRolePasswordEndToEnd()
{
    TestConnection connection;
    TraceFile trace;
    // passwordLiteral wraps this password in double quotes and doubles the quote inside it.
    db::TemporaryQuery q({QStringLiteral("SET ROLE QORTA_USER IDENTIFIED BY ") +
                          db::passwordLiteral(QStringLiteral("Se\"gr3do!"))});
    // The role statement fails on the test connection, yet it is still traced.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, q.execSQL());
    const QList<Entry> entries = trace.entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].text, QStringLiteral("SET ROLE QORTA_USER IDENTIFIED BY \"***\""));
    QFile file(trace.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw file is searched, so no part of the password may appear anywhere, head included.
    QVERIFY(!file.readAll().contains("gr3do"));
}

void tst_SqlTrace::fileIsTheOwnersOnly()
{
    TestConnection connection;
    TraceFile trace;
    db::TemporaryQuery({QStringLiteral("SELECT 1")}).open();
    QVERIFY(QFile::exists(trace.path()));
    // The User flags depend on who runs the test and are masked out; what remains must be owner
    // read and write alone, with nothing for group or others.
    QCOMPARE(QFile::permissions(trace.path()) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
}

void tst_SqlTrace::unwritableTraceIsReportedOnceAndSwitchedOff()
{
    TestConnection connection;
    // The folder does not exist inside the temporary directory, so the file cannot be created.
    TraceFile trace(QStringLiteral("no/such/folder/trace.sql"));
    // The warning is expected once; any second warning would trip the failOnWarning set in init.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^QORTA_SQL_TRACE: the statement trace .*trace\\.sql "
                                                        "cannot be written .*switched off$")));
    // Statements keep running and return their data although the trace cannot be written.
    for (int i = 1; i <= 3; ++i) {
        db::TemporaryQuery q({QStringLiteral("SELECT %1 N").arg(i)});
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), i);
    }
    QVERIFY(!db::SqlTrace::enabled());
    QVERIFY(!QFile::exists(trace.path()));
}

void tst_SqlTrace::passwordLiteral_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("literal");
    // Letters and digits starting with a letter go out unquoted.
    QTest::newRow("plain") << "K7QPZ2M9XW4RT8LB3NF6HD1YC5VJ0"
                           << "K7QPZ2M9XW4RT8LB3NF6HD1YC5VJ0";
    QTest::newRow("plain with _ $ #") << "a_b$c#1"
                                      << "a_b$c#1";
    // A leading digit forces quotes.
    QTest::newRow("digit first") << "7KQPZ2M9XW"
                                 << "\"7KQPZ2M9XW\"";
    QTest::newRow("punctuation") << "ab-c d;"
                                 << "\"ab-c d;\"";
    QTest::newRow("double quote") << "a\"b"
                                  << "\"a\"\"b\"";
    // A non-ASCII letter forces quotes.
    QTest::newRow("accented letter") << "senhaçã"
                                     << "\"senhaçã\"";
    // A reserved word is quoted even though it is all letters.
    QTest::newRow("reserved word") << "select"
                                   << "\"select\"";
}

void tst_SqlTrace::passwordLiteral()
{
    QFETCH(QString, password);
    QFETCH(QString, literal);
    QCOMPARE(db::passwordLiteral(password), literal);
    // isPlainPassword holds exactly when passwordLiteral leaves the password unchanged.
    QCOMPARE(db::isPlainPassword(password), literal == password);
}

QTEST_GUILESS_MAIN(tst_SqlTrace)
#include "tst_SqlTrace.moc"
