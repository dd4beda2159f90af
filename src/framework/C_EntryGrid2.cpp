/*
 * Base for a list window: a tool bar (new, change, delete, filter, print, exit) and a popup menu
 * whose actions press the matching buttons, with derived screens supplying MainTable, the grids
 * and the button handlers. On the caller's show, FormShow records the filter dataset's original
 * SQL, reads the permissions to set the buttons and opens MainTable; destruction closes it.
 * Filtering runs TF_FiltroGlobal on that original SQL, keeps the last criterion, order and extra
 * condition for the next time, and reopens the dataset only when the statement changed. An
 * application-wide event filter turns Enter into a move to the next control while this window is
 * active.
 */
#include "framework/C_EntryGrid2.h"

#include "framework/C_FiltroGlobal.h"
#include "framework/ColumnSort.h"
#include "framework/CommaText.h"
#include "framework/Permissoes.h"
#include "framework/U_Listagem.h"
#include "framework/U_Listagem5.h"
#include "platform/db/Query.h"
#include "platform/db/TemporaryQuery.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ToolBarStrip.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TF_EntryGrid2::TF_EntryGrid2(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    resize(630, 341);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new ToolBarStrip(this, 37);
    layout->addWidget(Panel_ToolBar);
    B_Novo = Panel_ToolBar->addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                      QStringLiteral("Cria um novo registro"), 67);
    B_Altera = Panel_ToolBar->addButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                                        QStringLiteral("Altera o registro corrente"), 67);
    B_Exclui = Panel_ToolBar->addButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                                        QStringLiteral("Exclui o registro corrente"), 67);
    Panel_ToolBar->addSeparator(QStringLiteral("ToolButton1"));
    B_Filtro = Panel_ToolBar->addButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"),
                                        QStringLiteral("Filtra os dados"), 67);
    B_Print = Panel_ToolBar->addButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                                       QStringLiteral("Imprime relatório de conferência"), 67);
    // Stays disabled here; a derived screen decides when printing is available.
    B_Print->setEnabled(false);
    Panel_ToolBar->addSeparator(QStringLiteral("ToolButton2"));
    B_Sair = Panel_ToolBar->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                      QStringLiteral("Fechar a tela"), 67);
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    layout->addWidget(Client, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Only actions with a shortcut are added to the window with a window context, so the
    // permissions item can be reached only through the menu.
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        return a;
    };
    Novo1 = item("Novo1", QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Altera1 = item("Altera1", QStringLiteral("&Altera"), QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = item("Exclui1", QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    PopupMenu1->addSeparator();
    Filtro1 = item("Filtro1", QStringLiteral("&Filtro"), QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = item("Imprime1", QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    Sair1 = item("Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4));
    PopupMenu1->addSeparator();
    Permisses1 = item("Permisses1", QStringLiteral("Permissões"), QKeySequence());
    setContextMenuPolicy(Qt::CustomContextMenu);
    ui::connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    // Each popup action presses its tool bar button through click(), which does nothing while that
    // button is disabled.
    ui::connect(B_Altera, &QToolButton::clicked, this, [this] { B_AlteraClick(); });
    ui::connect(B_Exclui, &QToolButton::clicked, this, [this] { B_ExcluiClick(); });
    ui::connect(B_Filtro, &QToolButton::clicked, this, [this] { B_FiltroClick(); });
    ui::connect(B_Print, &QToolButton::clicked, this, [this] { B_PrintClick(); });
    ui::connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    ui::connect(Novo1, &QAction::triggered, this, &TF_EntryGrid2::Novo1Click);
    ui::connect(Altera1, &QAction::triggered, this, &TF_EntryGrid2::Altera1Click);
    ui::connect(Exclui1, &QAction::triggered, this, &TF_EntryGrid2::Exclui1Click);
    ui::connect(Filtro1, &QAction::triggered, this, &TF_EntryGrid2::Filtro1Click);
    ui::connect(Imprime1, &QAction::triggered, this, &TF_EntryGrid2::Imprime1Click);
    ui::connect(Sair1, &QAction::triggered, this, &TF_EntryGrid2::Sair1Click);

    // The form sees every key first: Enter moves to the next control, whatever has the focus.
    qApp->installEventFilter(this);
    // Remembers that the filter was installed, so the destructor removes it.
    m_enterFilter = true;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TF_EntryGrid2::~TF_EntryGrid2()
{
    // Removed first, so no key event reaches an object that is being destroyed.
    if (m_enterFilter)
        qApp->removeEventFilter(this);
    // Guarded because an exception must not leave a destructor; called here, it reaches only this
    // class's FormDestroy.
    ui::runGuarded(this, [this] { FormDestroy(); });
}

void TF_EntryGrid2::FormCreate() {}

void TF_EntryGrid2::FormShow()
{
    // Without a filter dataset of its own, the screen filters MainTable.
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    // Read at each caller's show, before any filter has replaced the statement; it is the base
    // that every later filter and AtualizaValueFields build on.
    SQL_INICIAL_Filtro = MainTableFiltro ? MainTableFiltro->text() : QString();
    // Paints already asked for (the windows behind) are done before the database is asked. The
    // event loop is not run here: a close or a click would arrive in the middle of the show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    const Permissoes p = Permissoes::le();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
    B_Novo->setEnabled(!NO_Insert);
    // Changing stays available without the right to change: the button only changes its caption
    // and leads to viewing.
    B_Altera->setText(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    B_Exclui->setEnabled(!NO_Delete);
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    // A dataset the derived screen has already opened is not opened again.
    if (MainTable && !MainTable->isActive())
        MainTable->open();
}

void TF_EntryGrid2::FormDestroy()
{
    if (MainTable)
        MainTable->close();
}

void TF_EntryGrid2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A restore from the task bar shows the window again spontaneously: the screen is already
    // set up, and its statement may be filtered by now.
    if (event->spontaneous())
        return;
    ui::runGuarded(this, [this] { FormShow(); });
}

void TF_EntryGrid2::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

bool TF_EntryGrid2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Alt+Return is left alone because it is the shortcut of Altera1.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & Qt::AltModifier)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees keys of every window; only keys for widgets of this window, while it is
    // active, are taken.
    if (!widget || widget->window() != this || !isActiveWindow())
        return false;
    focusNextChild();
    // Returning true consumes the key, so the focused widget never gets Enter.
    return true;
}

void TF_EntryGrid2::keyPressEvent(QKeyEvent* event)
{
    // A dialog would reject itself on Esc; the key goes nowhere instead.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Does nothing here; a derived screen provides the change and delete actions.
void TF_EntryGrid2::B_AlteraClick() {}

void TF_EntryGrid2::B_ExcluiClick() {}

void TF_EntryGrid2::B_SairClick()
{
    close();
}

void TF_EntryGrid2::Novo1Click()
{
    B_Novo->click();
}

void TF_EntryGrid2::Altera1Click()
{
    B_Altera->click();
}

void TF_EntryGrid2::Exclui1Click()
{
    B_Exclui->click();
}

void TF_EntryGrid2::Filtro1Click()
{
    B_Filtro->click();
}

void TF_EntryGrid2::Imprime1Click()
{
    B_Print->click();
}

void TF_EntryGrid2::Sair1Click()
{
    B_Sair->click();
}

void TF_EntryGrid2::B_FiltroClick()
{
    // The visible dialog starts from the last extra condition, which only a hidden filter run
    // replaces.
    filtra(false, ULTIMA_CONDICAO_EXTRA);
}

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao)
{
    // Runs the filter without showing the dialog, for a derived screen that imposes its own
    // condition.
    filtra(true, Condicao);
}

void TF_EntryGrid2::filtra(bool oculto, const QString& condicao)
{
    const QString T = MainTableFiltro->text();
    QString R;
    QList<TF_FiltroGlobal::ParameterRow> parametros;
    QString criterio;
    QString ordenacao;
    QString extra;
    {
        // The dialog is scoped and its results copied out, so it is destroyed before the dataset
        // is reopened.
        TF_FiltroGlobal dialog(this);
        dialog.SQL_MAINTABLE = SQL_INICIAL_Filtro;
        dialog.MemoWhere->setPlainText(ULTIMO_CRITERIO_Filtro);
        dialog.CONDICAO_EXTRA = condicao;
        dialog.SetClassificacao(ULTIMO_ORDER_BY_Filtro);
        R = dialog.Filtro(MainTableFiltro, oculto);
        // Only the first ParametersCount rows hold parameters that are in use.
        parametros = dialog.ParametersValues.mid(0, dialog.ParametersCount);
        criterio = dialog.MemoWhere->toPlainText();
        ordenacao = dialog.Classificacao();
        extra = dialog.CONDICAO_EXTRA;
    }
    // A statement equal to the current one, ignoring case, leaves the criterion, the order and the
    // dataset as they are.
    if (R.compare(T, Qt::CaseInsensitive) == 0)
        return;
    ULTIMO_CRITERIO_Filtro = criterio;
    ULTIMO_ORDER_BY_Filtro = ordenacao;
    if (oculto)
        ULTIMA_CONDICAO_EXTRA = extra;
    ui::WaitCursor wait;
    MainTableFiltro->setSql({R});
    for (const TF_FiltroGlobal::ParameterRow& p : parametros) {
        // Parameters are matched by name, and a name the new statement lacks is skipped.
        if (db::Param* param = MainTableFiltro->findParam(p[TF_FiltroGlobal::ParamName].toString())) {
            param->setDataType(static_cast<db::FieldType>(p[TF_FiltroGlobal::ParamDataType].toInt()));
            param->setValue(p[TF_FiltroGlobal::ParamValue]);
        }
    }
    MainTableFiltro->open();
}

void TF_EntryGrid2::OnCliqueTitulo(ui::DBGrid* grid, int column)
{
    // Clicks on a grid without a query are ignored.
    if (!grid || !grid->query())
        return;
    OrdenaPorCampo(*grid->query(), grid->columnFieldName(column), true);
}

void TF_EntryGrid2::B_PrintClick()
{
    // Prints the first grid set, in this order: Grid, cxGridTV, cxGridBandTV; with none of them
    // set, nothing happens.
    if (Grid) {
        TF_Listagem listagem;
        listagem.CriaRelatorio(Grid);
        listagem.setTitulo(QStringLiteral("Listagem ") + windowTitle());
        listagem.Preview();
    } else if (cxGridTV) {
        TF_Listagem5 listagem;
        listagem.CriaRelatorioTableView(cxGridTV);
        listagem.setTitulo(QStringLiteral("Listagem ") + windowTitle());
        listagem.Preview();
    } else if (cxGridBandTV) {
        TF_Listagem5 listagem;
        listagem.CriaRelatorioBandedView(cxGridBandTV);
        listagem.setTitulo(QStringLiteral("Listagem ") + windowTitle());
        listagem.Preview();
    }
}

// Re-reads the current row from the database into the cached dataset without writing it back: with
// pChaveUnica "ID" the query is "SELECT * FROM ( <original SQL> ) WHERE ID = :pChaveUnica".
void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica)
{
    db::UpdateSql* update = MainTable->updateObject();
    const QStringList kept = update ? update->modifySql() : QStringList();
    struct Restore
    {
        db::UpdateSql* update;
        const QStringList& kept;
        // Puts the original modify statement back however the method ends, including on an empty
        // result or an exception.
        ~Restore()
        {
            if (update)
                update->setModifySql(kept);
        }
    } restore{update, kept};

    db::TemporaryQuery q({QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro + QStringLiteral(" )"),
                          QStringLiteral(" WHERE ") + pChaveUnica + QStringLiteral(" = :pChaveUnica")});
    // The subquery's parameters come first and :pChaveUnica last, so position i matches
    // MainTable's parameter i; the key parameter takes the current row's key value and type.
    for (int i = 0; i < q.paramCount(); ++i) {
        db::Param& p = q.param(i);
        if (p.name().compare(QStringLiteral("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            const db::Field& key = MainTable->fieldByName(pChaveUnica);
            p.setValue(key.value());
            p.setDataType(key.dataType());
        } else if (i < MainTable->paramCount()) {
            p.setValue(MainTable->param(i).value());
            p.setDataType(MainTable->param(i).dataType());
        }
    }
    q.open();
    // A row no longer found leaves the dataset as it is.
    if (q.isEmpty())
        return;
    if (update)
        update->setModifySql({QStringLiteral("UPDATE DUAL SET DUMMY = DUMMY")});
    MainTable->edit();
    // Fields are copied by position, up to the smaller field count; SELECT * over the same
    // statement gives the same column order.
    for (int i = 0; i < q.fieldCount() && i < MainTable->fieldCount(); ++i)
        MainTable->field(i)->setValue(q.field(i)->value());
    MainTable->applyUpdates();
    // Clears the cache so the refreshed row does not count as a pending change.
    MainTable->commitUpdates();
}
