#pragma once

#include "lookup/C_PesquisaPredicado.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QModelIndex;
class QStyleOptionViewItem;
class QToolButton;
class QWidget;

namespace db {
class Query;
class UpdateSql;
} // namespace db
namespace ui {
class DBGrid;
}

// The call parameters of the multi-select lookup; every call puts them back to these defaults.
struct TParametrosPesquisa
{
    QString Sql;
    // Single selection: the 1-based column returned. Multi-selection: the column counted after
    // the selection column.
    QVariant ResultField = 1;
    QVariant DefaultField = 2;    // 1-based entry of the filter column list chosen at first
    QVariant DefaultOperator = 3; // 1-based entry of the operator list ("Contendo")
    // Upper-case name of the active-flag column (1 active, 0 inactive); empty for none, unless
    // the statement mentions ATIVO.
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    // The statement's first column is then SEL (0 or 1) and the user may tick several rows.
    bool utilizaMultiplasSelecao = false;
};

// The text colour of a row of the multi-select lookup: white on the selection colour for the
// selected row; otherwise black, or red for an inactive row while the active filter is in use.
QColor CorTextoLinha(bool selecionada, const QString& textoAtivo, bool filtroAtivo);
// The background of the selected row.
QColor CorFundoSelecao();

// The lookup with the most options: the one-condition filter of the predicate lookups, a filter
// on an active-flag column, and, on request, several rows ticked and returned at once.
class TF_PesquisaGlobal5Report final : public QDialog, public ControlesPesquisa
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    // Shows the rows of parametrosPesquisa.Sql. Returns the confirmed value (single selection)
    // or the values of the ticked rows (multi-selection; the only row whatever its tick), as
    // text; nothing when the user cancels, the result is empty or anything fails. The
    // parameters are back at their defaults afterwards, whatever the outcome.
    std::optional<QStringList> Open();

    // Replaces the statement by the caller's statement wrapped with the marker lines, and
    // opens it: unfiltered and unsorted.
    void MontaConsulta();
    // Every field of parametrosPesquisa back to its default.
    void LimpaParametros();

    // The search: "&Localizar", F3, a change of either check box.
    void B_LocalizarClick();
    // Enter in the search edit: the search, then the focus to the grid.
    void Word_SearchEnter();
    void B_SelecionarTodosClick();
    void B_DesmarcarTodosClick();
    void B_InverterSelecaoClick();
    void DBGrid1DblClick();
    // A click in the selection column ticks or unticks that row.
    void DBGrid1CellClick(const QModelIndex& index);
    // The row colours, and the tick box of the selection column.
    void DBGrid1DrawColumnCell(int row, int column, QStyleOptionViewItem& option) const;
    void B_OKClick();
    void B_CancelaClick();

    RegraCaixa regraCaixa() const;
    static QStringList operadores();

    TParametrosPesquisa parametrosPesquisa;

    db::Query* Query = nullptr;
    db::UpdateSql* UpdateSQL1 = nullptr; // no statements: ticks are never written
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localizar = nullptr;
    BarraPesquisa* Panel_Filtro = nullptr; // its controls: ControlesPesquisa
    QWidget* Panel_Ativo = nullptr;
    QCheckBox* CB_Ativos = nullptr;
    QCheckBox* CB_Inativos = nullptr;
    QWidget* Panel_Selecao = nullptr;
    QToolButton* B_SelecionarTodos = nullptr;
    QToolButton* B_DesmarcarTodos = nullptr;
    QToolButton* B_InverterSelecao = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    QAction* M_Localizar = nullptr;        // dialog menu, F3
    QAction* M_OK = nullptr;               // dialog menu, Enter
    QAction* M_Cancela = nullptr;          // dialog menu, Esc
    QAction* M_LocalizarPalavra = nullptr; // search edit menu, Enter

protected:
    void showEvent(QShowEvent* event) override;

private:
    void montaDataset();
    QHBoxLayout* montaBarraFerramentas();
    QWidget* montaPainelFiltro();
    QWidget* montaPainelAtivo();
    QWidget* montaGrade();
    QWidget* montaPainelSelecao();
    void montaMenus();
    void ligaEventos();

    void FormShow();
    void configuraColunas();
    void ajustaGrade();
    void marcaLinhas(int (*novo)(int atual));
    QString textoResultado(int indice) const;
    bool filtroAtivo() const;

    int m_colunaAtivo = -1;
    int m_colunaSel = -1;
    bool m_mostrando = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
