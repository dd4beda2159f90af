#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// The search modes of the basic lookup: the word anywhere, at the start or at the end.
enum class ModoPesquisa
{
    Conteudo,
    IniciadoPor,
    FinalizadoPor
};

// The value of the parameter "WordSearch" for a typed word: upper-cased, trimmed and wrapped in
// percent signs as the mode asks, ready for a LIKE comparison.
QString ValorPesquisa(const QString& palavra, ModoPesquisa modo);

// The statement that sorts text (a statement as Query::text() gives it, each line followed by
// "\r\n") by the column fieldName: the text before its first "where" is kept, the text between
// that "where" and the first "order by" is re-attached as the condition, the old ordering is
// dropped and an ordering on the column is appended. A click on the column already sorted
// ascending by this routine sorts it descending; anything else sorts ascending.
QString ComandoOrdenadoPorColuna(const QString& texto, const QString& fieldName);

// The sort by a clicked column title of a grid over a query: the statement is rebuilt by
// ComandoOrdenadoPorColuna and reopened with the same parameter values. When the rebuilt
// statement fails, "Erro no filtro!" is shown, the previous statement is reopened and the
// click ends with a silent abort. A grid that shows no query is left alone.
void OrdenaGridPorColuna(ui::DBGrid* grid, int column);

// The basic lookup dialog: the caller writes a complete SELECT into Query, names the column it
// wants back, says whether a search word may narrow the list, and calls Open.
class TF_PesquisaGlobal final : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // Shows the dialog modally. Returns the value of column ResultField of the chosen row, or
    // Null when the user cancels or the list is empty. The query is closed before it returns;
    // a confirmed call also refills Results.
    QVariant Open();
    // Element index (counting from 1) of Results.
    QVariant GetResults(int index) const;

    // The search ("&Pesquisar", F3 in the grid).
    void B_PesquisarClick();
    // Enter in the search panel: the search, then the focus to the grid.
    void LocalizarClick();
    void B_OKClick();
    void B_CancelaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);

    ModoPesquisa modoPesquisa() const;

    db::Query* Query = nullptr;
    int ResultField = 1;
    bool WordSearch = false;
    QVariantList Results;

    QWidget* Panel_Pesquisa = nullptr;
    QRadioButton* RB_Conteudo = nullptr;
    QRadioButton* RB_IniciadoPor = nullptr;
    QRadioButton* RB_FinalizadoPor = nullptr;
    QLineEdit* Word_Search = nullptr;
    QToolButton* B_Pesquisar = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    QAction* M_Pesquisar = nullptr; // grid menu, F3
    QAction* M_OK = nullptr;        // grid menu, Enter
    QAction* M_Cancela = nullptr;   // grid menu, Esc
    QAction* M_Localizar = nullptr; // search panel menu, Enter

protected:
    void showEvent(QShowEvent* event) override;

private:
    QHBoxLayout* montaBarraFerramentas();
    QWidget* montaPainelPesquisa();
    void montaMenus();
    void ligaEventos();

    void FormShow();
    // The parameter "WordSearch" from the typed word and the checked mode.
    void defineParametro();
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
