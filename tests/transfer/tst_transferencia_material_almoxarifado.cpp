/*
 * Drives the warehouse material transfer list window through QtTest against the demo database,
 * each test on a fresh library session carrying the plugin's parts. Tests open the list with
 * openList, or through Library::executa_transferencia when the library's own copy matters. They
 * then click, type or call its handlers and compare the list's query, buttons and grid with what
 * scalar, rows and exec read or write directly. Dialogs are answered by actions queued with
 * ui::onNextModal before the click that opens them, and questions by a ScriptedPrompter;
 * pendingModalActions() being 0 afterwards proves each queued action ran.
 */
#include "hostdb/Driver.h"
#include "hostdb/Session.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/Library.h"
#include "shell/U_Login_Confirmacao.h"
#include "support/LibrarySession.h"
#include "transfer/PluginParts.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace testsupport;

namespace {

// Answers the next login confirmation: with a demo user's password, or cancels it.
void answerLogin(const QString& user, bool confirm)
{
    // The action runs when the next modal dialog opens, after this function has returned, so user
    // and confirm are captured by value; a failing QVERIFY inside it returns from the lambda only,
    // though the failure is still recorded for the running test.
    ui::onNextModal([user, confirm](QDialog* dialog) {
        auto* login = qobject_cast<TF_Login_Confirmacao*>(dialog);
        QVERIFY(login);
        if (!confirm) {
            login->B_Cancela->click();
            return;
        }
        // As a person would: the dialog is active (its activation refills the user) before typing.
        login->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(login));
        // Typed only after the wait, so the user put back on activation cannot overwrite the name
        // given here.
        login->Usuario->setText(user);
        login->Senha->setText(HostDb::password(user));
        login->B_OK->click();
    });
}

// Session options whose parts list is the plugin's, so every session built in init carries those
// parts.
LibrarySession::Options withPlugin()
{
    LibrarySession::Options o;
    o.parts = partesDoPlugin();
    return o;
}

} // namespace

// Each private slot is one QtTest function; init and cleanup wrap every function and every data
// row, so m_session and m_list never outlive a single run.
class tst_TransferenciaMaterialAlmoxarifado : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void keysThatClose_data();
    void keysThatClose();
    void statusFilter_data();
    void statusFilter();
    void rowColours();
    void deleteAvailability_data();
    void deleteAvailability();
    void deleteAvailabilityOnTheFirstRow_data();
    void deleteAvailabilityOnTheFirstRow();
    void loginByInvoiceSituation_data();
    void loginByInvoiceSituation();
    void titleSortToggles();
    void titleSortAfterAFilterKeepsItsWhere();
    void ordenaPorTitulo_data();
    void ordenaPorTitulo();
    void newTransferDefaults();
    void deleteThroughTheLogin();
    void wholeRoadToANewTransfer();
    void failedSecondListLeavesTheFirst_data();
    void failedSecondListLeavesTheFirst();

private:
    TF_Transferencia_Material_Almoxarifado* openList();
    bool locate(double id);
    QSqlDatabase db() const { return m_session->db(); }
    // Created in init and released in cleanup; m_list holds only lists opened through openList,
    // never the one the library opens in wholeRoadToANewTransfer and
    // failedSecondListLeavesTheFirst.
    std::unique_ptr<LibrarySession> m_session;
    std::unique_ptr<TF_Transferencia_Material_Almoxarifado> m_list;
};

void tst_TransferenciaMaterialAlmoxarifado::init()
{
    m_session = std::make_unique<LibrarySession>(withPlugin());
}

// Queued modal actions are dropped first so one a test left unconsumed cannot answer a dialog of
// the next run; the server clock fixed by newTransferDefaults is cleared with an empty function;
// the list is released before the session, the reverse of creation order.
void tst_TransferenciaMaterialAlmoxarifado::cleanup()
{
    ui::clearModalActions();
    hostdb::setServerClock({});
    m_list.reset();
    m_session.reset();
}

// Replaces and destroys any list a previous call opened, then shows the new one; the pointer stays
// owned by m_list and is valid until the next call or cleanup.
TF_Transferencia_Material_Almoxarifado* tst_TransferenciaMaterialAlmoxarifado::openList()
{
    m_list = std::make_unique<TF_Transferencia_Material_Almoxarifado>();
    m_list->show();
    return m_list.get();
}

bool tst_TransferenciaMaterialAlmoxarifado::locate(double id)
{
    return m_list->Q_Transferencia->locate("ID_TRANSFERENCIA", id);
}

void tst_TransferenciaMaterialAlmoxarifado::layout()
{
    auto* list = openList();
    QCOMPARE(list->windowTitle(), QString("Transferência Material Almoxarifado"));
    QCOMPARE(list->CheckBox1->text(), QString("Pendente"));
    // The list opens with the first two statuses ticked and the cancelled and denied ones clear,
    // which is why several tests click CheckBox3 and cbDenegada before looking for rows of every
    // status.
    QVERIFY(list->CheckBox1->isChecked() && list->CheckBox2->isChecked());
    QVERIFY(!list->CheckBox3->isChecked() && !list->cbDenegada->isChecked());
    QStringList titles;
    for (const ui::GridColumn& c : list->DBGrid1->columns())
        titles << c.title;
    QCOMPARE(titles, QStringList({"Código", "Data", "Almoxarifado", "Destino"}));
    QVERIFY(list->B_Print->isEnabled());
    QCOMPARE(list->B_Altera->text(), QString("&Altera"));
}

void tst_TransferenciaMaterialAlmoxarifado::keysThatClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    QTest::newRow("Alt+F4, \"&Sair\" of the menu") << int(Qt::Key_F4) << int(Qt::AltModifier) << true;
    QTest::newRow("Alt+S, \"&Sair\"") << int(Qt::Key_S) << int(Qt::AltModifier) << true;
}

void tst_TransferenciaMaterialAlmoxarifado::keysThatClose()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    auto* list = openList();
    // The window is made active and the grid focused so the key travels through the grid as a
    // user's would; without the wait the key could reach a window that is not active yet.
    QApplication::setActiveWindow(list);
    QVERIFY(QTest::qWaitForWindowActive(list));
    list->DBGrid1->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(list->DBGrid1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A mnemonic presses its button as a click does, a moment later.
    if (closes)
        QTRY_VERIFY(!list->isVisible());
    else
        QVERIFY(list->isVisible());
}

void tst_TransferenciaMaterialAlmoxarifado::statusFilter_data()
{
    // Each character of ticked is a SITUACAO code whose box should end up checked; the empty
    // string means every box cleared.
    QTest::addColumn<QString>("ticked");
    QTest::newRow("none") << "";
    QTest::newRow("cancelled alone") << "C";
    QTest::newRow("denied alone") << "R";
    QTest::newRow("every status") << "PECR";
}

void tst_TransferenciaMaterialAlmoxarifado::statusFilter()
{
    QFETCH(QString, ticked);
    auto* list = openList();
    const QList<std::pair<QCheckBox*, QChar>> boxes{
        {list->CheckBox1, 'P'}, {list->CheckBox2, 'E'}, {list->CheckBox3, 'C'}, {list->cbDenegada, 'R'}};
    for (const auto& [box, code] : boxes) {
        // Only boxes whose state differs are clicked; for the row every status that is just
        // CheckBox3 and cbDenegada, as the first two start checked.
        if (box->isChecked() != ticked.contains(code))
            box->click(); // each click refreshes the list
    }
    db::Query& q = *list->Q_Transferencia;
    // The '#' entry keeps the IN list from being empty, so the SQL stays valid when nothing is
    // ticked; for ticked "CR" the clause reads IN ('#','C','R').
    QString in = "'#'";
    for (QChar c : ticked)
        in += QString(",'") + c + "'";
    QCOMPARE(
        q.recordCount(),
        scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE SITUACAO IN (" + in + ")").toInt());
    // Every row shown must carry one of the ticked statuses; with nothing ticked any row at all
    // fails this check, so the list must be empty.
    for (q.first(); !q.eof(); q.next())
        QVERIFY(ticked.contains(q.fieldByName("SITUACAO").asString()));
}

void tst_TransferenciaMaterialAlmoxarifado::rowColours()
{
    auto* list = openList();
    // Ticking the cancelled and denied boxes adds them to the two default statuses, so rows of all
    // four statuses are listed.
    list->CheckBox3->click();
    list->cbDenegada->click();
    db::Query& q = *list->Q_Transferencia;
    QMap<QString, QColor> expected{{"P", Qt::black},
                                   {"E", Qt::blue},
                                   {"C", Qt::red},
                                   {"R", TF_Transferencia_Material_Almoxarifado::CorDenegada}};
    QSet<QString> seen;
    for (int row = 0; row < q.recordCount(); ++row) {
        const QString status = list->DBGrid1->valueAt(row, "SITUACAO").toString();
        QStyleOptionViewItem option;
        // Drawing column 0 of a row fills the option's palette: unselected, the text takes its
        // status colour; selected, any status gets white text.
        list->DBGrid1DrawColumnCell(row, 0, false, option);
        QCOMPARE(option.palette.color(QPalette::Text), expected.value(status));
        QStyleOptionViewItem selected;
        list->DBGrid1DrawColumnCell(row, 0, true, selected);
        QCOMPARE(selected.palette.color(QPalette::Text), QColor(Qt::white));
        seen.insert(status);
    }
    // All four statuses must have appeared, so every colour in expected was checked at least once.
    QCOMPARE(seen.size(), 4);
}

void tst_TransferenciaMaterialAlmoxarifado::deleteAvailability_data()
{
    // invoice is the SITUACAO_NOTA_SAIDA the list shows, with X for a transfer without an output
    // invoice; deleting stays allowed only for X and G.
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no invoice") << "X" << true;
    QTest::newRow("generated") << "G" << true;
    QTest::newRow("printed") << "I" << false;
    QTest::newRow("cancelled") << "C" << false;
    QTest::newRow("denied") << "R" << false;
}

void tst_TransferenciaMaterialAlmoxarifado::deleteAvailability()
{
    QFETCH(QString, invoice);
    QFETCH(bool, enabled);
    auto* list = openList();
    for (QCheckBox* box : {list->CheckBox3, list->cbDenegada})
        box->click();
    db::Query& q = *list->Q_Transferencia;
    // Locating moves the current row, and both the button and the menu item must follow the new
    // row's invoice state.
    QVERIFY(q.locate("SITUACAO_NOTA_SAIDA", invoice));
    QCOMPARE(list->B_Exclui->isEnabled(), enabled);
    QCOMPARE(list->Exclui1->isEnabled(), enabled);
}

void tst_TransferenciaMaterialAlmoxarifado::deleteAvailabilityOnTheFirstRow_data()
{
    // Reuses the same five invoice states and expectations.
    deleteAvailability_data();
}

void tst_TransferenciaMaterialAlmoxarifado::deleteAvailabilityOnTheFirstRow()
{
    QFETCH(QString, invoice);
    QFETCH(bool, enabled);
    // A transfer with that invoice becomes the newest pending one, so the list opens on it.
    const QVariant id =
        scalar(db(),
               "SELECT MIN(T.ID_TRANSFERENCIA) FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.NOTA_SAIDA N "
               "WHERE N.SEQUENCIAL_NOTA_SAIDA (+) = T.SEQUENCIAL_NOTA_SAIDA "
               "AND NVL(N.SITUACAO,'X') = :s",
               {{"s", invoice}});
    // The (+) marks an outer join and NVL turns a missing invoice into X, so the no invoice row
    // finds transfers without one; MIN over no matching rows gives NULL, so a demo database
    // lacking such a transfer fails here instead of updating nothing.
    QVERIFY(!id.isNull());
    // A date far ahead and the pending status put this row where the list opens, so the delete
    // state is judged as the list first shows it, with no locate to move the cursor.
    exec(db(), "UPDATE QORTA_MAT.TRANSFERENCIA SET DATA = :d, SITUACAO = 'P' WHERE ID_TRANSFERENCIA = :id",
         {{"d", QDateTime(QDate(2099, 1, 1), QTime(0, 0))}, {"id", id}});
    auto* list = openList();
    db::Query& q = *list->Q_Transferencia;
    QCOMPARE(q.recNo(), 1);
    QCOMPARE(q.fieldByName("ID_TRANSFERENCIA").asFloat(), id.toDouble());
    QCOMPARE(q.fieldByName("SITUACAO_NOTA_SAIDA").asString(), invoice);
    QCOMPARE(list->B_Exclui->isEnabled(), enabled);
    QCOMPARE(list->Exclui1->isEnabled(), enabled);
}

void tst_TransferenciaMaterialAlmoxarifado::loginByInvoiceSituation_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<bool>("asksLogin");
    QTest::newRow("no invoice") << "X" << true;
    QTest::newRow("generated") << "G" << true;
    QTest::newRow("cancelled") << "C" << true;
    QTest::newRow("printed") << "I" << false;
}

void tst_TransferenciaMaterialAlmoxarifado::loginByInvoiceSituation()
{
    QFETCH(QString, invoice);
    QFETCH(bool, asksLogin);
    auto* list = openList();
    for (QCheckBox* box : {list->CheckBox3, list->cbDenegada})
        box->click();
    QVERIFY(list->Q_Transferencia->locate("SITUACAO_NOTA_SAIDA", invoice));
    bool editorShown = false;
    if (asksLogin)
        answerLogin("SUPERVISOR", false); // a cancelled login opens nothing
    else
        ui::onNextModal([&editorShown](QDialog* dialog) {
            editorShown = qobject_cast<TF_Transferencia_Material_Almoxarifado_Detalhe*>(dialog) != nullptr;
            auto* editor = static_cast<TF_Transferencia_Material_Almoxarifado_Detalhe*>(dialog);
            QVERIFY(!editor->B_Novo->isEnabled()); // no confirmed user: no new transfer from here
            dialog->close();
        });
    list->B_Altera->click();
    // No action left pending proves a modal did open: the cancelled login when one is asked, the
    // editor otherwise.
    QCOMPARE(ui::pendingModalActions(), 0);
    QCOMPARE(editorShown, !asksLogin);
}

void tst_TransferenciaMaterialAlmoxarifado::titleSortToggles()
{
    auto* list = openList();
    db::Query& q = *list->Q_Transferencia;
    const int date = list->DBGrid1->columnOfField("DATA");
    // Title clicks alternate the direction whatever the column: the first gives DATA ascending,
    // the next ID_TRANSFERENCIA descending, the third DATA ascending again.
    list->DBGrid1TitleClick(date);
    QCOMPARE(q.lines().last(), QString(" ORDER BY DATA"));
    QDateTime previous = q.fieldByName("DATA").asDateTime();
    // Walking on from the second row, each date must be no earlier than the one before it.
    for (q.next(); !q.eof(); q.next()) {
        QVERIFY(q.fieldByName("DATA").asDateTime() >= previous);
        previous = q.fieldByName("DATA").asDateTime();
    }
    list->DBGrid1TitleClick(list->DBGrid1->columnOfField("ID_TRANSFERENCIA"));
    QCOMPARE(q.lines().last(), QString(" ORDER BY ID_TRANSFERENCIA DESC"));
    q.first();
    // Descending by id, the first row holds the highest id among statuses P and E, the two ticked
    // by default.
    QCOMPARE(
        q.fieldByName("ID_TRANSFERENCIA").asInteger(),
        scalar(db(), "SELECT MAX(ID_TRANSFERENCIA) FROM QORTA_MAT.TRANSFERENCIA WHERE SITUACAO IN ('P','E')")
            .toInt());
    list->DBGrid1TitleClick(date);
    QCOMPARE(q.lines().last(), QString(" ORDER BY DATA"));
}

void tst_TransferenciaMaterialAlmoxarifado::titleSortAfterAFilterKeepsItsWhere()
{
    auto* list = openList();
    // AplicaFiltro adds its condition to the query's text; a later sort must keep that condition,
    // so the count stays the same.
    list->AplicaFiltro("CODIGO_EMPRESA = 1");
    db::Query& q = *list->Q_Transferencia;
    const int filtered = q.recordCount();
    list->DBGrid1TitleClick(list->DBGrid1->columnOfField("ID_TRANSFERENCIA"));
    QCOMPARE(q.recordCount(), filtered);
    QVERIFY(q.text().contains("(CODIGO_EMPRESA = 1)"));
}

void tst_TransferenciaMaterialAlmoxarifado::ordenaPorTitulo_data()
{
    // lines is the statement as the query's lines before a title click; sorted is the lines
    // expected after it.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("sorted");
    // The stored statement's descending order is replaced by an ascending one on the clicked
    // field, in the same " ORDER BY" form the other rows expect.
    QTest::newRow("stored statement") << QStringList{"SELECT A FROM T", "ORDER BY TRANSFERENCIA.DATA DESC"}
                                      << QStringList{"SELECT A FROM T", " ORDER BY NOME"};
    QTest::newRow("ascending turns descending") << QStringList{"SELECT A FROM T", " ORDER BY NOME"}
                                                << QStringList{"SELECT A FROM T", " ORDER BY DATA DESC"};
    // A filtered statement sits on one line: only the order clause after the ORDER BY marker
    // comment is replaced, while the ORDER BY inside the subquery and the marker text stay
    // untouched; the ascending "A" turns descending.
    QTest::newRow("filter with its own ordering")
        << QStringList{"SELECT * FROM ( SELECT A\r\nORDER BY T.DATA DESC\r\n) X where (A = 1)/* Clausula "
                       "ORDER BY */ "
                       "order by \"A\""}
        << QStringList{
               "SELECT * FROM ( SELECT A\r\nORDER BY T.DATA DESC\r\n) X where (A = 1)/* Clausula ORDER BY */ "
               "ORDER BY NOME DESC"};
    // With no order clause after the filter, a new line carrying the ascending order is appended.
    QTest::newRow("filter without ordering")
        << QStringList{"SELECT * FROM ( SELECT A\r\nORDER BY T.DATA DESC\r\n) X where (A = 1)"}
        << QStringList{"SELECT * FROM ( SELECT A\r\nORDER BY T.DATA DESC\r\n) X where (A = 1)",
                       " ORDER BY NOME"};
}

void tst_TransferenciaMaterialAlmoxarifado::ordenaPorTitulo()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, sorted);
    // Only the row ascending turns descending sorts on DATA; the rest sort on NOME, matching their
    // expected lines.
    const QString field =
        QTest::currentDataTag() == QByteArray("ascending turns descending") ? "DATA" : "NOME";
    // ordenaPorTitulo is static, so these rows need neither the list nor the database.
    QCOMPARE(TF_Transferencia_Material_Almoxarifado::ordenaPorTitulo(lines, field), sorted);
}

void tst_TransferenciaMaterialAlmoxarifado::newTransferDefaults()
{
    // The server clock is fixed half a minute before midnight; the new transfer's DATA must come
    // out at midnight of that same day, its time dropped.
    hostdb::setServerClock([] { return QDateTime(QDate(2024, 7, 9), QTime(23, 59, 30)); });
    auto* list = openList();
    QVariantMap defaults;
    // B_Novo is answered with a confirmed login and then the editor, the two actions queued in
    // that order.
    answerLogin("SUPERVISOR", true);
    // While the editor is open the list's query sits on the new, unsaved record, so its fields
    // show the defaults.
    ui::onNextModal([&defaults, list](QDialog* dialog) {
        db::Query& q = *list->Q_Transferencia;
        for (const char* f :
             {"ID_TRANSFERENCIA", "DATA", "SITUACAO_NOTA_SAIDA", "USUARIO_ALTERACAO", "DATA_ALTERACAO"})
            defaults.insert(f, q.fieldByName(f).value());
        dialog->close();
    });
    ui::ScriptedPrompter prompter;
    prompter.answer(ui::Prompter::Button::No); // the close question: discard the new transfer
    list->B_Novo->click();
    QCOMPARE(ui::pendingModalActions(), 0);
    QCOMPARE(defaults.value("DATA").toDateTime(), QDateTime(QDate(2024, 7, 9), QTime(0, 0)));
    QCOMPARE(defaults.value("SITUACAO_NOTA_SAIDA").toString(), QString("X"));
    QCOMPARE(defaults.value("USUARIO_ALTERACAO").toString(), QString("SUPERVISOR"));
    // DATA_ALTERACAO is checked against the machine's own date, not the fixed server clock.
    QCOMPARE(defaults.value("DATA_ALTERACAO").toDateTime(), QDate::currentDate().startOfDay());
    // The new record already carries a positive id, yet the count below shows no row with it
    // reached the table after the answer No.
    QVERIFY(defaults.value("ID_TRANSFERENCIA").toDouble() > 0);
    QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
                    {{"id", defaults.value("ID_TRANSFERENCIA")}})
                 .toInt(),
             0);
}

void tst_TransferenciaMaterialAlmoxarifado::deleteThroughTheLogin()
{
    auto* list = openList();
    db::Query& q = *list->Q_Transferencia;
    // Only transfers without an invoice can be deleted, and the default list shows statuses P and
    // E, so the located row may have either status.
    QVERIFY(q.locate("SITUACAO_NOTA_SAIDA", "X"));
    const double id = q.fieldByName("ID_TRANSFERENCIA").asFloat();
    const QString status = q.fieldByName("SITUACAO").asString();
    answerLogin("SUPERVISOR", true);
    ui::ScriptedPrompter prompter;
    prompter.answer(ui::Prompter::Button::Yes);
    // The click goes through the login answered above and the prompter's yes, and the prompter's
    // first recorded text must be the delete question.
    list->B_Exclui->click();
    QCOMPARE(prompter.texts().first(), QString("Deseja excluir registro?"));
    const int left = scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
                            {{"id", id}})
                         .toInt();
    // The database refuses to delete a carried-out transfer; a pending one goes.
    QCOMPARE(left, status == "P" ? 0 : 1);
}

void tst_TransferenciaMaterialAlmoxarifado::wholeRoadToANewTransfer()
{
    // The library opens its own list here, reached through Library::transferList and the global
    // F_Transferencia_Material_Almoxarifado, which must be the same window; m_list plays no part.
    Library::executa_transferencia(false);
    auto* list = qobject_cast<TF_Transferencia_Material_Almoxarifado*>(Library::transferList());
    QVERIFY(list);
    QCOMPARE(list, F_Transferencia_Material_Almoxarifado);
    const auto warehouses =
        rows(db(), "SELECT A.CODIGO_ALMOXARIFADO, A.NOME FROM QORTA_MAT.ALMOXARIFADO A "
                   "WHERE A.CODIGO_EMPRESA = 1 AND A.ATIVO = 1 AND NVL(A.TERCEIROS,0) <> 1 "
                   "ORDER BY 1");
    // Two active warehouses of company 1 that are not of third parties are needed, one as origin
    // and one as destination.
    QVERIFY(warehouses.size() >= 2);
    answerLogin("SUPERVISOR", true);
    double id = 0;
    ui::onNextModal([&](QDialog* dialog) {
        auto* editor = qobject_cast<TF_Transferencia_Material_Almoxarifado_Detalhe*>(dialog);
        QVERIFY(editor);
        // The id is read before typing, while the list's query is on the new record, so the saved
        // row can be found afterwards.
        id = list->Q_Transferencia->fieldByName("ID_TRANSFERENCIA").asFloat();
        editor->DBEdit1->setFocus();
        QTest::keyClicks(editor->DBEdit1, warehouses[0][0].toString());
        editor->DBEdit2->setFocus(); // leaving the origin runs its check
        QTest::keyClicks(editor->DBEdit2, warehouses[1][0].toString());
        editor->B_Grava->click(); // the save runs the focused field's check first
        // Closing a still visible editor lets the click return even when saving failed; the checks
        // below then catch the missing row.
        if (editor->isVisible())
            editor->close();
    });
    list->B_Novo->click();
    QCOMPARE(ui::pendingModalActions(), 0);
    const auto stored =
        rows(db(),
             "SELECT CODIGO_ALMOXARIFADO, CODIGO_ALMOXARIFADO_DESTINO, USUARIO_ALTERACAO, SITUACAO "
             "FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
             {{"id", id}});
    // Exactly one row with that id, holding the typed origin and destination, the confirming user
    // and the pending status.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0][0].toInt(), warehouses[0][0].toInt());
    QCOMPARE(stored[0][1].toInt(), warehouses[1][0].toInt());
    QCOMPARE(stored[0][2].toString(), QString("SUPERVISOR"));
    QCOMPARE(stored[0][3].toString(), QString("P"));
    QVERIFY(list->Q_Transferencia->locate("ID_TRANSFERENCIA", id)); // shown in the list
    // The list row shows the origin warehouse's name next to its codes.
    QCOMPARE(list->Q_Transferencia->fieldByName("NOME_ALMOXARIFADO").asString(), warehouses[0][1].toString());
}

void tst_TransferenciaMaterialAlmoxarifado::failedSecondListLeavesTheFirst_data()
{
    QTest::addColumn<bool>("last"); // the last statement of the list's filling, or its first
    QTest::newRow("first statement") << false;
    QTest::newRow("last statement") << true;
}

void tst_TransferenciaMaterialAlmoxarifado::failedSecondListLeavesTheFirst()
{
    QFETCH(bool, last);
    // How many statements building a list sends.
    hostdb::instruments::resetStatementCount();
    // A list built and destroyed at once sends its filling statements, so the counter then holds
    // how many one list sends; at least one is needed for the failure below to land inside the
    // filling.
    std::make_unique<TF_Transferencia_Material_Almoxarifado>().reset();
    const qint64 filling = hostdb::instruments::statementCount();
    QVERIFY(filling >= 1);
    Library::executa_transferencia(false);
    auto* first = qobject_cast<TF_Transferencia_Material_Almoxarifado*>(Library::transferList());
    QVERIFY(first);
    QCOMPARE(F_Transferencia_Material_Almoxarifado, first);
    // The next opening is made to fail on statement 1 or on the last of the count measured above,
    // covering a list that fails at once and one that fails at the very end.
    hostdb::instruments::failStatement(last ? filling : 1);
    QString failure;
    try {
        // This second opening builds a new list, and its failure must come out as an exception.
        Library::executa_transferencia(false);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Injection is set back to 0 before the checks, so the refresh below runs normally.
    hostdb::instruments::failStatement(0);
    QVERIFY2(failure.contains("ORA-20999"), qPrintable(failure));
    // The list still on screen is the list the item editors read.
    QCOMPARE(F_Transferencia_Material_Almoxarifado, first);
    QCOMPARE(Library::transferList(), static_cast<QWidget*>(first));
    // Refreshing the first list must still work, leaving the query the global points at active.
    first->AtualizaGrid();
    QVERIFY(F_Transferencia_Material_Almoxarifado->Q_Transferencia->isActive());
}

QTEST_MAIN(tst_TransferenciaMaterialAlmoxarifado)
#include "tst_transferencia_material_almoxarifado.moc"
