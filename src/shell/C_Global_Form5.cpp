/*
 * Lays out the common window frame. A vertical layout without margins or spacing holds the tool
 * bar strip on top and the Client widget below it, and Client's own layout receives the
 * descendants' controls.
 */
#include "shell/C_Global_Form5.h"

#include "shell/ToolBarStrip.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    resize(398, 210);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new ToolBarStrip(this, 37);
    layout->addWidget(Panel_ToolBar);
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    ClientLayout = new QVBoxLayout(Client);
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    ClientLayout->setSpacing(0);
    // Stretch 1 gives any extra height to Client rather than to the strip.
    layout->addWidget(Client, 1);
    // Centres using the 398 x 210 size set above.
    centreOnScreen();
}

void TF_Global_Form5::centreOnScreen()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
