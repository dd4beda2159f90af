/*
 * Small factories for the lookup dialogs' commands: flat tool buttons, the two Enter keys, actions
 * with keys and a shortcut context, and attaching actions to a control.
 */
#include "lookup/ComandosPesquisa.h"

#include <QAction>
#include <QToolButton>
#include <QWidget>

QToolButton* botaoDaBarra(QWidget* dono, const QString& legenda)
{
    auto* botao = new QToolButton(dono);
    botao->setText(legenda);
    // The button takes no focus on click, so the edit being typed in keeps it.
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setAutoRaise(true);
    botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return botao;
}

QList<QKeySequence> teclasEnter()
{
    return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
}

QAction* criaAcao(QObject* dono, const QString& legenda, const QList<QKeySequence>& teclas,
                  Qt::ShortcutContext contexto)
{
    auto* acao = new QAction(legenda, dono);
    acao->setShortcuts(teclas);
    acao->setShortcutContext(contexto);
    return acao;
}

void poeMenu(QWidget* controle, const QList<QAction*>& acoes)
{
    controle->addActions(acoes);
    // Adding the actions also makes their widget-scoped keys work in this control.
    controle->setContextMenuPolicy(Qt::ActionsContextMenu);
}
