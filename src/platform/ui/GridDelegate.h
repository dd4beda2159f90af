#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace ui {

class DBGrid;

// Draws and edits the cells of a DBGrid: lets the grid's owner-draw hook adjust each cell before
// the default drawing, and commits edited values through the guard.
class GridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using DrawColumnCell =
        std::function<void(int row, int column, bool selectedAndFocused, QStyleOptionViewItem& option)>;

    explicit GridDelegate(DBGrid* grid);

    void setDrawColumnCell(DrawColumnCell hook) { m_hook = std::move(hook); }
    const DrawColumnCell& drawColumnCell() const { return m_hook; }

    // Fills option for the cell as painting does (the hook included).
    void prepare(QStyleOptionViewItem* option, const QModelIndex& index) const
    {
        initStyleOption(option, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    DBGrid* m_grid;
    DrawColumnCell m_hook;
};

} // namespace ui
