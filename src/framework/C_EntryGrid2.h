#pragma once

#include "framework/ColumnSort.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QToolButton;
class ToolBarStrip;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// The base of every list screen: the rows of one main query in a grid, with the commands New,
// Change, Delete, Filter, Print and Exit from a tool bar and a context menu, permission-driven
// availability, the filter dialog with its remembered criterion, ordering and extra condition,
// re-sorting by a clicked column title, a printable listing and the refresh of the current row.
class TF_EntryGrid2 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_EntryGrid2(QWidget* parent = nullptr);
    ~TF_EntryGrid2() override;

    db::Query* MainTable = nullptr;
    db::Query* MainTableFiltro = nullptr;
    QString SQL_INICIAL_Filtro;
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;
    QString ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The grid "&Imprime" lists: Grid with the first listing; cxGridTV (every column, visible
    // or not) or cxGridBandTV (visible columns) with the second listing.
    QPointer<ui::DBGrid> Grid;
    QPointer<ui::DBGrid> cxGridTV;
    QPointer<ui::DBGrid> cxGridBandTV;

    void SetMaintableFiltro(db::Query* query) { MainTableFiltro = query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // Re-runs the remembered filter with Condicao as its extra condition, without the dialog.
    void AplicaFiltro(const QString& Condicao);
    // Reloads the current row of MainTable from the database.
    void AtualizaValueFields(const QString& pChaveUnica);
    // Sorts the column's query by its field, toggling ascending and descending.
    void OnCliqueTitulo(ui::DBGrid* grid, int column);

    // --- Event handlers -------------------------------------------------------------------
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormDestroy();
    virtual void B_AlteraClick();
    virtual void B_ExcluiClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();
    void Novo1Click();
    void Altera1Click();
    void Exclui1Click();
    void Filtro1Click();
    void Imprime1Click();
    void Sair1Click();

    ToolBarStrip* Panel_ToolBar = nullptr;
    QToolButton* B_Novo = nullptr;
    QToolButton* B_Altera = nullptr;
    QToolButton* B_Exclui = nullptr;
    QToolButton* B_Filtro = nullptr;
    QToolButton* B_Print = nullptr;
    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Altera1 = nullptr;
    QAction* Exclui1 = nullptr;
    QAction* Filtro1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* Sair1 = nullptr;
    QAction* Permisses1 = nullptr;
    // The area under the tool bar where a derived screen puts its controls.
    QWidget* Client = nullptr;

protected:
    // The list has no Esc key: it closes only through "&Sair", Alt+F4 or the window's button.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void filtra(bool oculto, const QString& condicao);
    bool m_enterFilter = false;
};
