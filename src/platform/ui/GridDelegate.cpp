/*
 * Adjusts how a DBGrid paints and commits its cells. The owner-draw hook runs inside the guard
 * after the standard style option is filled, and commits also run in the guard, so an exception
 * from the dataset goes to the exception handler and not to the view.
 */
#include "platform/ui/GridDelegate.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/Guard.h"

namespace ui {

GridDelegate::GridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_hook)
        return;
    const bool selectedAndFocused = (option->state & QStyle::State_Selected) && m_grid->hasFocus();
    const bool wasSet = option->palette.isBrushSet(QPalette::Active, QPalette::Text);
    const QColor before = option->palette.color(QPalette::Text);
    runGuarded(m_grid, [&] { m_hook(index.row(), index.column(), selectedAndFocused, *option); });
    // The colour the hook chose is the text colour in every state, selected rows included.
    const QColor after = option->palette.color(QPalette::Text);
    // wasSet also catches a hook that explicitly sets the same colour the cell already had.
    // Example: the text is black and the hook sets red, so Text and HighlightedText both become
    // red in the Active, Inactive and Disabled groups, and a selected cell keeps its red text.
    if (after != before || (!wasSet && option->palette.isBrushSet(QPalette::Active, QPalette::Text))) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option->palette.setColor(group, QPalette::Text, after);
            option->palette.setColor(group, QPalette::HighlightedText, after);
        }
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    runGuarded(m_grid, [&] { QStyledItemDelegate::setModelData(editor, model, index); });
}

} // namespace ui
