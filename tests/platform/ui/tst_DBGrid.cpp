/*
 * Tests a data-aware grid over the fixture query. Its model exposes either a listed set of columns
 * or every field, it follows the query's current row and a close and reopen, and it moves the
 * query when the user moves in the grid. Each test gets a fresh fixture, a collecting exception
 * handler and a 400 by 300 window holding the grid from init(), and cleanup() fails any test whose
 * actions reported an error. The draw hook, selection, double click, title click and Enter
 * navigation are checked through the grid's own signals and helpers.
 */
#include "DataFixture.h"

#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/GridModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Three columns that cover the settings between them: the first has a title, width, centred title
// and background colour, the second is hidden and untitled, and the third is centred, read-only
// and names its field in lower case.
QList<ui::GridColumn> listColumns()
{
    ui::GridColumn situacao;
    situacao.fieldName = QStringLiteral("CARACTER");
    situacao.title = QStringLiteral("Situação");
    situacao.width = 80;
    situacao.titleAlignment = Qt::AlignCenter;
    situacao.color = ui::colors::infoBackground();
    ui::GridColumn data;
    data.fieldName = QStringLiteral("DATA");
    data.visible = false;
    ui::GridColumn numero;
    numero.fieldName = QStringLiteral("numero");
    numero.title = QStringLiteral("Número");
    numero.width = 50;
    numero.alignment = Qt::AlignCenter;
    numero.readOnly = true;
    return {situacao, data, numero};
}

// Text colour by status letter for the draw hook; any letter other than C or P, such as the E of
// the third row, gives blue.
QColor statusColour(const QString& status)
{
    if (status == QLatin1String("C"))
        return Qt::red;
    if (status == QLatin1String("P"))
        return Qt::black;
    return Qt::blue;
}

} // namespace

class tst_DBGrid final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsRowsInTheListedColumns();
    void withoutColumnListShowsEveryField();
    void layoutSurvivesReopen();
    void titleClickEmitsTheGridColumn();
    void drawHookSetsTextColour_data();
    void drawHookSetsTextColour();
    void drawHookRunsWhilePainting();
    void currentRowFollowsTheQuery();
    void movingInTheGridMovesTheQuery();
    void readOnlyGridEditsNothing();
    void typingInAnEditableGridEditsTheRow();
    void rowMultiSelection();
    void doubleClickSignal();
    void enterWalksVisibleColumns();
    void followsTheDataSourcesQuery();

private:
    void showGrid();
    std::unique_ptr<uitest::DataFixture> data_;
    std::unique_ptr<QWidget> window_;
    ui::DBGrid* grid_ = nullptr;
    QStringList errors_;
};

void tst_DBGrid::init()
{
    data_ = std::make_unique<uitest::DataFixture>();
    errors_.clear();
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& error) { errors_ << ui::ExceptionHandler::textOf(error); });
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    grid_ = new ui::DBGrid(window_.get());
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(grid_);
    window_->resize(400, 300);
}

void tst_DBGrid::cleanup()
{
    // The window, and the grid with it, goes before the fixture whose data source the grid points
    // at, and errors are checked last so every test also proves nothing was reported.
    window_.reset();
    grid_ = nullptr;
    ui::ExceptionHandler::reset();
    data_.reset();
    QVERIFY(errors_.isEmpty());
}

void tst_DBGrid::showGrid()
{
    window_->show();
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void tst_DBGrid::showsRowsInTheListedColumns()
{
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    showGrid();
    const QAbstractItemModel* model = grid_->model();

    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Situação"));
    // A column without a title shows its field name, and the UserRole header gives the field name
    // as listed, lower case included.
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("DATA"));
    QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("numero"));
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("C"));
    QCOMPARE(model->data(model->index(1, 2)).toString(), QStringLiteral("2"));
    QCOMPARE(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(),
             ui::colors::infoBackground());
    QCOMPARE(model->data(model->index(1, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignCenter));
    QVERIFY(grid_->isColumnHidden(1));
    QCOMPARE(grid_->columnWidth(0), 80);
    QCOMPARE(grid_->columnFieldName(2), QStringLiteral("numero"));
    // Looking up a column by field name ignores case, while columnField returns the query's own
    // field with its upper-case name.
    QCOMPARE(grid_->columnOfField(QStringLiteral("Numero")), 2);
    QCOMPARE(grid_->columnField(2)->fieldName(), QStringLiteral("NUMERO"));
    // valueAt reads by row index, so row 2 is the record NUMERO 3.
    QCOMPARE(grid_->valueAt(2, QStringLiteral("CARACTER")).toString(), QStringLiteral("E"));
}

void tst_DBGrid::withoutColumnListShowsEveryField()
{
    // setQuery binds the query directly with no column list, so one column appears per field, in
    // the SELECT order.
    grid_->setQuery(&data_->query());
    const QAbstractItemModel* model = grid_->model();
    QStringList names;
    for (int i = 0; i < model->columnCount(); ++i)
        names << model->headerData(i, Qt::Horizontal, Qt::UserRole).toString();
    QCOMPARE(names, (QStringList{"CHAVE", "NUMERO", "DATA", "CARACTER"}));
    QCOMPARE(grid_->column(3).fieldName, QStringLiteral("CARACTER"));
    // Only the date at the start of the shown DATA text is compared.
    QCOMPARE(model->data(model->index(0, 2)).toString().left(10), QStringLiteral("05/03/2024"));
}

void tst_DBGrid::layoutSurvivesReopen()
{
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    showGrid();
    // A width changed by hand does not survive: reopening rebuilds the layout from the column
    // list, back to 80.
    grid_->setColumnWidth(0, 200);
    data_->query().close();
    QCOMPARE(grid_->model()->rowCount(), 0);
    data_->query().open();
    QCOMPARE(grid_->model()->rowCount(), 3);
    QCOMPARE(grid_->columnWidth(0), 80);
    QVERIFY(grid_->isColumnHidden(1));
    QCOMPARE(grid_->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Situação"));
}

void tst_DBGrid::titleClickEmitsTheGridColumn()
{
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    showGrid();
    QSignalSpy clicks(grid_, &ui::DBGrid::titleClick);
    QHeaderView* header = grid_->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(clicks.count(), 1);
    // The signal carries the column index, which maps back to the listed field name.
    QCOMPARE(clicks.first().first().toInt(), 2);
    QCOMPARE(grid_->columnFieldName(clicks.first().first().toInt()), QStringLiteral("numero"));
}

void tst_DBGrid::drawHookSetsTextColour_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QColor>("colour");
    // The hook paints white for a selected cell of a focused grid and the status colour otherwise;
    // row 2 is the selected one because the query is moved to its last record, and without focus
    // it gets blue for E.
    QTest::newRow("pending, not selected") << 0 << true << QColor(Qt::black);
    QTest::newRow("cancelled, not selected") << 1 << true << QColor(Qt::red);
    QTest::newRow("carried out, selected, grid focused") << 2 << true << QColor(Qt::white);
    QTest::newRow("carried out, selected, grid not focused") << 2 << false << QColor(Qt::blue);
}

void tst_DBGrid::drawHookSetsTextColour()
{
    QFETCH(int, row);
    QFETCH(bool, focused);
    QFETCH(QColor, colour);
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    grid_->setDrawColumnCell([this](int r, int, bool selectedAndFocused, QStyleOptionViewItem& option) {
        const QColor text = selectedAndFocused
                                ? Qt::white
                                : statusColour(grid_->valueAt(r, QStringLiteral("CARACTER")).toString());
        option.palette.setColor(QPalette::Text, text);
    });
    auto* other = new QLineEdit(window_.get());
    window_->layout()->addWidget(other);
    showGrid();
    data_->query().last();
    (focused ? static_cast<QWidget*>(grid_) : other)->setFocus();

    // The returned option carries what the hook set for that cell, so colours and selection can be
    // checked without painting.
    const QStyleOptionViewItem option = grid_->cellOption(row, 0);

    QCOMPARE(option.palette.color(QPalette::Text), colour);
    // Selected cells are drawn with the same colour.
    QCOMPARE(option.palette.color(QPalette::HighlightedText), colour);
    QCOMPARE(bool(option.state & QStyle::State_Selected), row == 2);
}

void tst_DBGrid::drawHookRunsWhilePainting()
{
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    QSet<int> rows;
    QSet<int> columns;
    grid_->setDrawColumnCell([&](int row, int column, bool, QStyleOptionViewItem&) {
        rows.insert(row);
        columns.insert(column);
    });
    showGrid();
    // grab() renders the grid, which calls the hook for each painted cell.
    grid_->grab();
    QCOMPARE(rows, (QSet<int>{0, 1, 2}));
    // The hidden column is not drawn.
    QCOMPARE(columns, (QSet<int>{0, 2}));
}

void tst_DBGrid::currentRowFollowsTheQuery()
{
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    QCOMPARE(grid_->currentIndex().row(), 0);
    data_->query().next();
    QCOMPARE(grid_->currentIndex().row(), 1);
    data_->query().last();
    QCOMPARE(grid_->currentIndex().row(), 2);
    // After a close and open the current index returns to row 0, the query's first record.
    data_->query().close();
    data_->query().open();
    QCOMPARE(grid_->currentIndex().row(), 0);
}

void tst_DBGrid::movingInTheGridMovesTheQuery()
{
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    showGrid();
    grid_->setFocus();
    grid_->setCurrentIndex(grid_->model()->index(2, 0));
    // recNo counts from 1, so grid row 2 is record 3.
    QCOMPARE(data_->query().recNo(), 3);
    QTest::keyClick(grid_, Qt::Key_Up);
    QCOMPARE(data_->query().recNo(), 2);
    QCOMPARE(data_->query().fieldByName(QStringLiteral("CARACTER")).asString(), QStringLiteral("C"));
}

void tst_DBGrid::readOnlyGridEditsNothing()
{
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    const QModelIndex cell = grid_->model()->index(0, 0);
    // The read-only third column is never editable, and setReadOnly on the grid then removes
    // editing from every cell and makes setData fail.
    QVERIFY(grid_->model()->flags(cell) & Qt::ItemIsEditable);
    QVERIFY(!(grid_->model()->flags(grid_->model()->index(0, 2)) & Qt::ItemIsEditable));
    grid_->setReadOnly(true);
    QVERIFY(grid_->isReadOnly());
    QVERIFY(!(grid_->model()->flags(cell) & Qt::ItemIsEditable));
    QVERIFY(!grid_->model()->setData(cell, QStringLiteral("X")));
    showGrid();
    grid_->setFocus();
    // Typing on the read-only grid opens no editor and leaves the query in Browse.
    QTest::keyClicks(grid_, QStringLiteral("X"));
    QCOMPARE(data_->query().state(), db::DatasetState::Browse);
}

void tst_DBGrid::typingInAnEditableGridEditsTheRow()
{
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    showGrid();
    grid_->setFocus();
    grid_->setCurrentIndex(grid_->model()->index(1, 0));

    // The first key opens an in-place editor, which then holds the focus.
    QTest::keyClicks(grid_, QStringLiteral("Z"));
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid_);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits from a queued call once the key is processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

    QCOMPARE(data_->query().state(), db::DatasetState::Edit);
    QCOMPARE(data_->query().recNo(), 2);
    QCOMPARE(data_->query().fieldByName(QStringLiteral("CARACTER")).asString(), QStringLiteral("Z"));
    data_->save();
    QCOMPARE(data_->stored(QStringLiteral("CARACTER"), 2).toString(), QStringLiteral("Z"));
}

void tst_DBGrid::rowMultiSelection()
{
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    grid_->setMultiSelect(true);
    showGrid();
    const auto click = [this](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, modifiers,
                          grid_->visualRect(grid_->model()->index(row, 0)).center());
    };
    click(0, {});
    click(2, Qt::ControlModifier);
    // Ctrl-click adds row 2 to row 0 and moves the query to it; a plain click then replaces the
    // whole selection.
    QCOMPARE(grid_->selectedRows(), (QList<int>{0, 2}));
    QCOMPARE(data_->query().recNo(), 3);
    click(1, {});
    QCOMPARE(grid_->selectedRows(), QList<int>{1});
}

void tst_DBGrid::doubleClickSignal()
{
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    grid_->setReadOnly(true);
    showGrid();
    QSignalSpy doubleClicks(grid_, &ui::DBGrid::dblClick);
    QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {},
                       grid_->visualRect(grid_->model()->index(1, 0)).center());
    QCOMPARE(doubleClicks.count(), 1);
    // The double click also makes its row the query's current record.
    QCOMPARE(data_->query().recNo(), 2);
}

void tst_DBGrid::enterWalksVisibleColumns()
{
    grid_->setColumns(listColumns());
    grid_->setDataSource(&data_->source());
    grid_->setReadOnly(true);
    new ui::EnterAsTab(window_.get());
    showGrid();
    grid_->setFocus();
    QList<int> columns;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(grid_, Qt::Key_Return);
        columns << grid_->selectedIndex();
    }
    // Starting on column 0, Return skips hidden column 1 to reach 2, then wraps to 0 on the same
    // row, so the read-only grid leaves the query on record 1.
    QCOMPARE(columns, (QList<int>{2, 0, 2}));
    QCOMPARE(grid_->selectedFieldName(), QStringLiteral("numero"));
    QCOMPARE(data_->query().recNo(), 1);
}

void tst_DBGrid::followsTheDataSourcesQuery()
{
    grid_->setDataSource(&data_->source());
    showGrid();
    QCOMPARE(grid_->query(), &data_->query());
    db::Query other;
    // The grid follows the data source when its data set is swapped, showing no rows for the query
    // that was never opened, and three again once the fixture query is set back.
    data_->source().setDataSet(&other);
    QCOMPARE(grid_->query(), &other);
    QCOMPARE(grid_->model()->rowCount(), 0);
    data_->source().setDataSet(&data_->query());
    QCOMPARE(grid_->model()->rowCount(), 3);
}

QTEST_MAIN(tst_DBGrid)
#include "tst_DBGrid.moc"
