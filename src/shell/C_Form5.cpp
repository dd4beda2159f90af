/*
 * Turns the framed window into a resizable, minimisable one with an exit button on the strip and
 * an Esc action in a context menu. The action forwards to the button, so both ways of leaving end
 * in B_SairClick.
 */
#include "shell/C_Form5.h"

#include "platform/ui/EnterAsTab.h"
#include "platform/ui/Guard.h"
#include "shell/ToolBarStrip.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    // Replaces the base flags, dropping the fixed-size hint the base sets and adding a minimise
    // box.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);

    B_Sair = Panel_ToolBar->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                      QStringLiteral("Fechar a tela"), 65);
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // Added to the form itself so Esc works while the menu is closed; a shortcut on an action that
    // lives only in a menu that is not shown would not fire.
    addAction(Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    ui::connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });
    ui::connect(B_Sair, &QToolButton::clicked, this, &TF_Single_Form5::B_SairClick);
    ui::connect(Sair1, &QAction::triggered, this, &TF_Single_Form5::Sair1Click);
    EnterAsTab = new ui::EnterAsTab(this);
}

void TF_Single_Form5::FormCreate()
{
    // Pending paints first, so the windows on screen are drawn before the descendant asks the
    // database. Only paints: the event loop is not run while the form is being made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    // Clicking emits the button's clicked signal, so Esc runs everything connected to it, not just
    // B_SairClick.
    B_Sair->click();
}
