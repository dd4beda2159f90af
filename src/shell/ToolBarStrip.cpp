/*
 * Builds the strip as a vertical column: a row widget whose horizontal layout holds the buttons
 * and separators, a stretch, and a sunken 3-pixel rule at the bottom. addButton and addSeparator
 * both insert just before the row's trailing stretch. Items therefore line up from the left in the
 * order they were added.
 */
#include "shell/ToolBarStrip.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

ToolBarStrip::ToolBarStrip(QWidget* parent, int height) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    setFixedHeight(height);
    setAutoFillBackground(true);
    // Filling the background with a white Window colour paints the strip white, whatever the
    // parent shows behind it.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 5, 0, 0); // Panel_TopToolBar
    column->setSpacing(0);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("ToolBar1"));
    m_buttons = new QHBoxLayout(row);
    m_buttons->setContentsMargins(1, 0, 0, 0); // Panel_Separator_1
    m_buttons->setSpacing(0);
    m_buttons->addStretch(); // buttons go before it, from the left
    column->addWidget(row);
    // This stretch pushes the rule down to the bottom of the fixed height.
    column->addStretch();
    auto* rule = new QFrame(this); // Bevel_Panel
    rule->setObjectName(QStringLiteral("Bevel_Panel"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setFixedHeight(3);
    column->addWidget(rule);
}

QToolButton* ToolBarStrip::addButton(const QString& objectName, const QString& caption, const QString& hint,
                                     int width, int height)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(width, height);
    button->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"
                                         "QToolButton:disabled { color: gray; }"));
    // count() - 1 is the position of the trailing stretch. For example, with two buttons already
    // added, count is 3 and the new button goes at index 2: after them and before the stretch.
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

QWidget* ToolBarStrip::addSeparator(const QString& objectName, int width)
{
    auto* gap = new QWidget(this);
    gap->setObjectName(objectName);
    gap->setFixedWidth(width);
    // Separators are placed the same way as buttons, so a divider falls between the button added
    // before it and the one added after it.
    m_buttons->insertWidget(m_buttons->count() - 1, gap);
    return gap;
}
