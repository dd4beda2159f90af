/*
 * Tests db::DatasetModel, the Qt item model over a db::Query. The model resets on open and close,
 * and grows as the query fetches rows. It turns query inserts, deletes and edits into row signals,
 * maps cells to roles, and keeps its current row in step with the query's record number. A
 * RowRecorder lists the model's row signals in order, and QAbstractItemModelTester checks
 * consistency where a test attaches it. Each test gets fresh ITEM rows and update statements.
 * cleanup also clears the process-wide display formatter that one test installs.
 */
#include "ItemFixture.h"
#include "TestConnection.h"

#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <memory>

using dbtest::run;
using dbtest::TestConnection;

namespace {

// Display formatter that prefixes a star, so a test can tell that the formatter, and not the
// field's own display format, produced the text.
QString starFormatter(const QVariant& value, db::FieldType, const QString&)
{
    return QStringLiteral("*") + value.toString();
}

// Row-level notifications of a model, in order: "ins:R", "rem:R", "chg:R", "reset".
class RowRecorder final : public QObject
{
public:
    explicit RowRecorder(QAbstractItemModel& model)
    {
        // Only the first row of each range is recorded, which is enough because every operation
        // here touches a single row.
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first) { seen.append(QStringLiteral("ins:%1").arg(first)); });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first) { seen.append(QStringLiteral("rem:%1").arg(first)); });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from) { seen.append(QStringLiteral("chg:%1").arg(from.row())); });
        connect(&model, &QAbstractItemModel::modelReset, this,
                [this] { seen.append(QStringLiteral("reset")); });
    }
    QStringList seen;
};

} // namespace

class tst_DatasetModel final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void followsOpenAndClose();
    void fetchesLargeResultsInBatches();
    void viewReadsOnlyWhatItShows();
    void rowsFollowTheQuery_data();
    void rowsFollowTheQuery();
    void rolesOfACell();
    void currentRowFollowsBothWays();
    void setDataEditsTheRow();
    void numbersAreEditedAsTextWhateverTheDriverGives_data();
    void numbersAreEditedAsTextWhateverTheDriverGives();
    void disabledControlsResetOnce();

private:
    void createBigTable();

    std::unique_ptr<TestConnection> m_db;
    std::unique_ptr<db::UpdateSql> m_update;
};

void tst_DatasetModel::init()
{
    m_db = std::make_unique<TestConnection>();
    dbtest::createItems(*m_db);
    m_update = dbtest::itemUpdateSql();
}

void tst_DatasetModel::cleanup()
{
    // Field's display formatter is global, so it is reset here; otherwise it would carry over into
    // later tests.
    db::Field::setDisplayFormatter(nullptr);
    m_update.reset();
    m_db.reset();
}

void tst_DatasetModel::createBigTable()
{
    m_db->exec(QStringLiteral("CREATE TABLE BIG (N INTEGER PRIMARY KEY, TXT TEXT)"));
    // A recursive common table expression fills BIG with 100000 rows, N from 1 to 100000 and TXT
    // "linha N".
    m_db->exec(
        QStringLiteral("WITH RECURSIVE S(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM S WHERE N < 100000) "
                       "INSERT INTO BIG SELECT N, 'linha ' || N FROM S"));
}

void tst_DatasetModel::followsOpenAndClose()
{
    auto query = dbtest::itemQuery(m_update.get());
    db::DatasetModel model;
    model.setQuery(query.get());
    // Before open the model reports no rows and no columns.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);

    RowRecorder recorder(model);
    query->open();
    // Opening resets the model once. The five columns come from the select list, and columnOf
    // matches names in any case, returning -1 for an unknown name.
    QCOMPARE(recorder.seen, QStringList{"reset"});
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.rowCount(), query->fetchedCount());
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    QCOMPARE(model.columnOf(QStringLiteral("qtd")), 2);
    QCOMPARE(model.columnOf(QStringLiteral("NAO_EXISTE")), -1);

    query->close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);

    // A statement change closes the query and resets the model too.
    query->open();
    recorder.seen.clear();
    // Adding a line to the statement closes the query, and the reset leaves the model empty.
    query->addLine(QStringLiteral(" "));
    QCOMPARE(recorder.seen, QStringList{"reset"});
    QCOMPARE(model.rowCount(), 0);
}

void tst_DatasetModel::fetchesLargeResultsInBatches()
{
    createBigTable();
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("SELECT N, TXT FROM BIG ORDER BY N")});
    db::DatasetModel model;
    model.setQuery(&query);
    query.open();

    // Opening fetches one row, and fetchMore asks the query for batchSize more. rowCount follows
    // fetchedCount, and row index 100 is N 101, "linha 101".
    QCOMPARE(query.fetchedCount(), 1);
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(model.canFetchMore({}));
    model.fetchMore({});
    QCOMPARE(query.fetchedCount(), 1 + model.batchSize());
    QCOMPARE(model.rowCount(), query.fetchedCount());
    QCOMPARE(model.data(model.index(100, 1)).toString(), QStringLiteral("linha 101"));

    // last fetches every row, after which all 100000 are counted and there is nothing more to
    // fetch.
    query.last();
    QCOMPARE(model.rowCount(), 100000);
    QVERIFY(!model.canFetchMore({}));
}

void tst_DatasetModel::viewReadsOnlyWhatItShows()
{
    createBigTable();
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("SELECT N, TXT FROM BIG ORDER BY N")});
    query.open();
    db::DatasetModel model;
    model.setQuery(&query);
    QTableView view;
    view.resize(400, 300);
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    // Showing the view must make the model fetch, but only about what fits on screen: no more than
    // five batches beyond the first row.
    QVERIFY2(query.fetchedCount() > 1, "the view read nothing");
    QVERIFY2(query.fetchedCount() <= 1 + 5 * model.batchSize(),
             qPrintable(QString::number(query.fetchedCount())));
}

void tst_DatasetModel::rowsFollowTheQuery_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<int>("rows");

    // The cursor starts on row index 1 of three. insert adds a row at the cursor, and append adds
    // one after the last row.
    QTest::newRow("insert") << "insert" << QStringList{"ins:1"} << 4;
    QTest::newRow("append") << "append" << QStringList{"ins:3"} << 4;
    QTest::newRow("cancelled insert") << "insert cancel" << QStringList{"ins:1", "rem:1"} << 3;
    QTest::newRow("posted insert") << "insert id:9 name:Z post"
                                   << QStringList{"ins:1", "chg:1", "chg:1", "chg:1"} << 4;
    QTest::newRow("delete") << "delete" << QStringList{"rem:1"} << 2;
    QTest::newRow("assignment") << "edit name:Z" << QStringList{"chg:1"} << 3;
    QTest::newRow("cancelled edit") << "edit name:Z cancel" << QStringList{"chg:1", "chg:1"} << 3;
    // The same delete as the delete row. For this tag the test then cancels the cached updates.
    QTest::newRow("cancelUpdates") << "delete" << QStringList{"rem:1"} << 2;
}

void tst_DatasetModel::rowsFollowTheQuery()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, seen);
    QFETCH(int, rows);

    auto query = dbtest::itemQuery(m_update.get());
    // Going to the last record fetches all three rows, and rec:2 leaves the cursor on row index 1.
    run(*query, "open last rec:2");
    db::DatasetModel model;
    // The tester fetches on every reset; with every row read it checks the row bookkeeping alone.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(query.get());
    QCOMPARE(model.rowCount(), 3);

    RowRecorder recorder(model);
    run(*query, operation);
    QCOMPARE(recorder.seen, seen);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.rowCount(), query->fetchedCount());
    // After each operation, every model cell matches the query's cached value.
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.data(model.index(row, 1)).toString(), query->valueAt(row, 1).toString());

    if (QTest::currentDataTag() == QLatin1String("cancelUpdates")) {
        // cancelUpdates throws away the cached delete and resets the model, giving back three rows
        // with B in row 1.
        query->cancelUpdates();
        QCOMPARE(recorder.seen.last(), QStringLiteral("reset"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("B"));
    }
}

void tst_DatasetModel::rolesOfACell()
{
    auto query = dbtest::itemQuery(m_update.get());
    db::DatasetModel model;
    model.setQuery(query.get());
    query->open();
    // A display format is set on the field, yet the installed formatter decides the text, "*1.5".
    // EditRole keeps the raw number.
    query->fieldByName(QStringLiteral("QTD")).setDisplayFormat(QStringLiteral(",0.000000"));
    db::Field::setDisplayFormatter(&starFormatter);

    const QModelIndex quantity = model.index(0, 2);
    QCOMPARE(model.data(quantity, Qt::DisplayRole).toString(), QStringLiteral("*1.5"));
    QCOMPARE(model.data(quantity, Qt::EditRole).toDouble(), 1.5);
    // Numbers align right and text aligns left. A null OBS displays as an empty string, and
    // UserRole on a header gives the field name.
    QVERIFY(model.data(quantity, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    QVERIFY(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    QCOMPARE(model.data(model.index(0, 4), Qt::DisplayRole).toString(), QString()); // null
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("QTD"));

    // A read-only field makes its cells non-editable while the other columns stay editable.
    query->fieldByName(QStringLiteral("QTD")).setReadOnly(true);
    QVERIFY(!(model.flags(quantity) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

void tst_DatasetModel::currentRowFollowsBothWays()
{
    auto query = dbtest::itemQuery(m_update.get());
    db::DatasetModel model;
    model.setQuery(query.get());
    QSignalSpy moved(&model, &db::DatasetModel::currentRowChanged);
    query->open();
    QCOMPARE(model.currentRow(), 0);

    query->next();
    // currentRowChanged carries a 0-based row while recNo is 1-based, so setting row 2 puts the
    // query on recNo 3.
    QCOMPARE(moved.last().first().toInt(), 1);
    QCOMPARE(model.currentRow(), 1);

    model.setCurrentRow(2);
    QCOMPARE(query->recNo(), 3);
    QCOMPARE(moved.last().first().toInt(), 2);
}

void tst_DatasetModel::setDataEditsTheRow()
{
    auto query = dbtest::itemQuery(m_update.get());
    db::DatasetModel model;
    model.setQuery(query.get());
    run(*query, "open last");

    // setData with EditRole moves the query to that row, recNo 2, and puts it in Edit. After post
    // the change is pending in the cache and still shown. A DisplayRole write returns false.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("Z")));
    QCOMPARE(query->recNo(), 2);
    QCOMPARE(query->state(), db::DatasetState::Edit);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Z"));
    query->post();
    QVERIFY(query->updatesPending());
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Z"));
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("Y"), Qt::DisplayRole));
}

// A whole number comes as a qlonglong from one driver and as a double from another (Oracle's
// NUMBER under Qt's default precision policy): the field and its editor are the same.
void tst_DatasetModel::numbersAreEditedAsTextWhateverTheDriverGives_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number as qlonglong") << "SELECT 1042 CODIGO" << int(QMetaType::LongLong) << "1042";
    QTest::newRow("whole number as double") << "SELECT 1042.0 CODIGO" << int(QMetaType::Double) << "1042";
    QTest::newRow("fraction") << "SELECT 2.5 CODIGO" << int(QMetaType::Double) << "2.5";
}

void tst_DatasetModel::numbersAreEditedAsTextWhateverTheDriverGives()
{
    QFETCH(QString, statement);
    QFETCH(int, variant);
    QFETCH(QString, text);
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({statement});
    db::DatasetModel model;
    model.setQuery(&query);
    query.open();
    const QModelIndex cell = model.index(0, 0);
    // The first row checks that the driver gives a qlonglong and the others that it gives a
    // double. Either way the field type is Float, and both roles give the same text, with no
    // trailing ".0" on a whole number.
    QCOMPARE(query.valueAt(0, 0).metaType().id(), variant);
    QCOMPARE(query.field(0)->dataType(), db::FieldType::Float);
    QCOMPARE(model.data(cell, Qt::DisplayRole), QVariant(text));
    QCOMPARE(model.data(cell, Qt::EditRole), QVariant(text));
    QStyledItemDelegate delegate;
    QWidget parent;
    // Because EditRole holds a string, the default delegate builds a line edit rather than a spin
    // box.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), cell));
    QVERIFY(qobject_cast<QLineEdit*>(editor.get()));
}

void tst_DatasetModel::disabledControlsResetOnce()
{
    auto query = dbtest::itemQuery(m_update.get());
    run(*query, "open last");
    db::DatasetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(query.get());
    RowRecorder recorder(model);

    // With controls disabled the script appends D and E and deletes A, with no row signal at all.
    // The model still reports three rows and cannot fetch more.
    query->disableControls();
    run(*query, "append id:4 name:D post append id:5 name:E post first delete");
    QVERIFY(!model.canFetchMore({}));
    QVERIFY(recorder.seen.isEmpty());
    QCOMPARE(model.rowCount(), 3);
    query->enableControls();

    // Enabling resets the model once, and it then shows the four rows left with E last.
    QCOMPARE(recorder.seen, QStringList{"reset"});
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("E"));
}

QTEST_MAIN(tst_DatasetModel)
#include "tst_DatasetModel.moc"
