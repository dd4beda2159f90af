/*
 * Makes Enter act as Tab within one form by watching key presses application-wide. eventFilter
 * takes an Enter with no modifier other than Shift or keypad, aimed at the focused control inside
 * the form, and hands it to handleEnter. There a grid moves its current cell to the next visible
 * column, multi-line editors keep the Enter, and any other control gets a Tab. When the Enter must
 * still reach its control, passOn resends it with m_passing marking it, so the filter lets it
 * through to that control and stops its propagation elsewhere.
 */
#include "platform/ui/EnterAsTab.h"

#include "platform/ui/Guard.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTextEdit>

namespace ui {

namespace {

bool isEnter(const QKeyEvent* key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Alt+Enter and Ctrl+Enter are commands (shortcuts), not the Enter that moves the focus.
    return (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
}

} // namespace

EnterAsTab::EnterAsTab(QWidget* form) : QObject(form), m_form(form)
{
    // Keys go to the focused control first; an application filter lets the form see them before.
    qApp->installEventFilter(this);
}

EnterAsTab::~EnterAsTab()
{
    if (QCoreApplication::instance())
        qApp->removeEventFilter(this);
}

bool EnterAsTab::inForm(const QWidget* widget) const
{
    return m_form && widget && (widget == m_form || m_form->isAncestorOf(widget));
}

QTableView* EnterAsTab::gridOf(QWidget* widget, const QWidget* form)
{
    // Finds the grid of an open cell editor too; the walk stops at the form or a window, so a grid
    // above the form is never found.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* grid = qobject_cast<QTableView*>(w))
            return grid;
        if (w == form || w->isWindow())
            break;
    }
    return nullptr;
}

bool EnterAsTab::isMultiLine(const QWidget* widget)
{
    return qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

void EnterAsTab::selectNextColumn(QTableView* grid)
{
    const QAbstractItemModel* model = grid->model();
    // An empty model has no cell to move to.
    if (!model || model->rowCount() == 0)
        return;
    const QHeaderView* header = grid->horizontalHeader();
    QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    // -1 when there is no current cell, so the scan picks the first visible column.
    const int currentVisual = current.isValid() ? header->visualIndex(current.column()) : -1;

    int first = -1;
    int next = -1;
    // Columns are scanned in their shown order, skipping hidden ones, and past the last the choice
    // wraps to the first; for example with visible visual columns 0, 2 and 3 and the cell at 3,
    // column 0 is chosen.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (grid->isColumnHidden(logical))
            continue;
        if (first < 0)
            first = logical;
        if (visual > currentVisual) {
            next = logical;
            break;
        }
    }
    const int column = next >= 0 ? next : first;
    if (column < 0)
        return;
    grid->setCurrentIndex(model->index(row, column));
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The resent Enter passes only to its target; for any other watched object, such as its
    // parents during propagation, it is stopped.
    if (event == m_passing)
        return watched != m_passingTarget;
    if (!m_enabled || !isEnter(static_cast<QKeyEvent*>(event)))
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!inForm(target))
        return false;
    // The key is first delivered to the focused control; later deliveries are its propagation.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != target)
        return false;
    handleEnter(target, event);
    // The original Enter is consumed here; it reaches a control again only through passOn.
    event->accept();
    return true;
}

void EnterAsTab::handleEnter(QWidget* target, QEvent* event)
{
    runGuarded(target, [&] {
        if (QTableView* grid = gridOf(target, m_form)) {
            if (target == grid) {
                selectNextColumn(grid);
                // The grid also gets the Enter itself, after its cell has moved.
                passOn(target, event);
            } else {
                // An editor open in the grid: changing the current cell commits and closes it.
                selectNextColumn(grid);
            }
        } else if (isMultiLine(target)) {
            passOn(target, event);
        } else {
            // A synthetic Tab sent to the control moves the focus as the Tab key would.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &tab);
        }
    });
}

void EnterAsTab::passOn(QWidget* target, QEvent* event)
{
    // Both marks are restored when sendEvent returns, even if it throws.
    const QScopedValueRollback<QEvent*> passing(m_passing, event);
    const QScopedValueRollback<QWidget*> passingTarget(m_passingTarget, target);
    QCoreApplication::sendEvent(target, event);
}

} // namespace ui
