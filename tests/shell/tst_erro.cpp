/*
 * Checks the path an error takes from a raw text to what the user sees. Translate sends the raw
 * text to the database function pkg_erro.mensagem_erro and shows the result in a modal TF_Erro.
 * Raw texts marked CTB_ONLINE take an accounting path instead, which runs the inconsistency
 * procedures and opens the inconsistency list only when rows exist. Each test queues a callback
 * with ui::onNextModal before it triggers a dialog, and pendingModalActions() being 0 afterwards
 * proves the dialog really ran. Every test gets a fresh LibrarySession in init, and cleanup drops
 * injected failures, statement recording and queued callbacks before it frees that session.
 */
#include "hostdb/Driver.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ShowModal.h"
#include "shell/LibraryError.h"
#include "shell/U_Erro.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"
#include "support/LibrarySession.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

using namespace testsupport;

class tst_Erro : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void translationRoad_data();
    void translationRoad();
    void handlerIsInstalledByDBSync();
    void multiLineMessage();
    void emptyTranslationShowsEmptyDialog();
    void enterCloses();
    void shownWithATitleBar();
    void copyText();
    void accountingRoadWithoutInconsistencies();
    void accountingRoadWithInconsistencies();
    void copyAfterAccountingRoadKeepsPreviousMessages();
    void ownDatabaseFailureStillInformsTheUser();
    void secondFailureWhileOpenIsNotLost();

private:
    // Shows the next error dialog, reads what it shows and closes it.
    void expectDialog(QString* shown)
    {
        // The callback has to be queued before Translate, because the dialog runs modally and
        // Translate returns only after it closes. SpeedButton1Click closes it so the test does not
        // block.
        ui::onNextModal([shown](QDialog* dialog) {
            auto* erro = qobject_cast<TF_Erro*>(dialog);
            // QVERIFY leaves only the lambda, so a dialog of another type leaves shown untouched
            // and the later comparison fails.
            QVERIFY(erro);
            *shown = erro->Memo1->toPlainText();
            erro->SpeedButton1Click();
        });
    }
    QString translate(const QString& raw)
    {
        // Gets the expected text from the same database function, so the checks follow the
        // server's translation and do not hard-code it.
        return scalar(m_session->db(), "select qorta.pkg_erro.mensagem_erro(:m) from dual", {{"m", raw}})
            .toString();
    }
    std::unique_ptr<LibrarySession> m_session;
};

void tst_Erro::init()
{
    m_session = std::make_unique<LibrarySession>();
}

void tst_Erro::cleanup()
{
    // Zero turns off any failure a test injected, such as the one in
    // ownDatabaseFailureStillInformsTheUser.
    hostdb::instruments::failStatement(0);
    hostdb::instruments::setRecordStatements(false);
    ui::clearModalActions();
    m_session.reset();
}

void tst_Erro::translationRoad_data()
{
    QTest::addColumn<QString>("raw");
    QTest::newRow("library text") << "Sequence QORTA_MAT.SQ_X não existe!";
    QTest::newRow("unique constraint")
        << "ORA-00001: unique constraint (QORTA_MAT.PK_TRANSFERENCIA) violated";
    // Only upper-case CTB_ONLINE takes the accounting path in the other tests, so this lower-case
    // marker must still show the translated dialog.
    QTest::newRow("marker in lower case") << "ORA-20001: erro ctb_online em minúsculas";
}

void tst_Erro::translationRoad()
{
    QFETCH(QString, raw);
    QString shown;
    expectDialog(&shown);
    F_Erro->Translate(this, LibraryError(raw));
    QCOMPARE(ui::pendingModalActions(), 0);
    QCOMPARE(shown, translate(raw));
    QVERIFY(!shown.isEmpty());
    // The technical message keeps the raw text unchanged, and the copy action reads it from there.
    QCOMPARE(F_Erro->sMensagemTecnica, raw);
}

void tst_Erro::handlerIsInstalledByDBSync()
{
    QString shown;
    expectDialog(&shown);
    QPushButton button;
    // The slot throws out of a button click. The dialog still appears with the translated text, so
    // an exception from a slot connected through ui::connect reaches the error dialog and does not
    // escape click().
    ui::connect(&button, &QPushButton::clicked, this,
                [] { throw db::DatabaseError("ORA-00001: unique constraint (X) violated"); });
    button.click();
    QCOMPARE(ui::pendingModalActions(), 0);
    QCOMPARE(shown, translate("ORA-00001: unique constraint (X) violated"));
}

void tst_Erro::multiLineMessage()
{
    QString shown;
    expectDialog(&shown);
    F_Erro->Translate(this, LibraryError("primeira linha\nsegunda linha"));
    // The line break becomes two blocks in the memo, not one line that holds a literal break
    // character.
    QCOMPARE(F_Erro->Memo1->document()->blockCount(), 2);
    QCOMPARE(shown, QString("primeira linha\nsegunda linha"));
}

void tst_Erro::emptyTranslationShowsEmptyDialog()
{
    // Filled in advance so that a dialog that never opened would leave "not shown". The empty raw
    // text must still open the dialog, with an empty memo.
    QString shown = "not shown";
    expectDialog(&shown);
    F_Erro->Translate(this, LibraryError(""));
    QCOMPARE(ui::pendingModalActions(), 0);
    QCOMPARE(shown, QString());
}

void tst_Erro::enterCloses()
{
    bool closed = false;
    QWidget* focused = nullptr;
    ui::onNextModal([&](QDialog* dialog) {
        auto* erro = qobject_cast<TF_Erro*>(dialog);
        erro->activateWindow();
        // The focus is read only once the window is active. Otherwise focused stays null and the
        // focus check fails.
        if (QTest::qWaitForWindowActive(erro))
            focused = QApplication::focusWidget();
        QTest::keyClick(erro->Memo1, Qt::Key_Return);
        closed = !erro->isVisible();
        // If Return did not close the dialog, the callback closes it itself so the modal loop ends
        // and the test fails without hanging.
        if (!closed)
            erro->SpeedButton1Click();
    });
    F_Erro->Translate(this, LibraryError("x"));
    QCOMPARE(focused, static_cast<QWidget*>(F_Erro->Memo1)); // the only control that takes the focus
    QVERIFY(closed);
}

void tst_Erro::shownWithATitleBar()
{
    Qt::WindowFlags flags;
    QString title;
    QSize client;
    ui::onNextModal([&](QDialog* dialog) {
        // With no native window the flags stay empty, so the title-bar check fails.
        flags = dialog->windowHandle() ? dialog->windowHandle()->flags() : Qt::WindowFlags();
        title = dialog->windowTitle();
        client = dialog->size();
        qobject_cast<TF_Erro*>(dialog)->SpeedButton1Click();
    });
    F_Erro->Translate(this, LibraryError("x"));
    QCOMPARE(ui::pendingModalActions(), 0);
    QVERIFY(!(flags & Qt::FramelessWindowHint));
    QVERIFY(flags & Qt::WindowTitleHint);
    QCOMPARE(title, QString("Mensagem"));
    QCOMPARE(client, QSize(479, 208));
}

void tst_Erro::copyText()
{
    QString shown;
    expectDialog(&shown);
    F_Erro->Translate(this, LibraryError("texto técnico"));
    F_Erro->Copiarinformaestcnicas1Click();
    // The clipboard holds a heading, the shown text, three line breaks, a second heading, the raw
    // text and a final line break.
    const QString expected = "****** Mensagem Exibida ******\n" + shown +
                             "\n\n\n****** Mensagem Técnica ******\n"
                             "texto técnico\n";
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

void tst_Erro::accountingRoadWithoutInconsistencies()
{
    hostdb::instruments::clearReceivedStatements();
    // Recording starts from an empty list, so only the statements from this Translate are seen.
    hostdb::instruments::setRecordStatements(true);
    F_Erro->Translate(this, LibraryError("ORA-20100: rejeitado CTB_ONLINE"));
    const QStringList sent = hostdb::instruments::receivedStatements();
    QCOMPARE(ui::pendingModalActions(), 0); // no window at all
    // A statement travels as its lines, each followed by a line break.
    QVERIFY(sent.contains("BEGIN  QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;\r\n"));
    QVERIFY(sent.contains("BEGIN  QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                          "  DELETE QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;\r\n"));
    QVERIFY(!F_Erro->isVisible());
}

void tst_Erro::accountingRoadWithInconsistencies()
{
    // One inconsistency row makes the accounting path open the inconsistency list instead of
    // nothing.
    exec(m_session->db(), "INSERT INTO QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                          "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                          "VALUES (1, SYSDATE, 10, 'NF', '123', 'Conta contábil não informada')");
    int rows = -1;
    ui::onNextModal([&rows](QDialog* dialog) {
        auto* list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(dialog);
        QVERIFY(list);
        rows = list->Q_Inconsistencia->recordCount();
        dialog->close();
    });
    F_Erro->Translate(this, LibraryError("ORA-20100: rejeitado CTB_ONLINE"));
    QCOMPARE(ui::pendingModalActions(), 0);
    QCOMPARE(rows, 1);
    // The row is gone after the list closes, so the accounting path empties the table once it has
    // shown it.
    QCOMPARE(scalar(m_session->db(), "SELECT COUNT(*) FROM QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt(),
             0);
}

void tst_Erro::copyAfterAccountingRoadKeepsPreviousMessages()
{
    F_Erro->Translate(this, LibraryError("ORA-20100: rejeitado CTB_ONLINE"));
    F_Erro->Copiarinformaestcnicas1Click();
    // A message that only took the accounting path leaves both sections empty, so the clipboard
    // holds the two headings alone.
    QCOMPARE(QApplication::clipboard()->text(), QString("****** Mensagem Exibida ******\n\n\n"
                                                        "****** Mensagem Técnica ******\n\n"));
    QString shown;
    expectDialog(&shown);
    F_Erro->Translate(this, LibraryError("anterior"));
    // A second accounting-path message must leave the previous technical text and the memo as they
    // were.
    F_Erro->Translate(this, LibraryError("ORA-20100: outra vez CTB_ONLINE"));
    QCOMPARE(F_Erro->sMensagemTecnica, QString("anterior"));
    QCOMPARE(F_Erro->Memo1->toPlainText(), shown);
}

void tst_Erro::ownDatabaseFailureStillInformsTheUser()
{
    QString shown;
    expectDialog(&shown);
    hostdb::instruments::failStatement(1, true); // the translation query loses the connection
    F_Erro->Translate(this, LibraryError("falha original"));
    QCOMPARE(ui::pendingModalActions(), 0);
    // When translation fails the dialog shows the fixed untranslated text. The technical message
    // then carries both the original error and the connection failure.
    QCOMPARE(shown, TF_Erro::untranslatedMessage());
    QVERIFY(F_Erro->sMensagemTecnica.contains("falha original"));
    QVERIFY(F_Erro->sMensagemTecnica.contains("ORA-03113"));
}

void tst_Erro::secondFailureWhileOpenIsNotLost()
{
    QStringList shown;
    ui::onNextModal([&shown](QDialog* dialog) {
        auto* erro = qobject_cast<TF_Erro*>(dialog);
        shown << erro->sMensagemTecnica;
        // The second error arrives while the first dialog is still open. The second queued
        // callback must receive it as its own dialog, so it is neither lost nor merged into the
        // first.
        erro->Translate(nullptr, QString("segunda"));
        erro->SpeedButton1Click();
    });
    ui::onNextModal([&shown](QDialog* dialog) {
        auto* erro = qobject_cast<TF_Erro*>(dialog);
        shown << erro->sMensagemTecnica;
        erro->SpeedButton1Click();
    });
    F_Erro->Translate(this, LibraryError("primeira"));
    QCOMPARE(shown, QStringList({"primeira", "segunda"}));
}

QTEST_MAIN(tst_Erro)
#include "tst_erro.moc"
