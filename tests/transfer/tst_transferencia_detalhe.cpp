/*
 * Drives the transfer editor (TF_Transferencia_Material_Almoxarifado_Detalhe) the way a user
 * would, over the real list screen and a demo library session, and checks what reaches the
 * database. init builds a fresh session, scripted prompter, exception recorder and list before
 * every test function and every data row, and cleanup tears them down in dependency order. Each
 * test opens the editor through abre or nova, which schedule a modal action with naTela before the
 * editor is shown modally. That action runs the test's body while the editor is on screen and then
 * closes it, so every body runs inside the modal loop. Assertions on stored rows come afterwards,
 * through direct queries on the session's connection.
 */
#include "hostdb/Driver.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "lookup/LookupDialogs.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/U_Datamodule_Library.h"
#include "support/LibrarySession.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe_Item.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace testsupport;
using Button = ui::Prompter::Button;
using Icon = ui::Prompter::Icon;
using Editor = TF_Transferencia_Material_Almoxarifado_Detalhe;

// Registering both enums as metatypes lets them be QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Icon)
Q_DECLARE_METATYPE(Button)

// The transfer editor on the real list screen, over the demo transfers (hostdb/DemoSeeder.cpp):
// 1 between two warehouses of company 1, 2 from warehouse 1 (company 1) to 10 (company 2) with the
// items 1 (2 CX), 2 (5 PR) and 4 (3 SC), 12 with material 3, which has no ICMS tax group.
class tst_TransferenciaDetalhe final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and before each data row, so each row starts
    // from a new session and a freshly loaded list.
    void init();
    void cleanup();

    void origemConferidaAoSairDoCampo_data();
    void origemConferidaAoSairDoCampo();
    void destinoNaoEncontradoNadaFaz();
    void destinoAlteradoNaoEncontradoNaoMostraONomeAntigo();
    void primeiraGravacaoRecusadaDeixaCorrigir();
    void geraDependeDosAlmoxarifados_data();
    void geraDependeDosAlmoxarifados();
    void pesquisaPorF3GravaOCodigo();
    void pesquisaDeUmSoAlmoxarifadoEAltODepois();
    void estadosDoCabecalho_data();
    void estadosDoCabecalho();
    void itemRecusadoAntesDoPost_data();
    void itemRecusadoAntesDoPost();
    void gravarItemRecalculaValores_data();
    void gravarItemRecalculaValores();
    void primeiroItemGravaETravaOCabecalho();
    void geracaoRecusadaSemGrupoIcms();
    void geracaoGravaOCabecalhoECriaItens();
    void ordenaItensPeloTitulo_data();
    void ordenaItensPeloTitulo();
    void teclasDaGrade_data();
    void teclasDaGrade();
    void itensGeradosEmAzul();
    void somenteLeituraSemPermissao();
    void formatosDaGrade();

private:
    // The session's own connection, used by the direct verification queries; it is valid only
    // while m_session exists.
    QSqlDatabase db() const { return m_session->db(); }
    // Runs corpo while the editor is on screen, then leaves it with "&Sair", answering the
    // unsaved-data question with aoFechar; the editor is closed whatever corpo did.
    void naTela(Editor& editor, std::function<void()> corpo, Button aoFechar = Button::No);
    // Locates id in the list's dataset and opens the editor on it for editing; if the locate
    // fails, the QVERIFY returns from abre only, corpo never runs and the failure is already
    // recorded.
    void abre(double id, std::function<void(Editor&)> corpo, Button aoFechar = Button::No);
    // Opens the editor on a new record of the list's dataset, with the same closing rules as abre.
    void nova(std::function<void(Editor&)> corpo, Button aoFechar = Button::No);
    // Types like a user and then presses Tab, so the field's exit checks run and the focus moves
    // on.
    static void digita(ui::DBEdit* edit, const QString& texto);
    // Counts the stored items straight from the table, so rows still pending in a dataset are not
    // included.
    int contaItens(double id) const;

    // Owns the library session everything else depends on; cleanup destroys it last.
    std::unique_ptr<LibrarySession> m_session;
    // Queued answers given with answer() are consumed by the messages the code shows; texts() and
    // calls() record those messages and their icons for the checks.
    std::unique_ptr<ui::ScriptedPrompter> m_prompter;
    // The list screen; its Q_Transferencia is the dataset the editor edits and saves through.
    std::unique_ptr<TF_Transferencia_Material_Almoxarifado> m_lista;
    // Errors caught by the installed handler; a test that provokes one on purpose takes it out
    // before cleanup checks that none are left.
    QStringList m_erros;
};

void tst_TransferenciaDetalhe::init()
{
    LibrarySession::Options options;
    // The session is built with the lookup create and free hooks, so the F3 searches the tests
    // open exist.
    options.parts.createLookups = &criaPesquisas;
    options.parts.freeLookups = &liberaPesquisas;
    m_session = std::make_unique<LibrarySession>(options);
    m_prompter = std::make_unique<ui::ScriptedPrompter>();
    // A failure no test expects is recorded instead of waiting in the error dialog.
    m_erros.clear();
    // Installed before the list is created, so errors raised while the list loads are recorded as
    // well.
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& e) { m_erros << ui::ExceptionHandler::textOf(e); });
    m_lista = std::make_unique<TF_Transferencia_Material_Almoxarifado>();
    // Both boxes are set before the only AtualizaGrid, so abre's locate searches the rows loaded
    // with them in effect.
    m_lista->CheckBox3->setChecked(true);
    m_lista->cbDenegada->setChecked(true);
    m_lista->AtualizaGrid();
}

void tst_TransferenciaDetalhe::cleanup()
{
    // The copy is taken before teardown, and the check comes last: a failing QVERIFY returns at
    // once, so placing it at the end still lets every resource be freed.
    const QStringList erros = m_erros;
    // Drops any modal action a test scheduled but no dialog consumed, so it cannot fire in the
    // next test.
    ui::clearModalActions();
    m_lista.reset();
    m_prompter.reset();
    ui::ExceptionHandler::reset();
    m_session.reset();
    QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QStringLiteral(" | "))));
}

void tst_TransferenciaDetalhe::naTela(Editor& editor, std::function<void()> corpo, Button aoFechar)
{
    // The action fires for the next modal dialog, which is the editor that abre or nova show after
    // this call. corpo is captured by copy because naTela returns before it runs; editor is
    // captured by reference because it outlives the modal loop in the caller's frame.
    ui::onNextModal([this, &editor, corpo, aoFechar](QDialog*) {
        QApplication::setActiveWindow(&editor);
        // If the editor never becomes active the body is skipped, but the editor is still closed
        // below, so the modal call returns and the test fails on its own checks instead of
        // hanging.
        if (QTest::qWaitForWindowActive(&editor))
            corpo();
        // Queued before the click, so the question about unsaved data that "&Sair" may ask gets
        // aoFechar.
        m_prompter->answer(aoFechar);
        editor.B_Sair->click();
        // If "&Sair" left the editor open, for example because the command is disabled or a save
        // was refused, done ends the modal loop anyway.
        if (editor.isVisible())
            editor.done(QDialog::Rejected);
    });
}

void tst_TransferenciaDetalhe::abre(double id, std::function<void(Editor&)> corpo, Button aoFechar)
{
    // The editor works on the list's current row, so the transfer must be located first.
    QVERIFY(m_lista->Q_Transferencia->locate("ID_TRANSFERENCIA", id));
    Editor editor(m_lista.get());
    naTela(
        editor, [&editor, corpo] { corpo(editor); }, aoFechar);
    // Blocks in the editor's modal loop until the action scheduled by naTela closes it.
    editor.AlteraRegistro(m_lista->Q_Transferencia);
    // Zero left means the editor's action, and every nested action the body scheduled for its own
    // dialogs, was consumed.
    QCOMPARE(ui::pendingModalActions(), 0);
}

void tst_TransferenciaDetalhe::nova(std::function<void(Editor&)> corpo, Button aoFechar)
{
    Editor editor(m_lista.get());
    naTela(
        editor, [&editor, corpo] { corpo(editor); }, aoFechar);
    // Same blocking modal call as in abre, but for a record the editor appends itself.
    editor.NovoRegistro(m_lista->Q_Transferencia);
    QCOMPARE(ui::pendingModalActions(), 0);
}

void tst_TransferenciaDetalhe::digita(ui::DBEdit* edit, const QString& texto)
{
    // Selecting everything first makes the typed text replace the old value instead of being
    // appended to it.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    // An empty text is typed as Delete over the selection, which clears the field.
    if (texto.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, texto);
    // Tab leaves the field: this fires its exit check, and the focus widget afterwards is what
    // several tests compare.
    QTest::keyClick(edit, Qt::Key_Tab);
}

int tst_TransferenciaDetalhe::contaItens(double id) const
{
    // Reading the table directly means only items that were actually stored are counted.
    return scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
                  {{"id", id}})
        .toInt();
}

void tst_TransferenciaDetalhe::origemConferidaAoSairDoCampo_data()
{
    // Refused rows expect the error message, the focus kept on the origin field and nothing
    // stored; the others expect the warehouse's name and company 1.
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("recusado");
    QTest::addColumn<QString>("nome");
    QTest::newRow("empty code") << QString() << true << QString();
    QTest::newRow("unknown code") << "999" << true << QString();
    // The row's name shows that warehouse 3 is found and accepted on exit even though the message
    // mentions inactive warehouses.
    QTest::newRow("inactive warehouse is still found") << "3" << false << "Almoxarifado Obra Campinas";
    QTest::newRow("found") << "2" << false << "Almoxarifado de Manutenção";
}

void tst_TransferenciaDetalhe::origemConferidaAoSairDoCampo()
{
    QFETCH(QString, codigo);
    QFETCH(bool, recusado);
    QFETCH(QString, nome);
    QString foco;
    QVariant codigoGravado, nomeGravado, empresa;
    double id = 0;
    nova([&](Editor& e) {
        // Ok for the error message a refused code shows when the field is left.
        m_prompter->answer(Button::Ok);
        digita(e.DBEdit1, codigo);
        // Read right after the Tab: focus still on DBEdit1 means the exit was refused, DBEdit2
        // means it was accepted.
        foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        db::Query& q = *m_lista->Q_Transferencia;
        id = q.fieldByName("ID_TRANSFERENCIA").asFloat();
        codigoGravado = q.fieldByName("CODIGO_ALMOXARIFADO").value();
        nomeGravado = q.fieldByName("NOME_ALMOXARIFADO").value();
        empresa = q.fieldByName("CODIGO_EMPRESA").value();
        // "&Grava" checks the field that has the focus again: a refused origin is never stored.
        q.fieldByName("CODIGO_ALMOXARIFADO_DESTINO").setAsFloat(1);
        // A second Ok, for a message the save may show.
        m_prompter->answer(Button::Ok);
        e.B_Grava->click();
    });
    const auto gravada = rows(db(),
                              "SELECT CODIGO_ALMOXARIFADO, CODIGO_ALMOXARIFADO_DESTINO FROM "
                              "QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
                              {{"id", id}});
    // Refused: no row exists for the new id. Accepted: the row holds the typed code as a number,
    // "3" giving 3.0, and destination 1.
    if (recusado)
        QCOMPARE(gravada, QList<QVariantList>());
    else
        QCOMPARE(gravada, QList<QVariantList>({{codigo.toDouble(), 1.0}}));
    if (recusado) {
        QCOMPARE(m_prompter->texts().value(0),
                 QString("Almoxarifado não cadastrado no Sistema ou não esta ativo!"));
        QCOMPARE(m_prompter->calls().value(0).icon, Icon::Error);
        QCOMPARE(foco, QString("DBEdit1"));
        // The refused code leaves neither the code nor the name in the record.
        QVERIFY(codigoGravado.isNull());
        QVERIFY(nomeGravado.isNull());
    } else {
        QVERIFY(!m_prompter->texts().contains("Almoxarifado não cadastrado no Sistema ou não esta ativo!"));
        QCOMPARE(foco, QString("DBEdit2"));
        QCOMPARE(codigoGravado.toInt(), codigo.toInt());
        QCOMPARE(nomeGravado.toString(), nome);
        QCOMPARE(empresa.toInt(), 1);
    }
}

void tst_TransferenciaDetalhe::destinoNaoEncontradoNadaFaz()
{
    // An unknown destination, unlike an unknown origin, is let through on exit with no message:
    // the focus moves to the date, the code 999 stays, and the name and destination company remain
    // null.
    QString foco;
    QVariant codigo, nome, empresa;
    nova([&](Editor& e) {
        digita(e.DBEdit1, "1");
        digita(e.DBEdit2, "999");
        foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        db::Query& q = *m_lista->Q_Transferencia;
        codigo = q.fieldByName("CODIGO_ALMOXARIFADO_DESTINO").value();
        nome = q.fieldByName("NOME_ALMOXARIFADO_DESTINO").value();
        empresa = q.fieldByName("CODIGO_EMPRESA_DESTINO").value();
    });
    QVERIFY(!m_prompter->texts().contains("Almoxarifado não cadastrado no Sistema ou não esta ativo!"));
    QCOMPARE(foco, QString("DBDateEdit1"));
    QCOMPARE(codigo.toInt(), 999);
    QVERIFY(nome.isNull());
    QVERIFY(empresa.isNull());
}

void tst_TransferenciaDetalhe::destinoAlteradoNaoEncontradoNaoMostraONomeAntigo()
{
    // Warehouse 2's name read from the database, to compare with what the label shows.
    const QString nomeDois =
        scalar(db(), "SELECT NOME FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 2").toString();
    QString nomeAntes, nomeDepois;
    QVariant codigo, empresa, terceiros;
    nova([&](Editor& e) {
        digita(e.DBEdit1, "1");
        digita(e.DBEdit2, "2");
        // The label shows warehouse 2's name after the first exit and is empty after 999, so the
        // old name is not left beside the new code.
        nomeAntes = e.DBText2->text();
        digita(e.DBEdit2, "999");
        nomeDepois = e.DBText2->text();
        db::Query& q = *m_lista->Q_Transferencia;
        codigo = q.fieldByName("CODIGO_ALMOXARIFADO_DESTINO").value();
        empresa = q.fieldByName("CODIGO_EMPRESA_DESTINO").value();
        terceiros = q.fieldByName("TERCEIROS_DESTINO").value();
    });
    QVERIFY(!nomeDois.isEmpty());
    QCOMPARE(nomeAntes, nomeDois);
    QCOMPARE(nomeDepois, QString());
    // No message but the closing question, and nothing else of the header changes: the typed
    // code stays for the save.
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
    QCOMPARE(codigo.toInt(), 999);
    // The destination company and third-party flag are still warehouse 2's, that is the values the
    // earlier lookup filled in.
    const QList<QVariantList> dois = rows(
        db(), "SELECT CODIGO_EMPRESA, TERCEIROS FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 2");
    QCOMPARE(empresa.toInt(), dois.value(0).value(0).toInt());
    // Both nullness and value are compared, because a null and a 0 both give 0 from toInt.
    QCOMPARE(terceiros.isNull(), dois.value(0).value(1).isNull());
    QCOMPARE(terceiros.toInt(), dois.value(0).value(1).toInt());
}

void tst_TransferenciaDetalhe::primeiraGravacaoRecusadaDeixaCorrigir()
{
    double id = 0;
    QStringList recusa;
    bool codigosEditaveis = false, pesquisas = false, novaNaLista = false;
    QString nomeAoLado;
    int antes = -1;
    nova([&](Editor& e) {
        id = m_lista->Q_Transferencia->fieldByName("ID_TRANSFERENCIA").asFloat();
        digita(e.DBEdit1, "1");
        digita(e.DBEdit2, "2");
        digita(e.DBEdit2, "999");
        e.b_adiciona->click(); // stores the header before its first item: the database refuses it
        // The refusal reached the handler; it is moved out and cleared so cleanup does not report
        // it as unexpected.
        recusa = m_erros;
        m_erros.clear();
        // After the refused save, the codes stay editable and both searches stay enabled, so the
        // user can correct the header.
        codigosEditaveis =
            !e.DBEdit1->isReadOnly() && !e.DBEdit2->isReadOnly() && !e.DBDateEdit1->isReadOnly();
        pesquisas = e.b_almoxarifado->isEnabled() && e.b_almoxarifado_destino->isEnabled();
        nomeAoLado = e.DBText2->text();
        // Zero stored rows shows that the refused header was not written.
        antes = scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
                       {{"id", id}})
                    .toInt();
        // The user corrects the destination and saves.
        digita(e.DBEdit2, "2");
        e.B_Grava->click();
        // Found in the list only if the corrected save stored the transfer and refreshed the
        // list's dataset.
        novaNaLista = m_lista->Q_Transferencia->locate("ID_TRANSFERENCIA", id);
    });
    QCOMPARE(recusa.size(), 1);
    QVERIFY2(recusa.value(0).contains("Almoxarifado de destino não informado ou não cadastrado."),
             qPrintable(recusa.value(0)));
    QCOMPARE(antes, 0);
    QVERIFY(codigosEditaveis);
    QVERIFY(pesquisas);
    QCOMPARE(nomeAoLado, QString());
    QVERIFY(novaNaLista);
    QCOMPARE(rows(db(),
                  "SELECT CODIGO_ALMOXARIFADO, CODIGO_ALMOXARIFADO_DESTINO FROM QORTA_MAT.TRANSFERENCIA "
                  "WHERE ID_TRANSFERENCIA = :id",
                  {{"id", id}}),
             (QList<QVariantList>{{1.0, 2.0}}));
}

void tst_TransferenciaDetalhe::geraDependeDosAlmoxarifados_data()
{
    // Generation is expected to be enabled when the two warehouses belong to different companies
    // or either one is of third parties; the rows cover one case each.
    QTest::addColumn<QString>("origem");
    QTest::addColumn<QString>("destino");
    QTest::addColumn<bool>("gerar");
    QTest::newRow("same company") << "1"
                                  << "2" << false;
    QTest::newRow("two companies") << "1"
                                   << "10" << true;
    QTest::newRow("third party, same company") << "1"
                                               << "4" << true;
    QTest::newRow("third party of another company") << "2"
                                                    << "13" << true;
}

void tst_TransferenciaDetalhe::geraDependeDosAlmoxarifados()
{
    QFETCH(QString, origem);
    QFETCH(QString, destino);
    QFETCH(bool, gerar);
    // Starts as the opposite of the expected value, so a body that never runs fails the
    // comparison.
    bool habilitado = !gerar;
    QString destinoGravado;
    double id = 0;
    nova([&](Editor& e) {
        // Three Ok answers are queued in advance; any that are not used simply stay queued.
        for (int i = 0; i < 3; ++i)
            m_prompter->answer(Button::Ok); // the database-link message, where there is one
        digita(e.DBEdit1, origem);
        digita(e.DBEdit2, destino);
        habilitado = e.B_Gerar->isEnabled();
        destinoGravado = m_lista->Q_Transferencia->fieldByName("NOME_ALMOXARIFADO_DESTINO").asString();
        id = m_lista->Q_Transferencia->fieldByName("ID_TRANSFERENCIA").asFloat();
        e.B_Grava->click();
    });
    QVERIFY(!destinoGravado.isEmpty());
    QCOMPARE(habilitado, gerar);
    // What decided it, as stored: the warehouses' companies and whether one is of third parties.
    const auto gravada =
        rows(db(),
             "SELECT O.CODIGO_EMPRESA, D.CODIGO_EMPRESA, NVL(O.TERCEIROS, 0) + "
             "NVL(D.TERCEIROS, 0) FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.ALMOXARIFADO O, "
             "QORTA_MAT.V_ALMOXARIFADO D WHERE T.CODIGO_ALMOXARIFADO = O.CODIGO_ALMOXARIFADO "
             "AND T.CODIGO_ALMOXARIFADO_DESTINO = D.CODIGO_ALMOXARIFADO "
             "AND T.ID_TRANSFERENCIA = :id AND T.CODIGO_ALMOXARIFADO = :o "
             "AND T.CODIGO_ALMOXARIFADO_DESTINO = :d",
             {{"id", id}, {"o", origem.toDouble()}, {"d", destino.toDouble()}});
    QCOMPARE(gravada.size(), 1);
    // Rule as computed from the stored data: the companies differ, or the NVL sum of both
    // TERCEIROS is positive. For "third party, same company" the companies match, but the sum is
    // above 0, so generation is expected.
    QCOMPARE(gravada[0][0] != gravada[0][1] || gravada[0][2].toInt() > 0, gerar);
}

void tst_TransferenciaDetalhe::pesquisaPorF3GravaOCodigo()
{
    QString escolhido, nome;
    bool pesquisou = false;
    nova([&](Editor& e) {
        // Scheduled inside the editor's body, so it handles the next modal, the lookup that F3
        // opens; anything else, or a lookup without code 2, is rejected so the editor's body can
        // go on.
        ui::onNextModal([&pesquisou](QDialog* dialog) {
            auto* pesquisa = qobject_cast<TF_PesquisaGlobal5Report*>(dialog);
            pesquisou = pesquisa && pesquisa->Query->locate(QString::fromUtf8("Código"), 2);
            if (pesquisou)
                pesquisa->B_OKClick();
            else
                dialog->reject();
        });
        e.DBEdit1->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(e.DBEdit1, Qt::Key_F3);
        // Read after the lookup returns: the chosen code is in the field, and the name comes from
        // the dataset, filled in by the lookup.
        escolhido = e.DBEdit1->text();
        nome = m_lista->Q_Transferencia->fieldByName("NOME_ALMOXARIFADO").asString();
    });
    QVERIFY(pesquisou);
    QCOMPARE(escolhido, QString("2"));
    QCOMPARE(nome, QString("Almoxarifado de Manutenção"));
}

void tst_TransferenciaDetalhe::pesquisaDeUmSoAlmoxarifadoEAltODepois()
{
    // A search word that finds one warehouse confirms the lookup with it at once; the "&OK" the
    // user meant to press next (Alt+O) then reaches the editor, which types nothing with it.
    bool fechou = false;
    QString codigo, depois;
    QVariant gravado;
    nova([&](Editor& e) {
        // Nested action for the lookup that F3 opens on the destination field; any other dialog is
        // rejected.
        ui::onNextModal([&fechou](QDialog* dialog) {
            auto* pesquisa = qobject_cast<TF_PesquisaGlobal5Report*>(dialog);
            if (!pesquisa) {
                dialog->reject();
                return;
            }
            // The lookup has to be the active window, or the typed keys would not reach its search
            // field.
            QApplication::setActiveWindow(pesquisa);
            if (!QTest::qWaitForWindowActive(pesquisa)) {
                pesquisa->reject();
                return;
            }
            pesquisa->Word_Search->selectAll();
            QTest::keyClicks(pesquisa->Word_Search, "nordeste");
            QTest::keyClick(pesquisa->Word_Search, Qt::Key_Return);
            // Still visible after Return means the single match did not confirm the lookup on its
            // own; it is rejected so the test fails on fechou rather than hanging.
            fechou = !pesquisa->isVisible();
            if (!fechou)
                pesquisa->reject();
        });
        digita(e.DBEdit1, "1");
        QTest::keyClick(e.DBEdit2, Qt::Key_F3);
        codigo = e.DBEdit2->text();
        // Sent to the editor after the lookup has closed; depois equal to codigo shows that Alt+O
        // typed nothing into the field.
        QTest::keyClick(e.DBEdit2, Qt::Key_O, Qt::AltModifier);
        depois = e.DBEdit2->text();
        // Tab commits the field, so the dataset holds the code the lookup chose.
        QTest::keyClick(e.DBEdit2, Qt::Key_Tab);
        gravado = m_lista->Q_Transferencia->fieldByName("CODIGO_ALMOXARIFADO_DESTINO").value();
    });
    QVERIFY(fechou);
    QCOMPARE(codigo, QString("10"));
    QCOMPARE(depois, QString("10"));
    QCOMPARE(gravado.toInt(), 10);
    // Nothing to report until the editor closes with its unsaved header.
    QCOMPARE(m_prompter->texts(), QStringList{"Dados alterados. Deseja gravar o registro?"});
}

void tst_TransferenciaDetalhe::estadosDoCabecalho_data()
{
    // comandos is whether adding and changing items is expected to be available for that header.
    QTest::addColumn<double>("id");
    QTest::addColumn<bool>("comandos");
    // 0 stands for a new transfer.
    QTest::newRow("new transfer") << 0.0 << true;
    QTest::newRow("existing, not received") << 2.0 << true;
    QTest::newRow("existing, received") << 4.0 << false;
}

void tst_TransferenciaDetalhe::estadosDoCabecalho()
{
    QFETCH(double, id);
    QFETCH(bool, comandos);
    // Each flag starts as the opposite of what its row expects (for id 0, travado true and
    // pesquisa false), so a body that never runs fails every comparison.
    bool travado = !id, pesquisa = !!id, adiciona = !comandos, menu = !comandos, caixas = true;
    auto corpo = [&](Editor& e) {
        travado = e.DBEdit1->isReadOnly() && e.DBEdit2->isReadOnly() && e.DBDateEdit1->isReadOnly();
        pesquisa = e.b_almoxarifado->isEnabled() || e.b_almoxarifado_destino->isEnabled();
        adiciona = e.b_adiciona->isEnabled();
        // True only if all three menu entries are enabled.
        menu = e.Adiciona1->isEnabled() && e.Modifica1->isEnabled() && e.Exclui1->isEnabled();
        // isHidden reflects only an explicit hide, so the check does not depend on whether the
        // window is visible yet.
        caixas = !e.GroupBox1->isHidden() || !e.GroupBox2->isHidden();
    };
    if (id == 0)
        nova(corpo);
    else
        abre(id, corpo);
    QCOMPARE(travado, id != 0);
    QCOMPARE(pesquisa, id == 0);
    QCOMPARE(adiciona, comandos);
    QCOMPARE(menu, comandos);
    if (id == 0)
        QVERIFY(!caixas); // a new transfer starts without the invoice boxes
}

void tst_TransferenciaDetalhe::itemRecusadoAntesDoPost_data()
{
    // Each row is a material that the item's post must refuse with its message and icon before
    // anything is stored.
    QTest::addColumn<double>("material");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<Icon>("icone");
    QTest::newRow("direct application") << 9.0
                                        << "Operação não permitida! O Material informado está configurado "
                                           "como Aplicação Direta. Por favor verifique!"
                                        << Icon::Warning;
    QTest::newRow("not a material")
        << 10.0 << "Operação não permitida! O Material informado não é do tipo Material. Por favor verifique!"
        << Icon::Warning;
    QTest::newRow("no such material")
        << 999999.0
        << "Operação não permitida! O Material informado não é do tipo Material. Por favor verifique!"
        << Icon::Warning;
    QTest::newRow("deactivated in the origin") << 5.0
                                               << "Operação não permitida! Almoxarifado de Origem (1) "
                                                  "desativado para o Material 5! Verifique o cadastro de "
                                                  "Materiais!"
                                               << Icon::Error;
    QTest::newRow("missing in the destination") << 6.0
                                                << "ATENÇÃO: O almoxarifado de Destino (10) não pertence a "
                                                   "empresa 2, ou não pertence ao material 6! Verifique "
                                                   "o cadastro de Materiais! "
                                                << Icon::Error;
}

void tst_TransferenciaDetalhe::itemRecusadoAntesDoPost()
{
    QFETCH(double, material);
    QFETCH(QString, mensagem);
    QFETCH(Icon, icone);
    const int antes = contaItens(2);
    bool abortou = false;
    db::DatasetState estado = db::DatasetState::Browse;
    QStringList enviados;
    abre(2, [&](Editor& e) {
        db::Query& itens = *e.Q_Item_Transferencia;
        // A new item on transfer 2, filled in only with the fields the checks before the post
        // read.
        itens.insert();
        itens.fieldByName("CODIGO_MATERIAL").setAsFloat(material);
        itens.fieldByName("QUANTIDADE_DIGITADA").setAsFloat(1);
        itens.fieldByName("CODIGO_UNIDADE_DIGITADA").setAsString("UN");
        // Ok for the refusal message.
        m_prompter->answer(Button::Ok);
        // Only the statements sent during this post are recorded, so the check below sees just
        // this save attempt.
        hostdb::instruments::clearReceivedStatements();
        hostdb::instruments::setRecordStatements(true);
        try {
            itens.post();
        } catch (const ui::Abort&) {
            abortou = true;
        }
        hostdb::instruments::setRecordStatements(false);
        enviados = hostdb::instruments::receivedStatements();
        // Read before cancel: still Insert means the refused row stays open for correction instead
        // of being dropped.
        estado = itens.state();
        // Discards the refused row, so closing the editor does not try to save it.
        itens.cancel();
    });
    QVERIFY(abortou);
    QCOMPARE(estado, db::DatasetState::Insert);
    QCOMPARE(m_prompter->texts().value(0), mensagem);
    QCOMPARE(m_prompter->calls().value(0).icon, icone);
    QVERIFY(!enviados.join('\n').contains("custo_medio")); // refused before the valuation
    // The item count of transfer 2 is unchanged.
    QCOMPARE(contaItens(2), antes);
}

void tst_TransferenciaDetalhe::gravarItemRecalculaValores_data()
{
    // The rows' expected quantities give the conversions: 3 CX make 300, so one CX is 100 units; 2
    // CT make 24, so one CT is 12; UN counts one for one.
    QTest::addColumn<double>("digitada");
    QTest::addColumn<QString>("unidade");
    QTest::addColumn<double>("quantidade");
    QTest::newRow("only the typed quantity changes") << 3.0 << "CX" << 300.0;
    QTest::newRow("the material's own unit") << 7.0 << "UN" << 7.0;
    QTest::newRow("another unit") << 2.0 << "CT" << 24.0;
}

void tst_TransferenciaDetalhe::gravarItemRecalculaValores()
{
    QFETCH(double, digitada);
    QFETCH(QString, unidade);
    QFETCH(double, quantidade);
    // Transfer 2's item of material 1, which is the one edited.
    const QVariant item = scalar(db(), "SELECT ID_ITEM_TRANSFERENCIA FROM QORTA_MAT.ITEM_TRANSFERENCIA "
                                       "WHERE ID_TRANSFERENCIA = 2 AND CODIGO_MATERIAL = 1");
    // The unit value expected after the save is the database's average cost of material 1 at the
    // transfer's date.
    const double custo =
        scalar(db(), "SELECT qorta_mat.custo_medio(1, T.DATA, 1) FROM QORTA_MAT.TRANSFERENCIA T "
                     "WHERE T.ID_TRANSFERENCIA = 2")
            .toDouble();
    QVERIFY(custo > 0);
    abre(2, [&](Editor& e) {
        db::Query& itens = *e.Q_Item_Transferencia;
        QVERIFY(itens.locate("ID_ITEM_TRANSFERENCIA", item));
        itens.edit();
        itens.fieldByName("QUANTIDADE_DIGITADA").setAsFloat(digitada);
        itens.fieldByName("CODIGO_UNIDADE_DIGITADA").setAsString(unidade);
        // Stale values that the save must not keep.
        itens.fieldByName("QUANTIDADE").setAsFloat(12345);
        itens.fieldByName("VALOR_UNITARIO").setAsFloat(99);
        itens.fieldByName("VALOR_TOTAL").setAsFloat(1);
        // The item dataset caches its changes: post keeps the change in the dataset, applyUpdates
        // sends it inside the open transaction, and commitUpdates runs after commit, as the last
        // step.
        db::Database* database = DataModule_Library->Database1;
        database->startTransaction();
        itens.post();
        itens.applyUpdates();
        database->commit();
        itens.commitUpdates();
    });
    const auto linha =
        rows(db(),
             "SELECT QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, QUANTIDADE, VALOR_UNITARIO, "
             "VALOR_TOTAL FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_ITEM_TRANSFERENCIA = :i",
             {{"i", item}});
    QCOMPARE(linha.size(), 1);
    QCOMPARE(linha[0][0].toDouble(), digitada);
    QCOMPARE(linha[0][1].toString(), unidade);
    QCOMPARE(linha[0][2].toDouble(), quantidade);
    // The stale 12345, 99 and 1 are gone: quantity, unit value and total are recomputed from the
    // typed quantity and unit.
    QCOMPARE(linha[0][3].toDouble(), custo);
    // For the "another unit" row that is 24 times the average cost.
    QCOMPARE(linha[0][4].toDouble(), quantidade * custo);
}

void tst_TransferenciaDetalhe::primeiroItemGravaETravaOCabecalho()
{
    QString editorItem;
    // Both flags start opposite to the expected result, so a body that does not run fails the
    // checks.
    bool travado = false, pesquisa = true;
    double id = 0;
    db::DatasetState estado = db::DatasetState::Insert;
    nova([&](Editor& e) {
        digita(e.DBEdit1, "1");
        digita(e.DBEdit2, "2");
        id = m_lista->Q_Transferencia->fieldByName("ID_TRANSFERENCIA").asFloat();
        // Records which dialog the Insert key opens and closes it without adding an item.
        ui::onNextModal([&editorItem](QDialog* dialog) {
            editorItem = QString::fromLatin1(dialog->metaObject()->className());
            dialog->done(QDialog::Rejected);
        });
        e.DBGrid1->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(e.DBGrid1, Qt::Key_Insert); // "&Adiciona", not the form's "&Novo"
        travado = e.DBEdit1->isReadOnly() && e.DBEdit2->isReadOnly() && e.DBDateEdit1->isReadOnly();
        pesquisa = e.b_almoxarifado->isEnabled();
        // Edit, after the header was stored on the first item, means the header stays open for
        // further changes.
        estado = m_lista->Q_Transferencia->state();
    });
    QCOMPARE(editorItem, QString("TF_Transferencia_Material_Almoxarifado_Detalhe_Item"));
    QVERIFY(travado);
    QVERIFY(!pesquisa);
    QCOMPARE(estado, db::DatasetState::Edit);
    const auto linha = rows(db(),
                            "SELECT CODIGO_ALMOXARIFADO, CODIGO_ALMOXARIFADO_DESTINO, DATA FROM "
                            "QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
                            {{"id", id}});
    QCOMPARE(linha.size(), 1); // stored before its first item
    QCOMPARE(linha[0][0].toInt(), 1);
    QCOMPARE(linha[0][1].toInt(), 2);
    // The stored date carries no time of day, only midnight.
    QCOMPARE(linha[0][2].toDateTime().time(), QTime(0, 0));
}

void tst_TransferenciaDetalhe::geracaoRecusadaSemGrupoIcms()
{
    // Set in the database before the editor opens on transfer 12.
    exec(db(), "UPDATE QORTA.CONFIG_QORTA SET COMPRA_GRADE = 1");
    const int antes = contaItens(12);
    bool visivel = false;
    QString atual;
    QStringList enviados;
    abre(12, [&](Editor& e) {
        // The generate command is shown, and the item it would work on is material 3, the one
        // without an ICMS tax group.
        visivel = !e.B_Gerar->isHidden();
        atual = e.Q_Item_Transferencia->fieldByName("CODIGO_MATERIAL").asString();
        m_prompter->answer(Button::Ok);
        hostdb::instruments::clearReceivedStatements();
        hostdb::instruments::setRecordStatements(true);
        e.B_Gerar->click();
        hostdb::instruments::setRecordStatements(false);
        enviados = hostdb::instruments::receivedStatements();
    });
    QVERIFY(visivel);
    QCOMPARE(atual, QString("3"));
    QCOMPARE(m_prompter->texts().value(0),
             QString("O material selecionado para gerar o ítem da tranferência não possui \"Grupo de ICMS\" "
                     "informado no cadastro. Verifique!"));
    QCOMPARE(m_prompter->calls().value(0).icon, Icon::Warning);
    // The generation routine never appears among the statements sent, and no item is added.
    QVERIFY(!enviados.join('\n').contains("GERA_ITEM_TRANSFERENCIA"));
    QCOMPARE(contaItens(12), antes);
}

void tst_TransferenciaDetalhe::geracaoGravaOCabecalhoECriaItens()
{
    // Same setting as in geracaoRecusadaSemGrupoIcms, set before the editor opens.
    exec(db(), "UPDATE QORTA.CONFIG_QORTA SET COMPRA_GRADE = 1");
    double id = 0;
    int naGrade = -1;
    bool travado = false;
    nova([&](Editor& e) {
        m_prompter->answer(Button::Ok); // no link message expected, but harmless
        digita(e.DBEdit1, "1");
        digita(e.DBEdit2, "10");
        id = m_lista->Q_Transferencia->fieldByName("ID_TRANSFERENCIA").asFloat();
        // A failing QVERIFY here returns only from the body; naTela still closes the editor.
        QVERIFY(e.B_Gerar->isEnabled());
        e.B_Gerar->click();
        // The grid shows exactly the items that generation stored, and the header is locked
        // afterwards.
        naGrade = e.Q_Item_Transferencia->recordCount();
        travado = e.DBEdit1->isReadOnly();
    });
    QVERIFY(id > 0);
    QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
                    {{"id", id}})
                 .toInt(),
             1);
    QVERIFY(contaItens(id) > 0);
    QCOMPARE(naGrade, contaItens(id));
    QVERIFY(travado);
}

void tst_TransferenciaDetalhe::ordenaItensPeloTitulo_data()
{
    // coluna is the grid column whose title is clicked and campo the field read back; for transfer
    // 2's items 2 CX, 5 PR and 3 SC, ascending quantity gives 2, 3, 5.
    QTest::addColumn<int>("coluna");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QStringList>("esperado");
    QTest::newRow("Nome") << 1 << "NOME_MATERIAL"
                          << QStringList{"Cimento Portland CP-II 50kg", "Luva de Proteção Nitrílica",
                                         "Parafuso Sextavado Zincado 1/4 x 2\""};
    QTest::newRow("Quantidade") << 2 << "QUANTIDADE_DIGITADA" << QStringList{"2", "3", "5"};
}

void tst_TransferenciaDetalhe::ordenaItensPeloTitulo()
{
    QFETCH(int, coluna);
    QFETCH(QString, campo);
    QFETCH(QStringList, esperado);
    QStringList antes, depois;
    abre(2, [&](Editor& e) {
        db::Query& itens = *e.Q_Item_Transferencia;
        // Read in the order the items were loaded, before the click.
        for (itens.first(); !itens.eof(); itens.next())
            antes << itens.fieldByName(campo).asString();
        QHeaderView* titulos = e.DBGrid1->horizontalHeader();
        // Clicks 5 pixels past the left edge of that column's title, at half the header's height.
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(coluna) + 5, titulos->height() / 2));
        for (itens.first(); !itens.eof(); itens.next())
            depois << itens.fieldByName(campo).asString();
    });
    // The loaded order must differ from the sorted one, or the comparison after the click would
    // prove nothing.
    QVERIFY(antes != esperado);
    QCOMPARE(depois, esperado);
}

void tst_TransferenciaDetalhe::teclasDaGrade_data()
{
    // Key and modifier are kept as ints in the data table and cast back when the key is sent.
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificador");
    QTest::addColumn<Button>("resposta");
    QTest::addColumn<int>("removidos");
    QTest::addColumn<bool>("abreItem");
    QTest::newRow("Ctrl+Del, No") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << Button::No << 0
                                  << false;
    QTest::newRow("Ctrl+Del, Yes") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << Button::Yes << 1
                                   << false;
    // Alt+Enter opens the item editor for the current item and removes nothing.
    QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << Button::Ok << 0 << true;
}

void tst_TransferenciaDetalhe::teclasDaGrade()
{
    QFETCH(int, tecla);
    QFETCH(int, modificador);
    QFETCH(Button, resposta);
    QFETCH(int, removidos);
    QFETCH(bool, abreItem);
    const int antes = contaItens(2);
    bool itemAberto = false;
    abre(2, [&](Editor& e) {
        if (abreItem) {
            // When the item editor is expected, the nested action records its class and rejects
            // it.
            ui::onNextModal([&itemAberto](QDialog* dialog) {
                itemAberto =
                    qobject_cast<TF_Transferencia_Material_Almoxarifado_Detalhe_Item*>(dialog) != nullptr;
                dialog->done(QDialog::Rejected);
            });
        } else {
            // Otherwise the answer goes to the deletion question that Ctrl+Del asks.
            m_prompter->answer(resposta);
        }
        e.DBGrid1->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(e.DBGrid1, Qt::Key(tecla), Qt::KeyboardModifiers(modificador));
    });
    if (abreItem) {
        QVERIFY(itemAberto);
    } else {
        QCOMPARE(m_prompter->texts().value(0), QString("Deseja excluir registro?"));
    }
    // For "Ctrl+Del, Yes", one stored item fewer.
    QCOMPARE(contaItens(2), antes - removidos);
}

void tst_TransferenciaDetalhe::itensGeradosEmAzul()
{
    // Transfer 17's item of uniform shirts has sizes generated into its receipt.
    QColor gerado, comum, selecionado;
    // The same cell is drawn with the flag false and then true; the palette's text colour that the
    // drawing sets is what gets compared.
    abre(17, [&](Editor& e) {
        QStyleOptionViewItem opcao;
        e.DBGrid1DrawColumnCell(0, 0, false, opcao);
        gerado = opcao.palette.color(QPalette::Text);
        e.DBGrid1DrawColumnCell(0, 0, true, opcao);
        selecionado = opcao.palette.color(QPalette::Text);
    });
    // An item of transfer 2, as the case of an ordinary item.
    abre(2, [&](Editor& e) {
        QStyleOptionViewItem opcao;
        e.DBGrid1DrawColumnCell(0, 1, false, opcao);
        comum = opcao.palette.color(QPalette::Text);
    });
    QCOMPARE(gerado, QColor(Qt::blue));
    QCOMPARE(selecionado, QColor(Qt::white));
    QCOMPARE(comum, QColor(Qt::black));
}

void tst_TransferenciaDetalhe::somenteLeituraSemPermissao()
{
    // CONSULTA may not change anything: the editor is locked when it is activated, and the invoice
    // refresh that runs when the origin field is left (transfer 3 has a generated invoice, which
    // makes every command available) does not unlock it.
    m_lista.reset();
    m_session.reset();
    LibrarySession::Options options;
    options.user = "CONSULTA";
    options.parts.createLookups = &criaPesquisas;
    options.parts.freeLookups = &liberaPesquisas;
    m_session = std::make_unique<LibrarySession>(options);
    m_lista = std::make_unique<TF_Transferencia_Material_Almoxarifado>();
    QList<bool> comandos;
    bool sair = false, gradeSomenteLeitura = false;
    abre(3, [&](Editor& e) {
        // Tab leaves the origin field, which runs the invoice refresh described above.
        e.DBEdit1->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(e.DBEdit1, Qt::Key_Tab);
        // Eight buttons plus the two menu entries make the ten values that must all be false.
        for (QToolButton* b : {e.B_Grava, e.B_Novo, e.b_adiciona, e.b_modifica, e.b_exclui, e.B_Gerar,
                               e.SpeedButton1, e.B_Print})
            comandos << b->isEnabled();
        comandos << e.Adiciona1->isEnabled() << e.Grava1->isEnabled();
        // Leaving remains possible without permission.
        sair = e.B_Sair->isEnabled() && e.Sair1->isEnabled();
        gradeSomenteLeitura = e.DBGrid1->isReadOnly();
    });
    QCOMPARE(comandos, QList<bool>(10, false));
    QVERIFY(sair);
    QVERIFY(gradeSomenteLeitura);
    // Nothing was changed, so closing asks no question about saving.
    QVERIFY(!m_prompter->texts().contains("Dados alterados. Deseja gravar o registro?"));
}

void tst_TransferenciaDetalhe::formatosDaGrade()
{
    // Transfer 2's first item: 2 CX of material 1, that is 200 units at 0.65.
    QStringList celulas, cortadas;
    QString quantidade;
    abre(2, [&](Editor& e) {
        QAbstractItemModel* modelo = e.DBGrid1->model();
        // The six columns of the first item row, as the grid's model returns them.
        for (int coluna = 0; coluna < 6; ++coluna)
            celulas << modelo->index(0, coluna).data().toString();
        // The stored quantity in base units, 2 CX times 100, shown with five decimals and a comma.
        quantidade = e.Q_Item_Transferencia->fieldByName("QUANTIDADE").displayText();
        // Every value shows whole in its column.
        for (int linha = 0; linha < modelo->rowCount(); ++linha) {
            for (int coluna = 0; coluna < 6; ++coluna) {
                const QString texto = modelo->index(linha, coluna).data().toString();
                // A text counts as cut when its width plus 6 pixels for the cell's margins is more
                // than its column's width; every row and column is checked.
                if (e.DBGrid1->fontMetrics().horizontalAdvance(texto) + 6 > e.DBGrid1->columnWidth(coluna))
                    cortadas << texto;
            }
        }
    });
    // The total 130 is 200 units times 0.65; the money columns show six decimals with a comma.
    QCOMPARE(celulas,
             QStringList({"1", "Parafuso Sextavado Zincado 1/4 x 2\"", "2", "CX", "0,650000", "130,000000"}));
    QCOMPARE(quantidade, QString("200,00000"));
    QCOMPARE(cortadas, QStringList());
}

// QTEST_MAIN creates the application the widgets need; the moc include is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_TransferenciaDetalhe)
#include "tst_transferencia_detalhe.moc"
