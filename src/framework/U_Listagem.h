#pragma once

#include "framework/U_Relatorio_Default.h"
#include "platform/report/Printable.h"
#include "platform/ui/GridColumn.h"

#include <QList>

#include <memory>

class QueryDataSource;
namespace ui {
class DBGrid;
}

// The places where a listing puts its columns, shared by both listings.
class ListagemColunas
{
public:
    ListagemColunas(report::Report& report, report::Band& cabecalho, report::Band& detalhe,
                    QList<report::Printable*> rodapeMovel);
    // Adds one printed column: a bold title label on the column header band, 10 units after the
    // rightmost one (1 on an empty band), and a data text of the same place on the detail band.
    // The first column that does not fit turns the page to landscape once and moves the footer's
    // texts 328 units to the right; a column that still does not fit is left out. A column kept
    // is also a column of the report's spreadsheet export.
    bool adiciona(const QString& titulo, int largura, const QString& campo, Qt::Alignment alinhamentoTitulo,
                  Qt::Alignment alinhamento);

    // One column of a grid as the user sees it: also a grid without a column list, which shows
    // every field, has columns; the title is the grid's, the width the column's own or the grid's.
    struct ColunaDaGrade
    {
        ui::GridColumn settings;
        QString titulo;
        int largura = 0;
        bool visivel = true;
    };
    static QList<ColunaDaGrade> colunasDe(const ui::DBGrid& grid);

private:
    report::Report& m_report;
    report::Band& m_cabecalho;
    report::Band& m_detalhe;
    QList<report::Printable*> m_rodapeMovel;
};

// The generic listing of a data grid on the first page frame: one printed column per visible
// grid column, with the grid's titles, widths and alignment.
class TF_Listagem final : public TF_Relatorio_Default
{
public:
    TF_Listagem();
    ~TF_Listagem() override;

    void CriaRelatorio(ui::DBGrid* Grid);

    report::Band* ColumnHeaderBand1 = nullptr;
    report::Band* DetailBand1 = nullptr;

private:
    std::unique_ptr<QueryDataSource> m_dados;
};
