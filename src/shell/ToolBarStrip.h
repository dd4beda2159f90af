#pragma once

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QToolButton;

// The white tool bar strip along the top edge of the library's windows: a 5-pixel top margin,
// a row of flat buttons with bold navy captions (they take no focus, so the field being typed
// in keeps it) and a rule along the bottom.
class ToolBarStrip final : public QFrame
{
    Q_OBJECT
public:
    explicit ToolBarStrip(QWidget* parent, int height = 37);

    QToolButton* addButton(const QString& objectName, const QString& caption, const QString& hint, int width,
                           int height = 26);
    // A divider of the given width between buttons.
    QWidget* addSeparator(const QString& objectName, int width = 8);

private:
    QHBoxLayout* m_buttons;
};
