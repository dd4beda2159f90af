/*
 * Tests F_PesquisaGlobal5Report. It reads all its inputs from the parametrosPesquisa member and
 * returns an optional list: values of the result column when confirmed, no value when cancelled or
 * failed. Each test sets parametrosPesquisa, then abre queues an action and calls Open, and the
 * action drives the grid, the Ativos and Inativos boxes, the selection buttons or Localizar. The
 * tests cover the active filter that a column name containing ativo in any case turns on, and the
 * multi-selection through a SEL tick column. They also cover row colours from CorTextoLinha and
 * the reset of every parameter to its default after each call.
 */
#include "lookup/C_PesquisaGlobal5Report.h"

#include "lookup/LookupFixture.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "support/WindowEvents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace lookupfixture;

namespace {

// Text expected from the prompter when the Ativos and Inativos boxes end up both unticked.
const QString InformeSituacao = QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");

// The warehouses of our own rows, ticked or not, for the multi-selection.
const QString SqlSelecao =
    QStringLiteral("SELECT 0 SEL, CODIGO_ALMOXARIFADO \"Código\", NOME \"Nome\" FROM QORTA_MAT.ALMOXARIFADO "
                   "WHERE CODIGO_ALMOXARIFADO IN (990001, 990002, 990003)");
// The same with the active flag, which switches the active filter on.
const QString SqlSelecaoAtivo = QStringLiteral(
    "SELECT 0 SEL, CODIGO_ALMOXARIFADO \"Código\", NOME \"Nome\", ATIVO FROM QORTA_MAT.ALMOXARIFADO "
    "WHERE CODIGO_ALMOXARIFADO IN (990001, 990002, 990003)");

} // namespace

// Runs each test on the shared F_PesquisaGlobal5Report, setting its parametrosPesquisa before
// every Open.
class tst_C_PesquisaGlobal5Report final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void corTextoLinha_data();
    void corTextoLinha();

    void originWarehouseWithTheDefaults();
    void destinationWarehouseHasNoActiveFilter();
    void activeFilterBoxes_data();
    void activeFilterBoxes();
    void inativosLeftTickedAsksOnceThenListsActiveRows();
    void atIvoInsideALongerWordSwitchesTheFilterOn();
    void searchWordWithQuotePercentUnderscore();
    void searchFindingOneRowConfirms();
    void notConfirming_data();
    void notConfirming();
    void failuresInOpenEndLikeACancel_data();
    void failuresInOpenEndLikeACancel();
    void parametersAreBackAtTheirDefaultsAfterEveryCall_data();
    void parametersAreBackAtTheirDefaultsAfterEveryCall();
    void multiSelection_data();
    void multiSelection();
    void multiSelectionWithOneRowReturnsItUnticked();
    void doubleClickTicksAndConfirms();
    void clickInTheSelectionColumnTicksTheRow();
    void rowColoursFollowTheActiveFlag();
    void columnsFollowTheStatementOfEachCall();
    void ticksSurviveARestore();

private:
    // Opened in init and released in cleanup for each test function.
    std::unique_ptr<testsupport::LibrarySession> m_session;
    // Exception texts caught by the handler from init; several tests expect it empty,
    // atIvoInsideALongerWordSwitchesTheFilterOn expects an entry.
    QStringList m_erros;
    // Runs Open with action on screen; returns its result.
    static std::optional<QStringList> abre(const std::function<void(TF_PesquisaGlobal5Report*)>& action);
    static QStringList codigos(db::Query& query);
    static QStringList colunasVisiveis(TF_PesquisaGlobal5Report* f);
    QStringList almoxarifados(const QString& where) const;
};

void tst_C_PesquisaGlobal5Report::init()
{
    m_session = abreSessao();
    m_erros.clear();
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& e) { m_erros << ui::ExceptionHandler::textOf(e); });
    QVERIFY(F_PesquisaGlobal5Report);
    F_PesquisaGlobal5Report->Word_Search->clear();
}

void tst_C_PesquisaGlobal5Report::cleanup()
{
    ui::clearModalActions();
    ui::ExceptionHandler::reset();
    m_session.reset();
}

// Open takes no arguments; it reads parametrosPesquisa, which the caller sets beforehand.
std::optional<QStringList>
tst_C_PesquisaGlobal5Report::abre(const std::function<void(TF_PesquisaGlobal5Report*)>& action)
{
    ui::onNextModal([action](QDialog*) { action(F_PesquisaGlobal5Report); });
    return F_PesquisaGlobal5Report->Open();
}

// Empty for a closed query; otherwise every Código, sorted, with the cursor put back on its
// starting record so the row an OK click confirms does not move.
QStringList tst_C_PesquisaGlobal5Report::codigos(db::Query& query)
{
    QStringList valores;
    if (!query.isActive())
        return valores;
    const int atual = query.recNo();
    for (query.first(); !query.eof(); query.next())
        valores << query.fieldByName("Código").asString();
    query.setRecNo(atual);
    valores.sort();
    return valores;
}

// Header captions of the grid columns that are not hidden, in model order.
QStringList tst_C_PesquisaGlobal5Report::colunasVisiveis(TF_PesquisaGlobal5Report* f)
{
    QStringList colunas;
    for (int i = 0; i < f->DBGrid1->model()->columnCount(); ++i) {
        if (!f->DBGrid1->isColumnHidden(i))
            colunas << f->DBGrid1->model()->headerData(i, Qt::Horizontal).toString();
    }
    return colunas;
}

// Codes of the warehouses matching where, read straight from the table and sorted, to compare with
// the dialog's lists; where is appended to the statement as given.
QStringList tst_C_PesquisaGlobal5Report::almoxarifados(const QString& where) const
{
    QStringList codigos;
    for (const QVariantList& linha : testsupport::rows(
             m_session->db(), "SELECT CODIGO_ALMOXARIFADO FROM QORTA_MAT.ALMOXARIFADO WHERE " + where))
        codigos << linha.at(0).toString();
    codigos.sort();
    return codigos;
}

// A selected row is white whatever its flag. Otherwise, with the active filter on, an ativo of 1
// is black and 0 red, and with the filter off the row is black.
void tst_C_PesquisaGlobal5Report::corTextoLinha_data()
{
    QTest::addColumn<bool>("selecionada");
    QTest::addColumn<QString>("ativo");
    QTest::addColumn<bool>("filtro");
    QTest::addColumn<QColor>("cor");
    QTest::newRow("selected") << true << "0" << true << QColor(Qt::white);
    QTest::newRow("active row") << false << "1" << true << QColor(Qt::black);
    QTest::newRow("inactive row") << false << "0" << true << QColor(Qt::red);
    QTest::newRow("no active filter") << false << "" << false << QColor(Qt::black);
}

void tst_C_PesquisaGlobal5Report::corTextoLinha()
{
    QFETCH(bool, selecionada);
    QFETCH(QString, ativo);
    QFETCH(bool, filtro);
    QFETCH(QColor, cor);
    QCOMPARE(CorTextoLinha(selecionada, ativo, filtro), cor);
    // The selection background is the fixed colour (10, 36, 106), also seen as drawn in
    // rowColoursFollowTheActiveFlag.
    QCOMPARE(CorFundoSelecao(), QColor(10, 36, 106));
}

// With the origin statement and default parameters, grid and filter list show Código and Nome,
// Nome and Contendo are preselected, and only the active panel is shown. The list opens filtered
// to active warehouses by an AND ATIVO = 1 line. Confirming a located row returns its code, taken
// from the default result column.
void tst_C_PesquisaGlobal5Report::originWarehouseWithTheDefaults()
{
    QStringList colunas;
    QStringList filtro;
    QString coluna;
    QString operador;
    bool painelAtivo = false;
    bool painelSelecao = true;
    QStringList listados;
    QString ultimaLinha;
    // Set before abre because Open reads it; the test does not reset it afterwards.
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = SqlAlmoxarifadoOrigem;
    const auto lista = abre([&](TF_PesquisaGlobal5Report* f) {
        colunas = colunasVisiveis(f);
        for (int i = 0; i < f->ComboBox1->count(); ++i)
            filtro << f->ComboBox1->itemText(i);
        coluna = f->ComboBox1->currentText();
        operador = f->ComboBox2->currentText();
        painelAtivo = f->Panel_Ativo->isVisible();
        painelSelecao = f->Panel_Selecao->isVisible();
        listados = codigos(*f->Query);
        ultimaLinha = f->Query->lines().last();
        QVERIFY(f->Query->locate("Código", 990002));
        f->B_OK->click();
    });

    QVERIFY2(m_erros.isEmpty(), qPrintable(m_erros.join('\n')));
    QCOMPARE(colunas, (QStringList{"Código", "Nome"}));
    QCOMPARE(filtro, (QStringList{"Código", "Nome"}));
    QCOMPARE(coluna, QString("Nome"));
    QCOMPARE(operador, QString("Contendo"));
    QVERIFY(painelAtivo);
    QVERIFY(!painelSelecao);
    QCOMPARE(listados, almoxarifados("ATIVO = 1"));
    QVERIFY(!listados.contains("990003"));
    QCOMPARE(ultimaLinha, QString("AND ATIVO = 1"));
    QVERIFY(lista.has_value());
    QCOMPARE(*lista, QStringList{"990002"});
}

// The destination statement has no active column: there is no active panel and no ATIVO line, and
// it is wrapped as T with a LIKE '%%' filter line before any search. The rows listed still equal
// the table's active warehouses.
void tst_C_PesquisaGlobal5Report::destinationWarehouseHasNoActiveFilter()
{
    bool painelAtivo = true;
    QStringList linhas;
    QStringList listados;
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = SqlAlmoxarifadoDestino;
    abre([&](TF_PesquisaGlobal5Report* f) {
        painelAtivo = f->Panel_Ativo->isVisible();
        linhas = f->Query->lines();
        listados = codigos(*f->Query);
        f->B_Cancela->click();
    });
    QVERIFY(!painelAtivo);
    QCOMPARE(linhas,
             (QStringList{"SELECT T.*  FROM (", SqlAlmoxarifadoDestino, ") T ", "/* Clausula WHERE */",
                          "WHERE Upper(\"Nome\") LIKE '%%'", "/* Clausula ORDER BY */"}));
    QCOMPARE(listados, almoxarifados("ATIVO = 1"));
}

// Ativos alone adds AND ATIVO = 1, Inativos alone AND ATIVO = 0, and both add nothing, leaving an
// empty last line. Unticking both shows InformeSituacao once and leaves AND ATIVO = 0 from the
// step before.
void tst_C_PesquisaGlobal5Report::activeFilterBoxes_data()
{
    QTest::addColumn<bool>("ativos");
    QTest::addColumn<bool>("inativos");
    QTest::addColumn<QString>("linha");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("mensagens");
    QTest::newRow("only active") << true << false << "AND ATIVO = 1"
                                 << "ATIVO = 1" << QStringList{};
    QTest::newRow("only inactive") << false << true << "AND ATIVO = 0"
                                   << "ATIVO = 0" << QStringList{};
    QTest::newRow("both") << true << true << ""
                          << "1 = 1" << QStringList{};
    QTest::newRow("neither") << false << false << "AND ATIVO = 0"
                             << "ATIVO = 0" << QStringList{InformeSituacao};
}

void tst_C_PesquisaGlobal5Report::activeFilterBoxes()
{
    QFETCH(bool, ativos);
    QFETCH(bool, inativos);
    QFETCH(QString, linha);
    QFETCH(QString, where);
    QFETCH(QStringList, mensagens);
    // Created before Open so it takes the dialog's messages; cleared inside the action so any
    // message shown while opening is not counted.
    ui::ScriptedPrompter prompter;
    QString ultimaLinha;
    QStringList listados;
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = SqlAlmoxarifadoOrigem;
    abre([&](TF_PesquisaGlobal5Report* f) {
        prompter.clear();
        // Ticking "Inativos" first and unticking "Ativos" last passes through the wanted state
        // without an empty one, except for the last row of the table.
        f->CB_Inativos->setChecked(true);
        f->CB_Ativos->setChecked(ativos);
        f->CB_Inativos->setChecked(inativos);
        ultimaLinha = f->Query->lines().last();
        listados = codigos(*f->Query);
        f->B_Cancela->click();
    });
    QCOMPARE(prompter.texts(), mensagens);
    if (!mensagens.isEmpty())
        QCOMPARE(prompter.calls().at(0).icon, ui::Prompter::Icon::Information);
    QCOMPARE(ultimaLinha, linha);
    QCOMPARE(listados, almoxarifados(where));
}

// The first call ends with only Inativos ticked. The next Open then shows InformeSituacao once,
// comes up with Ativos ticked and Inativos unticked, and lists only active warehouses.
void tst_C_PesquisaGlobal5Report::inativosLeftTickedAsksOnceThenListsActiveRows()
{
    ui::ScriptedPrompter prompter;
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = SqlAlmoxarifadoOrigem;
    abre([&](TF_PesquisaGlobal5Report* f) {
        f->CB_Inativos->setChecked(true);
        f->CB_Ativos->setChecked(false);
        f->B_Cancela->click();
    });
    prompter.clear();
    QStringList listados;
    bool ativos = false;
    bool inativos = true;
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = SqlAlmoxarifadoOrigem;
    abre([&](TF_PesquisaGlobal5Report* f) {
        listados = codigos(*f->Query);
        ativos = f->CB_Ativos->isChecked();
        inativos = f->CB_Inativos->isChecked();
        f->B_Cancela->click();
    });
    QCOMPARE(prompter.texts(), QStringList{InformeSituacao});
    QVERIFY(ativos);
    QVERIFY(!inativos);
    QCOMPARE(listados, almoxarifados("ATIVO = 1"));
}

// A column caption holding ativo inside a longer word, here Nativos, also turns the active panel
// on. The query is then not active on opening and an exception is collected, yet the dialog is
// shown, and OK on it returns no value.
void tst_C_PesquisaGlobal5Report::atIvoInsideALongerWordSwitchesTheFilterOn()
{
    bool painelAtivo = false;
    bool ativa = true;
    bool aberta = false;
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql =
        "SELECT CODIGO_ALMOXARIFADO \"Código\", NOME \"Nativos\" FROM QORTA_MAT.V_ALMOXARIFADO";
    const auto lista = abre([&](TF_PesquisaGlobal5Report* f) {
        painelAtivo = f->Panel_Ativo->isVisible();
        ativa = f->Query->isActive();
        aberta = f->isVisible();
        f->B_OK->click();
    });
    QVERIFY(painelAtivo);
    QVERIFY(aberta);
    QVERIFY(!ativa);
    QVERIFY(!m_erros.isEmpty());
    QVERIFY(!lista.has_value());
}

// The word is upper-cased, its quote doubled and _ and % kept as wildcards, and Contendo wraps it
// in %. The statement stays at six lines because the filter line is replaced, not added. The
// action does not close the dialog: the single row found confirms and closes it.
void tst_C_PesquisaGlobal5Report::searchWordWithQuotePercentUnderscore()
{
    QString linhaFiltro;
    QStringList listados;
    int linhas = 0;
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = SqlAlmoxarifadoDestino;
    abre([&](TF_PesquisaGlobal5Report* f) {
        f->Word_Search->setText("zqx d_p%d'á");
        // The slot is invoked through ui::runGuarded, and m_erros must be empty afterwards.
        ui::runGuarded(f, [f] { f->B_LocalizarClick(); });
        linhaFiltro = f->Query->lines().at(4);
        linhas = f->Query->lineCount();
        listados = codigos(*f->Query);
    });
    QCOMPARE(linhaFiltro, QString("WHERE Upper(\"Nome\") LIKE '%ZQX D_P%D''Á%'"));
    QCOMPARE(linhas, 6);
    QCOMPARE(listados, QStringList{"990002"});
    QVERIFY(m_erros.isEmpty());
}

// A word left in the edit filters the list on opening without confirming; Localizar finding one
// row returns that row's code.
void tst_C_PesquisaGlobal5Report::searchFindingOneRowConfirms()
{
    // Shown with a word that matches one row: the dialog stays open on it.
    F_PesquisaGlobal5Report->Word_Search->setText("zqx central");
    bool abertaComUmaLinha = false;
    int linhasAoMostrar = 0;
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = SqlAlmoxarifadoOrigem;
    const auto lista = abre([&](TF_PesquisaGlobal5Report* f) {
        abertaComUmaLinha = f->isVisible();
        linhasAoMostrar = f->Query->recordCount();
        // A later search that finds one row confirms with it.
        f->Word_Search->setText("zqx depósito");
        ui::runGuarded(f, [f] { f->B_LocalizarClick(); });
    });
    QVERIFY(abertaComUmaLinha);
    QCOMPARE(linhasAoMostrar, 1);
    QVERIFY(lista.has_value());
    QCOMPARE(*lista, QStringList{"990002"});
}

void tst_C_PesquisaGlobal5Report::notConfirming_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancela") << "cancela";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
    QTest::newRow("OK on an empty result") << "empty";
    QTest::newRow("OK on an empty multi-selection") << "empty multi";
}

// Each of the five ways out without a chosen row, OK with nothing found or nothing ticked
// included, makes Open return no value, hides the dialog and closes the query.
void tst_C_PesquisaGlobal5Report::notConfirming()
{
    QFETCH(QString, how);
    // The empty multi-selection needs the SEL statement and the multi-selection switch; the other
    // cases use the origin warehouses.
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql =
        how == "empty multi" ? SqlSelecao : SqlAlmoxarifadoOrigem;
    F_PesquisaGlobal5Report->parametrosPesquisa.utilizaMultiplasSelecao = how == "empty multi";
    const auto lista = abre([&](TF_PesquisaGlobal5Report* f) {
        if (how == "cancela") {
            f->B_Cancela->click();
        } else if (how == "esc") {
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
            ui::runGuarded(f, [f] { f->B_LocalizarClick(); });
            f->B_OK->click();
        }
    });
    QVERIFY(!lista.has_value());
    QVERIFY(!F_PesquisaGlobal5Report->isVisible());
    QVERIFY(!F_PesquisaGlobal5Report->Query->isActive());
}

// A statement that fails ends Open before the dialog is shown; a result column holding NULL lets
// it show, and confirming a row still yields no value.
void tst_C_PesquisaGlobal5Report::failuresInOpenEndLikeACancel_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("mostrada");
    QTest::newRow("statement that fails") << "SELECT NAO_EXISTE FROM QORTA_MAT.ALMOXARIFADO" << false;
    QTest::newRow("null result value")
        << "SELECT NULL \"Código\", NOME \"Nome\" FROM QORTA_MAT.V_ALMOXARIFADO WHERE NOME LIKE 'ZQX C%'"
        << true;
}

// Neither failure prompts or reaches the exception handler. Both leave parametrosPesquisa reset,
// with Sql empty and Style back at pgWordSearch, so a failed call does not carry its parameters
// into the next.
void tst_C_PesquisaGlobal5Report::failuresInOpenEndLikeACancel()
{
    QFETCH(QString, sql);
    QFETCH(bool, mostrada);
    ui::ScriptedPrompter prompter;
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = sql;
    F_PesquisaGlobal5Report->parametrosPesquisa.Style = pgSingle;
    bool foiMostrada = false;
    ui::onNextModal([&](QDialog* d) {
        foiMostrada = true;
        // OK and then accept, so the modal loop ends even when the OK click does not close the
        // dialog.
        F_PesquisaGlobal5Report->B_OK->click();
        d->accept();
    });
    const auto lista = F_PesquisaGlobal5Report->Open();
    QVERIFY(!lista.has_value());
    QCOMPARE(foiMostrada, mostrada);
    QVERIFY(prompter.texts().isEmpty());
    QVERIFY(m_erros.isEmpty());
    QCOMPARE(F_PesquisaGlobal5Report->parametrosPesquisa.Sql, QString());
    QCOMPARE(F_PesquisaGlobal5Report->parametrosPesquisa.Style, pgWordSearch);
    // When the dialog is not shown the queued action is left pending, so it is dropped here.
    ui::clearModalActions();
}

void tst_C_PesquisaGlobal5Report::parametersAreBackAtTheirDefaultsAfterEveryCall_data()
{
    QTest::addColumn<bool>("confirma");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

// Confirmed or cancelled, Open puts every field of parametrosPesquisa back at the values of a
// default-constructed TParametrosPesquisa. Those defaults are 1, 2 and 3 for result, column and
// operator. With ResultField 2 the confirmed selection returns the Nome values of the two listed
// rows, all ticked.
void tst_C_PesquisaGlobal5Report::parametersAreBackAtTheirDefaultsAfterEveryCall()
{
    QFETCH(bool, confirma);
    TParametrosPesquisa& p = F_PesquisaGlobal5Report->parametrosPesquisa;
    p.Sql = SqlSelecaoAtivo;
    p.ResultField = 2;
    p.DefaultField = 1;
    p.DefaultOperator = 1;
    p.nomeCampoAtivo = "ATIVO";
    p.Style = pgSingle;
    p.utilizaMultiplasSelecao = true;
    const auto primeira = abre([&](TF_PesquisaGlobal5Report* f) {
        // Ticks every listed row before confirming or cancelling.
        ui::runGuarded(f, [f] { f->B_SelecionarTodosClick(); });
        confirma ? f->B_OK->click() : f->B_Cancela->click();
    });
    QCOMPARE(primeira.has_value(), confirma);
    if (confirma)
        QCOMPARE(*primeira, (QStringList{"ZQX Central", "ZQX Depósito d'água"}));

    const TParametrosPesquisa padrao;
    QCOMPARE(p.Sql, QString());
    QCOMPARE(p.ResultField, padrao.ResultField);
    QCOMPARE(p.DefaultField, padrao.DefaultField);
    QCOMPARE(p.DefaultOperator, padrao.DefaultOperator);
    QCOMPARE(p.nomeCampoAtivo, QString());
    QCOMPARE(p.Style, pgWordSearch);
    QVERIFY(!p.utilizaMultiplasSelecao);
    QCOMPARE(padrao.ResultField.toInt(), 1);
    QCOMPARE(padrao.DefaultField.toInt(), 2);
    QCOMPARE(padrao.DefaultOperator.toInt(), 3);

    // A second call that sets only the statement runs with every other default.
    p.Sql = SqlAlmoxarifadoDestino;
    QString coluna;
    QString operador;
    bool selecao = true;
    const auto segunda = abre([&](TF_PesquisaGlobal5Report* f) {
        coluna = f->ComboBox1->currentText();
        operador = f->ComboBox2->currentText();
        selecao = f->Panel_Selecao->isVisible();
        QVERIFY(f->Query->locate("Código", 990001));
        f->B_OK->click();
    });
    // The defaults 2 and 3 select Nome and Contendo.
    QCOMPARE(coluna, QString("Nome"));
    QCOMPARE(operador, QString("Contendo"));
    QVERIFY(!selecao);
    QCOMPARE(segunda.value_or(QStringList{}), QStringList{"990001"});
}

void tst_C_PesquisaGlobal5Report::multiSelection_data()
{
    QTest::addColumn<QStringList>("acoes");
    QTest::addColumn<QStringList>("esperado");
    QTest::newRow("none ticked") << QStringList{} << QStringList{};
    QTest::newRow("select all") << QStringList{"todos"} << QStringList{"990001", "990002", "990003"};
    QTest::newRow("select all, untick all") << QStringList{"todos", "nenhum"} << QStringList{};
    QTest::newRow("invert") << QStringList{"inverte"} << QStringList{"990001", "990002", "990003"};
    QTest::newRow("tick one, invert") << QStringList{"990002", "inverte"} << QStringList{"990001", "990003"};
    QTest::newRow("tick two") << QStringList{"990003", "990001"} << QStringList{"990001", "990003"};
}

void tst_C_PesquisaGlobal5Report::multiSelection()
{
    QFETCH(QStringList, acoes);
    QFETCH(QStringList, esperado);
    TParametrosPesquisa& p = F_PesquisaGlobal5Report->parametrosPesquisa;
    p.Sql = SqlSelecao;
    p.utilizaMultiplasSelecao = true;
    p.DefaultField = 2;
    bool painel = false;
    QStringList colunas;
    QString coluna;
    int atualAntes = 0;
    int atualDepois = 0;
    const auto lista = abre([&](TF_PesquisaGlobal5Report* f) {
        painel = f->Panel_Selecao->isVisible();
        colunas = colunasVisiveis(f);
        coluna = f->ComboBox1->currentText();
        db::Query& q = *f->Query;
        // The cursor is set on the last row before the actions and compared after. Each explicit
        // tick returns to the last row, so only the buttons could move it.
        q.last();
        atualAntes = q.recNo();
        for (const QString& acao : acoes) {
            if (acao == "todos") {
                f->B_SelecionarTodos->click();
            } else if (acao == "nenhum") {
                f->B_DesmarcarTodos->click();
            } else if (acao == "inverte") {
                f->B_InverterSelecao->click();
            } else {
                QVERIFY(q.locate("Código", acao.toInt()));
                q.edit();
                q.fieldByName("SEL").setValue(1);
                q.post();
                q.last();
            }
        }
        atualDepois = q.recNo();
        f->B_OK->click();
    });
    QVERIFY(painel);
    // The selection column has no caption; the filter list holds the data columns only.
    QCOMPARE(colunas, (QStringList{" ", "Código", "Nome"}));
    QCOMPARE(coluna, QString("Nome"));
    QCOMPARE(atualDepois, atualAntes);
    QVERIFY(lista.has_value());
    QStringList valores = *lista;
    valores.sort();
    QCOMPARE(valores, esperado);
}

// With a single row listed, OK returns it even though its SEL is still 0.
void tst_C_PesquisaGlobal5Report::multiSelectionWithOneRowReturnsItUnticked()
{
    TParametrosPesquisa& p = F_PesquisaGlobal5Report->parametrosPesquisa;
    p.Sql = SqlSelecao + " AND CODIGO_ALMOXARIFADO = 990003";
    p.utilizaMultiplasSelecao = true;
    int marcada = -1;
    const auto lista = abre([&](TF_PesquisaGlobal5Report* f) {
        marcada = f->Query->fieldByName("SEL").asInteger();
        f->B_OK->click();
    });
    QCOMPARE(marcada, 0);
    QCOMPARE(lista.value_or(QStringList{"nada"}), QStringList{"990003"});
}

// In multi-selection a double click ticks the current row and confirms, returning only that row.
void tst_C_PesquisaGlobal5Report::doubleClickTicksAndConfirms()
{
    TParametrosPesquisa& p = F_PesquisaGlobal5Report->parametrosPesquisa;
    p.Sql = SqlSelecao;
    p.utilizaMultiplasSelecao = true;
    const auto lista = abre([&](TF_PesquisaGlobal5Report* f) {
        QVERIFY(f->Query->locate("Código", 990002));
        f->DBGrid1DblClick();
    });
    QCOMPARE(lista.value_or(QStringList{}), QStringList{"990002"});
    // Ticks are never written to the database.
    QVERIFY(m_erros.isEmpty());
}

// A left click in the tick column toggles SEL of the clicked row, and a click in a data column
// does not. The marks trace: row 1 ticked (1), row 2 clicked in a data column (0), row 1 unticked
// (0), row 2 ticked (1), so one row is returned. The tick cell draws as a checked indicator with
// no text.
void tst_C_PesquisaGlobal5Report::clickInTheSelectionColumnTicksTheRow()
{
    TParametrosPesquisa& p = F_PesquisaGlobal5Report->parametrosPesquisa;
    p.Sql = SqlSelecao;
    p.utilizaMultiplasSelecao = true;
    QList<int> marcas;
    Qt::CheckState desenhada = Qt::Unchecked;
    bool semTexto = false;
    const auto lista = abre([&](TF_PesquisaGlobal5Report* f) {
        db::Query& q = *f->Query;
        const auto clica = [f](int linha, int coluna) {
            const QRect celula = f->DBGrid1->visualRect(f->DBGrid1->model()->index(linha, coluna));
            QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, celula.center());
        };
        const auto selDaLinha = [&q](int linha) {
            return q.valueAt(linha, q.fieldByName("SEL").index()).toInt();
        };
        clica(1, 0);
        marcas << selDaLinha(1);
        QStyleOptionViewItem opcao;
        // Fills opcao for row 1, column 0, so the test can read the drawn check state and text.
        f->DBGrid1DrawColumnCell(1, 0, opcao);
        desenhada = opcao.checkState;
        semTexto = opcao.text.isEmpty() && (opcao.features & QStyleOptionViewItem::HasCheckIndicator);
        clica(2, 1); // a data column ticks nothing
        marcas << selDaLinha(2);
        clica(1, 0);
        marcas << selDaLinha(1);
        clica(2, 0);
        marcas << selDaLinha(2);
        f->B_OK->click();
    });
    QCOMPARE(marcas, (QList<int>{1, 0, 0, 1}));
    QCOMPARE(desenhada, Qt::Checked);
    QVERIFY(semTexto);
    QCOMPARE(lista.value_or(QStringList{}).size(), 1);
}

// With Inativos also ticked all three warehouses are listed. The current row, 990001 after the
// locate, draws white on the selection colour, the active 990002 black and the inactive 990003
// red.
void tst_C_PesquisaGlobal5Report::rowColoursFollowTheActiveFlag()
{
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql =
        SqlAlmoxarifadoOrigem + " WHERE CODIGO_ALMOXARIFADO IN (990001, 990002, 990003)";
    QColor atual;
    QColor fundoAtual;
    QColor ativa;
    QColor inativa;
    QColor semFiltro;
    abre([&](TF_PesquisaGlobal5Report* f) {
        f->CB_Inativos->setChecked(true);
        db::Query& q = *f->Query;
        QVERIFY(q.locate("Código", 990001));
        // Scans rows from 0 until Código equals codigo, then draws column 1 of that row and
        // returns its text colour, and its background when fundo is given.
        const auto corDe = [&](int codigo, QColor* fundo = nullptr) {
            int linha = 0;
            while (q.valueAt(linha, q.fieldByName("Código").index()).toInt() != codigo)
                ++linha;
            QStyleOptionViewItem opcao;
            f->DBGrid1DrawColumnCell(linha, 1, opcao);
            if (fundo)
                *fundo = opcao.backgroundBrush.color();
            return opcao.palette.color(QPalette::Text);
        };
        atual = corDe(990001, &fundoAtual);
        ativa = corDe(990002);
        inativa = corDe(990003);
        f->B_Cancela->click();
    });
    // A statement without an active flag draws every row in black.
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = SqlSelecao;
    abre([&](TF_PesquisaGlobal5Report* f) {
        // Moving to the last row takes the cursor off row 0, so row 0 is drawn as a row that is
        // not current.
        f->Query->last();
        QStyleOptionViewItem opcao;
        f->DBGrid1DrawColumnCell(0, 1, opcao);
        semFiltro = opcao.palette.color(QPalette::Text);
        f->B_Cancela->click();
    });
    QCOMPARE(atual, QColor(Qt::white));
    QCOMPARE(fundoAtual, QColor(10, 36, 106));
    QCOMPARE(ativa, QColor(Qt::black));
    QCOMPARE(inativa, QColor(Qt::red));
    QCOMPARE(semFiltro, QColor(Qt::black));
}

// Grid and filter columns are rebuilt from each call's statement: two after the destination
// statement, then all eleven of the next, with none left hidden by the earlier call.
void tst_C_PesquisaGlobal5Report::columnsFollowTheStatementOfEachCall()
{
    TParametrosPesquisa& p = F_PesquisaGlobal5Report->parametrosPesquisa;
    p.Sql = SqlAlmoxarifadoDestino;
    QStringList primeira;
    abre([&](TF_PesquisaGlobal5Report* f) {
        primeira = colunasVisiveis(f);
        f->B_Cancela->click();
    });
    // More than nine data columns, after a call with two: every one of them is shown.
    p.Sql = "SELECT CODIGO_ALMOXARIFADO \"Código\", NOME \"Nome\", CODIGO_EMPRESA C3, TERCEIROS C4, "
            "1 C5, 2 C6, 3 C7, 4 C8, 5 C9, 6 C10, 7 C11 FROM QORTA_MAT.V_ALMOXARIFADO";
    QStringList segunda;
    QStringList filtro;
    const auto lista = abre([&](TF_PesquisaGlobal5Report* f) {
        segunda = colunasVisiveis(f);
        for (int i = 0; i < f->ComboBox1->count(); ++i)
            filtro << f->ComboBox1->itemText(i);
        QVERIFY(f->Query->locate("Código", 990001));
        f->B_OK->click();
    });
    QCOMPARE(primeira, (QStringList{"Código", "Nome"}));
    const QStringList todas{"Código", "Nome", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "C11"};
    QCOMPARE(segunda, todas);
    QCOMPARE(filtro, todas);
    QCOMPARE(lista.value_or(QStringList{}), QStringList{"990001"});
}

// Ticks written to SEL survive minimising and restoring the window, and OK returns the two ticked
// codes with no exception collected.
void tst_C_PesquisaGlobal5Report::ticksSurviveARestore()
{
    TParametrosPesquisa& p = F_PesquisaGlobal5Report->parametrosPesquisa;
    p.Sql = SqlSelecao;
    p.utilizaMultiplasSelecao = true;
    p.DefaultField = 2;
    bool restaurou = false;
    const auto lista = abre([&](TF_PesquisaGlobal5Report* f) {
        db::Query& q = *f->Query;
        for (int codigo : {990001, 990003}) {
            QVERIFY(q.locate("Código", codigo));
            q.edit();
            q.fieldByName("SEL").setValue(1);
            q.post();
        }
        restaurou = testsupport::minimiseAndRestore(f);
        f->B_OK->click();
    });
    QVERIFY(restaurou);
    QVERIFY(lista.has_value());
    QStringList valores = *lista;
    valores.sort();
    QCOMPARE(valores, (QStringList{"990001", "990003"}));
    QCOMPARE(m_erros, QStringList());
}

// Creates the application object and runs each private slot between init and cleanup.
QTEST_MAIN(tst_C_PesquisaGlobal5Report)
#include "tst_C_PesquisaGlobal5Report.moc"
