#pragma once

#include <QObject>
#include <QPointer>

class QEvent;
class QTableView;
class QWidget;

namespace ui {

// The Enter key of a form, as the forms of the system use it:
// - in a data grid (a QTableView, or an editor open in one) the grid's selected column moves one
//   to the right, from the last visible column back to the first; the key is then passed on to
//   the grid;
// - in a multi-line text (QTextEdit, QPlainTextEdit) Enter keeps its usual meaning;
// - anywhere else the key is swallowed and the focus moves to the next control in tab order.
// The form sees the key before its controls do. Create one per form, as a child of the form;
// setEnabled(false) switches it off for a form that wants Enter left alone.
class EnterAsTab final : public QObject
{
    Q_OBJECT

public:
    explicit EnterAsTab(QWidget* form);
    ~EnterAsTab() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Moves the grid's current column to the next visible column, wrapping from the last to the
    // first; the current row stays. Does nothing for an empty grid.
    static void selectNextColumn(QTableView* grid);

    // The grid that owns widget (the grid itself or an editor inside it), within form.
    static QTableView* gridOf(QWidget* widget, const QWidget* form);
    static bool isMultiLine(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inForm(const QWidget* widget) const;
    void handleEnter(QWidget* target, QEvent* event);
    void passOn(QWidget* target, QEvent* event);

    QPointer<QWidget> m_form;
    bool m_enabled = true;
    // The Enter being passed on to its control: that control gets it, its parents do not.
    QEvent* m_passing = nullptr;
    QWidget* m_passingTarget = nullptr;
};

} // namespace ui
