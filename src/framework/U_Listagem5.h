#pragma once

#include "framework/U_Relatorio_Default5.h"

#include <memory>

class QueryDataSource;
namespace ui {
class DBGrid;
}

// The generic listing on the second page frame. The three forms of the component suite map to
// our one grid class: a data grid (every column, visible or not; numbers right-aligned), a table
// view (every column; texts, numbers and dates right-aligned) and a banded table view (visible
// columns only; aligned as the table view).
class TF_Listagem5 final : public TF_Relatorio_Default5
{
public:
    TF_Listagem5();
    ~TF_Listagem5() override;

    void CriaRelatorio(ui::DBGrid* Grid);
    void CriaRelatorioTableView(ui::DBGrid* cxGridTV);
    void CriaRelatorioBandedView(ui::DBGrid* cxGridBDTV);

    report::Band* ColumnHeaderBand1 = nullptr;
    report::Band* DetailBand1 = nullptr;

private:
    enum class Forma
    {
        Grid,
        TableView,
        BandedView
    };
    void monta(ui::DBGrid* grid, Forma forma);
    std::unique_ptr<QueryDataSource> m_dados;
};
