/*
 * Exercises the global lookup dialog F_PesquisaGlobal and its two free helpers:
 * ComandoOrdenadoPorColuna, which rebuilds a statement for a column sort, and ValorPesquisa, which
 * turns a typed word into a LIKE value. Each test first sets the dialog's Query text, ResultField
 * and WordSearch. It then queues one ui::onNextModal action, which runs while Open shows the
 * dialog and records what the assertions need. Finally it calls Open, which returns after the
 * dialog closes. init gives every test a fresh session and an exception handler that collects
 * message texts into m_erros. cleanup clears leftover modal actions, restores the handler and ends
 * the session, in that order.
 */
#include "lookup/C_PesquisaGlobal.h"

#include "lookup/LookupFixture.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "support/WindowEvents.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace lookupfixture;

class tst_C_PesquisaGlobal final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The statement rebuilt for a sort by a column.
    void comandoOrdenado_data();
    void comandoOrdenado();
    // The parameter value of a search word.
    void valorPesquisa_data();
    void valorPesquisa();

    void confirmReturnsTheResultColumnAndFillsResults();
    void notConfirming_data();
    void notConfirming();
    void confirmingAnEmptyListReturnsNull();
    void withoutWordSearchTheCallersParametersStay();
    void emptyWordPerMode_data();
    void emptyWordPerMode();
    void searchWordWithQuotePercentUnderscore();
    void enterInTheSearchPanelSearchesThenGoesToTheGrid();
    void sortTogglesAndKeepsParameterValues();
    void sortFailureRestoresTheStatement();
    void wordSearchWithoutTheParameterShowsAnEmptyGrid();
    void restoreKeepsTheSearch();

private:
    // This session is opened in init and dropped last in cleanup.
    std::unique_ptr<testsupport::LibrarySession> m_session;
    QStringList m_erros; // what reached the application-wide exception handler
    void preparaUnidades(int material) const;
    // The units of measure searched by the words of their description, answering their code.
    void preparaBuscaDeUnidades() const;
    static QStringList coluna(db::Query& query, const QString& campo);
};

// The handler collects the text of each exception that reaches it, so a test can count errors
// instead of getting a message box.
void tst_C_PesquisaGlobal::init()
{
    m_session = abreSessao();
    m_erros.clear();
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& e) { m_erros << ui::ExceptionHandler::textOf(e); });
    // The test fails here if opening the session left no lookup dialog to use.
    QVERIFY(F_PesquisaGlobal);
    // The mode is reset so that a radio choice left by an earlier test cannot change the search
    // value.
    F_PesquisaGlobal->RB_Conteudo->setChecked(true);
}

void tst_C_PesquisaGlobal::cleanup()
{
    // This drops any queued action that a failed test left unused, so it cannot fire inside the
    // next test's Open.
    ui::clearModalActions();
    ui::ExceptionHandler::reset();
    m_session.reset();
}

void tst_C_PesquisaGlobal::preparaUnidades(int material) const
{
    db::Query* q = F_PesquisaGlobal->Query;
    q->clearSql();
    for (const QString& linha : SqlUnidades)
        q->addLine(linha);
    q->paramByName("codigo_material").setAsInteger(material);
    // ResultField counts from 1, so 2 is the Código column and Open answers the unit code.
    F_PesquisaGlobal->ResultField = 2;
    // Without WordSearch, Open runs the statement with the caller's bound value as it stands.
    F_PesquisaGlobal->WordSearch = false;
}

void tst_C_PesquisaGlobal::preparaBuscaDeUnidades() const
{
    // The only parameter here is :WordSearch, which Open fills from the typed word and the chosen
    // mode.
    F_PesquisaGlobal->Query->setSql(
        {"SELECT DESCRICAO \"Descrição\", CODIGO_UNIDADE_MEDIDA \"Código\" FROM QORTA_MAT.UNIDADE_MEDIDA",
         " WHERE UPPER(DESCRICAO) LIKE :WordSearch"});
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
}

// Walks every row from first to eof, then goes back to the first row, so an OK clicked afterwards
// confirms the first row in the current order.
QStringList tst_C_PesquisaGlobal::coluna(db::Query& query, const QString& campo)
{
    QStringList valores;
    for (query.first(); !query.eof(); query.next())
        valores << query.fieldByName(campo).asString();
    query.first();
    return valores;
}

void tst_C_PesquisaGlobal::comandoOrdenado_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("comando");

    QTest::newRow("no where, no order by") << "SELECT A, B FROM T\r\n"
                                           << "A"
                                           << "SELECT A, B FROM T\r\n order by \"A\" ASC /* ORDER ASC */";
    // 'SELECT A FROM T WHERE A > :p\r\n' becomes 'SELECT A FROM T  where A > :p' plus the order
    // by, with two blanks before where.
    QTest::newRow("where only") << "SELECT A FROM T WHERE A > :p\r\n"
                                << "A"
                                << "SELECT A FROM T  where A > :p order by \"A\" ASC /* ORDER ASC */";
    // The old ORDER BY B DESC disappears entirely, and its direction is not carried over to the
    // new column.
    QTest::newRow("order by only") << "SELECT A FROM T ORDER BY B DESC\r\n"
                                   << "A"
                                   << "SELECT A FROM T  order by \"A\" ASC /* ORDER ASC */";
    QTest::newRow("where and order by") << "select a from t Where a = 1 Order By b\r\n"
                                        << "B"
                                        << "select a from t  where a = 1 order by \"B\" ASC /* ORDER ASC */";
    // The same column with an ASC marker turns DESC, and the next click turns it back to ASC.
    // Every rebuild adds one more blank before where.
    QTest::newRow("second click descends")
        << "SELECT A FROM T  where A > 1 order by \"A\" ASC /* ORDER ASC */\r\n"
        << "A"
        << "SELECT A FROM T   where A > 1 order by \"A\" DESC /* ORDER DESC */";
    QTest::newRow("third click ascends")
        << "SELECT A FROM T   where A > 1 order by \"A\" DESC /* ORDER DESC */\r\n"
        << "A"
        << "SELECT A FROM T    where A > 1 order by \"A\" ASC /* ORDER ASC */";
    QTest::newRow("another column starts ascending")
        << "SELECT A FROM T  where A > 1 order by \"A\" ASC /* ORDER ASC */\r\n"
        << "B"
        << "SELECT A FROM T   where A > 1 order by \"B\" ASC /* ORDER ASC */";
    // The first where is taken even inside a sub-select, so the order by lands after the alias X.
    QTest::newRow("where only inside a sub-select")
        << "SELECT * FROM (SELECT A FROM T WHERE A > 1) X\r\n"
        << "A"
        << "SELECT * FROM (SELECT A FROM T  where A > 1) X order by \"A\" ASC /* ORDER ASC */";
    QTest::newRow("several lines") << "SELECT A\r\nFROM T\r\nWHERE A = 1\r\n"
                                   << "A"
                                   << "SELECT A\r\nFROM T\r\n where A = 1 order by \"A\" ASC /* ORDER ASC */";
    QTest::newRow("ordering exactly the column") << "SELECT A FROM T ORDER BY \"A\"\r\n"
                                                 << "A"
                                                 << "SELECT A FROM T  order by \"A\" ASC /* ORDER ASC */";
    // A double quote in a column name is doubled inside the quoted identifier.
    QTest::newRow("column with double quote")
        << "SELECT 1 \"a\"\"b\" FROM T\r\n"
        << "a\"b"
        << "SELECT 1 \"a\"\"b\" FROM T\r\n order by \"a\"\"b\" ASC /* ORDER ASC */";
    QTest::newRow("accented column")
        << "select x \"Descrição\" from t\r\n"
        << "Descrição"
        << "select x \"Descrição\" from t\r\n order by \"Descrição\" ASC /* ORDER ASC */";
    // where is found regardless of case even inside NOWHERE, which splits the column name.
    // sortFailureRestoresTheStatement relies on this to produce a broken statement.
    QTest::newRow("where inside a word counts")
        << "SELECT NOWHERE FROM T\r\n"
        << "NOWHERE"
        << "SELECT NO where FROM T order by \"NOWHERE\" ASC /* ORDER ASC */";
}

void tst_C_PesquisaGlobal::comandoOrdenado()
{
    QFETCH(QString, texto);
    QFETCH(QString, campo);
    QFETCH(QString, comando);
    QCOMPARE(ComandoOrdenadoPorColuna(texto, campo), comando);
}

// The word is trimmed and upper-cased, accents included. Conteudo wraps it in % on both sides,
// IniciadoPor adds a trailing % and FinalizadoPor a leading one.
void tst_C_PesquisaGlobal::valorPesquisa_data()
{
    QTest::addColumn<QString>("palavra");
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("valor");
    QTest::newRow("conteudo") << "caixa" << int(ModoPesquisa::Conteudo) << "%CAIXA%";
    QTest::newRow("iniciado por") << "caixa" << int(ModoPesquisa::IniciadoPor) << "CAIXA%";
    QTest::newRow("finalizado por") << "caixa" << int(ModoPesquisa::FinalizadoPor) << "%CAIXA";
    // An empty word still yields a pattern, '%%' or '%', that LIKE matches against any non-null
    // text.
    QTest::newRow("empty conteudo") << "" << int(ModoPesquisa::Conteudo) << "%%";
    QTest::newRow("empty iniciado por") << "" << int(ModoPesquisa::IniciadoPor) << "%";
    QTest::newRow("empty finalizado por") << "" << int(ModoPesquisa::FinalizadoPor) << "%";
    QTest::newRow("blanks trimmed, accents upper-cased")
        << "  ação  " << int(ModoPesquisa::Conteudo) << "%AÇÃO%";
    // Quote, percent and underscore pass through unchanged, whereas LinhaFiltro doubles the quote.
    QTest::newRow("quote percent underscore kept") << "d'a%b_" << int(ModoPesquisa::IniciadoPor) << "D'A%B_%";
}

void tst_C_PesquisaGlobal::valorPesquisa()
{
    QFETCH(QString, palavra);
    QFETCH(int, modo);
    QFETCH(QString, valor);
    QCOMPARE(ValorPesquisa(palavra, ModoPesquisa(modo)), valor);
}

void tst_C_PesquisaGlobal::confirmReturnsTheResultColumnAndFillsResults()
{
    preparaUnidades(Material);
    QStringList mostrados;
    // The action runs once, while Open shows the dialog. It records the codes shown, moves to ZQB
    // and confirms.
    ui::onNextModal([&](QDialog*) {
        db::Query& q = *F_PesquisaGlobal->Query;
        mostrados = coluna(q, "Código");
        QVERIFY(q.locate("Código", "ZQB"));
        F_PesquisaGlobal->B_OK->click();
    });
    const QVariant valor = F_PesquisaGlobal->Open();

    QCOMPARE(valor.toString(), QString("ZQB"));
    mostrados.sort();
    QCOMPARE(mostrados, (QStringList{"ZQA", "ZQB", "ZQC"}));
    // Results holds every column of the confirmed row, and GetResults reads it 1-based: 1 is the
    // description, 2 the code.
    QCOMPARE(F_PesquisaGlobal->Results.size(), 2);
    QCOMPARE(F_PesquisaGlobal->GetResults(1).toString(), QString("ZQX Caixa d'água"));
    QCOMPARE(F_PesquisaGlobal->GetResults(2).toString(), QString("ZQB"));
    // Open closes the query and consumes the queued action before it returns.
    QVERIFY(!F_PesquisaGlobal->Query->isActive());
    QCOMPARE(ui::pendingModalActions(), 0);
}

void tst_C_PesquisaGlobal::notConfirming_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancela button") << "button";
    QTest::newRow("Esc in the grid") << "esc";
    QTest::newRow("close box") << "close";
}

void tst_C_PesquisaGlobal::notConfirming()
{
    QFETCH(QString, how);
    // Results is preset so the test can show that refusing leaves it as it was, while Open returns
    // a null QVariant.
    F_PesquisaGlobal->Results = {QString("antes")};
    preparaUnidades(Material);
    ui::onNextModal([&](QDialog* dialog) {
        if (how == "button") {
            F_PesquisaGlobal->B_Cancela->click();
        } else if (how == "esc") {
            // The dialog is made active and the grid focused so that the Escape key reaches the
            // grid.
            QApplication::setActiveWindow(dialog);
            F_PesquisaGlobal->DBGrid1->setFocus();
            QTest::keyClick(F_PesquisaGlobal->DBGrid1, Qt::Key_Escape);
            if (dialog->isVisible())
                dialog->reject();
        } else {
            dialog->close();
        }
    });
    const QVariant valor = F_PesquisaGlobal->Open();

    QVERIFY(valor.isNull());
    QCOMPARE(F_PesquisaGlobal->Results, (QVariantList{QString("antes")}));
    QVERIFY(!F_PesquisaGlobal->Query->isActive());
    QVERIFY(!F_PesquisaGlobal->isVisible());
}

void tst_C_PesquisaGlobal::confirmingAnEmptyListReturnsNull()
{
    // The test expects no row for this code, and an OK on the empty grid must still give null.
    preparaUnidades(123456789);
    int linhas = -1;
    ui::onNextModal([&](QDialog*) {
        linhas = F_PesquisaGlobal->Query->recordCount();
        F_PesquisaGlobal->B_OK->click();
    });
    QVERIFY(F_PesquisaGlobal->Open().isNull());
    QCOMPARE(linhas, 0);
}

void tst_C_PesquisaGlobal::withoutWordSearchTheCallersParametersStay()
{
    // With WordSearch false, Open hides the search panel, disables M_Pesquisar, clears the old
    // word and leaves codigo_material as the caller bound it.
    preparaUnidades(Material);
    F_PesquisaGlobal->Word_Search->setText("texto antigo");
    bool painelVisivel = true;
    bool pesquisaHabilitada = true;
    QString palavra = "?";
    int linhas = 0;
    ui::onNextModal([&](QDialog*) {
        painelVisivel = F_PesquisaGlobal->Panel_Pesquisa->isVisible();
        pesquisaHabilitada = F_PesquisaGlobal->M_Pesquisar->isEnabled();
        palavra = F_PesquisaGlobal->Word_Search->text();
        // F3 in the grid does nothing without the search.
        QApplication::setActiveWindow(F_PesquisaGlobal);
        F_PesquisaGlobal->DBGrid1->setFocus();
        QTest::keyClick(F_PesquisaGlobal->DBGrid1, Qt::Key_F3);
        linhas = F_PesquisaGlobal->Query->recordCount();
        F_PesquisaGlobal->B_Cancela->click();
    });
    F_PesquisaGlobal->Open();

    QVERIFY(!painelVisivel);
    QVERIFY(!pesquisaHabilitada);
    QCOMPARE(palavra, QString());
    // The three rows are ZQA as the material's own unit, and ZQB and ZQC as its equivalents.
    QCOMPARE(linhas, 3);
    QCOMPARE(F_PesquisaGlobal->Query->paramByName("codigo_material").asInteger(), Material);
}

void tst_C_PesquisaGlobal::emptyWordPerMode_data()
{
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("valor");
    QTest::newRow("Conteúdo") << int(ModoPesquisa::Conteudo) << "%%";
    QTest::newRow("Iniciado por") << int(ModoPesquisa::IniciadoPor) << "%";
    QTest::newRow("Finalizado por") << int(ModoPesquisa::FinalizadoPor) << "%";
}

void tst_C_PesquisaGlobal::emptyWordPerMode()
{
    QFETCH(int, modo);
    QFETCH(QString, valor);
    // Indexing by modo assumes ModoPesquisa lists Conteudo, IniciadoPor and FinalizadoPor in this
    // order, as the int casts in valorPesquisa_data also do.
    QRadioButton* botoes[] = {F_PesquisaGlobal->RB_Conteudo, F_PesquisaGlobal->RB_IniciadoPor,
                              F_PesquisaGlobal->RB_FinalizadoPor};
    botoes[modo]->setChecked(true);
    db::Query* q = F_PesquisaGlobal->Query;
    preparaBuscaDeUnidades();
    // Open must clear this leftover text, so the search runs with the empty word for the chosen
    // mode and focus starts in Word_Search.
    F_PesquisaGlobal->Word_Search->setText("sobra da chamada anterior");
    QString parametro;
    int linhas = -1;
    bool foco = false;
    ui::onNextModal([&](QDialog*) {
        parametro = q->paramByName("WordSearch").asString();
        linhas = q->recordCount();
        foco = F_PesquisaGlobal->focusWidget() == F_PesquisaGlobal->Word_Search;
        F_PesquisaGlobal->B_Cancela->click();
    });
    F_PesquisaGlobal->Open();

    QCOMPARE(parametro, valor);
    // The count is read from the database, so the comparison holds whatever demo units exist
    // alongside the ZQX ones.
    const int todas =
        testsupport::scalar(m_session->db(), "SELECT COUNT(*) FROM QORTA_MAT.UNIDADE_MEDIDA").toInt();
    QCOMPARE(linhas, todas);
    QVERIFY(foco);
    QCOMPARE(F_PesquisaGlobal->Word_Search->text(), QString());
}

void tst_C_PesquisaGlobal::searchWordWithQuotePercentUnderscore()
{
    db::Query* q = F_PesquisaGlobal->Query;
    const QStringList comando{
        "SELECT DESCRICAO \"Descrição\", CODIGO_UNIDADE_MEDIDA \"Código\" FROM QORTA_MAT.UNIDADE_MEDIDA",
        " WHERE UPPER(DESCRICAO) LIKE :WordSearch"};
    q->setSql(comando);
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    QStringList achados;
    QStringList achadosPercentual;
    QString parametro;
    ui::onNextModal([&](QDialog*) {
        // Trimmed and upper-cased, this becomes '%D'ÁG%', and only ZQB's description among the
        // units contains it.
        F_PesquisaGlobal->Word_Search->setText(" d'ág ");
        F_PesquisaGlobal->B_Pesquisar->click();
        achados = coluna(*q, "Código");
        parametro = q->paramByName("WordSearch").asString();
        // Percent and underscore keep their LIKE meaning.
        F_PesquisaGlobal->Word_Search->setText("zqx pacote 100%_");
        F_PesquisaGlobal->B_Pesquisar->click();
        achadosPercentual = coluna(*q, "Código");
        F_PesquisaGlobal->B_OK->click();
    });
    QCOMPARE(F_PesquisaGlobal->Open().toString(), QString("ZQC"));

    QCOMPARE(parametro, QString("%D'ÁG%"));
    QCOMPARE(achados, QStringList{"ZQB"});
    QCOMPARE(achadosPercentual, QStringList{"ZQC"});
    // The searches rebind :WordSearch without editing the statement's lines.
    QCOMPARE(q->lines(), comando);
}

void tst_C_PesquisaGlobal::enterInTheSearchPanelSearchesThenGoesToTheGrid()
{
    db::Query* q = F_PesquisaGlobal->Query;
    preparaBuscaDeUnidades();
    // IniciadoPor turns 'zqx p' into 'ZQX P%', which among the units matches only ZQC's
    // description.
    F_PesquisaGlobal->RB_IniciadoPor->setChecked(true);
    QStringList achados;
    bool focoNaGrade = false;
    ui::onNextModal([&](QDialog* dialog) {
        QApplication::setActiveWindow(dialog);
        F_PesquisaGlobal->Word_Search->setFocus();
        QTest::keyClicks(F_PesquisaGlobal->Word_Search, "zqx p");
        // The first Enter runs the search and moves focus to the grid; the test checks both.
        QTest::keyClick(F_PesquisaGlobal->Word_Search, Qt::Key_Return);
        achados = coluna(*q, "Código");
        focoNaGrade = F_PesquisaGlobal->focusWidget() == F_PesquisaGlobal->DBGrid1;
        // The second Enter confirms the first row.
        QTest::keyClick(F_PesquisaGlobal->DBGrid1, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    // ZQC is the only row, so the Enter in the grid confirms it.
    QCOMPARE(F_PesquisaGlobal->Open().toString(), QString("ZQC"));
    QCOMPARE(achados, QStringList{"ZQC"});
    QVERIFY(focoNaGrade);
}

void tst_C_PesquisaGlobal::sortTogglesAndKeepsParameterValues()
{
    preparaUnidades(Material);
    QList<QStringList> ordens;
    QStringList comandos;
    ui::onNextModal([&](QDialog*) {
        db::Query& q = *F_PesquisaGlobal->Query;
        for (int clique = 0; clique < 3; ++clique) {
            // DBGrid1TitleClick takes a 0-based column, so 1 is Código, while ResultField counts
            // from 1.
            F_PesquisaGlobal->DBGrid1TitleClick(1);
            ordens << coluna(q, "Código");
            comandos << q.text();
        }
        F_PesquisaGlobal->B_OK->click();
    });
    // The OK after the third, ascending sort confirms the first row, ZQA, because coluna left the
    // cursor there.
    QCOMPARE(F_PesquisaGlobal->Open().toString(), QString("ZQA"));

    const QStringList ascendente{"ZQA", "ZQB", "ZQC"};
    const QStringList descendente{"ZQC", "ZQB", "ZQA"};
    QCOMPARE(ordens, (QList<QStringList>{ascendente, descendente, ascendente}));
    QVERIFY(comandos.at(0).endsWith(" order by \"Código\" ASC /* ORDER ASC */\r\n"));
    QVERIFY(comandos.at(1).endsWith(" order by \"Código\" DESC /* ORDER DESC */\r\n"));
    QVERIFY(comandos.at(2).endsWith(" order by \"Código\" ASC /* ORDER ASC */\r\n"));
    // The rebuilt statement is one line, run with the caller's parameter value.
    QCOMPARE(F_PesquisaGlobal->Query->lineCount(), 1);
    QCOMPARE(F_PesquisaGlobal->Query->paramByName("codigo_material").asInteger(), Material);
}

void tst_C_PesquisaGlobal::sortFailureRestoresTheStatement()
{
    // The ScriptedPrompter records each prompt the dialog shows, instead of displaying it.
    ui::ScriptedPrompter prompter;
    db::Query* q = F_PesquisaGlobal->Query;
    // The first "where" of the text is inside a column name: the rebuilt statement is broken.
    const QStringList comando{"SELECT CODIGO_UNIDADE_MEDIDA NOWHERE FROM QORTA_MAT.UNIDADE_MEDIDA",
                              " WHERE CODIGO_UNIDADE_MEDIDA LIKE 'ZQ%'"};
    q->setSql(comando);
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = false;
    QStringList depois;
    bool ativa = false;
    ui::onNextModal([&](QDialog*) {
        // The title click on column 0 (NOWHERE) rebuilds 'SELECT CODIGO_UNIDADE_MEDIDA NO where
        // FROM ...', which cannot run.
        ui::runGuarded(F_PesquisaGlobal, [] { F_PesquisaGlobal->DBGrid1TitleClick(0); });
        ativa = q->isActive();
        depois = coluna(*q, "NOWHERE");
        F_PesquisaGlobal->B_Cancela->click();
    });
    F_PesquisaGlobal->Open();

    // The failure shows one prompt, with the error icon, and nothing reaches the application-wide
    // handler.
    QCOMPARE(prompter.texts(), QStringList{"Erro no filtro!"});
    QCOMPARE(prompter.calls().at(0).icon, ui::Prompter::Icon::Error);
    // Afterwards the query is open again on its original two lines, with its three ZQ rows.
    QVERIFY(ativa);
    depois.sort();
    QCOMPARE(depois, (QStringList{"ZQA", "ZQB", "ZQC"}));
    QCOMPARE(q->lines(), comando);
    QVERIFY(m_erros.isEmpty());
}

void tst_C_PesquisaGlobal::wordSearchWithoutTheParameterShowsAnEmptyGrid()
{
    preparaUnidades(Material);
    // The unit statement has no :WordSearch parameter, yet the dialog still shows, with its query
    // closed, and an OK returns null.
    F_PesquisaGlobal->WordSearch = true;
    bool ativa = true;
    bool visivel = false;
    ui::onNextModal([&](QDialog* dialog) {
        visivel = dialog->isVisible();
        ativa = F_PesquisaGlobal->Query->isActive();
        F_PesquisaGlobal->B_OK->click();
    });
    QVERIFY(F_PesquisaGlobal->Open().isNull());
    QVERIFY(visivel);
    QVERIFY(!ativa);
    // The database layer's own error went to the application-wide error dialog.
    QCOMPARE(m_erros.size(), 1);
}

void tst_C_PesquisaGlobal::restoreKeepsTheSearch()
{
    db::Query* q = F_PesquisaGlobal->Query;
    preparaBuscaDeUnidades();
    F_PesquisaGlobal->RB_Conteudo->setChecked(true);
    bool restaurou = false;
    QString palavra;
    QStringList achados;
    ui::onNextModal([&](QDialog* dialog) {
        F_PesquisaGlobal->Word_Search->setText("zqx pacote");
        F_PesquisaGlobal->B_Pesquisar->click();
        // minimiseAndRestore reports whether the dialog came back. The typed word and the rows
        // found must survive the round trip with no error collected.
        restaurou = testsupport::minimiseAndRestore(dialog);
        palavra = F_PesquisaGlobal->Word_Search->text();
        achados = coluna(*q, "Código");
        F_PesquisaGlobal->B_OK->click();
    });
    QCOMPARE(F_PesquisaGlobal->Open().toString(), QString("ZQC"));
    QVERIFY(restaurou);
    QCOMPARE(palavra, QString("zqx pacote"));
    QCOMPARE(achados, QStringList{"ZQC"});
    QCOMPARE(m_erros, QStringList());
}

QTEST_MAIN(tst_C_PesquisaGlobal)
#include "tst_C_PesquisaGlobal.moc"
