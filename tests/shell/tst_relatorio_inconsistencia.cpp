// The printed list of accounting inconsistencies: its header, columns, memo and footer, read back
// from the PDF it renders, the print command of the dialog and its export to a spreadsheet.
#include "hostdb/Session.h"
#include "platform/db/Query.h"
#include "platform/report/PdfProbe.h"
#include "platform/report/Report.h"
#include "platform/ui/ShowModal.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"
#include "support/LibrarySession.h"
#include "support/SheetReader.h"

#include <QAction>
#include <QFileDialog>
#include <QJsonArray>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace testsupport;

namespace {

// 300 characters: the grid shows the first 250, the report all of them.
QString descricaoLonga()
{
    // The loop appends whole phrases until the text reaches at least 290 characters, then keeps
    // exactly 290 and adds " FIMDOTEXTO" (11 characters), so the result is 301 characters long and
    // its last word appears only in the report, past the grid's 250-character cut.
    QString text = QStringLiteral("Conta contábil de estoque não informada para o grupo do material");
    while (text.size() < 290)
        text += QStringLiteral(" e a conta de contrapartida também falta");
    return text.left(290) + QStringLiteral(" FIMDOTEXTO");
}

// The fixed server time that init installs, so the header's period is the same on every run; the
// expected "Período" text in the tests matches this day even when the rows carry other dates.
const QDateTime Servidor(QDate(2024, 3, 5), QTime(10, 30));

} // namespace

// Each test gets a fresh database session and server clock from init, adds its own rows with
// insere, opens the dialog, and checks either the PDF that gera renders, the modal dialog that a
// button or menu action opens, or the exported spreadsheet.
class tst_RelatorioInconsistencia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cabecalhoColunasERodape();
    void descricaoInteiraNoRelatorioECortadaNaGrade();
    void semEmpresaCorrenteMostraTodas();
    void posicoesEmMilimetros();
    void muitasLinhasNumeramAsPaginas();
    void imprimeOfereceAImpressora();
    void exportaPeloMenu_data();
    void exportaPeloMenu();

private:
    // Adds one inconsistency row through the session's connection, with the date given as
    // DD/MM/YYYY text.
    void insere(int empresa, const QString& data, int chave, const QString& especie, const QString& documento,
                const QString& descricao);
    // The dialog's report rendered to a PDF file; returns its path.
    QString gera(TF_ProcessarContabilizacaoInconsistencia& dialogo, const QString& nome);

    // Holds every rendered PDF and exported file of the whole run, since initTestCase sets it up
    // once for all tests.
    QTemporaryDir m_dir;
    // Rebuilt by init for each test and destroyed by cleanup, so rows inserted by one test never
    // reach another.
    std::unique_ptr<LibrarySession> m_session;
};

void tst_RelatorioInconsistencia::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QORTA_KEEP_PDF=1 keeps the rendered files, to look at them.
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("QORTA_KEEP_PDF"));
    // pdfprobe reads the rendered pages through this tool, so the run stops here rather than
    // failing in every test.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "pdftotext is needed");
}

void tst_RelatorioInconsistencia::init()
{
    m_session = std::make_unique<LibrarySession>();
    // Installed after the session exists so that the dialog, built later in each test, reads the
    // fixed time.
    hostdb::setServerClock([] { return Servidor; });
}

void tst_RelatorioInconsistencia::cleanup()
{
    // The clock and any unused modal handlers are cleared before the session goes, so nothing from
    // this test can act on the next one.
    hostdb::setServerClock({});
    ui::clearModalActions();
    // Destroying the session ends the library and drops its temporary database copy.
    m_session.reset();
}

void tst_RelatorioInconsistencia::insere(int empresa, const QString& data, int chave, const QString& especie,
                                         const QString& documento, const QString& descricao)
{
    exec(m_session->db(),
         "INSERT INTO QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO "
         "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
         "VALUES (:e, TO_DATE(:d, 'DD/MM/YYYY'), :c, :esp, :doc, :descr)",
         {{"e", empresa},
          {"d", data},
          {"c", chave},
          {"esp", especie},
          {"doc", documento},
          {"descr", descricao}});
}

QString tst_RelatorioInconsistencia::gera(TF_ProcessarContabilizacaoInconsistencia& dialogo,
                                          const QString& nome)
{
    const QString path = m_dir.filePath(nome + QStringLiteral(".pdf"));
    // The report is built from the rows the dialog loaded when it was constructed, so rows must be
    // inserted before the dialog exists.
    dialogo.relatorio().renderToPdf(path);
    return path;
}

void tst_RelatorioInconsistencia::cabecalhoColunasERodape()
{
    insere(1, "04/03/2024", 10, "NF", "000123", "Conta contábil não informada");
    insere(1, "05/03/2024", 11, "REQ", "000456", "Centro de custo inativo");
    TF_ProcessarContabilizacaoInconsistencia dialogo;
    const QStringList paginas = pdfprobe::pages(gera(dialogo, "cabecalho"));
    // Two short rows must fit on a single page; the page count rises only with many rows, as
    // muitasLinhasNumeramAsPaginas checks.
    QCOMPARE(paginas.size(), 1);
    const QString& p = paginas.first();

    QVERIFY(p.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    const QRegularExpression empresa(
        QStringLiteral("Empresa:\\s+QORTA INDúSTRIA E COMéRCIO DE MATERIAIS LTDA\\."));
    QVERIFY2(empresa.match(p).hasMatch(), qPrintable(p));
    QVERIFY2(QRegularExpression(QStringLiteral("Período:\\s+05/03/2024 a 05/03/2024")).match(p).hasMatch(),
             qPrintable(p));
    QVERIFY2(
        QRegularExpression(QStringLiteral("Empresa\\s+Data\\s+Chave\\s+Espécie\\s+Documento\\s+Descrição"))
            .match(p)
            .hasMatch(),
        qPrintable(p));
    // Rows in the order of the statement (date, then kind), each with its columns in order.
    const qsizetype primeira = p.indexOf(QStringLiteral("000123"));
    const qsizetype segunda = p.indexOf(QStringLiteral("000456"));
    // Both positions are above zero because the header text comes first, and the second document
    // follows the first, matching the order by date.
    QVERIFY(primeira > 0 && segunda > primeira);
    QVERIFY2(QRegularExpression(
                 QStringLiteral("1\\s+04/03/2024\\s+10\\s+NF\\s+000123\\s+Conta contábil não informada"))
                 .match(p)
                 .hasMatch(),
             qPrintable(p));
    // The emission date is matched only by its shape, and the page number must be 1.
    QVERIFY2(QRegularExpression(QStringLiteral("Emissão:\\s+\\d\\d/\\d\\d/\\d{4}\\s+Pag\\.:\\s+1"))
                 .match(p)
                 .hasMatch(),
             qPrintable(p));
}

void tst_RelatorioInconsistencia::descricaoInteiraNoRelatorioECortadaNaGrade()
{
    const QString longa = descricaoLonga();
    // 290 characters plus the 11 of " FIMDOTEXTO" give 301.
    QCOMPARE(longa.size(), 301);
    insere(1, "05/03/2024", 1, "NF", "000001", longa);
    TF_ProcessarContabilizacaoInconsistencia dialogo;
    // The grid's field holds only the first 250 characters of the description.
    QCOMPARE(dialogo.Q_Inconsistencia->fieldByName(QStringLiteral("DESCRICAO")).asString(), longa.left(250));

    const QString texto = pdfprobe::pages(gera(dialogo, "memo")).join(QLatin1Char('\n'));
    // The memo wraps over several lines of the band and ends with the last word of the text.
    QVERIFY2(texto.contains(QStringLiteral("FIMDOTEXTO")), qPrintable(texto));
    QVERIFY(texto.contains(QStringLiteral("Conta contábil de estoque")));
}

void tst_RelatorioInconsistencia::semEmpresaCorrenteMostraTodas()
{
    // Company 0 replaces the company 1 that LibrarySession set, and the row belongs to company 2,
    // so the dialog must show every company.
    exec(m_session->db(), "BEGIN QORTA.PKG_QORTA.SET_EMPRESA(0); END;");
    insere(2, "05/03/2024", 1, "NF", "000001", "Sem conta");
    TF_ProcessarContabilizacaoInconsistencia dialogo;
    QCOMPARE(dialogo.sEmpresaContabil, QStringLiteral("<Todas>"));
    const QString p = pdfprobe::pages(gera(dialogo, "todas")).value(0);
    QVERIFY2(QRegularExpression(QStringLiteral("Empresa:\\s+<Todas>")).match(p).hasMatch(), qPrintable(p));
}

void tst_RelatorioInconsistencia::posicoesEmMilimetros()
{
    insere(1, "05/03/2024", 10, "NF", "000123", "Conta");
    TF_ProcessarContabilizacaoInconsistencia dialogo;
    // Words with their boxes in points, converted to millimetres by mm below.
    const QList<pdfprobe::Word> palavras = pdfprobe::words(gera(dialogo, "posicoes"));
    const auto primeira = [&](const QString& texto) {
        for (const pdfprobe::Word& w : palavras) {
            if (w.text == texto)
                return w.box;
        }
        // A null box marks a word that was not found, which the checks below report under the
        // word's name.
        return QRectF();
    };
    const auto mm = [](qreal pontos) { return pontos / pdfprobe::kPointsPerMillimetre; };
    // Each expected left edge is measured from this margin, so "Empresa:" must start near 6.35 +
    // 0.794 = 7.144 mm from the page edge, within 0.8 mm.
    const qreal margem = 6.35;
    // Left edges from the margin, as laid out; a glyph's box starts a little inside its label.
    const struct
    {
        const char* palavra;
        qreal esquerda;
    } esperadas[] = {{"Empresa:", 0.794},   {"Período:", 2.117},   {"Chave", 40.217},
                     {"Documento", 86.519}, {"Emissão:", 138.377}, {"Pag.:", 178.859}};
    for (const auto& e : esperadas) {
        const QRectF box = primeira(QString::fromUtf8(e.palavra));
        QVERIFY2(!box.isNull(), e.palavra);
        QVERIFY2(qAbs(mm(box.left()) - margem - e.esquerda) < 0.8,
                 qPrintable(QStringLiteral("%1 at %2 mm")
                                .arg(QString::fromUtf8(e.palavra))
                                .arg(mm(box.left()) - margem)));
    }
    // The title is right-aligned in its box, which ends 196.85 mm from the margin.
    const QRectF fim = primeira(QStringLiteral("Contabilização"));
    QVERIFY(!fim.isNull());
    // 99.748 + 97.102 = 196.85 mm past the margin, with a tolerance of 1 mm.
    QVERIFY2(qAbs(mm(fim.right()) - margem - (99.748 + 97.102)) < 1.0,
             qPrintable(QString::number(mm(fim.right()))));
}

void tst_RelatorioInconsistencia::muitasLinhasNumeramAsPaginas()
{
    for (int i = 1; i <= 90; ++i)
        insere(1, "05/03/2024", i, "NF", QStringLiteral("DOC%1").arg(i, 4, 10, QLatin1Char('0')), "Conta");
    TF_ProcessarContabilizacaoInconsistencia dialogo;
    const QStringList paginas = pdfprobe::pages(gera(dialogo, "paginas"));
    // Ninety rows cannot fit on one page, so at least one page break is tested.
    QVERIFY(paginas.size() >= 2);
    int linhas = 0;
    for (int n = 0; n < paginas.size(); ++n) {
        const QString& p = paginas.at(n);
        // Every page has the header with its captions and a footer with its own number.
        QVERIFY(p.contains(QStringLiteral("Relação Inconsistências Contabilização")));
        QVERIFY(QRegularExpression(QStringLiteral("Empresa\\s+Data\\s+Chave")).match(p).hasMatch());
        // The \b keeps "Pag.: 1" from matching inside "Pag.: 10" and higher.
        QVERIFY2(QRegularExpression(QStringLiteral("Pag\\.:\\s+%1\\b").arg(n + 1)).match(p).hasMatch(),
                 qPrintable(p));
        linhas += int(p.count(QRegularExpression(QStringLiteral("DOC\\d{4}"))));
    }
    QCOMPARE(linhas, 90); // every row once, none lost at a page break
}

void tst_RelatorioInconsistencia::imprimeOfereceAImpressora()
{
    insere(1, "05/03/2024", 10, "NF", "000123", "Conta");
    TF_ProcessarContabilizacaoInconsistencia dialogo;
    bool impressora = false;
    // The handler runs on the next modal dialog the code opens, records whether it is the print
    // dialog, and cancels it so nothing is printed.
    ui::onNextModal([&impressora](QDialog* d) {
        impressora = qobject_cast<QPrintDialog*>(d) != nullptr;
        d->reject();
    });
    dialogo.B_Imprime->click();
    // Zero pending handlers proves that the click really opened a modal dialog and the handler
    // consumed it.
    QCOMPARE(ui::pendingModalActions(), 0);
    QVERIFY(impressora);
}

void tst_RelatorioInconsistencia::exportaPeloMenu_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("XLSX") << "inconsistencias.xlsx";
    QTest::newRow("CSV") << "inconsistencias.csv";
}

void tst_RelatorioInconsistencia::exportaPeloMenu()
{
    QFETCH(QString, nome);
    // The document starts with "=", so the CSV must carry it behind an apostrophe; the full-length
    // description checks that the export is not cut to 250 characters like the grid.
    insere(1, "04/03/2024", 10, "NF", "=HIPERLINK(\"x\")", descricaoLonga());
    // A negative key, and a kind holding a semicolon and quotes, exercise number signs, separators
    // and quoting in both file formats.
    insere(2, "05/03/2024", -11, "REQ; \"interna\"", "000456", "Centro de custo inativo");
    TF_ProcessarContabilizacaoInconsistencia dialogo;
    const QString arquivo = m_dir.filePath(nome);
    ui::onNextModal([&arquivo](QDialog* d) {
        auto* escolha = qobject_cast<QFileDialog*>(d);
        QVERIFY(escolha);
        escolha->selectFile(arquivo);
        d->accept();
    });
    QCOMPARE(dialogo.Exporta1->text(), QStringLiteral("Exportar &planilha..."));
    QCOMPARE(dialogo.Exporta1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(dialogo.PopupMenu3->actions().contains(dialogo.Exporta1));
    // The file dialog handler above picks the target path and accepts it, so the export writes
    // straight to the temporary folder.
    dialogo.Exporta1->trigger();
    QCOMPARE(ui::pendingModalActions(), 0);

    // The whole description, as the report prints it.
    const QList<QVariantList> banco =
        rows(m_session->db(), "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
                              "FROM QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO ORDER BY DATA, ESPECIE");
    // The expected values come from the table itself, in the same date-then-kind order as the
    // export.
    QCOMPARE(banco.size(), 2);
    const QStringList titulos = {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
    const QJsonObject lido = readSheet(arquivo);
    const bool csv = nome.endsWith(".csv");
    // The reader gives a CSV a flat "rows" list and an XLSX a list of sheets; only the first sheet
    // is read.
    const QJsonArray linhas = csv ? lido.value("rows").toArray()
                                  : lido.value("sheets").toArray().at(0).toObject().value("rows").toArray();
    auto texto = [&linhas](int linha, int coluna) {
        const QJsonValue c = linhas.at(linha).toArray().at(coluna);
        // An XLSX cell is an object whose text is under "v", while a CSV field is a plain string.
        return c.isObject() ? c.toObject().value("v").toString() : c.toString();
    };
    // Four header rows (title, company, period, column titles) come before the data, so two rows
    // give 6 lines.
    QCOMPARE(linhas.size(), 4 + banco.size());
    QCOMPARE(texto(0, 0), QStringLiteral("Relação Inconsistências Contabilização"));
    QCOMPARE(texto(1, 0), QStringLiteral("Empresa:"));
    QCOMPARE(texto(1, 1), dialogo.sEmpresaContabil);
    QCOMPARE(texto(2, 0), QStringLiteral("Período:"));
    QCOMPARE(texto(2, 1), QStringLiteral("05/03/2024 a 05/03/2024"));
    for (int c = 0; c < titulos.size(); ++c)
        QCOMPARE(texto(3, c), titulos.at(c));
    QString porque;
    for (int i = 0; i < banco.size(); ++i) {
        for (int c = 0; c < titulos.size(); ++c) {
            const QJsonValue celula = linhas.at(4 + i).toArray().at(c);
            // Numeric columns such as the company and the key must be numbers in the "General"
            // format in XLSX and comma-decimal text in CSV; text starting with a formula sign must
            // carry a leading apostrophe in CSV.
            const bool confere = csv ? csvFieldHolds(celula.toString(), banco.at(i).at(c), porque)
                                     : xlsxCellHolds(celula, banco.at(i).at(c), "General", porque);
            QVERIFY2(confere, qPrintable(QString("row %1, %2: %3").arg(i + 1).arg(titulos.at(c), porque)));
        }
    }
}

QTEST_MAIN(tst_RelatorioInconsistencia)
#include "tst_relatorio_inconsistencia.moc"
