#pragma once

#include "platform/ui/GridColumn.h"
#include "platform/ui/GridDelegate.h"

#include <QList>
#include <QPointer>
#include <QTableView>

namespace db {
class DataSource;
class DatasetModel;
class Field;
class Query;
} // namespace db

namespace ui {

class GridModel;

// A grid over a query: one row per dataset row (read as the grid scrolls; on a windowed query,
// Ctrl+End and the scroll bar dragged to the bottom read the last rows at once), the columns of its
// column list (every field when the list is empty). Grid column numbers (titleClick, hooks,
// setColumnHidden, the model's header UserRole = field name) count the columns as shown by
// that list. The current row follows the query and moving in the grid moves the query.
//
// Owner drawing: the hook runs for each cell before the default drawing, with the dataset row,
// the grid column, whether the cell is selected while the grid has the focus, and the style
// option; setting option.palette's Text colour sets the cell's text colour:
//
//     grid->setDrawColumnCell([grid](int row, int, bool selectedAndFocused, QStyleOptionViewItem& o) {
//         const QString status = grid->valueAt(row, "SITUACAO").toString();
//         o.palette.setColor(QPalette::Text, selectedAndFocused ? Qt::white : colourOf(status));
//     });
class DBGrid final : public QTableView
{
    Q_OBJECT

public:
    using DrawColumnCell = GridDelegate::DrawColumnCell;

    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    // Either a data source (the grid follows the query the source is given) or a query.
    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setQuery(db::Query* query);
    db::Query* query() const;
    db::DatasetModel* datasetModel() const { return m_dataset; }
    GridModel* gridModel() const { return m_grid; }

    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const;
    // The settings of one column (defaults when the grid has no column list).
    GridColumn column(int column) const;
    // Replaces the settings of one column of the list.
    void setColumn(int column, const GridColumn& settings);
    QString columnFieldName(int column) const;
    // The grid column that shows the field, or -1.
    int columnOfField(const QString& fieldName) const;
    db::Field* columnField(int column) const;

    // A read-only grid edits nothing; an editable one edits the columns that are not read-only.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // Several rows may be selected (Ctrl and Shift with the mouse or the keys).
    void setMultiSelect(bool multiSelect);
    bool isMultiSelect() const;
    // The whole row is selected rather than one cell.
    void setRowSelect(bool rowSelect);
    bool isRowSelect() const;
    // Dataset rows (0-based) of the selection, ascending.
    QList<int> selectedRows() const;

    // Background colour of the grid's cells.
    void setColor(const QColor& color);
    QColor color() const;

    void setDrawColumnCell(DrawColumnCell hook);
    // The style option a cell is drawn with now: its selection and focus state, with the
    // owner-draw hook applied (for printing the grid as shown, and for tests).
    QStyleOptionViewItem cellOption(int row, int column) const;

    // The value of a field in a dataset row (0-based); null for an unknown field or row.
    QVariant valueAt(int row, const QString& fieldName) const;

    // The current column (Enter walks it to the right, wrapping).
    int selectedIndex() const;
    void setSelectedIndex(int column);
    QString selectedFieldName() const;

signals:
    void titleClick(int column);
    // A double click anywhere in the grid's cells area.
    void dblClick();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Reads rows until the visible area is filled, as the grid is laid out or the query reopens.
    void fillViewport();
    void followDataSource();
    void applyLayout();
    void showDatasetRow(int row);
    // A windowed query whose end is not known yet: Ctrl+End and the scroll bar's bottom read the
    // last rows from the end.
    bool readsFromEnd() const;

    QPointer<db::DataSource> m_source;
    QMetaObject::Connection m_sourceConnection;
    db::DatasetModel* m_dataset;
    GridModel* m_grid;
    GridDelegate* m_delegate;
    bool m_readOnly = false;
    bool m_syncing = false;
    bool m_removing = false;
};

} // namespace ui
