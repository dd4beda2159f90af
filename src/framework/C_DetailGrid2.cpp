/*
 * Base for a modal editor of one record of a query dataset the caller passes in. Each of four
 * entry points (new, change, delete, view) sets MainTable, prepares the row, shows the window
 * modally and, once it closes, cancels any row still left in insert or edit mode. Grava first runs
 * the focused edit's exit handling, then posts, applies the cached updates, runs OnCommit and
 * commits in one transaction; on failure it rolls back and puts the row back into edit mode. When
 * changes are not allowed, activation locks the buttons, menu items and grids and records their
 * earlier states, with the show handler as entry 0, until the next NovoRegistro. Every close
 * passes through FormClose, which offers to save pending changes.
 */
#include "framework/C_DetailGrid2.h"

#include "framework/Permissoes.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/i18n/FormTranslation.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/DatabaseRoutines.h"
#include "shell/ToolBarStrip.h"
#include "shell/U_Datamodule_Library.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TF_DetailGrid2::TF_DetailGrid2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    resize(535, 245);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tool bar is created before the buttons, which it lays out left to right in the order
    // they are added; the base's three come first.
    Panel_ToolBar = new ToolBarStrip(this, 37);
    layout->addWidget(Panel_ToolBar);
    B_Novo = Panel_ToolBar->addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                      QStringLiteral("Grava e insere um novo registro"), 76);
    B_Grava = Panel_ToolBar->addButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                                       QStringLiteral("Grava e fecha a tela"), 76);
    B_Sair = Panel_ToolBar->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                      QStringLiteral("Fechar a tela"), 76);
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    layout->addWidget(Client, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->addAction(QStringLiteral("&Novo"));
    Novo1->setObjectName(QStringLiteral("Novo1"));
    Novo1->setShortcut(QKeySequence(Qt::Key_Insert));
    Grava1 = PopupMenu1->addAction(QStringLiteral("&Grava"));
    Grava1->setObjectName(QStringLiteral("Grava1"));
    Grava1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    PopupMenu1->addSeparator();
    Sair1 = PopupMenu1->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Each action is also added to the dialog with a window context, so its shortcut works while
    // the editor is active, not only while the popup is open.
    for (QAction* action : {Novo1, Grava1, Sair1}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    ui::connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    // Its actions get shortcuts but are neither added to the dialog nor connected here; they take
    // effect once a derived editor attaches them.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Adiciona1 = PopupMenu2->addAction(QStringLiteral("&Adiciona"));
    Adiciona1->setObjectName(QStringLiteral("Adiciona1"));
    Adiciona1->setShortcut(QKeySequence(Qt::Key_Insert));
    Modifica1 = PopupMenu2->addAction(QStringLiteral("&Modifica"));
    Modifica1->setObjectName(QStringLiteral("Modifica1"));
    Modifica1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = PopupMenu2->addAction(QStringLiteral("&Exclui"));
    Exclui1->setObjectName(QStringLiteral("Exclui1"));
    Exclui1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));

    ui::connect(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
    ui::connect(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    ui::connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    // The menu actions press the tool bar buttons, so a derived editor that overrides a button
    // handler covers the shortcut too.
    ui::connect(Novo1, &QAction::triggered, this, &TF_DetailGrid2::Novo1Click);
    ui::connect(Grava1, &QAction::triggered, this, &TF_DetailGrid2::Grava1Click);
    ui::connect(Sair1, &QAction::triggered, this, &TF_DetailGrid2::Sair1Click);

    // Captions are keyed by object name, so the names set above must match; with no data module
    // the translation gets no dispatcher.
    siLang_F_DetailGrid2 = new i18n::FormTranslation(
        this, DataModule_Library ? DataModule_Library->siLangDispatcher_Main : nullptr);
    siLang_F_DetailGrid2->setObjectName(QStringLiteral("siLang_F_DetailGrid2"));
    siLang_F_DetailGrid2->add(QStringLiteral("Novo1"),
                              {QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")});
    siLang_F_DetailGrid2->add(QStringLiteral("Sair1"),
                              {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    siLang_F_DetailGrid2->add(
        QStringLiteral("Adiciona1"),
        {QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds")});
    siLang_F_DetailGrid2->add(QStringLiteral("Exclui1"), {QStringLiteral("&Exclui"), QStringLiteral("&Borra"),
                                                          QStringLiteral("&Delete")});
    siLang_F_DetailGrid2->add(QStringLiteral("Grava1"), {QStringLiteral("&Grava")});
    siLang_F_DetailGrid2->add(QStringLiteral("Modifica1"), {QStringLiteral("&Modifica")});

    EnterAsTab = new ui::EnterAsTab(this);
    // Set before FormCreate, so a lock taken later can detach this handler and put it back.
    OnShow = [this] { FormShow(); };
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A call from the constructor reaches only this class's FormCreate, even when a derived editor
    // overrides it.
    FormCreate();
}

TF_DetailGrid2::~TF_DetailGrid2() = default;

QToolButton* TF_DetailGrid2::adicionaBotao(const QString& objectName, const QString& caption,
                                           const QString& hint)
{
    // Uses the base buttons' width of 76, so added buttons line up with them.
    return Panel_ToolBar->addButton(objectName, caption, hint, 76);
}

QWidget* TF_DetailGrid2::adicionaSeparador(const QString& objectName)
{
    return Panel_ToolBar->addSeparator(objectName);
}

void TF_DetailGrid2::FormCreate()
{
    // Empty hooks let Grava and ExcluiRegistro call OnCommit without a derived editor setting it.
    OnCommit = [](bool) {};
    OnCancel = [] {};
    SavedObjectsCount = 0;
}

void TF_DetailGrid2::lePermissoes()
{
    // Only NovoRegistro and AlteraRegistro refresh these flags; deletion and viewing use what was
    // read last.
    const Permissoes p = Permissoes::le();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
}

bool TF_DetailGrid2::mostraEditor()
{
    // Callers ignore the result: what happened to the row is settled by Grava, Cancela or
    // cancelaLinhaPendente.
    return ui::showModal(this) == QDialog::Accepted;
}

void TF_DetailGrid2::cancelaLinhaPendente()
{
    // A window closed with no change to save leaves the row in insert or edit mode; this discards
    // it so the caller's dataset is browsable again.
    if (MainTable && MainTable->isEditing())
        MainTable->cancel();
}

void TF_DetailGrid2::desfazTransacao(db::Database* database) noexcept
{
    // Any failure is swallowed so the caller's rethrow of the original failure goes ahead.
    try {
        if (database->inTransaction())
            database->rollback();
    } catch (...) {
    }
}

void TF_DetailGrid2::NovoRegistro(db::Query* MTable)
{
    lePermissoes();
    // The same editor object can be used again: this restores the controls that a view-only
    // AlteraRegistro locked on it before.
    desbloqueia();
    MainTable = MTable;
    // A new record is never locked, even when NO_Update is set.
    SaveObjectsNow = false;
    Novo();
    mostraEditor();
    cancelaLinhaPendente();
}

void TF_DetailGrid2::AlteraRegistro(db::Query* MTable)
{
    MainTable = MTable;
    lePermissoes();
    // A lock from an earlier call detached the show handler; putting it back here lets the first
    // field get the focus again while the controls stay locked.
    if (!OnShow && SavedObjectsCount > 0)
        OnShow = SavedOnShow;
    // When changes are not allowed, the next activation (FormActivate) locks the controls, so the
    // record can only be viewed.
    SaveObjectsNow = NO_Update;
    Altera();
    mostraEditor();
    cancelaLinhaPendente();
}

void TF_DetailGrid2::ExcluiRegistro(db::Query* MTable)
{
    // No permission is checked here; NO_Delete is left to the caller.
    if (ui::prompter().message(QStringLiteral("Deseja excluir registro?"), ui::Prompter::Icon::Confirmation,
                               ui::Prompter::Buttons::YesNo) != ui::Prompter::Button::Yes)
        return;
    MainTable = MTable;
    db::Database* database = MainTable->database();
    // A transaction already open on the connection is used as it is and committed together with
    // the deletion.
    if (!database->inTransaction())
        database->startTransaction();
    try {
        MainTable->deleteRecord();
        MainTable->applyUpdates();
        if (OnCommit)
            OnCommit(true);
        if (database->inTransaction())
            database->commit();
    } catch (...) {
        // Cancela takes the deletion back out of the dataset's cache, so the row reappears before
        // the failure reaches the caller.
        desfazTransacao(database);
        Cancela();
        throw;
    }
    // The cache is cleared only after the commit succeeded, so a failed commit still leaves the
    // deletion there for Cancela.
    MainTable->commitUpdates();
}

void TF_DetailGrid2::ConsultaRegistro(db::Query* MTable)
{
    MainTable = MTable;
    // Viewing puts the row into neither insert nor edit mode and keeps only the exit controls
    // active.
    for (QToolButton* b : {B_Grava, B_Novo})
        b->setEnabled(false);
    for (QAction* a : {Grava1, Novo1})
        a->setEnabled(false);
    mostraEditor();
    // Re-enabled unconditionally, whatever state they had before.
    for (QToolButton* b : {B_Grava, B_Novo})
        b->setEnabled(true);
    for (QAction* a : {Grava1, Novo1})
        a->setEnabled(true);
}

void TF_DetailGrid2::Novo()
{
    MainTable->insert();
}

void TF_DetailGrid2::Altera()
{
    // Checking first lets Grava call this after a failed post that left the row in edit mode.
    if (!MainTable->isEditing())
        MainTable->edit();
}

void TF_DetailGrid2::Grava()
{
    // Runs before the transaction starts, so text the field cannot take stops the save with
    // nothing started or rolled back.
    ExecutaOnExit();
    db::Database* database = MainTable->database();
    if (!database->inTransaction())
        database->startTransaction();
    try {
        MainTable->post();
        MainTable->applyUpdates();
        if (OnCommit)
            OnCommit(false);
        if (database->inTransaction())
            database->commit();
    } catch (...) {
        desfazTransacao(database);
        // The row goes back into edit mode so the user can correct it and save again.
        Altera();
        throw;
    }
    MainTable->commitUpdates();
}

void TF_DetailGrid2::Cancela()
{
    if (MainTable->isEditing())
        MainTable->cancel();
    // Also drops changes already posted to the cache but not yet applied, such as a deletion.
    MainTable->cancelUpdates();
}

void TF_DetailGrid2::ExecutaOnExit()
{
    auto* edit = qobject_cast<ui::DBEdit*>(QApplication::focusWidget());
    if (!edit)
        return;
    // Detached so that the clearFocus below does not fire the handler; it is then called exactly
    // once, explicitly.
    const ui::DBEdit::ExitHandler handler = edit->detachOnExit();
    struct Restore
    {
        ui::DBEdit* edit;
        const ui::DBEdit::ExitHandler& handler;
        // Runs however the method ends, including when updateRecord or the handler throws, so the
        // handler always goes back on the edit. It holds the handler by reference, which is valid
        // because restore is declared after it and destroyed first.
        ~Restore()
        {
            edit->setOnExit(handler);
            if (edit->isEnabled() && edit->isVisible() && edit->focusPolicy() != Qt::NoFocus)
                edit->setFocus(Qt::OtherFocusReason);
        }
    } restore{edit, handler};
    edit->updateRecord(); // a value the field cannot take stops the save here
    edit->clearFocus();   // losing the focus writes the typed text into the field
    if (handler)
        handler(edit);
}

void TF_DetailGrid2::FormShow()
{
    try {
        if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->focusPolicy() != Qt::NoFocus)
            FirstTabField->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        // Focusing the first field never stops the editor from showing.
    }
}

void TF_DetailGrid2::FormActivate()
{
    // Only the first activation after AlteraRegistro locks, because bloqueia clears the flag.
    if (SaveObjectsNow)
        bloqueia();
}

void TF_DetailGrid2::bloqueia()
{
    raise();
    // A second lock keeps the first record, so a later NovoRegistro restores the states the
    // controls had before any lock.
    if (SavedObjectsCount == 0) {
        SavedOnShow = OnShow;
        SavedObjects.clear();
        SavedObjects.append(TSavedObject{}); // entry 0: the show handler
        SavedObjectsCount = 1;
    }
    // Only the first lock records states: a repeated lock finds B_Novo already disabled, and
    // recording that would make desbloqueia leave it disabled.
    const bool recording = SavedObjects.size() == 1;
    OnShow = nullptr;
    // findChildren searches recursively, so the menus' actions are found through the menus that
    // own them.
    for (QObject* component : findChildren<QObject*>()) {
        // The form's own components have names; a widget's internal parts do not count.
        const QString name = component->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        TSavedObject entry;
        entry.SavedObject = component;
        if (auto* button = qobject_cast<QToolButton*>(component)) {
            // The exit button and its menu item stay enabled so a locked editor can still be
            // closed.
            if (button == B_Sair)
                continue;
            entry.SavedClass = QStringLiteral("TSpeedButton");
            entry.Enabled = button->isEnabled();
            button->setEnabled(false);
        } else if (auto* action = qobject_cast<QAction*>(component)) {
            if (action == Sair1 || action->isSeparator() || action->menu())
                continue;
            entry.SavedClass = QStringLiteral("TMenuItem");
            entry.Enabled = action->isEnabled();
            action->setEnabled(false);
        } else if (auto* grid = qobject_cast<ui::DBGrid*>(component)) {
            entry.SavedClass = QStringLiteral("TDBGrid");
            entry.ReadOnly = grid->isReadOnly();
            grid->setReadOnly(true);
        } else {
            continue;
        }
        if (recording) {
            SavedObjects.append(entry);
            ++SavedObjectsCount;
        }
    }
    SaveObjectsNow = false;
}

void TF_DetailGrid2::desbloqueia()
{
    // Both bounds are checked, although every path that changes the count changes the list with
    // it.
    for (int i = 0; i < SavedObjectsCount && i < SavedObjects.size(); ++i) {
        const TSavedObject& entry = SavedObjects.at(i);
        if (i == 0) {
            OnShow = SavedOnShow;
            continue;
        }
        // The QPointer is null once the control has been destroyed, and that entry is skipped.
        if (!entry.SavedObject)
            continue;
        if (entry.SavedClass == QLatin1String("TSpeedButton")) {
            if (auto* button = qobject_cast<QToolButton*>(entry.SavedObject))
                button->setEnabled(entry.Enabled);
        } else if (entry.SavedClass == QLatin1String("TMenuItem")) {
            if (auto* action = qobject_cast<QAction*>(entry.SavedObject))
                action->setEnabled(entry.Enabled);
        } else if (entry.SavedClass == QLatin1String("TDBGrid")) {
            if (auto* grid = qobject_cast<ui::DBGrid*>(entry.SavedObject))
                grid->setReadOnly(entry.ReadOnly);
        }
    }
    SavedObjects.clear();
    SavedObjectsCount = 0;
}

bool TF_DetailGrid2::FormClose()
{
    // No dataset, no right to change or no cached updates means there is nothing to save, so the
    // window simply closes.
    if (!MainTable || NO_Update || !MainTable->cachedUpdates())
        return true;
    // Text typed in the focused edit is a change, although the edit writes it into its field only
    // when it loses the focus; text the field cannot take is a change as well.
    bool digitado = false;
    if (auto* edit = qobject_cast<ui::DBEdit*>(QApplication::focusWidget()); edit && isAncestorOf(edit)) {
        try {
            edit->updateRecord();
        } catch (const std::exception&) {
            digitado = true;
        }
    }
    // RegistroAlterado covers a row changed in insert or edit mode that is not yet in the cache.
    if (!digitado && !MainTable->updatesPending() && !RegistroAlterado(MainTable))
        return true;
    switch (ui::prompter().message(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                   ui::Prompter::Icon::Confirmation, ui::Prompter::Buttons::YesNoCancel)) {
    case ui::Prompter::Button::Yes:
        // If Grava throws, closeEvent's guard reports the failure and the window stays open.
        Grava();
        return true;
    case ui::Prompter::Button::No:
        Cancela();
        return true;
    default:
        // Cancel, or the dialog closed otherwise, keeps the editor open.
        return false;
    }
}

void TF_DetailGrid2::B_NovoClick()
{
    // If the save throws, no new row is started.
    Grava();
    Novo();
    // Running the show handler again puts the focus back on the first field of the new row.
    if (OnShow)
        OnShow();
}

void TF_DetailGrid2::B_GravaClick()
{
    Grava();
    // Reached only after a successful save; the close still passes through FormClose.
    close();
}

void TF_DetailGrid2::B_SairClick()
{
    close();
}

void TF_DetailGrid2::Novo1Click()
{
    // click() does nothing on a disabled button, so the shortcut follows the button's state during
    // viewing or a lock.
    B_Novo->click();
}

void TF_DetailGrid2::Grava1Click()
{
    B_Grava->click();
}

void TF_DetailGrid2::Sair1Click()
{
    B_Sair->click();
}

void TF_DetailGrid2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the caller's show sets the editor up; a restore of the window does not.
    if (OnShow && !event->spontaneous())
        ui::runGuarded(this, [this] { OnShow(); });
}

void TF_DetailGrid2::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange also arrives when the window loses activation; only gaining it runs
    // FormActivate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ui::runGuarded(this, [this] { FormActivate(); });
}

void TF_DetailGrid2::closeEvent(QCloseEvent* event)
{
    bool allow = false;
    // A FormClose that throws counts as refusing the close.
    const bool finished = ui::runGuarded(this, [&] { allow = FormClose(); });
    if (!finished || !allow) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject(); the flag tells reject the check has already run, or it
    // would call close again.
    m_fechamentoConferido = true;
    QDialog::closeEvent(event);
    m_fechamentoConferido = false;
}

void TF_DetailGrid2::reject()
{
    // Every way of closing goes through the close check.
    if (m_fechamentoConferido)
        QDialog::reject();
    else
        close();
}
