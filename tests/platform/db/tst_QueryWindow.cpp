// A windowed query over the demo transfers of a fresh embedded host database: the rows it holds
// stay within its window whatever the moves, and every row read again is the one the statement
// has at that place.

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "support/HostDb.h"

#include <QtTest>

namespace {

// The most rows the query may hold at once. Each test checks cachedCount() against it, and the
// fixture demands ten windows (160 rows) so that jumps such as setRecNo(150) or moveBy(-48) from
// the end land well outside the rows last held.
constexpr int Window = 16;

// The demo transfers through a windowed query with cached updates, as the transfer list keeps
// them, and the statement's rows as the database gives them.
class Fixture final
{
public:
    // The ordering is the statement's last line, and an empty one leaves the statement unordered.
    // The same SQL is run straight on the connection before the query opens, so tests can compare
    // the query's rows with m_ids by place.
    explicit Fixture(const QString& ordering = QStringLiteral("ORDER BY ID_TRANSFERENCIA DESC"))
        : m_connection(m_host.open(QStringLiteral("window")))
    {
        m_database.attach(QStringLiteral("window"));
        // Edits are written back by key, with OLD_ID_TRANSFERENCIA carrying the row's id from
        // before the edit. The insert copies the other columns from transfer 1, so an appended row
        // needs only its id set, as insertedRowAtTheEnd does.
        m_update.setModifySql({QStringLiteral("UPDATE QORTA_MAT.TRANSFERENCIA"),
                               QStringLiteral("   SET USUARIO_ALTERACAO = :USUARIO_ALTERACAO"),
                               QStringLiteral(" WHERE ID_TRANSFERENCIA = :OLD_ID_TRANSFERENCIA")});
        m_update.setInsertSql(
            {QStringLiteral("INSERT INTO QORTA_MAT.TRANSFERENCIA"),
             QStringLiteral("  (ID_TRANSFERENCIA, CODIGO_ALMOXARIFADO, CODIGO_ALMOXARIFADO_DESTINO, DATA)"),
             QStringLiteral("SELECT :ID_TRANSFERENCIA, CODIGO_ALMOXARIFADO, "
                            "CODIGO_ALMOXARIFADO_DESTINO, DATA"),
             QStringLiteral("  FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 1")});
        const QStringList sql = {QStringLiteral("SELECT ID_TRANSFERENCIA, SITUACAO, USUARIO_ALTERACAO"),
                                 QStringLiteral("  FROM QORTA_MAT.TRANSFERENCIA"), ordering};
        m_query.setObjectName(QStringLiteral("Q_Janela"));
        m_query.setDatabaseName(QStringLiteral("Data_Base"));
        m_query.setSql(sql);
        m_query.setCachedUpdates(true);
        m_query.setUpdateObject(&m_update);
        m_query.setWindowSize(Window);
        // m_ids keeps the statement's order, so ids[i] is the row at recNo i + 1.
        for (const QVariantList& row : testsupport::rows(m_connection, sql.join(QLatin1Char('\n'))))
            m_ids.append(row.value(0).toInt());
        if (m_ids.size() < 10 * Window)
            throw std::runtime_error("the demo database has too few transfers for these tests");
        // Opened only once the query is fully set up and the ids are read.
        m_query.open();
    }

    db::Query& query() { return m_query; }
    db::Database& database() { return m_database; }
    // The statement's ID_TRANSFERENCIA values, in its order.
    const QList<int>& ids() const { return m_ids; }
    int id() const { return m_query.fieldByName(QStringLiteral("ID_TRANSFERENCIA")).asInteger(); }
    // Reads any row by its zero-based place through valueAt, which, as gridReadsLeaveTheCurrentRow
    // checks, moves neither recNo nor the current row's fields.
    int idAt(int row) const
    {
        return m_query.valueAt(row, m_query.fieldByName(QStringLiteral("ID_TRANSFERENCIA")).index()).toInt();
    }
    // Read through the connection, not the query, so it shows what the database holds after a
    // commit or cancel.
    QVariant stored(int id) const
    {
        return testsupport::scalar(
            m_connection,
            QStringLiteral(
                "SELECT USUARIO_ALTERACAO FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = %1")
                .arg(id));
    }
    // Post, apply and commit, as a record editor saves.
    void save()
    {
        // post() ends the edit into the cache, and applyUpdates() then runs the update SQL inside
        // the transaction. Cached changes are committed only after the database commit.
        m_query.post();
        m_database.startTransaction();
        m_query.applyUpdates();
        m_database.commit();
        m_query.commitUpdates();
    }

private:
    // Members are built in declaration order, so m_host exists before m_connection is opened from
    // it in the initializer list.
    testsupport::HostDb m_host;
    QSqlDatabase m_connection;
    // The same name the fixture gives the query through setDatabaseName.
    db::Database m_database{QStringLiteral("Data_Base")};
    db::UpdateSql m_update;
    db::Query m_query;
    QList<int> m_ids;
};

} // namespace

class tst_QueryWindow : public QObject
{
    Q_OBJECT

private slots:
    void lastReadsTheLastRowsInOrder_data();
    void lastReadsTheLastRowsInOrder();
    void walkingTheWholeResultHoldsAWindow_data();
    void walkingTheWholeResultHoldsAWindow();
    void rowsReachedByNumber_data();
    void rowsReachedByNumber();
    void gridReadsLeaveTheCurrentRow();
    void bookmarkAndLocateAcrossEvictions();
    void savedRowReadAgainAfterScrollingAway();
    void cachedChangesKeepTheirRows_data();
    void cachedChangesKeepTheirRows();
    void insertedRowAtTheEnd();
    void countedOnceTheEventLoopRuns();
    void countedBeforeAMoveThatNeedsIt();
    void emptyResult();
    void withoutAWindowEveryRowStays();
};

// Includes an unordered statement, whose rows must still come back in the order the connection
// gives them.
void tst_QueryWindow::lastReadsTheLastRowsInOrder_data()
{
    QTest::addColumn<QString>("ordering");
    QTest::newRow("descending") << "ORDER BY ID_TRANSFERENCIA DESC";
    QTest::newRow("ascending") << "ORDER BY ID_TRANSFERENCIA";
    QTest::newRow("two keys") << "ORDER BY SITUACAO DESC, ID_TRANSFERENCIA";
    QTest::newRow("no ordering to reverse") << "";
}

void tst_QueryWindow::lastReadsTheLastRowsInOrder()
{
    QFETCH(QString, ordering);
    Fixture f(ordering);
    db::Query& q = f.query();
    const QList<int>& ids = f.ids();
    // From the end, each prior() must give ids[row] at recNo row + 1. With 200 rows, the first
    // step lands on recNo 199, which is ids[198].
    q.last();
    QVERIFY(q.eof());
    QCOMPARE(f.id(), ids.last());
    QVERIFY(q.cachedCount() <= Window);
    // Back to the first row, one row at a time: every row is the statement's row at its place.
    for (int row = ids.size() - 2; row >= 0; --row) {
        q.prior();
        QCOMPARE(f.id(), ids[row]);
        QCOMPARE(q.recNo(), row + 1);
        QVERIFY(q.cachedCount() <= Window);
    }
    // One step before the first row sets bof, and by then the full count is known.
    q.prior();
    QVERIFY(q.bof());
    QCOMPARE(q.recordCount(), ids.size());
}

void tst_QueryWindow::walkingTheWholeResultHoldsAWindow_data()
{
    QTest::addColumn<bool>("fromTheEnd");
    QTest::newRow("from the start") << false;
    QTest::newRow("after last()") << true;
}

void tst_QueryWindow::walkingTheWholeResultHoldsAWindow()
{
    QFETCH(bool, fromTheEnd);
    Fixture f;
    db::Query& q = f.query();
    const QList<int>& ids = f.ids();
    // After last(), first() must read the start again rather than keep the tail.
    if (fromTheEnd)
        q.last();
    q.first();
    QVERIFY(q.bof());
    for (int row = 0; row < ids.size(); ++row) {
        QCOMPARE(f.id(), ids[row]);
        QVERIFY2(q.cachedCount() <= Window, qPrintable(QString::number(q.cachedCount())));
        q.next();
    }
    QVERIFY(q.eof());
    // Every row has been fetched and counted once, yet the cache stays limited to a window, so
    // holdsEveryRow() is false.
    QCOMPARE(q.fetchedCount(), ids.size());
    QVERIFY(q.rowCountKnown());
    QVERIFY(!q.holdsEveryRow());
}

void tst_QueryWindow::rowsReachedByNumber_data()
{
    QTest::addColumn<QList<int>>("path"); // recNo values, in turn
    // A negative entry stands for last(). Jumps 150→3→120 leave the window each time, while 119
    // and 121 are neighbours of 120.
    QTest::newRow("far ahead, then back") << QList<int>{150, 3, 120, 119, 121};
    QTest::newRow("the end, the middle, the start") << QList<int>{-1, 100, 1};
    QTest::newRow("past the end") << QList<int>{100000};
}

void tst_QueryWindow::rowsReachedByNumber()
{
    QFETCH(QList<int>, path);
    Fixture f;
    db::Query& q = f.query();
    const QList<int>& ids = f.ids();
    for (int recNo : path) {
        if (recNo < 0)
            q.last();
        else
            q.setRecNo(recNo);
        // Past the end clamps to the last row, so for 100000 with 200 rows expected = min(100000,
        // 200) = 200, read at ids[199].
        const int expected = recNo < 0 ? ids.size() : std::min<int>(recNo, ids.size());
        QCOMPARE(q.recNo(), expected);
        QCOMPARE(f.id(), ids[expected - 1]);
        QVERIFY(q.cachedCount() <= Window);
    }
}

void tst_QueryWindow::gridReadsLeaveTheCurrentRow()
{
    Fixture f;
    db::Query& q = f.query();
    const QList<int>& ids = f.ids();
    q.setRecNo(5);
    // Counted before the reads, so the rows by place include the last one.
    q.recordCount(); // counted, as a grid's scroll bar needs it after a jump
    // These cover the last row, two neighbours (70 and 71), the first row and the middle.
    // Throughout, recNo stays 5 and id() stays ids[4].
    for (int row : {int(ids.size()) - 1, 70, 71, 0, int(ids.size()) / 2}) {
        QCOMPARE(f.idAt(row), ids[row]);
        QVERIFY(q.cachedCount() <= Window);
        QCOMPARE(q.recNo(), 5);
        QCOMPARE(f.id(), ids[4]); // the current row's fields, held while the window is elsewhere
    }
    // After the reads elsewhere, next() continues from the current row to ids[5].
    q.next();
    QCOMPARE(f.id(), ids[5]);
}

// The bookmark is a recNo. Going to the end and back 48 rows drops row 40, which setRecNo must
// read again. locate() from the first row finds ids[size - 7] at the one-based recNo size - 6.
void tst_QueryWindow::bookmarkAndLocateAcrossEvictions()
{
    Fixture f;
    db::Query& q = f.query();
    const QList<int>& ids = f.ids();
    q.setRecNo(40);
    const int bookmark = q.recNo();
    const int key = f.id();
    q.last();
    q.moveBy(-(Window * 3));
    q.setRecNo(bookmark);
    QCOMPARE(f.id(), key);
    const int wanted = ids[ids.size() - 7];
    q.first();
    QVERIFY(q.locate(QStringLiteral("ID_TRANSFERENCIA"), wanted));
    QCOMPARE(q.recNo(), ids.size() - 6);
    QCOMPARE(f.id(), wanted);
    QVERIFY(q.cachedCount() <= Window);
    QVERIFY(q.locate(QStringLiteral("ID_TRANSFERENCIA"), ids[2])); // behind the window: read again
    QCOMPARE(q.recNo(), 3);
    // An id of -1 must not be found.
    QVERIFY(!q.locate(QStringLiteral("ID_TRANSFERENCIA"), -1));
}

// Row 100 (ids[99]) is saved, then last() and first() move the window off it, so the value seen
// next comes from a fresh read.
void tst_QueryWindow::savedRowReadAgainAfterScrollingAway()
{
    Fixture f;
    db::Query& q = f.query();
    const QList<int>& ids = f.ids();
    q.setRecNo(100);
    q.edit();
    q.fieldByName(QStringLiteral("USUARIO_ALTERACAO")).setAsString(QStringLiteral("JANELA"));
    f.save();
    QCOMPARE(f.stored(ids[99]).toString(), QString("JANELA"));
    q.last();
    q.first();
    QVERIFY(q.cachedCount() <= Window);
    q.setRecNo(100);
    QCOMPARE(f.id(), ids[99]);
    QCOMPARE(q.fieldByName(QStringLiteral("USUARIO_ALTERACAO")).asString(), QString("JANELA"));
}

void tst_QueryWindow::cachedChangesKeepTheirRows_data()
{
    QTest::addColumn<bool>("apply");
    QTest::newRow("cancelled") << false;
    QTest::newRow("applied") << true;
}

// Row 50's change stays cached while the query jumps to 98 (50 + 48) and back. It keeps its status
// and value until it is applied or cancelled, and the stored value must match either way.
void tst_QueryWindow::cachedChangesKeepTheirRows()
{
    QFETCH(bool, apply);
    Fixture f;
    db::Query& q = f.query();
    const QList<int>& ids = f.ids();
    q.setRecNo(50);
    const QString before = q.fieldByName(QStringLiteral("USUARIO_ALTERACAO")).asString();
    q.edit();
    q.fieldByName(QStringLiteral("USUARIO_ALTERACAO")).setAsString(QStringLiteral("PENDENTE"));
    q.post();
    QVERIFY(q.updatesPending());
    // Moving on while the change waits: the changed row stays held, rows are read on.
    q.setRecNo(50 + 3 * Window);
    QCOMPARE(f.id(), ids[50 + 3 * Window - 1]);
    q.setRecNo(50);
    QCOMPARE(q.updateStatus(), db::UpdateStatus::Modified);
    QCOMPARE(q.fieldByName(QStringLiteral("USUARIO_ALTERACAO")).asString(), QString("PENDENTE"));
    if (apply) {
        f.database().startTransaction();
        q.applyUpdates();
        f.database().commit();
        q.commitUpdates();
    } else {
        q.cancelUpdates();
    }
    QVERIFY(!q.updatesPending());
    QCOMPARE(f.stored(ids[49]).toString(), apply ? QString("PENDENTE") : before);
    // last() takes the window away from row 50, so the value checked below is read again from the
    // database.
    q.last();
    QVERIFY(q.cachedCount() <= Window);
    q.setRecNo(50);
    QCOMPARE(f.id(), ids[49]);
    QCOMPARE(q.fieldByName(QStringLiteral("USUARIO_ALTERACAO")).asString(),
             apply ? QString("PENDENTE") : before);
}

void tst_QueryWindow::insertedRowAtTheEnd()
{
    // Ascending order, so ids.last() + 1000 sorts after every existing row.
    Fixture f(QStringLiteral("ORDER BY ID_TRANSFERENCIA"));
    db::Query& q = f.query();
    const QList<int>& ids = f.ids();
    const int id = ids.last() + 1000;
    // The appended row takes recNo size + 1 before it is saved.
    q.append();
    QCOMPARE(q.recNo(), ids.size() + 1);
    q.fieldByName(QStringLiteral("ID_TRANSFERENCIA")).setAsInteger(id);
    f.save();
    QCOMPARE(q.fetchedCount(), ids.size() + 1);
    QCOMPARE(f.id(), id);
    q.prior();
    QCOMPARE(f.id(), ids.last());
    // Read again from the database, the new row is the statement's last one.
    q.first();
    q.last();
    QCOMPARE(f.id(), id);
    QCOMPARE(q.recordCount(), ids.size() + 1);
}

// setRecNo(16) reads only the first window. jumpToLast() reaches the last row without counting, so
// recNo at first equals the rows fetched so far. QTRY_VERIFY runs the event loop until the count
// lands, after which recNo becomes the full count.
void tst_QueryWindow::countedOnceTheEventLoopRuns()
{
    Fixture f;
    db::Query& q = f.query();
    const QList<int>& ids = f.ids();
    q.setRecNo(Window); // the rows the views know of so far
    QVERIFY(q.canFetchMore());
    QVERIFY(!q.rowCountKnown());
    QSignalSpy reset(&q, &db::Query::resetDone);
    q.jumpToLast();
    QCOMPARE(f.id(), ids.last());
    QVERIFY(!q.rowCountKnown());
    QVERIFY(!q.canFetchMore());
    const int rowsBefore = q.fetchedCount(); // until counted: the rows known, then the last ones
    QCOMPARE(q.recNo(), rowsBefore);
    QTRY_VERIFY(q.rowCountKnown());
    QCOMPARE(q.fetchedCount(), ids.size());
    QCOMPARE(q.recNo(), ids.size());
    QCOMPARE(f.id(), ids.last());
    // resetDone fires once for the jump and once when the count arrives.
    QCOMPARE(reset.size(), 2); // the jump, then the count
    QCOMPARE(f.idAt(ids.size() - 2), ids[ids.size() - 2]);
}

// Moving 48 rows back from a jumpToLast() goes beyond the rows read from the end. The count must
// therefore finish before the move, so the target can be reached by place at ids.size() - 48.
void tst_QueryWindow::countedBeforeAMoveThatNeedsIt()
{
    Fixture f;
    db::Query& q = f.query();
    const QList<int>& ids = f.ids();
    q.jumpToLast();
    QVERIFY(!q.rowCountKnown());
    q.moveBy(-3 * Window); // past the rows read from the end: counted first, then read by place
    QVERIFY(q.rowCountKnown());
    QCOMPARE(q.recNo(), ids.size() - 3 * Window);
    QCOMPARE(f.id(), ids[ids.size() - 3 * Window - 1]);
    QVERIFY(q.cachedCount() <= Window);
}

void tst_QueryWindow::emptyResult()
{
    Fixture f(QStringLiteral("ORDER BY ID_TRANSFERENCIA"));
    db::Query& q = f.query();
    // The statement can change only while the query is closed. The new WHERE clause is expected to
    // match no rows.
    q.close();
    q.setSql(
        {QStringLiteral("SELECT ID_TRANSFERENCIA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA < 0"),
         QStringLiteral("ORDER BY ID_TRANSFERENCIA")});
    q.open();
    q.last();
    QVERIFY(q.isEmpty());
    // On an empty result, bof and eof are both true, recNo is 0, and valueAt gives a null value,
    // even for row 0.
    QVERIFY(q.bof() && q.eof());
    QCOMPARE(q.recNo(), 0);
    QCOMPARE(q.recordCount(), 0);
    QVERIFY(q.valueAt(0, 0).isNull());
}

void tst_QueryWindow::withoutAWindowEveryRowStays()
{
    Fixture f;
    db::Query& q = f.query();
    q.close();
    // A window size of 0 removes the limit, so after last() every row is held.
    q.setWindowSize(0);
    q.open();
    q.last();
    QCOMPARE(q.cachedCount(), f.ids().size());
    QVERIFY(q.holdsEveryRow());
    QCOMPARE(f.id(), f.ids().last());
}

QTEST_MAIN(tst_QueryWindow)
#include "tst_QueryWindow.moc"
