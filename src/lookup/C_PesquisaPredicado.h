#pragma once

#include "lookup/BarraPesquisa.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAction;
class QHBoxLayout;
class QToolButton;
class QWidget;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// How a predicate lookup is opened: only the list, or the list with its filter panel.
enum pgStyle
{
    pgSingle,
    pgWordSearch
};

// The comment lines that delimit the parts of a wrapped statement that the lookups rewrite.
inline const QString MarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// The condition for one operator of the operator list ("Contendo", "Iniciado", "Finalizado",
// "=", "<", "<=", ">", ">=", "<>") and a typed value. The value is trimmed and written as a
// string literal with its single quotes doubled; percent signs and underscores keep their LIKE
// meaning.
QString Predicado(const QString& operador, const QString& valor);

// A column name as an SQL identifier: in double quotes, embedded double quotes doubled.
QString NomeEntreAspas(const QString& coluna);

// The filter line "WHERE <column expression> <condition>" for the column, operator and word,
// the case rule deciding both the column expression and the value compared.
QString LinhaFiltro(const QString& coluna, const QString& operador, const QString& palavra, RegraCaixa regra);

// The statement lines with the previous filter replaced by filterLine: everything from the
// WHERE marker up to the ORDER BY marker is dropped, the marker and the new line go back in
// its place. The marker lines found are the last ones holding each marker text.
QStringList SubstituiFiltro(const QStringList& linhas, const QString& linhaFiltro);

// The statement lines with every line from the ORDER BY marker on replaced by the marker and
// an ascending ORDER BY on the column.
QStringList SubstituiOrdem(const QStringList& linhas, const QString& coluna);

// What the two predicate lookups share: the caller's statement wrapped in an outer query with
// marker lines, the one-condition filter panel, the sort by a column title, and confirming or
// cancelling. TF_PesquisaGlobal2 and TF_PesquisaGlobal5 differ only in the points that their
// Variante lists.
class TF_PesquisaPredicado : public QDialog, public ControlesPesquisa
{
    Q_OBJECT
public:
    // What sets the two dialogs apart.
    struct Variante
    {
        QStringList operadores;
        QString legendaPesquisa;
        QString dicaPesquisa;
        bool pesquisaNaBarra = false;       // the search button sits in the toolbar
        bool pesquisaSoComPalavra = false;  // the search button needs a word in the edit
        bool ocultaRowid = false;           // ROWID is neither filterable nor shown
        bool confirmaLinhaUnica = false;    // a search finding one row confirms with it
        bool enterNoPainelPesquisa = false; // Enter anywhere in the filter panel searches
        QSize tamanho;
        bool centralizada = false;
    };

    ~TF_PesquisaPredicado() override;

    // The search: button, F3, Enter in the filter panel (dialog 2) or in the search edit.
    void B_PesquisaClick();
    // Enter in the search edit: the search, then the focus to the grid.
    void Word_SearchEnter();
    // A click on a column title: ascending by that column, the filter kept.
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    void B_OKClick();
    void B_CancelaClick();

    // The case rule of the checked radio button.
    RegraCaixa regraCaixa() const;

    db::Query* Query = nullptr;
    BarraPesquisa* Panel_Filtro = nullptr; // its controls: ControlesPesquisa
    ui::DBGrid* DBGrid1 = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Pesquisa = nullptr; // "&Pesquisar" in the panel or "&Localizar" in the toolbar
    QAction* M_Pesquisa = nullptr;     // the dialog's search menu item (F3)
    QAction* M_OK = nullptr;
    QAction* M_Cancela = nullptr;
    QAction* M_Localizar = nullptr; // Enter in the search edit (dialog 5) or in the panel (dialog 2)

protected:
    TF_PesquisaPredicado(const Variante& variante, QWidget* parent);

    // Open of both dialogs; orderField is empty for dialog 2.
    QVariant Abre(const QString& sql, int resultField, int defaultField, int defaultOperator, pgStyle style,
                  const QString& orderField);

    void showEvent(QShowEvent* event) override;

private:
    QHBoxLayout* montaBarraFerramentas();
    QWidget* montaPainelFiltro();
    void montaMenus();
    void ligaEventos();

    void FormShow();

    Variante m_variante;
    pgStyle m_estilo = pgWordSearch;
};
