/*
 * Qt Test suite that drives a list screen built on TF_EntryGrid2 against a test database session,
 * checking toolbar and menu layout, permission-driven button states, the filter dialog's
 * statements, title-click sorting, printing, row refresh, Enter-key focus moves and closing during
 * a modal show. Each test function and data row gets a fresh LibrarySession holding one extra
 * warehouse row (code 90) and a fresh TF_Lista from init; cleanup tears them down again. Dialogs
 * are answered by ui::onNextModal callbacks queued before the click that opens them, because that
 * click blocks until the dialog closes. Expected rows are read straight from the database and
 * compared with what the screen's query yields.
 */
#include "framework/C_EntryGrid2.h"
#include "framework/C_FiltroGlobal.h"
#include "hostdb/Driver.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "support/LibrarySession.h"
#include "support/WindowEvents.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// The list's statement: a parameter and an ordering of its own, as the screens have them.
const QStringList Base = {QStringLiteral("SELECT CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, TERCEIROS"),
                          QStringLiteral("  FROM QORTA_MAT.ALMOXARIFADO"),
                          QStringLiteral(" WHERE CODIGO_EMPRESA = :EMPRESA"),
                          QStringLiteral(" ORDER BY CODIGO_ALMOXARIFADO")};
// Every line ends with CR LF, the last one included; GetSQLPrincipal and an untouched
// Q_Almox->text() are compared against this form rather than against the list.
const QString BaseText = Base.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
// Prefix of every statement the filter dialog builds: the base inside a derived table X, with one
// space after the parenthesis. The filter's where clause and order marker follow directly, with no
// line break before them. Title clicks use a different wrapper with no space, as titleClicks
// shows.
const QString Head = QStringLiteral("SELECT * FROM ( ") + BaseText + QStringLiteral(") X");
// Comment that precedes the ordering in built statements; a later title click keeps what comes
// before it and replaces what follows (see titleSortAfterAFilter_data).
const QString Marker = QStringLiteral("/* Clausula ORDER BY */");

// Builds a grid column from field, caption and pixel width; the other GridColumn members keep
// their defaults.
ui::GridColumn coluna(const QString& field, const QString& title, int width)
{
    ui::GridColumn c;
    c.fieldName = field;
    c.title = title;
    c.width = width;
    return c;
}

// A list screen over the warehouses of company 1, as the screens build on the base.
class TF_Lista final : public TF_EntryGrid2
{
public:
    // Wires the query, its cached update object, the data source and the grid, then hands the
    // query to the base as MainTable.
    TF_Lista()
    {
        setWindowTitle(QStringLiteral("Almoxarifados"));
        Q_Almox = new db::Query(this);
        Q_Almox->setDatabaseName(QStringLiteral("Data_Base"));
        Q_Almox->setSql(Base);
        // EMPRESA is set as a float, and several tests check that both value 1.0 and type Float
        // survive every rewrite of the statement.
        Q_Almox->paramByName(QStringLiteral("EMPRESA")).setAsFloat(1);
        Upd_Almox = new db::UpdateSql(this);
        Upd_Almox->setModifySql({QStringLiteral("UPDATE QORTA_MAT.ALMOXARIFADO SET NOME = :NOME"),
                                 QStringLiteral(" WHERE CODIGO_ALMOXARIFADO = :OLD_CODIGO_ALMOXARIFADO")});
        // Cached updates through Upd_Almox; atualizaValueFields checks that a refresh leaves its
        // modify statement unchanged and leaves no update pending.
        Q_Almox->setCachedUpdates(true);
        Q_Almox->setUpdateObject(Upd_Almox);
        DS_Almox = new db::DataSource(this);
        DS_Almox->setDataSet(Q_Almox);
        // Laid out in Client, the base's content area. The edits come before the grid, so focus
        // order is Edit1, Edit2, DBGrid1, which enterMovesToTheNextControl relies on.
        auto* layout = new QVBoxLayout(Client);
        Edit1 = new QLineEdit(Client);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit2 = new QLineEdit(Client);
        Edit2->setObjectName(QStringLiteral("Edit2"));
        DBGrid1 = new ui::DBGrid(Client);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setDataSource(DS_Almox);
        DBGrid1->setColumns({coluna(QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("Código"), 60),
                             coluna(QStringLiteral("NOME"), QStringLiteral("Nome"), 220),
                             coluna(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 60),
                             coluna(QStringLiteral("TERCEIROS"), QStringLiteral("Terceiros"), 60)});
        layout->addWidget(Edit1);
        layout->addWidget(Edit2);
        layout->addWidget(DBGrid1);
        // Title clicks go to the base's OnCliqueTitulo with this grid; that call is what rewrites
        // Q_Almox's ordering in the title-click tests.
        ui::connect(DBGrid1, &ui::DBGrid::titleClick, this,
                    [this](int column) { OnCliqueTitulo(DBGrid1, column); });
        // MainTable is assigned once the query holds its statement; permissions then sees this
        // query as MainTableFiltro and BaseText as GetSQLPrincipal.
        MainTable = Q_Almox;
        // A bare TF_EntryGrid2 leaves printing disabled (checked in layout), so this screen turns
        // it on.
        B_Print->setEnabled(true);
    }

    // The base step runs first, so the query is already set up when the hook runs;
    // closeDuringTheShow uses the hook to close the screen from inside the show.
    void FormShow() override
    {
        TF_EntryGrid2::FormShow();
        if (afterShowStep)
            afterShowStep();
    }

    // Runs at the end of the show step, as a derived screen's own step would.
    std::function<void()> afterShowStep;

    // Members created with this form or Client as Qt parent; the tests reach them directly.
    db::Query* Q_Almox = nullptr;
    db::UpdateSql* Upd_Almox = nullptr;
    db::DataSource* DS_Almox = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
};

// Item texts in row order; an empty list widget yields an empty list.
QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Walks the whole dataset from its first row, collecting field as strings, then moves back to the
// first row. The caller's current row is therefore lost; an empty dataset yields an empty list.
QStringList column(db::Query& q, const QString& field)
{
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.fieldByName(field).asString();
    q.first();
    return values;
}

} // namespace

// Each private slot is one test; a slot with a _data twin runs once per row added there.
class tst_EntryGrid2 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void permissions_data();
    void permissions();
    void cancelledFilterChangesNothing();
    void filterStatements_data();
    void filterStatements();
    void aplicaFiltro();
    void aplicaFiltroWithAFaultyCondition();
    void titleClicks();
    void titleSortAfterAFilter_data();
    void titleSortAfterAFilter();
    void classificaPorColuna_data();
    void classificaPorColuna();
    void imprime_data();
    void imprime();
    void atualizaValueFields_data();
    void atualizaValueFields();
    void enterMovesToTheNextControl_data();
    void enterMovesToTheNextControl();
    void restoreKeepsTheFilterBase_data();
    void restoreKeepsTheFilterBase();
    void closeDuringTheShow_data();
    void closeDuringTheShow();

private:
    void startSession(const QString& user);
    void showScreen();
    // Clicks "&Filtro"; action acts on the filter dialog while it is on screen.
    void filtra(const std::function<void(TF_FiltroGlobal&)>& action);
    void clickTitle(int column);
    QStringList nomes(const QString& orderBy) const;

    // Declared before m_lista, but startSession and cleanup reset the list first, so the screen
    // always goes before the session it works on.
    std::unique_ptr<LibrarySession> m_session;
    std::unique_ptr<TF_Lista> m_lista;
    // Texts of exceptions that reached the installed handler; tests expect it empty to show that
    // no error escaped the screen.
    QStringList m_handled;
};

// Drops the old list and then the old session, opens a new session as user, adds warehouse 90
// (company 1, TERCEIROS 1), routes handled exceptions into m_handled, and only then builds the
// screen, so the screen is created under this user's session.
void tst_EntryGrid2::startSession(const QString& user)
{
    m_lista.reset();
    m_session.reset();
    LibrarySession::Options options;
    options.user = user;
    m_session = std::make_unique<LibrarySession>(options);
    exec(m_session->db(),
         QStringLiteral(
             "INSERT INTO QORTA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, TERCEIROS, "
             "ATIVO) VALUES (90, 'Almoxarifado Teste', 1, 1, 1)"));
    // The handler records the text and swallows the error; the first argument, the object
    // involved, is ignored.
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& error) { m_handled << ui::ExceptionHandler::textOf(error); });
    m_lista = std::make_unique<TF_Lista>();
}

// ALMOX is the user that permissions_data shows with every right.
void tst_EntryGrid2::init()
{
    m_handled.clear();
    startSession(QStringLiteral("ALMOX"));
}

// Recording is switched off and cleared first so one test's statements never reach the next;
// queued modal actions are dropped before the list is destroyed, and the handler is reset before
// the session goes.
void tst_EntryGrid2::cleanup()
{
    hostdb::instruments::setRecordStatements(false);
    hostdb::instruments::clearReceivedStatements();
    ui::clearModalActions();
    m_lista.reset();
    ui::ExceptionHandler::reset();
    m_session.reset();
}

// Shows and activates the screen and waits for activation; the last check expects Q_Almox to be
// open once shown. Inside this helper a failed QVERIFY records the failure and returns from the
// helper only.
void tst_EntryGrid2::showScreen()
{
    m_lista->show();
    QApplication::setActiveWindow(m_lista.get());
    QVERIFY(QTest::qWaitForWindowActive(m_lista.get()));
    QVERIFY(m_lista->Q_Almox->isActive());
}

void tst_EntryGrid2::filtra(const std::function<void(TF_FiltroGlobal&)>& action)
{
    // Set by the callback so the caller can tell whether the dialog appeared at all.
    bool shown = false;
    // Queued before the click, since mouseClick does not return until the modal dialog closes.
    ui::onNextModal([&](QDialog* dialog) {
        shown = true;
        auto* filtro = qobject_cast<TF_FiltroGlobal*>(dialog);
        QVERIFY(filtro);
        action(*filtro);
        // If action left the dialog open, it is rejected here so the modal call can return.
        if (filtro->isVisible())
            filtro->reject();
    });
    QTest::mouseClick(m_lista->B_Filtro, Qt::LeftButton);
    // The flag proves the dialog appeared; zero pending actions proves the queued callback was
    // used and not left behind.
    QVERIFY(shown);
    QCOMPARE(ui::pendingModalActions(), 0);
}

// Clicks the centre of a header section inside the header's viewport. For example, if section 1
// starts at x 60 and is 220 wide, the click lands at x 170, half the header's height down.
void tst_EntryGrid2::clickTitle(int column)
{
    QHeaderView* header = m_lista->DBGrid1->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Names of company 1's warehouses read straight from the database; orderBy is appended as given,
// so it may include DESC.
QStringList tst_EntryGrid2::nomes(const QString& orderBy) const
{
    QStringList result;
    for (const QVariantList& row :
         rows(m_session->db(),
              QStringLiteral("SELECT NOME FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_EMPRESA = 1 ORDER BY ") +
                  orderBy))
        result << row.first().toString();
    return result;
}

void tst_EntryGrid2::layout()
{
    TF_Lista& l = *m_lista;
    // Fixed geometry of the screen and of each tool button.
    QCOMPARE(l.size(), QSize(630, 341));
    const QList<std::tuple<QToolButton*, QString, QString>> buttons = {
        {l.B_Novo, "&Novo", "Cria um novo registro"},
        {l.B_Altera, "&Altera", "Altera o registro corrente"},
        {l.B_Exclui, "&Exclui", "Exclui o registro corrente"},
        {l.B_Filtro, "&Filtro", "Filtra os dados"},
        {l.B_Print, "&Imprime", "Imprime relatório de conferência"},
        {l.B_Sair, "&Sair", "Fechar a tela"}};
    for (const auto& [button, caption, hint] : buttons) {
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->size(), QSize(67, 26));
    }
    // A bare base screen, to show that print stays disabled unless a derived screen enables it.
    TF_EntryGrid2 base;
    QVERIFY(!base.B_Print->isEnabled());
    const QList<std::tuple<QAction*, QString, QKeySequence>> items = {
        {l.Novo1, "&Novo", QKeySequence(Qt::Key_Insert)},
        {l.Altera1, "&Altera", QKeySequence(Qt::ALT | Qt::Key_Return)},
        {l.Exclui1, "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {l.Filtro1, "&Filtro", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {l.Imprime1, "&Imprime", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {l.Sair1, "&Sair", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {l.Permisses1, "Permissões", QKeySequence()}};
    for (const auto& [item, caption, key] : items) {
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->shortcut(), key);
    }
    // Counts every popup action, not only the seven items checked above.
    QCOMPARE(l.PopupMenu1->actions().size(), 10);
    // "&Sair" closes the screen.
    showScreen();
    // Clicking the exit button hides the shown screen.
    QTest::mouseClick(l.B_Sair, Qt::LeftButton);
    QVERIFY(!l.isVisible());
}

void tst_EntryGrid2::permissions_data()
{
    // altera holds the edit button's caption; it reads &Visualiza exactly when updates are denied,
    // which permissions maps to NO_Update.
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("novo");
    QTest::addColumn<QString>("altera");
    QTest::addColumn<bool>("exclui");

    QTest::newRow("everything allowed") << "ALMOX" << true << "&Altera" << true;
    QTest::newRow("nothing allowed") << "CONSULTA" << false << "&Visualiza" << false;
    // OPERADOR may insert and update but not delete.
    QTest::newRow("no delete, nulls allow") << "OPERADOR" << true << "&Altera" << false;
}

void tst_EntryGrid2::permissions()
{
    QFETCH(QString, user);
    QFETCH(bool, novo);
    QFETCH(QString, altera);
    QFETCH(bool, exclui);

    // A new session and screen for this row's user replace the ones init built.
    startSession(user);
    showScreen();
    TF_Lista& l = *m_lista;
    QCOMPARE(l.NO_Insert, !novo);
    QCOMPARE(l.NO_Update, altera == QLatin1String("&Visualiza"));
    QCOMPARE(l.NO_Delete, !exclui);
    QCOMPARE(l.B_Novo->isEnabled(), novo);
    QCOMPARE(l.Novo1->isEnabled(), novo);
    QCOMPARE(l.B_Altera->text(), altera);
    // The edit button and menu item stay enabled for every user; with no update right only the
    // caption changes.
    QVERIFY(l.B_Altera->isEnabled());
    QVERIFY(l.Altera1->isEnabled());
    QCOMPARE(l.B_Exclui->isEnabled(), exclui);
    QCOMPARE(l.Exclui1->isEnabled(), exclui);
    QVERIFY(l.B_Filtro->isEnabled());
    QCOMPARE(l.MainTableFiltro, l.Q_Almox);
    QCOMPARE(l.GetSQLPrincipal(), BaseText);
    // Permission checks must not raise anything that reaches the handler.
    QCOMPARE(m_handled, QStringList());
}

void tst_EntryGrid2::cancelledFilterChangesNothing()
{
    showScreen();
    TF_Lista& l = *m_lista;
    // A first accepted filter, so there is a remembered criterion to protect.
    filtra([](TF_FiltroGlobal& f) {
        f.MemoWhere->setPlainText(QStringLiteral("\"TERCEIROS\" = 0"));
        f.B_OK->click();
    });
    const QString statement = l.Q_Almox->text();
    const QString criterio = l.ULTIMO_CRITERIO_Filtro;
    QCOMPARE(criterio, QStringLiteral("\"TERCEIROS\" = 0"));

    // Recording starts only now, so just the cancelled dialog's statements would be captured.
    hostdb::instruments::clearReceivedStatements();
    hostdb::instruments::setRecordStatements(true);
    filtra([](TF_FiltroGlobal& f) {
        // The dialog opens on the remembered criterion.
        QCOMPARE(f.MemoWhere->toPlainText(), QStringLiteral("\"TERCEIROS\" = 0"));
        f.MemoWhere->setPlainText(QStringLiteral("\"TERCEIROS\" = 1"));
        // Moves row 0 of the available fields into the ordering, a change the cancel must discard
        // along with the new criterion.
        f.ListFieldOrder->setCurrentRow(0);
        f.B_Adiciona->click();
        f.B_Cancela->click();
    });
    hostdb::instruments::setRecordStatements(false);
    // Cancelling sends no statement, and the text, open state and remembered values all stay as
    // before.
    QCOMPARE(hostdb::instruments::receivedStatements(), QStringList());
    QCOMPARE(l.Q_Almox->text(), statement);
    QVERIFY(l.Q_Almox->isActive());
    QCOMPARE(l.ULTIMO_CRITERIO_Filtro, criterio);
    QCOMPARE(l.ULTIMO_ORDER_BY_Filtro, QString());
    QCOMPARE(l.ULTIMA_CONDICAO_EXTRA, QString());
}

void tst_EntryGrid2::filterStatements_data()
{
    QTest::addColumn<QString>("criterio");
    // ordenarPor is empty when no ordering is chosen; orderBy is what ULTIMO_ORDER_BY_Filtro and
    // the reopened dialog hold.
    QTest::addColumn<QString>("ordenarPor"); // field added to "Classificar por"
    QTest::addColumn<bool>("decrescente");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("orderBy");       // remembered
    QTest::addColumn<QString>("expectedOrder"); // to read the expected rows

    // Even with nothing chosen the query is wrapped in Head, but gets neither where nor marker;
    // rows follow the base's own ORDER BY.
    QTest::newRow("empty criterion and ordering") << ""
                                                  << "" << false << Head << ""
                                                  << "CODIGO_ALMOXARIFADO";
    // A criterion alone gives a where clause with no marker.
    QTest::newRow("criterion") << "\"TERCEIROS\" = 1"
                               << "" << false << Head + " where (\"TERCEIROS\" = 1)"
                               << ""
                               << "CODIGO_ALMOXARIFADO";
    // A plain ordering is written unquoted after the marker and remembered as the bare field name.
    QTest::newRow("ordering") << ""
                              << "NOME" << false << Head + Marker + " order by NOME"
                              << "NOME"
                              << "NOME";
    // A descending ordering is written as the quoted field followed by desc, but remembered as one
    // quoted string, "NOME desc", which is also what Classificacao shows when the dialog reopens.
    QTest::newRow("criterion and descending ordering")
        << "\"NOME\" like 'A%'"
        << "NOME" << true << Head + " where (\"NOME\" like 'A%')" + Marker + " order by \"NOME\" desc"
        << "\"NOME desc\""
        << "NOME DESC";
}

void tst_EntryGrid2::filterStatements()
{
    QFETCH(QString, criterio);
    QFETCH(QString, ordenarPor);
    QFETCH(bool, decrescente);
    QFETCH(QString, statement);
    QFETCH(QString, orderBy);
    QFETCH(QString, expectedOrder);

    showScreen();
    TF_Lista& l = *m_lista;
    filtra([&](TF_FiltroGlobal& f) {
        f.MemoWhere->setPlainText(criterio);
        if (!ordenarPor.isEmpty()) {
            // Page 1 of the dialog holds the ordering lists. findItems(...).value(0) is a null
            // item when no entry matches.
            f.PageControl1->setCurrentIndex(1);
            f.ListFieldOrder->setCurrentItem(
                f.ListFieldOrder->findItems(ordenarPor, Qt::MatchExactly).value(0));
            f.CB_Decrescente->setChecked(decrescente);
            f.B_Adiciona->click();
        }
        f.B_OK->click();
    });
    QCOMPARE(m_handled, QStringList());
    db::Query& q = *l.Q_Almox;
    // The built statement gains a trailing CR LF like every query text.
    QCOMPARE(q.text(), statement + QStringLiteral("\r\n"));
    QCOMPARE(l.ULTIMO_CRITERIO_Filtro, criterio);
    QCOMPARE(l.GetCriterioFiltro(), criterio);
    QCOMPARE(l.ULTIMO_ORDER_BY_Filtro, orderBy);
    QCOMPARE(l.ULTIMA_CONDICAO_EXTRA, QString());
    // The filter never replaces the base statement the screen keeps.
    QCOMPARE(l.GetSQLPrincipal(), BaseText);
    // The parameter travelled with its value and type, and the rows are those of the database.
    QCOMPARE(q.paramByName(QStringLiteral("EMPRESA")).dataType(), db::FieldType::Float);
    QCOMPARE(q.paramByName(QStringLiteral("EMPRESA")).asFloat(), 1.0);
    QVERIFY(q.isActive());
    // Expected rows come from an equivalent direct query: the criterion is ANDed to the company
    // condition, which works because it names real columns of the table.
    QStringList expected;
    for (const QVariantList& row :
         rows(m_session->db(),
              QStringLiteral("SELECT NOME FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_EMPRESA = 1") +
                  (criterio.isEmpty() ? QString() : QStringLiteral(" AND ") + criterio) +
                  QStringLiteral(" ORDER BY ") + expectedOrder))
        expected << row.first().toString();
    // Keeps the comparison from passing on two empty lists.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(column(q, QStringLiteral("NOME")), expected);
    // The dialog opens again on what was remembered.
    filtra([&](TF_FiltroGlobal& f) {
        QCOMPARE(f.MemoWhere->toPlainText(), criterio);
        QCOMPARE(f.Classificacao(), orderBy);
        f.B_Cancela->click();
    });
}

void tst_EntryGrid2::aplicaFiltro()
{
    showScreen();
    TF_Lista& l = *m_lista;
    filtra([](TF_FiltroGlobal& f) {
        f.MemoWhere->setPlainText(QStringLiteral("\"TERCEIROS\" = 0"));
        f.B_OK->click();
    });
    hostdb::instruments::clearReceivedStatements();
    hostdb::instruments::setRecordStatements(true);
    // The extra condition is ANDed after the remembered criterion, each in its own parentheses.
    l.AplicaFiltro(QStringLiteral("\"CODIGO_ALMOXARIFADO\" < 4"));
    hostdb::instruments::setRecordStatements(false);
    // Expected result: the criterion first, then the extra condition.
    const QString where = QStringLiteral(" where (\"TERCEIROS\" = 0) AND (\"CODIGO_ALMOXARIFADO\" < 4)");
    QCOMPARE(l.Q_Almox->text(), Head + where + QStringLiteral("\r\n"));
    QCOMPARE(l.ULTIMA_CONDICAO_EXTRA, QStringLiteral("\"CODIGO_ALMOXARIFADO\" < 4"));
    QCOMPARE(l.ULTIMO_CRITERIO_Filtro, QStringLiteral("\"TERCEIROS\" = 0"));
    // Test-run first, then the list itself: no dialog was shown.
    const QStringList received = hostdb::instruments::receivedStatements();
    QCOMPARE(received.size(), 2);
    // The first statement carries "and 1 = 0", so it returns no rows while still checking that the
    // condition is valid SQL; the second one opens the list.
    QVERIFY(received.first().contains(QStringLiteral("and 1 = 0")));
    QCOMPARE(column(*l.Q_Almox, QStringLiteral("CODIGO_ALMOXARIFADO")), (QStringList{"1", "2", "3"}));

    // A later filter from the button keeps the extra condition.
    filtra([](TF_FiltroGlobal& f) {
        f.MemoWhere->setPlainText(QStringLiteral("\"TERCEIROS\" = 0 OR \"TERCEIROS\" = 1"));
        f.B_OK->click();
    });
    // The new criterion replaces the old one, and the extra condition is ANDed on again.
    QCOMPARE(
        l.Q_Almox->text(),
        Head + QStringLiteral(
                   " where (\"TERCEIROS\" = 0 OR \"TERCEIROS\" = 1) AND (\"CODIGO_ALMOXARIFADO\" < 4)\r\n"));
    QCOMPARE(m_handled, QStringList());
}

void tst_EntryGrid2::aplicaFiltroWithAFaultyCondition()
{
    showScreen();
    TF_Lista& l = *m_lista;
    // Scripted answers stand in for the user at the error prompt; one Ok is queued for the one
    // expected message.
    ui::ScriptedPrompter prompter;
    prompter.answer(ui::Prompter::Button::Ok);
    const QString statement = l.Q_Almox->text();
    // The bad column makes the test run fail. AplicaFiltro shows the error and then throws
    // ui::Abort.
    QVERIFY_THROWS_EXCEPTION(ui::Abort, l.AplicaFiltro(QStringLiteral("\"NAO_EXISTE\" = 1")));
    QCOMPARE(prompter.calls().size(), 1);
    QVERIFY(prompter.calls().first().text.startsWith(
        QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r")));
    QCOMPARE(prompter.calls().first().icon, ui::Prompter::Icon::Error);
    // The failure leaves the previous statement in place and open, and nothing is remembered.
    QCOMPARE(l.Q_Almox->text(), statement);
    QVERIFY(l.Q_Almox->isActive());
    QCOMPARE(l.ULTIMA_CONDICAO_EXTRA, QString());
    QCOMPARE(l.ULTIMO_CRITERIO_Filtro, QString());
    QCOMPARE(l.ULTIMO_ORDER_BY_Filtro, QString());
}

void tst_EntryGrid2::titleClicks()
{
    showScreen();
    TF_Lista& l = *m_lista;
    db::Query& q = *l.Q_Almox;
    // Title-click wrapper: "SELECT * FROM (" joined to the first base line with no space, the
    // remaining base lines, then ") X", the marker, and one ORDER BY line.
    const QStringList wrapped = QStringList{QStringLiteral("SELECT * FROM (") + Base.first()} + Base.mid(1) +
                                QStringList{QStringLiteral(") X"), Marker};
    // Three clicks on the same title toggle ASC, DESC, ASC. The comment after each direction names
    // it, while the remembered ordering stays the bare quoted field.
    const QString directions[] = {QStringLiteral(" ASC /* ORDER ASC */"),
                                  QStringLiteral(" DESC /* ORDER DESC */"),
                                  QStringLiteral(" ASC /* ORDER ASC */")};
    // Each pass checks text, open state, parameter and rows, so the toggle never loses EMPRESA.
    for (const QString& direction : directions) {
        clickTitle(1);
        QCOMPARE(m_handled, QStringList());
        QCOMPARE(q.lines(), wrapped + QStringList{QStringLiteral("ORDER BY \"NOME\"") + direction});
        QCOMPARE(l.ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"NOME\""));
        QVERIFY(q.isActive());
        QCOMPARE(q.paramByName(QStringLiteral("EMPRESA")).asFloat(), 1.0);
        QCOMPARE(q.paramByName(QStringLiteral("EMPRESA")).dataType(), db::FieldType::Float);
        QCOMPARE(column(q, QStringLiteral("NOME")),
                 nomes(direction.contains(QLatin1String("DESC")) ? QStringLiteral("NOME DESC")
                                                                 : QStringLiteral("NOME")));
    }
    // Another title starts ascending.
    clickTitle(0);
    QCOMPARE(q.lines().last(), QStringLiteral("ORDER BY \"CODIGO_ALMOXARIFADO\" ASC /* ORDER ASC */"));
    QCOMPARE(q.lineCount(), wrapped.size() + 1);
    // The filter dialog shows the remembered field, ascending.
    filtra([](TF_FiltroGlobal& f) {
        // The remembered field shows as chosen and is gone from the available list.
        QCOMPARE(itemsOf(f.ListFieldOrderSelect), QStringList{QStringLiteral("CODIGO_ALMOXARIFADO")});
        QVERIFY(
            f.ListFieldOrder->findItems(QStringLiteral("CODIGO_ALMOXARIFADO"), Qt::MatchExactly).isEmpty());
        f.B_Cancela->click();
    });
}

void tst_EntryGrid2::titleSortAfterAFilter_data()
{
    QTest::addColumn<QString>("ordenarPor");
    QTest::addColumn<QStringList>("sorted");

    // The criterion the test applies before the click.
    const QString where = QStringLiteral(" where (\"TERCEIROS\" = 0)");
    const QStringList headLines =
        QStringList{QStringLiteral("SELECT * FROM ( ") + Base.first()} + Base.mid(1);
    // With an ordering, the filter's statement already holds the marker, so the click keeps
    // everything before it, where included, and only the ordering line changes.
    QTest::newRow("filter with an ordering: only the ordering changes")
        << "CODIGO_ALMOXARIFADO"
        << headLines + QStringList{QStringLiteral(") X") + where, Marker,
                                   QStringLiteral("ORDER BY \"NOME\" ASC /* ORDER ASC */")};
    // With no ordering there is no marker, so the whole filtered statement is wrapped once more
    // before the ORDER BY line.
    QTest::newRow("filter without an ordering: wrapped once more")
        << ""
        << QStringList{QStringLiteral("SELECT * FROM (SELECT * FROM ( ") + Base.first()} + Base.mid(1) +
               QStringList{QStringLiteral(") X") + where, QStringLiteral(") X"), Marker,
                           QStringLiteral("ORDER BY \"NOME\" ASC /* ORDER ASC */")};
}

void tst_EntryGrid2::titleSortAfterAFilter()
{
    QFETCH(QString, ordenarPor);
    QFETCH(QStringList, sorted);

    showScreen();
    TF_Lista& l = *m_lista;
    filtra([&](TF_FiltroGlobal& f) {
        f.MemoWhere->setPlainText(QStringLiteral("\"TERCEIROS\" = 0"));
        if (!ordenarPor.isEmpty()) {
            // Adds the field without switching to the ordering page; the row's statement shows
            // this still yields a marker.
            f.ListFieldOrder->setCurrentItem(
                f.ListFieldOrder->findItems(ordenarPor, Qt::MatchExactly).value(0));
            f.B_Adiciona->click();
        }
        f.B_OK->click();
    });
    // Column 1 is NOME.
    clickTitle(1);
    QCOMPARE(m_handled, QStringList());
    QCOMPARE(l.Q_Almox->lines(), sorted);
    // The expected rows, read directly: the criterion plus ascending name order.
    QCOMPARE(column(*l.Q_Almox, QStringLiteral("NOME")), [&] {
        QStringList expected;
        for (const QVariantList& row :
             rows(m_session->db(), QStringLiteral("SELECT NOME FROM QORTA_MAT.ALMOXARIFADO "
                                                  "WHERE CODIGO_EMPRESA = 1 AND TERCEIROS = 0 "
                                                  "ORDER BY NOME")))
            expected << row.first().toString();
        return expected;
    }());
    QCOMPARE(l.ULTIMO_CRITERIO_Filtro, QStringLiteral("\"TERCEIROS\" = 0"));
    // The click's ordering replaces any ordering the filter remembered.
    QCOMPARE(l.ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"NOME\""));
}

void tst_EntryGrid2::classificaPorColuna_data()
{
    QTest::addColumn<bool>("onTheScreen");
    QTest::newRow("the list screen's query") << true;
    QTest::newRow("a query of no list screen") << false;
}

void tst_EntryGrid2::classificaPorColuna()
{
    QFETCH(bool, onTheScreen);

    showScreen();
    TF_Lista& l = *m_lista;
    // A query that belongs to no list screen, with the same statement and parameter, shown by a
    // grid of its own.
    db::Query avulsa;
    avulsa.setDatabaseName(QStringLiteral("Data_Base"));
    avulsa.setSql(Base);
    avulsa.paramByName(QStringLiteral("EMPRESA")).setAsFloat(1);
    avulsa.open();
    ui::DBGrid outra;
    outra.setQuery(&avulsa);
    ui::DBGrid* grid = onTheScreen ? l.DBGrid1 : &outra;
    db::Query& q = *grid->query();
    const int nome = grid->columnOfField(QStringLiteral("NOME"));
    const QStringList expected =
        QStringList{QStringLiteral("SELECT * FROM (") + Base.first()} + Base.mid(1) +
        QStringList{QStringLiteral(") X"), Marker, QStringLiteral("ORDER BY \"NOME\"")};
    // Two calls give the same plain ORDER BY "NOME" with no direction comment; unlike a title
    // click, this call does not toggle.
    for (int click = 0; click < 2; ++click) {
        ClassificaPorColuna(grid, nome);
        QCOMPARE(q.lines(), expected);
        QCOMPARE(column(q, QStringLiteral("NOME")), nomes(QStringLiteral("NOME")));
        QCOMPARE(q.paramByName(QStringLiteral("EMPRESA")).dataType(), db::FieldType::Float);
    }
    // Only the screen's own query makes the screen remember the ordering and change Q_Almox; the
    // other query leaves both untouched.
    QCOMPARE(l.ULTIMO_ORDER_BY_Filtro, onTheScreen ? QStringLiteral("\"NOME\"") : QString());
    QCOMPARE(l.Q_Almox->text(),
             onTheScreen ? expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") : BaseText);
}

void tst_EntryGrid2::imprime_data()
{
    // which picks the base member that print should use; the caption is the expected preview
    // title.
    QTest::addColumn<int>("which"); // 0 none, 1 Grid, 2 cxGridTV, 3 cxGridBandTV
    QTest::addColumn<QString>("caption");

    QTest::newRow("nothing set") << 0 << "";
    QTest::newRow("Grid") << 1 << "Listagem Almoxarifados";
    QTest::newRow("cxGridTV") << 2 << "Visualização";
    QTest::newRow("cxGridBandTV") << 3 << "Visualização";
}

void tst_EntryGrid2::imprime()
{
    QFETCH(int, which);
    QFETCH(QString, caption);

    showScreen();
    TF_Lista& l = *m_lista;
    // Row 0 sets nothing.
    if (which == 1)
        l.Grid = l.DBGrid1;
    else if (which == 2)
        l.cxGridTV = l.DBGrid1;
    else if (which == 3)
        l.cxGridBandTV = l.DBGrid1;
    QString shownCaption;
    int pages = -1;
    // If a preview appears, its title and page count are taken and it is closed.
    ui::onNextModal([&](QDialog* dialog) {
        auto* preview = qobject_cast<report::PreviewWindow*>(dialog);
        QVERIFY(preview);
        shownCaption = preview->windowTitle();
        pages = preview->pageCount();
        preview->reject();
    });
    QTest::mouseClick(l.B_Print, Qt::LeftButton);
    // With no grid set, no preview appears, so the queued action is still pending and pages stays
    // -1.
    QCOMPARE(ui::pendingModalActions(), which == 0 ? 1 : 0);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(pages, which == 0 ? -1 : 1);
    QCOMPARE(m_handled, QStringList());
    // Closing the preview leaves the screen open.
    QVERIFY(l.isVisible());
}

void tst_EntryGrid2::atualizaValueFields_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("changed in the database") << false;
    QTest::newRow("gone from the database") << true;
}

void tst_EntryGrid2::atualizaValueFields()
{
    QFETCH(bool, deleted);

    showScreen();
    TF_Lista& l = *m_lista;
    db::Query& q = *l.Q_Almox;
    // The refresh works on the statement as it was shown, also after a filter.
    l.AplicaFiltro(QStringLiteral("\"CODIGO_ALMOXARIFADO\" >= 3"));
    QVERIFY(q.locate(QStringLiteral("CODIGO_ALMOXARIFADO"), 90));
    const QStringList modify = l.Upd_Almox->modifySql();
    // The row is changed or removed behind the screen's back, directly in the database.
    if (deleted)
        exec(m_session->db(),
             QStringLiteral("DELETE FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 90"));
    else
        exec(m_session->db(),
             QStringLiteral("UPDATE QORTA_MAT.ALMOXARIFADO SET NOME = 'Renomeado', TERCEIROS = 0 "
                            "WHERE CODIGO_ALMOXARIFADO = 90"));
    hostdb::instruments::clearReceivedStatements();
    hostdb::instruments::setRecordStatements(true);
    // Refreshes the current row's fields from the database using the named key field.
    l.AtualizaValueFields(QStringLiteral("CODIGO_ALMOXARIFADO"));
    hostdb::instruments::setRecordStatements(false);

    QCOMPARE(q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger(), 90);
    // A row gone from the database keeps its old values (name and TERCEIROS 1); a changed one
    // takes the new ones.
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(),
             deleted ? QStringLiteral("Almoxarifado Teste") : QStringLiteral("Renomeado"));
    QCOMPARE(q.fieldByName(QStringLiteral("TERCEIROS")).asInteger(), deleted ? 1 : 0);
    // The refresh leaves the dataset browsing, with no cached update pending and the update
    // object's statement unchanged.
    QCOMPARE(q.state(), db::DatasetState::Browse);
    QVERIFY(!q.updatesPending());
    QCOMPARE(l.Upd_Almox->modifySql(), modify);
    const QStringList received = hostdb::instruments::receivedStatements();
    // The refreshing SELECT wraps the base as "SELECT * FROM ( base )"; only when the row was
    // found does the UPDATE on DUAL follow it.
    QCOMPARE(received.size(), deleted ? 1 : 2);
    QVERIFY(
        received.first().startsWith(QStringLiteral("SELECT * FROM ( ") + BaseText + QStringLiteral(" )")));
    if (!deleted)
        QCOMPARE(received.last(), QStringLiteral("UPDATE DUAL SET DUMMY = DUMMY\r\n"));
    // Nothing was written back to the row itself.
    QCOMPARE(
        scalar(m_session->db(),
               QStringLiteral("SELECT COUNT(*) FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 90"))
            .toInt(),
        deleted ? 0 : 1);
    QCOMPARE(m_handled, QStringList());
}

void tst_EntryGrid2::enterMovesToTheNextControl_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Enter moves focus in the same order as the layout.
    QTest::newRow("edit to edit") << "Edit1"
                                  << "Edit2";
    QTest::newRow("edit to grid") << "Edit2"
                                  << "DBGrid1";
    // From the grid, Enter moves on to the next control in the focus chain, which here is Edit1
    // again.
    QTest::newRow("grid to the next control") << "DBGrid1"
                                              << "Edit1";
}

void tst_EntryGrid2::enterMovesToTheNextControl()
{
    QFETCH(QString, from);
    QFETCH(QString, to);

    showScreen();
    TF_Lista& l = *m_lista;
    auto* start = l.findChild<QWidget*>(from);
    QVERIFY(start);
    start->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);
    // The grid's selected index is taken before Enter to show that Enter doesn't change it.
    const int column = l.DBGrid1->selectedIndex();
    QTest::keyClick(start, Qt::Key_Return);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    QCOMPARE(l.DBGrid1->selectedIndex(), column);
    // Enter neither closes nor hides the screen.
    QVERIFY(l.isVisible());
}

void tst_EntryGrid2::restoreKeepsTheFilterBase_data()
{
    QTest::addColumn<bool>("ordenado"); // the filters sort by name, and a title is clicked after
    QTest::newRow("filter again") << false;
    QTest::newRow("sorted filters, then a title click") << true;
}

void tst_EntryGrid2::restoreKeepsTheFilterBase()
{
    QFETCH(bool, ordenado);
    showScreen();
    TF_Lista& l = *m_lista;
    db::Query& q = *l.Q_Almox;
    // The first filter, optionally ordered by name, changes the query before the minimise.
    filtra([&](TF_FiltroGlobal& f) {
        f.MemoWhere->setPlainText(QStringLiteral("\"TERCEIROS\" = 1"));
        if (ordenado) {
            f.PageControl1->setCurrentIndex(1);
            f.ListFieldOrder->setCurrentItem(
                f.ListFieldOrder->findItems(QStringLiteral("NOME"), Qt::MatchExactly).value(0));
            f.B_Adiciona->click();
        }
        f.B_OK->click();
    });
    QVERIFY(q.text().contains(QStringLiteral("\"TERCEIROS\" = 1")));
    // The task bar's minimise and restore, and the activation that follows.
    QVERIFY(minimiseAndRestore(&l));
    // After restore and reactivation the kept base is still the original statement, not the
    // filtered one.
    QCOMPARE(l.GetSQLPrincipal(), BaseText);
    filtra([](TF_FiltroGlobal& f) {
        f.MemoWhere->setPlainText(QStringLiteral("\"TERCEIROS\" = 0"));
        f.B_OK->click(); // the ordering remembered from the first filter stays
    });
    QCOMPARE(m_handled, QStringList());
    // The second filter builds on BaseText again, so Head appears once; when the first filter was
    // ordered, the marker and "order by NOME" follow.
    QCOMPARE(q.text(), Head + QStringLiteral(" where (\"TERCEIROS\" = 0)") +
                           (ordenado ? Marker + QStringLiteral(" order by NOME") : QString()) +
                           QStringLiteral("\r\n"));
    QVERIFY(q.isActive());
    // Expected names of company 1's TERCEIROS 0 warehouses in the given order, read directly.
    const auto proprios = [this](const QString& orderBy) {
        QStringList result;
        for (const QVariantList& row :
             rows(m_session->db(), QStringLiteral("SELECT NOME FROM QORTA_MAT.ALMOXARIFADO WHERE "
                                                  "CODIGO_EMPRESA = 1 AND TERCEIROS = 0 ORDER BY ") +
                                       orderBy))
            result << row.first().toString();
        return result;
    };
    // Keeps the row comparisons from passing on empty lists.
    QVERIFY(!proprios(QStringLiteral("NOME")).isEmpty());
    QCOMPARE(column(q, QStringLiteral("NOME")),
             proprios(ordenado ? QStringLiteral("NOME") : QStringLiteral("CODIGO_ALMOXARIFADO")));
    if (!ordenado)
        return;
    // A title click cuts the filter at its one order marker and keeps its WHERE.
    clickTitle(0);
    QCOMPARE(m_handled, QStringList());
    QVERIFY(q.isActive());
    // Column 0 is the code, so the rows follow the code order within the filter.
    QCOMPARE(column(q, QStringLiteral("NOME")), proprios(QStringLiteral("CODIGO_ALMOXARIFADO")));
}

void tst_EntryGrid2::closeDuringTheShow_data()
{
    QTest::addColumn<bool>("byTheShowStep");
    QTest::newRow("closed by the show step itself") << true;
    QTest::newRow("a close already pending when the list is shown") << false;
}

// A close asked for while the list is being shown ends the modal call: the caller gets the
// rejected result at once instead of a modal loop waiting for a window that is gone. The screen
// is shown again afterwards as usual.
void tst_EntryGrid2::closeDuringTheShow()
{
    QFETCH(bool, byTheShowStep);
    TF_Lista& l = *m_lista;
    // The close comes either from inside FormShow through the hook, or from a zero-delay timer
    // that fires once the event loop runs during the show.
    if (byTheShowStep)
        l.afterShowStep = [&l] { l.close(); };
    else
        QTimer::singleShot(0, &l, [&l] { l.close(); });
    // The modal call returns Rejected instead of waiting.
    QCOMPARE(ui::showModal(&l), int(QDialog::Rejected));
    QVERIFY(!l.isVisible());
    QVERIFY(l.Q_Almox->isActive()); // the show step ran to its end
    QCOMPARE(m_handled, QStringList());

    // The hook is cleared so the second show isn't closed; this time the queued action runs while
    // the screen is visible and is the active modal widget, then accepts it.
    l.afterShowStep = nullptr;
    bool shown = false;
    ui::onNextModal([&shown](QDialog* dialog) {
        shown = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
        dialog->accept();
    });
    QCOMPARE(ui::showModal(&l), int(QDialog::Accepted));
    QVERIFY(shown);
    QVERIFY(!l.isVisible());
}

// Creates the QApplication and runs every private slot as a test, with init and cleanup around
// each test function and each data row.
QTEST_MAIN(tst_EntryGrid2)
#include "tst_entrygrid2.moc"
