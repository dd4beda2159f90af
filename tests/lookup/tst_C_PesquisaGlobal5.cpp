/*
 * Tests F_PesquisaGlobal5. Its Open also takes an order column, and it offers a longer operator
 * list with Iniciado first. It hides a ROWID column, enables Localizar only with a word, and
 * confirms when a search finds a single row. abre queues the action and calls Open with the given
 * statement, default column and order field. The action records widget and query state while the
 * dialog is modal and closes it, and init and cleanup manage the session and collected exceptions
 * as in the other lookup tests.
 */
#include "lookup/C_PesquisaGlobal5.h"

#include "lookup/LookupFixture.h"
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

// What the predicate lookup with locate does differently from dialog 2.
class tst_C_PesquisaGlobal5 final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void orderField_data();
    void orderField();
    void operatorListAndDefaults();
    void rowidIsNeitherFilterableNorShown();
    void searchResult_data();
    void searchResult();
    void enterInTheSearchEdit_data();
    void enterInTheSearchEdit();
    void enterOutsideTheSearchEditConfirms();
    void localizarNeedsAWord();
    void singleStyleFocusesTheGrid();

private:
    // Opened in init and released in cleanup for each test function.
    std::unique_ptr<testsupport::LibrarySession> m_session;
    // Exception texts caught by the handler installed in init; rowidIsNeitherFilterableNorShown
    // expects it empty.
    QStringList m_erros;
    static QStringList codigos(db::Query& query);
    static QVariant abre(const std::function<void()>& action, const QString& orderField = QString(),
                         const QString& sql = SqlMaterial, int defaultField = 1);
};

void tst_C_PesquisaGlobal5::init()
{
    m_session = abreSessao();
    m_erros.clear();
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& e) { m_erros << ui::ExceptionHandler::textOf(e); });
    QVERIFY(F_PesquisaGlobal5);
    F_PesquisaGlobal5->Word_Search->clear();
}

void tst_C_PesquisaGlobal5::cleanup()
{
    ui::clearModalActions();
    ui::ExceptionHandler::reset();
    m_session.reset();
}

// Returns an empty list for a closed query. Otherwise it collects every Código and puts the cursor
// back on the record it started from, so reading the list does not change the row an OK click
// would confirm.
QStringList tst_C_PesquisaGlobal5::codigos(db::Query& query)
{
    QStringList valores;
    if (!query.isActive())
        return valores;
    const int atual = query.recNo();
    for (query.first(); !query.eof(); query.next())
        valores << query.fieldByName("Código").asString();
    query.setRecNo(atual);
    return valores;
}

// The defaults open the material statement with the first column preselected and no order column;
// only rowidIsNeitherFilterableNorShown passes its own statement and default column.
QVariant tst_C_PesquisaGlobal5::abre(const std::function<void()>& action, const QString& orderField,
                                     const QString& sql, int defaultField)
{
    ui::onNextModal([action](QDialog*) { action(); });
    return F_PesquisaGlobal5->Open(sql, 2, defaultField, 1, pgWordSearch, orderField);
}

// An order field of only blanks counts as none. A set one is trimmed and quoted into an ORDER BY
// line placed after the ORDER BY placeholder.
void tst_C_PesquisaGlobal5::orderField_data()
{
    QTest::addColumn<QString>("orderField");
    QTest::addColumn<QStringList>("ordem");
    QTest::newRow("no order column") << "" << QStringList{};
    QTest::newRow("blanks only") << "   " << QStringList{};
    QTest::newRow("order column, trimmed") << " Nome " << QStringList{"ORDER BY \"Nome\""};
}

void tst_C_PesquisaGlobal5::orderField()
{
    QFETCH(QString, orderField);
    QFETCH(QStringList, ordem);
    QStringList linhas;
    QStringList nomes;
    abre(
        [&] {
            db::Query& q = *F_PesquisaGlobal5->Query;
            linhas = q.lines();
            for (q.first(); !q.eof(); q.next())
                nomes << q.fieldByName("Nome").asString();
            F_PesquisaGlobal5->B_Cancela->click();
        },
        orderField);
    QCOMPARE(linhas, QStringList({"SELECT * FROM (", SqlMaterial, ")", "/* Clausula WHERE */",
                                  "/* Clausula ORDER BY */"}) +
                         ordem);
    // At least three named rows, so the sort check below compares a real order.
    QVERIFY(nomes.size() >= 3);
    // Only with an ORDER BY is the order defined, and the names must then come out as
    // QStringList::sort orders them.
    if (!ordem.isEmpty()) {
        QStringList ordenados = nomes;
        ordenados.sort();
        QCOMPARE(nomes, ordenados);
    }
}

// The operator list starts with Iniciado, which is preselected, and the search button reads
// Localizar with its own tooltip.
void tst_C_PesquisaGlobal5::operatorListAndDefaults()
{
    QStringList operadores;
    QString operador;
    QString legenda;
    QString dica;
    abre([&] {
        for (int i = 0; i < F_PesquisaGlobal5->ComboBox2->count(); ++i)
            operadores << F_PesquisaGlobal5->ComboBox2->itemText(i);
        operador = F_PesquisaGlobal5->ComboBox2->currentText();
        legenda = F_PesquisaGlobal5->B_Pesquisa->text();
        dica = F_PesquisaGlobal5->B_Pesquisa->toolTip();
        F_PesquisaGlobal5->B_Cancela->click();
    });
    QCOMPARE(operadores,
             (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    QCOMPARE(operador, QString("Iniciado"));
    QCOMPARE(legenda, QString("&Localizar"));
    QCOMPARE(dica, QString("Localiza um registro"));
}

// A column named ROWID is kept out of the filter column list and hidden in the grid, both on
// opening and after a search. The default column index 2 is counted with ROWID included.
void tst_C_PesquisaGlobal5::rowidIsNeitherFilterableNorShown()
{
    const QString sql = "SELECT M.CODIGO_MATERIAL \"ROWID\", M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\" "
                        "FROM QORTA_MAT.MATERIAL M";
    QStringList colunas;
    QString escolhida;
    bool ocultaAoAbrir = false;
    bool ocultaAposPesquisa = false;
    abre(
        [&] {
            TF_PesquisaGlobal5* f = F_PesquisaGlobal5;
            for (int i = 0; i < f->ComboBox1->count(); ++i)
                colunas << f->ComboBox1->itemText(i);
            escolhida = f->ComboBox1->currentText();
            // Grid column 0 is ROWID; column 1 must stay visible, showing that only ROWID is
            // hidden.
            ocultaAoAbrir = f->DBGrid1->isColumnHidden(0) && !f->DBGrid1->isColumnHidden(1);
            f->ComboBox2->setCurrentText("Iniciado");
            f->Word_Search->setText("zqx");
            f->B_Pesquisa->click();
            ocultaAposPesquisa = f->DBGrid1->isColumnHidden(0) && !f->DBGrid1->isColumnHidden(2);
            f->B_Cancela->click();
        },
        QString(), sql, 2);
    QVERIFY2(m_erros.isEmpty(), qPrintable(m_erros.join('\n')));
    QCOMPARE(colunas, (QStringList{"Nome", "Código"}));
    // The default column counts the ROWID column.
    QCOMPARE(escolhida, QString("Nome"));
    QVERIFY(ocultaAoAbrir);
    QVERIFY(ocultaAposPesquisa);
}

// One matching row confirms and closes the dialog with that row's code. Two rows or none leave it
// open, with the current record on the first row, or 0 when empty.
void tst_C_PesquisaGlobal5::searchResult_data()
{
    QTest::addColumn<QString>("palavra");
    QTest::addColumn<bool>("fecha");
    QTest::addColumn<int>("linhas");
    QTest::newRow("one row confirms") << "zqx parafuso" << true << 1;
    QTest::newRow("two rows stay open") << "zqx caixa" << false << 2;
    QTest::newRow("no row stays open") << "zqx nada" << false << 0;
}

void tst_C_PesquisaGlobal5::searchResult()
{
    QFETCH(QString, palavra);
    QFETCH(bool, fecha);
    QFETCH(int, linhas);
    bool aberta = false;
    int encontradas = -1;
    int atual = -1;
    const QVariant valor = abre([&] {
        TF_PesquisaGlobal5* f = F_PesquisaGlobal5;
        f->Word_Search->setText(palavra);
        f->B_Pesquisa->click();
        aberta = f->isVisible();
        // -1 marks a closed query, so it cannot be mistaken for an open query with no rows.
        encontradas = f->Query->isActive() ? f->Query->recordCount() : -1;
        atual = f->Query->recNo();
        // Closed here only when the search has not already confirmed and closed it.
        if (aberta)
            f->B_Cancela->click();
    });
    QCOMPARE(aberta, !fecha);
    QCOMPARE(encontradas, linhas);
    if (fecha) {
        QCOMPARE(valor.toInt(), Material);
    } else {
        QVERIFY(valor.isNull());
        QCOMPARE(atual, linhas > 0 ? 1 : 0);
    }
}

// Return in the search edit searches; with several rows found the focus stays in the edit, with
// none it moves to the grid.
void tst_C_PesquisaGlobal5::enterInTheSearchEdit_data()
{
    QTest::addColumn<QString>("palavra");
    QTest::addColumn<bool>("focoNaGrade");
    QTest::newRow("several rows keep the focus") << "zqx caixa" << false;
    QTest::newRow("no row moves it to the grid") << "zqx nada" << true;
}

void tst_C_PesquisaGlobal5::enterInTheSearchEdit()
{
    QFETCH(QString, palavra);
    QFETCH(bool, focoNaGrade);
    // Both start at the opposite of the expected values, so a missing assignment fails the checks.
    bool grade = !focoNaGrade;
    bool edicao = focoNaGrade;
    abre([&] {
        TF_PesquisaGlobal5* f = F_PesquisaGlobal5;
        QApplication::setActiveWindow(f);
        f->Word_Search->setFocus();
        f->Word_Search->setText(palavra);
        QTest::keyClick(f->Word_Search, Qt::Key_Return);
        grade = f->focusWidget() == f->DBGrid1;
        edicao = f->focusWidget() == f->Word_Search;
        f->B_Cancela->click();
    });
    QCOMPARE(grade, focoNaGrade);
    QCOMPARE(edicao, !focoNaGrade);
}

// Return outside the search edit confirms the current row instead of searching: the located 990003
// is returned and the dialog closes.
void tst_C_PesquisaGlobal5::enterOutsideTheSearchEditConfirms()
{
    bool aberta = true;
    const QVariant valor = abre([&] {
        TF_PesquisaGlobal5* f = F_PesquisaGlobal5;
        QApplication::setActiveWindow(f);
        QVERIFY(f->Query->locate("Código", 990003));
        f->ComboBox2->setFocus();
        QTest::keyClick(f->ComboBox2, Qt::Key_Return);
        aberta = f->isVisible();
        if (aberta)
            f->reject();
    });
    QVERIFY(!aberta);
    QCOMPARE(valor.toInt(), 990003);
}

// Localizar follows the edit: disabled while it is empty, enabled with text. F3 stays enabled with
// an empty word and searches with the current operator.
void tst_C_PesquisaGlobal5::localizarNeedsAWord()
{
    bool comecaDesabilitado = true;
    bool comPalavra = false;
    bool semPalavra = true;
    bool f3 = false;
    int linhasF3 = -1;
    abre([&] {
        TF_PesquisaGlobal5* f = F_PesquisaGlobal5;
        comecaDesabilitado = !f->B_Pesquisa->isEnabled();
        f->Word_Search->setText("zqx caixa");
        comPalavra = f->B_Pesquisa->isEnabled();
        f->Word_Search->clear();
        semPalavra = f->B_Pesquisa->isEnabled();
        // F3 searches with an empty edit too: "Iniciado" with nothing lists every named row.
        f3 = f->M_Pesquisa->isEnabled();
        QApplication::setActiveWindow(f);
        f->DBGrid1->setFocus();
        // Switching to = makes the F3 search give zero rows, telling it apart from the unfiltered
        // list shown on opening.
        f->ComboBox2->setCurrentText("=");
        QTest::keyClick(f->DBGrid1, Qt::Key_F3);
        linhasF3 = f->Query->recordCount();
        f->B_Cancela->click();
    });
    QVERIFY(comecaDesabilitado);
    QVERIFY(comPalavra);
    QVERIFY(!semPalavra);
    QVERIFY(f3);
    QCOMPARE(linhasF3, 0);
}

// With pgSingle the filter panel is hidden and the grid has the focus as soon as the dialog is
// shown.
void tst_C_PesquisaGlobal5::singleStyleFocusesTheGrid()
{
    bool grade = false;
    bool painel = true;
    ui::onNextModal([&](QDialog*) {
        grade = F_PesquisaGlobal5->focusWidget() == F_PesquisaGlobal5->DBGrid1;
        painel = F_PesquisaGlobal5->Panel_Filtro->isVisible();
        F_PesquisaGlobal5->B_Cancela->click();
    });
    F_PesquisaGlobal5->Open(SqlMaterial, 2, 1, 1, pgSingle, QString());
    QVERIFY(grade);
    QVERIFY(!painel);
}

// Creates the application object and runs each private slot between init and cleanup.
QTEST_MAIN(tst_C_PesquisaGlobal5)
#include "tst_C_PesquisaGlobal5.moc"
