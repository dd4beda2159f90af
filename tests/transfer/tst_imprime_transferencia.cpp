/*
 * Checks a transfer's conference report: its text, its stripes and line bands, that no preview
 * opens without items, the preview opened from the editor, and its export to XLSX and CSV. init
 * inserts transfer 9100 with three items and creates the list form. geraPdf builds the report
 * straight from an items query holding one more, unsaved item, then renders it to a PDF that
 * pdfprobe reads back as text, as a page image or as word boxes. abre instead opens the editor on
 * a transfer and runs a body inside its modal before closing it, so the report comes from the
 * editor's own print button. The export is compared cell by cell with values read from the
 * database through the report's items SQL.
 */
#include "lookup/LookupDialogs.h"
#include "platform/db/Query.h"
#include "platform/report/PdfProbe.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/SheetExportDialog.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "support/LibrarySession.h"
#include "support/SheetReader.h"
#include "transfer/TransferenciaSql.h"
#include "transfer/U_Imprime_Transferencia_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace testsupport;

// The conference report of a transfer. Transfer 9100 is ours: from warehouse 1 to 10 on
// 20/06/2024, with 1,500 units of material 1, 4 pieces of material 8 without cost yet and 3 bags of
// material 4; in the report's order (CX, then UN, then every other unit by its code).
class tst_ImprimeTransferencia final : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets its own session, with lookups created by criaPesquisas and freed by
    // liberaPesquisas, then transfer 9100 and its items, then the list form.
    void init();
    void cleanup();

    void textoDoRelatorio();
    void linhasAlternamBrancoECinza();
    void linhaCabeNaFaixa();
    void semItensNaoHaPrevia();
    void imprimeAPreviaDaTransferencia();
    void exportaOsItensPelaPrevia_data();
    void exportaOsItensPelaPrevia();

private:
    QSqlDatabase db() const { return m_session->db(); }
    // The report of transfer 9100 as a PDF file in m_dir; returns its path.
    QString geraPdf();
    void abre(double id, const std::function<void(TF_Transferencia_Material_Almoxarifado_Detalhe&)>& corpo);

    std::unique_ptr<LibrarySession> m_session;
    std::unique_ptr<ui::ScriptedPrompter> m_prompter;
    std::unique_ptr<TF_Transferencia_Material_Almoxarifado> m_lista;
    QTemporaryDir m_dir;
};

void tst_ImprimeTransferencia::init()
{
    LibrarySession::Options options;
    options.parts.createLookups = &criaPesquisas;
    options.parts.freeLookups = &liberaPesquisas;
    m_session = std::make_unique<LibrarySession>(options);
    m_prompter = std::make_unique<ui::ScriptedPrompter>();
    // The header of 9100: from warehouse 1 to 10 on 20/06/2024, situation P.
    exec(db(), "INSERT INTO QORTA_MAT.TRANSFERENCIA (ID_TRANSFERENCIA, CODIGO_ALMOXARIFADO, "
               "CODIGO_ALMOXARIFADO_DESTINO, DATA, USUARIO_ALTERACAO, DATA_ALTERACAO, SITUACAO) "
               "VALUES (9100, 1, 10, TO_DATE('20/06/2024','DD/MM/YYYY'), 'ALMOX', SYSDATE, 'P')");
    // One statement with named parameters, run once per item with its own row key.
    const char* item = "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, "
                       "CODIGO_MATERIAL, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, QUANTIDADE, "
                       "CODIGO_UNIDADE_MEDIDA, VALOR_UNITARIO, VALOR_TOTAL) "
                       "VALUES (:k, 9100, :m, :d, :ud, :q, :u, :vu, :vt)";
    // Material 1: 1500 UN at 0.65, total 975.
    exec(db(), item,
         {{"k", 991001},
          {"m", 1},
          {"d", 1500},
          {"ud", "UN"},
          {"q", 1500},
          {"u", "UN"},
          {"vu", 0.65},
          {"vt", 975}});
    // Material 4: 3 SC at 12.345678, total 37.037034 (3 × 12.345678).
    exec(db(), item,
         {{"k", 991002},
          {"m", 4},
          {"d", 3},
          {"ud", "SC"},
          {"q", 3},
          {"u", "SC"},
          {"vu", 12.345678},
          {"vt", 37.037034}});
    // Material 8: 4 PC with a null cost and total, which the report leaves blank.
    exec(db(), item,
         {{"k", 991003},
          {"m", 8},
          {"d", 4},
          {"ud", "PC"},
          {"q", 4},
          {"u", "PC"},
          {"vu", QVariant()},
          {"vt", QVariant()}});
    m_lista = std::make_unique<TF_Transferencia_Material_Almoxarifado>();
}

// Tears down in reverse order of creation, clearing the queued modal actions first.
void tst_ImprimeTransferencia::cleanup()
{
    ui::clearModalActions();
    m_lista.reset();
    m_prompter.reset();
    m_session.reset();
}

QString tst_ImprimeTransferencia::geraPdf()
{
    db::Query itens;
    itens.setDatabaseName("Data_Base");
    itens.setSql(TransferenciaSql::Q_Item_Transferencia());
    itens.paramByName("ID_TRANSFERENCIA").setAsFloat(9100);
    // The extra item is posted but never applied, so the tests that open the editor still count
    // three items in the database.
    itens.setCachedUpdates(true);
    itens.open();
    // An item typed in CX whose conversion and cost are not known yet, as the editor holds it
    // before it is saved; it comes first.
    itens.insert();
    // No QUANTIDADE, VALOR_UNITARIO or VALOR_TOTAL is set, so material 2's line ends after PR, and
    // its null total adds nothing to the sum.
    itens.fieldByName("CODIGO_MATERIAL").setAsFloat(2);
    itens.fieldByName("NOME_MATERIAL").setAsString("Luva de Proteção Nitrílica");
    itens.fieldByName("QUANTIDADE_DIGITADA").setAsFloat(2);
    itens.fieldByName("CODIGO_UNIDADE_DIGITADA").setAsString("CX");
    itens.fieldByName("CODIGO_UNIDADE_MEDIDA").setAsString("PR");
    itens.post();
    // Returns an empty path when 9100 is not in the list's query; each caller checks for it.
    if (!m_lista->Q_Transferencia->locate("ID_TRANSFERENCIA", 9100))
        return {};
    // The report takes the items and the list's transfer query, which stands on 9100.
    TF_Imprime_Transferencia_Almoxarifado relatorio(itens, *m_lista->Q_Transferencia);
    relatorio.setTitulo("Transferência : 9100");
    const QString path = m_dir.filePath("transferencia.pdf");
    relatorio.relatorio().renderToPdf(path);
    return path;
}

void tst_ImprimeTransferencia::abre(
    double id, const std::function<void(TF_Transferencia_Material_Almoxarifado_Detalhe&)>& corpo)
{
    // If the transfer is not in the list, QVERIFY leaves abre at once.
    QVERIFY(m_lista->Q_Transferencia->locate("ID_TRANSFERENCIA", id));
    TF_Transferencia_Material_Almoxarifado_Detalhe editor(m_lista.get());
    // Queued before AlteraRegistro, which shows the editor modally and returns when it closes.
    // corpo runs inside; then No is queued for any question on leaving, B_Sair is clicked, and an
    // editor still open is rejected.
    ui::onNextModal([this, &editor, corpo](QDialog*) {
        corpo(editor);
        m_prompter->answer(ui::Prompter::Button::No);
        editor.B_Sair->click();
        if (editor.isVisible())
            editor.done(QDialog::Rejected);
    });
    editor.AlteraRegistro(m_lista->Q_Transferencia);
}

void tst_ImprimeTransferencia::textoDoRelatorio()
{
    const QString pdf = geraPdf();
    QVERIFY(!pdf.isEmpty());
    const QStringList paginas = pdfprobe::pages(pdf);
    QCOMPARE(paginas.size(), 1);
    const QString texto = paginas.first();
    auto tem = [&texto](const QString& padrao) {
        return QRegularExpression(padrao, QRegularExpression::MultilineOption).match(texto).hasMatch();
    };
    QVERIFY2(tem("Transferência : 9100\\s*$"), qPrintable(texto));
    QVERIFY2(tem("^\\s*Data : 20/06/2024\\s+Almoxarifado : Almoxarifado Central\\s+"
                 "Destino : Almoxarifado Filial Nordeste\\s*$"),
             qPrintable(texto));
    QVERIFY2(tem("^\\s*Código\\s+Material\\s+Quantidade\\s+Un\\.\\s+Quantidade Principal\\s+Un\\.\\s+"
                 "Vr\\. Unitário\\s+Vr\\. Total\\s*$"),
             qPrintable(texto));
    // Quantities with three decimals and thousands separators, money with six decimals; an item
    // without conversion or cost shows those columns empty.
    const QStringList linhas = {
        "^\\s*2\\s+Luva de Proteção Nitrílica\\s+2,000\\s+CX\\s+PR\\s*$",
        "^\\s*1\\s+Parafuso Sextavado Zincado 1/4 x "
        "2\"\\s+1\\.500,000\\s+UN\\s+1\\.500,000\\s+UN\\s+0,650000\\s+"
        "975,000000\\s*$",
        "^\\s*8\\s+Broca de Aço Rápido 8mm\\s+4,000\\s+PC\\s+4,000\\s+PC\\s*$",
        "^\\s*4\\s+Cimento Portland CP-II 50kg\\s+3,000\\s+SC\\s+3,000\\s+SC\\s+12,345678\\s+37,037034\\s*$",
    };
    // Each search starts where the previous match ended, so a line found out of order fails.
    qsizetype depois = 0;
    for (const QString& linha : linhas) {
        const QRegularExpressionMatch m =
            QRegularExpression(linha, QRegularExpression::MultilineOption).match(texto, depois);
        QVERIFY2(m.hasMatch(), qPrintable(linha + "\n" + texto));
        depois = m.capturedEnd();
    }
    // 975 + 37.037034 = 1012.037034; the two items without a total add nothing.
    QVERIFY2(tem("^\\s*Total de Itens :\\s+4\\s+Valor Total:\\s+1\\.012,037034\\s*$"), qPrintable(texto));
}

void tst_ImprimeTransferencia::linhasAlternamBrancoECinza()
{
    const QString pdf = geraPdf();
    QVERIFY(!pdf.isEmpty());
    // The page is rendered at 150 dots per inch.
    const int dpi = 150;
    const QImage pagina = pdfprobe::pageImage(pdf, 1, dpi);
    QVERIFY(!pagina.isNull());
    // Converts millimetres to rounded pixels: 26.5 mm gives 156.996, which becomes 156.
    auto px = [dpi](double mm) { return int(mm / 25.4 * dpi + 0.5); };
    // Top margin, page header (56 pixels of 1/96 inch) and column header, then 3.5 mm per line
    // (an 8-point line); sampled between the code and the name columns, where no text is drawn.
    const double primeira = 10.0 + 56 * 25.4 / 96 + 10.3;
    QList<QColor> cores;
    for (int linha = 0; linha < 4; ++linha)
        cores << pagina.pixelColor(px(10.0 + 16.5), px(primeira + 3.5 * linha + 1.75));
    const QColor cinza(235, 235, 235);
    // The first line is white, and the lines then alternate with grey 235.
    QCOMPARE(cores, (QList<QColor>{Qt::white, cinza, Qt::white, cinza}));
}

void tst_ImprimeTransferencia::linhaCabeNaFaixa()
{
    const QString pdf = geraPdf();
    QVERIFY(!pdf.isEmpty());
    const QList<pdfprobe::Word> palavras = pdfprobe::words(pdf);
    // Each item's line, from the top of its tallest letter to the bottom of its lowest
    // descender, found by the first word of the material's name, in the report's order.
    QList<QRectF> linhas;
    // The first word of each name, with Luva first as the unsaved CX item.
    for (const QString& nome : QStringList{"Luva", "Parafuso", "Broca", "Cimento"}) {
        const pdfprobe::Word* primeira = pdfprobe::findWord(palavras, nome);
        QVERIFY2(primeira, qPrintable(nome));
        QRectF linha;
        for (const pdfprobe::Word& w : palavras) {
            // Words whose bottom lies within 0.5 pt of the first word's bottom count as the same
            // line, and the line's box is the union of theirs.
            if (w.page == primeira->page && qAbs(w.box.bottom() - primeira->box.bottom()) < 0.5)
                linha |= w.box;
        }
        linhas << linha;
    }
    // A line reaching into the next one has its descenders painted over by the next band.
    for (int i = 0; i + 1 < linhas.size(); ++i) {
        // Allows 0.01 pt for rounding in the extracted coordinates.
        QVERIFY2(linhas[i].bottom() <= linhas[i + 1].top() + 0.01,
                 qPrintable(QString("line %1 ends at %2 pt, line %3 begins at %4 pt")
                                .arg(i + 1)
                                .arg(linhas[i].bottom())
                                .arg(i + 2)
                                .arg(linhas[i + 1].top())));
    }
}

void tst_ImprimeTransferencia::semItensNaoHaPrevia()
{
    // Transfer 11 of the demo has no items.
    bool previa = false;
    int pendentes = -1;
    abre(11, [&](TF_Transferencia_Material_Almoxarifado_Detalhe& e) {
        // Queued before printing; if no preview opens, it stays pending.
        ui::onNextModal([&previa](QDialog* dialog) {
            previa = true;
            dialog->done(QDialog::Rejected);
        });
        e.B_Print->click();
        // One action still pending means B_Print opened no dialog. It is then cleared so that
        // closing the editor cannot consume it.
        pendentes = ui::pendingModalActions();
        ui::clearModalActions();
    });
    QCOMPARE(pendentes, 1);
    QVERIFY(!previa);
}

void tst_ImprimeTransferencia::imprimeAPreviaDaTransferencia()
{
    const QString pdf = m_dir.filePath("previa.pdf");
    QString legenda;
    int linhaAntes = 0, linhaDepois = -1;
    abre(9100, [&](TF_Transferencia_Material_Almoxarifado_Detalhe& e) {
        // A row other than the first, to see that printing puts the item cursor back.
        e.Q_Item_Transferencia->setRecNo(2);
        linhaAntes = e.Q_Item_Transferencia->recNo();
        ui::onNextModal([&](QDialog* dialog) {
            if (auto* previa = qobject_cast<report::PreviewWindow*>(dialog)) {
                legenda = previa->windowTitle();
                previa->saveAsPdf(pdf);
            }
            dialog->done(QDialog::Rejected);
        });
        e.B_Print->click();
        linhaDepois = e.Q_Item_Transferencia->recNo();
    });
    QCOMPARE(legenda, QString("Transferência : 9100"));
    QCOMPARE(linhaDepois, linhaAntes);
    const QStringList paginas = pdfprobe::pages(pdf);
    QCOMPARE(paginas.size(), 1);
    QVERIFY(paginas.first().contains("Transferência : 9100"));
    // The editor's query holds the three stored items, not geraPdf's extra one.
    QVERIFY(QRegularExpression("Total de Itens :\\s+3\\s").match(paginas.first()).hasMatch());
}

void tst_ImprimeTransferencia::exportaOsItensPelaPrevia_data()
{
    QTest::addColumn<QString>("nome");
    // The extension selects which reader check below applies.
    QTest::newRow("XLSX") << "itens.xlsx";
    QTest::newRow("CSV") << "itens.csv";
}

void tst_ImprimeTransferencia::exportaOsItensPelaPrevia()
{
    QFETCH(QString, nome);
    const QString arquivo = m_dir.filePath(nome);
    abre(9100, [&](TF_Transferencia_Material_Almoxarifado_Detalhe& e) {
        ui::onNextModal([&](QDialog* dialog) {
            auto* previa = qobject_cast<report::PreviewWindow*>(dialog);
            QVERIFY(previa && previa->exportAction());
            // The save dialog's action is queued from inside the preview's action, before the
            // export action opens that dialog.
            ui::onNextModal([&arquivo](QDialog* salvar) {
                auto* escolha = qobject_cast<QFileDialog*>(salvar);
                QVERIFY(escolha);
                escolha->selectFile(arquivo);
                // Called through QDialog*, accept still reaches the file dialog's own override,
                // which takes the selected file.
                static_cast<QDialog*>(escolha)->accept();
            });
            previa->exportAction()->trigger();
            dialog->done(QDialog::Rejected);
        });
        e.B_Print->click();
    });
    QCOMPARE(ui::pendingModalActions(), 0);

    // The items in the report's order, the header facts from the transfer, all from the database.
    QSqlQuery q(db());
    // The same SQL as the report's items query, joined into one statement, so rows come in the
    // report's order.
    QVERIFY(q.prepare(TransferenciaSql::Q_Item_Transferencia().join('\n')));
    q.bindValue(":ID_TRANSFERENCIA", 9100);
    QVERIFY(q.exec());
    const QStringList campos = {"CODIGO_MATERIAL",         "NOME_MATERIAL", "QUANTIDADE_DIGITADA",
                                "CODIGO_UNIDADE_DIGITADA", "QUANTIDADE",    "CODIGO_UNIDADE_MEDIDA",
                                "VALOR_UNITARIO",          "VALOR_TOTAL"};
    // Formats per column: three decimals for quantities, six for money, General elsewhere.
    const QStringList formatos = {"General",   "General", "#,##0.000",    "General",
                                  "#,##0.000", "General", "#,##0.000000", "#,##0.000000"};
    QList<QVariantList> itens;
    while (q.next()) {
        QVariantList linha;
        for (const QString& campo : campos)
            linha << q.value(campo);
        itens << linha;
    }
    // Three stored items; geraPdf's extra one is not in the database.
    QCOMPARE(itens.size(), 3);
    const QVariant data =
        scalar(db(), "SELECT DATA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 9100");
    // The date and the two warehouses' names, as header rows 1 to 3 hold them next to their
    // labels.
    const QVariantList fatos = {
        data, scalar(db(), "SELECT NOME FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 1"),
        scalar(db(), "SELECT NOME FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 10")};
    const QStringList rotulos = {"Data :", "Almoxarifado :", "Destino :"};
    const QStringList titulos = {"Código", "Material",     "Quantidade", "Un.", "Quantidade Principal",
                                 "Un.",    "Vr. Unitário", "Vr. Total"};

    const QJsonObject lido = readSheet(arquivo);
    QJsonArray linhas;
    // A cell comes either as an object with its text in "v" or as a plain string.
    auto texto = [&linhas](int linha, int coluna) {
        const QJsonValue c = linhas.at(linha).toArray().at(coluna);
        return c.isObject() ? c.toObject().value("v").toString() : c.toString();
    };
    QString porque;
    if (nome.endsWith(".csv")) {
        linhas = lido.value("rows").toArray();
        // CSV: the facts are in column 1 of rows 1 to 3, and the items start at row 5.
        for (int f = 0; f < fatos.size(); ++f)
            QVERIFY2(csvFieldHolds(texto(1 + f, 1), fatos.at(f), porque), qPrintable(porque));
        for (int i = 0; i < itens.size(); ++i) {
            for (int c = 0; c < campos.size(); ++c)
                QVERIFY2(csvFieldHolds(texto(5 + i, c), itens.at(i).at(c), porque), qPrintable(porque));
        }
    } else {
        const QJsonArray planilhas = lido.value("sheets").toArray();
        QCOMPARE(planilhas.size(), 1);
        // One sheet, frozen at A6 so that the title, the header facts and the column titles (rows
        // 1 to 5) stay in view.
        QCOMPARE(planilhas.at(0).toObject().value("freeze").toString(), QString("A6"));
        linhas = planilhas.at(0).toObject().value("rows").toArray();
        for (int f = 0; f < fatos.size(); ++f)
            QVERIFY2(xlsxCellHolds(linhas.at(1 + f).toArray().at(1), fatos.at(f), "General", porque),
                     qPrintable(porque));
        for (int i = 0; i < itens.size(); ++i) {
            for (int c = 0; c < campos.size(); ++c)
                QVERIFY2(xlsxCellHolds(linhas.at(5 + i).toArray().at(c), itens.at(i).at(c), formatos.at(c),
                                       porque),
                         qPrintable(QString("item %1, %2: %3").arg(i + 1).arg(campos.at(c), porque)));
        }
    }
    // Row 0 is the title, rows 1 to 3 the header facts, row 4 the column titles, then one row per
    // item.
    QCOMPARE(linhas.size(), 5 + itens.size());
    QCOMPARE(texto(0, 0), QString("Transferência : 9100"));
    for (int f = 0; f < rotulos.size(); ++f)
        QCOMPARE(texto(1 + f, 0), rotulos.at(f));
    for (int c = 0; c < titulos.size(); ++c)
        QCOMPARE(texto(4, c), titulos.at(c));
}

QTEST_MAIN(tst_ImprimeTransferencia)
#include "tst_imprime_transferencia.moc"
