/*
 * Builds the one-row search bar and reads it back: the case rule from the checked radio button and
 * the filter line from LinhaFiltro applied to the chosen column, operator, word and rule.
 */
#include "lookup/BarraPesquisa.h"

#include "lookup/C_PesquisaPredicado.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

BarraPesquisa::BarraPesquisa(const QStringList& operadores, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel_Filtro"));
    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operadores);
    Word_Search = new QLineEdit(this);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RB_Maiusculas = new QRadioButton(QStringLiteral("&Maiúsculas"), this);
    RB_Maiusculas->setChecked(true);
    RB_Minusculas = new QRadioButton(QStringLiteral("Mi&núsculas"), this);
    RB_Identico = new QRadioButton(QStringLiteral("&Idêntico"), this);
    linha->addWidget(ComboBox1);
    linha->addWidget(ComboBox2);
    linha->addWidget(Word_Search, 1);
    linha->addWidget(RB_Maiusculas);
    linha->addWidget(RB_Minusculas);
    linha->addWidget(RB_Identico);
}

RegraCaixa BarraPesquisa::regraCaixa() const
{
    // The three buttons share one parent and so exclude each other; Maiusculas is also the answer
    // when none is checked.
    if (RB_Minusculas->isChecked())
        return RegraCaixa::Minusculas;
    if (RB_Identico->isChecked())
        return RegraCaixa::Identico;
    return RegraCaixa::Maiusculas;
}

QString BarraPesquisa::linhaFiltro() const
{
    return LinhaFiltro(ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(), regraCaixa());
}

void BarraPesquisa::ofereceColunas(const QStringList& colunas, int campoPadrao, int operadorPadrao)
{
    ComboBox1->clear();
    ComboBox1->addItems(colunas);
    // Indices are 1-based; a 0 becomes -1, which leaves the combo with no current item.
    ComboBox1->setCurrentIndex(campoPadrao - 1);
    ComboBox2->setCurrentIndex(operadorPadrao - 1);
}

QList<QWidget*> BarraPesquisa::controlesDeEscolha() const
{
    return {ComboBox1, ComboBox2, RB_Maiusculas, RB_Minusculas, RB_Identico};
}

void BarraPesquisa::acrescentaBotao(QToolButton* botao)
{
    // The bar's layout is the row made in the constructor, so the button lands after the case
    // buttons and the layout reparents it to the bar.
    layout()->addWidget(botao);
}
