/*
 * Tests the transfer editor's output-invoice box, its generate/delete button and the destination's
 * receipt box against the demo transfers, each opened through abre from a list read with two
 * filter boxes ticked. abre queues a modal action that runs the test's body while the editor is on
 * screen, then leaves with "&Sair"; ScriptedPrompter answers each question in the order queued and
 * records texts, icons and buttons. hostdb::instruments count or record the statements sent, so
 * tests can prove that nothing, or only certain package calls, reached the server. Each test
 * compares the editor's widgets with direct SQL reads of the same rows, before and after.
 */
#include "hostdb/Driver.h"
#include "lookup/LookupDialogs.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/U_Erro.h"
#include "support/LibrarySession.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace testsupport;
using Button = ui::Prompter::Button;
using Icon = ui::Prompter::Icon;
using Editor = TF_Transferencia_Material_Almoxarifado_Detalhe;

// The output invoice of a transfer and its receipt, in the transfer editor, over the demo
// transfers (hostdb/DemoSeeder.cpp): 1 within company 1; 2 to company 2 without invoice, 3 with a
// generated one, 4 printed and received, 5 printed and not yet received, 6 cancelled, 7 denied;
// 8 and 9 to a third party of company 1, the latter invoiced; 10 to company 3, which has no
// database link; 11 without items; 12 with a material without ICMS tax group; 18 from company 1
// to a third party of company 2. Company 2's database is reached through the link FILIAL2.
class tst_NotaSaida final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void caixasEComandos_data();
    void caixasEComandos();
    void empresaAusenteNadaAtualiza_data();
    void empresaAusenteNadaAtualiza();
    void naoNasPerguntasNadaMuda_data();
    void naoNasPerguntasNadaMuda();
    void botaoDaNotaPeloTeclado_data();
    void botaoDaNotaPeloTeclado();
    void botaoDaNotaTemMoldura();
    void semGrupoIcmsNaoGera();
    void validacaoRecusadaPeloServidor();
    void geraEExcluiANota();
    void fechamentoAtualizaANotaGerada();
    void fechamentoIgnoraRecusaDaNota();
    void recebimentoPeloLink_data();
    void recebimentoPeloLink();
    void nomeDoLink_data();
    void nomeDoLink();
    void novaTransferenciaMostraAsCaixas();

private:
    QSqlDatabase db() const { return m_session->db(); }
    void abre(double id, std::function<void(Editor&)> corpo, Button aoFechar = Button::No);
    QVariant notaDa(double id) const;
    static QStringList blocos(const QStringList& enviados);

    std::unique_ptr<LibrarySession> m_session;
    std::unique_ptr<ui::ScriptedPrompter> m_prompter;
    // The list window whose Q_Transferencia every editor here is opened on.
    std::unique_ptr<TF_Transferencia_Material_Almoxarifado> m_lista;
};

void tst_NotaSaida::init()
{
    LibrarySession::Options options;
    options.parts.createLookups = &criaPesquisas;
    options.parts.freeLookups = &liberaPesquisas;
    m_session = std::make_unique<LibrarySession>(options);
    m_prompter = std::make_unique<ui::ScriptedPrompter>();
    m_lista = std::make_unique<TF_Transferencia_Material_Almoxarifado>();
    // Both boxes are ticked before the first AtualizaGrid, so the list is read with them set;
    // abre's locate depends on the transfer being in that list.
    m_lista->CheckBox3->setChecked(true);
    m_lista->cbDenegada->setChecked(true);
    m_lista->AtualizaGrid();
}

void tst_NotaSaida::cleanup()
{
    // Recording is switched off here too, so a test that failed with it on does not leave it on
    // for the next.
    hostdb::instruments::setRecordStatements(false);
    ui::clearModalActions();
    m_lista.reset();
    m_prompter.reset();
    m_session.reset();
}

// Opens the transfer as "&Altera" does, runs corpo while the editor is on screen and leaves it
// with "&Sair", answering the unsaved-data question with aoFechar.
void tst_NotaSaida::abre(double id, std::function<void(Editor&)> corpo, Button aoFechar)
{
    // Re-read so that rows the test added by SQL, such as 9001, are listed before locate looks for
    // them.
    m_lista->AtualizaGrid();
    QVERIFY(m_lista->Q_Transferencia->locate("ID_TRANSFERENCIA", id));
    // On the stack, parented to the list; it lives until AlteraRegistro's modal returns.
    Editor editor(m_lista.get());
    ui::onNextModal([this, &editor, corpo, aoFechar](QDialog*) {
        QApplication::setActiveWindow(&editor);
        // The body runs only once the editor is active; if it never runs, each test's seen values
        // keep defaults chosen to fail.
        if (QTest::qWaitForWindowActive(&editor))
            corpo(editor);
        // Queued before "&Sair", so the unsaved-data question, if asked, gets aoFechar; the
        // default No discards changes.
        m_prompter->answer(aoFechar);
        editor.B_Sair->click();
        // If "&Sair" left the editor open it is rejected, so AlteraRegistro returns instead of
        // waiting.
        if (editor.isVisible())
            editor.done(QDialog::Rejected);
    });
    editor.AlteraRegistro(m_lista->Q_Transferencia);
    // Zero pending actions proves the editor actually went modal and the action ran.
    QCOMPARE(ui::pendingModalActions(), 0);
}

QVariant tst_NotaSaida::notaDa(double id) const
{
    // The transfer's invoice sequence; null means no invoice is linked to it.
    return scalar(db(),
                  "SELECT SEQUENCIAL_NOTA_SAIDA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
                  {{"id", id}});
}

// Keeps only the statements naming PKG_TRANSFERENCIA, so ordinary reads do not count as server
// calls.
QStringList tst_NotaSaida::blocos(const QStringList& enviados)
{
    QStringList result;
    for (const QString& s : enviados) {
        if (s.contains("PKG_TRANSFERENCIA"))
            result << s;
    }
    return result;
}

void tst_NotaSaida::caixasEComandos_data()
{
    // Per row: whether the origin and destination boxes show, the button's caption and enabled
    // state, one enabled state shared by all five commands, the status shown and a message
    // expected when opening (empty for none).
    QTest::addColumn<double>("id");
    QTest::addColumn<bool>("origem");
    QTest::addColumn<bool>("destino");
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<bool>("botao");
    QTest::addColumn<bool>("comandos");
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("same company") << 1.0 << false << false << "&Gerar Nota" << false << true << ""
                                  << "";
    QTest::newRow("two companies, no invoice") << 2.0 << true << true << "&Gerar Nota" << true << true << ""
                                               << "";
    QTest::newRow("generated") << 3.0 << true << true << "&Excluir Nota" << true << true << "Gerada"
                               << "";
    QTest::newRow("printed") << 4.0 << true << true << "&Excluir Nota" << false << false << "Impressa"
                             << "";
    QTest::newRow("cancelled, fresh editor")
        << 6.0 << true << true << "&Gerar Nota" << true << false << "Cancelada"
        << "";
    QTest::newRow("denied") << 7.0 << true << true << "&Gerar Nota" << true << false << "Denegada"
                            << "";
    QTest::newRow("third party, one item") << 8.0 << true << false << "&Gerar Nota" << true << true << ""
                                           << "";
    // Transfer 9001 is inserted by the test itself with no items; beside row 8 it shows the button
    // enabled with one item and disabled with none.
    QTest::newRow("third party, no item") << 9001.0 << true << false << "&Gerar Nota" << false << true << ""
                                          << "";
    QTest::newRow("third party, generated")
        << 9.0 << true << false << "&Excluir Nota" << false << true << "Gerada"
        << "";
    QTest::newRow("company without link") << 10.0 << true << true << "&Gerar Nota" << true << true << ""
                                          << "DataBase Link não configurado para a empresa 3!";
    QTest::newRow("third party of another company")
        << 18.0 << true << false << "&Gerar Nota" << true << true << ""
        << "";
}

void tst_NotaSaida::caixasEComandos()
{
    QFETCH(double, id);
    QFETCH(bool, origem);
    QFETCH(bool, destino);
    QFETCH(QString, legenda);
    QFETCH(bool, botao);
    QFETCH(bool, comandos);
    QFETCH(QString, situacao);
    QFETCH(QString, mensagem);
    // The item-less third-party transfer used by the 9001 row, added before abre re-reads the
    // list.
    exec(db(), "INSERT INTO QORTA_MAT.TRANSFERENCIA (ID_TRANSFERENCIA, CODIGO_ALMOXARIFADO, "
               "CODIGO_ALMOXARIFADO_DESTINO, DATA, USUARIO_ALTERACAO, DATA_ALTERACAO, SITUACAO) "
               "VALUES (9001, 1, 4, TO_DATE('01/07/2024','DD/MM/YYYY'), 'ALMOX', SYSDATE, 'P')");
    // An Ok answer for the information message the link-less row expects.
    m_prompter->answer(Button::Ok);
    // DECODE turns the stored status code into the caption the editor shows, so the expected
    // number and status come from the database itself.
    const QString notaDaTransferencia =
        "SELECT N.NOTA_SAIDA, DECODE(N.SITUACAO, 'G', 'Gerada', 'I', 'Impressa', "
        "'C', 'Cancelada', 'R', 'Denegada') FROM QORTA_MAT.TRANSFERENCIA T, "
        "QORTA_MAT.NOTA_SAIDA N WHERE T.SEQUENCIAL_NOTA_SAIDA = "
        "N.SEQUENCIAL_NOTA_SAIDA AND T.ID_TRANSFERENCIA = :id";
    const auto antes = rows(db(), notaDaTransferencia, {{"id", id}});
    // Seeded with the opposite of the expected values, so a body that never ran fails the
    // comparisons.
    bool viuOrigem = !origem, viuDestino = !destino, viuBotao = !botao;
    QString viuLegenda, viuSituacao, viuFaturamento, viuNumero;
    QList<bool> viuComandos;
    abre(id, [&](Editor& e) {
        viuOrigem = !e.GroupBox1->isHidden();
        viuDestino = !e.GroupBox2->isHidden();
        viuLegenda = e.SpeedButton1->text();
        viuBotao = e.SpeedButton1->isEnabled();
        viuSituacao = e.DBText4->text();
        viuNumero = e.DBText8->text();
        viuFaturamento = e.DBText5->text();
        for (QToolButton* b : {e.B_Grava, e.b_adiciona, e.b_modifica, e.b_exclui, e.B_Gerar})
            viuComandos << b->isEnabled();
    });
    QCOMPARE(viuOrigem, origem);
    QCOMPARE(viuDestino, destino);
    QCOMPARE(viuLegenda, legenda);
    QCOMPARE(viuBotao, botao);
    // All five commands share one state: for example, printed (4), cancelled (6) and denied (7)
    // disable them all.
    QCOMPARE(viuComandos, QList<bool>(5, comandos));
    QCOMPARE(viuSituacao, situacao);
    // The box shows the invoice as the database holds it, and looking at it changes nothing there.
    QCOMPARE(antes.size(), situacao.isEmpty() ? 0 : 1);
    QCOMPARE(viuNumero, antes.isEmpty() ? QString() : antes[0][0].toString());
    QCOMPARE(viuSituacao, antes.isEmpty() ? QString() : antes[0][1].toString());
    QCOMPARE(rows(db(), notaDaTransferencia, {{"id", id}}), antes);
    // The billing date, without its time.
    QVERIFY2(QRegularExpression(situacao.isEmpty() ? "^$" : "^\\d\\d/\\d\\d/\\d{4}$")
                 .match(viuFaturamento)
                 .hasMatch(),
             qPrintable(viuFaturamento));
    // Shown when the editor opens and again when it closes, the refresh running then too.
    QCOMPARE(m_prompter->texts().contains(mensagem), !mensagem.isEmpty());
    // The expected message must be the first prompt, shown as information.
    if (!mensagem.isEmpty())
        QCOMPARE(m_prompter->calls().value(0).icon, Icon::Information);
    // The unsaved-data question was never asked, so opening and looking changed no field.
    QVERIFY(!m_prompter->texts().contains("Dados alterados. Deseja gravar o registro?"));
}

void tst_NotaSaida::empresaAusenteNadaAtualiza_data()
{
    QTest::addColumn<double>("empresa");
    QTest::addColumn<double>("destino");
    QTest::addColumn<int>("terceiros");
    QTest::addColumn<bool>("atualiza");
    // A company of 0 stands for a missing one; with both 0 the refresh still runs only when the
    // third-parties flag is 1.
    QTest::newRow("origin company 0") << 0.0 << 2.0 << 0 << false;
    QTest::newRow("destination company 0") << 1.0 << 0.0 << 0 << false;
    QTest::newRow("both 0") << 0.0 << 0.0 << 0 << false;
    QTest::newRow("both 0, third parties") << 0.0 << 0.0 << 1 << true;
}

void tst_NotaSaida::empresaAusenteNadaAtualiza()
{
    QFETCH(double, empresa);
    QFETCH(double, destino);
    QFETCH(int, terceiros);
    QFETCH(bool, atualiza);
    int enviados = -1;
    bool caixa = atualiza;
    QString legenda;
    abre(1, [&](Editor& e) {
        // The counter is reset inside the body, so only statements sent by this one call are
        // counted.
        hostdb::instruments::resetStatementCount();
        // Called directly on transfer 1's open editor with transfer 3's number.
        e.VisualizaTransferencia(empresa, destino, 3, terceiros); // transfer 3 has a generated invoice
        enviados = int(hostdb::instruments::statementCount());
        caixa = !e.GroupBox1->isHidden();
        legenda = e.SpeedButton1->text();
    });
    // Statements sent, box shown and the caption of a generated invoice go together: all or none.
    QCOMPARE(enviados > 0, atualiza);
    QCOMPARE(caixa, atualiza);
    QCOMPARE(legenda, QString(atualiza ? "&Excluir Nota" : "&Gerar Nota"));
    QVERIFY(m_prompter->texts().isEmpty());
}

void tst_NotaSaida::naoNasPerguntasNadaMuda_data()
{
    QTest::addColumn<double>("id");
    QTest::addColumn<QString>("pergunta");
    QTest::newRow("generate") << 2.0 << "Deseja gerar a Nota de Saída? ";
    QTest::newRow("delete") << 3.0 << "Deseja excluir a Nota de Saída? ";
}

void tst_NotaSaida::naoNasPerguntasNadaMuda()
{
    QFETCH(double, id);
    QFETCH(QString, pergunta);
    const QVariant antes = notaDa(id);
    // Counts every invoice, so an invoice created without being linked to this transfer would also
    // be caught.
    const int notas = scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA").toInt();
    QStringList enviados;
    abre(id, [&](Editor& e) {
        m_prompter->answer(Button::No);
        hostdb::instruments::clearReceivedStatements();
        // Recording covers only the click, so the list holds exactly what the click sent after the
        // No answer; it must be empty.
        hostdb::instruments::setRecordStatements(true);
        e.SpeedButton1->click();
        hostdb::instruments::setRecordStatements(false);
        enviados = hostdb::instruments::receivedStatements();
    });
    QCOMPARE(m_prompter->texts().value(0), pergunta);
    QCOMPARE(m_prompter->calls().value(0).icon, Icon::Question);
    QCOMPARE(m_prompter->calls().value(0).buttons, ui::Prompter::Buttons::YesNo);
    QVERIFY(enviados.isEmpty());
    QCOMPARE(notaDa(id), antes);
    QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA").toInt(), notas);
}

void tst_NotaSaida::botaoDaNotaPeloTeclado_data()
{
    QTest::addColumn<double>("id");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("pergunta");
    // Alt+G is also "&Grava", Alt+E also "&Exclui" of the items.
    QTest::newRow("&Gerar Nota") << 2.0 << int(Qt::Key_G) << "Deseja gerar a Nota de Saída? ";
    QTest::newRow("&Excluir Nota") << 3.0 << int(Qt::Key_E) << "Deseja excluir a Nota de Saída? ";
}

void tst_NotaSaida::botaoDaNotaPeloTeclado()
{
    QFETCH(double, id);
    QFETCH(int, tecla);
    QFETCH(QString, pergunta);
    const QVariant antes = notaDa(id);
    const int itens =
        scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
               {{"id", id}})
            .toInt();
    int toques = 0;
    bool focado = false;
    QStringList perguntasAntes;
    abre(id, [&](Editor& e) {
        // Starts on DBEdit2, which owns no mnemonic, so each press moves among the owners of the
        // letter.
        e.DBEdit2->setFocus(Qt::OtherFocusReason);
        // The repeated mnemonic moves the focus among its owners, as the toolkit does.
        while (!e.SpeedButton1->hasFocus() && toques < 3) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla), Qt::AltModifier);
            ++toques;
        }
        focado = e.SpeedButton1->hasFocus();
        perguntasAntes = m_prompter->texts();
        m_prompter->answer(Button::No);
        // Space presses the focused button: the question it asks proves the focus was on it.
        QTest::keyClick(e.SpeedButton1, Qt::Key_Space);
    });
    QVERIFY2(focado, qPrintable(QString("%1 presses").arg(toques)));
    QVERIFY(toques <= 2);
    // Reaching it pressed nothing on the way.
    QCOMPARE(perguntasAntes, QStringList());
    QCOMPARE(m_prompter->texts().value(0), pergunta);
    QCOMPARE(notaDa(id), antes);
    QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
                    {{"id", id}})
                 .toInt(),
             itens);
}

void tst_NotaSaida::botaoDaNotaTemMoldura()
{
    // Drawn at rest (the pointer elsewhere), the button has an edge of its own: it does not read
    // as a caption of the box.
    QImage botao;
    QColor fundo;
    abre(2, [&](Editor& e) {
        // The pointer is moved to the editor's corner, off the button, so the button is grabbed
        // without hover.
        QCursor::setPos(e.mapToGlobal(QPoint(2, 2)));
        botao = e.SpeedButton1->grab().toImage();
        fundo = e.GroupBox1->palette().color(QPalette::Window);
    });
    QVERIFY(!botao.isNull());
    int borda = 0;
    for (int y = 0; y < botao.height(); ++y) {
        // Checks the two outermost pixel columns on each side; for a 24-pixel-high button that is
        // 96 pixels, of which at least 24 must differ from the box's background.
        for (int x : {0, 1, botao.width() - 2, botao.width() - 1}) {
            if (botao.pixelColor(x, y).rgb() != fundo.rgb())
                ++borda;
        }
    }
    QVERIFY2(borda >= botao.height(), qPrintable(QString("%1 edge pixels differ from the box").arg(borda)));
}

void tst_NotaSaida::semGrupoIcmsNaoGera()
{
    QStringList enviados;
    abre(12, [&](Editor& e) {
        // Yes to the generate question, then Ok to the warning, which is the second prompt.
        m_prompter->answer(Button::Yes);
        m_prompter->answer(Button::Ok);
        hostdb::instruments::clearReceivedStatements();
        hostdb::instruments::setRecordStatements(true);
        e.SpeedButton1->click();
        hostdb::instruments::setRecordStatements(false);
        enviados = hostdb::instruments::receivedStatements();
    });
    QCOMPARE(
        m_prompter->texts().value(1),
        QString("Há materiais nessa transferência que não possuem \"Grupo de ICMS\" informado no cadastro, é "
                "necessário informá-lo."));
    QCOMPARE(m_prompter->calls().value(1).icon, Icon::Warning);
    QVERIFY(blocos(enviados).isEmpty()); // nothing is called on the server
    QVERIFY(notaDa(12).isNull());
}

void tst_NotaSaida::validacaoRecusadaPeloServidor()
{
    QString mostrado;
    QString legenda;
    abre(11, [&](Editor& e) {
        m_prompter->answer(Button::Yes);
        // An error dialog has its text read and is closed through its own button; any other dialog
        // is rejected so it cannot block the click.
        ui::onNextModal([&mostrado](QDialog* dialog) {
            auto* erro = qobject_cast<TF_Erro*>(dialog);
            if (erro) {
                mostrado = erro->Memo1->toPlainText();
                erro->SpeedButton1Click();
            } else {
                dialog->done(QDialog::Rejected);
            }
        });
        e.SpeedButton1->click();
        legenda = e.SpeedButton1->text();
    });
    // The server's message about missing items is shown, the caption stays "&Gerar Nota" and no
    // invoice is linked or created.
    QVERIFY2(mostrado.contains("não possui itens"), qPrintable(mostrado));
    QCOMPARE(legenda, QString("&Gerar Nota"));
    QVERIFY(notaDa(11).isNull());
    QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA WHERE ID_TRANSFERENCIA = 11").toInt(),
             0);
}

void tst_NotaSaida::geraEExcluiANota()
{
    QString depoisDeGerar, situacao, numero, numeroGravado, depoisDeExcluir;
    QVariant gerada;
    abre(2, [&](Editor& e) {
        m_prompter->answer(Button::Yes);
        e.SpeedButton1->click();
        depoisDeGerar = e.SpeedButton1->text();
        situacao = e.DBText4->text();
        numero = e.DBText8->text();
        // Read between generating and deleting, since after the delete the link is null again.
        gerada = notaDa(2);
        numeroGravado =
            scalar(db(), "SELECT NOTA_SAIDA FROM QORTA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :s",
                   {{"s", gerada}})
                .toString();
        m_prompter->answer(Button::Yes);
        e.SpeedButton1->click();
        depoisDeExcluir = e.SpeedButton1->text();
    });
    QCOMPARE(m_prompter->texts().mid(0, 2),
             QStringList({"Deseja gerar a Nota de Saída? ", "Deseja excluir a Nota de Saída? "}));
    QVERIFY(!gerada.isNull());
    QCOMPARE(depoisDeGerar, QString("&Excluir Nota"));
    QCOMPARE(situacao, QString("Gerada"));
    QVERIFY(!numero.isEmpty());
    QCOMPARE(numero, numeroGravado);
    QCOMPARE(depoisDeExcluir, QString("&Gerar Nota"));
    QVERIFY(notaDa(2).isNull());
    // Deleting removes the invoice row itself, not just the transfer's link to it.
    QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :s",
                    {{"s", gerada}})
                 .toInt(),
             0);
}

void tst_NotaSaida::fechamentoAtualizaANotaGerada()
{
    const QVariant nota = notaDa(3);
    // Transfer 3's generated invoice starts with two items.
    QCOMPARE(scalar(db(),
                    "SELECT QUANTIDADE_ITENS FROM QORTA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :s",
                    {{"s", nota}})
                 .toInt(),
             2);
    int antesDeFechar = 0;
    abre(3, [&](Editor& e) {
        // Removes material 8's item while the editor is open.
        QVERIFY(e.Q_Item_Transferencia->locate("CODIGO_MATERIAL", 8));
        m_prompter->answer(Button::Yes);
        e.b_exclui->click();
        antesDeFechar = scalar(db(),
                               "SELECT QUANTIDADE_ITENS FROM QORTA_MAT.NOTA_SAIDA "
                               "WHERE SEQUENCIAL_NOTA_SAIDA = :s",
                               {{"s", nota}})
                            .toInt();
    });
    QCOMPARE(m_prompter->texts().value(0), QString("Deseja excluir registro?"));
    // Still two while the editor was open: the invoice is refreshed when it closes, not when the
    // item is deleted.
    QCOMPARE(antesDeFechar, 2);
    const auto linha = rows(db(),
                            "SELECT QUANTIDADE_ITENS, VALOR_TOTAL, SITUACAO FROM QORTA_MAT.NOTA_SAIDA "
                            "WHERE SEQUENCIAL_NOTA_SAIDA = :s",
                            {{"s", nota}});
    QCOMPARE(linha.size(), 1);
    QCOMPARE(linha[0][0].toInt(), 1);
    // After closing the invoice has one item, a total equal to the remaining items' total rounded
    // to two places, and is still "G".
    const double total =
        scalar(
            db(),
            "SELECT ROUND(SUM(VALOR_TOTAL), 2) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = 3")
            .toDouble();
    QCOMPARE(linha[0][1].toDouble(), total);
    QCOMPARE(linha[0][2].toString(), QString("G"));
}

void tst_NotaSaida::fechamentoIgnoraRecusaDaNota()
{
    // While transfer 3 is open its generated invoice is printed elsewhere: the refresh on closing is
    // refused by the server, and the editor closes all the same, without a message.
    QStringList erros;
    // Collects any exception reaching the handler; an empty list shows the refusal never surfaced.
    ui::ExceptionHandler::install(
        [&erros](QObject*, const std::exception& e) { erros << ui::ExceptionHandler::textOf(e); });
    const QVariant nota = notaDa(3);
    const QString linhaDaNota = "SELECT SITUACAO, QUANTIDADE_ITENS, VALOR_TOTAL FROM QORTA_MAT.NOTA_SAIDA "
                                "WHERE SEQUENCIAL_NOTA_SAIDA = :s";
    const auto antes = rows(db(), linhaDaNota, {{"s", nota}});
    QCOMPARE(antes.size(), 1);
    abre(3, [&](Editor& e) {
        QVERIFY(e.Q_Item_Transferencia->locate("CODIGO_MATERIAL", 8));
        m_prompter->answer(Button::Yes);
        e.b_exclui->click();
        // Marks the invoice printed while the editor is open.
        exec(db(), "UPDATE QORTA_MAT.NOTA_SAIDA SET SITUACAO = 'I' WHERE SEQUENCIAL_NOTA_SAIDA = :s",
             {{"s", nota}});
        hostdb::instruments::clearReceivedStatements();
        // Turned on at the end of the body, so it records what the closing "&Sair" sends; switched
        // off once abre returns.
        hostdb::instruments::setRecordStatements(true);
    });
    hostdb::instruments::setRecordStatements(false);
    QCOMPARE(erros, QStringList());
    QCOMPARE(m_prompter->texts(), QStringList{"Deseja excluir registro?"});
    // The refresh call was still sent to the server.
    QVERIFY(blocos(hostdb::instruments::receivedStatements()).join('\n').contains("ATUALIZA_NOTA_SAIDA"));
    // The printed invoice keeps what it had; the item's deletion stays.
    QCOMPARE(rows(db(), linhaDaNota, {{"s", nota}}),
             QList<QVariantList>({{QString("I"), antes[0][1], antes[0][2]}}));
    QCOMPARE(
        scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = 3").toInt(),
        1);
}

void tst_NotaSaida::recebimentoPeloLink_data()
{
    QTest::addColumn<double>("id");
    QTest::addColumn<bool>("registra");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("usuario");
    QTest::newRow("not yet received") << 5.0 << false << ""
                                      << "";
    // The same transfer twice; the second first records an entry invoice at the destination
    // through the link.
    QTest::newRow("received at the destination") << 5.0 << true << "03/07/2024 10:20:00"
                                                 << "RECEBEDOR";
}

void tst_NotaSaida::recebimentoPeloLink()
{
    QFETCH(double, id);
    QFETCH(bool, registra);
    QFETCH(QString, data);
    QFETCH(QString, usuario);
    if (registra) {
        const auto nota =
            rows(db(),
                 "SELECT N.NOTA_SAIDA, N.DATA_EMISSAO FROM QORTA_MAT.NOTA_SAIDA N, "
                 "QORTA_MAT.TRANSFERENCIA T WHERE T.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA "
                 "AND T.ID_TRANSFERENCIA = :id",
                 {{"id", id}});
        QCOMPARE(nota.size(), 1);
        // The destination company (2) knows the origin company's customer 501 as its supplier 801.
        exec(db(),
             "INSERT INTO QORTA_MAT.NOTA_ENTRADA@FILIAL2 (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
             "NOTA_ENTRADA, "
             "SERIE, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, USUARIO, VALOR_TOTAL) "
             "SELECT 990001, 2, N.NOTA_SAIDA, '1', 801, N.DATA_EMISSAO, "
             "TO_DATE('03/07/2024 10:20:00', 'DD/MM/YYYY HH24:MI:SS'), 'RECEBEDOR', 10 "
             "FROM QORTA_MAT.NOTA_SAIDA N, QORTA_MAT.TRANSFERENCIA T "
             "WHERE T.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND T.ID_TRANSFERENCIA = :id",
             {{"id", id}});
    }
    // Seeded with "x", so a box that was never read fails the comparisons.
    QString viuData = "x", viuUsuario = "x", texto;
    bool caixa = false;
    abre(id, [&](Editor& e) {
        caixa = !e.GroupBox2->isHidden();
        viuData = e.DBText6->text();
        viuUsuario = e.DBText7->text();
        texto = e.Q_Destino->text();
    });
    QVERIFY(caixa);
    // The destination query's text reads the entry invoices through link FILIAL2 with alias n.
    QVERIFY(texto.contains("qorta_mat.nota_entrada@FILIAL2 n"));
    QCOMPARE(viuData, data);
    QCOMPARE(viuUsuario, usuario);
    QVERIFY(m_prompter->texts().isEmpty());
}

void tst_NotaSaida::nomeDoLink_data()
{
    QTest::addColumn<QVariant>("link");
    QTest::addColumn<bool>("aceito");
    // Only the plain link name is accepted; no link, a second table, a comment and a statement end
    // are each refused.
    QTest::newRow("plain link name") << QVariant("FILIAL2") << true;
    QTest::newRow("no link") << QVariant() << false;
    QTest::newRow("a second table") << QVariant("FILIAL2 n, qorta_fis.empresa") << false;
    QTest::newRow("a comment") << QVariant("FILIAL2--") << false;
    QTest::newRow("a statement end") << QVariant("FILIAL2;") << false;
}

void tst_NotaSaida::nomeDoLink()
{
    QFETCH(QVariant, link);
    QFETCH(bool, aceito);
    // Sets company 2's link name, the company transfer 4's destination query goes through.
    exec(db(), "UPDATE QORTA_FIS.EMPRESA SET DBLINK = :l WHERE CODIGO_EMPRESA = 2", {{"l", link}});
    // An Ok answer for the not-configured message expected when the name is refused.
    m_prompter->answer(Button::Ok);
    QString texto;
    bool aberto = !aceito;
    hostdb::instruments::clearReceivedStatements();
    hostdb::instruments::setRecordStatements(true);
    abre(4, [&](Editor& e) {
        texto = e.Q_Destino->text();
        aberto = e.Q_Destino->isActive();
    });
    hostdb::instruments::setRecordStatements(false);
    QStringList pelaLigacao;
    for (const QString& enviado : hostdb::instruments::receivedStatements()) {
        // Keeps the statements that went through any link, whatever the case.
        if (enviado.contains("nota_entrada@", Qt::CaseInsensitive))
            pelaLigacao << enviado;
    }
    // A refused name never reaches the database inside a statement.
    QCOMPARE(pelaLigacao.isEmpty(), !aceito);
    for (const QString& enviado : std::as_const(pelaLigacao))
        QVERIFY2(QRegularExpression("qorta_mat\\.nota_entrada@FILIAL2 n\\s").match(enviado).hasMatch(),
                 qPrintable(enviado));
    QCOMPARE(aberto, aceito);
    QCOMPARE(m_prompter->texts().contains("DataBase Link não configurado para a empresa 2!"), !aceito);
    if (aceito)
        QVERIFY(texto.contains("@FILIAL2 n"));
    else
        QVERIFY(texto.contains("@MASTER"));
}

void tst_NotaSaida::novaTransferenciaMostraAsCaixas()
{
    // Company 2 gets no link, so its not-configured message is expected.
    exec(db(), "UPDATE QORTA_FIS.EMPRESA SET DBLINK = NULL WHERE CODIGO_EMPRESA = 2");
    QStringList mensagens;
    bool antes = true, origem = false, destino = false;
    // Built directly and opened with NovoRegistro, not through abre, since the transfer does not
    // exist yet.
    Editor editor(m_lista.get());
    ui::onNextModal([&](QDialog*) {
        QApplication::setActiveWindow(&editor);
        if (!QTest::qWaitForWindowActive(&editor))
            qWarning("the editor did not become active");
        // Before any warehouse is set, both boxes must be hidden.
        antes = !editor.GroupBox1->isHidden() || !editor.GroupBox2->isHidden();
        m_prompter->answer(Button::Ok);
        // The fields are set on the list's query, then each exit handler is called directly, as
        // leaving the edit would.
        m_lista->Q_Transferencia->fieldByName("CODIGO_ALMOXARIFADO").setAsFloat(1);
        editor.DBEdit1Exit();
        m_lista->Q_Transferencia->fieldByName("CODIGO_ALMOXARIFADO_DESTINO").setAsFloat(10);
        editor.DBEdit2Exit();
        origem = !editor.GroupBox1->isHidden();
        destino = !editor.GroupBox2->isHidden();
        mensagens = m_prompter->texts();
        // No to the unsaved-data question discards the new transfer.
        m_prompter->answer(Button::No);
        editor.B_Sair->click();
        if (editor.isVisible())
            editor.done(QDialog::Rejected);
    });
    editor.NovoRegistro(m_lista->Q_Transferencia);
    QVERIFY(!antes);
    QVERIFY(origem);
    QVERIFY(destino);
    // By the time the boxes were read, the link message had been the only prompt shown.
    QCOMPARE(mensagens, QStringList{"DataBase Link não configurado para a empresa 2!"});
}

QTEST_MAIN(tst_NotaSaida)
#include "tst_nota_saida.moc"
