#pragma once

#include "platform/ui/Guard.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QToolButton>

class QObject;
class QWidget;

// The commands of the lookup dialogs: the flat buttons of their tool bar and the menu items that
// give them their keys.

// A tool bar button: flat, text only, taking no focus, so that the control being typed in keeps it.
QToolButton* botaoDaBarra(QWidget* dono, const QString& legenda);

// Return and Enter (the keypad's), the two keys of "Enter".
QList<QKeySequence> teclasEnter();

// A menu item with its keys, acting where contexto says.
QAction* criaAcao(QObject* dono, const QString& legenda, const QList<QKeySequence>& teclas,
                  Qt::ShortcutContext contexto);

// The actions as the pop-up menu of controle: their keys act there as their contexts say.
void poeMenu(QWidget* controle, const QList<QAction*>& acoes);

// The tool bar's row, begun with "&OK" and "&Cancela" as the dialog's B_OK and B_Cancela; the
// dialog adds its own buttons and the stretch.
template <typename Dialogo> QHBoxLayout* criaBarraOKCancela(Dialogo* dialogo)
{
    auto* barra = new QHBoxLayout;
    dialogo->B_OK = botaoDaBarra(dialogo, QStringLiteral("&OK"));
    dialogo->B_Cancela = botaoDaBarra(dialogo, QStringLiteral("&Cancela"));
    barra->addWidget(dialogo->B_OK);
    barra->addWidget(dialogo->B_Cancela);
    return barra;
}

// Confirming and cancelling: the buttons B_OK and B_Cancela and the menu items M_OK and M_Cancela
// run the dialog's B_OKClick and B_CancelaClick.
template <typename Dialogo> void ligaOKCancela(Dialogo* dialogo)
{
    ui::connect(dialogo->B_OK, &QToolButton::clicked, dialogo, &Dialogo::B_OKClick);
    ui::connect(dialogo->B_Cancela, &QToolButton::clicked, dialogo, &Dialogo::B_CancelaClick);
    ui::connect(dialogo->M_OK, &QAction::triggered, dialogo, &Dialogo::B_OKClick);
    ui::connect(dialogo->M_Cancela, &QAction::triggered, dialogo, &Dialogo::B_CancelaClick);
}
