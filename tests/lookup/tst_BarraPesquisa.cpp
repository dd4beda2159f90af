#include "lookup/BarraPesquisa.h"
#include "lookup/C_PesquisaPredicado.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

// The search bar the predicate lookups and the multi-select lookup share, on its own: its
// controls, the filter line it gives for what is chosen, the columns it offers and the order in
// which Tab walks it.
class tst_BarraPesquisa final : public QObject
{
    Q_OBJECT

private slots:
    void controlsHaveTheFormsNamesAndCaptions();
    void filterLineFollowsTheChoices_data();
    void filterLineFollowsTheChoices();
    void offeredColumnsReplaceThePreviousOnesWithTheDefaultsChosen();
    void tabWalksColumnOperatorWordAndCaseButtons();
    void aButtonAddedGoesAtTheEndOfTheRow();
};

namespace {

// The order is both what ComboBox2 must show and what the data rows index: 0 is Contendo, 1
// Iniciado, 3 the = sign and 6 the > sign.
const QStringList Operadores{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};

} // namespace

// Maiúsculas starts checked. controlesDeEscolha lists the two combos and the three case buttons,
// but not Word_Search.
void tst_BarraPesquisa::controlsHaveTheFormsNamesAndCaptions()
{
    QWidget janela;
    BarraPesquisa barra(Operadores, &janela);

    QCOMPARE(barra.objectName(), QString("Panel_Filtro"));
    QCOMPARE(barra.ComboBox1->objectName(), QString("ComboBox1"));
    QCOMPARE(barra.ComboBox2->objectName(), QString("ComboBox2"));
    QCOMPARE(barra.Word_Search->objectName(), QString("Word_Search"));
    QCOMPARE(barra.RB_Maiusculas->text(), QString("&Maiúsculas"));
    QCOMPARE(barra.RB_Minusculas->text(), QString("Mi&núsculas"));
    QCOMPARE(barra.RB_Identico->text(), QString("&Idêntico"));
    QVERIFY(barra.RB_Maiusculas->isChecked());
    QCOMPARE(barra.regraCaixa(), RegraCaixa::Maiusculas);
    QStringList operadores;
    for (int i = 0; i < barra.ComboBox2->count(); ++i)
        operadores << barra.ComboBox2->itemText(i);
    QCOMPARE(operadores, Operadores);
    QCOMPARE(barra.controlesDeEscolha(),
             (QList<QWidget*>{barra.ComboBox1, barra.ComboBox2, barra.RB_Maiusculas, barra.RB_Minusculas,
                              barra.RB_Identico}));
}

// Contendo with Maiúsculas upper-cases the word, doubles its quote and wraps it in %, giving
// '%CAIXA D''ÁGUA%' under Upper. Iniciado with Minúsculas lower-cases the word and adds only a
// trailing %. The > sign with Idêntico uses no case function and trims ' Zé ' to 'Zé'.
void tst_BarraPesquisa::filterLineFollowsTheChoices_data()
{
    QTest::addColumn<int>("operador");
    QTest::addColumn<QString>("palavra");
    QTest::addColumn<int>("regra");
    QTest::addColumn<QString>("linha");
    QTest::newRow("contendo, maiúsculas") << 0 << "caixa d'água" << int(RegraCaixa::Maiusculas)
                                          << "WHERE Upper(\"Nome\") LIKE '%CAIXA D''ÁGUA%'";
    QTest::newRow("iniciado, minúsculas")
        << 1 << "PARAFUSO" << int(RegraCaixa::Minusculas) << "WHERE Lower(\"Nome\") LIKE 'parafuso%'";
    QTest::newRow("maior, idêntico") << 6 << " Zé " << int(RegraCaixa::Identico) << "WHERE \"Nome\" > 'Zé'";
}

void tst_BarraPesquisa::filterLineFollowsTheChoices()
{
    QFETCH(int, operador);
    QFETCH(QString, palavra);
    QFETCH(int, regra);
    QFETCH(QString, linha);
    QWidget janela;
    BarraPesquisa barra(Operadores, &janela);
    // ofereceColunas takes 1-based positions: column 2 is Nome, and operador + 1 selects
    // Operadores.at(operador).
    barra.ofereceColunas({"Código", "Nome"}, 2, operador + 1);
    barra.Word_Search->setText(palavra);
    QRadioButton* botoes[] = {barra.RB_Maiusculas, barra.RB_Minusculas, barra.RB_Identico};
    // Checking one button unchecks the other two, so regraCaixa reads back only the rule picked
    // here.
    botoes[regra]->setChecked(true);

    QCOMPARE(int(barra.regraCaixa()), regra);
    QCOMPARE(barra.linhaFiltro(), linha);
    QCOMPARE(barra.linhaFiltro(), LinhaFiltro("Nome", Operadores.at(operador), palavra, RegraCaixa(regra)));
}

void tst_BarraPesquisa::offeredColumnsReplaceThePreviousOnesWithTheDefaultsChosen()
{
    QWidget janela;
    BarraPesquisa barra(Operadores, &janela);
    // The second call must replace the three columns of the first. The result is 2 items, with
    // column 2 (Código) and operator 4 (the = sign) selected, and the operator list keeps its nine
    // entries.
    barra.ofereceColunas({"A", "B", "C"}, 3, 2);
    barra.ofereceColunas({"Nome", "Código"}, 2, 4);

    QCOMPARE(barra.ComboBox1->count(), 2);
    QCOMPARE(barra.ComboBox1->currentText(), QString("Código"));
    QCOMPARE(barra.ComboBox2->currentText(), QString("="));
    QCOMPARE(barra.ComboBox2->count(), Operadores.size());
}

void tst_BarraPesquisa::tabWalksColumnOperatorWordAndCaseButtons()
{
    QWidget janela;
    BarraPesquisa barra(Operadores, &janela);

    const QList<QWidget*> ordem{barra.ComboBox1,     barra.ComboBox2,     barra.Word_Search,
                                barra.RB_Maiusculas, barra.RB_Minusculas, barra.RB_Identico};
    // Only consecutive pairs are compared, so the chain runs column, operator, word, then the
    // three case buttons in order.
    for (int i = 0; i + 1 < ordem.size(); ++i)
        QCOMPARE(ordem.at(i)->nextInFocusChain(), ordem.at(i + 1));
}

void tst_BarraPesquisa::aButtonAddedGoesAtTheEndOfTheRow()
{
    QWidget janela;
    // The button is made under janela before the bar exists, so acrescentaBotao must reparent it
    // to the bar and place it after RB_Identico, last in the layout.
    auto* botao = new QToolButton(&janela);
    BarraPesquisa barra(Operadores, &janela);
    barra.acrescentaBotao(botao);

    QCOMPARE(botao->parentWidget(), &barra);
    QCOMPARE(barra.layout()->indexOf(botao), barra.layout()->count() - 1);
    QCOMPARE(barra.layout()->indexOf(barra.RB_Identico), barra.layout()->count() - 2);
}

QTEST_MAIN(tst_BarraPesquisa)
#include "tst_BarraPesquisa.moc"
