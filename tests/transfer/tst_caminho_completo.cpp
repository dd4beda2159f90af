/*
 * Runs an inter-company transfer through the real forms and checks the database after each step.
 * Each test gets a fresh LibrarySession with the plugin's parts, a ScriptedPrompter whose queued
 * answers meet the forms' questions, and an exception handler that gathers error texts in m_erros.
 * Each dialog that a click opens modally is handled by an action queued with ui::onNextModal
 * before that click. The action copies what the form shows, and what the helpers transferencia,
 * itens and nota read, into locals; the comparisons run after the click returns.
 * registraRecebimento writes through a second connection, "filial2", which cleanup removes.
 */
#include "platform/db/Query.h"
#include "platform/report/PdfProbe.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/Library.h"
#include "shell/U_Login_Confirmacao.h"
#include "support/LibrarySession.h"
#include "transfer/PluginParts.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe_Item.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace testsupport;
using Button = ui::Prompter::Button;
using Editor = TF_Transferencia_Material_Almoxarifado_Detalhe;
using EditorItem = TF_Transferencia_Material_Almoxarifado_Detalhe_Item;
using Rows = QList<QVariantList>;

// The whole road of an inter-company transfer, as the host runs it: executa_transferencia opens
// the list; "&Novo" asks for the login; the editor gets warehouse 1 (company 1) and warehouse 10
// (company 2, whose database is reached through the link FILIAL2), an item of material 1 typed in
// boxes of 100 and one of material 4 typed in kilograms (a bag weighs 50); "&Gerar Nota" has the
// server create the output invoice; company 2 records the receipt in its own database; the
// transfer opened again shows the receipt's date and user and prints its conference report.
// After each step the rows the database holds are read back.
class tst_CaminhoCompleto final : public QObject
{
    Q_OBJECT

private slots:
    // Builds a fresh session with the plugin's parts, a prompter with no answers queued and an
    // empty error list. The installed handler appends the text of each exception the forms let
    // through, and that list must be empty after each step.
    void init();
    // Undoes init, clearing the queued modal actions first so that one left over by a failed step
    // cannot answer a dialog of the next test.
    void cleanup();

    void transferenciaEntreEmpresas();

private:
    // The session's connection, usable only between init and cleanup, since cleanup destroys the
    // session.
    QSqlDatabase db() const { return m_session->db(); }
    // Answers the next login confirmation with a demo user's password.
    static void confirmaLogin(const QString& usuario);
    // Types text into the field as the user does and leaves it with Tab (or Enter).
    static void digita(ui::DBEdit* edit, const QString& texto, Qt::Key sair = Qt::Key_Tab);
    // "A&diciona" in the editor, the item typed in the item editor and saved with "&Grava".
    static void adicionaItem(Editor& editor, const QString& material, const QString& quantidade,
                             const QString& unidade);
    // The header columns of the transfer, with the date as DD/MM/YYYY text so it compares with
    // today's date string; an empty list while no header row is stored.
    Rows transferencia(double id) const;
    // The items ordered by material code, so material 1 comes before material 4 whatever order
    // they were typed in.
    Rows itens(double id) const;
    // The output invoice, joined through the transfer's SEQUENCIAL_NOTA_SAIDA: no row while that
    // column is null, one row once the invoice is generated.
    Rows nota(double id) const;
    // Company 2 records the receipt of the transfer's invoice in its own database, through a
    // connection of its own: the invoice's number and issue date, and its supplier code for the party
    // the invoice names by tax number.
    void registraRecebimento(double id, const QDateTime& entrada, const QString& usuario);

    // Created in init and destroyed in cleanup, so each test starts from its own session.
    std::unique_ptr<LibrarySession> m_session;
    // Its queued answers meet the next prompts, and its texts() are the messages shown.
    std::unique_ptr<ui::ScriptedPrompter> m_prompter;
    // Texts of the exceptions the installed handler caught.
    QStringList m_erros;
    // Holds the conference report's PDF and is removed with the object.
    QTemporaryDir m_dir;
};

void tst_CaminhoCompleto::init()
{
    LibrarySession::Options options;
    options.parts = partesDoPlugin();
    m_session = std::make_unique<LibrarySession>(options);
    m_prompter = std::make_unique<ui::ScriptedPrompter>();
    m_erros.clear();
    // The handler captures this, and cleanup resets it before the object goes away.
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& e) { m_erros << ui::ExceptionHandler::textOf(e); });
}

void tst_CaminhoCompleto::cleanup()
{
    ui::clearModalActions();
    ui::ExceptionHandler::reset();
    m_prompter.reset();
    m_session.reset();
    // Removes the name registraRecebimento added, so its addDatabase under "filial2" starts afresh
    // in the next test.
    QSqlDatabase::removeDatabase(QStringLiteral("filial2"));
}

void tst_CaminhoCompleto::confirmaLogin(const QString& usuario)
{
    // Queued before the click that opens the login dialog; a failing QVERIFY in here only leaves
    // the action.
    ui::onNextModal([usuario](QDialog* dialog) {
        auto* login = qobject_cast<TF_Login_Confirmacao*>(dialog);
        QVERIFY(login);
        login->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(login));
        login->Usuario->setText(usuario);
        login->Senha->setText(HostDb::password(usuario));
        login->B_OK->click();
    });
}

void tst_CaminhoCompleto::digita(ui::DBEdit* edit, const QString& texto, Qt::Key sair)
{
    // Focus first, then select all and Delete, so the typed text replaces whatever the field held
    // instead of being inserted into it; the key sair then leaves the field.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, texto);
    QTest::keyClick(edit, sair);
}

void tst_CaminhoCompleto::adicionaItem(Editor& editor, const QString& material, const QString& quantidade,
                                       const QString& unidade)
{
    // Queued before b_adiciona is clicked, because that click opens the item editor modally and
    // returns only when it closes; the action runs inside that modal, and each of material,
    // quantity and unit is left with Return.
    ui::onNextModal([=](QDialog* dialog) {
        auto* item = qobject_cast<EditorItem*>(dialog);
        QVERIFY(item);
        QApplication::setActiveWindow(item);
        QVERIFY(QTest::qWaitForWindowActive(item));
        digita(item->DBEdit_Material, material, Qt::Key_Return);
        digita(item->DBEdit_Quantidade, quantidade, Qt::Key_Return);
        digita(item->DBEdit_Unidade, unidade, Qt::Key_Return);
        item->B_Grava->click();
        // If saving leaves the dialog open, it is rejected so that the modal returns and the test
        // goes on instead of waiting.
        if (item->isVisible())
            item->done(QDialog::Rejected);
    });
    editor.b_adiciona->click();
}

Rows tst_CaminhoCompleto::transferencia(double id) const
{
    return rows(db(),
                "SELECT CODIGO_ALMOXARIFADO, CODIGO_ALMOXARIFADO_DESTINO, TO_CHAR(DATA, 'DD/MM/YYYY'), "
                "USUARIO_ALTERACAO, SITUACAO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_NOTA_ENTRADA "
                "FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
                {{"id", id}});
}

Rows tst_CaminhoCompleto::itens(double id) const
{
    return rows(db(),
                "SELECT CODIGO_MATERIAL, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, QUANTIDADE, "
                "CODIGO_UNIDADE_MEDIDA, VALOR_UNITARIO, VALOR_TOTAL "
                "FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id ORDER BY CODIGO_MATERIAL",
                {{"id", id}});
}

Rows tst_CaminhoCompleto::nota(double id) const
{
    return rows(db(),
                "SELECT N.SITUACAO, N.NOTA_SAIDA, N.QUANTIDADE_ITENS, N.VALOR_TOTAL, N.CODIGO_EMPRESA, "
                "N.DATA_EMISSAO, N.ID_TRANSFERENCIA "
                "FROM QORTA_MAT.NOTA_SAIDA N, QORTA_MAT.TRANSFERENCIA T "
                "WHERE T.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND T.ID_TRANSFERENCIA = :id",
                {{"id", id}});
}

void tst_CaminhoCompleto::registraRecebimento(double id, const QDateTime& entrada, const QString& usuario)
{
    // The invoice number, its issue date and the tax number of the client it names, read from the
    // main connection; exactly one row is expected.
    const Rows nota = rows(db(),
                           "SELECT N.NOTA_SAIDA, N.DATA_EMISSAO, C.CNPJ_CPF "
                           "FROM QORTA_MAT.NOTA_SAIDA N, QORTA_MAT.TRANSFERENCIA T, QORTA_FIN.CLIENTE C "
                           "WHERE T.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA "
                           "AND N.CODIGO_CLIENTE = C.CODIGO_CLIENTE AND T.ID_TRANSFERENCIA = :id",
                           {{"id", id}});
    QCOMPARE(nota.size(), 1);
    // A second connection to company 2's database, the file the host keeps as links/FILIAL2, which
    // is the same data that step 2 reads back through @FILIAL2.
    QSqlDatabase filial = QSqlDatabase::addDatabase(QStringLiteral("QORTASQLITE"), QStringLiteral("filial2"));
    filial.setDatabaseName(
        QDir(m_session->host().folder()).absoluteFilePath(QStringLiteral("links/FILIAL2")));
    // Logged in as usuario, so the USER in the insert records that user; step 2 expects
    // "OPERADOR".
    filial.setUserName(usuario);
    filial.setPassword(HostDb::password(usuario));
    QVERIFY2(filial.open(), qPrintable(filial.lastError().text()));
    QVERIFY(filial.transaction());
    // Inserts one row per supplier holding the invoice client's tax number, for company 2 with
    // series '1' and total 0. If no supplier matches, nothing is inserted and the read-back at
    // step 2 finds no row.
    exec(
        filial,
        "INSERT INTO QORTA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, "
        "CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, USUARIO, VALOR_TOTAL) "
        "SELECT QORTA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, 2, :numero, '1', F.CODIGO_FORNECEDOR, :emissao, :entrada, "
        "USER, 0 FROM QORTA_MAT.FORNECEDOR F WHERE F.CNPJ_CPF = :cnpj",
        {{"numero", nota[0][0]}, {"emissao", nota[0][1]}, {"entrada", entrada}, {"cnpj", nota[0][2]}});
    // Committed and closed before the main connection reads the row; cleanup then removes the
    // connection.
    QVERIFY2(filial.commit(), qPrintable(filial.lastError().text()));
    filial.close();
}

void tst_CaminhoCompleto::transferenciaEntreEmpresas()
{
    // Opens the list as the host does; the form itself is reached through Library::transferList().
    Library::executa_transferencia(false);
    auto* lista = qobject_cast<TF_Transferencia_Material_Almoxarifado*>(Library::transferList());
    QVERIFY(lista);
    // Average costs of materials 1 and 4 for today, read from the database so the expected item
    // values follow whatever costs the demo data give. Both must be positive, or the value checks
    // could not tell a cost from none.
    const double custo1 =
        scalar(db(), "SELECT qorta_mat.custo_medio(1, TRUNC(SYSDATE), 1) FROM DUAL").toDouble();
    const double custo4 =
        scalar(db(), "SELECT qorta_mat.custo_medio(4, TRUNC(SYSDATE), 1) FROM DUAL").toDouble();
    QVERIFY(custo1 > 0);
    QVERIFY(custo4 > 0);
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    // 1. A new transfer between the two companies, with two items in two units.
    double id = 0;
    // Filled inside the editor's modal action and compared only after lista->B_Novo->click()
    // returns.
    Rows aoEscolherAlmoxarifados, aposPrimeiroItem, aposSegundoItem, aposGerarNota, notaGerada;
    Rows itensAposPrimeiro, itensAposSegundo;
    bool caixas = false, semRecebimento = false;
    QString legendaAntes, legendaDepois, situacao, numeroMostrado, faturamento;
    QStringList mensagensAlmoxarifados, grade;
    // The login dialog opens before the editor, so its action is queued first.
    confirmaLogin(QStringLiteral("SUPERVISOR"));
    ui::onNextModal([&](QDialog* dialog) {
        auto* editor = qobject_cast<Editor*>(dialog);
        QVERIFY(editor);
        QApplication::setActiveWindow(editor);
        QVERIFY(QTest::qWaitForWindowActive(editor));
        // While the editor is open, the list's current record is the new transfer, and its id keys
        // every later read.
        id = lista->Q_Transferencia->fieldByName(QStringLiteral("ID_TRANSFERENCIA")).asFloat();
        digita(editor->DBEdit1, QStringLiteral("1"));
        digita(editor->DBEdit2, QStringLiteral("10"));
        // Any message shown while the warehouses were chosen; none is expected.
        mensagensAlmoxarifados = m_prompter->texts();
        caixas = !editor->GroupBox1->isHidden() && !editor->GroupBox2->isHidden();
        legendaAntes = editor->SpeedButton1->text();
        // Read before any item exists, when the header is not stored yet.
        aoEscolherAlmoxarifados = transferencia(id);

        // 2 boxes of 100 of material 1, stored as 2 CX typed and 200 UN, with a total of 200 ×
        // custo1.
        adicionaItem(*editor, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("cx"));
        aposPrimeiroItem = transferencia(id);
        itensAposPrimeiro = itens(id);
        // The destination query is open but holds no receipt, and the receipt date field is blank.
        semRecebimento = editor->Q_Destino->isActive() && editor->Q_Destino->isEmpty() &&
                         editor->DBText6->text().isEmpty();

        // 50 kg of material 4, whose bag weighs 50, stored as 50 KG typed and 1 SC, with a total
        // of 1 × custo4.
        adicionaItem(*editor, QStringLiteral("4"), QStringLiteral("50"), QStringLiteral("kg"));
        aposSegundoItem = transferencia(id);
        itensAposSegundo = itens(id);
        // Each grid row becomes its cells' display texts joined by '|'; they are sorted later
        // because a new item is placed above the current one.
        QAbstractItemModel* modelo = editor->DBGrid1->model();
        for (int linha = 0; linha < modelo->rowCount(); ++linha) {
            QStringList celulas;
            for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
                celulas << modelo->index(linha, coluna).data().toString();
            grade << celulas.join(QLatin1Char('|'));
        }

        // The answer is queued before the click, so the confirmation that invoice generation asks
        // for gets Yes.
        m_prompter->answer(Button::Yes);
        editor->SpeedButton1->click();
        legendaDepois = editor->SpeedButton1->text();
        situacao = editor->DBText4->text();
        numeroMostrado = editor->DBText8->text();
        faturamento = editor->DBText5->text();
        aposGerarNota = transferencia(id);
        notaGerada = nota(id);

        // If B_Sair leaves the editor open, rejecting it ends its modal loop so that B_Novo's
        // click returns.
        editor->B_Sair->click();
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
    // Runs the login action, then the editor's action with its nested item actions.
    lista->B_Novo->click();
    // Every queued action was used, so each expected dialog did open.
    QCOMPARE(ui::pendingModalActions(), 0);
    QVERIFY2(m_erros.isEmpty(), qPrintable(m_erros.join(QStringLiteral(" | "))));

    QVERIFY(id > 0);
    QCOMPARE(mensagensAlmoxarifados, QStringList());
    QVERIFY(caixas);
    QCOMPARE(legendaAntes, QStringLiteral("&Gerar Nota"));
    QCOMPARE(aoEscolherAlmoxarifados, Rows()); // stored only when its first item is added
    // The header after each item: warehouses 1 and 10, today's date, the supervisor, situation P
    // and both invoice sequences still null.
    const QVariantList cabecalho{
        1.0, 10.0, hoje, QStringLiteral("SUPERVISOR"), QStringLiteral("P"), QVariant(), QVariant()};
    QCOMPARE(aposPrimeiroItem, Rows{cabecalho});
    // 2 CX becomes 200 UN at custo1; with a cost of 0.5, the total would be 100.
    const QVariantList item1{1.0,    2.0,           QStringLiteral("CX"), 200.0, QStringLiteral("UN"),
                             custo1, 200.0 * custo1};
    const QVariantList item4{4.0, 50.0, QStringLiteral("KG"), 1.0, QStringLiteral("SC"), custo4, custo4};
    QCOMPARE(itensAposPrimeiro, Rows{item1});
    QVERIFY(semRecebimento); // read through the link: nothing received yet
    QCOMPARE(aposSegundoItem, Rows{cabecalho});
    QCOMPARE(itensAposSegundo, (Rows{item1, item4}));
    // The grid shows both items with the values' display formats (a new item goes in above the current one).
    grade.sort();
    // Six decimals with a comma mark, as the grid shows money: 0.65 gives "0,650000".
    auto dinheiro = [](double valor) {
        return QString::number(valor, 'f', 6).replace(QLatin1Char('.'), QLatin1Char(','));
    };
    QCOMPARE(grade, QStringList({"1|Parafuso Sextavado Zincado 1/4 x 2\"|2|CX|" + dinheiro(custo1) + "|" +
                                     dinheiro(200.0 * custo1),
                                 "4|Cimento Portland CP-II 50kg|50|KG|" + dinheiro(custo4) + "|" +
                                     dinheiro(custo4)}));

    // Once the invoice exists, the button offers to delete it instead.
    QCOMPARE(legendaDepois, QStringLiteral("&Excluir Nota"));
    QCOMPARE(situacao, QStringLiteral("Gerada"));
    QCOMPARE(notaGerada.size(), 1);
    QCOMPARE(notaGerada[0][0].toString(), QStringLiteral("G"));
    QCOMPARE(numeroMostrado, notaGerada[0][1].toString());
    QCOMPARE(notaGerada[0][2].toInt(), 2);
    // The invoice total is rounded to cents. With costs 0.65 and 12.345678, 130 + 12.345678 =
    // 142.345678, qRound64(14234.5678) = 14235, and the result is 142.35.
    QCOMPARE(notaGerada[0][3].toDouble(), qRound64((200.0 * custo1 + custo4) * 100) / 100.0);
    QCOMPARE(notaGerada[0][4].toInt(), 1);
    QCOMPARE(notaGerada[0][6].toDouble(), id);
    QCOMPARE(faturamento, hoje);
    // value() yields a null QVariant for a missing row, so an empty read fails the check instead
    // of crashing. The sequence read after closing must equal the one read right after generation.
    QVERIFY(!aposGerarNota.value(0).value(5).isNull());
    QCOMPARE(transferencia(id).value(0).value(5), aposGerarNota.value(0).value(5));
    QCOMPARE(nota(id), notaGerada); // the close-time refresh kept the invoice as generated

    // 2. Company 2 receives the goods and records the input invoice in its own database, while
    // the list is still open here (an open list holds nobody back). Then the user closes it.
    const QDateTime entrada(QDate::currentDate().addDays(2), QTime(9, 40));
    registraRecebimento(id, entrada, QStringLiteral("OPERADOR"));
    // The row read through the link from the main connection carries the login user and the entry
    // date-time as inserted.
    QCOMPARE(rows(db(),
                  "SELECT N.USUARIO, N.DATA_ENTRADA FROM QORTA_MAT.NOTA_ENTRADA@FILIAL2 N "
                  "WHERE N.NOTA_ENTRADA = :n",
                  {{"n", notaGerada[0][1]}}),
             Rows({{QStringLiteral("OPERADOR"), entrada}}));
    QVERIFY(lista->close());

    // 3. The transfer opened again shows the receipt, and prints its conference report.
    Library::executa_transferencia(false);
    lista = qobject_cast<TF_Transferencia_Material_Almoxarifado*>(Library::transferList());
    QVERIFY(lista);
    QString recebimento, usuario, legenda, titulo;
    const QString pdf = m_dir.filePath(QStringLiteral("conferencia.pdf"));
    // The list must stand on the transfer, since B_Altera opens the current record.
    QVERIFY(lista->Q_Transferencia->locate(QStringLiteral("ID_TRANSFERENCIA"), id));
    confirmaLogin(QStringLiteral("SUPERVISOR"));
    // Reads the receipt's date and user (DBText6, DBText7) and the caption, which must still offer
    // to delete the invoice.
    ui::onNextModal([&](QDialog* dialog) {
        auto* editor = qobject_cast<Editor*>(dialog);
        QVERIFY(editor);
        recebimento = editor->DBText6->text();
        usuario = editor->DBText7->text();
        legenda = editor->SpeedButton1->text();
        // Queued from inside the editor's action, before B_Print opens the preview modally. The
        // preview is saved as PDF when it is a PreviewWindow and is rejected either way.
        ui::onNextModal([&](QDialog* previa) {
            if (auto* janela = qobject_cast<report::PreviewWindow*>(previa)) {
                titulo = janela->windowTitle();
                janela->saveAsPdf(pdf);
            }
            previa->done(QDialog::Rejected);
        });
        editor->B_Print->click();
        // A No queued before B_Sair answers any question that closing asks.
        m_prompter->answer(Button::No);
        editor->B_Sair->click();
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
    lista->B_Altera->click();
    QCOMPARE(ui::pendingModalActions(), 0);
    QVERIFY2(m_erros.isEmpty(), qPrintable(m_erros.join(QStringLiteral(" | "))));
    QCOMPARE(recebimento, entrada.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    QCOMPARE(usuario, QStringLiteral("OPERADOR"));
    QCOMPARE(legenda, QStringLiteral("&Excluir Nota"));
    // QString::arg on a double prints a whole id without decimals: 57 gives "Transferência : 57".
    QCOMPARE(titulo, QStringLiteral("Transferência : %1").arg(id));

    const QStringList paginas = pdfprobe::pages(pdf);
    QCOMPARE(paginas.size(), 1);
    const QString texto = paginas.first();
    // MultilineOption lets ^ and $ match at each line of the page's extracted text.
    auto tem = [&texto](const QString& padrao) {
        return QRegularExpression(padrao, QRegularExpression::MultilineOption).match(texto).hasMatch();
    };
    QVERIFY2(tem(QStringLiteral("Transferência : %1\\s*$").arg(id)), qPrintable(texto));
    QVERIFY2(tem(QStringLiteral("^\\s*Data : %1\\s+Almoxarifado : Almoxarifado Central\\s+"
                                "Destino : Almoxarifado Filial Nordeste\\s*$")
                     .arg(QRegularExpression::escape(hoje))),
             qPrintable(texto));
    // Material 1 as 2,000 CX and 200,000 UN. Its unit cost must print as "0," followed by six
    // decimals, so custo1 has to be below 1.
    QVERIFY2(tem(QStringLiteral(
                 "^\\s*1\\s+Parafuso Sextavado Zincado 1/4 x 2\"\\s+2,000\\s+CX\\s+200,000\\s+UN\\s+"
                 "0,\\d{6}\\s+\\d+,\\d{6}\\s*$")),
             qPrintable(texto));
    // Material 4 as 50,000 KG and 1,000 SC, with the cost and the total in six decimals.
    QVERIFY2(tem(QStringLiteral("^\\s*4\\s+Cimento Portland CP-II 50kg\\s+50,000\\s+KG\\s+1,000\\s+SC\\s+"
                                "\\d+,\\d{6}\\s+\\d+,\\d{6}\\s*$")),
             qPrintable(texto));
    QVERIFY2(tem(QStringLiteral("^\\s*Total de Itens :\\s+2\\s+Valor Total:")), qPrintable(texto));

    // Nothing of the transfer changed by looking at it.
    QCOMPARE(transferencia(id), aposGerarNota);
    QCOMPARE(itens(id), (Rows{item1, item4}));
    QCOMPARE(nota(id), notaGerada);
}

QTEST_MAIN(tst_CaminhoCompleto)
#include "tst_caminho_completo.moc"
