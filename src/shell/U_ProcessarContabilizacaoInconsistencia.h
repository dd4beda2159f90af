#pragma once

#include "shell/C_Form5.h"

#include <memory>

class QAction;
class QLabel;
class QTableView;
class QToolButton;

namespace db {
class DataSource;
class DatasetModel;
class Query;
} // namespace db
namespace report {
class Report;
class Label;
} // namespace report
class QueryDataSource;

// "Inconsistências Contábeis": the accounting inconsistencies the server recorded when its
// online accounting rejected an operation, listed and printable.
class TF_ProcessarContabilizacaoInconsistencia final : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    void FormCreate() override;
    void B_ImprimeClick();
    // "Exportar planilha..." of the pop-up menu (Ctrl+E): the report's rows to XLSX or CSV.
    void Exporta1Click();
    void RelatorioBeforePrint();
    // The report as it prints (built on first use).
    report::Report& relatorio();

    QToolButton* B_Imprime = nullptr;
    QAction* Exporta1 = nullptr;
    db::Query* Q_Inconsistencia = nullptr;
    db::DatasetModel* DS_Inconsistencia = nullptr;
    QTableView* cxGrid1 = nullptr;
    QLabel* Rodape = nullptr; // the grid's footer: the count of rows
    QString sEmpresaContabil;
    QString sPeriodoContabil;
    report::Label* pplbEmpresa = nullptr;
    report::Label* pplbPeriodo = nullptr;

private:
    void updateFooter();
    std::unique_ptr<report::Report> m_report;
    std::unique_ptr<QueryDataSource> m_data;
};
