/*
 * Builds the second-frame listing. The constructor reshapes the inherited header and footer; each
 * public entry point runs monta with its form, which turns the grid's columns into printed columns
 * through ListagemColunas, choosing visibility and alignment by form.
 */
#include "framework/U_Listagem5.h"

#include "framework/U_Listagem.h"
#include "platform/db/Query.h"
#include "platform/report/Band.h"
#include "platform/report/Image.h"
#include "platform/report/Label.h"
#include "platform/report/Report.h"
#include "platform/report/Shape.h"
#include "platform/report/SystemData.h"
#include "platform/ui/DBGrid.h"
#include "shell/QueryDataSource.h"

TF_Listagem5::TF_Listagem5()
{
    report::Report& r = *m_report;
    QRBand2->setHeight(66);
    QRImage1->setHeight(61);
    QRLabel1->setTop(40);
    QRShape1->setEnabled(false);
    ColumnHeaderBand1 = &r.columnHeader();
    ColumnHeaderBand1->setHeight(20);
    ColumnHeaderBand1->setColor(QColor(192, 192, 192));
    DetailBand1 = &r.detail();
    DetailBand1->setHeight(17);
    // A line along the footer's top edge instead of ShapeRodape.
    ShapeRodape->setEnabled(false);
    QRBand4->setFrameEdges(Qt::TopEdge);
    QRLabel5->setLeft(393);
    QRSysData1->setLeft(451);
}

TF_Listagem5::~TF_Listagem5()
{
    // Detached first because m_dados is destroyed before the base's report.
    m_report->setDataSource(nullptr);
}

void TF_Listagem5::CriaRelatorio(ui::DBGrid* Grid)
{
    monta(Grid, Forma::Grid);
}

void TF_Listagem5::CriaRelatorioTableView(ui::DBGrid* cxGridTV)
{
    monta(cxGridTV, Forma::TableView);
}

void TF_Listagem5::CriaRelatorioBandedView(ui::DBGrid* cxGridBDTV)
{
    monta(cxGridBDTV, Forma::BandedView);
}

void TF_Listagem5::monta(ui::DBGrid* grid, Forma forma)
{
    db::Query* query = grid ? grid->query() : nullptr;
    if (!query)
        return;
    m_dados = std::make_unique<QueryDataSource>(*query);
    setDataSource(m_dados.get());
    ListagemColunas colunas(*m_report, *ColumnHeaderBand1, *DetailBand1,
                            {QRLabel5, QRSysData1, QRLabel6, QRSysData2});
    for (const ListagemColunas::ColunaDaGrade& c : ListagemColunas::colunasDe(*grid)) {
        // The Grid and TableView forms also print hidden columns, at the width colunasDe gives
        // them.
        if (forma == Forma::BandedView && !c.visivel)
            continue;
        const db::Field* field = query->findField(c.settings.fieldName);
        // A column whose field is not in the query gets type Unknown.
        const db::FieldType tipo = field ? field->dataType() : db::FieldType::Unknown;
        bool direita = db::isNumericType(tipo);
        if (forma != Forma::Grid)
            direita = direita || tipo == db::FieldType::String || tipo == db::FieldType::DateTime;
        // Example: a String field prints left in the Grid form and right in the other two; title
        // and data share the alignment.
        const Qt::Alignment alinhamento = direita ? Qt::AlignRight : Qt::AlignLeft;
        colunas.adiciona(c.titulo, c.largura, c.settings.fieldName, alinhamento, alinhamento);
    }
}
