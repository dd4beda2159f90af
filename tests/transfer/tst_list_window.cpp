// The transfer list over more transfers than its window of rows holds, on the offscreen platform:
// Ctrl+End reaches the last transfer in one press, and the editor opened there works on that row.

#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/U_Login_Confirmacao.h"
#include "support/LibrarySession.h"
#include "transfer/PluginParts.h"
#include "transfer/TransferenciaSql.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace testsupport;
using Editor = TF_Transferencia_Material_Almoxarifado_Detalhe;

// A QtTest case: init runs before and cleanup after each of the four test slots, so every test
// gets a new session with 2200 demo transfers, a new prompter and its own list window.
class tst_ListWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ctrlEndReachesTheLastTransferInOnePress();
    void scrollBarDraggedToTheBottomReachesTheEnd();
    void editorOpenedAtTheEndEditsThatRow();
    void newTransferSavedAtTheEndShowsAtOnce();

private:
    void openList();
    void answerLogin();
    // The list's transfers as its statement gives them (the statuses it ticked), in its order.
    QList<double> listedIds() const;
    double currentId() const;
    // The ID column's text in the grid's row.
    QString gridId(int row) const;

    std::unique_ptr<LibrarySession> m_session;
    std::unique_ptr<ui::ScriptedPrompter> m_prompter;
    std::unique_ptr<TF_Transferencia_Material_Almoxarifado> m_list;
    // Texts of the exceptions the installed handler received during the current test; each test
    // that checks it fails with them joined by " | ".
    QStringList m_errors;
};

void tst_ListWindow::init()
{
    LibrarySession::Options options;
    options.parts = partesDoPlugin();
    options.demo.transfers = 2200; // more shown (pending and carried out) than the window holds
    m_session = std::make_unique<LibrarySession>(options);
    m_prompter = std::make_unique<ui::ScriptedPrompter>();
    m_errors.clear();
    // The handler appends each reported exception's text to m_errors, so a failure raised inside a
    // slot driven by a key press or click shows up as a failed check.
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& e) { m_errors << ui::ExceptionHandler::textOf(e); });
}

void tst_ListWindow::cleanup()
{
    // Queued modal actions are dropped first, so one left over by a failed test cannot fire in the
    // next; then everything is destroyed in the reverse order of creation, the window before the
    // prompter and the session.
    ui::clearModalActions();
    ui::ExceptionHandler::reset();
    m_list.reset();
    m_prompter.reset();
    m_session.reset();
}

// Shows the list, waits until it is exposed and gives the grid focus so key clicks reach it; the
// check at the end makes sure the listed transfers outnumber the query's window, so every test
// here crosses the window's edge.
void tst_ListWindow::openList()
{
    m_list = std::make_unique<TF_Transferencia_Material_Almoxarifado>();
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    m_list->DBGrid1->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(listedIds().size() > m_list->Q_Transferencia->windowSize());
}

void tst_ListWindow::answerLogin()
{
    // Queued before the editor's action, this one answers the first modal shown after the button
    // click; the later check that no modal actions are pending confirms both ran.
    ui::onNextModal([](QDialog* dialog) {
        auto* login = qobject_cast<TF_Login_Confirmacao*>(dialog);
        QVERIFY(login);
        login->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(login));
        login->Usuario->setText(QStringLiteral("SUPERVISOR"));
        login->Senha->setText(HostDb::password(QStringLiteral("SUPERVISOR")));
        login->B_OK->click();
    });
}

QList<double> tst_ListWindow::listedIds() const
{
    QList<double> ids;
    // Runs the list's own statement lines, joined by newlines, straight against the session's
    // database, so the expected IDs and their order do not depend on the grid or the query's
    // window.
    for (const QVariantList& row :
         rows(m_session->db(), TransferenciaSql::Q_Transferencia().join(QLatin1Char('\n'))))
        ids.append(row.value(0).toDouble());
    return ids;
}

double tst_ListWindow::currentId() const
{
    // Read from the query's current record as a float, to compare with the doubles listedIds
    // returns.
    return m_list->Q_Transferencia->fieldByName(QStringLiteral("ID_TRANSFERENCIA")).asFloat();
}

QString tst_ListWindow::gridId(int row) const
{
    // Goes through the grid's model, so it gives what the view shows at that row rather than the
    // query's current record; the column is found by field name.
    QAbstractItemModel* model = m_list->DBGrid1->model();
    return model->data(model->index(row, m_list->DBGrid1->columnOfField(QStringLiteral("ID_TRANSFERENCIA"))))
        .toString();
}

void tst_ListWindow::ctrlEndReachesTheLastTransferInOnePress()
{
    openList();
    ui::DBGrid* grid = m_list->DBGrid1;
    db::Query* q = m_list->Q_Transferencia;
    const QList<double> ids = listedIds();
    // A single Ctrl+End; everything checked before the event loop runs is the state right after
    // that one press.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(currentId(), ids.last());
    // The current row is the model's last one even though the model's row count may not yet equal
    // the list's size.
    QCOMPARE(grid->currentIndex().row(), grid->model()->rowCount() - 1);
    QCOMPARE(gridId(grid->currentIndex().row()), QString::number(ids.last()));
    // The end was reached without the query caching more rows than its window.
    QVERIFY(q->cachedCount() <= q->windowSize());
    // Counted once the event loop runs: the scroll bar then spans the whole list.
    QTRY_COMPARE(grid->model()->rowCount(), ids.size());
    QCOMPARE(grid->currentIndex().row(), ids.size() - 1);
    // recNo counts from 1: with N transfers listed, the last sits at grid row N-1 and recNo N.
    QCOMPARE(q->recNo(), ids.size());
    QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    for (int row = ids.size() - 5; row < ids.size(); ++row)
        QCOMPARE(gridId(row), QString::number(ids[row]));
    // Back up a page, to the start and down again: every row the one the statement has there.
    QTest::keyClick(grid, Qt::Key_PageUp);
    // After Page Up the current record must be the statement's transfer at the grid's current row,
    // and it must no longer be the last.
    QCOMPARE(currentId(), ids[grid->currentIndex().row()]);
    QVERIFY(grid->currentIndex().row() < ids.size() - 1);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(currentId(), ids.first());
    QTest::keyClick(grid, Qt::Key_PageDown);
    QVERIFY(grid->currentIndex().row() > 0);
    QCOMPARE(currentId(), ids[grid->currentIndex().row()]);
    QVERIFY(q->cachedCount() <= q->windowSize());
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QStringLiteral(" | "))));
}

void tst_ListWindow::scrollBarDraggedToTheBottomReachesTheEnd()
{
    openList();
    ui::DBGrid* grid = m_list->DBGrid1;
    const QList<double> ids = listedIds();
    QScrollBar* bar = grid->verticalScrollBar();
    // Holding the slider down makes the position change a drag; releasing it ends the drag before
    // the checks run.
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum()); // a drag sets the position; the value follows
    bar->setSliderDown(false);
    QCOMPARE(currentId(), ids.last());
    QTRY_COMPARE(grid->model()->rowCount(), ids.size());
    QCOMPARE(bar->value(), bar->maximum());
    // Dragged to the middle: the rows painted there are the statement's.
    bar->setValue(bar->maximum() / 2);
    // Painting now makes the grid draw the rows at the new position before rowAt and gridId read
    // them.
    grid->viewport()->repaint();
    // rowAt(0) is the model row at the top of the viewport; above 0 proves the view scrolled away
    // from the start.
    const int top = grid->rowAt(0);
    QVERIFY(top > 0);
    for (int row = top; row < top + 5; ++row)
        QCOMPARE(gridId(row), QString::number(ids[row]));
    QVERIFY(m_list->Q_Transferencia->cachedCount() <= m_list->Q_Transferencia->windowSize());
    QCOMPARE(currentId(), ids.last()); // the current row stays where it was
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QStringLiteral(" | "))));
}

void tst_ListWindow::editorOpenedAtTheEndEditsThatRow()
{
    openList();
    ui::DBGrid* grid = m_list->DBGrid1;
    const QList<double> ids = listedIds();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(grid->model()->rowCount(), ids.size());
    // Zero and -1 mean "not seen"; the savedRow guard keeps only the first beforeClose, since the
    // query may close more than once.
    double edited = 0, savedOn = 0;
    int savedRow = -1;
    QString origin;
    answerLogin();
    ui::onNextModal([&](QDialog* dialog) {
        auto* editor = qobject_cast<Editor*>(dialog);
        QVERIFY(editor);
        edited = editor->MainTable->fieldByName(QStringLiteral("ID_TRANSFERENCIA")).asFloat();
        origin = editor->DBEdit1->text();
        // Saved, before the editor's close reads the list again: the list still on that row.
        m_list->Q_Transferencia->beforeClose = [&](db::Query&) {
            if (savedRow < 0) {
                savedOn = currentId();
                savedRow = grid->currentIndex().row();
            }
        };
        editor->B_Grava->click();
        // Closed here if saving left it open, so the modal returns and B_Altera's click completes.
        if (editor->isVisible())
            editor->close();
    });
    m_list->B_Altera->click();
    QCOMPARE(ui::pendingModalActions(), 0);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QStringLiteral(" | "))));
    QCOMPARE(edited, ids.last());
    // The warehouse code the editor showed must be the one stored for the last transfer, so the
    // editor was bound to that row.
    const QVariant stored =
        scalar(m_session->db(), QStringLiteral("SELECT CODIGO_ALMOXARIFADO FROM QORTA_MAT.TRANSFERENCIA "
                                               "WHERE ID_TRANSFERENCIA = %1")
                                    .arg(ids.last()));
    QCOMPARE(origin, stored.toString());
    QCOMPARE(savedOn, ids.last());
    QCOMPARE(savedRow, ids.size() - 1);
    // The editor's close reads the list again, from its first rows.
    QCOMPARE(currentId(), ids.first());
    // After the re-read the query no longer knows its total row count.
    QVERIFY(!m_list->Q_Transferencia->rowCountKnown());
}

void tst_ListWindow::newTransferSavedAtTheEndShowsAtOnce()
{
    openList();
    ui::DBGrid* grid = m_list->DBGrid1;
    const QList<double> ids = listedIds();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(grid->model()->rowCount(), ids.size());
    // Active company-1 warehouses that are not third parties, in code order; two are needed to
    // give distinct origin and destination.
    const QList<QVariantList> warehouses =
        rows(m_session->db(), QStringLiteral("SELECT A.CODIGO_ALMOXARIFADO FROM QORTA_MAT.ALMOXARIFADO A "
                                             "WHERE A.CODIGO_EMPRESA = 1 AND A.ATIVO = 1 AND "
                                             "NVL(A.TERCEIROS,0) <> 1 ORDER BY 1"));
    QVERIFY(warehouses.size() >= 2);
    double id = 0;
    int rowsShown = 0, shownAt = -1;
    QString shownId, shownAfter;
    answerLogin();
    ui::onNextModal([&](QDialog* dialog) {
        auto* editor = qobject_cast<Editor*>(dialog);
        QVERIFY(editor);
        // When the editor appears the list's query is already on the new record, so its ID is read
        // there; it is later required to be positive and stored once.
        id = m_list->Q_Transferencia->fieldByName(QStringLiteral("ID_TRANSFERENCIA")).asFloat();
        editor->DBEdit1->setFocus();
        // Typed key by key into the editors, as a user would.
        QTest::keyClicks(editor->DBEdit1, warehouses[0][0].toString());
        editor->DBEdit2->setFocus();
        QTest::keyClicks(editor->DBEdit2, warehouses[1][0].toString());
        // Saved, before the editor's close reads the list again: in the list at once, where it
        // was inserted, before the row that was current.
        m_list->Q_Transferencia->beforeClose = [&](db::Query&) {
            if (shownAt < 0) {
                rowsShown = grid->model()->rowCount();
                shownAt = grid->currentIndex().row();
                shownId = gridId(shownAt);
                shownAfter = gridId(shownAt + 1);
            }
        };
        editor->B_Grava->click();
        if (editor->isVisible())
            editor->close();
    });
    m_list->B_Novo->click();
    QCOMPARE(ui::pendingModalActions(), 0);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QStringLiteral(" | "))));
    QVERIFY(id > 0);
    QCOMPARE(scalar(m_session->db(),
                    QStringLiteral("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = %1")
                        .arg(id))
                 .toInt(),
             1);
    // With N listed and the last at row N-1, the new row takes row N-1 and pushes the old last to
    // row N, giving N+1 rows.
    QCOMPARE(rowsShown, ids.size() + 1);
    QCOMPARE(shownAt, ids.size() - 1);
    QCOMPARE(shownId, QString::number(id));
    QCOMPARE(shownAfter, QString::number(ids.last()));
    // The editor's close reads the list again: the new transfer is found in it.
    QVERIFY(m_list->Q_Transferencia->locate(QStringLiteral("ID_TRANSFERENCIA"), id));
    QVERIFY(m_list->Q_Transferencia->cachedCount() <= m_list->Q_Transferencia->windowSize());
}

QTEST_MAIN(tst_ListWindow)
#include "tst_list_window.moc"
