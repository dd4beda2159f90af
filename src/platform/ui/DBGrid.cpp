/*
 * Wires a QTableView to a query through two models: a DatasetModel reads the query's rows and a
 * GridModel on top of it maps them to the column list, with a GridDelegate drawing the cells. The
 * current row is kept in step both ways: the dataset's currentRowChanged moves the view through
 * showDatasetRow, and currentChanged moves the dataset. The m_syncing and m_removing flags stop
 * that move from echoing back or running during row removal. Each model reset lays the columns out
 * again, reads enough rows to fill the viewport and reselects the dataset's current row. Query
 * calls that can fail go through runGuarded, and a false result leaves the cursor or the current
 * row where it was.
 */
#include "platform/ui/DBGrid.h"

#include "platform/db/DataSource.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/Guard.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <stdexcept>

namespace ui {

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), m_dataset(new db::DatasetModel(this)), m_grid(new GridModel(this)),
      m_delegate(new GridDelegate(this))
{
    // The view only sees grid columns; rows and the current row come from the dataset model below.
    m_grid->setSourceModel(m_dataset);
    setModel(m_grid);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // These triggers must match the editable case in setReadOnly.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Row height is the font height plus 6 pixels; fillViewport divides the viewport height by
    // this value.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit titleClick(section); });
    // After a reset (new query, reopened query or new column list) the order matters: columns are
    // laid out first, rows are then read to fill the view, and only then is the dataset's row
    // selected, because showDatasetRow ignores a row that has not been read.
    connect(m_grid, &QAbstractItemModel::modelReset, this, [this] {
        applyLayout();
        fillViewport();
        showDatasetRow(m_dataset->currentRow());
    });
    connect(m_dataset, &db::DatasetModel::currentRowChanged, this, &DBGrid::showDatasetRow);
    // The scroll bar dragged to the bottom of a windowed list reaches the last rows at once, as
    // Ctrl+End does, rather than a batch of rows each time it gets there.
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int value) {
        if (value == verticalScrollBar()->maximum() && readsFromEnd())
            runGuarded(this, [this] { query()->jumpToLast(); });
    });
    // A failed row read inside the model arrives as a message and is wrapped in an exception so it
    // goes to the same handler as other errors.
    connect(m_dataset, &db::DatasetModel::fetchFailed, this, [this](const QString& message) {
        ExceptionHandler::handle(this, std::runtime_error(message.toStdString()));
    });
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(db::DataSource* source)
{
    // The old source's connection is dropped first, so only the current source can replace the
    // grid's query.
    disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection = connect(source, &db::DataSource::activeChanged, this, &DBGrid::followDataSource);
    // Runs now too, so a source that is already open is picked up; a null source clears the
    // model's query.
    followDataSource();
}

db::DataSource* DBGrid::dataSource() const
{
    // Null once the data source has been destroyed.
    return m_source.data();
}

void DBGrid::followDataSource()
{
    db::Query* query = m_source ? m_source->dataSet() : nullptr;
    // The model's query is set only when it differs, so a change signal that leaves the same query
    // in place causes no reset.
    if (query != m_dataset->query())
        m_dataset->setQuery(query);
}

void DBGrid::setQuery(db::Query* query)
{
    // Dropping the source stops its activeChanged from replacing this query later; it also clears
    // the model's query briefly before the new one is set.
    setDataSource(nullptr);
    m_dataset->setQuery(query);
}

db::Query* DBGrid::query() const
{
    return m_dataset->query();
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    m_grid->setColumns(columns);
}

QList<GridColumn> DBGrid::columns() const
{
    return m_grid->columns();
}

GridColumn DBGrid::column(int column) const
{
    return m_grid->column(column);
}

void DBGrid::setColumn(int column, const GridColumn& settings)
{
    QList<GridColumn> columns = m_grid->columns();
    // An out-of-range number is ignored, so this never adds a column, and with an empty list
    // (every field shown) it changes nothing.
    if (column < 0 || column >= columns.size())
        return;
    columns[column] = settings;
    // Setting the list may move the current cell, so the current column number is taken before and
    // set again after.
    const int current = selectedIndex();
    m_grid->setColumns(columns);
    setSelectedIndex(current);
}

QString DBGrid::columnFieldName(int column) const
{
    return m_grid->fieldName(column);
}

int DBGrid::columnOfField(const QString& fieldName) const
{
    return m_grid->columnOf(fieldName);
}

db::Field* DBGrid::columnField(int column) const
{
    db::Query* q = query();
    // Null when there is no query, it is closed, or it has no field of the column's name.
    return q && q->isActive() ? q->findField(columnFieldName(column)) : nullptr;
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_grid->setReadOnly(readOnly);
    // The editable triggers must match the constructor's.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

bool DBGrid::isReadOnly() const
{
    return m_readOnly;
}

void DBGrid::setMultiSelect(bool multiSelect)
{
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool DBGrid::isMultiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void DBGrid::setRowSelect(bool rowSelect)
{
    setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool DBGrid::isRowSelect() const
{
    return selectionBehavior() == QAbstractItemView::SelectRows;
}

QList<int> DBGrid::selectedRows() const
{
    QList<int> rows;
    // A row with several selected cells yields several indexes but is listed once; for example
    // cells (4,1), (2,0) and (4,2) give [2, 4].
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DBGrid::setColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, color);
    setPalette(palette);
}

QColor DBGrid::color() const
{
    return palette().color(QPalette::Base);
}

void DBGrid::setDrawColumnCell(DrawColumnCell hook)
{
    m_delegate->setDrawColumnCell(std::move(hook));
    // Repaints at once so the new hook applies without waiting for a data change.
    viewport()->update();
}

QStyleOptionViewItem DBGrid::cellOption(int row, int column) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = m_grid->index(row, column);
    // An index outside the grid returns the view's defaults with no cell state.
    if (!index.isValid())
        return option;
    option.rect = visualRect(index);
    if (selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    if (index == currentIndex() && hasFocus())
        option.state |= QStyle::State_HasFocus;
    // The delegate runs last, so the hook sees the selection and focus state set above.
    m_delegate->prepare(&option, index);
    return option;
}

QVariant DBGrid::valueAt(int row, const QString& fieldName) const
{
    db::Query* q = query();
    const db::Field* field = q && q->isActive() ? q->findField(fieldName) : nullptr;
    // The row is checked against rows read so far, not the query's total, so a row not fetched yet
    // gives null.
    if (!field || row < 0 || row >= m_dataset->rowCount())
        return {};
    try {
        return q->valueAt(row, field->index());
    } catch (const std::exception&) {
        return {}; // told by the model, which read the same row for the cell first
    }
}

int DBGrid::selectedIndex() const
{
    const QModelIndex current = currentIndex();
    // No current cell counts as column 0.
    return current.isValid() ? current.column() : 0;
}

void DBGrid::setSelectedIndex(int column)
{
    if (column < 0 || column >= m_grid->columnCount())
        return;
    // Without a current cell the dataset's row is used; a negative row leaves the grid unchanged.
    const int row = currentIndex().isValid() ? currentIndex().row() : m_dataset->currentRow();
    if (row >= 0)
        setCurrentIndex(m_grid->index(row, column));
}

QString DBGrid::selectedFieldName() const
{
    return columnFieldName(selectedIndex());
}

void DBGrid::applyLayout()
{
    QHeaderView* header = horizontalHeader();
    for (int i = 0; i < m_grid->columnCount(); ++i) {
        const GridColumn settings = m_grid->column(i);
        const db::Field* field = columnField(i);
        // A column whose field is missing (closed query or unknown name) stays shown; only its
        // settings can hide it.
        const bool hidden = !settings.visible || settings.width == 0 || (field && !field->visible());
        setColumnHidden(i, hidden);
        // Only a positive width is applied; a negative one keeps the header's size.
        if (settings.width > 0)
            header->resizeSection(i, settings.width);
    }
}

void DBGrid::showDatasetRow(int row)
{
    // Rows not read yet, or a grid with no columns, leave the view as it is.
    if (row < 0 || row >= m_grid->rowCount() || m_grid->columnCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    // Already on that row: the current column and selection are kept.
    if (current.isValid() && current.row() == row)
        return;
    const int column = current.isValid() ? current.column() : 0;
    // While set, currentChanged ignores this move, so the dataset is not moved back onto the row
    // it just reported.
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    // Selecting follows the current row as a click would (a multi-selection keeps its rows).
    selectionModel()->setCurrentIndex(
        m_grid->index(row, column),
        isMultiSelect() ? QItemSelectionModel::NoUpdate
                        : QItemSelectionModel::ClearAndSelect |
                              (isRowSelect() ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    scrollTo(currentIndex());
}

bool DBGrid::readsFromEnd() const
{
    const db::Query* q = query();
    // A windowed query (windowSize above 0) that can still fetch more has not reached its end.
    return q && q->isActive() && q->windowSize() > 0 && q->canFetchMore();
}

QModelIndex DBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    db::Query* q = query();
    if (action == MoveEnd && (modifiers & Qt::ControlModifier) && readsFromEnd()) {
        // A windowed list reads its last rows from the end, rather than a batch per key press.
        if (!runGuarded(this, [q] { q->jumpToLast(); }))
            return currentIndex();
    } else if (q && q->isActive() && q->windowSize() > 0 && !q->rowCountKnown() && !q->canFetchMore()) {
        // Rows read from the end and not counted yet: counted before the grid moves by number.
        if (!runGuarded(this, [q] { q->recordCount(); }))
            return currentIndex();
    }
    // Reached when no read was needed or it succeeded; the base class then moves over the rows the
    // model now has.
    return QTableView::moveCursor(action, modifiers);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base call runs first so the view updates its own state even when the dataset is not
    // moved.
    QTableView::currentChanged(current, previous);
    // Skipped while following the dataset, while rows are removed, and when only the column
    // changed.
    if (m_syncing || m_removing || !current.isValid() ||
        (previous.isValid() && previous.row() == current.row()))
        return;
    if (current.row() == m_dataset->currentRow())
        return;
    // When the dataset does not move, the view is put back on the dataset's current row.
    const bool moved = runGuarded(this, [&] { m_dataset->setCurrentRow(current.row()); });
    if (!moved)
        showDatasetRow(m_dataset->currentRow());
}

void DBGrid::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // The view moves its current index off the rows going away; the dataset is deleting or
    // cancelling its current row and decides itself which row is current afterwards (the grid
    // follows it then). Moving the dataset now would leave it one row further on, where a
    // cancelled delete brings back a row that is no longer the current one.
    const QScopedValueRollback<bool> removing(m_removing, true);
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void DBGrid::fillViewport()
{
    // max keeps a zero size from dividing by zero. Example: a 200-pixel viewport with 22-pixel
    // rows wants 200/22+1 = 10 rows; the extra one covers a partly shown last row.
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    const int wanted = viewport()->height() / rowHeight + 1;
    while (m_grid->rowCount() < wanted && m_grid->canFetchMore({})) {
        const int before = m_grid->rowCount();
        m_grid->fetchMore({});
        // A fetch that adds no rows ends the loop, so a model that reports more but delivers none
        // cannot spin.
        if (m_grid->rowCount() == before)
            break;
    }
}

void DBGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // A taller viewport may need rows that have not been read.
    fillViewport();
}

void DBGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // The viewport has its real size only once shown, so the rows needed are read again here.
    fillViewport();
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Emitted after the base class has handled the double click, which may have started an editor.
    emit dblClick();
}

} // namespace ui
