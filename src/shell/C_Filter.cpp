/*
 * Builds a fixed-size OK/Cancel dialog with a tool bar strip holding both buttons, each wired to a
 * plain close(). setClientSize sizes the window and the strip together, and the dialog is centred
 * on the primary screen again at every show, so a size set after construction still ends centred.
 */
#include "shell/C_Filter.h"

#include "platform/ui/EnterAsTab.h"
#include "platform/ui/Guard.h"
#include "shell/ToolBarStrip.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

TFilter::TFilter(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Filter"));
    Panel_ToolBar = new ToolBarStrip(this, ToolBarHeight);
    B_OK = Panel_ToolBar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), 76, 25);
    B_Cancela =
        Panel_ToolBar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(), 76, 25);
    // Must come after the strip exists, because setClientSize resizes it.
    setClientSize(356, 148);

    ui::connect(B_OK, &QToolButton::clicked, this, &TFilter::B_OKClick);
    ui::connect(B_Cancela, &QToolButton::clicked, this, &TFilter::B_CancelaClick);
    EnterAsTab = new ui::EnterAsTab(this);
}

void TFilter::B_OKClick()
{
    close();
}

void TFilter::B_CancelaClick()
{
    close();
}

void TFilter::setClientSize(int width, int height)
{
    setFixedSize(width, height);
    Panel_ToolBar->setGeometry(0, 0, width, ToolBarHeight);
    centreOnScreen();
}

void TFilter::showEvent(QShowEvent* event)
{
    centreOnScreen();
    QDialog::showEvent(event);
}

void TFilter::centreOnScreen()
{
    // For example, an available area of 1920x1040 at the origin has centre (959,519), and a
    // 356x148 rect has centre (177,73), so the dialog moves to (782,446).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
