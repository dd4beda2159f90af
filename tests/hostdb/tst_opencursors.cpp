#include "support/HostDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace testsupport;

// One session reads a long list through a cursor it keeps open, as the transfer list does while
// the user works; another session writes meanwhile. As on the host's Oracle server: readers never
// hold back a writer, an open cursor goes on reading what was there when it opened, and every new
// statement sees what is committed when it starts.
class tst_OpenCursors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void anotherSessionWritesWhileACursorIsOpen_data();
    void anotherSessionWritesWhileACursorIsOpen();
    void theCursorsSessionWritesAfterAnotherCommitted_data();
    void theCursorsSessionWritesAfterAnotherCommitted();
    void aNewStatementSeesWhatIsCommitted();
    void ownCommitsKeepTheCursorOpen();
    void closingTheConnectionEndsTheCursor();

private:
    // The list, read by the reader up to its first row.
    QSqlQuery openList();
    // The rows the cursor still gives, the current one first.
    static QList<QVariantList> rest(QSqlQuery& cursor);
    void write(const QSqlDatabase& db, const QString& how, const QString& where);

    std::unique_ptr<HostDb> m_host;
    QSqlDatabase m_reader;
    QSqlDatabase m_writer;
    QList<QVariantList> m_before; // the list as it is before anybody writes
};

const QString Lista = QStringLiteral(
    "SELECT ID_TRANSFERENCIA, USUARIO_ALTERACAO FROM QORTA_MAT.TRANSFERENCIA ORDER BY ID_TRANSFERENCIA");
const QString Alterados =
    QStringLiteral("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE USUARIO_ALTERACAO = 'OUTRA SESSAO'");

void tst_OpenCursors::init()
{
    m_host = std::make_unique<HostDb>();
    m_reader = m_host->open(QStringLiteral("reader"));
    m_writer = m_host->open(QStringLiteral("writer"), QStringLiteral("SUPERVISOR"));
    m_before = rows(m_writer, Lista);
    QVERIFY(m_before.size() > 100);
}

void tst_OpenCursors::cleanup()
{
    m_reader = QSqlDatabase();
    m_writer = QSqlDatabase();
    m_host.reset();
}

QSqlQuery tst_OpenCursors::openList()
{
    QSqlQuery cursor(m_reader);
    cursor.setForwardOnly(true);
    if (!cursor.exec(Lista) || !cursor.next())
        qFatal("the list did not open: %s", qPrintable(cursor.lastError().text()));
    return cursor;
}

QList<QVariantList> tst_OpenCursors::rest(QSqlQuery& cursor)
{
    QList<QVariantList> result;
    do {
        result.append({cursor.value(0), cursor.value(1)});
    } while (cursor.next());
    if (cursor.lastError().isValid())
        qFatal("the cursor failed: %s", qPrintable(cursor.lastError().text()));
    return result;
}

// Marks rows as changed by the other session: in a transaction, as a statement on its own, or
// in an anonymous block.
void tst_OpenCursors::write(const QSqlDatabase& db, const QString& how, const QString& where)
{
    const QString update =
        QStringLiteral("UPDATE QORTA_MAT.TRANSFERENCIA SET USUARIO_ALTERACAO = 'OUTRA SESSAO' WHERE %1")
            .arg(where);
    if (how == QLatin1String("transaction")) {
        QSqlDatabase connection = db;
        QVERIFY2(connection.transaction(), qPrintable(connection.lastError().text()));
        exec(db, update);
        QVERIFY2(connection.commit(), qPrintable(connection.lastError().text()));
    } else if (how == QLatin1String("block")) {
        exec(db, QStringLiteral("BEGIN\n  %1;\nEND;").arg(update));
    } else {
        exec(db, update);
    }
}

// The ways a session writes (see write()).
static void waysToWrite()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("in a transaction") << "transaction";
    QTest::newRow("a statement on its own") << "statement";
    QTest::newRow("an anonymous block") << "block";
}

void tst_OpenCursors::anotherSessionWritesWhileACursorIsOpen_data()
{
    waysToWrite();
}

void tst_OpenCursors::anotherSessionWritesWhileACursorIsOpen()
{
    QFETCH(QString, how);
    QSqlQuery cursor = openList();
    write(m_writer, how, QStringLiteral("ID_TRANSFERENCIA > 0"));
    QCOMPARE(scalar(m_writer, Alterados).toInt(), m_before.size());
    QCOMPARE(rest(cursor), m_before);
}

void tst_OpenCursors::theCursorsSessionWritesAfterAnotherCommitted_data()
{
    waysToWrite();
}

void tst_OpenCursors::theCursorsSessionWritesAfterAnotherCommitted()
{
    QFETCH(QString, how);
    QSqlQuery cursor = openList();
    QVERIFY(cursor.next()); // the reader is on its second row
    write(m_writer, QStringLiteral("statement"), QStringLiteral("ID_TRANSFERENCIA = 3"));
    write(m_reader, how, QStringLiteral("ID_TRANSFERENCIA = 4"));
    QCOMPARE(rows(m_writer, QStringLiteral("SELECT ID_TRANSFERENCIA FROM QORTA_MAT.TRANSFERENCIA "
                                           "WHERE USUARIO_ALTERACAO = 'OUTRA SESSAO' ORDER BY 1")),
             (QList<QVariantList>{{QVariant(qlonglong(3))}, {QVariant(qlonglong(4))}}));
    QCOMPARE(rest(cursor), m_before.mid(1));
}

void tst_OpenCursors::aNewStatementSeesWhatIsCommitted()
{
    QSqlQuery cursor = openList();
    write(m_writer, QStringLiteral("statement"), QStringLiteral("ID_TRANSFERENCIA <= 10"));
    QCOMPARE(scalar(m_reader, Alterados).toInt(), 10);
    write(m_writer, QStringLiteral("statement"), QStringLiteral("ID_TRANSFERENCIA <= 20"));
    QCOMPARE(scalar(m_reader, Alterados).toInt(), 20);
    QCOMPARE(rest(cursor), m_before);
}

void tst_OpenCursors::ownCommitsKeepTheCursorOpen()
{
    // Without another session, the cursor's own session writes and reads its own writes; the
    // cursor goes on from where it was.
    QSqlQuery cursor = openList();
    write(m_reader, QStringLiteral("transaction"), QStringLiteral("ID_TRANSFERENCIA = 1"));
    write(m_reader, QStringLiteral("statement"), QStringLiteral("ID_TRANSFERENCIA = 2"));
    QCOMPARE(scalar(m_reader, Alterados).toInt(), 2);
    QList<QVariantList> seen = rest(cursor);
    QCOMPARE(seen.size(), m_before.size());
    QCOMPARE(seen.first(), m_before.first());
    QCOMPARE(seen.mid(2), m_before.mid(2));
}

void tst_OpenCursors::closingTheConnectionEndsTheCursor()
{
    QSqlQuery cursor = openList();
    m_reader.close();
    QVERIFY(!cursor.next());
    QVERIFY(m_reader.open());
    QCOMPARE(rows(m_reader, Lista), m_before);
    // The session that reopened writes as usual.
    write(m_reader, QStringLiteral("transaction"), QStringLiteral("ID_TRANSFERENCIA = 5"));
    QCOMPARE(scalar(m_writer, Alterados).toInt(), 1);
}

QTEST_MAIN(tst_OpenCursors)
#include "tst_opencursors.moc"
