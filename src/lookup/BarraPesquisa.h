#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

// How the filter treats letter case: both sides upper-cased, both lower-cased, or as typed.
enum class RegraCaixa
{
    Maiusculas,
    Minusculas,
    Identico
};

// The controls of the search bar under the names the lookup dialogs give them. A dialog with the
// bar derives from this too and copies the bar's pointers, so that its controls keep their names.
struct ControlesPesquisa
{
    QComboBox* ComboBox1 = nullptr; // column names
    QComboBox* ComboBox2 = nullptr; // operators
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RB_Maiusculas = nullptr;
    QRadioButton* RB_Minusculas = nullptr;
    QRadioButton* RB_Identico = nullptr;
};

// The search bar of the predicate lookups and the multi-select lookup ("Panel_Filtro"), in one
// row: the column to filter on, the operator, the search word (as wide as there is room for) and
// the case rule ("&Maiúsculas", checked at first, "Mi&núsculas", "&Idêntico"). The dialog says
// what the search does; the bar gives it the filter line of what the user chose.
class BarraPesquisa final : public QWidget, public ControlesPesquisa
{
    Q_OBJECT
public:
    BarraPesquisa(const QStringList& operadores, QWidget* parent);

    // The case rule of the checked button.
    RegraCaixa regraCaixa() const;
    // The filter line (LinhaFiltro) of the chosen column, operator, search word and case rule.
    QString linhaFiltro() const;
    // Offers the columns, and chooses the column campoPadrao and the operator operadorPadrao
    // (both 1-based).
    void ofereceColunas(const QStringList& colunas, int campoPadrao, int operadorPadrao);
    // The controls the user chooses with (all but the search word), in their order.
    QList<QWidget*> controlesDeEscolha() const;
    // Puts a button at the end of the row.
    void acrescentaBotao(QToolButton* botao);
};
