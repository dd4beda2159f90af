/*
 * Lays out the printed report of one transfer. The items query feeds the detail rows, the transfer
 * query feeds the date and warehouses in the column header, and the summary shows a count and a
 * sum of VALOR_TOTAL. The constructor builds every band once, in millimetres turned into report
 * units by mm, with rotulo for fixed labels and campo for data fields. It also fills the sheet
 * layout for export with the same fields and masks. Both queries are held by reference and must
 * outlive the report. Detail rows alternate white and grey through the band's before-print hook.
 */
#include "transfer/U_Imprime_Transferencia_Almoxarifado.h"

#include "platform/report/Band.h"
#include "platform/report/DataText.h"
#include "platform/report/Expression.h"
#include "platform/report/Image.h"
#include "platform/report/Label.h"
#include "platform/report/Report.h"
#include "platform/report/Shape.h"

// The grey of the shaded detail rows.
const QColor TF_Imprime_Transferencia_Almoxarifado::CinzaClaro = QColor(235, 235, 235);

namespace {

constexpr qreal AlturaTexto = 3.5; // an 8-point line, in millimetres

} // namespace

TF_Imprime_Transferencia_Almoxarifado::TF_Imprime_Transferencia_Almoxarifado(db::Query& itens,
                                                                             db::Query& transferencia)
    : m_itens(itens), m_transferencia(transferencia)
{
    report::Report& r = relatorio();
    r.setFont(QFont(QStringLiteral("Arial"), 8));
    QRImage1->setEnabled(false);
    // The items drive the report, so the detail band repeats once per item row; the header fields
    // are pointed at the transfer query separately.
    setDataSource(&m_itens);
    // Every rendering (the preview, then a print) starts its shading again.
    r.setBeforePrint([this](report::Report&, bool&) {
        CarregaLogotipo();
        // Reset to grey so that the first row's flip prints it white, the second grey, and so on.
        DetailBand1->setColor(CinzaClaro);
    });

    ColumnHeaderBand1 = &r.columnHeader();
    ColumnHeaderBand1->setHeight(mm(10.3));
    report::Band& cabecalho = *ColumnHeaderBand1;
    rotulo(cabecalho, QStringLiteral("QRLabel2"), QStringLiteral("Data :"), 0.5, 0.5);
    QRDBText_Data =
        &campo(cabecalho, QStringLiteral("QRDBText_Data"), QStringLiteral("DATA"), 9.3, 0.5, 20.0);
    rotulo(cabecalho, QStringLiteral("QRLabel3"), QStringLiteral("Almoxarifado :"), 30.7, 0.5);
    QRDBText_Almoxarifado = &campo(cabecalho, QStringLiteral("QRDBText_Almoxarifado"),
                                   QStringLiteral("NOME_ALMOXARIFADO"), 50.8, 0.5, 59.5);
    rotulo(cabecalho, QStringLiteral("QRLabel7"), QStringLiteral("Destino :"), 113.0, 0.5);
    QRDBText_Destino = &campo(cabecalho, QStringLiteral("QRDBText_Destino"),
                              QStringLiteral("NOME_ALMOXARIFADO_DESTINO"), 125.9, 0.5, 62.7);
    // These three read the transfer query, not the report's item data source.
    for (report::DataText* t : {QRDBText_Data, QRDBText_Almoxarifado, QRDBText_Destino})
        t->setDataSource(&m_transferencia);

    // The titles' top at 5.6 mm sits below the first line (0.5 + 3.5 = 4.0 mm) and above the rule
    // at 10.0 mm.
    const qreal titulos = 5.6;
    rotulo(cabecalho, QStringLiteral("QRLabel8"), QStringLiteral("Código"), 0.5, titulos);
    rotulo(cabecalho, QStringLiteral("QRLabel9"), QStringLiteral("Material"), 17.5, titulos);
    report::Label& quantidade =
        rotulo(cabecalho, QStringLiteral("QRLabel10"), QStringLiteral("Quantidade"), 91.0, titulos);
    // A width of 113.5 − 91.0 = 22.5 mm, right-aligned, puts the title's right edge at 113.5 mm,
    // close to the quantity field's right edge at 91.5 + 21.7 = 113.2 mm.
    quantidade.setWidth(mm(113.5 - 91.0));
    quantidade.setAlignment(Qt::AlignRight);
    rotulo(cabecalho, QStringLiteral("QRLabel11"), QStringLiteral("Un."), 114.3, titulos);
    report::Label& principal = rotulo(cabecalho, QStringLiteral("QRLabel12"),
                                      QStringLiteral("Quantidade Principal"), 119.6, titulos);
    // The same for the main quantity: 145.8 − 119.6 = 26.2 mm, ending near the field's right edge
    // at 119.9 + 25.7 = 145.6 mm.
    principal.setWidth(mm(145.8 - 119.6));
    principal.setAlignment(Qt::AlignRight);
    rotulo(cabecalho, QStringLiteral("QRLabel13"), QStringLiteral("Un."), 146.8, titulos);
    rotulo(cabecalho, QStringLiteral("QRLabel14"), QStringLiteral("Vr. Unitário"), 153.2, titulos);
    rotulo(cabecalho, QStringLiteral("QRLabel15"), QStringLiteral("Vr. Total"), 178.1, titulos);
    auto& regua =
        cabecalho.add<report::Shape>(report::Shape::Kind::HorizontalLine, QStringLiteral("QRShape3"));
    // A rule across the whole band width at 10.0 mm, just inside the 10.3 mm band.
    regua.setGeometry(0, mm(10.0), r.bandWidth(), 0);

    DetailBand1 = &r.detail();
    // As tall as its 8-point line: a lower band lets the next line's shading cover the
    // descenders (the "g" of "50kg").
    DetailBand1->setHeight(mm(AlturaTexto));
    DetailBand1->setColor(CinzaClaro);
    DetailBand1->setBeforePrint(
        [this](report::Band& band, bool& print) { DetailBand1BeforePrint(band, print); });
    report::Band& detalhe = *DetailBand1;
    campo(detalhe, QStringLiteral("QRDBText4"), QStringLiteral("CODIGO_MATERIAL"), 0.5, 0, 15.1);
    campo(detalhe, QStringLiteral("QRDBText5"), QStringLiteral("NOME_MATERIAL"), 17.5, 0, 72.2);
    campo(detalhe, QStringLiteral("QRDBText6"), QStringLiteral("QUANTIDADE_DIGITADA"), 91.5, 0, 21.7,
          Qt::AlignRight, QStringLiteral(",0.000"));
    campo(detalhe, QStringLiteral("QRDBText7"), QStringLiteral("CODIGO_UNIDADE_DIGITADA"), 114.3, 0, 4.5);
    campo(detalhe, QStringLiteral("QRDBText8"), QStringLiteral("QUANTIDADE"), 119.9, 0, 25.7, Qt::AlignRight,
          QStringLiteral(",0.000"));
    campo(detalhe, QStringLiteral("QRDBText9"), QStringLiteral("CODIGO_UNIDADE_MEDIDA"), 146.8, 0, 4.5);
    campo(detalhe, QStringLiteral("QRDBText10"), QStringLiteral("VALOR_UNITARIO"), 152.4, 0, 15.3,
          Qt::AlignRight, QStringLiteral(",0.000000"));
    campo(detalhe, QStringLiteral("QRDBText11"), QStringLiteral("VALOR_TOTAL"), 169.1, 0, 19.8,
          Qt::AlignRight, QStringLiteral(",0.000000"));

    SummaryBand1 = &r.summary();
    SummaryBand1->setHeight(mm(7.1));
    report::Band& sumario = *SummaryBand1;
    const qreal linha = 2.0;
    rotulo(sumario, QStringLiteral("QRLabel16"), QStringLiteral("Total de Itens :"), 83.1, linha);
    QRExpr_Itens = &sumario.add<report::Expression>(report::Expression::Function::Count, QString(),
                                                    QStringLiteral("QRExpr_Itens"));
    QRExpr_Itens->setGeometry(mm(102.9), mm(linha), mm(20.0), mm(AlturaTexto));
    QRExpr_Itens->setMask(QStringLiteral("0"));
    report::Label& valorTotal =
        rotulo(sumario, QStringLiteral("QRLabel17"), QStringLiteral("Valor Total:"), 142.2, linha);
    // 162.2 − 142.2 = 20 mm, right-aligned, so the label ends just left of the total, which starts
    // at 163.5 mm.
    valorTotal.setWidth(mm(162.2 - 142.2));
    valorTotal.setAlignment(Qt::AlignRight);
    QRExpr_Total = &sumario.add<report::Expression>(
        report::Expression::Function::Sum, QStringLiteral("VALOR_TOTAL"), QStringLiteral("QRExpr_Total"));
    // A width of 189.2 − 163.5 = 25.7 mm puts the total's right edge at 189.2 mm, in line with the
    // detail VALOR_TOTAL's 169.1 + 19.8 = 188.9 mm.
    QRExpr_Total->setGeometry(mm(163.5), mm(linha), mm(189.2 - 163.5), mm(AlturaTexto));
    QRExpr_Total->setAlignment(Qt::AlignRight);
    QRExpr_Total->setMask(QStringLiteral(",0.000000"));

    // Exported, the header facts come first and the items follow under the same column titles.
    report::SheetLayout& planilha = r.sheet();
    // The facts read the transfer query, as the printed header does.
    planilha.facts = {
        {QStringLiteral("Data :"), &m_transferencia, QStringLiteral("DATA"), {}, {}},
        {QStringLiteral("Almoxarifado :"), &m_transferencia, QStringLiteral("NOME_ALMOXARIFADO"), {}, {}},
        {QStringLiteral("Destino :"), &m_transferencia, QStringLiteral("NOME_ALMOXARIFADO_DESTINO"), {}, {}},
    };
    // Repeats the detail fields' titles, widths and masks; a change to a detail field must be made
    // here too, or the export and the print differ.
    const struct
    {
        const char* titulo;
        const char* campo;
        qreal largura;
        const char* mascara;
    } colunas[] = {
        {"Código", "CODIGO_MATERIAL", 15.1, ""},
        {"Material", "NOME_MATERIAL", 72.2, ""},
        {"Quantidade", "QUANTIDADE_DIGITADA", 21.7, ",0.000"},
        {"Un.", "CODIGO_UNIDADE_DIGITADA", 4.5, ""},
        {"Quantidade Principal", "QUANTIDADE", 25.7, ",0.000"},
        {"Un.", "CODIGO_UNIDADE_MEDIDA", 4.5, ""},
        {"Vr. Unitário", "VALOR_UNITARIO", 15.3, ",0.000000"},
        {"Vr. Total", "VALOR_TOTAL", 19.8, ",0.000000"},
    };
    for (const auto& c : colunas)
        planilha.columns.push_back({QString::fromUtf8(c.titulo), QString::fromLatin1(c.campo),
                                    report::Mask(QString::fromLatin1(c.mascara)), mm(c.largura)});
}

TF_Imprime_Transferencia_Almoxarifado::~TF_Imprime_Transferencia_Almoxarifado() = default;

// Every position and size in the layout goes through this conversion into the report's own units.
qreal TF_Imprime_Transferencia_Almoxarifado::mm(qreal millimetres) const
{
    return m_report->fromMillimetres(millimetres);
}

// A zero width with auto-size lets the label take its text's width; its height is one text line.
report::Label& TF_Imprime_Transferencia_Almoxarifado::rotulo(report::Band& band, const QString& name,
                                                             const QString& text, qreal left, qreal top)
{
    auto& label = band.add<report::Label>(text, name);
    label.setGeometry(mm(left), mm(top), 0, mm(AlturaTexto));
    label.setAutoSize(true);
    return label;
}

// Unlike rotulo, a data field gets a fixed width. An empty mask leaves the field's own formatting
// untouched.
report::DataText& TF_Imprime_Transferencia_Almoxarifado::campo(report::Band& band, const QString& name,
                                                               const QString& field, qreal left, qreal top,
                                                               qreal width, Qt::Alignment alignment,
                                                               const QString& mask)
{
    auto& text = band.add<report::DataText>(field, name);
    text.setGeometry(mm(left), mm(top), mm(width), mm(AlturaTexto));
    text.setAlignment(alignment);
    if (!mask.isEmpty())
        text.setMask(mask);
    return text;
}

void TF_Imprime_Transferencia_Almoxarifado::DetailBand1BeforePrint(report::Band& band, bool&)
{
    // White becomes grey, and any other colour becomes white. Starting from the grey the report's
    // hook sets, the rows print white, grey, white…
    band.setColor(band.color() == QColor(Qt::white) ? CinzaClaro : QColor(Qt::white));
}
