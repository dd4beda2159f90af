/*
 * Data-driven Qt tests of the text that the lookup helpers build. Predicado turns an operator word
 * and a value into a condition, and NomeEntreAspas quotes a column name. LinhaFiltro combines the
 * two under a case rule into a WHERE line. SubstituiFiltro and SubstituiOrdem rewrite the
 * statement's list of lines after the marker items. Each _data slot fills a table, and the
 * matching slot fetches its columns by name and compares them with QCOMPARE; the last three slots
 * chain the rewriters over one statement list.
 */
#include "lookup/C_PesquisaPredicado.h"

#include <QtTest>

// The statement pieces that the predicate lookups and the multi-select lookup write: the
// condition, the quoted column, the filter line and the rewriting of the marker lines.
class tst_C_PesquisaPredicado final : public QObject
{
    Q_OBJECT

private slots:
    void predicado_data();
    void predicado();
    void nomeEntreAspas_data();
    void nomeEntreAspas();
    void linhaFiltro_data();
    void linhaFiltro();
    void filterThenSortThenFilterKeepsOneFilterAndTheSort();
    void sortTwiceKeepsOneOrdering();
    void markersInsideTheCallersStatementAreNotRewritten();
};

// Each row holds an operator word, a raw value and the expected condition. Contendo, Iniciado and
// Finalizado become LIKE with the % on both sides, at the end and at the start, while the symbolic
// operators pass through before a quoted value.
void tst_C_PesquisaPredicado::predicado_data()
{
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("condicao");
    QTest::newRow("contendo") << "Contendo"
                              << "abc"
                              << "LIKE '%abc%'";
    QTest::newRow("iniciado") << "Iniciado"
                              << "abc"
                              << "LIKE 'abc%'";
    QTest::newRow("finalizado") << "Finalizado"
                                << "abc"
                                << "LIKE '%abc'";
    QTest::newRow("igual") << "="
                           << "12"
                           << "= '12'";
    QTest::newRow("menor") << "<"
                           << "12"
                           << "< '12'";
    QTest::newRow("menor ou igual") << "<="
                                    << "12"
                                    << "<= '12'";
    QTest::newRow("maior") << ">"
                           << "12"
                           << "> '12'";
    QTest::newRow("maior ou igual") << ">="
                                    << "12"
                                    << ">= '12'";
    QTest::newRow("diferente") << "<>"
                               << "12"
                               << "<> '12'";
    // Outer blanks are trimmed and inner ones kept, so "  a b  " gives '%a b%'.
    QTest::newRow("blanks trimmed") << "Contendo"
                                    << "  a b  "
                                    << "LIKE '%a b%'";
    // An empty word still gets its wildcards ('%%' for Contendo), and a blank-only value under =
    // becomes the empty literal ''.
    QTest::newRow("empty word contendo") << "Contendo"
                                         << ""
                                         << "LIKE '%%'";
    QTest::newRow("empty word igual") << "="
                                      << "   "
                                      << "= ''";
    // Only the single quote is doubled; % and _ in the value are left as they are, so they still
    // act as LIKE wildcards.
    QTest::newRow("quote percent underscore") << "Contendo"
                                              << "d'a%b_c"
                                              << "LIKE '%d''a%b_c%'";
    // Each of the four single quotes is doubled, so the whole input stays inside one string
    // literal.
    QTest::newRow("injection stays a literal") << "="
                                               << "x' OR '1'='1"
                                               << "= 'x'' OR ''1''=''1'";
}

void tst_C_PesquisaPredicado::predicado()
{
    QFETCH(QString, operador);
    QFETCH(QString, valor);
    QFETCH(QString, condicao);
    QCOMPARE(Predicado(operador, valor), condicao);
}

// Rows pair a column name with its expected identifier: it is wrapped in double quotes, any inner
// double quote is doubled and accented letters are kept.
void tst_C_PesquisaPredicado::nomeEntreAspas_data()
{
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("identificador");
    QTest::newRow("plain") << "Nome"
                           << "\"Nome\"";
    QTest::newRow("accented") << "Código"
                              << "\"Código\"";
    QTest::newRow("embedded double quote") << "a\"b"
                                           << "\"a\"\"b\"";
    // The two inner double quotes are doubled, so the text cannot end the identifier early and the
    // result stays one identifier.
    QTest::newRow("closing attempt") << "x\") or (\"1"
                                     << "\"x\"\") or (\"\"1\"";
}

void tst_C_PesquisaPredicado::nomeEntreAspas()
{
    QFETCH(QString, coluna);
    QFETCH(QString, identificador);
    QCOMPARE(NomeEntreAspas(coluna), identificador);
}

// The case rule travels as an int in the table and is cast back to RegraCaixa in linhaFiltro.
void tst_C_PesquisaPredicado::linhaFiltro_data()
{
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("palavra");
    QTest::addColumn<int>("regra");
    QTest::addColumn<QString>("linha");
    // Maiusculas wraps the column in Upper and uppercases the word, accented letters included,
    // with its quote doubled: "ação d'água" becomes '%AÇÃO D''ÁGUA%'.
    QTest::newRow("maiusculas") << "Nome"
                                << "Contendo"
                                << "ação d'água" << int(RegraCaixa::Maiusculas)
                                << "WHERE Upper(\"Nome\") LIKE '%AÇÃO D''ÁGUA%'";
    QTest::newRow("minusculas") << "Nome"
                                << "Iniciado"
                                << "PARAFUSO" << int(RegraCaixa::Minusculas)
                                << "WHERE Lower(\"Nome\") LIKE 'parafuso%'";
    // Identico applies no case function to the column or the word and only trims the word: " 12 "
    // becomes '12'.
    QTest::newRow("identico") << "Código"
                              << "="
                              << " 12 " << int(RegraCaixa::Identico) << "WHERE \"Código\" = '12'";
    // An empty word under Finalizado gives LIKE '%', a pattern with one wildcard.
    QTest::newRow("empty word") << "Nome"
                                << "Finalizado"
                                << "" << int(RegraCaixa::Maiusculas) << "WHERE Upper(\"Nome\") LIKE '%'";
}

void tst_C_PesquisaPredicado::linhaFiltro()
{
    QFETCH(QString, coluna);
    QFETCH(QString, operador);
    QFETCH(QString, palavra);
    QFETCH(int, regra);
    QFETCH(QString, linha);
    QCOMPARE(LinhaFiltro(coluna, operador, palavra, RegraCaixa(regra)), linha);
}

// SubstituiFiltro puts the filter line right after MarcadorWhere. A second call replaces that line
// instead of adding one, and the ORDER BY line after MarcadorOrderBy stays.
void tst_C_PesquisaPredicado::filterThenSortThenFilterKeepsOneFilterAndTheSort()
{
    const QStringList inicial{"SELECT * FROM (", "select 1 a from dual", ")", MarcadorWhere, MarcadorOrderBy};

    const QStringList filtrado = SubstituiFiltro(inicial, "WHERE \"A\" = '1'");
    QCOMPARE(filtrado, (QStringList{"SELECT * FROM (", "select 1 a from dual", ")", MarcadorWhere,
                                    "WHERE \"A\" = '1'", MarcadorOrderBy}));

    // SubstituiOrdem adds ORDER BY with the quoted column right after MarcadorOrderBy.
    const QStringList ordenado = SubstituiOrdem(filtrado, "A");
    QCOMPARE(ordenado, (QStringList{"SELECT * FROM (", "select 1 a from dual", ")", MarcadorWhere,
                                    "WHERE \"A\" = '1'", MarcadorOrderBy, "ORDER BY \"A\""}));

    const QStringList refiltrado = SubstituiFiltro(ordenado, "WHERE \"A\" = '2'");
    QCOMPARE(refiltrado, (QStringList{"SELECT * FROM (", "select 1 a from dual", ")", MarcadorWhere,
                                      "WHERE \"A\" = '2'", MarcadorOrderBy, "ORDER BY \"A\""}));
}

// The existing ORDER BY "B" line is replaced, and sorting twice by A still leaves exactly one
// ordering line.
void tst_C_PesquisaPredicado::sortTwiceKeepsOneOrdering()
{
    const QStringList inicial{"SELECT * FROM (", "x", ")", MarcadorWhere, MarcadorOrderBy, "ORDER BY \"B\""};
    const QStringList duas = SubstituiOrdem(SubstituiOrdem(inicial, "A"), "A");
    QCOMPARE(duas,
             (QStringList{"SELECT * FROM (", "x", ")", MarcadorWhere, MarcadorOrderBy, "ORDER BY \"A\""}));
}

void tst_C_PesquisaPredicado::markersInsideTheCallersStatementAreNotRewritten()
{
    // The caller's statement is one line item and may carry the marker texts itself; the
    // dialog's own marker lines are the last ones.
    const QString chamador = "select a from t\n/* Clausula WHERE */\n/* Clausula ORDER BY */ order by a";
    const QStringList inicial{"SELECT * FROM (", chamador, ")", MarcadorWhere, MarcadorOrderBy};
    // Both rewriters leave chamador unchanged, so they act on the separate marker items and not on
    // marker text found inside another item.
    QCOMPARE(SubstituiFiltro(inicial, "WHERE 1 = 1"),
             (QStringList{"SELECT * FROM (", chamador, ")", MarcadorWhere, "WHERE 1 = 1", MarcadorOrderBy}));
    QCOMPARE(SubstituiOrdem(inicial, "A"), (QStringList{"SELECT * FROM (", chamador, ")", MarcadorWhere,
                                                        MarcadorOrderBy, "ORDER BY \"A\""}));
}

// QTEST_GUILESS_MAIN is enough here because these helpers work on strings only.
QTEST_GUILESS_MAIN(tst_C_PesquisaPredicado)
#include "tst_C_PesquisaPredicado.moc"
