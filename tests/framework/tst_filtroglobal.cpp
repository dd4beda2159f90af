/*
 * Tests the filter dialog TF_FiltroGlobal and its base TFilter against a live database query. Each
 * test opens a query over a fixed statement with one parameter, gives its text to a fresh dialog,
 * and then either calls Filtro hidden (second argument true) or shown through runShown. In shown
 * mode, runShown queues a modal action that drives the widgets and closes the dialog. Most tests
 * create a ScriptedPrompter, which supplies queued answers to input and message boxes and records
 * every prompt so it can be checked afterwards. The checks cover the assembled statement and its
 * test run on Query1, value formatting by field type, the operator buttons and the ordering lists.
 */
#include "framework/C_FiltroGlobal.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "support/LibrarySession.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// The list screen's statement: aliases, a join and a parameter, as the filter finds them.
const QString BaseSql =
    QStringLiteral("SELECT T.ID_TRANSFERENCIA, T.DATA, T.SITUACAO, A.NOME NOME_ALMOXARIFADO\r\n"
                   "  FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.ALMOXARIFADO A\r\n"
                   " WHERE A.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO\r\n"
                   "   AND A.CODIGO_EMPRESA = :EMPRESA\r\n");
// Every expected statement starts with the base statement wrapped as a derived table aliased X.
// Where and order clauses follow it, so criteria must name the outer column names; inner aliases
// such as T are not visible there.
const QString Head = QStringLiteral("SELECT * FROM ( ") + BaseSql + QStringLiteral(") X");
// Only the fixed start of the error prompt, using \r as separator. The database's own message
// follows it, so the tests check startsWith and a greater length rather than equality.
const QString ErroNoFiltro =
    QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r");

// Returns the item texts in display order, so comparisons also check order, for example the
// alphabetical field list.
QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Needs exactly one exact match. On failure QVERIFY2 marks the test failed but only returns from
// this helper, so the calling test carries on.
void select(QListWidget* list, const QString& name)
{
    const auto found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(name));
    list->setCurrentItem(found.first());
}

// Clicks once before the double click so the item is current when the double-click event arrives.
void doubleClick(QListWidget* list, const QString& name)
{
    const auto found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(name));
    // visualItemRect is in viewport coordinates, which is why both events are sent to the viewport
    // and not to the list itself.
    const QPoint at = list->visualItemRect(found.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a _data partner runs once per row that the
// partner adds.
class tst_FiltroGlobal : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every test slot, once per data row, so each run
    // gets a new session, query and dialog.
    void init();
    void cleanup();

    void filterBase();
    void layout();
    void statements_data();
    void statements();
    void filteredStatementRunsWithTheCapturedParameters();
    void failingCriterion_data();
    void failingCriterion();
    void failingCriterionInHiddenModeAborts();
    void okReturnsTheStatement();
    void cancelReturnsTheDatasetsOwnStatement_data();
    void cancelReturnsTheDatasetsOwnStatement();
    void operatorButtons_data();
    void operatorButtons();
    void operatorWithoutField_data();
    void operatorWithoutField();
    void patternWithoutFieldRaises();
    void formataValor_data();
    void formataValor();
    void invalidFirstDateEndsThePeriod();
    void limparRestaurar();
    void orderingTab();
    void orderingListLeavesChosenFieldsOut();
    void closedDatasetStillListsItsColumns();

private:
    // Runs Filtro shown; action acts on the dialog while it is open and closes it.
    QString runShown(const std::function<void(TF_FiltroGlobal&)>& action);

    // The declaration order makes the implicit destruction order (dialog, then query, then
    // session) match the explicit resets in cleanup.
    std::unique_ptr<LibrarySession> m_session;
    std::unique_ptr<db::Query> m_query;
    std::unique_ptr<TF_FiltroGlobal> m_filtro;
};

// The query is opened with EMPRESA set before the dialog exists. SQL_MAINTABLE receives a copy of
// the text, so lines added to m_query later do not change the expected Head.
void tst_FiltroGlobal::init()
{
    m_session = std::make_unique<LibrarySession>();
    m_query = std::make_unique<db::Query>();
    m_query->setDatabaseName(QStringLiteral("Data_Base"));
    m_query->setText(BaseSql);
    // Setting the value as a float also gives the parameter the Float type, which
    // filteredStatementRunsWithTheCapturedParameters expects to be copied.
    m_query->paramByName(QStringLiteral("EMPRESA")).setAsFloat(1);
    m_query->open();
    m_filtro = std::make_unique<TF_FiltroGlobal>();
    m_filtro->SQL_MAINTABLE = m_query->text();
}

// Clears queued modal actions first, so an action left over by a failed test cannot act on the
// next test's dialog.
void tst_FiltroGlobal::cleanup()
{
    ui::clearModalActions();
    m_filtro.reset();
    m_query.reset();
    m_session.reset();
}

// onNextModal stores the action to run once the next modal dialog is open. Filtro with false then
// shows the dialog modally and returns only after it closes.
QString tst_FiltroGlobal::runShown(const std::function<void(TF_FiltroGlobal&)>& action)
{
    TF_FiltroGlobal* filtro = m_filtro.get();
    // Captures the raw dialog pointer and a copy of the action. The dialog is owned by m_filtro,
    // which lives past this call.
    ui::onNextModal([filtro, action](QDialog*) {
        action(*filtro);
        // A failed check inside the action must not leave the dialog waiting.
        if (filtro->isVisible())
            filtro->reject();
    });
    // Returns the filtered statement after OK, or the dataset's own text after any cancel.
    const QString result = m_filtro->Filtro(m_query.get(), false);
    // QCOMPARE expands to a plain return on failure, which cannot compile in a function returning
    // QString. The lambda called at once gives it a void context. The check proves the queued
    // action was used up.
    [&] { QCOMPARE(ui::pendingModalActions(), 0); }();
    return result;
}

// TFilter is shown non-modally with show(), so each click acts at once and its effect on
// visibility can be checked right after.
void tst_FiltroGlobal::filterBase()
{
    TFilter base;
    QCOMPARE(base.windowTitle(), QStringLiteral("Filter"));
    QCOMPARE(base.size(), QSize(356, 148));
    QCOMPARE(base.B_OK->text(), QStringLiteral("&OK"));
    QCOMPARE(base.B_Cancela->text(), QStringLiteral("&Cancela"));
    QCOMPARE(base.B_OK->size(), QSize(76, 25));
    // The dialog is shown again before each button, because each click hides it.
    for (QToolButton* button : {base.B_OK, base.B_Cancela}) {
        base.show();
        QVERIFY(base.isVisible());
        button->click();
        QVERIFY(!base.isVisible());
    }
}

// The tab is set to Classificação beforehand to prove that showing the dialog returns it to the
// first tab.
void tst_FiltroGlobal::layout()
{
    QCOMPARE(m_filtro->windowTitle(), QStringLiteral("Filtro"));
    QCOMPARE(m_filtro->size(), QSize(477, 348));
    QCOMPARE(m_filtro->PageControl1->tabText(0), QStringLiteral("Critério de Seleção"));
    QCOMPARE(m_filtro->PageControl1->tabText(1), QStringLiteral("Classificação"));
    m_filtro->PageControl1->setCurrentIndex(1);
    runShown([](TF_FiltroGlobal& f) {
        QCOMPARE(f.PageControl1->currentIndex(), 0);
        f.B_Cancela->click();
    });
    // The field list is sorted by name, not by select order. The statement selects
    // ID_TRANSFERENCIA, DATA, SITUACAO, NOME_ALMOXARIFADO, yet DATA comes first.
    QCOMPARE(itemsOf(m_filtro->ListFieldWhere),
             (QStringList{"DATA", "ID_TRANSFERENCIA", "NOME_ALMOXARIFADO", "SITUACAO"}));
    // With no ordering chosen, the ordering list holds the same fields as the criterion list.
    QCOMPARE(itemsOf(m_filtro->ListFieldOrder), itemsOf(m_filtro->ListFieldWhere));
}

// result is what Filtro returns; test is the statement Query1 ran. test always carries "1 = 0", so
// the test run checks the statement without fetching rows.
void tst_FiltroGlobal::statements_data()
{
    QTest::addColumn<QString>("criterio");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("ordenacao");
    QTest::addColumn<QString>("result"); // after the head
    QTest::addColumn<QString>("test");   // after the head

    // The order clause is a comment marker followed by a lowercase "order by".
    const QString order = QStringLiteral("/* Clausula ORDER BY */ order by ");
    // With nothing given, no where clause is added to the result, but the test run still gets "
    // where 1 = 0".
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << ""
                             << " where 1 = 0";
    // Whitespace-only criterion and extra condition count as empty.
    QTest::newRow("blank criterion") << " \n\t"
                                     << "  "
                                     << ""
                                     << ""
                                     << " where 1 = 0";
    QTest::newRow("criterion") << "\"SITUACAO\" = 'P'"
                               << ""
                               << ""
                               << " where (\"SITUACAO\" = 'P')"
                               << " where (\"SITUACAO\" = 'P') and 1 = 0";
    // The criterion is wrapped in parentheses but not trimmed. Leading blanks, the line break and
    // the trailing blank all stay inside.
    QTest::newRow("criterion kept as typed inside")
        << "  \"SITUACAO\" = 'P'\n OR \"SITUACAO\" = 'E' "
        << ""
        << ""
        << " where (  \"SITUACAO\" = 'P'\n OR \"SITUACAO\" = 'E' )"
        << " where (  \"SITUACAO\" = 'P'\n OR \"SITUACAO\" = 'E' ) and 1 = 0";
    QTest::newRow("extra condition alone") << ""
                                           << "\"ID_TRANSFERENCIA\" > 0"
                                           << ""
                                           << " where (\"ID_TRANSFERENCIA\" > 0)"
                                           << " where (\"ID_TRANSFERENCIA\" > 0) and 1 = 0";
    // Criterion and extra condition are each parenthesised and joined by an uppercase AND. The
    // test run adds a lowercase "and 1 = 0".
    QTest::newRow("criterion and extra condition")
        << "\"SITUACAO\" = 'P'"
        << "\"ID_TRANSFERENCIA\" > 0"
        << ""
        << " where (\"SITUACAO\" = 'P') AND (\"ID_TRANSFERENCIA\" > 0)"
        << " where (\"SITUACAO\" = 'P') AND (\"ID_TRANSFERENCIA\" > 0) and 1 = 0";
    // A quoted item with " desc" inside the quotes is rewritten: "DATA desc" becomes "DATA" desc.
    // The unquoted ID_TRANSFERENCIA passes as is.
    QTest::newRow("ordering") << ""
                              << ""
                              << "ID_TRANSFERENCIA,\"DATA desc\"" << order + "ID_TRANSFERENCIA,\"DATA\" desc"
                              << " where 1 = 0" + order + "ID_TRANSFERENCIA,\"DATA\" desc";
    // A quoted name without a direction loses its quotes: "SITUACAO" becomes SITUACAO.
    QTest::newRow("title sort memory") << ""
                                       << ""
                                       << "\"SITUACAO\"" << order + "SITUACAO"
                                       << " where 1 = 0" + order + "SITUACAO";
    QTest::newRow("everything") << "\"SITUACAO\" <> 'C'"
                                << "\"ID_TRANSFERENCIA\" > 0"
                                << "\"DATA desc\""
                                << " where (\"SITUACAO\" <> 'C') AND (\"ID_TRANSFERENCIA\" > 0)" + order +
                                       "\"DATA\" desc"
                                << " where (\"SITUACAO\" <> 'C') AND (\"ID_TRANSFERENCIA\" > 0) and 1 = 0" +
                                       order + "\"DATA\" desc";
}

// Runs hidden, so no dialog opens and no modal action is needed.
void tst_FiltroGlobal::statements()
{
    QFETCH(QString, criterio);
    QFETCH(QString, extra);
    QFETCH(QString, ordenacao);
    QFETCH(QString, result);
    QFETCH(QString, test);
    ui::ScriptedPrompter prompter;
    m_filtro->MemoWhere->setPlainText(criterio);
    m_filtro->CONDICAO_EXTRA = extra;
    m_filtro->SetClassificacao(ordenacao);

    // The return value and ResultCommand are expected to be the same string.
    QCOMPARE(m_filtro->Filtro(m_query.get(), true), Head + result);
    QCOMPARE(m_filtro->ResultCommand, Head + result);
    // The criterion's own line breaks split the statement into more lines.
    QCOMPARE(m_filtro->Query1->lines().join(u'\n'),
             QString(Head + test).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The test run leaves Query1 closed.
    QVERIFY(!m_filtro->Query1->isActive());
    // A passing test run shows no prompt.
    QCOMPARE(prompter.calls().size(), 0);
    // Building the statement leaves both the memo and CONDICAO_EXTRA as they were.
    QCOMPARE(m_filtro->MemoWhere->toPlainText(), criterio);
    QCOMPARE(m_filtro->CONDICAO_EXTRA, extra);
}

// Filtro copies the dataset's parameters into ParametersValues. Each row holds value, name and
// type at the indexes ParamValue, ParamName and ParamDataType.
void tst_FiltroGlobal::filteredStatementRunsWithTheCapturedParameters()
{
    ui::ScriptedPrompter prompter;
    m_filtro->MemoWhere->setPlainText(QStringLiteral("\"SITUACAO\" IN ('P', 'E')"));
    m_filtro->SetClassificacao(QStringLiteral("\"ID_TRANSFERENCIA desc\""));
    const QString statement = m_filtro->Filtro(m_query.get(), true);

    QCOMPARE(m_filtro->ParametersCount, 1);
    QCOMPARE(m_filtro->ParametersValues.size(), 1);
    const TF_FiltroGlobal::ParameterRow& row = m_filtro->ParametersValues.first();
    QCOMPARE(row[TF_FiltroGlobal::ParamValue].toDouble(), 1.0);
    QCOMPARE(row[TF_FiltroGlobal::ParamName].toString(), QStringLiteral("EMPRESA"));
    QCOMPARE(row[TF_FiltroGlobal::ParamDataType].toInt(), int(db::FieldType::Float));
    // The test run carried the value and the type over.
    QCOMPARE(m_filtro->Query1->paramByName(QStringLiteral("EMPRESA")).value().toDouble(), 1.0);
    QCOMPARE(m_filtro->Query1->paramByName(QStringLiteral("EMPRESA")).dataType(), db::FieldType::Float);

    // The list screen then runs the statement with the same parameters.
    db::Query filtered;
    filtered.setDatabaseName(QStringLiteral("Data_Base"));
    filtered.setText(statement);
    filtered.paramByName(QStringLiteral("EMPRESA")).setDataType(db::FieldType::Float);
    filtered.paramByName(QStringLiteral("EMPRESA")).setValue(1);
    filtered.open();
    const QList<QVariantList> expected =
        rows(m_session->db(),
             QStringLiteral("SELECT T.ID_TRANSFERENCIA FROM QORTA_MAT.TRANSFERENCIA T, "
                            "QORTA_MAT.ALMOXARIFADO A WHERE A.CODIGO_ALMOXARIFADO = "
                            "T.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = 1 AND T.SITUACAO IN ('P', "
                            "'E') ORDER BY T.ID_TRANSFERENCIA DESC"));
    // More than one row is needed, or the descending order would go unchecked.
    QVERIFY(expected.size() > 1);
    QList<QVariantList> got;
    for (; !filtered.eof(); filtered.next())
        got << QVariantList{filtered.fieldByName(QStringLiteral("ID_TRANSFERENCIA")).asInteger()};
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(got[i].first().toInt(), expected[i].first().toInt());
}

// The third row fails because T is an alias inside the derived table and cannot be used after it.
void tst_FiltroGlobal::failingCriterion_data()
{
    QTest::addColumn<QString>("criterio");
    QTest::newRow("unknown column") << "NAO_EXISTE = 1";
    QTest::newRow("syntax error") << "\"SITUACAO\" = = 'P'";
    QTest::newRow("column of the inner statement") << "T.SITUACAO = 'P'";
}

// In shown mode a bad criterion does not close the dialog on OK. Exactly one error box with an Ok
// button appears, and cancelling afterwards returns the dataset's text.
void tst_FiltroGlobal::failingCriterion()
{
    QFETCH(QString, criterio);
    ui::ScriptedPrompter prompter;
    const QString result = runShown([&](TF_FiltroGlobal& f) {
        f.MemoWhere->setPlainText(criterio);
        f.B_OK->click();
        QVERIFY(f.isVisible()); // stays open for a correction
        QCOMPARE(f.MemoWhere->toPlainText(), criterio);
        f.B_Cancela->click();
    });
    QCOMPARE(result, m_query->text());
    QCOMPARE(prompter.calls().size(), 1);
    const ui::ScriptedPrompter::Call& call = prompter.calls().first();
    QCOMPARE(call.icon, ui::Prompter::Icon::Error);
    QCOMPARE(call.buttons, ui::Prompter::Buttons::Ok);
    QVERIFY2(call.text.startsWith(ErroNoFiltro), qPrintable(call.text));
    QVERIFY2(call.text.size() > ErroNoFiltro.size(), "the database's text follows");
}

// In hidden mode there is no dialog in which to correct the criterion. The error is shown once and
// then ui::Abort is thrown. Here the extra condition carries the fault.
void tst_FiltroGlobal::failingCriterionInHiddenModeAborts()
{
    ui::ScriptedPrompter prompter;
    m_filtro->CONDICAO_EXTRA = QStringLiteral("NAO_EXISTE = 1");
    QVERIFY_THROWS_EXCEPTION(ui::Abort, m_filtro->Filtro(m_query.get(), true));
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY(prompter.texts().first().startsWith(ErroNoFiltro));
}

void tst_FiltroGlobal::okReturnsTheStatement()
{
    ui::ScriptedPrompter prompter;
    int dialogResult = -1;
    // finished reports the dialog's result code, which must be Accepted after a successful OK.
    connect(m_filtro.get(), &QDialog::finished, this, [&](int r) { dialogResult = r; });
    const QString result = runShown([](TF_FiltroGlobal& f) {
        f.MemoWhere->setPlainText(QStringLiteral("\"SITUACAO\" = 'E'"));
        f.B_OK->click();
    });
    QCOMPARE(result, Head + QStringLiteral(" where (\"SITUACAO\" = 'E')"));
    QCOMPARE(dialogResult, int(QDialog::Accepted));
    QCOMPARE(prompter.calls().size(), 0);
}

void tst_FiltroGlobal::cancelReturnsTheDatasetsOwnStatement_data()
{
    // how picks the way of closing: 0 the Cancela button, 1 close(), 2 the Escape key.
    QTest::addColumn<int>("how");
    QTest::newRow("cancel button") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("escape") << 2;
}

void tst_FiltroGlobal::cancelReturnsTheDatasetsOwnStatement()
{
    QFETCH(int, how);
    ui::ScriptedPrompter prompter;
    // The dataset's statement as a title sort left it, not the base statement.
    m_query->addLine(QStringLiteral("/* Clausula ORDER BY */"));
    // Each added line ends in CRLF, as the endsWith check below relies on.
    m_query->addLine(QStringLiteral("ORDER BY \"DATA\""));
    const QString result = runShown([how](TF_FiltroGlobal& f) {
        f.MemoWhere->setPlainText(QStringLiteral("\"SITUACAO\" = 'E'"));
        if (how == 0)
            f.B_Cancela->click();
        else if (how == 1)
            f.close();
        else
            QTest::keyClick(&f, Qt::Key_Escape);
    });
    // The criterion typed in the memo is dropped. The result is the dataset's current text,
    // including its order clause, not the Head-based base.
    QCOMPARE(result, m_query->text());
    QVERIFY(result.endsWith(QStringLiteral("ORDER BY \"DATA\"\r\n")));
    QCOMPARE(prompter.calls().size(), 0);
}

void tst_FiltroGlobal::operatorButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    // Each entry answers one input box; a null QString is turned into Cancel by operatorButtons.
    QTest::addColumn<QStringList>("answers"); // input boxes, in order; a null string cancels
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("appended");

    QTest::newRow("=") << "B_Igual"
                       << "ID_TRANSFERENCIA" << QStringList{"10"} << QStringList{"Valor igual a"}
                       << " \"ID_TRANSFERENCIA\" = 10";
    QTest::newRow("<>") << "B_Diferente"
                        << "SITUACAO" << QStringList{"P"} << QStringList{"Diferente de"}
                        << " \"SITUACAO\" <> 'P'";
    // A decimal comma in a number becomes a point: -2,5 gives -2.5.
    QTest::newRow("<") << "B_Menor"
                       << "ID_TRANSFERENCIA" << QStringList{"-2,5"} << QStringList{"Menor que"}
                       << " \"ID_TRANSFERENCIA\" < -2.5";
    // A date is padded to DD/MM/YYYY inside TO_DATE: 1/2/2024 gives '01/02/2024'.
    QTest::newRow(">") << "B_Maior"
                       << "DATA" << QStringList{"1/2/2024"} << QStringList{"Maior que"}
                       << " \"DATA\" > TO_DATE('01/02/2024', 'DD-MM-YYYY')";
    // A single quote in text is doubled, so D'Ávila stays one literal.
    QTest::newRow("<=") << "B_MenorIgual"
                        << "NOME_ALMOXARIFADO" << QStringList{"D'Ávila"} << QStringList{"Menor ou igual a"}
                        << " \"NOME_ALMOXARIFADO\" <= 'D''Ávila'";
    // Blanks around a number are removed: " 7 " gives 7.
    QTest::newRow(">=") << "B_MaiorIgual"
                        << "ID_TRANSFERENCIA" << QStringList{" 7 "} << QStringList{"Maior ou igual a"}
                        << " \"ID_TRANSFERENCIA\" >= 7";
    // Cancelling the input box appends nothing.
    QTest::newRow("= cancelled") << "B_Igual"
                                 << "SITUACAO" << QStringList{QString()} << QStringList{"Valor igual a"}
                                 << "";
    // An empty answer also appends nothing.
    QTest::newRow("= empty") << "B_Igual"
                             << "SITUACAO" << QStringList{""} << QStringList{"Valor igual a"} << "";
    // Blanks around a text value are kept inside the quotes.
    QTest::newRow("text value with blanks")
        << "B_Igual"
        << "SITUACAO" << QStringList{" P "} << QStringList{"Valor igual a"} << " \"SITUACAO\" = ' P '";
    // Connectors and parentheses need no field and ask nothing. They append the token with a blank
    // on each side.
    QTest::newRow("E") << "B_E"
                       << "" << QStringList{} << QStringList{} << " AND ";
    QTest::newRow("OU") << "B_OU"
                        << "" << QStringList{} << QStringList{} << " OR ";
    QTest::newRow("(") << "B_AbreParenteses"
                       << "" << QStringList{} << QStringList{} << " ( ";
    QTest::newRow(")") << "B_FechaParenteses"
                       << "" << QStringList{} << QStringList{} << " ) ";
    // Pattern buttons trim the value and double its quotes: "  Dep'o " gives 'Dep''o%'.
    QTest::newRow("Iniciado por") << "B_IniciadoPor"
                                  << "NOME_ALMOXARIFADO" << QStringList{"  Dep'o "}
                                  << QStringList{"Iniciado por"} << " \"NOME_ALMOXARIFADO\" like 'Dep''o%'";
    QTest::newRow("Contendo") << "B_Contendo"
                              << "NOME_ALMOXARIFADO" << QStringList{"Central"} << QStringList{"Contendo"}
                              << " \"NOME_ALMOXARIFADO\" like '%Central%'";
    // A pattern on a numeric field is still a quoted like.
    QTest::newRow("Finalizado por on a number")
        << "B_FinalizadoPor"
        << "ID_TRANSFERENCIA" << QStringList{"5"} << QStringList{"Finalizado por"}
        << " \"ID_TRANSFERENCIA\" like '%5'";
    QTest::newRow("Contendo cancelled")
        << "B_Contendo"
        << "NOME_ALMOXARIFADO" << QStringList{QString()} << QStringList{"Contendo"} << "";
    // Período asks two boxes in turn, and each date is padded: 29/2/2024 gives '29/02/2024'.
    QTest::newRow("Período of dates")
        << "B_Periodo"
        << "DATA" << QStringList{"01/02/2024", "29/2/2024"} << QStringList{"Valor Inicial", "Valor Final"}
        << " \"DATA\" BETWEEN TO_DATE('01/02/2024', 'DD-MM-YYYY') AND TO_DATE('29/02/2024', 'DD-MM-YYYY')";
    QTest::newRow("Período of numbers")
        << "B_Periodo"
        << "ID_TRANSFERENCIA" << QStringList{"1", "5"} << QStringList{"Valor Inicial", "Valor Final"}
        << " \"ID_TRANSFERENCIA\" BETWEEN 1 AND 5";
    // An empty first answer and a cancelled second one still give an empty-text BETWEEN.
    QTest::newRow("Período of empty texts")
        << "B_Periodo"
        << "SITUACAO" << QStringList{"", QString()} << QStringList{"Valor Inicial", "Valor Final"}
        << " \"SITUACAO\" BETWEEN '' AND ''";
}

void tst_FiltroGlobal::operatorButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, titles);
    QFETCH(QString, appended);
    ui::ScriptedPrompter prompter;
    // The answers are queued before the dialog opens, because the prompter serves them in order as
    // boxes appear.
    for (const QString& answer : answers) {
        if (answer.isNull())
            prompter.answer(ui::Prompter::Button::Cancel);
        else
            prompter.answerText(answer);
    }
    const QString start = QStringLiteral("\"SITUACAO\" = 'P'");
    m_filtro->MemoWhere->setPlainText(start);
    QString memo;
    runShown([&](TF_FiltroGlobal& f) {
        if (!field.isEmpty())
            select(f.ListFieldWhere, field);
        // The text goes to the end, wherever the cursor is.
        f.MemoWhere->moveCursor(QTextCursor::Start);
        // The button is found by object name, so each data row's first column must match a child's
        // objectName.
        f.findChild<QPushButton*>(button)->click();
        memo = f.MemoWhere->toPlainText();
        f.B_Cancela->click();
    });
    QCOMPARE(memo, start + appended);
    QCOMPARE(prompter.inputTitles(), titles);
    // Input boxes are asked with empty prompt text and no default value.
    for (const ui::ScriptedPrompter::Call& call : prompter.calls()) {
        QCOMPARE(call.text, QString());
        QCOMPARE(call.defaultText, QString());
    }
    // No message box is shown on any of these paths.
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(prompter.unexpectedCount(), 0);
}

void tst_FiltroGlobal::operatorWithoutField_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("= asks first") << "B_Igual" << QStringList{"Valor igual a"};
    QTest::newRow(">= asks first") << "B_MaiorIgual" << QStringList{"Maior ou igual a"};
    QTest::newRow("Período does not ask") << "B_Periodo" << QStringList{};
}

void tst_FiltroGlobal::operatorWithoutField()
{
    QFETCH(QString, button);
    QFETCH(QStringList, titles);
    ui::ScriptedPrompter prompter;
    // One "10" for each expected input box, then Ok for the error box that follows.
    for (int i = 0; i < titles.size(); ++i)
        prompter.answerText(QStringLiteral("10"));
    prompter.answer(ui::Prompter::Button::Ok);
    QString memo;
    runShown([&](TF_FiltroGlobal& f) {
        f.findChild<QPushButton*>(button)->click();
        memo = f.MemoWhere->toPlainText();
        f.B_Cancela->click();
    });
    QCOMPARE(memo, QString());
    QCOMPARE(prompter.inputTitles(), titles);
    // Without a selected field, value operators first ask for the value and then refuse, while
    // Período refuses before asking. Either way nothing is appended.
    QCOMPARE(prompter.texts(), QStringList{"Selecione um campo disponível!"});
    QCOMPARE(prompter.calls().last().icon, ui::Prompter::Icon::Error);
    QCOMPARE(prompter.unexpectedCount(), 0);
}

// The pattern buttons do not prompt when no field is selected; each throws, and the installed
// handler collects the text.
void tst_FiltroGlobal::patternWithoutFieldRaises()
{
    ui::ScriptedPrompter prompter;
    QStringList handled;
    ui::ExceptionHandler::install(
        [&](QObject*, const std::exception& error) { handled << ui::ExceptionHandler::textOf(error); });
    QString memo;
    runShown([&](TF_FiltroGlobal& f) {
        f.B_IniciadoPor->click();
        f.B_Contendo->click();
        f.B_FinalizadoPor->click();
        memo = f.MemoWhere->toPlainText();
        f.B_Cancela->click();
    });
    // The handler is reset before the comparisons, so a failing QCOMPARE cannot leave it installed
    // for later tests.
    ui::ExceptionHandler::reset();
    QCOMPARE(handled, QStringList(3, QStringLiteral("Nenhum campo foi selecionado !")));
    QCOMPARE(memo, QString());
    QCOMPARE(prompter.calls().size(), 0); // no value is asked for
}

void tst_FiltroGlobal::formataValor_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // A null literal means FormataValor refuses the value and message is the error it shows.
    QTest::addColumn<QString>("literal"); // null when refused
    QTest::addColumn<QString>("message");

    const QString invalidDate = QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA");
    const QString invalidNumber = QStringLiteral("Valor numérico inválido!");
    QTest::newRow("text") << "SITUACAO"
                          << "P"
                          << "'P'"
                          << "";
    // Doubling each quote keeps the whole input a single literal.
    QTest::newRow("text with quotes") << "NOME_ALMOXARIFADO"
                                      << "'; DROP TABLE X --'"
                                      << "'''; DROP TABLE X --'''"
                                      << "";
    QTest::newRow("date") << "DATA"
                          << "05/01/2024"
                          << "TO_DATE('05/01/2024', 'DD-MM-YYYY')"
                          << "";
    QTest::newRow("date with short parts") << "DATA"
                                           << "5/1/2024"
                                           << "TO_DATE('05/01/2024', 'DD-MM-YYYY')"
                                           << "";
    // 31/02/2024 has the right shape but no such day, so it is refused.
    QTest::newRow("no such day") << "DATA"
                                 << "31/02/2024" << QString() << invalidDate;
    QTest::newRow("other date style") << "DATA"
                                      << "2024-01-05" << QString() << invalidDate;
    // Only four-digit years pass.
    QTest::newRow("two-digit year") << "DATA"
                                    << "05/01/24" << QString() << invalidDate;
    QTest::newRow("date with quote") << "DATA"
                                     << "05/01/2024') OR 1=1 --" << QString() << invalidDate;
    QTest::newRow("empty date") << "DATA"
                                << "" << QString() << invalidDate;
    QTest::newRow("integer") << "ID_TRANSFERENCIA"
                             << "42"
                             << "42"
                             << "";
    // A comma decimal becomes a point, and the sign is kept.
    QTest::newRow("signed decimal with comma") << "ID_TRANSFERENCIA"
                                               << "-1,25"
                                               << "-1.25"
                                               << "";
    QTest::newRow("decimal point") << "ID_TRANSFERENCIA"
                                   << "+0.5"
                                   << "+0.5"
                                   << "";
    // A number may start with its separator.
    QTest::newRow("leading separator") << "ID_TRANSFERENCIA"
                                       << ".5"
                                       << ".5"
                                       << "";
    QTest::newRow("blanks around a number") << "ID_TRANSFERENCIA"
                                            << " 3 "
                                            << "3"
                                            << "";
    QTest::newRow("statement in a number") << "ID_TRANSFERENCIA"
                                           << "1 OR 1=1" << QString() << invalidNumber;
    QTest::newRow("two separators") << "ID_TRANSFERENCIA"
                                    << "1.2.3" << QString() << invalidNumber;
    // A mix of point and comma is refused, so thousands separators are not accepted.
    QTest::newRow("thousands and decimals") << "ID_TRANSFERENCIA"
                                            << "1.000,5" << QString() << invalidNumber;
    QTest::newRow("sign alone") << "ID_TRANSFERENCIA"
                                << "-" << QString() << invalidNumber;
    QTest::newRow("empty number") << "ID_TRANSFERENCIA"
                                  << "" << QString() << invalidNumber;
}

void tst_FiltroGlobal::formataValor()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, literal);
    QFETCH(QString, message);
    ui::ScriptedPrompter prompter;
    // The hidden run fills the field lists. FormataValor formats by the field selected in
    // ListFieldWhere, so a field must be selected first.
    m_filtro->Filtro(m_query.get(), true); // fills the field lists
    select(m_filtro->ListFieldWhere, field);

    if (literal.isNull()) {
        // A refused value shows one error box and then throws ui::Abort.
        QVERIFY_THROWS_EXCEPTION(ui::Abort, m_filtro->FormataValor(value));
        QCOMPARE(prompter.texts(), QStringList{message});
        QCOMPARE(prompter.calls().first().icon, ui::Prompter::Icon::Error);
        return;
    }
    QCOMPARE(m_filtro->FormataValor(value), literal);
    QCOMPARE(prompter.calls().size(), 0);
    // The literal is valid SQL for the field: the criterion passes the test run.
    m_filtro->MemoWhere->setPlainText(QStringLiteral("\"%1\" = %2").arg(field, literal));
    QCOMPARE(m_filtro->Filtro(m_query.get(), true), m_filtro->ResultCommand);
    QCOMPARE(prompter.calls().size(), 0);
}

void tst_FiltroGlobal::invalidFirstDateEndsThePeriod()
{
    ui::ScriptedPrompter prompter;
    // The first date has no such day. Ok answers the error box that follows.
    prompter.answerText(QStringLiteral("32/01/2024"));
    prompter.answer(ui::Prompter::Button::Ok);
    QString memo;
    runShown([&](TF_FiltroGlobal& f) {
        select(f.ListFieldWhere, QStringLiteral("DATA"));
        f.B_Periodo->click();
        memo = f.MemoWhere->toPlainText();
        f.B_Cancela->click();
    });
    QCOMPARE(memo, QString());
    // Only the first box is asked: the bad start date ends Período before the final value.
    QCOMPARE(prompter.inputTitles(), QStringList{"Valor Inicial"});
    QCOMPARE(prompter.texts(), QStringList{"Data Inválida!\n\rEstilo válido : DD/MM/AAAA"});
    QCOMPARE(prompter.unexpectedCount(), 0);
}

void tst_FiltroGlobal::limparRestaurar()
{
    ui::ScriptedPrompter prompter;
    const QString start = QStringLiteral("\"SITUACAO\" = 'P'");
    m_filtro->MemoWhere->setPlainText(start);
    QStringList seen;
    runShown([&](TF_FiltroGlobal& f) {
        f.B_E->click();
        seen << f.MemoWhere->toPlainText();
        f.B_Limpar->click();
        seen << f.MemoWhere->toPlainText();
        f.B_Restaurar->click();
        seen << f.MemoWhere->toPlainText();
        f.B_Cancela->click();
    });
    // Limpar empties the memo. Restaurar brings back the text from before the dialog was shown,
    // not the " AND " text that Limpar removed.
    QCOMPARE(seen, (QStringList{start + " AND ", "", start}));
}

void tst_FiltroGlobal::orderingTab()
{
    ui::ScriptedPrompter prompter;
    const QStringList all{"DATA", "ID_TRANSFERENCIA", "NOME_ALMOXARIFADO", "SITUACAO"};
    const QString result = runShown([&](TF_FiltroGlobal& f) {
        QCOMPARE(itemsOf(f.ListFieldOrder), all);
        // Chosen fields move from ListFieldOrder to ListFieldOrderSelect and back.
        f.PageControl1->setCurrentWidget(f.TabSheet2);
        // Nothing selected: nothing moves.
        f.B_Adiciona->click();
        f.B_Remove->click();
        QCOMPARE(itemsOf(f.ListFieldOrderSelect), QStringList());

        select(f.ListFieldOrder, QStringLiteral("SITUACAO"));
        f.B_Adiciona->click();
        select(f.ListFieldOrder, QStringLiteral("DATA"));
        // With Decrescente checked, the added item gets " desc".
        f.CB_Decrescente->setChecked(true);
        f.B_Adiciona->click();
        QCOMPARE(itemsOf(f.ListFieldOrderSelect), (QStringList{"SITUACAO", "DATA desc"}));
        QCOMPARE(itemsOf(f.ListFieldOrder), (QStringList{"ID_TRANSFERENCIA", "NOME_ALMOXARIFADO"}));
        // Classificacao quotes only items that carry a direction: SITUACAO,"DATA desc".
        QCOMPARE(f.Classificacao(), QStringLiteral("SITUACAO,\"DATA desc\""));

        // A double click adds and removes too.
        doubleClick(f.ListFieldOrder, QStringLiteral("NOME_ALMOXARIFADO"));
        QCOMPARE(itemsOf(f.ListFieldOrderSelect),
                 (QStringList{"SITUACAO", "DATA desc", "NOME_ALMOXARIFADO desc"}));
        doubleClick(f.ListFieldOrderSelect, QStringLiteral("NOME_ALMOXARIFADO desc"));
        QCOMPARE(itemsOf(f.ListFieldOrderSelect), (QStringList{"SITUACAO", "DATA desc"}));

        // Removing DATA desc puts DATA back, in its place, without " desc".
        select(f.ListFieldOrderSelect, QStringLiteral("DATA desc"));
        f.B_Remove->click();
        // A removed field goes back to its alphabetical place among the remaining ones.
        QCOMPARE(itemsOf(f.ListFieldOrder), (QStringList{"DATA", "ID_TRANSFERENCIA", "NOME_ALMOXARIFADO"}));
        QCOMPARE(itemsOf(f.ListFieldOrderSelect), QStringList{"SITUACAO"});

        select(f.ListFieldOrder, QStringLiteral("DATA"));
        // Decrescente is still checked, so DATA is added again as "DATA desc", giving the "DATA"
        // desc in the expected result.
        f.B_Adiciona->click();
        f.B_OK->click();
    });
    QCOMPARE(result, Head + QStringLiteral("/* Clausula ORDER BY */ order by SITUACAO,\"DATA\" desc"));
    // The chosen ordering stays in the dialog after it closes.
    QCOMPARE(m_filtro->Classificacao(), QStringLiteral("SITUACAO,\"DATA desc\""));
    QCOMPARE(prompter.calls().size(), 0);
}

void tst_FiltroGlobal::orderingListLeavesChosenFieldsOut()
{
    ui::ScriptedPrompter prompter;
    m_filtro->SetClassificacao(QStringLiteral("id_transferencia,\"DATA DESC\""));
    m_filtro->Filtro(m_query.get(), true);
    // Items set by SetClassificacao keep their case as given. The fields they name are still
    // removed from ListFieldOrder, although written as id_transferencia and DATA DESC.
    QCOMPARE(itemsOf(m_filtro->ListFieldOrderSelect), (QStringList{"id_transferencia", "DATA DESC"}));
    QCOMPARE(itemsOf(m_filtro->ListFieldOrder), (QStringList{"NOME_ALMOXARIFADO", "SITUACAO"}));
    QCOMPARE(m_filtro->ResultCommand,
             Head + QStringLiteral("/* Clausula ORDER BY */ order by id_transferencia,\"DATA\" DESC"));
    QCOMPARE(prompter.calls().size(), 0);
}

void tst_FiltroGlobal::closedDatasetStillListsItsColumns()
{
    ui::ScriptedPrompter prompter;
    // The dataset is closed before Filtro runs. The columns still appear, and the dataset stays
    // closed afterwards.
    m_query->close();
    m_filtro->Filtro(m_query.get(), true);
    QCOMPARE(itemsOf(m_filtro->ListFieldWhere),
             (QStringList{"DATA", "ID_TRANSFERENCIA", "NOME_ALMOXARIFADO", "SITUACAO"}));
    QVERIFY(!m_query->isActive());
    QCOMPARE(prompter.calls().size(), 0);
}

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_FiltroGlobal)
#include "tst_filtroglobal.moc"
