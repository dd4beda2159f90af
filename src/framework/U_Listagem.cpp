/*
 * Lays out a column listing from a data grid. colunasDe reads each grid column's settings, title,
 * width and visibility; CriaRelatorio keeps the visible ones, settles their alignment and hands
 * them to ListagemColunas::adiciona, which places a header label and a detail text side by side
 * and turns the page to landscape when needed. The constructor only reshapes the frame inherited
 * from TF_Relatorio_Default.
 */
#include "framework/U_Listagem.h"

#include "platform/db/Query.h"
#include "platform/report/Band.h"
#include "platform/report/DataText.h"
#include "platform/report/Image.h"
#include "platform/report/Label.h"
#include "platform/report/Report.h"
#include "platform/report/Shape.h"
#include "platform/report/SystemData.h"
#include "platform/ui/DBGrid.h"
#include "shell/QueryDataSource.h"

#include <QHeaderView>

ListagemColunas::ListagemColunas(report::Report& report, report::Band& cabecalho, report::Band& detalhe,
                                 QList<report::Printable*> rodapeMovel)
    : m_report(report), m_cabecalho(cabecalho), m_detalhe(detalhe), m_rodapeMovel(std::move(rodapeMovel))
{
}

bool ListagemColunas::adiciona(const QString& titulo, int largura, const QString& campo,
                               Qt::Alignment alinhamentoTitulo, Qt::Alignment alinhamento)
{
    // Example: a previous column at 1 with width 100 ends at 101, so the next one starts at 111.
    const qreal esquerda = m_cabecalho.printables().empty() ? 1 : m_cabecalho.contentRight() + 10;
    report::Label& rotulo = m_cabecalho.add<report::Label>(titulo);
    rotulo.setGeometry(esquerda, 1, largura, m_cabecalho.height() - 2);
    QFont negrito = m_cabecalho.font();
    negrito.setBold(true);
    rotulo.setFont(negrito);
    // Only the horizontal bits are kept; without any the text goes left.
    rotulo.setAlignment(alinhamentoTitulo & Qt::AlignHorizontal_Mask
                            ? alinhamentoTitulo & Qt::AlignHorizontal_Mask
                            : Qt::AlignLeft);
    rotulo.setTransparent(true);

    report::DataText& dado = m_detalhe.add<report::DataText>(campo);
    dado.setGeometry(esquerda, 0, largura, m_detalhe.height());
    dado.setAlignment(alinhamento & Qt::AlignHorizontal_Mask ? alinhamento & Qt::AlignHorizontal_Mask
                                                             : Qt::AlignLeft);

    // The page turns only while still portrait, so a later overflowing column does not move the
    // footer texts a second time.
    if (dado.right() > m_report.bandWidth() && m_report.orientation() == QPageLayout::Portrait) {
        m_report.setOrientation(QPageLayout::Landscape);
        for (report::Printable* p : std::as_const(m_rodapeMovel))
            p->setLeft(p->left() + 328);
    }
    // Checked again against the band width after the turn; a column still too wide takes back both
    // of its printables and stays out of the spreadsheet.
    if (dado.right() > m_report.bandWidth()) {
        m_cabecalho.remove(&rotulo);
        m_detalhe.remove(&dado);
        return false;
    }
    m_report.sheet().columns.push_back({titulo, campo, report::Mask(), qreal(largura)});
    return true;
}

QList<ListagemColunas::ColunaDaGrade> ListagemColunas::colunasDe(const ui::DBGrid& grid)
{
    QList<ColunaDaGrade> result;
    const QAbstractItemModel* model = grid.model();
    const int count = model ? model->columnCount() : 0;
    for (int i = 0; i < count; ++i) {
        ColunaDaGrade c;
        c.settings = grid.column(i);
        const db::Field* field = grid.columnField(i);
        // A column without a field counts as visible when its own settings allow it.
        c.visivel = c.settings.visible && c.settings.width != 0 && !(field && !field->visible());
        c.titulo = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        // Title order: the model's header text, then the field's display label, then the field
        // name.
        if (c.titulo.isEmpty())
            c.titulo = field ? field->displayLabel() : c.settings.fieldName;
        // A hidden column keeps no width on the screen: it prints as wide as a new column would.
        if (c.settings.width > 0)
            c.largura = c.settings.width;
        else if (c.visivel && !grid.isColumnHidden(i))
            c.largura = grid.columnWidth(i);
        else
            c.largura = grid.horizontalHeader()->defaultSectionSize();
        result.append(c);
    }
    return result;
}

TF_Listagem::TF_Listagem()
{
    // Taller header and logo, no header rule, a grey column header band and 14-high detail rows in
    // Arial 9.
    report::Report& r = *m_report;
    QRBand2->setHeight(49);
    QRImage1->setHeight(41);
    QRShape1->setEnabled(false);
    ColumnHeaderBand1 = &r.columnHeader();
    ColumnHeaderBand1->setHeight(18);
    ColumnHeaderBand1->setColor(QColor(192, 192, 192));
    DetailBand1 = &r.detail();
    DetailBand1->setHeight(14);
    DetailBand1->setFont(QFont(QStringLiteral("Arial"), 9));
    // A line along the footer's top edge instead of the rule.
    QRShape2->setEnabled(false);
    QRBand4->setFrameEdges(Qt::TopEdge);
    QRLabel5->setLeft(435);
    QRSysData1->setLeft(496);
    QRLabel6->setLeft(624);
    // No longer aligned to the band, the page number sits at 676 with width 42.
    QRSysData2->setAlignToBand(false);
    QRSysData2->setGeometry(676, QRSysData2->top(), 42, QRSysData2->height());
}

TF_Listagem::~TF_Listagem()
{
    // m_dados is destroyed before the base's report, so the report is detached here and never
    // keeps a pointer to a freed source.
    m_report->setDataSource(nullptr);
}

void TF_Listagem::CriaRelatorio(ui::DBGrid* Grid)
{
    db::Query* query = Grid ? Grid->query() : nullptr;
    if (!query)
        return; // no dataset behind the grid: the listing has no columns
    m_dados = std::make_unique<QueryDataSource>(*query);
    setDataSource(m_dados.get());
    ListagemColunas colunas(*m_report, *ColumnHeaderBand1, *DetailBand1,
                            {QRLabel5, QRSysData1, QRLabel6, QRSysData2});
    for (const ListagemColunas::ColunaDaGrade& c : ListagemColunas::colunasDe(*Grid)) {
        if (!c.visivel)
            continue;
        const db::Field* field = query->findField(c.settings.fieldName);
        Qt::Alignment alinhamento = c.settings.alignment;
        if (!(alinhamento & Qt::AlignHorizontal_Mask) && field && db::isNumericType(field->dataType()))
            alinhamento = Qt::AlignRight;
        // A column left out by adiciona does not stop the loop; narrower later columns may still
        // fit.
        colunas.adiciona(c.titulo, c.largura, c.settings.fieldName, c.settings.titleAlignment, alinhamento);
    }
}
