/*
 * Qt Test suite that drives a record editor built on TF_DetailGrid2 against a live database
 * session. Each test gets a fresh LibrarySession that inserts warehouses 90 and 91, a
 * cached-update query over them with an UpdateSql object, and a TF_Teste on that query. Tests
 * enter the editor through NovoRegistro, AlteraRegistro, ConsultaRegistro or ExcluiRegistro, and
 * run() hooks the editor's modal loop through ui::onNextModal so an action can click, type and
 * close while it is on screen. A ScriptedPrompter supplies queued answers to confirmations, the
 * installed exception handler collects error texts in m_handled, and hostdb::instruments record,
 * count or fail statements. Afterwards each test checks the dataset state, pending updates, the
 * transaction flag and the rows in the database.
 */
#include "framework/C_DetailGrid2.h"
#include "hostdb/Driver.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/TemporaryQuery.h"
#include "platform/db/UpdateSql.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/U_Datamodule_Library.h"
#include "support/LibrarySession.h"
#include "support/WindowEvents.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace testsupport;
using State = db::DatasetState;
using Button = ui::Prompter::Button;

// Registering the metatypes lets QTest::addColumn and QFETCH carry dataset states and prompter
// buttons in data rows.
Q_DECLARE_METATYPE(db::DatasetState)
Q_DECLARE_METATYPE(ui::Prompter::Button)

namespace {

// Prompt expected whenever an editor with a changed row is left; tests compare it with the
// prompter's recorded texts.
const QString Alterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");
// Confirmation text ExcluiRegistro must show before deleting, checked together with its icon and
// Yes/No buttons.
const QString Excluir = QStringLiteral("Deseja excluir registro?");

// Two warehouses of the test's own (90 and 91, nothing refers to them), edited by the editor.
const QStringList Select = {
    QStringLiteral("SELECT CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, TERCEIROS, ATIVO"),
    QStringLiteral("  FROM QORTA_MAT.ALMOXARIFADO"), QStringLiteral(" WHERE CODIGO_ALMOXARIFADO >= 90"),
    QStringLiteral(" ORDER BY CODIGO_ALMOXARIFADO")};

// A record editor as the screens build them: bound edits (the name validated on exit), a lookup
// button, a button disabled by design, a push button, a grid and a grid read-only by design.
class TF_Teste final : public TF_DetailGrid2
{
public:
    // Builds the editor on the caller's query: the edits bind to it through DS_Dados, while
    // Q_Estoque is a second query of its own that feeds both grids.
    explicit TF_Teste(db::Query* dados)
    {
        setWindowTitle(QStringLiteral("Almoxarifado"));
        // Parented to the form, so it is destroyed with the editor while the query it points at
        // stays owned by the test.
        DS_Dados = new db::DataSource(this);
        DS_Dados->setDataSet(dados);
        auto* layout = new QGridLayout(Client);
        EditCodigo = new ui::DBEdit(Client);
        EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
        EditCodigo->setDataSource(DS_Dados);
        EditCodigo->setDataField(QStringLiteral("CODIGO_ALMOXARIFADO"));
        EditNome = new ui::DBEdit(Client);
        EditNome->setObjectName(QStringLiteral("EditNome"));
        EditNome->setDataSource(DS_Dados);
        EditNome->setDataField(QStringLiteral("NOME"));
        // The exit handler is what gravaWritesTheFocusedEdit expects B_Grava to run before saving,
        // because the focus never leaves the edit when a NoFocus button is clicked.
        EditNome->setOnExit([this](ui::DBEdit* sender) { EditNomeExit(sender); });
        B_Pesquisa = new QToolButton(Client);
        B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
        B_Desabilitado = new QToolButton(Client);
        B_Desabilitado->setObjectName(QStringLiteral("B_Desabilitado"));
        // Disabled before any lock, so the view-only tests can check that unlocking returns it to
        // disabled rather than enabling everything.
        B_Desabilitado->setEnabled(false);
        BitBtn1 = new QPushButton(QStringLiteral("Outro"), Client);
        BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
        Q_Estoque = new db::Query(this);
        Q_Estoque->setDatabaseName(QStringLiteral("Data_Base"));
        Q_Estoque->setSql(
            {QStringLiteral("SELECT CODIGO_MATERIAL, SALDO, LOCALIZACAO FROM QORTA_MAT.ESTOQUE"),
             QStringLiteral(" WHERE CODIGO_ALMOXARIFADO = 1 ORDER BY CODIGO_MATERIAL")});
        // Opened at construction so both grids have their three columns, which enterKey relies on
        // when it moves the selected column.
        Q_Estoque->open();
        DBGrid1 = new ui::DBGrid(Client);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setQuery(Q_Estoque);
        DBGrid2 = new ui::DBGrid(Client);
        DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
        DBGrid2->setQuery(Q_Estoque);
        // Read-only before any lock; after the view-only lock is lifted it must still be
        // read-only, while DBGrid1 must become editable again.
        DBGrid2->setReadOnly(true);
        DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
        layout->addWidget(EditCodigo, 0, 0);
        layout->addWidget(EditNome, 0, 1);
        layout->addWidget(B_Pesquisa, 0, 2);
        layout->addWidget(B_Desabilitado, 0, 3);
        layout->addWidget(BitBtn1, 0, 4);
        layout->addWidget(DBGrid1, 1, 0, 1, 5);
        layout->addWidget(DBGrid2, 2, 0, 1, 5);
        // The entry points put the focus here after showing; entryPoints checks that EditNome
        // holds the focus inside the editor.
        FirstTabField = EditNome;
    }

    // Counts each run of the show step, so tests can tell when it ran: once per opening, again
    // after B_Novo starts another record, never on a restore from minimised.
    void FormShow() override
    {
        ++shows;
        TF_DetailGrid2::FormShow();
    }

    // Records who called, the name the dataset held and whether a transaction was open, so tests
    // can prove the check ran before saving; with failExit it shows an error and throws ui::Abort,
    // which keeps the editor open and sends nothing.
    void EditNomeExit(ui::DBEdit* sender)
    {
        ++exits;
        exitSender = sender;
        // Captured to prove the exit check runs before the save opens its transaction.
        exitInTransaction = MainTable->database()->inTransaction();
        exitValue = MainTable->fieldByName(QStringLiteral("NOME")).asString();
        if (failExit) {
            ui::prompter().message(QStringLiteral("Nome inválido"), ui::Prompter::Icon::Error);
            throw ui::Abort();
        }
    }

    db::DataSource* DS_Dados = nullptr;
    ui::DBEdit* EditCodigo = nullptr;
    ui::DBEdit* EditNome = nullptr;
    QToolButton* B_Pesquisa = nullptr;
    QToolButton* B_Desabilitado = nullptr;
    QPushButton* BitBtn1 = nullptr;
    db::Query* Q_Estoque = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    ui::DBGrid* DBGrid2 = nullptr;

    // Number of show steps since construction; 1 after the first opening.
    int shows = 0;
    int exits = 0;
    // Edit passed to the last exit call; the test expects EditNome.
    ui::DBEdit* exitSender = nullptr;
    bool exitInTransaction = false;
    QString exitValue;
    // Set by a test inside the editor to make the next exit check fail.
    bool failExit = false;
};

// Selecting all first makes the typed text replace the field's contents, and QTest::keyClicks
// sends real key events, so the change goes through the edit as a user's would.
void typeInto(ui::DBEdit* edit, const QString& text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

// Each slot runs between init() and cleanup(), so every test starts with the two seeded
// warehouses, the code counter at 92 and a fresh editor.
class tst_DetailGrid2 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void entryPoints_data();
    void entryPoints();
    void exclui_data();
    void exclui();
    void failingDeleteRestoresTheRow();
    void closing_data();
    void closing();
    void viewOnlyLock();
    void novoRegistroRestoresTheLockedStates();
    void gravaWritesTheFocusedEdit_data();
    void gravaWritesTheFocusedEdit();
    void failingSave_data();
    void failingSave();
    void novoSavesAndStartsAnother();
    void onCommitRunsInsideTheTransaction_data();
    void onCommitRunsInsideTheTransaction();
    void enterKey_data();
    void enterKey();
    void menuCaptions_data();
    void menuCaptions();
    void restoreRunsNoShowStep();

private:
    // Rebuilds everything for the given user name; tests call it again with "CONSULTA" to get a
    // view-only editor.
    void startSession(const QString& user);
    // Runs an entry point; action acts on the editor while it is on screen. An editor the action
    // left open is closed without the close check, so that a failed check cannot hang the test.
    void run(const std::function<void()>& entry, const std::function<void(TF_Teste&)>& action);
    // Returns the name stored in the database for a code; the tests use isValid() of the result to
    // tell whether the row still exists.
    QVariant nomeNoBanco(int codigo) const;
    // Counts only rows with codes from 90 up: the two seeded rows plus any the tests insert.
    int linhasNoBanco() const;

    // Owns the database connection; it is destroyed last because the query, the editor and the
    // scalar helpers all use it.
    std::unique_ptr<LibrarySession> m_session;
    std::unique_ptr<db::Query> m_dados;
    std::unique_ptr<db::UpdateSql> m_update;
    // Holds the raw DataSource pointer to m_dados, so it must be destroyed before m_dados.
    std::unique_ptr<TF_Teste> m_editor;
    // Texts of exceptions that reached the installed handler; most tests expect it empty.
    QStringList m_handled;
    // Next code the afterInsert event gives a new row; it starts above the seeded 90 and 91.
    int m_proximoCodigo = 92;
};

// Tears down in the reverse order of creation: the editor points at the dataset, and the dataset
// holds a raw pointer to the update object.
void tst_DetailGrid2::startSession(const QString& user)
{
    m_editor.reset();
    m_dados.reset();
    m_update.reset();
    m_session.reset();
    LibrarySession::Options options;
    options.user = user;
    // The user decides the rights: "ALMOX" can edit, while "CONSULTA" leaves NO_Update, NO_Insert
    // and NO_Delete set, as viewOnlyLock checks.
    m_session = std::make_unique<LibrarySession>(options);
    // Seeds the two warehouses each session; the tests expect linhasNoBanco() to start at 2.
    for (const auto& [codigo, nome] :
         {std::pair{90, "Almoxarifado Teste A"}, std::pair{91, "Almoxarifado Teste B"}})
        exec(m_session->db(),
             QStringLiteral("INSERT INTO QORTA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, "
                            "TERCEIROS, ATIVO) VALUES (:c, :n, 1, 0, 1)"),
             {{"c", codigo}, {"n", QString::fromUtf8(nome)}});
    // Errors that reach the handler are collected instead of shown, so a test can assert that none
    // occurred, or in failingSave exactly one.
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& error) { m_handled << ui::ExceptionHandler::textOf(error); });

    m_update = std::make_unique<db::UpdateSql>();
    // Insert statement the dataset uses when applying a cached new row; the parameter names match
    // the selected fields.
    m_update->setInsertSql(
        {QStringLiteral("INSERT INTO QORTA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, "
                        "CODIGO_EMPRESA, TERCEIROS, ATIVO)"),
         QStringLiteral("VALUES (:CODIGO_ALMOXARIFADO, :NOME, :CODIGO_EMPRESA, :TERCEIROS, :ATIVO)")});
    // The WHERE uses the OLD_ value of the key so the row is found by its code as first fetched;
    // only NOME and ATIVO are written.
    m_update->setModifySql({QStringLiteral("UPDATE QORTA_MAT.ALMOXARIFADO SET NOME = :NOME, ATIVO = :ATIVO"),
                            QStringLiteral(" WHERE CODIGO_ALMOXARIFADO = :OLD_CODIGO_ALMOXARIFADO")});
    m_update->setDeleteSql({QStringLiteral(
        "DELETE FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :OLD_CODIGO_ALMOXARIFADO")});
    m_dados = std::make_unique<db::Query>();
    m_dados->setDatabaseName(QStringLiteral("Data_Base"));
    m_dados->setSql(Select);
    // With cached updates the changes stay in the dataset until the editor applies them, which is
    // why tests check updatesPending() afterwards.
    m_dados->setCachedUpdates(true);
    m_dados->setUpdateObject(m_update.get());
    // The caller's insert event gives a new row its defaults, as the screens do.
    m_dados->afterInsert = [this](db::Query& q) {
        q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setAsInteger(m_proximoCodigo++);
        q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
        q.fieldByName(QStringLiteral("TERCEIROS")).setAsInteger(0);
        q.fieldByName(QStringLiteral("ATIVO")).setAsInteger(1);
    };
    // Opened before the editor is built, so the edits bind to an active dataset.
    m_dados->open();
    m_editor = std::make_unique<TF_Teste>(m_dados.get());
}

void tst_DetailGrid2::init()
{
    // Reset before the session is built so every test's first new row gets code 92.
    m_handled.clear();
    m_proximoCodigo = 92;
    startSession(QStringLiteral("ALMOX"));
}

void tst_DetailGrid2::cleanup()
{
    // Disarms every instrument a test may have armed so no injected failure or recording leaks
    // into the next test.
    hostdb::instruments::failStatement(0);
    hostdb::instruments::setRecordStatements(false);
    hostdb::instruments::clearReceivedStatements();
    // Drops a modal action that was queued but never ran, for example when a test failed before
    // the editor opened.
    ui::clearModalActions();
    // Same teardown order as startSession; the exception handler is reset before the session so
    // its captured this is no longer called.
    m_editor.reset();
    m_dados.reset();
    m_update.reset();
    ui::ExceptionHandler::reset();
    m_session.reset();
}

// entry must open the editor modally; the queued action then runs inside that modal loop with the
// editor on screen, and run() checks afterwards that it did.
void tst_DetailGrid2::run(const std::function<void()>& entry, const std::function<void(TF_Teste&)>& action)
{
    TF_Teste* editor = m_editor.get();
    bool ran = false;
    // ran is captured by reference, which holds because entry() runs the modal loop and the action
    // synchronously before run() returns.
    ui::onNextModal([editor, action, &ran](QDialog* dialog) {
        ran = true;
        QCOMPARE(dialog, static_cast<QDialog*>(editor));
        // Window-system events first (the activation), as the user would see them.
        QCoreApplication::processEvents();
        action(*editor);
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
    entry();
    // Fails when entry() returned without opening the editor modally.
    QVERIFY(ran);
    // A leftover action would mean a second modal was expected but never opened.
    QCOMPARE(ui::pendingModalActions(), 0);
}

QVariant tst_DetailGrid2::nomeNoBanco(int codigo) const
{
    // An empty result comes back as an invalid QVariant.
    return scalar(m_session->db(),
                  QStringLiteral("SELECT NOME FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :c"),
                  {{"c", codigo}});
}

int tst_DetailGrid2::linhasNoBanco() const
{
    return scalar(
               m_session->db(),
               QStringLiteral("SELECT COUNT(*) FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO >= 90"))
        .toInt();
}

// Checks the sizes, captions, hints and shortcuts the base class gives every editor.
void tst_DetailGrid2::layout()
{
    TF_Teste& f = *m_editor;
    QCOMPARE(f.size(), QSize(535, 245));
    const QList<std::tuple<QToolButton*, QString, QString>> buttons = {
        {f.B_Novo, "&Novo", "Grava e insere um novo registro"},
        {f.B_Grava, "&Grava", "Grava e fecha a tela"},
        {f.B_Sair, "&Sair", "Fechar a tela"}};
    for (const auto& [button, caption, hint] : buttons) {
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
        // The tool bar buttons take no focus, so clicking one leaves the focus in the edit being
        // typed into.
        QCOMPARE(button->size(), QSize(76, 26));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
    // Novo1 and Adiciona1 both carry Insert as shortcut.
    const QList<std::tuple<QAction*, QString, QKeySequence>> items = {
        {f.Novo1, "&Novo", QKeySequence(Qt::Key_Insert)},
        {f.Grava1, "&Grava", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {f.Sair1, "&Sair", QKeySequence(Qt::Key_Escape)},
        {f.Adiciona1, "&Adiciona", QKeySequence(Qt::Key_Insert)},
        {f.Modifica1, "&Modifica", QKeySequence(Qt::ALT | Qt::Key_Return)},
        {f.Exclui1, "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}};
    for (const auto& [item, caption, key] : items) {
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->shortcut(), key);
    }
    QCOMPARE(f.PopupMenu1->actions().size(), 4); // with the separator before "&Sair"
    QVERIFY(f.PopupMenu1->actions().at(2)->isSeparator());
    QCOMPARE(f.contextMenuPolicy(), Qt::CustomContextMenu);
}

void tst_DetailGrid2::entryPoints_data()
{
    QTest::addColumn<int>("entry"); // 0 NovoRegistro, 1 AlteraRegistro, 2 ConsultaRegistro
    QTest::addColumn<State>("inside");
    QTest::addColumn<bool>("savingEnabled");
    QTest::addColumn<int>("rowsInside");

    // fetchedCount is 3 inside NovoRegistro because the inserted row is counted with the two
    // fetched ones.
    QTest::newRow("NovoRegistro") << 0 << State::Insert << true << 3;
    QTest::newRow("AlteraRegistro") << 1 << State::Edit << true << 2;
    QTest::newRow("ConsultaRegistro") << 2 << State::Browse << false << 2;
}

// Opens the editor through each entry point, checks its state and buttons inside, leaves through
// B_Sair and checks that nothing was saved or left pending.
void tst_DetailGrid2::entryPoints()
{
    QFETCH(int, entry);
    QFETCH(State, inside);
    QFETCH(bool, savingEnabled);
    QFETCH(int, rowsInside);

    ui::ScriptedPrompter prompter;
    // A new row carries its defaults, so leaving it asks; the answer discards it.
    if (entry == 0)
        prompter.answer(Button::No);
    db::Query& dados = *m_dados;
    // Positions on warehouse 91 so the later check of NOME shows the cursor is back on the same,
    // unchanged row.
    dados.last();
    const QVariant nome = dados.fieldByName(QStringLiteral("NOME")).value();
    // Indexed by the entry column: 0 NovoRegistro, 1 AlteraRegistro, 2 ConsultaRegistro.
    const std::function<void()> entries[] = {[&] { m_editor->NovoRegistro(&dados); },
                                             [&] { m_editor->AlteraRegistro(&dados); },
                                             [&] { m_editor->ConsultaRegistro(&dados); }};
    run(entries[entry], [&](TF_Teste& f) {
        QCOMPARE(f.MainTable, &dados);
        QCOMPARE(dados.state(), inside);
        QCOMPARE(dados.fetchedCount(), rowsInside);
        QCOMPARE(f.shows, 1);
        // The focus comes from FirstTabField.
        QCOMPARE(QApplication::focusWidget(), f.EditNome);
        for (QToolButton* b : {f.B_Novo, f.B_Grava})
            QCOMPARE(b->isEnabled(), savingEnabled);
        for (QAction* a : {f.Novo1, f.Grava1})
            QCOMPARE(a->isEnabled(), savingEnabled);
        QVERIFY(f.B_Sair->isEnabled());
        QVERIFY(f.Sair1->isEnabled());
        QTest::mouseClick(f.B_Sair, Qt::LeftButton);
        QVERIFY(!f.isVisible());
    });
    // Only NovoRegistro asks, because its row already carries the afterInsert defaults.
    QCOMPARE(prompter.texts(), entry == 0 ? QStringList{Alterados} : QStringList{});
    QCOMPARE(prompter.unexpectedCount(), 0);
    // Back with the caller: no row left in insert or edit state, nothing pending, nothing saved.
    QCOMPARE(dados.state(), State::Browse);
    QVERIFY(!dados.updatesPending());
    // recordCount back at 2 shows the new row of NovoRegistro was discarded.
    QCOMPARE(dados.recordCount(), 2);
    QCOMPARE(dados.fieldByName(QStringLiteral("NOME")).value(), nome);
    QCOMPARE(linhasNoBanco(), 2);
    QVERIFY(!dados.database()->inTransaction());
    // Saving is available again after a consultation.
    for (QToolButton* b : {m_editor->B_Novo, m_editor->B_Grava})
        QVERIFY(b->isEnabled());
    for (QAction* a : {m_editor->Novo1, m_editor->Grava1})
        QVERIFY(a->isEnabled());
    QCOMPARE(m_handled, QStringList());
}

void tst_DetailGrid2::exclui_data()
{
    // statements counts the DELETE statements expected; 0 when the user declines.
    QTest::addColumn<Button>("answer");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<int>("statements");

    QTest::newRow("declined") << Button::No << 2 << 0;
    QTest::newRow("confirmed") << Button::Yes << 1 << 1;
}

// ExcluiRegistro needs no modal: it asks, deletes and commits, calling OnCommit with true inside
// the transaction.
void tst_DetailGrid2::exclui()
{
    QFETCH(Button, answer);
    QFETCH(int, rowsAfter);
    QFETCH(int, statements);

    ui::ScriptedPrompter prompter;
    prompter.answer(answer);
    db::Query& dados = *m_dados;
    dados.last(); // warehouse 91
    QList<bool> commits;
    m_editor->OnCommit = [&](bool exclusao) {
        commits << exclusao;
        QVERIFY(dados.database()->inTransaction());
        // The deletion was sent before the hook, inside the same transaction.
        db::TemporaryQuery q(
            {QStringLiteral("SELECT COUNT(*) N FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 91")});
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 0);
    };
    // Recording is switched on only around the call, so seeding and setup statements are not
    // counted.
    hostdb::instruments::clearReceivedStatements();
    hostdb::instruments::setRecordStatements(true);
    m_editor->ExcluiRegistro(&dados);
    hostdb::instruments::setRecordStatements(false);

    QCOMPARE(prompter.calls().size(), 1);
    QCOMPARE(prompter.calls().first().text, Excluir);
    QCOMPARE(prompter.calls().first().icon, ui::Prompter::Icon::Confirmation);
    QCOMPARE(prompter.calls().first().buttons, ui::Prompter::Buttons::YesNo);
    QVERIFY(!dados.database()->inTransaction());
    QCOMPARE(commits, answer == Button::Yes ? QList<bool>{true} : QList<bool>{});
    QCOMPARE(dados.fetchedCount(), rowsAfter);
    QVERIFY(!dados.updatesPending());
    QCOMPARE(linhasNoBanco(), rowsAfter);
    // The row remains in the database only when the deletion was declined.
    QCOMPARE(nomeNoBanco(91).isValid(), answer == Button::No);
    // Besides the hook's own check, only the deletion reached the database.
    const QStringList received = hostdb::instruments::receivedStatements();
    QCOMPARE(received.filter(QStringLiteral("DELETE FROM QORTA_MAT.ALMOXARIFADO")).size(), statements);
    // Confirmed gives 2 statements, the DELETE and the hook's SELECT; declined gives 0, so not
    // even the hook runs.
    QCOMPARE(received.size(), statements * 2);
}

// The first statement, the DELETE, is made to fail: the error leaves ExcluiRegistro as a
// db::DatabaseError, the hook never runs, the transaction is rolled back and the row is back in
// the dataset.
void tst_DetailGrid2::failingDeleteRestoresTheRow()
{
    ui::ScriptedPrompter prompter;
    prompter.answer(Button::Yes);
    db::Query& dados = *m_dados;
    dados.last();
    bool hook = false;
    m_editor->OnCommit = [&](bool) { hook = true; };
    hostdb::instruments::failStatement(1);
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, m_editor->ExcluiRegistro(&dados));
    QVERIFY(!hook);
    QVERIFY(!dados.database()->inTransaction());
    QCOMPARE(dados.state(), State::Browse);
    QVERIFY(!dados.updatesPending());
    QCOMPARE(dados.recordCount(), 2);
    // locate() finding code 91 shows the deleted row was put back in the dataset, not only
    // counted.
    QVERIFY(dados.locate(QStringLiteral("CODIGO_ALMOXARIFADO"), 91));
    QCOMPARE(linhasNoBanco(), 2);
}

// The Cancel row queues two answers: Cancel on the first close, then No on the second.
void tst_DetailGrid2::closing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("how"); // 0 "&Sair", 1 Esc, 2 the window's close box
    QTest::addColumn<QList<Button>>("answers");
    QTest::addColumn<QString>("nomeAfter"); // in the dataset and in the database

    const QString original = QStringLiteral("Almoxarifado Teste A");
    QTest::newRow("unchanged, Sair") << "" << 0 << QList<Button>{} << original;
    QTest::newRow("unchanged, Esc") << "" << 1 << QList<Button>{} << original;
    QTest::newRow("unchanged, close box") << "" << 2 << QList<Button>{} << original;
    QTest::newRow("typed, Yes saves")
        << "Deposito Central" << 0 << QList<Button>{Button::Yes} << "Deposito Central";
    QTest::newRow("typed, No discards") << "Deposito Central" << 1 << QList<Button>{Button::No} << original;
    QTest::newRow("typed, Cancel keeps it open")
        << "Deposito Central" << 2 << QList<Button>{Button::Cancel, Button::No} << original;
}

// Edits warehouse 90 (the first row), optionally types a new name, then closes in one of three
// ways and checks what was asked and what was saved.
void tst_DetailGrid2::closing()
{
    QFETCH(QString, typed);
    QFETCH(int, how);
    QFETCH(QList<Button>, answers);
    QFETCH(QString, nomeAfter);

    ui::ScriptedPrompter prompter;
    for (Button b : answers)
        prompter.answer(b);
    db::Query& dados = *m_dados;
    run([&] { m_editor->AlteraRegistro(&dados); },
        [&](TF_Teste& f) {
            if (!typed.isEmpty())
                typeInto(f.EditNome, typed);
            // Escape goes to the focused widget, the edit, so the editor's Escape shortcut must
            // handle it from there.
            const auto close = [&] {
                if (how == 0)
                    QTest::mouseClick(f.B_Sair, Qt::LeftButton);
                else if (how == 1)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                else
                    f.close();
            };
            close();
            // value() gives a default-constructed Button for rows with no answers, where at()
            // would read out of range.
            if (answers.value(0) == Button::Cancel) {
                QVERIFY(f.isVisible());
                QCOMPARE(dados.state(), State::Edit);
                QCOMPARE(f.EditNome->text(), typed);
                close();
            }
            QVERIFY(!f.isVisible());
        });
    // One prompt per queued answer; rows that typed nothing expect no prompt.
    QStringList asked;
    for (int i = 0; i < answers.size(); ++i)
        asked << Alterados;
    QCOMPARE(prompter.texts(), asked);
    for (const auto& call : prompter.calls()) {
        QCOMPARE(call.icon, ui::Prompter::Icon::Confirmation);
        QCOMPARE(call.buttons, ui::Prompter::Buttons::YesNoCancel);
    }
    QCOMPARE(prompter.unexpectedCount(), 0);
    QCOMPARE(dados.state(), State::Browse);
    QVERIFY(!dados.updatesPending());
    QCOMPARE(dados.fieldByName(QStringLiteral("NOME")).asString(), nomeAfter);
    // The database holds the typed name only when Yes saved it; otherwise the original.
    QCOMPARE(nomeNoBanco(90).toString(), nomeAfter);
    QVERIFY(!dados.database()->inTransaction());
    QCOMPARE(m_handled, QStringList());
}

// With the view-only user AlteraRegistro still enters edit state, but the editor locks its
// controls and closes without asking.
void tst_DetailGrid2::viewOnlyLock()
{
    startSession(QStringLiteral("CONSULTA"));
    ui::ScriptedPrompter prompter;
    db::Query& dados = *m_dados;
    run([&] { m_editor->AlteraRegistro(&dados); },
        [&](TF_Teste& f) {
            QVERIFY(f.isActiveWindow());
            QVERIFY(f.NO_Update);
            QVERIFY(f.NO_Insert);
            QVERIFY(f.NO_Delete);
            QCOMPARE(dados.state(), State::Edit);
            // Every speed button but "&Sair", tool bar and lookup alike; other button classes stay.
            for (QToolButton* b : {f.B_Novo, f.B_Grava, f.B_Pesquisa, f.B_Desabilitado})
                QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
            QVERIFY(f.B_Sair->isEnabled());
            QVERIFY(f.BitBtn1->isEnabled());
            for (QAction* a : {f.Novo1, f.Grava1, f.Adiciona1, f.Modifica1, f.Exclui1})
                QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
            QVERIFY(f.Sair1->isEnabled());
            QVERIFY(f.DBGrid1->isReadOnly());
            QVERIFY(f.DBGrid2->isReadOnly());
            QVERIFY(f.EditNome->isEnabled());
            // The record: the show handler first, then one entry per locked control.
            QCOMPARE(f.objetosSalvos(), 1 + 4 + 5 + 2);
            QCOMPARE(f.savedObjects().size(), f.objetosSalvos());
            // The show handler was stored in the record and cleared here; NovoRegistro later puts
            // it back.
            QVERIFY(!f.OnShow);
            // A later activation (after a lookup dialog closes) records nothing more.
            f.FormActivate();
            QCOMPARE(f.objetosSalvos(), 1 + 4 + 5 + 2);
            QVERIFY(f.B_Sair->isEnabled());
            // Typing and leaving asks nothing and changes nothing.
            typeInto(f.EditNome, QStringLiteral("Alterado"));
            // Leaves through Escape from the edit; with NO_Update this asks nothing and discards
            // the typed name.
            QTest::keyClick(f.EditNome, Qt::Key_Escape);
            QVERIFY(!f.isVisible());
        });
    QCOMPARE(prompter.calls().size(), 0);
    QCOMPARE(dados.state(), State::Browse);
    QVERIFY(!dados.updatesPending());
    QCOMPARE(dados.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Almoxarifado Teste A"));
    QCOMPARE(nomeNoBanco(90).toString(), QStringLiteral("Almoxarifado Teste A"));
    QCOMPARE(m_handled, QStringList());
}

// Opens view-only twice, then NovoRegistro, which must empty the record and put every control back
// in its state from before the lock.
void tst_DetailGrid2::novoRegistroRestoresTheLockedStates()
{
    startSession(QStringLiteral("CONSULTA"));
    ui::ScriptedPrompter prompter;
    db::Query& dados = *m_dados;
    TF_Teste& f = *m_editor;
    run([&] { f.AlteraRegistro(&dados); }, [](TF_Teste& f) { QVERIFY(!f.B_Grava->isEnabled()); });
    // shows counts one per opening: 1, then 2, then 3.
    QCOMPARE(f.shows, 1);
    // A second view-only opening keeps the editor locked and shows the record again.
    run([&] { f.AlteraRegistro(&dados); },
        [](TF_Teste& f) {
            QVERIFY(!f.B_Grava->isEnabled());
            QVERIFY(!f.B_Pesquisa->isEnabled());
            QVERIFY(f.DBGrid1->isReadOnly());
        });
    QCOMPARE(f.shows, 2);

    run([&] { f.NovoRegistro(&dados); },
        [&](TF_Teste& f) {
            // The record is empty after NovoRegistro restored the states.
            QCOMPARE(f.objetosSalvos(), 0);
            QCOMPARE(dados.state(), State::Insert);
            for (QToolButton* b : {f.B_Novo, f.B_Grava, f.B_Pesquisa, f.B_Sair})
                QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
            for (QAction* a : {f.Novo1, f.Grava1, f.Sair1, f.Adiciona1, f.Modifica1, f.Exclui1})
                QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
            // The states before the lock, not simply "enabled".
            QVERIFY(!f.B_Desabilitado->isEnabled());
            QVERIFY(!f.DBGrid1->isReadOnly());
            QVERIFY(f.DBGrid2->isReadOnly());
            // The show handler cleared by the lock is back.
            QVERIFY(f.OnShow);
        });
    QCOMPARE(f.shows, 3);
    // NO_Update holds for this user: leaving the new record asks nothing and drops it.
    QCOMPARE(prompter.calls().size(), 0);
    QCOMPARE(dados.recordCount(), 2);
    QCOMPARE(linhasNoBanco(), 2);
}

// Runs the save with the name's exit check passing and failing.
void tst_DetailGrid2::gravaWritesTheFocusedEdit_data()
{
    QTest::addColumn<bool>("exitFails");
    QTest::newRow("exit check passes") << false;
    QTest::newRow("exit check fails") << true;
}

void tst_DetailGrid2::gravaWritesTheFocusedEdit()
{
    QFETCH(bool, exitFails);

    ui::ScriptedPrompter prompter;
    // The Ok answers the error message EditNomeExit shows when its check fails; it stays unused
    // when the check passes.
    prompter.answer(Button::Ok);
    db::Query& dados = *m_dados;
    const QString typed = QStringLiteral("Deposito Norte");
    // Starts at -1 so an action that never ran cannot match the expected count.
    qint64 statements = -1;
    run([&] { m_editor->AlteraRegistro(&dados); },
        [&](TF_Teste& f) {
            f.failExit = exitFails;
            typeInto(f.EditNome, typed);
            QCOMPARE(QApplication::focusWidget(), f.EditNome);
            // Typing alone does not run the exit check; only leaving the edit or saving does.
            QCOMPARE(f.exits, 0);
            hostdb::instruments::resetStatementCount();
            // B_Grava takes no focus, so the edit is still focused and the save has to run its
            // exit check itself.
            QTest::mouseClick(f.B_Grava, Qt::LeftButton);
            statements = hostdb::instruments::statementCount();
            QCOMPARE(f.exits, 1);
            QCOMPARE(f.exitSender, f.EditNome);
            QVERIFY(!f.exitInTransaction);
            QCOMPARE(f.exitValue, typed);
            QVERIFY(f.EditNome->hasOnExit());
            // A failed check keeps the editor open; a passing one saves and closes it.
            QCOMPARE(f.isVisible(), exitFails);
            if (exitFails) {
                QCOMPARE(dados.state(), State::Edit);
                QCOMPARE(dados.fieldByName(QStringLiteral("NOME")).asString(), typed);
                QCOMPARE(QApplication::focusWidget(), f.EditNome);
                QVERIFY(!dados.database()->inTransaction());
                // Clears the failure and queues No so the close check discards the typed name.
                f.failExit = false;
                prompter.answer(Button::No);
                f.close();
            }
        });
    // One statement on success, none when the exit check aborts the save before it starts.
    QCOMPARE(statements, exitFails ? 0 : 1);
    QCOMPARE(prompter.texts(),
             exitFails ? (QStringList{QStringLiteral("Nome inválido"), Alterados}) : QStringList{});
    QCOMPARE(dados.state(), State::Browse);
    QVERIFY(!dados.updatesPending());
    const QString expected = exitFails ? QStringLiteral("Almoxarifado Teste A") : typed;
    QCOMPARE(dados.fieldByName(QStringLiteral("NOME")).asString(), expected);
    QCOMPARE(nomeNoBanco(90).toString(), expected);
    QCOMPARE(m_handled, QStringList());
}

void tst_DetailGrid2::failingSave_data()
{
    // Picks which statement in the save fails: 1 the row's UPDATE, 2 the hook's UPDATE.
    QTest::addColumn<int>("failing"); // 1 the row's own statement, 2 the hook's statement
    QTest::addColumn<bool>("viaNovo");

    QTest::newRow("row statement, Grava") << 1 << false;
    QTest::newRow("hook statement, Grava") << 2 << false;
    QTest::newRow("row statement, Novo") << 1 << true;
    QTest::newRow("hook statement, Novo") << 2 << true;
}

// Makes a save fail through B_Grava or B_Novo and checks that the editor stays open with the typed
// value, that the transaction was rolled back as a whole, and that saving again succeeds.
void tst_DetailGrid2::failingSave()
{
    QFETCH(int, failing);
    QFETCH(bool, viaNovo);

    ui::ScriptedPrompter prompter;
    db::Query& dados = *m_dados;
    // The hook sends a change of its own (as a detail dataset would) in the same transaction.
    m_editor->OnCommit = [](bool) {
        db::TemporaryQuery q(
            {QStringLiteral("UPDATE QORTA_MAT.ALMOXARIFADO SET ATIVO = 0 WHERE CODIGO_ALMOXARIFADO = 91")});
        q.execSQL();
    };
    const QString typed = QStringLiteral("Deposito Sul");
    run([&] { m_editor->AlteraRegistro(&dados); },
        [&](TF_Teste& f) {
            typeInto(f.EditNome, typed);
            hostdb::instruments::clearReceivedStatements();
            hostdb::instruments::setRecordStatements(true);
            // Armed after typing so no statement from typing or the exit check is counted.
            hostdb::instruments::failStatement(failing);
            QTest::mouseClick(viaNovo ? f.B_Novo : f.B_Grava, Qt::LeftButton);
            hostdb::instruments::setRecordStatements(false);
            // Sending stops at the failing statement: one statement when the row's fails, two when
            // the hook's fails.
            QCOMPARE(hostdb::instruments::receivedStatements().size(), failing);
            // The error comes from a button click, so it reaches the installed handler instead of
            // the test; exactly one is recorded.
            QCOMPARE(m_handled.size(), 1);
            QVERIFY2(m_handled.first().contains(QStringLiteral("falha injetada")),
                     qPrintable(m_handled.first()));
            QVERIFY(f.isVisible());
            // Still 1 with B_Novo: a failed save does not start another record.
            QCOMPARE(f.shows, 1);
            QVERIFY(!dados.database()->inTransaction());
            QCOMPARE(dados.state(), State::Edit);
            QCOMPARE(dados.recordCount(), 2);
            QCOMPARE(dados.fieldByName(QStringLiteral("NOME")).asString(), typed);
            QCOMPARE(f.EditNome->text(), typed);
            // Even when only the hook's statement failed, the row's UPDATE was rolled back with
            // it, and warehouse 91 keeps ATIVO 1.
            QCOMPARE(nomeNoBanco(90).toString(), QStringLiteral("Almoxarifado Teste A"));
            QCOMPARE(scalar(m_session->db(),
                            QStringLiteral(
                                "SELECT ATIVO FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 91"))
                         .toInt(),
                     1);
            // Corrected, saved again: this time it goes through.
            QTest::mouseClick(f.B_Grava, Qt::LeftButton);
            QVERIFY(!f.isVisible());
        });
    QCOMPARE(prompter.calls().size(), 0);
    QCOMPARE(nomeNoBanco(90).toString(), typed);
    QCOMPARE(dados.state(), State::Browse);
    QVERIFY(!dados.updatesPending());
}

// B_Novo saves the current new row, then starts another one inside the same editor; Grava1 saves
// the second and closes.
void tst_DetailGrid2::novoSavesAndStartsAnother()
{
    ui::ScriptedPrompter prompter;
    db::Query& dados = *m_dados;
    run([&] { m_editor->NovoRegistro(&dados); },
        [&](TF_Teste& f) {
            QCOMPARE(dados.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger(), 92);
            typeInto(f.EditNome, QStringLiteral("Primeiro"));
            QTest::mouseClick(f.B_Novo, Qt::LeftButton);
            QCOMPARE(nomeNoBanco(92).toString(), QStringLiteral("Primeiro"));
            // A new record, prepared by the show handler as on the first showing.
            QCOMPARE(dados.state(), State::Insert);
            // 93 shows afterInsert ran again for the second record.
            QCOMPARE(dados.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger(), 93);
            QCOMPARE(f.shows, 2);
            QCOMPARE(QApplication::focusWidget(), f.EditNome);
            QVERIFY(!dados.database()->inTransaction());
            typeInto(f.EditNome, QStringLiteral("Segundo"));
            f.Grava1->trigger();
            QVERIFY(!f.isVisible());
        });
    QCOMPARE(prompter.calls().size(), 0);
    QCOMPARE(nomeNoBanco(93).toString(), QStringLiteral("Segundo"));
    // Two seeded rows plus codes 92 and 93.
    QCOMPARE(linhasNoBanco(), 4);
    QCOMPARE(dados.state(), State::Browse);
    QVERIFY(!dados.updatesPending());
    QCOMPARE(m_handled, QStringList());
}

void tst_DetailGrid2::onCommitRunsInsideTheTransaction_data()
{
    QTest::addColumn<bool>("exclusao");
    QTest::newRow("save") << false;
    QTest::newRow("delete") << true;
}

// The hook must run after the row's statement and before the commit: it sees the saved name or the
// missing row, and its own UPDATE is committed together with the row.
void tst_DetailGrid2::onCommitRunsInsideTheTransaction()
{
    QFETCH(bool, exclusao);

    ui::ScriptedPrompter prompter;
    if (exclusao)
        prompter.answer(Button::Yes);
    db::Query& dados = *m_dados;
    // Warehouse 90 is the row saved or deleted; the hook reads it back and changes 91.
    dados.first(); // warehouse 90
    QList<bool> calls;
    QVariant nomeVisto;
    m_editor->OnCommit = [&](bool arg) {
        calls << arg;
        QVERIFY(dados.database()->inTransaction());
        db::TemporaryQuery q(
            {QStringLiteral("SELECT NOME FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 90")});
        q.open();
        // After a deletion the SELECT returns no row, so nomeVisto stays invalid.
        nomeVisto = q.isEmpty() ? QVariant() : q.fieldByName(QStringLiteral("NOME")).value();
        db::TemporaryQuery detalhe(
            {QStringLiteral("UPDATE QORTA_MAT.ALMOXARIFADO SET ATIVO = 0 WHERE CODIGO_ALMOXARIFADO = 91")});
        detalhe.execSQL();
    };
    if (exclusao) {
        m_editor->ExcluiRegistro(&dados);
        QVERIFY(!nomeVisto.isValid());
    } else {
        run([&] { m_editor->AlteraRegistro(&dados); },
            [](TF_Teste& f) {
                typeInto(f.EditNome, QStringLiteral("Gravado"));
                QTest::mouseClick(f.B_Grava, Qt::LeftButton);
            });
        QCOMPARE(nomeVisto.toString(), QStringLiteral("Gravado"));
    }
    QCOMPARE(calls, QList<bool>{exclusao});
    QVERIFY(!dados.database()->inTransaction());
    // Committed together with the row.
    QCOMPARE(scalar(m_session->db(),
                    QStringLiteral("SELECT ATIVO FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 91"))
                 .toInt(),
             0);
    QCOMPARE(m_handled, QStringList());
}

void tst_DetailGrid2::enterKey_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // With three columns, Enter moves one column right and wraps from the last (2) to the first
    // (0).
    QTest::newRow("first column") << 0 << 1;
    QTest::newRow("middle column") << 1 << 2;
    QTest::newRow("last column to the first") << 2 << 0;
}

// ConsultaRegistro is used so run() can close the editor without any prompt; Enter in the grid
// must change the column but keep the row and the focus.
void tst_DetailGrid2::enterKey()
{
    QFETCH(int, from);
    QFETCH(int, to);

    db::Query& dados = *m_dados;
    run([&] { m_editor->ConsultaRegistro(&dados); },
        [&](TF_Teste& f) {
            QCOMPARE(f.Q_Estoque->fieldCount(), 3);
            f.DBGrid1->setFocus(Qt::OtherFocusReason);
            f.DBGrid1->setSelectedIndex(from);
            const int row = f.DBGrid1->currentIndex().row();
            QTest::keyClick(f.DBGrid1, Qt::Key_Return);
            QCOMPARE(f.DBGrid1->selectedIndex(), to);
            QCOMPARE(f.DBGrid1->currentIndex().row(), row);
            QCOMPARE(QApplication::focusWidget(), f.DBGrid1);
            // Elsewhere Enter moves to the next control.
            f.EditCodigo->setFocus(Qt::OtherFocusReason);
            // In an edit, Enter moves the focus to the next control, EditNome, and the editor
            // stays open.
            QTest::keyClick(f.EditCodigo, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), f.EditNome);
            QVERIFY(f.isVisible());
        });
}

void tst_DetailGrid2::menuCaptions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("captions"); // Novo1, Sair1, Adiciona1, Exclui1, Grava1, Modifica1

    // Languages 1, 2 and 3 are the ones the row names give; Grava and Modifica keep the same
    // caption in all three.
    QTest::newRow("Portuguese") << 1 << QStringList{"&Novo",   "&Sair",  "&Adiciona",
                                                    "&Exclui", "&Grava", "&Modifica"};
    QTest::newRow("Spanish") << 2
                             << QStringList{"&Nuevo", "&Salir", "&Añade", "&Borra", "&Grava", "&Modifica"};
    QTest::newRow("English") << 3 << QStringList{"&New", "E&xit", "&Adds", "&Delete", "&Grava", "&Modifica"};
}

// The active language lives in the library data module's dispatcher, shared beyond this test, so
// the test ends by setting language 1 again.
void tst_DetailGrid2::menuCaptions()
{
    QFETCH(int, language);
    QFETCH(QStringList, captions);

    const auto captionsOf = [](TF_DetailGrid2& f) {
        return QStringList{f.Novo1->text(),   f.Sair1->text(),  f.Adiciona1->text(),
                           f.Exclui1->text(), f.Grava1->text(), f.Modifica1->text()};
    };
    i18n::LanguageDispatcher* dispatcher = DataModule_Library->siLangDispatcher_Main;
    dispatcher->setActiveLanguage(language);
    QCOMPARE(captionsOf(*m_editor), captions);
    // An editor created while the language is active shows it too, and follows a change back.
    TF_Teste outro(m_dados.get());
    QCOMPARE(captionsOf(outro), captions);
    dispatcher->setActiveLanguage(1);
    QCOMPARE(captionsOf(outro),
             (QStringList{"&Novo", "&Sair", "&Adiciona", "&Exclui", "&Grava", "&Modifica"}));
    // Tool bar captions and messages stay Portuguese.
    dispatcher->setActiveLanguage(language);
    QCOMPARE(outro.B_Novo->text(), QStringLiteral("&Novo"));
    QCOMPARE(outro.B_Sair->text(), QStringLiteral("&Sair"));
    dispatcher->setActiveLanguage(1);
}

// Minimising and restoring the editor must not run the show step again, so the focus stays where
// the user left it instead of moving to FirstTabField.
void tst_DetailGrid2::restoreRunsNoShowStep()
{
    ui::ScriptedPrompter prompter;
    db::Query& dados = *m_dados;
    dados.first();
    const int codigo = dados.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger();
    int showsDepois = -1;
    QWidget* focoDepois = nullptr;
    run([&] { m_editor->AlteraRegistro(&dados); },
        [&](TF_Teste& f) {
            QCOMPARE(f.shows, 1);
            typeInto(f.EditNome, QStringLiteral("Restaurado"));
            f.EditCodigo->setFocus(Qt::OtherFocusReason); // the user was last in another field
            QVERIFY(minimiseAndRestore(&f));
            showsDepois = f.shows;
            focoDepois = QApplication::focusWidget();
            f.Grava1->trigger();
        });
    QCOMPARE(showsDepois, 1);
    // EditCodigo, not FirstTabField, shows the show step did not set the focus again.
    QCOMPARE(focoDepois, static_cast<QWidget*>(m_editor->EditCodigo));
    QCOMPARE(prompter.texts(), QStringList());
    // Grava1 saved the typed name without asking.
    QCOMPARE(nomeNoBanco(codigo).toString(), QStringLiteral("Restaurado"));
    QCOMPARE(m_handled, QStringList());
}

QTEST_MAIN(tst_DetailGrid2)
#include "tst_detailgrid2.moc"
