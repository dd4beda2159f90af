/*
 * Drives the transfer item editor through Qt Test as a user would. Each test opens a transfer in
 * the list and in the editor, shows the item dialog on a new or stored item, and types into its
 * fields with simulated keys while the dialog is modal. It then checks the prompts shown, where
 * the focus went, the field values and the rows left in the database. The dialog is modal, so the
 * steps to run inside it are queued with ui::onNextModal before NovoRegistro, AlteraRegistro or
 * ConsultaRegistro opens it. A ui::ScriptedPrompter records the messages of each test. Exceptions
 * that reach the UI handler, and queued modal actions that never ran, fail the test in cleanup.
 */
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe_Item.h"

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/LookupDialogs.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "support/LibrarySession.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace testsupport;
using Item = TF_Transferencia_Material_Almoxarifado_Detalhe_Item;
using Button = ui::Prompter::Button;
using Icon = ui::Prompter::Icon;

// The demo data the tests stand on (hostdb/DemoSeeder.cpp): transfer 1 goes from warehouse 1 to
// warehouse 2, both of company 1, and holds material 2 typed as 2 CX; transfer 2 goes to
// warehouse 10 of company 2. Material 1 is in UN with CX (100) and CT (12); 2 in PR with a sales
// box CX of 12; 4 in SC with KG (0.02); 5 is deactivated in warehouse 1; 6 is not registered in
// company 2; 7 is blocked; 8 was blocked and released; 9 is of direct application; 10 is a
// product ('P') sold in sizes P to GG, whose sizes the grid takes; 11 a material sold in sizes 38
// to 42, whose quantity is typed as any material's.
class tst_TransferenciaDetalheItem final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these around every test function. Each test therefore gets a fresh session,
    // configuration row, list and editor, and starts from the same demo data.
    void init();
    void cleanup();

    // Each _data slot fills a table of named rows. Qt Test runs the slot of the same name once per
    // row, and that slot reads the columns back with QFETCH.
    void materialCheck_data();
    void materialCheck();
    void codeMissingFromTheCatalogue();
    void materialCheckReadsTheEditorsHeader_data();
    void materialCheckReadsTheEditorsHeader();
    void directApplicationIsRefusedOnSaving();
    void itemOfAnInterCompanyTransferRefreshesTheReceipt();
    void newItemStartsInTheUnitWithTheSmallestFactor_data();
    void newItemStartsInTheUnitWithTheSmallestFactor();
    void existingItemKeepsItsTypedUnit();
    void quantityIsStoredConverted_data();
    void quantityIsStoredConverted();
    void changingOnlyTheUnitConvertsAgain();
    void unitTheMaterialDoesNotHave();
    void badQuantityIsRefused_data();
    void badQuantityIsRefused();
    void saveRunsTheMaterialCheckFirst();
    void layoutByMode_data();
    void layoutByMode();
    void newItemInSizeGridModeShowsNoMessage();
    void sizeGridFollowsTheMaterial_data();
    void sizeGridFollowsTheMaterial();
    void firstSizeOfAProductIsRefusedWithItsItem();
    void materialSoldInSizesIsTypedAsAQuantity();
    void generatedItemKeepsItsSizesButNotItsLabels();
    void sizeOfARefusedItemIsNotStored();
    void refusedUnitBlanksTheMainQuantity();
    void quantityNoUnitConvertsIsRefused_data();
    void quantityNoUnitConvertsIsRefused();
    void titleClickSortsTheSizes();
    void f3OpensTheMaterialLookup();
    void f3OpensTheUnitLookup();
    void f3DoesNothingWhileTheButtonIsDisabled();

private:
    // The session's own connection. The helpers' direct SQL uses it to seed rows and read back
    // what the dialog stored. It goes away when m_session is reset in cleanup.
    QSqlDatabase db() const { return m_session->db(); }
    // Dereferences the global item form without a check. init verifies that the pointer is set
    // once the editor exists, and every test reaches the dialog and its widgets through this
    // accessor.
    Item& item() const { return *F_Transferencia_Material_Almoxarifado_Detalhe_Item; }
    // The editor's item query, whose current row the item dialog works on. abreTransferencia
    // reopens it for the chosen transfer before any dialog is shown.
    db::Query& itens() const { return *m_editor->Q_Item_Transferencia; }

    // An invalid compraGrade deletes the configuration row instead of updating it. layoutByMode
    // relies on this for its case with no row at all. etiqueta defaults to 1, which keeps the
    // label quantity in use.
    void configura(const QVariant& compraGrade, const QVariant& etiqueta = 1);
    // The transfer as the transfer editor holds it: the list's current row, put in edit, and its
    // items open.
    void abreTransferencia(int id);
    // The item editor on a new item (or on the item with that key), with passos run while it is
    // on screen and active; it is closed without saving afterwards if passos left it open.
    void novoItem(const std::function<void()>& passos);
    // Locates the item by key in the items query first, so the dialog opens on that row. A key
    // that is not there fails the test before anything is shown.
    void alteraItem(double idItem, const std::function<void()>& passos);
    // Queues passos for the next modal dialog. It must be called before the call that opens the
    // dialog, because that call blocks in the dialog's own loop until the dialog closes.
    void naTela(const std::function<void()>& passos);
    // Types text into the edit as the user does, then Enter to leave it.
    static void digita(ui::DBEdit* edit, const QString& texto);
    // Works like digita without the final Enter, so the field's leave-time checks do not run.
    // Tests use it to reach the save with a code that has not been checked yet.
    static void digitaSemSair(ui::DBEdit* edit, const QString& texto);
    // Presses Enter in the field that has the focus until target has it, as the user walks the form.
    static void enterAte(QWidget* alvo);
    // An item of product 10 in transfer 1 whose sizes P, M and G (1, 2 and 2) are stored, and, when
    // gerado, were already generated into an input invoice. Returns its key.
    QVariant itemGerado(bool gerado = true) const;
    // The key of the item of that material in that transfer, read from the table. The result is a
    // null QVariant when there is no such row.
    QVariant idItem(int transferencia, int material) const;
    // Counts the transfer's stored item rows straight from the table, so rows the editor holds but
    // has not saved are not counted.
    int itensNoBanco(int transferencia) const;
    // Company 2 records the receipt of a transfer's output invoice in its own database, through a
    // connection of its own (the link FILIAL2 is how company 1 reads it).
    void registraRecebimento(int transferencia, const QDateTime& entrada, const QString& usuario) const;

    // Owns the database connection and the lookup dialogs for one test. cleanup resets it last,
    // after the forms that use it.
    std::unique_ptr<LibrarySession> m_session;
    // The transfer list. The editor edits the list's header query once abreTransferencia points
    // MainTable at it.
    std::unique_ptr<TF_Transferencia_Material_Almoxarifado> m_lista;
    // Constructed after the list. Its MainTable is set by abreTransferencia and, in one test, to a
    // header query of the test's own.
    std::unique_ptr<TF_Transferencia_Material_Almoxarifado_Detalhe> m_editor;
    // Texts of the exceptions the UI handler received during the test. init clears it, and cleanup
    // fails the test if any were collected.
    QStringList m_erros;
};

void tst_TransferenciaDetalheItem::init()
{
    LibrarySession::Options options;
    // The session creates and frees the global lookup dialogs through these hooks. The F3 tests
    // compare the dialog that opens against F_PesquisaGlobal and F_PesquisaGlobal2.
    options.parts.createLookups = &criaPesquisas;
    options.parts.freeLookups = &liberaPesquisas;
    m_session = std::make_unique<LibrarySession>(options);
    // The test object lives across all tests, so the list is emptied before the handler starts
    // appending to it again.
    m_erros.clear();
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& e) { m_erros << ui::ExceptionHandler::textOf(e); });
    // Drops modal actions left queued by an earlier test, so the first dialog shown here runs only
    // this test's steps.
    ui::clearModalActions();
    // Every test starts in unit mode with the label quantity on. The size-grid tests call
    // configura(1) again before opening a transfer.
    configura(0);
    m_lista = std::make_unique<TF_Transferencia_Material_Almoxarifado>();
    m_editor = std::make_unique<TF_Transferencia_Material_Almoxarifado_Detalhe>();
    // item() dereferences this global without checking it, so a missing form stops the test here
    // instead of crashing inside a dialog later.
    QVERIFY(F_Transferencia_Material_Almoxarifado_Detalhe_Item);
}

void tst_TransferenciaDetalheItem::cleanup()
{
    // The collected errors and the count of unconsumed modal actions are copied before teardown.
    // The checks on them come only at the end, because a failing QVERIFY returns at once and would
    // otherwise skip the teardown.
    const QStringList erros = m_erros;
    const int pendentes = ui::pendingModalActions();
    ui::clearModalActions();
    // Cancels the edit that abreTransferencia put the header in, before the forms holding it are
    // destroyed.
    if (m_lista && m_lista->Q_Transferencia->isEditing())
        m_lista->Q_Transferencia->cancel();
    // The editor goes before the list because its MainTable points at the list's header query. The
    // session goes last, after the exception handler is uninstalled.
    m_editor.reset();
    m_lista.reset();
    ui::ExceptionHandler::reset();
    m_session.reset();
    // The failure message is every collected exception text, joined with " | ".
    QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QStringLiteral(" | "))));
    // A leftover queued action means that a dialog some test expected never opened.
    QCOMPARE(pendentes, 0);
}

void tst_TransferenciaDetalheItem::configura(const QVariant& compraGrade, const QVariant& etiqueta)
{
    if (!compraGrade.isValid()) {
        exec(db(), "DELETE QORTA.CONFIG_QORTA");
        return;
    }
    // There is no WHERE clause, so every configuration row gets both flags: COMPRA_GRADE chooses
    // the size-grid mode and UTILIZA_QUANTIDADE_ETIQUETA chooses the label column.
    exec(db(), "UPDATE QORTA.CONFIG_QORTA SET COMPRA_GRADE = :c, UTILIZA_QUANTIDADE_ETIQUETA = :e",
         {{"c", compraGrade}, {"e", etiqueta}});
}

void tst_TransferenciaDetalheItem::abreTransferencia(int id)
{
    db::Query& cabecalho = *m_lista->Q_Transferencia;
    // AtualizaGrid runs before the locate. The locate fails the test if the transfer is not among
    // the list's rows.
    m_lista->AtualizaGrid();
    QVERIFY(cabecalho.locate(QStringLiteral("ID_TRANSFERENCIA"), id));
    // The header is put in edit and handed to the editor. The item checks read the transfer from
    // MainTable rather than from the list, as materialCheckReadsTheEditorsHeader shows.
    cabecalho.edit();
    m_editor->MainTable = &cabecalho;
    // The query is closed before the parameter is set, so the reopen runs with the new transfer
    // key. The key is passed as a float, in the same way item keys are located.
    itens().close();
    itens().paramByName(QStringLiteral("ID_TRANSFERENCIA")).setAsFloat(id);
    itens().open();
}

void tst_TransferenciaDetalheItem::naTela(const std::function<void()>& passos)
{
    ui::onNextModal([passos](QDialog* dialog) {
        // The dialog is made the active window and waited on, because key clicks and focus checks
        // need an active window. If it never becomes active, the test fails and passos is not run.
        QApplication::setActiveWindow(dialog);
        if (QTest::qWaitForWindowActive(dialog))
            passos();
        else
            QFAIL("the item editor did not become the active window");
        // A dialog that passos left open, after a refused save for instance, is closed as
        // rejected, so the call in novoItem or alteraItem returns.
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
}

void tst_TransferenciaDetalheItem::novoItem(const std::function<void()>& passos)
{
    naTela(passos);
    // The steps are already queued, so the dialog that NovoRegistro shows runs them. The call
    // returns only after the dialog closes, and the test then checks what passos captured.
    item().NovoRegistro(&itens());
}

void tst_TransferenciaDetalheItem::alteraItem(double idItem, const std::function<void()>& passos)
{
    QVERIFY(itens().locate(QStringLiteral("ID_ITEM_TRANSFERENCIA"), idItem));
    naTela(passos);
    // AlteraRegistro works on the row just located. The steps were queued between the locate and
    // this call.
    item().AlteraRegistro(&itens());
}

void tst_TransferenciaDetalheItem::digitaSemSair(ui::DBEdit* edit, const QString& texto)
{
    // Focus, select-all and Delete empty the field through the keyboard, as a user retyping it
    // would. The typed text then replaces what was shown, and an empty texto leaves the field
    // empty.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, texto);
}

void tst_TransferenciaDetalheItem::digita(ui::DBEdit* edit, const QString& texto)
{
    digitaSemSair(edit, texto);
    // Return makes the form leave the field, which runs the field's leave-time checks. The
    // material, unit and quantity tests depend on those checks.
    QTest::keyClick(edit, Qt::Key_Return);
}

void tst_TransferenciaDetalheItem::enterAte(QWidget* alvo)
{
    // Each Enter goes to whichever widget has the focus at that moment. The loop gives up after
    // six presses and then fails the test if alvo still lacks the focus, so a form that never
    // reaches it cannot loop forever.
    for (int i = 0; i < 6 && QApplication::focusWidget() != alvo; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), alvo);
}

QVariant tst_TransferenciaDetalheItem::itemGerado(bool gerado) const
{
    // The key comes from the item sequence, so the seeded row cannot clash with items the editor
    // creates through the same sequence.
    const QVariant id = scalar(db(), "SELECT QORTA_MAT.SQ_ITEM_TRANSFERENCIA.NEXTVAL FROM DUAL");
    // The seeded item is 5 of material 10 in UN, both converted and typed, at a unit value of 1
    // and a total of 5. The three size rows below, 1 + 2 + 2, add up to the same 5.
    exec(
        db(),
        "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, CODIGO_MATERIAL, "
        "QUANTIDADE, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, VALOR_UNITARIO, "
        "VALOR_TOTAL) VALUES (:id, 1, 10, 5, 'UN', 5, 'UN', 1, 5)",
        {{"id", id}});
    // The products of material 10 with type 'T', in code order. Four exist, so only the first
    // three get a stored size. The fourth shows 0 in the grid, as titleClickSortsTheSizes sees.
    const QList<QVariantList> produtos =
        rows(db(), "SELECT SEQUENCIAL_PRODUTO FROM QORTA_VEN.PRODUTO "
                   "WHERE CODIGO_MATERIAL = 10 AND TIPO = 'T' ORDER BY CODIGO_PRODUTO");
    const double quantidades[] = {1, 2, 2};
    for (int i = 0; i < 3; ++i) {
        exec(db(),
             "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA_GRADE (ID_ITEM_TRANSFERENCIA_GRADE, "
             "ID_ITEM_TRANSFERENCIA, "
             "SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_ETIQUETA) "
             "VALUES (QORTA_MAT.SQ_ITEM_TRANSFERENCIA_GRADE.NEXTVAL, :id, :p, :q, :q)",
             {{"id", id}, {"p", produtos.at(i).at(0)}, {"q", quantidades[i]}});
        // With gerado false only the size rows are stored, and the item stays free to change its
        // size quantities.
        if (!gerado)
            continue;
        // These rows link each size to the item as already generated into an input invoice. The
        // key is the table's maximum plus one, worked out inside each insert, so the three rows
        // get consecutive keys.
        exec(db(),
             "INSERT INTO QORTA_MAT.ITEM_ENTRADA_GRADE (ID_ITEM_ENTRADA_GRADE, ID_ITEM_TRANSFERENCIA, "
             "SEQUENCIAL_PRODUTO, QUANTIDADE) "
             "VALUES ((SELECT NVL(MAX(ID_ITEM_ENTRADA_GRADE), 0) + 1 FROM QORTA_MAT.ITEM_ENTRADA_GRADE), "
             ":id, :p, :q)",
             {{"id", id}, {"p", produtos.at(i).at(0)}, {"q", quantidades[i]}});
    }
    return id;
}

QVariant tst_TransferenciaDetalheItem::idItem(int transferencia, int material) const
{
    return scalar(db(),
                  "SELECT ID_ITEM_TRANSFERENCIA FROM QORTA_MAT.ITEM_TRANSFERENCIA "
                  "WHERE ID_TRANSFERENCIA = :t AND CODIGO_MATERIAL = :m",
                  {{"t", transferencia}, {"m", material}});
}

int tst_TransferenciaDetalheItem::itensNoBanco(int transferencia) const
{
    return scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = :t",
                  {{"t", transferencia}})
        .toInt();
}

void tst_TransferenciaDetalheItem::registraRecebimento(int transferencia, const QDateTime& entrada,
                                                       const QString& usuario) const
{
    // Reads the transfer's output invoice: its number, its emission date and the tax number of the
    // party it was issued to. Exactly one row is required, so a transfer without a generated
    // invoice fails here.
    const QList<QVariantList> nota = rows(db(),
                                          "SELECT N.NOTA_SAIDA, N.DATA_EMISSAO, C.CNPJ_CPF "
                                          "FROM QORTA_MAT.NOTA_SAIDA N, QORTA_MAT.TRANSFERENCIA T, "
                                          "QORTA_FIN.CLIENTE C WHERE T.SEQUENCIAL_NOTA_SAIDA = "
                                          "N.SEQUENCIAL_NOTA_SAIDA AND N.CODIGO_CLIENTE = C.CODIGO_CLIENTE "
                                          "AND T.ID_TRANSFERENCIA = :t",
                                          {{"t", transferencia}});
    QCOMPARE(nota.size(), 1);
    {
        // A separate connection on the QORTASQLITE driver opens the FILIAL2 link file, logged in
        // as usuario. The insert below stores USER, so the name the receipt shows is this login.
        QSqlDatabase filial =
            QSqlDatabase::addDatabase(QStringLiteral("QORTASQLITE"), QStringLiteral("filial2"));
        filial.setDatabaseName(m_session->host().folder() + QStringLiteral("/links/FILIAL2"));
        filial.setUserName(usuario);
        filial.setPassword(HostDb::password(usuario));
        QVERIFY2(filial.open(), qPrintable(filial.lastError().text()));
        // The invoice names the party by its tax number; the receiver knows it under its supplier code.
        exec(filial,
             "INSERT INTO QORTA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, "
             "SERIE, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, USUARIO, VALOR_TOTAL) "
             "SELECT QORTA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, 2, :numero, '1', F.CODIGO_FORNECEDOR, :emissao, "
             ":entrada, USER, 0 FROM QORTA_MAT.FORNECEDOR F WHERE F.CNPJ_CPF = :cnpj",
             {{"numero", nota[0][0]}, {"emissao", nota[0][1]}, {"entrada", entrada}, {"cnpj", nota[0][2]}});
        filial.close();
    }
    // The handle is destroyed at the end of the inner block, before removeDatabase. Qt requires
    // that no QSqlDatabase object still uses a connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("filial2"));
}

// --- the material check ------------------------------------------------------------------------

void tst_TransferenciaDetalheItem::materialCheck_data()
{
    // Columns: the transfer opened, the code typed, the one message expected (empty for none), the
    // name the row should hold, and the code left in the field afterwards.
    QTest::addColumn<int>("transferencia");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("codigoDepois");

    // 999999 has no stock row in origin warehouse 1. The message names that warehouse and its
    // company, and the typed code stays in the field.
    QTest::newRow("does not exist") << 1 << "999999"
                                    << "ATENÇÃO: O almoxarifado de Origem (1) não pertence a empresa 1, ou "
                                       "não pertence ao material 999999! "
                                       "Verifique o cadastro de Materiais! "
                                    << ""
                                    << "999999";
    // A blocked material has both its code and its name cleared after the refusal.
    QTest::newRow("blocked") << 1 << "7"
                             << "Não é possível realizar esta operação com um material bloqueado !"
                             << ""
                             << "";
    // Deactivated in the origin warehouse: refused with the code kept and no name.
    QTest::newRow("deactivated in the origin") << 1 << "5"
                                               << "Operação não permitida! Almoxarifado de Origem (1) "
                                                  "desativado para o Material 5! Verifique o cadastro "
                                                  "de Materiais!"
                                               << ""
                                               << "5";
    // In transfer 2, destination warehouse 10 belongs to company 2, where material 6 is not
    // registered, so the destination side of the check fails.
    QTest::newRow("missing in the destination")
        << 2 << "6"
        << "ATENÇÃO: O almoxarifado de Destino (10) não pertence a empresa 2, ou não pertence ao material 6! "
           "Verifique o cadastro de Materiais! "
        << ""
        << "6";
    // The product is found, its name is filled in and its code is kept, but it is refused because
    // only materials may be items.
    QTest::newRow("product sold in sizes") << 1 << "10"
                                           << "Atenção! Somente é permitido informar material!"
                                           << "Camiseta Uniforme Qorta"
                                           << "10";
    // A block that was later released does not count. There is no message and the focus moves on
    // to the quantity.
    QTest::newRow("blocked once, released since") << 1 << "8"
                                                  << ""
                                                  << "Broca de Aço Rápido 8mm"
                                                  << "8";
}

void tst_TransferenciaDetalheItem::materialCheck()
{
    QFETCH(int, transferencia);
    QFETCH(QString, codigo);
    QFETCH(QString, mensagem);
    QFETCH(QString, nome);
    QFETCH(QString, codigoDepois);
    abreTransferencia(transferencia);
    // The count is taken after the transfer is open, so the comparison covers only what the dialog
    // might store.
    const int antes = itensNoBanco(transferencia);
    ui::ScriptedPrompter prompter;
    QWidget* focoDepois = nullptr;
    QString textoDepois;
    QVariant campoDepois, nomeDepois;
    // Everything is read inside the dialog right after the code field is left, since the dialog is
    // then closed as rejected.
    novoItem([&] {
        digita(item().DBEdit_Material, codigo);
        focoDepois = QApplication::focusWidget();
        textoDepois = item().DBEdit_Material->text();
        campoDepois = itens().fieldByName(QStringLiteral("CODIGO_MATERIAL")).asString();
        nomeDepois = itens().fieldByName(QStringLiteral("NOME_MATERIAL")).value();
    });
    // No message means the check passed and the focus went to the quantity. A refusal shows
    // exactly one error prompt and keeps the focus on the code.
    if (mensagem.isEmpty()) {
        QCOMPARE(prompter.texts(), QStringList());
        QCOMPARE(focoDepois, item().DBEdit_Quantidade);
    } else {
        QCOMPARE(prompter.texts(), QStringList{mensagem});
        QCOMPARE(prompter.calls().first().icon, Icon::Error);
        QCOMPARE(focoDepois, item().DBEdit_Material);
    }
    QCOMPARE(textoDepois, codigoDepois);
    QCOMPARE(campoDepois.toString(), codigoDepois);
    QCOMPARE(nomeDepois.toString(), nome);
    // Leaving the code field never stores the item, whether it is refused or not.
    QCOMPARE(itensNoBanco(transferencia), antes);
}

void tst_TransferenciaDetalheItem::codeMissingFromTheCatalogue()
{
    // Stock rows left behind for a code the catalogue no longer has: the warehouses pass, the
    // material itself is not found. They go in past the foreign key, straight into the file.
    m_lista->Q_Transferencia->close();
    {
        // A plain QSQLITE connection straight onto the materials file, which bypasses the
        // application's driver. The block scoping serves the same removeDatabase rule as in
        // registraRecebimento.
        QSqlDatabase cru = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cru"));
        cru.setDatabaseName(m_session->host().folder() + QStringLiteral("/qorta_mat.db"));
        QVERIFY(cru.open());
        QSqlQuery q(cru);
        // The code is active in warehouses 1 and 2, the origin and destination of transfer 1. Only
        // the missing catalogue row can then make the check refuse it.
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) "
                                       "VALUES (1, 999998, 1), (2, 999998, 1)")),
                 qPrintable(q.lastError().text()));
        cru.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cru"));
    // The list is reopened through abreTransferencia after the direct write.
    abreTransferencia(1);
    ui::ScriptedPrompter prompter;
    QWidget* foco = nullptr;
    bool quantidadeTravada = false;
    bool gradeTravada = false;
    QString nome = QStringLiteral("?");
    novoItem([&] {
        digita(item().DBEdit_Material, QStringLiteral("999998"));
        foco = QApplication::focusWidget();
        quantidadeTravada = item().DBEdit_Quantidade->isReadOnly();
        gradeTravada = item().DBGrid_Tamanho->isReadOnly();
        nome = itens().fieldByName(QStringLiteral("NOME_MATERIAL")).asString();
    });
    // The missing material gets the message for products, not the message for a missing warehouse.
    // The quantity and the grid stay read-only with the locked colour, and the name is blank
    // rather than left at its '?' starting value.
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("Atenção! Somente é permitido informar material!")});
    QCOMPARE(foco, item().DBEdit_Material);
    QVERIFY(quantidadeTravada);
    QVERIFY(gradeTravada);
    QCOMPARE(item().DBEdit_Quantidade->color(), ui::colors::buttonFace());
    QCOMPARE(nome, QString());
}

void tst_TransferenciaDetalheItem::materialCheckReadsTheEditorsHeader_data()
{
    QTest::addColumn<int>("naLista");  // the list's current row
    QTest::addColumn<int>("noEditor"); // the header the transfer editor holds
    QTest::addColumn<QString>("mensagem");
    // The list is on transfer 1 and the editor on transfer 2, which goes to company 2. The refusal
    // proves that the check read the editor's header.
    QTest::newRow("the editor's transfer goes to company 2")
        << 1 << 2
        << "ATENÇÃO: O almoxarifado de Destino (10) não pertence a empresa 2, ou não pertence ao material 6! "
           "Verifique o cadastro de Materiais! ";
    // The reverse: the list is on the company 2 transfer, yet no message appears, because the
    // editor's header is transfer 1.
    QTest::newRow("the list's transfer goes to company 2") << 2 << 1 << QString();
}

void tst_TransferenciaDetalheItem::materialCheckReadsTheEditorsHeader()
{
    QFETCH(int, naLista);
    QFETCH(int, noEditor);
    QFETCH(QString, mensagem);
    // Material 6 is not registered in company 2: the check tells which header it read.
    abreTransferencia(naLista);
    // A header of the test's own, on the Data_Base connection, with the warehouse and company
    // columns the check reads. It stands in for the list's header as MainTable in this test only.
    db::Query cabecalho;
    cabecalho.setDatabaseName(QStringLiteral("Data_Base"));
    cabecalho.setSql(
        {QStringLiteral("SELECT T.ID_TRANSFERENCIA, T.CODIGO_ALMOXARIFADO, A.CODIGO_EMPRESA,"),
         QStringLiteral("       T.CODIGO_ALMOXARIFADO_DESTINO, D.CODIGO_EMPRESA CODIGO_EMPRESA_DESTINO"),
         QStringLiteral("  FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.ALMOXARIFADO A,"),
         QStringLiteral("       QORTA_MAT.ALMOXARIFADO D"),
         QStringLiteral(" WHERE A.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO"),
         QStringLiteral("   AND D.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO_DESTINO"),
         QStringLiteral("   AND T.ID_TRANSFERENCIA = :ID_TRANSFERENCIA")});
    cabecalho.paramByName(QStringLiteral("ID_TRANSFERENCIA")).setAsFloat(noEditor);
    cabecalho.open();
    // Exactly one header row, or the check would read an empty or ambiguous header.
    QCOMPARE(cabecalho.recordCount(), 1);
    m_editor->MainTable = &cabecalho;
    ui::ScriptedPrompter prompter;
    QWidget* foco = nullptr;
    novoItem([&] {
        digita(item().DBEdit_Material, QStringLiteral("6"));
        foco = QApplication::focusWidget();
    });
    // Restored before cabecalho goes out of scope at the end of the function, so the editor does
    // not keep a pointer to a destroyed query when cleanup runs.
    m_editor->MainTable = m_lista->Q_Transferencia;
    QCOMPARE(prompter.texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
    QCOMPARE(foco, mensagem.isEmpty() ? static_cast<QWidget*>(item().DBEdit_Quantidade)
                                      : static_cast<QWidget*>(item().DBEdit_Material));
}

void tst_TransferenciaDetalheItem::directApplicationIsRefusedOnSaving()
{
    abreTransferencia(1);
    const int antes = itensNoBanco(1);
    ui::ScriptedPrompter prompter;
    bool aberto = false;
    novoItem([&] {
        // Material 9 passes the code check and takes a quantity. Only the save refuses it, with a
        // warning, and the dialog stays open.
        digita(item().DBEdit_Material, QStringLiteral("9"));
        digita(item().DBEdit_Quantidade, QStringLiteral("1"));
        item().B_Grava->click();
        aberto = item().isVisible();
    });
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("Operação não permitida! O Material informado está "
                                        "configurado como Aplicação Direta. Por favor verifique!")});
    QCOMPARE(prompter.calls().first().icon, Icon::Warning);
    QVERIFY(aberto);
    // The refused save leaves the stored item count as it was.
    QCOMPARE(itensNoBanco(1), antes);
}

void tst_TransferenciaDetalheItem::itemOfAnInterCompanyTransferRefreshesTheReceipt()
{
    // Transfer 3 goes to company 2 with a generated invoice, which company 2 has now received. The
    // receipt box is read through the link while the item's save is still in its transaction.
    const QDateTime entrada(QDate(2024, 7, 2), QTime(16, 5));
    // The receipt must exist in company 2 before the item is saved, because the receipt box is
    // read while that save is running.
    registraRecebimento(3, entrada, QStringLiteral("OPERADOR"));
    abreTransferencia(3);
    const QVariant id = idItem(3, 1);
    // The expected unit value is whatever qorta_mat.custo_medio returns for the arguments 1, the
    // transfer's DATA and 1, so the test does not fix a number.
    const double custo =
        scalar(db(), "SELECT qorta_mat.custo_medio(1, T.DATA, 1) FROM QORTA_MAT.TRANSFERENCIA T "
                     "WHERE T.ID_TRANSFERENCIA = 3")
            .toDouble();
    ui::ScriptedPrompter prompter;
    alteraItem(id.toDouble(), [&] {
        // The stored item's dialog does not open with the focus on the quantity, so Enter walks
        // the form to it before typing.
        enterAte(item().DBEdit_Quantidade);
        digita(item().DBEdit_Quantidade, QStringLiteral("60"));
        item().B_Grava->click();
    });
    QCOMPARE(prompter.texts(), QStringList());
    // Material 1's own unit is UN, so 60 typed in UN is stored as 60. The total is 60 times the
    // computed unit value.
    QCOMPARE(
        rows(db(),
             "SELECT QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL "
             "FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_ITEM_TRANSFERENCIA = :id",
             {{"id", id}}),
        QList<QVariantList>({{60.0, QStringLiteral("UN"), 60.0, custo, 60.0 * custo}}));
    // After the save the receipt box is shown, with the entry time and the user that
    // registraRecebimento stored through the link.
    QVERIFY(!m_editor->GroupBox2->isHidden());
    QCOMPARE(m_editor->DBText6->text(), QStringLiteral("02/07/2024 16:05:00"));
    QCOMPARE(m_editor->DBText7->text(), QStringLiteral("OPERADOR"));
}

// --- units and quantities ----------------------------------------------------------------------

void tst_TransferenciaDetalheItem::newItemStartsInTheUnitWithTheSmallestFactor_data()
{
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("unidade");
    QTest::addColumn<QString>("unidadeMaterial");
    // The typed unit starts as the one with the smallest factor, while the material's own unit is
    // stored separately. Material 1 starts in UN, below CT 12 and CX 100; material 4 in KG at
    // 0.02, not its own SC; material 2 in PR, below its box of 12.
    QTest::newRow("own unit UN, CT 12 and CX 100") << "1"
                                                   << "UN"
                                                   << "UN";
    QTest::newRow("own unit SC, KG 0.02") << "4"
                                          << "KG"
                                          << "SC";
    QTest::newRow("own unit PR, sales box CX 12") << "2"
                                                  << "PR"
                                                  << "PR";
}

void tst_TransferenciaDetalheItem::newItemStartsInTheUnitWithTheSmallestFactor()
{
    QFETCH(QString, material);
    QFETCH(QString, unidade);
    QFETCH(QString, unidadeMaterial);
    abreTransferencia(1);
    ui::ScriptedPrompter prompter;
    QString digitada, propria, mostrada;
    novoItem([&] {
        digita(item().DBEdit_Material, material);
        // Both the field and the edit are read, so the unit shown must match the unit stored in
        // the row.
        digitada = itens().fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).asString();
        propria = itens().fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString();
        mostrada = item().DBEdit_Unidade->text();
    });
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(digitada, unidade);
    QCOMPARE(mostrada, unidade);
    QCOMPARE(propria, unidadeMaterial);
}

void tst_TransferenciaDetalheItem::existingItemKeepsItsTypedUnit()
{
    abreTransferencia(1);
    const QVariant id = idItem(1, 2);
    ui::ScriptedPrompter prompter;
    QString unidade;
    alteraItem(id.toDouble(), [&] {
        // Retyping the same code 2 on the stored item runs the code check again. The stored typed
        // unit CX must survive it rather than fall back to PR, the unit with the smallest factor.
        digita(item().DBEdit_Material, QStringLiteral("2"));
        unidade = itens().fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).asString();
        item().B_Grava->click();
    });
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(unidade, QStringLiteral("CX"));
    QCOMPARE(scalar(db(),
                    "SELECT CODIGO_UNIDADE_DIGITADA FROM QORTA_MAT.ITEM_TRANSFERENCIA "
                    "WHERE ID_ITEM_TRANSFERENCIA = :id",
                    {{"id", id}})
                 .toString(),
             QStringLiteral("CX"));
}

void tst_TransferenciaDetalheItem::quantityIsStoredConverted_data()
{
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("quantidade");
    QTest::addColumn<QString>("unidade");
    QTest::addColumn<double>("digitada");
    QTest::addColumn<double>("convertida");
    // Worked numbers: 2,5 CX at 100 each gives 250; 3 CT at 12 gives 36; 7.5 in the own unit UN
    // stays 7.5; 50 KG at 0.02 gives 1 SC. Both a decimal comma and a decimal dot are accepted.
    QTest::newRow("boxes of 100, decimal comma") << "1"
                                                 << "2,5"
                                                 << "CX" << 2.5 << 250.0;
    QTest::newRow("cards of 12") << "1"
                                 << "3"
                                 << "CT" << 3.0 << 36.0;
    QTest::newRow("own unit, decimal dot") << "1"
                                           << "7.5"
                                           << "UN" << 7.5 << 7.5;
    QTest::newRow("kilograms of a bag of cement") << "4"
                                                  << "50"
                                                  << "KG" << 50.0 << 1.0;
}

void tst_TransferenciaDetalheItem::quantityIsStoredConverted()
{
    QFETCH(QString, material);
    QFETCH(QString, quantidade);
    QFETCH(QString, unidade);
    QFETCH(double, digitada);
    QFETCH(double, convertida);
    abreTransferencia(1);
    ui::ScriptedPrompter prompter;
    double mostrada = -1;
    QVariant id;
    novoItem([&] {
        digita(item().DBEdit_Material, material);
        digita(item().DBEdit_Quantidade, quantidade);
        // The unit is typed in lowercase, and the stored typed unit is expected in uppercase.
        digita(item().DBEdit_Unidade, unidade.toLower());
        // The converted quantity is already in the field when the unit field is left, before any
        // save.
        mostrada = itens().fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
        // The new row's key is read before the save, because the stored row is looked up by it
        // afterwards.
        id = itens().fieldByName(QStringLiteral("ID_ITEM_TRANSFERENCIA")).value();
        item().B_Grava->click();
    });
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(mostrada, convertida);
    const QList<QVariantList> linhas =
        rows(db(),
             "SELECT CODIGO_MATERIAL, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, QUANTIDADE, "
             "CODIGO_UNIDADE_MEDIDA "
             "FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_ITEM_TRANSFERENCIA = :id",
             {{"id", id}});
    QCOMPARE(linhas.size(), 1);
    QCOMPARE(linhas[0][0].toString(), material);
    QCOMPARE(linhas[0][1].toDouble(), digitada);
    QCOMPARE(linhas[0][2].toString(), unidade);
    QCOMPARE(linhas[0][3].toDouble(), convertida);
}

void tst_TransferenciaDetalheItem::changingOnlyTheUnitConvertsAgain()
{
    abreTransferencia(1);
    const QVariant id = idItem(1, 2);
    ui::ScriptedPrompter prompter;
    double antes = 0, depois = 0;
    alteraItem(id.toDouble(), [&] {
        // The stored item is 2 CX of material 2, which the field holds as 24. Changing only the
        // unit to PR converts the same typed 2 again and gives 2.
        antes = itens().fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
        enterAte(item().DBEdit_Unidade);
        digita(item().DBEdit_Unidade, QStringLiteral("pr"));
        depois = itens().fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
        item().B_Grava->click();
    });
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(antes, 24.0);
    QCOMPARE(depois, 2.0);
    const QList<QVariantList> linhas =
        rows(db(),
             "SELECT QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, QUANTIDADE "
             "FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_ITEM_TRANSFERENCIA = :id",
             {{"id", id}});
    QCOMPARE(linhas.size(), 1);
    QCOMPARE(linhas[0][0].toDouble(), 2.0);
    QCOMPARE(linhas[0][1].toString(), QStringLiteral("PR"));
    QCOMPARE(linhas[0][2].toDouble(), 2.0);
}

void tst_TransferenciaDetalheItem::unitTheMaterialDoesNotHave()
{
    abreTransferencia(1);
    const QVariant id = idItem(1, 2);
    ui::ScriptedPrompter prompter;
    QWidget* foco = nullptr;
    double quantidade = 0;
    alteraItem(id.toDouble(), [&] {
        enterAte(item().DBEdit_Unidade);
        // KG is not one of material 2's units, so leaving the unit field shows an error and keeps
        // the focus there.
        digita(item().DBEdit_Unidade, QStringLiteral("KG"));
        foco = QApplication::focusWidget();
        quantidade = itens().fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
    });
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("Unidade medida inválida para o material informado !")});
    QCOMPARE(prompter.calls().first().icon, Icon::Error);
    QCOMPARE(foco, item().DBEdit_Unidade);
    // The refused unit leaves the converted 24 in the field. The stored row keeps CX, because the
    // dialog is closed without saving.
    QCOMPARE(quantidade, 24.0);
    QCOMPARE(scalar(db(),
                    "SELECT CODIGO_UNIDADE_DIGITADA FROM QORTA_MAT.ITEM_TRANSFERENCIA "
                    "WHERE ID_ITEM_TRANSFERENCIA = :id",
                    {{"id", id}})
                 .toString(),
             QStringLiteral("CX"));
}

void tst_TransferenciaDetalheItem::refusedUnitBlanksTheMainQuantity()
{
    // 2 CX of material 2 are 24 PR. KG is not a unit of it: "Quantidade Principal" no longer tells
    // the truth and is blanked, the field keeps what it held; CX again shows it again.
    abreTransferencia(1);
    const QVariant id = idItem(1, 2);
    ui::ScriptedPrompter prompter;
    QString antes, recusada, depois, campoNaRecusa;
    alteraItem(id.toDouble(), [&] {
        // The main-quantity label is read before the refusal, on it and after CX is typed again.
        // The field's own display text is read on the refusal.
        antes = item().DBText_Quantidade->text();
        enterAte(item().DBEdit_Unidade);
        digita(item().DBEdit_Unidade, QStringLiteral("KG"));
        recusada = item().DBText_Quantidade->text();
        campoNaRecusa = itens().fieldByName(QStringLiteral("QUANTIDADE")).displayText();
        digita(item().DBEdit_Unidade, QStringLiteral("CX"));
        depois = item().DBText_Quantidade->text();
    });
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("Unidade medida inválida para o material informado !")});
    QVERIFY(!antes.isEmpty());
    QCOMPARE(recusada, QString());
    QCOMPARE(campoNaRecusa, antes);
    QCOMPARE(depois, antes);
    QCOMPARE(rows(db(),
                  "SELECT QUANTIDADE, CODIGO_UNIDADE_DIGITADA FROM QORTA_MAT.ITEM_TRANSFERENCIA "
                  "WHERE ID_ITEM_TRANSFERENCIA = :id",
                  {{"id", id}}),
             QList<QVariantList>({{24.0, QStringLiteral("CX")}}));
}

void tst_TransferenciaDetalheItem::quantityNoUnitConvertsIsRefused_data()
{
    QTest::addColumn<bool>("salvando"); // the refusal comes from the item's save, not from the unit
    // The unit left empty: no unit converts the typed quantity.
    QTest::newRow("unit left empty") << false;
    // The material changed to one without the typed unit, and "&Grava" pressed at once: only the
    // material is checked before the save converts the quantity.
    QTest::newRow("material changed under its unit") << true;
}

void tst_TransferenciaDetalheItem::quantityNoUnitConvertsIsRefused()
{
    QFETCH(bool, salvando);
    abreTransferencia(1);
    const QVariant id = idItem(1, 2);
    const QString doItem = QStringLiteral("SELECT CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_DIGITADA, "
                                          "CODIGO_UNIDADE_DIGITADA FROM QORTA_MAT.ITEM_TRANSFERENCIA "
                                          "WHERE ID_ITEM_TRANSFERENCIA = :id");
    const QList<QVariantList> antes = rows(db(), doItem, {{"id", id}});
    const int itensAntes = itensNoBanco(1);
    ui::ScriptedPrompter prompter;
    bool aberto = false;
    alteraItem(id.toDouble(), [&] {
        if (salvando) {
            // The code is typed without Enter, so its check is left to the save.
            digitaSemSair(item().DBEdit_Material, QStringLiteral("4"));
        } else {
            enterAte(item().DBEdit_Unidade);
            // An empty unit is typed and the field is left.
            digita(item().DBEdit_Unidade, QString());
        }
        item().B_Grava->click();
        aberto = item().isVisible();
    });
    const QString invalida = QStringLiteral("Unidade medida inválida para o material informado !");
    // Refused twice: on leaving the unit and by "&Grava", which leaves the unit first; or when the
    // material check's focus passes through the quantity, and by the save's own conversion.
    QCOMPARE(prompter.texts(), (QStringList{invalida, invalida}));
    QVERIFY(aberto);
    // The refused save leaves both the item's stored row and the transfer's item count as they
    // were.
    QCOMPARE(rows(db(), doItem, {{"id", id}}), antes);
    QCOMPARE(itensNoBanco(1), itensAntes);
}

void tst_TransferenciaDetalheItem::badQuantityIsRefused_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensagem");
    const QString naoNumero = QStringLiteral(
        "Quantidade inválida! Informe somente números, com vírgula ou ponto antes das casas decimais.");
    const QString negativa = QStringLiteral("Quantidade inválida! A quantidade não pode ser negativa.");
    QTest::newRow("letters") << "dez" << naoNumero;
    // Two decimal commas make the text a non-number, like letters do.
    QTest::newRow("two decimal commas") << "1,5,0" << naoNumero;
    QTest::newRow("negative") << "-3" << negativa;
    // A fraction below zero is still negative and gets the negative message, not the non-number
    // one.
    QTest::newRow("negative with comma") << "-0,5" << negativa;
}

void tst_TransferenciaDetalheItem::badQuantityIsRefused()
{
    QFETCH(QString, texto);
    QFETCH(QString, mensagem);
    abreTransferencia(1);
    const int antes = itensNoBanco(1);
    ui::ScriptedPrompter prompter;
    QWidget* foco = nullptr;
    QStringList aoSair, aoGravar;
    bool aberto = false;
    novoItem([&] {
        digita(item().DBEdit_Material, QStringLiteral("1"));
        digita(item().DBEdit_Quantidade, texto);
        foco = QApplication::focusWidget();
        aoSair = prompter.texts();
        // The prompter is cleared between leaving the field and saving, so each phase's messages
        // are compared on their own.
        prompter.clear();
        item().B_Grava->click();
        aoGravar = prompter.texts();
        aberto = item().isVisible();
    });
    QCOMPARE(aoSair, QStringList{mensagem});
    QCOMPARE(foco, item().DBEdit_Quantidade);
    // The save repeats the refusal that leaving the field gave, and the dialog stays open.
    QCOMPARE(aoGravar, QStringList{mensagem});
    QVERIFY(aberto);
    QCOMPARE(itensNoBanco(1), antes);
}

void tst_TransferenciaDetalheItem::saveRunsTheMaterialCheckFirst()
{
    abreTransferencia(1);
    const int antes = itensNoBanco(1);
    {
        // This prompter ends with its block, so the second case's prompter records nothing from
        // the first.
        ui::ScriptedPrompter prompter;
        novoItem([&] {
            // The blocked code is never left, so the only check that sees it is the one the save
            // runs first.
            digitaSemSair(item().DBEdit_Material, QStringLiteral("7"));
            item().B_Grava->click();
        });
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral(
                                       "Não é possível realizar esta operação com um material bloqueado !")});
        QCOMPARE(itensNoBanco(1), antes);
    }
    ui::ScriptedPrompter prompter;
    QVariant id;
    novoItem([&] {
        // Material 8 is saved without a quantity typed. The name and the PC units stored come from
        // the check that the save ran.
        digitaSemSair(item().DBEdit_Material, QStringLiteral("8"));
        id = itens().fieldByName(QStringLiteral("ID_ITEM_TRANSFERENCIA")).value();
        item().B_Grava->click();
    });
    QCOMPARE(prompter.texts(), QStringList());
    // Name and typed unit come from the material check, which ran before the save.
    const QList<QVariantList> linhas = rows(db(),
                                            "SELECT I.CODIGO_MATERIAL, I.CODIGO_UNIDADE_DIGITADA, "
                                            "I.CODIGO_UNIDADE_MEDIDA FROM QORTA_MAT.ITEM_TRANSFERENCIA I "
                                            "WHERE I.ID_ITEM_TRANSFERENCIA = :id",
                                            {{"id", id}});
    QCOMPARE(linhas.size(), 1);
    QCOMPARE(linhas[0][0].toInt(), 8);
    QCOMPARE(linhas[0][1].toString(), QStringLiteral("PC"));
    QCOMPARE(linhas[0][2].toString(), QStringLiteral("PC"));
}

// --- size-grid mode ----------------------------------------------------------------------------

void tst_TransferenciaDetalheItem::layoutByMode_data()
{
    QTest::addColumn<QVariant>("compraGrade");
    QTest::addColumn<QVariant>("etiqueta");
    QTest::addColumn<bool>("grade");
    QTest::addColumn<int>("altura");
    QTest::addColumn<bool>("etiquetaVisivel");
    // Unit mode and a missing configuration row give the same 160-pixel layout. Both size-grid
    // modes give 350 pixels, with or without the label column.
    QTest::newRow("unit mode") << QVariant(0) << QVariant(1) << false << 160 << true;
    QTest::newRow("no configuration row") << QVariant() << QVariant(1) << false << 160 << true;
    QTest::newRow("sizes without label quantity") << QVariant(1) << QVariant(0) << true << 350 << false;
    QTest::newRow("sizes with label quantity") << QVariant(1) << QVariant(1) << true << 350 << true;
}

void tst_TransferenciaDetalheItem::layoutByMode()
{
    QFETCH(QVariant, compraGrade);
    QFETCH(QVariant, etiqueta);
    QFETCH(bool, grade);
    QFETCH(int, altura);
    QFETCH(bool, etiquetaVisivel);
    configura(compraGrade, etiqueta);
    abreTransferencia(1);
    ui::ScriptedPrompter prompter;
    bool unidadeVisivel = false, gradeVisivel = false, colunaOculta = true;
    int alturaVista = 0, larguraVista = 0;
    QList<int> larguras;
    alteraItem(idItem(1, 2).toDouble(), [&] {
        unidadeVisivel = item().DBEdit_Unidade->isVisible() && item().b_unidade->isVisible();
        gradeVisivel = item().DBGrid_Tamanho->isVisible();
        alturaVista = item().height();
        larguraVista = item().DBGrid_Tamanho->width();
        // Column 2, the label quantity, is hidden only when the label quantity is off, and its
        // width then reads 0.
        colunaOculta = item().DBGrid_Tamanho->isColumnHidden(2);
        for (int coluna = 0; coluna < 3; ++coluna)
            larguras << item().DBGrid_Tamanho->column(coluna).width;
    });
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(item().COMPRA_GRADE, grade);
    QCOMPARE(unidadeVisivel, !grade);
    QCOMPARE(gradeVisivel, grade);
    QCOMPARE(alturaVista, altura);
    if (grade) {
        const QStringList titulos = {"Tamanho", "Quantidade", "Qtd. Etiqueta"};
        // The column widths the form was drawn with. Each column must be at least that wide and
        // wider than its title in the grid's header font.
        const QList<int> desenhadas = {55, 70, 64};
        for (int coluna = 0; coluna < 3; ++coluna)
            QCOMPARE(item().DBGrid_Tamanho->column(coluna).title, titulos[coluna]);
        QCOMPARE(colunaOculta, !etiquetaVisivel);
        // The widths the form was drawn with (grid 159 pixels wide without the label column, 223
        // with it), each column wider where its title needs it in the grid's font.
        const QFontMetrics medidas = item().DBGrid_Tamanho->horizontalHeader()->fontMetrics();
        int visiveis = 0;
        for (int coluna = 0; coluna < 3; ++coluna) {
            if (coluna == 2 && !etiquetaVisivel) {
                QCOMPARE(larguras[coluna], 0);
                continue;
            }
            QVERIFY2(larguras[coluna] >= desenhadas[coluna], qPrintable(titulos[coluna]));
            QVERIFY2(larguras[coluna] > medidas.horizontalAdvance(titulos[coluna]),
                     qPrintable(titulos[coluna]));
            visiveis += larguras[coluna];
        }
        // Worked numbers: 55 + 70 + 34 gives the 159-pixel grid without labels, and 55 + 70 + 64 +
        // 34 gives the 223-pixel grid with them. The 34 covers everything but the columns.
        QCOMPARE(larguraVista, visiveis + 34);
    }
}

void tst_TransferenciaDetalheItem::newItemInSizeGridModeShowsNoMessage()
{
    configura(1);
    abreTransferencia(1);
    ui::ScriptedPrompter prompter;
    QWidget* foco = nullptr;
    bool codigoEditavel = false;
    novoItem([&] {
        foco = QApplication::focusWidget();
        // In grid mode a new item still starts on an editable code field with its lookup button
        // enabled, and no message is shown.
        codigoEditavel = !item().DBEdit_Material->isReadOnly() && item().b_material->isEnabled();
    });
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(foco, item().DBEdit_Material);
    QVERIFY(codigoEditavel);
}

void tst_TransferenciaDetalheItem::sizeGridFollowsTheMaterial_data()
{
    QTest::addColumn<QString>("material");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<bool>("gradeEditavel");
    QTest::addColumn<int>("tamanhos");
    // The grid opens for a product sold in sizes, which the type step then refuses as an item of
    // its own; a material sold in sizes is typed as a quantity.
    QTest::newRow("product sold in sizes")
        << "10" << QStringList{"Atenção! Somente é permitido informar material!"} << true << 4;
    QTest::newRow("material sold in sizes") << "11" << QStringList() << false << 5;
    QTest::newRow("material without sizes") << "1" << QStringList() << false << 0;
}

void tst_TransferenciaDetalheItem::sizeGridFollowsTheMaterial()
{
    QFETCH(QString, material);
    QFETCH(QStringList, mensagens);
    QFETCH(bool, gradeEditavel);
    QFETCH(int, tamanhos);
    configura(1);
    abreTransferencia(1);
    ui::ScriptedPrompter prompter;
    bool gradeLivre = false, quantidadeLivre = false;
    QColor corGrade, corQuantidade;
    int linhas = -1;
    novoItem([&] {
        digita(item().DBEdit_Material, material);
        gradeLivre = !item().DBGrid_Tamanho->isReadOnly();
        corGrade = item().DBGrid_Tamanho->color();
        quantidadeLivre = !item().DBEdit_Quantidade->isReadOnly();
        corQuantidade = item().DBEdit_Quantidade->color();
        // Rows in the size query: 4 for product 10 (P to GG), 5 for material 11 (38 to 42), none
        // for material 1.
        linhas = item().Q_Tamanho->recordCount();
    });
    QCOMPARE(prompter.texts(), mensagens);
    QCOMPARE(gradeLivre, gradeEditavel);
    // An editable widget is painted in the window colour and a locked one in buttonFace. The grid
    // and the quantity always take opposite states.
    QCOMPARE(corGrade, gradeEditavel ? ui::colors::window() : ui::colors::buttonFace());
    QCOMPARE(quantidadeLivre, !gradeEditavel);
    QCOMPARE(corQuantidade, gradeEditavel ? ui::colors::buttonFace() : ui::colors::window());
    QCOMPARE(linhas, tamanhos);
}

void tst_TransferenciaDetalheItem::firstSizeOfAProductIsRefusedWithItsItem()
{
    // Posting the first size saves the new item first; the item's check refuses a product, so
    // neither the item nor its size is stored.
    configura(1);
    abreTransferencia(1);
    const int antes = itensNoBanco(1);
    const int gradesAntes = scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE").toInt();
    ui::ScriptedPrompter prompter;
    QStringList tamanhos;
    bool gradeLivre = false, recusado = false;
    double mostrado = -1;
    novoItem([&] {
        digita(item().DBEdit_Material, QStringLiteral("10"));
        gradeLivre = !item().DBGrid_Tamanho->isReadOnly();
        db::Query& grade = *item().Q_Tamanho;
        // The size labels are collected in grid order, so they can be compared with the products
        // in code order below.
        for (grade.first(); !grade.eof(); grade.next())
            tamanhos << grade.fieldByName(QStringLiteral("SIGLA")).asString();
        grade.first();
        // The first size is edited to 3 and posted. The post saves the new item first, and the
        // refusal surfaces as a ui::Abort thrown out of post.
        grade.edit();
        grade.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(3);
        try {
            grade.post();
        } catch (const ui::Abort&) {
            recusado = true;
        }
        grade.first();
        mostrado = grade.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
    });
    // Refused on leaving the code, and again by the item's save, which checks the code first.
    QCOMPARE(prompter.texts(),
             (QStringList{QStringLiteral("Atenção! Somente é permitido informar material!"),
                          QStringLiteral("Atenção! Somente é permitido informar material!")}));
    QVERIFY(gradeLivre);
    QStringList siglas;
    for (const QVariantList& linha : rows(
             db(),
             "SELECT T.SIGLA FROM QORTA_VEN.PRODUTO P, QORTA_VEN.TAMANHO T WHERE P.ID_TAMANHO = T.ID_TAMANHO "
             "AND P.CODIGO_MATERIAL = 10 AND P.TIPO = 'T' ORDER BY P.CODIGO_PRODUTO"))
        siglas << linha.value(0).toString();
    QCOMPARE(siglas.size(), 4);
    QCOMPARE(tamanhos, siglas);
    QVERIFY(recusado);
    QCOMPARE(mostrado, 0.0); // the check run by the save shows the sizes as stored again
    QCOMPARE(itensNoBanco(1), antes);
    // The count covers every size row in the table, so no orphan size was stored under any item.
    QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE").toInt(), gradesAntes);
}

void tst_TransferenciaDetalheItem::materialSoldInSizesIsTypedAsAQuantity()
{
    configura(1);
    abreTransferencia(1);
    const int antes = itensNoBanco(1);
    const double custo =
        scalar(db(), "SELECT qorta_mat.custo_medio(11, T.DATA, 1) FROM QORTA_MAT.TRANSFERENCIA T "
                     "WHERE T.ID_TRANSFERENCIA = 1")
            .toDouble();
    ui::ScriptedPrompter prompter;
    QVariant id;
    bool gradeTravada = false, quantidadeComFoco = false;
    int tamanhos = -1;
    novoItem([&] {
        // Material 11 in grid mode: its 5 sizes are loaded but the grid stays locked, and the
        // focus moves to the quantity as for any material.
        digita(item().DBEdit_Material, QStringLiteral("11"));
        gradeTravada = item().DBGrid_Tamanho->isReadOnly();
        tamanhos = item().Q_Tamanho->recordCount();
        quantidadeComFoco = QApplication::focusWidget() == item().DBEdit_Quantidade;
        id = itens().fieldByName(QStringLiteral("ID_ITEM_TRANSFERENCIA")).value();
        digita(item().DBEdit_Quantidade, QStringLiteral("10"));
        item().B_Grava->click();
    });
    QCOMPARE(prompter.texts(), QStringList());
    QVERIFY(gradeTravada);
    QCOMPARE(tamanhos, 5);
    QVERIFY(quantidadeComFoco);
    QCOMPARE(itensNoBanco(1), antes + 1);
    // A material sold in sizes stores no size rows, only the typed quantity.
    QCOMPARE(
        scalar(db(),
               "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE WHERE ID_ITEM_TRANSFERENCIA = :id",
               {{"id", id}})
            .toInt(),
        0);
    // 10 typed in PR is stored as 10, and the total is 10 times the value computed for material
    // 11.
    QCOMPARE(
        rows(
            db(),
            "SELECT CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, "
            "VALOR_UNITARIO, VALOR_TOTAL FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_ITEM_TRANSFERENCIA = :id",
            {{"id", id}}),
        QList<QVariantList>({{11.0, 10.0, 10.0, QStringLiteral("PR"), custo, 10.0 * custo}}));
}

void tst_TransferenciaDetalheItem::generatedItemKeepsItsSizesButNotItsLabels()
{
    configura(1);
    // The generated item is seeded before the transfer is opened, so the items query includes it.
    const QVariant id = itemGerado();
    abreTransferencia(1);
    const QList<QVariantList> antes =
        rows(db(),
             "SELECT SEQUENCIAL_PRODUTO, QUANTIDADE FROM "
             "QORTA_MAT.ITEM_TRANSFERENCIA_GRADE WHERE ID_ITEM_TRANSFERENCIA = :id "
             "ORDER BY SEQUENCIAL_PRODUTO",
             {{"id", id}});
    ui::ScriptedPrompter prompter;
    bool quantidadeTravada = false, etiquetaTravada = true, recusou = false;
    QColor corTexto, corSelecionada;
    QVariant produto;
    alteraItem(id.toDouble(), [&] {
        db::Query& grade = *item().Q_Tamanho;
        quantidadeTravada = grade.fieldByName(QStringLiteral("QUANTIDADE")).readOnly();
        etiquetaTravada = grade.fieldByName(QStringLiteral("QUANTIDADE_ETIQUETA")).readOnly();
        // The quantity cell at row 2, column 1, is drawn in blue. Once the grid has the focus and
        // cell (1, 1) is current, that cell uses the highlight text colour instead.
        corTexto = item().DBGrid_Tamanho->cellOption(2, 1).palette.color(QPalette::Text);
        item().DBGrid_Tamanho->setFocus(Qt::OtherFocusReason);
        item().DBGrid_Tamanho->setCurrentIndex(item().DBGrid_Tamanho->model()->index(1, 1));
        corSelecionada = item().DBGrid_Tamanho->cellOption(1, 1).palette.color(QPalette::Text);
        grade.first();
        produto = grade.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).value();
        grade.edit();
        // The generated quantity field is read-only. Setting it throws db::DatabaseError, which is
        // caught and recorded.
        try {
            grade.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(9);
        } catch (const db::DatabaseError&) {
            recusou = true;
        }
        // The label quantity is still editable on a generated item, and the test expects 4 to be
        // stored for the first product.
        grade.fieldByName(QStringLiteral("QUANTIDADE_ETIQUETA")).setAsFloat(4);
        item().B_Grava->click();
    });
    // The product is refused as an item of its own on showing, and by its item's save after the
    // size row (posted by "&Grava"), which was stored first: a label quantity leaves the item's
    // total as it was. The generated item's code is locked: leaving it checks nothing.
    QCOMPARE(prompter.texts(), (QStringList{QStringLiteral("Atenção! Somente é permitido informar material!"),
                                            QStringLiteral("Operação não permitida! O Material informado não "
                                                           "é do tipo Material. Por favor verifique!")}));
    QVERIFY(quantidadeTravada);
    QVERIFY(!etiquetaTravada);
    QVERIFY(recusou);
    QCOMPARE(corTexto, QColor(Qt::blue));
    QCOMPARE(corSelecionada, ui::colors::highlightText());
    // The size quantities are unchanged, while the label quantity was stored before the item's
    // refusal.
    QCOMPARE(rows(db(),
                  "SELECT SEQUENCIAL_PRODUTO, QUANTIDADE FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE "
                  "WHERE ID_ITEM_TRANSFERENCIA = :id ORDER BY SEQUENCIAL_PRODUTO",
                  {{"id", id}}),
             antes);
    QCOMPARE(scalar(db(),
                    "SELECT QUANTIDADE_ETIQUETA FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE "
                    "WHERE ID_ITEM_TRANSFERENCIA = :id AND SEQUENCIAL_PRODUTO = :p",
                    {{"id", id}, {"p", produto}})
                 .toDouble(),
             4.0);
}

void tst_TransferenciaDetalheItem::sizeOfARefusedItemIsNotStored()
{
    // A size quantity changes the item's total: the size and the total are one change, and the
    // item's check refusing the product undoes the size as well.
    configura(1);
    // Not generated, so the size quantities can be changed.
    const QVariant id = itemGerado(false);
    abreTransferencia(1);
    const QString gradeDoItem =
        QStringLiteral("SELECT SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_ETIQUETA FROM "
                       "QORTA_MAT.ITEM_TRANSFERENCIA_GRADE WHERE ID_ITEM_TRANSFERENCIA = :id "
                       "ORDER BY SEQUENCIAL_PRODUTO");
    const QList<QVariantList> antes = rows(db(), gradeDoItem, {{"id", id}});
    ui::ScriptedPrompter prompter;
    bool emEdicao = false;
    QVariant digitado;
    alteraItem(id.toDouble(), [&] {
        db::Query& grade = *item().Q_Tamanho;
        grade.first();
        grade.edit();
        grade.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(4);
        item().B_Grava->click();
        // After the refused save the size row is still in edit, and it still holds the 4 that was
        // typed.
        emEdicao = grade.isEditing();
        digitado = grade.fieldByName(QStringLiteral("QUANTIDADE")).value();
    });
    QCOMPARE(prompter.texts(),
             (QStringList{QStringLiteral("Atenção! Somente é permitido informar material!"),
                          QStringLiteral("Atenção! Somente é permitido informar material!")}));
    QVERIFY(emEdicao);
    QCOMPARE(digitado.toDouble(), 4.0);
    // Neither the size rows nor the item's 5 converted and typed have changed in the database.
    QCOMPARE(rows(db(), gradeDoItem, {{"id", id}}), antes);
    QCOMPARE(rows(db(),
                  "SELECT QUANTIDADE, QUANTIDADE_DIGITADA FROM QORTA_MAT.ITEM_TRANSFERENCIA "
                  "WHERE ID_ITEM_TRANSFERENCIA = :id",
                  {{"id", id}}),
             QList<QVariantList>({{5.0, 5.0}}));
}

void tst_TransferenciaDetalheItem::titleClickSortsTheSizes()
{
    configura(1);
    const QVariant id = itemGerado();
    abreTransferencia(1);
    ui::ScriptedPrompter prompter;
    QStringList primeiro, segundo;
    alteraItem(id.toDouble(), [&] {
        db::Query& grade = *item().Q_Tamanho;
        // A click on the Quantidade title sorts by it. The first click sorts ascending, the second
        // descending.
        emit item().DBGrid_Tamanho->titleClick(1);
        for (grade.first(); !grade.eof(); grade.next())
            primeiro << grade.fieldByName(QStringLiteral("QUANTIDADE")).asString();
        emit item().DBGrid_Tamanho->titleClick(1);
        for (grade.first(); !grade.eof(); grade.next())
            segundo << grade.fieldByName(QStringLiteral("QUANTIDADE")).asString();
    });
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("Atenção! Somente é permitido informar material!")});
    // The 0 is the fourth size, for which itemGerado stored no row.
    QCOMPARE(primeiro, QStringList({"0", "1", "2", "2"}));
    QCOMPARE(segundo, QStringList({"2", "2", "1", "0"}));
}

// --- lookups ------------------------------------------------------------------------------------

void tst_TransferenciaDetalheItem::f3OpensTheMaterialLookup()
{
    abreTransferencia(1);
    ui::ScriptedPrompter prompter;
    bool ehAPesquisa = false;
    QString nome, unidade;
    novoItem([&] {
        // This action is queued inside passos before F3, so it serves the lookup opened from
        // within the item dialog. It selects code 4 and confirms.
        ui::onNextModal([&](QDialog* dialog) {
            ehAPesquisa = dialog == F_PesquisaGlobal2;
            QVERIFY(F_PesquisaGlobal2->Query->locate(QStringLiteral("Código"), 4));
            F_PesquisaGlobal2->B_OKClick();
        });
        item().DBEdit_Material->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(item().DBEdit_Material, Qt::Key_F3);
        nome = itens().fieldByName(QStringLiteral("NOME_MATERIAL")).asString();
        unidade = itens().fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).asString();
    });
    QCOMPARE(prompter.texts(), QStringList());
    QVERIFY(ehAPesquisa);
    // Choosing code 4 in the lookup fills the name and starts the typed unit in KG, as typing the
    // code does.
    QCOMPARE(nome, QStringLiteral("Cimento Portland CP-II 50kg"));
    QCOMPARE(unidade, QStringLiteral("KG"));
}

void tst_TransferenciaDetalheItem::f3OpensTheUnitLookup()
{
    abreTransferencia(1);
    ui::ScriptedPrompter prompter;
    bool ehAPesquisa = false;
    QStringList unidades;
    double quantidade = 0;
    alteraItem(idItem(1, 2).toDouble(), [&] {
        // The unit lookup's rows are collected before PR is chosen, to check which units it
        // offers.
        ui::onNextModal([&](QDialog* dialog) {
            ehAPesquisa = dialog == F_PesquisaGlobal;
            db::Query& q = *F_PesquisaGlobal->Query;
            for (q.first(); !q.eof(); q.next())
                unidades << q.fieldByName(QStringLiteral("Código")).asString();
            QVERIFY(q.locate(QStringLiteral("Código"), QStringLiteral("PR")));
            F_PesquisaGlobal->B_OKClick();
        });
        enterAte(item().DBEdit_Unidade);
        QTest::keyClick(item().DBEdit_Unidade, Qt::Key_F3);
        quantidade = itens().fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
        item().B_Grava->click();
    });
    QCOMPARE(prompter.texts(), QStringList());
    QVERIFY(ehAPesquisa);
    // Sorted because the lookup's own row order is not what is being checked.
    unidades.sort();
    QCOMPARE(unidades, QStringList({"CX", "PR"}));
    // Choosing PR for the stored 2 CX converts the typed 2 to 2, and the save stores PR.
    QCOMPARE(quantidade, 2.0);
    QCOMPARE(rows(db(),
                  "SELECT CODIGO_UNIDADE_DIGITADA, QUANTIDADE FROM QORTA_MAT.ITEM_TRANSFERENCIA "
                  "WHERE ID_ITEM_TRANSFERENCIA = :id",
                  {{"id", idItem(1, 2)}}),
             QList<QVariantList>({{QStringLiteral("PR"), 2.0}}));
}

void tst_TransferenciaDetalheItem::f3DoesNothingWhileTheButtonIsDisabled()
{
    // A new item offers its material lookup; an item only viewed has it disabled.
    abreTransferencia(1);
    ui::ScriptedPrompter prompter;
    bool habilitadoAntes = false, habilitadoDepois = true, codigoTravado = false;
    int pendentes = 0;
    // A new item has its material lookup button enabled.
    novoItem([&] { habilitadoAntes = item().b_material->isEnabled(); });
    QVERIFY(itens().locate(QStringLiteral("ID_ITEM_TRANSFERENCIA"), idItem(1, 2)));
    // naTela is used directly because ConsultaRegistro below opens the dialog on the row just
    // located.
    naTela([&] {
        habilitadoDepois = item().b_material->isEnabled();
        codigoTravado = item().DBEdit_Material->isReadOnly();
        // Rejects any dialog that F3 might open. It is still pending afterwards, which proves
        // nothing opened, and it is then cleared so that cleanup's check on pending actions
        // passes.
        ui::onNextModal([](QDialog* dialog) { dialog->reject(); });
        item().DBEdit_Material->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(item().DBEdit_Material, Qt::Key_F3);
        pendentes = ui::pendingModalActions();
        ui::clearModalActions();
    });
    item().ConsultaRegistro(&itens());
    QCOMPARE(prompter.texts(), QStringList());
    QVERIFY(habilitadoAntes);
    QVERIFY(!habilitadoDepois);
    QVERIFY(codigoTravado);
    QCOMPARE(pendentes, 1);
}

// QTEST_MAIN builds the QApplication that the widgets need and runs every private slot, with init
// and cleanup around each.
QTEST_MAIN(tst_TransferenciaDetalheItem)
#include "tst_transferencia_detalhe_item.moc"
