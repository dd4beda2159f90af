/*
 * Tests the material lookup dialog F_PesquisaGlobal2 on a session from abreSessao. Each test
 * queues an action with ui::onNextModal and then calls Open, so the action runs while the dialog
 * is modal. The action reads the combo boxes, sets the case rule and word, and clicks search, OK
 * or cancel. It records the codes and statement lines of the query, and the test checks them
 * against Open's result once Open returns. The dialog is one shared instance whose widgets keep
 * their state between calls, so init resets the case rule and the search word.
 */
#include "lookup/C_PesquisaGlobal2.h"

#include "lookup/LookupFixture.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/ShowModal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace lookupfixture;

// The predicate lookup of the material choice, over the material statement of the item editor.
class tst_C_PesquisaGlobal2 final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openWrapsTheStatementAndPreselects();
    void singleStyleHidesTheFilter();
    void filter_data();
    void filter();
    void emptyWord_data();
    void emptyWord();
    void filterThenSortThenFilter();
    void sortingTwiceKeepsAscending();
    void cancelAndEmptyConfirmReturnNull_data();
    void cancelAndEmptyConfirmReturnNull();
    void statementThatFailsThrowsBeforeShowing();
    void failedSearchLeavesTheDialogOpenUntilTheNextSearch();
    void enterAnywhereInThePanelSearches();
    void searchWordStaysForTheNextCall();

private:
    // Opened in init and released in cleanup, so each test function gets its own session;
    // m_session->db() also serves the direct counts compared with the dialog's lists.
    std::unique_ptr<testsupport::LibrarySession> m_session;
    // Texts of exceptions raised inside dialog slots, caught by the handler installed in init;
    // tests expect it empty, or with one entry when a search is meant to fail.
    QStringList m_erros;
    static QStringList codigos(db::Query& query);
    // Opens the material lookup and runs action while it is on screen.
    QVariant abreMaterial(const std::function<void()>& action);
};

void tst_C_PesquisaGlobal2::init()
{
    m_session = abreSessao();
    m_erros.clear();
    // Exceptions thrown by the dialog's slots are turned into text here, so the modal loop goes on
    // and the test can assert on them after Open returns.
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& e) { m_erros << ui::ExceptionHandler::textOf(e); });
    // The dialog keeps the case rule and search word from earlier calls, as
    // searchWordStaysForTheNextCall shows, so these steps give every test upper case and an empty
    // word.
    QVERIFY(F_PesquisaGlobal2);
    F_PesquisaGlobal2->RB_Maiusculas->setChecked(true);
    F_PesquisaGlobal2->Word_Search->clear();
}

void tst_C_PesquisaGlobal2::cleanup()
{
    // Drops any queued modal action that no dialog consumed, such as the one left by
    // statementThatFailsThrowsBeforeShowing, so it cannot run in the next test.
    ui::clearModalActions();
    ui::ExceptionHandler::reset();
    m_session.reset();
}

// Walks from the first row to eof collecting Código as text, then puts the cursor back on the
// first row; the query has to be active when it is called.
QStringList tst_C_PesquisaGlobal2::codigos(db::Query& query)
{
    QStringList valores;
    for (query.first(); !query.eof(); query.next())
        valores << query.fieldByName("Código").asString();
    query.first();
    return valores;
}

// Queues action and opens the material statement with the word-search style; the value returned is
// what Open gives once action has closed the dialog.
QVariant tst_C_PesquisaGlobal2::abreMaterial(const std::function<void()>& action)
{
    ui::onNextModal([action](QDialog*) { action(); });
    const QVariant valor = F_PesquisaGlobal2->Open(SqlMaterial, 2, 1, 1, pgWordSearch);
    // A pending action means Open returned without showing the dialog; this only warns, and the
    // test then fails on its own comparisons.
    if (ui::pendingModalActions() != 0)
        qWarning("the dialog was not shown");
    return valor;
}

// Checks the state on opening: the filter columns come from the statement, Nome and Contendo are
// preselected, and the search is available. The query wraps SqlMaterial with only the WHERE and
// ORDER BY placeholder lines, and confirming the located Material row makes Open return its code.
void tst_C_PesquisaGlobal2::openWrapsTheStatementAndPreselects()
{
    QStringList colunas;
    QString coluna;
    QString operador;
    QStringList operadores;
    bool painel = false;
    bool pesquisa = false;
    QStringList linhas;
    // Everything is read inside the action, while the dialog is up, because the query is closed
    // once Open returns.
    const QVariant valor = abreMaterial([&] {
        TF_PesquisaGlobal2* f = F_PesquisaGlobal2;
        for (int i = 0; i < f->ComboBox1->count(); ++i)
            colunas << f->ComboBox1->itemText(i);
        for (int i = 0; i < f->ComboBox2->count(); ++i)
            operadores << f->ComboBox2->itemText(i);
        coluna = f->ComboBox1->currentText();
        operador = f->ComboBox2->currentText();
        painel = f->Panel_Filtro->isVisible();
        pesquisa = f->M_Pesquisa->isEnabled() && f->B_Pesquisa->isVisible() && f->B_Pesquisa->isEnabled();
        linhas = f->Query->lines();
        // Puts the cursor on the material row so the OK click confirms that row.
        QVERIFY(f->Query->locate("Código", Material));
        f->B_OK->click();
    });

    QCOMPARE(valor.toInt(), Material);
    QCOMPARE(colunas, (QStringList{"Nome", "Código", "Marca", "Família", "Grupo"}));
    QCOMPARE(operadores, TF_PesquisaGlobal2::operadores());
    QCOMPARE(operadores.first(), QString("Contendo"));
    QCOMPARE(coluna, QString("Nome"));
    QCOMPARE(operador, QString("Contendo"));
    QVERIFY(painel);
    QVERIFY(pesquisa);
    QCOMPARE(linhas, (QStringList{"SELECT * FROM (", SqlMaterial, ")", "/* Clausula WHERE */",
                                  "/* Clausula ORDER BY */"}));
    QVERIFY(!F_PesquisaGlobal2->Query->isActive());
}

// With pgSingle the filter panel is hidden and the search action disabled, yet the list is filled
// at once, unfiltered, with every material of type M.
void tst_C_PesquisaGlobal2::singleStyleHidesTheFilter()
{
    bool painel = true;
    bool pesquisa = true;
    int linhas = 0;
    ui::onNextModal([&](QDialog*) {
        painel = F_PesquisaGlobal2->Panel_Filtro->isVisible();
        pesquisa = F_PesquisaGlobal2->M_Pesquisa->isEnabled();
        linhas = F_PesquisaGlobal2->Query->recordCount();
        F_PesquisaGlobal2->B_Cancela->click();
    });
    F_PesquisaGlobal2->Open(SqlMaterial, 2, 1, 1, pgSingle);
    QVERIFY(!painel);
    QVERIFY(!pesquisa);
    QCOMPARE(linhas, testsupport::scalar(m_session->db(),
                                         "SELECT COUNT(*) FROM QORTA_MAT.MATERIAL WHERE TIPO_MATERIAL = 'M'")
                         .toInt());
}

// Each row gives the column, operator, word and case rule, the exact filter line expected under
// the WHERE placeholder, and the fixture codes it must find. The rows show the word being trimmed
// and folded with Upper or Lower unless the rule is Identico. Quotes are doubled, while % and _
// pass through as LIKE wildcards. Contendo puts % on both sides, Iniciado after, Finalizado
// before, and = uses none.
void tst_C_PesquisaGlobal2::filter_data()
{
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("palavra");
    // Index into the three case radio buttons, in the order RB_Maiusculas, RB_Minusculas,
    // RB_Identico.
    QTest::addColumn<int>("regra");
    QTest::addColumn<QString>("linhaFiltro");
    QTest::addColumn<QStringList>("achados");

    QTest::newRow("contendo, upper case")
        << "Nome"
        << "Contendo"
        << "zqx caixa" << int(RegraCaixa::Maiusculas) << "WHERE Upper(\"Nome\") LIKE '%ZQX CAIXA%'"
        << QStringList{"990002", "990003"};
    QTest::newRow("a single quote") << "Nome"
                                    << "Iniciado"
                                    << "ZQX Caixa d'água" << int(RegraCaixa::Identico)
                                    << "WHERE \"Nome\" LIKE 'ZQX Caixa d''água%'" << QStringList{"990002"};
    QTest::newRow("underscore matches one letter")
        << "Nome"
        << "Iniciado"
        << "zqx caixa_d" << int(RegraCaixa::Maiusculas) << "WHERE Upper(\"Nome\") LIKE 'ZQX CAIXA_D%'"
        << QStringList{"990002"};
    QTest::newRow("percent matches anything")
        << "Nome"
        << "Iniciado"
        << "zqx caixa%azul" << int(RegraCaixa::Maiusculas) << "WHERE Upper(\"Nome\") LIKE 'ZQX CAIXA%AZUL%'"
        << QStringList{"990002", "990003"};
    QTest::newRow("quote, percent and underscore")
        << "Nome"
        << "Contendo"
        << "d'água 100%_a" << int(RegraCaixa::Maiusculas) << "WHERE Upper(\"Nome\") LIKE '%D''ÁGUA 100%_A%'"
        << QStringList{"990002"};
    QTest::newRow("lower case") << "Nome"
                                << "Iniciado"
                                << "ZQX PARAFUSO" << int(RegraCaixa::Minusculas)
                                << "WHERE Lower(\"Nome\") LIKE 'zqx parafuso%'" << QStringList{"990001"};
    QTest::newRow("identical, other case") << "Nome"
                                           << "Iniciado"
                                           << "zqx parafuso" << int(RegraCaixa::Identico)
                                           << "WHERE \"Nome\" LIKE 'zqx parafuso%'" << QStringList{};
    // The column type is not considered: Código is compared as text inside Upper, and the blanks
    // around 990003 are dropped before quoting.
    QTest::newRow("equal on a number column")
        << "Código"
        << "="
        << " 990003 " << int(RegraCaixa::Maiusculas) << "WHERE Upper(\"Código\") = '990003'"
        << QStringList{"990003"};
    QTest::newRow("finalizado") << "Nome"
                                << "Finalizado"
                                << "sextavado" << int(RegraCaixa::Maiusculas)
                                << "WHERE Upper(\"Nome\") LIKE '%SEXTAVADO'" << QStringList{"990001"};
    // Doubling the quotes keeps the whole word inside one literal, so the OR is searched as text
    // and no row matches.
    QTest::newRow("an injection stays a value") << "Nome"
                                                << "="
                                                << "x' OR '1'='1" << int(RegraCaixa::Identico)
                                                << "WHERE \"Nome\" = 'x'' OR ''1''=''1'" << QStringList{};
}

void tst_C_PesquisaGlobal2::filter()
{
    QFETCH(QString, coluna);
    QFETCH(QString, operador);
    QFETCH(QString, palavra);
    QFETCH(int, regra);
    QFETCH(QString, linhaFiltro);
    QFETCH(QStringList, achados);

    QStringList encontrados;
    QStringList linhas;
    abreMaterial([&] {
        TF_PesquisaGlobal2* f = F_PesquisaGlobal2;
        f->ComboBox1->setCurrentText(coluna);
        f->ComboBox2->setCurrentText(operador);
        // botoes is indexed by regra, so the RegraCaixa values must be 0, 1 and 2 in this button
        // order.
        QRadioButton* botoes[] = {f->RB_Maiusculas, f->RB_Minusculas, f->RB_Identico};
        botoes[regra]->setChecked(true);
        f->Word_Search->setText(palavra);
        f->B_Pesquisa->click();
        // Read before the cancel click, since Open closes the query.
        encontrados = codigos(*f->Query);
        linhas = f->Query->lines();
        f->B_Cancela->click();
    });

    // A statement that fails inside the dialog only shows up as a collected exception, so this
    // check surfaces it with its text.
    QVERIFY2(m_erros.isEmpty(), qPrintable(m_erros.join('\n')));
    // Sorted because a filter alone adds no ORDER BY and the row order is then left to the
    // database.
    encontrados.sort();
    QCOMPARE(encontrados, achados);
    QCOMPARE(linhas, (QStringList{"SELECT * FROM (", SqlMaterial, ")", "/* Clausula WHERE */", linhaFiltro,
                                  "/* Clausula ORDER BY */"}));
}

// An empty word is still searched: with Contendo it matches every M material, with = it matches
// none.
void tst_C_PesquisaGlobal2::emptyWord_data()
{
    QTest::addColumn<QString>("operador");
    QTest::addColumn<bool>("todas");
    QTest::newRow("Contendo lists every row") << "Contendo" << true;
    QTest::newRow("= lists nothing") << "=" << false;
}

void tst_C_PesquisaGlobal2::emptyWord()
{
    QFETCH(QString, operador);
    QFETCH(bool, todas);
    int linhas = -1;
    abreMaterial([&] {
        F_PesquisaGlobal2->ComboBox2->setCurrentText(operador);
        F_PesquisaGlobal2->Word_Search->clear();
        F_PesquisaGlobal2->B_Pesquisa->click();
        linhas = F_PesquisaGlobal2->Query->recordCount();
        F_PesquisaGlobal2->B_Cancela->click();
    });
    const int total = testsupport::scalar(m_session->db(),
                                          "SELECT COUNT(*) FROM QORTA_MAT.MATERIAL WHERE TIPO_MATERIAL = 'M'")
                          .toInt();
    // Makes sure the fixture rows exist, so an all-rows result is not confused with an empty
    // table.
    QVERIFY(total >= 3);
    QCOMPARE(linhas, todas ? total : 0);
}

// A title click adds ORDER BY on that column, and a second search only replaces the filter line,
// so the broader "zqx" search comes back sorted by Nome across all three fixture rows.
void tst_C_PesquisaGlobal2::filterThenSortThenFilter()
{
    QStringList primeiro;
    QStringList ordenado;
    QStringList segundo;
    QStringList linhas;
    abreMaterial([&] {
        TF_PesquisaGlobal2* f = F_PesquisaGlobal2;
        f->ComboBox2->setCurrentText("Iniciado");
        f->Word_Search->setText("zqx caixa");
        f->B_Pesquisa->click();
        primeiro = codigos(*f->Query);
        // DBGrid1TitleClick takes the field index of the column to sort by.
        f->DBGrid1TitleClick(f->Query->fieldByName("Nome").index());
        ordenado = codigos(*f->Query);
        f->Word_Search->setText("zqx");
        f->B_Pesquisa->click();
        segundo = codigos(*f->Query);
        linhas = f->Query->lines();
        f->B_Cancela->click();
    });

    primeiro.sort();
    QCOMPARE(primeiro, (QStringList{"990002", "990003"}));
    // "ZQX Caixa 1000 azul" < "ZQX Caixa d'água ..."
    QCOMPARE(ordenado, (QStringList{"990003", "990002"}));
    QCOMPARE(segundo, (QStringList{"990003", "990002", "990001"}));
    QCOMPARE(linhas, (QStringList{"SELECT * FROM (", SqlMaterial, ")", "/* Clausula WHERE */",
                                  "WHERE Upper(\"Nome\") LIKE 'ZQX%'", "/* Clausula ORDER BY */",
                                  "ORDER BY \"Nome\""}));
}

// Clicking the same title twice keeps the order ascending and leaves a single ORDER BY placeholder
// with one ORDER BY line after it, so the second click neither reverses nor appends.
void tst_C_PesquisaGlobal2::sortingTwiceKeepsAscending()
{
    QStringList primeira;
    QStringList segunda;
    abreMaterial([&] {
        TF_PesquisaGlobal2* f = F_PesquisaGlobal2;
        f->ComboBox2->setCurrentText("Iniciado");
        f->Word_Search->setText("zqx");
        f->B_Pesquisa->click();
        const int coluna = f->Query->fieldByName("Código").index();
        f->DBGrid1TitleClick(coluna);
        primeira = codigos(*f->Query);
        f->DBGrid1TitleClick(coluna);
        segunda = codigos(*f->Query);
        QCOMPARE(f->Query->lines().last(), QString("ORDER BY \"Código\""));
        QCOMPARE(f->Query->lines().count("/* Clausula ORDER BY */"), 1);
        f->B_Cancela->click();
    });
    QCOMPARE(primeira, (QStringList{"990001", "990002", "990003"}));
    QCOMPARE(segunda, primeira);
}

void tst_C_PesquisaGlobal2::cancelAndEmptyConfirmReturnNull_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancela") << "cancela";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
    QTest::newRow("OK on an empty list") << "empty";
}

// Each of the four ways out without a chosen row, OK after a search that found nothing included,
// makes Open return a null QVariant, hides the dialog and closes the query.
void tst_C_PesquisaGlobal2::cancelAndEmptyConfirmReturnNull()
{
    QFETCH(QString, how);
    const QVariant valor = abreMaterial([&] {
        TF_PesquisaGlobal2* f = F_PesquisaGlobal2;
        if (how == "cancela") {
            f->B_Cancela->click();
        } else if (how == "esc") {
            // Key events go to the focused widget of the active window, so the window is activated
            // and the grid focused first; reject is a fallback that still ends the modal loop if
            // Escape did not.
            QApplication::setActiveWindow(f);
            f->DBGrid1->setFocus();
            QTest::keyClick(f->DBGrid1, Qt::Key_Escape);
            if (f->isVisible())
                f->reject();
        } else if (how == "close") {
            f->close();
        } else {
            f->ComboBox2->setCurrentText("=");
            f->Word_Search->setText("não existe");
            f->B_Pesquisa->click();
            f->B_OK->click();
        }
    });
    QVERIFY(valor.isNull());
    QVERIFY(!F_PesquisaGlobal2->isVisible());
    QVERIFY(!F_PesquisaGlobal2->Query->isActive());
}

// A statement the database rejects makes Open throw db::DatabaseError to the caller before showing
// the dialog, so the queued action never runs and is still pending afterwards.
void tst_C_PesquisaGlobal2::statementThatFailsThrowsBeforeShowing()
{
    bool mostrado = false;
    ui::onNextModal([&](QDialog* d) {
        mostrado = true;
        d->reject();
    });
    QVERIFY_THROWS_EXCEPTION(
        db::DatabaseError,
        F_PesquisaGlobal2->Open("SELECT NAO_EXISTE FROM QORTA_MAT.MATERIAL", 1, 1, 1, pgWordSearch));
    QVERIFY(!mostrado);
    QCOMPARE(ui::pendingModalActions(), 1);
}

// A search that fails inside the dialog is reported once through the handler and leaves the query
// closed but the dialog open; the next valid search lists rows again.
void tst_C_PesquisaGlobal2::failedSearchLeavesTheDialogOpenUntilTheNextSearch()
{
    bool ativaAposFalha = true;
    bool abertaAposFalha = false;
    QString linhaFalha;
    QStringList depois;
    abreMaterial([&] {
        TF_PesquisaGlobal2* f = F_PesquisaGlobal2;
        // No column chosen: the filter line names an empty column.
        f->ComboBox1->setCurrentIndex(-1);
        f->Word_Search->setText("zqx");
        f->B_Pesquisa->click();
        ativaAposFalha = f->Query->isActive();
        abertaAposFalha = f->isVisible();
        // Index 4 of lines() is the filter line, after the three wrapping lines and the WHERE
        // placeholder.
        linhaFalha = f->Query->lines().at(4);
        f->ComboBox1->setCurrentText("Nome");
        f->ComboBox2->setCurrentText("Iniciado");
        f->B_Pesquisa->click();
        depois = codigos(*f->Query);
        f->B_Cancela->click();
    });
    QCOMPARE(m_erros.size(), 1);
    QVERIFY(!ativaAposFalha);
    QVERIFY(abertaAposFalha);
    QCOMPARE(linhaFalha, QString("WHERE Upper(\"\") LIKE '%ZQX%'"));
    depois.sort();
    QCOMPARE(depois, (QStringList{"990001", "990002", "990003"}));
}

// Return pressed in the operator combo box searches, keeps the dialog open and moves the focus to
// the grid. A second Return, in the grid, confirms the single row found, so Open returns Material.
void tst_C_PesquisaGlobal2::enterAnywhereInThePanelSearches()
{
    QStringList achados;
    bool aberta = false;
    bool focoNaGrade = false;
    const QVariant valor = abreMaterial([&] {
        TF_PesquisaGlobal2* f = F_PesquisaGlobal2;
        QApplication::setActiveWindow(f);
        f->ComboBox2->setCurrentText("Iniciado");
        f->Word_Search->setText("zqx parafuso");
        f->ComboBox2->setFocus();
        QTest::keyClick(f->ComboBox2, Qt::Key_Return);
        achados = codigos(*f->Query);
        aberta = f->isVisible();
        focoNaGrade = f->focusWidget() == f->DBGrid1;
        QTest::keyClick(f->DBGrid1, Qt::Key_Return);
        // Ends the modal loop if the Return did not; the result is then null and the comparison
        // with Material fails.
        if (f->isVisible())
            f->reject();
    });
    QCOMPARE(achados, QStringList{"990001"});
    QVERIFY(aberta);
    QVERIFY(focoNaGrade);
    QCOMPARE(valor.toInt(), Material);
}

// The word and case rule set in one call are still there at the next call on the same dialog, but
// they do not filter that call's first list.
void tst_C_PesquisaGlobal2::searchWordStaysForTheNextCall()
{
    abreMaterial([&] {
        F_PesquisaGlobal2->RB_Identico->setChecked(true);
        F_PesquisaGlobal2->Word_Search->setText("zqx parafuso");
        F_PesquisaGlobal2->B_Pesquisa->click();
        F_PesquisaGlobal2->B_Cancela->click();
    });
    QString palavra;
    bool identico = false;
    int linhas = 0;
    abreMaterial([&] {
        // Read on opening, before any search in this second call.
        palavra = F_PesquisaGlobal2->Word_Search->text();
        identico = F_PesquisaGlobal2->RB_Identico->isChecked();
        linhas = F_PesquisaGlobal2->Query->recordCount();
        F_PesquisaGlobal2->B_Cancela->click();
    });
    QCOMPARE(palavra, QString("zqx parafuso"));
    QVERIFY(identico);
    // The first list of a call is unfiltered, whatever the edit shows.
    QVERIFY(linhas >= 3);
}

// Creates the application object the dialog and the QTest key events need, and runs each private
// slot with init before and cleanup after it.
QTEST_MAIN(tst_C_PesquisaGlobal2)
#include "tst_C_PesquisaGlobal2.moc"
