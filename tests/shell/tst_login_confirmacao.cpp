/*
 * Tests the login-confirmation dialog TF_Login_Confirmacao against a LibrarySession built fresh
 * for each test: init creates the session and then the global F_Login_Confirmacao, and cleanup
 * deletes them in the opposite order. The interactive tests go through runDialog. It queues an
 * action with ui::onNextModal and then shows the dialog modally, so the action runs while the
 * dialog is open and the checks that follow see the state it left on closing. A ScriptedPrompter
 * records and answers the message boxes the dialog raises, so tests can compare the refusal text
 * and icon. The checks cover layout, the typing rules of both fields, which credentials are
 * accepted, key handling, the permission lookup, the password showing nowhere, and when the user
 * field is refilled on reactivation.
 */
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/U_Datamodule_Library.h"
#include "shell/U_Login_Confirmacao.h"
#include "support/LibrarySession.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QTemporaryFile>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace testsupport;

namespace {

// The exact refusal message every refused login is expected to record; it is compared whole, so
// any change in wording or spacing fails each refusal check.
const QString NaoCombinam = QStringLiteral("Senha e usuário não combinam !");

// Everything the process writes to stdout and stderr while it lives, read back by text().
class OutputCapture final
{
public:
    // Duplicates the current stdout and stderr descriptors so they can be put back, then points
    // both at the temporary file. Flushing the C streams first keeps text already buffered from
    // ending up in the capture.
    OutputCapture()
    {
        m_file.open();
        std::fflush(stdout);
        std::fflush(stderr);
        m_out = dup(STDOUT_FILENO);
        m_err = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDOUT_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    // Restoring here as well brings the process output back even when text() was never reached,
    // for example when a check returns early.
    ~OutputCapture() { restore(); }

    // Restores the descriptors before reading, which flushes pending output into the file and
    // stops any more from landing there, then reads from the start. A second call works because
    // restore does nothing once the descriptors are -1.
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    // Runs once: m_out below zero means the streams are already back. Flushing before dup2 sends
    // buffered C output into the capture file rather than the restored stream.
    void restore()
    {
        if (m_out < 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_out, STDOUT_FILENO);
        dup2(m_err, STDERR_FILENO);
        close(m_out);
        close(m_err);
        m_out = m_err = -1;
    }

    // Both stdout and stderr point at this one file, so their text is interleaved in write order.
    QTemporaryFile m_file;
    // Saved duplicates of the original descriptors, set to -1 once they have been put back and
    // closed.
    int m_out = -1;
    int m_err = -1;
};

// Clears first so the typed text replaces whatever the field holds. keyClicks sends real key
// events, so the field's validator and case rules apply as they would for a user.
void type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

class tst_Login_Confirmacao : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void fields();
    void confirm_data();
    void confirm();
    void failedAttemptRefillsTheUser();
    void keys_data();
    void keys();
    void cancelAfterAFailure();
    void emptyParameterList();
    void permiteClienteDevRomaneio_data();
    void permiteClienteDevRomaneio();
    void passwordNeverShows();
    void refillOnlyAfterAnotherWindowOfTheProgram_data();
    void refillOnlyAfterAnotherWindowOfTheProgram();

private:
    // Shows F_Login_Confirmacao modally; action acts on it while it is open. A dialog the action
    // left open is cancelled, so that a failing check cannot hang the test.
    void runDialog(const std::function<void(TF_Login_Confirmacao&)>& action);

    // Recreated by init for every test function and data row, so database changes made by one
    // test, such as the employee flags, do not reach the next.
    std::unique_ptr<LibrarySession> m_session;
    // Must outlive every test because the environment variable set in initTestCase points at its
    // path; QTemporaryFile deletes the file when the test object goes.
    QTemporaryFile m_settings;
};

void tst_Login_Confirmacao::initTestCase()
{
    // The library's settings name another driver for its own connections: the login must take
    // the driver of the host's connection that Database1 is attached to.
    QVERIFY(m_settings.open());
    m_settings.write("[database]\ndriver=QOCI\n");
    m_settings.close();
    // Set in initTestCase, before init builds any session, so every LibrarySession in this run
    // sees this settings file.
    qputenv("QORTA_TRANSFERENCIA_CONFIG", m_settings.fileName().toLocal8Bit());
}

void tst_Login_Confirmacao::init()
{
    // The session comes before the dialog: the tests expect the dialog to show the session's user,
    // ALMOX, once it is activated.
    m_session = std::make_unique<LibrarySession>();
    // F_Login_Confirmacao is the global instance that permiteClienteDevRomaneio consults; each
    // test gets a new one.
    F_Login_Confirmacao = new TF_Login_Confirmacao();
}

void tst_Login_Confirmacao::cleanup()
{
    // Drops any modal action still queued by a test that failed before showing its dialog, so it
    // cannot run on the next test's dialog.
    ui::clearModalActions();
    delete F_Login_Confirmacao;
    // The check requires that destroying the dialog resets the global F_Login_Confirmacao to null.
    QVERIFY(!F_Login_Confirmacao);
    // The session is reset after the dialog, so the dialog is destroyed while the database objects
    // it may still use exist.
    m_session.reset();
}

void tst_Login_Confirmacao::runDialog(const std::function<void(TF_Login_Confirmacao&)>& action)
{
    ui::onNextModal([action](QDialog* dialog) {
        // The static_cast relies on the modal being F_Login_Confirmacao, the only dialog runDialog
        // shows.
        auto& login = *static_cast<TF_Login_Confirmacao*>(dialog);
        // Window-system events first (the activation), as the user would see them.
        QCoreApplication::processEvents();
        action(login);
        // Rejecting a dialog the action left visible ends the modal loop in showModal; a refused
        // login keeps the dialog open, so this is how those tests return.
        if (login.isVisible())
            login.reject();
    });
    ui::showModal(F_Login_Confirmacao);
    // No pending action proves the queued action really ran on this dialog rather than never
    // firing.
    QCOMPARE(ui::pendingModalActions(), 0);
}

void tst_Login_Confirmacao::layout()
{
    TF_Login_Confirmacao& login = *F_Login_Confirmacao;
    QCOMPARE(login.windowTitle(), QStringLiteral("Login"));
    // Size and geometries are compared exactly, so any change to the form's layout has to update
    // these values.
    QCOMPARE(login.size(), QSize(356, 151));
    QCOMPARE(login.B_OK->text(), QStringLiteral("&OK"));
    QCOMPARE(login.B_Cancela->text(), QStringLiteral("&Cancela"));
    QCOMPARE(login.B_OK->height(), 26);
    QCOMPARE(login.Label1->text(), QStringLiteral("Digite o nome do usuário e a senha"));
    QCOMPARE(login.Label2->text(), QStringLiteral("Usuário"));
    QCOMPARE(login.Label3->text(), QStringLiteral("Senha"));
    QCOMPARE(login.Usuario->geometry(), QRect(132, 83, 159, 21));
    QCOMPARE(login.Senha->geometry(), QRect(133, 108, 159, 21));
    QCOMPARE(login.Senha->echoMode(), QLineEdit::Password);
    QCOMPARE(login.Usuario->nextInFocusChain(), login.Senha);
    QVERIFY(!login.conectou);
    // Query1's SQL is compared with its trailing CRLF included.
    QCOMPARE(login.Query1->text(), QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL\r\n"));
}

void tst_Login_Confirmacao::fields()
{
    ui::ScriptedPrompter prompter;
    // No prompter answer is queued: a message box raised here would appear in the calls, and the
    // final check expects none.
    runDialog([](TF_Login_Confirmacao& login) {
        QVERIFY(login.Query1->isActive()); // opened when shown
        QVERIFY(login.isActiveWindow());
        QCOMPARE(login.Usuario->text(), QStringLiteral("ALMOX")); // the session's user, on activation
        login.Usuario->clear();
        QTest::keyClicks(login.Usuario, QStringLiteral("supervisor"));
        // Typed lower case arrives upper-cased in the user field.
        QCOMPARE(login.Usuario->text(), QStringLiteral("SUPERVISOR"));
        QTest::keyClicks(login.Senha, QStringLiteral("Abc-DÉF1"));
        // The password field lowers what is typed, accented letters included: Abc-DÉF1 is held as
        // abc-déf1.
        QCOMPARE(login.Senha->text(), QStringLiteral("abc-déf1"));
        // displayText masks each of the eight characters with an asterisk.
        QCOMPARE(login.Senha->displayText(), QStringLiteral("********"));

        // Leaving the user field upper-cases a..z of a text put there any other way.
        login.Usuario->setValidator(nullptr);
        // With the validator removed, setText puts lower case in unfiltered, so only UsuarioExit
        // can upper-case it.
        login.Usuario->setText(QStringLiteral("almox"));
        login.UsuarioExit();
        QCOMPARE(login.Usuario->text(), QStringLiteral("ALMOX"));

        // Entering the user field does not select its text.
        login.Senha->setFocus();
        // Shift+Backtab from the password field followed by focus with TabFocusReason reproduces
        // entry by keyboard, the case in which a QLineEdit normally selects all its text.
        QTest::keyClick(login.Senha, Qt::Key_Backtab, Qt::ShiftModifier);
        login.Usuario->setFocus(Qt::TabFocusReason);
        // Focus changes are delivered as events, so they are processed before the selection is
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(!login.Usuario->hasSelectedText());
    });
    QCOMPARE(prompter.calls().size(), 0);
}

void tst_Login_Confirmacao::confirm_data()
{
    QTest::addColumn<QString>("user");      // as typed
    QTest::addColumn<QString>("password");  // as typed
    QTest::addColumn<QString>("confirmed"); // empty: refused

    // In accepted rows, confirmed is the upper-cased user; passwords come from HostDb::password
    // for the named user.
    QTest::newRow("right password") << "ALMOX" << HostDb::password("ALMOX") << "ALMOX";
    QTest::newRow("another user") << "SUPERVISOR" << HostDb::password("SUPERVISOR") << "SUPERVISOR";
    // Accepted because the password field lowers what is typed, so capitals reach the check in
    // lower case.
    QTest::newRow("password typed in capitals")
        << "SUPERVISOR" << HostDb::password("SUPERVISOR").toUpper() << "SUPERVISOR";
    // The user field upper-cases typed text, so consulta is confirmed as CONSULTA.
    QTest::newRow("user typed in lower case") << "consulta" << HostDb::password("CONSULTA") << "CONSULTA";
    QTest::newRow("wrong password") << "ALMOX"
                                    << "errada"
                                    << "";
    QTest::newRow("another user's password") << "SUPERVISOR" << HostDb::password("ALMOX") << "";
    QTest::newRow("unknown user") << "NINGUEM"
                                  << "qualquer"
                                  << "";
    // A locked account is refused even with its own password.
    QTest::newRow("locked account") << "BLOQUEADO" << HostDb::password("BLOQUEADO") << "";
    // An empty password is refused like a wrong one.
    QTest::newRow("empty password") << "ALMOX"
                                    << ""
                                    << "";
}

void tst_Login_Confirmacao::confirm()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, confirmed);
    ui::ScriptedPrompter prompter;
    // One Ok answer is queued for the refusal message; accepted rows expect no message and leave
    // it unused.
    prompter.answer(ui::Prompter::Button::Ok);
    bool stayedOpen = false;
    bool connectedWhileOpen = false;
    runDialog([&](TF_Login_Confirmacao& login) {
        // No credential-checking connection exists before OK is pressed.
        QVERIFY(!login.loginConnected());
        type(login.Usuario, user);
        type(login.Senha, password);
        // An accepted login closes the dialog within click(), so stayedOpen records whether a
        // refusal kept it open.
        login.B_OK->click();
        stayedOpen = login.isVisible();
        // Even while a refused dialog is still open, the checking connection must already be gone.
        connectedWhileOpen = login.loginConnected();
    });
    TF_Login_Confirmacao& login = *F_Login_Confirmacao;
    QCOMPARE(login.conectou, !confirmed.isEmpty());
    QCOMPARE(stayedOpen, confirmed.isEmpty());
    QVERIFY(!connectedWhileOpen);
    // A refusal shows the message once with the error icon and leaves current_user empty;
    // acceptance sets current_user and the user field to the upper-cased name.
    if (confirmed.isEmpty()) {
        QCOMPARE(prompter.texts(), QStringList{NaoCombinam});
        QCOMPARE(prompter.calls().first().icon, ui::Prompter::Icon::Error);
        QCOMPARE(login.current_user, QString());
    } else {
        QCOMPARE(prompter.calls().size(), 0);
        QCOMPARE(login.current_user, confirmed);
        QCOMPARE(login.Usuario->text(), confirmed);
    }
    // The credential-checking connection is gone, and the password with it.
    QVERIFY(!login.loginConnected());
    // Database_Login names the checking connection; it must be removed from QSqlDatabase's
    // registry, not merely closed.
    QVERIFY(!QSqlDatabase::contains(login.Database_Login()));
    // The password field ends up empty after either outcome.
    QCOMPARE(login.Senha->text(), QString());
}

void tst_Login_Confirmacao::failedAttemptRefillsTheUser()
{
    ui::ScriptedPrompter prompter;
    // Two answers are queued but only one refusal is expected; the final check allows exactly one
    // message.
    prompter.answer(ui::Prompter::Button::Ok);
    prompter.answer(ui::Prompter::Button::Ok);
    runDialog([](TF_Login_Confirmacao& login) {
        type(login.Usuario, QStringLiteral("SUPERVISOR"));
        type(login.Senha, QStringLiteral("Errada"));
        // Return in the password field submits, as a click on OK does.
        QTest::keyClick(login.Senha, Qt::Key_Return);
        QVERIFY(login.isVisible());
        QVERIFY(!login.conectou);
        // The session's user again, not the name typed; the password stays for another try.
        QCOMPARE(login.Usuario->text(), QStringLiteral("ALMOX"));
        // Errada was typed but the field holds it in lower case.
        QCOMPARE(login.Senha->text(), QStringLiteral("errada"));
        // Focus is left on the password field for the next try.
        QCOMPARE(login.focusWidget(), login.Senha);

        // The second try, under the refilled ALMOX with that user's password, succeeds and closes
        // the dialog.
        type(login.Senha, HostDb::password("ALMOX"));
        QTest::keyClick(login.Senha, Qt::Key_Return);
    });
    QCOMPARE(prompter.texts(), QStringList{NaoCombinam});
    QVERIFY(F_Login_Confirmacao->conectou);
    QCOMPARE(F_Login_Confirmacao->current_user, QStringLiteral("ALMOX"));
}

void tst_Login_Confirmacao::keys_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("conectou");

    // Esc closes from either field without connecting; Return or keypad Enter in the user field
    // keeps the dialog open with focus there; only Return in the password field submits and
    // connects.
    QTest::newRow("Esc in the user field") << "Usuario" << int(Qt::Key_Escape) << true << false;
    QTest::newRow("Enter in the user field") << "Usuario" << int(Qt::Key_Return) << false << false;
    QTest::newRow("keypad Enter in the user field") << "Usuario" << int(Qt::Key_Enter) << false << false;
    QTest::newRow("Esc in the password field") << "Senha" << int(Qt::Key_Escape) << true << false;
    QTest::newRow("Enter in the password field") << "Senha" << int(Qt::Key_Return) << true << true;
}

void tst_Login_Confirmacao::keys()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(bool, conectou);
    ui::ScriptedPrompter prompter;
    bool open = true;
    QWidget* focusAfter = nullptr;
    runDialog([&](TF_Login_Confirmacao& login) {
        type(login.Usuario, QStringLiteral("ALMOX"));
        type(login.Senha, HostDb::password("ALMOX"));
        // Found by object name, so the field column must hold the object names Usuario and Senha.
        auto* edit = login.findChild<QLineEdit*>(field);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key(key));
        open = login.isVisible();
        focusAfter = login.focusWidget();
    });
    QCOMPARE(!open, closes);
    QCOMPARE(F_Login_Confirmacao->conectou, conectou);
    // focusAfter is only read for rows where the dialog stayed open.
    if (!closes)
        QCOMPARE(focusAfter->objectName(), field);
    // No row raises a message box: the only submitting row uses valid credentials.
    QCOMPARE(prompter.calls().size(), 0);
}

void tst_Login_Confirmacao::cancelAfterAFailure()
{
    ui::ScriptedPrompter prompter;
    prompter.answer(ui::Prompter::Button::Ok);
    runDialog([](TF_Login_Confirmacao& login) {
        // Only the password is typed; the user field keeps the session's user filled in on
        // activation.
        type(login.Senha, QStringLiteral("errada"));
        login.B_OK->click();
        // Cancel right after a refusal must close the dialog and leave no user recorded.
        login.B_Cancela->click();
        QVERIFY(!login.isVisible());
    });
    QVERIFY(!F_Login_Confirmacao->conectou);
    QCOMPARE(F_Login_Confirmacao->current_user, QString());
    QCOMPARE(prompter.texts(), QStringList{NaoCombinam});
}

void tst_Login_Confirmacao::emptyParameterList()
{
    // The default dialog and session are torn down, dialog first as in cleanup, to rebuild with a
    // session that has no rows.
    delete F_Login_Confirmacao;
    m_session.reset();
    LibrarySession::Options options;
    // Empty Rows leaves Database1 with no parameters, while its connection still uses the
    // QORTASQLITE driver, as the checks below confirm.
    options.sessionRows = LibrarySession::Rows{};
    m_session = std::make_unique<LibrarySession>(options);
    QCOMPARE(DataModule_Library->Database1->params(), QStringList());
    QCOMPARE(DataModule_Library->Database1->connection().driverName(), QStringLiteral("QORTASQLITE"));
    // Recreated here so that cleanup has a dialog to delete as usual.
    F_Login_Confirmacao = new TF_Login_Confirmacao();

    ui::ScriptedPrompter prompter;
    prompter.answer(ui::Prompter::Button::Ok);
    // With no parameters, even ALMOX's own password is refused with the usual message, the dialog
    // stays open, and the checking connection is still removed.
    runDialog([](TF_Login_Confirmacao& login) {
        type(login.Usuario, QStringLiteral("ALMOX"));
        type(login.Senha, HostDb::password("ALMOX"));
        login.B_OK->click();
        QVERIFY(login.isVisible());
    });
    QVERIFY(!F_Login_Confirmacao->conectou);
    QCOMPARE(prompter.texts(), QStringList{NaoCombinam});
    QVERIFY(!QSqlDatabase::contains(F_Login_Confirmacao->Database_Login()));
}

void tst_Login_Confirmacao::permiteClienteDevRomaneio_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QVariant>("flag"); // invalid: no employee row for the user
    QTest::addColumn<bool>("permite");
    QTest::newRow("flag set") << "SUPERVISOR" << QVariant(1) << true;
    QTest::newRow("flag clear") << "SUPERVISOR" << QVariant(0) << false;
    QTest::newRow("other value") << "SUPERVISOR" << QVariant(2) << false;
    // An invalid flag means the user's employee row is deleted instead of updated.
    QTest::newRow("no employee") << "SUPERVISOR" << QVariant() << false;
}

void tst_Login_Confirmacao::permiteClienteDevRomaneio()
{
    QFETCH(QString, user);
    QFETCH(QVariant, flag);
    QFETCH(bool, permite);
    // A valid flag is written to the row for user; an invalid one deletes that row.
    if (flag.isValid())
        exec(m_session->db(),
             QStringLiteral(
                 "UPDATE QORTA_RH.FUNCIONARIO SET PERMITE_CLIENTE_DEV_ROMANEIO = :f WHERE USERNAME = :u"),
             {{"f", flag}, {"u", user}});
    else
        exec(m_session->db(), QStringLiteral("DELETE FROM QORTA_RH.FUNCIONARIO WHERE USERNAME = :u"),
             {{"u", user}});
    // ALMOX gets the opposite flag, so a result equal to permite can only come from the user in
    // the field, not from ALMOX's row. For "no employee", ALMOX is set to 1 and the expected
    // result is false.
    exec(m_session->db(),
         QStringLiteral(
             "UPDATE QORTA_RH.FUNCIONARIO SET PERMITE_CLIENTE_DEV_ROMANEIO = :f WHERE USERNAME = 'ALMOX'"),
         {{"f", permite ? 0 : 1}});

    F_Login_Confirmacao->Usuario->setText(user);
    QCOMPARE(F_Login_Confirmacao->permiteClienteDevRomaneio(), permite);
    // Any dialog asks about the user in the field of F_Login_Confirmacao.
    TF_Login_Confirmacao other;
    // The second dialog's own field names ALMOX, whose flag is the opposite, so matching permite
    // shows the lookup uses the global dialog's field.
    other.Usuario->setText(QStringLiteral("ALMOX"));
    QCOMPARE(other.permiteClienteDevRomaneio(), permite);
}

void tst_Login_Confirmacao::passwordNeverShows()
{
    const QString wrong = QStringLiteral("SegredoErrado");
    const QString right = HostDb::password("SUPERVISOR");
    ui::ScriptedPrompter prompter;
    prompter.answer(ui::Prompter::Button::Ok);
    // Two refusals, the wrong password and then the unknown user, each raise one message.
    prompter.answer(ui::Prompter::Button::Ok);
    QStringList handled;
    // Exceptions routed through the handler are kept as text, so their messages are searched too.
    ui::ExceptionHandler::install(
        [&](QObject*, const std::exception& error) { handled << ui::ExceptionHandler::textOf(error); });
    QString output;
    {
        // stdout and stderr are captured only while the dialog runs; capture.text() restores them
        // before the block ends.
        OutputCapture capture;
        runDialog([&](TF_Login_Confirmacao& login) {
            type(login.Usuario, QStringLiteral("SUPERVISOR"));
            type(login.Senha, wrong);
            login.B_OK->click();
            // The wrong password stays in the field for this attempt; only the user changes.
            type(login.Usuario, QStringLiteral("NINGUEM"));
            login.B_OK->click();
            type(login.Usuario, QStringLiteral("SUPERVISOR"));
            type(login.Senha, right);
            login.B_OK->click();
        });
        output = capture.text();
    }
    // Reset so the recording handler does not catch exceptions in later tests.
    ui::ExceptionHandler::reset();
    QVERIFY(F_Login_Confirmacao->conectou);

    // Gathers every place the password could surface: process output, handled exceptions, prompt
    // texts, titles and default texts, each child widget's text, tooltip and title, each
    // connection's password and options, and Database1's parameters.
    QStringList seen = handled;
    seen << output;
    for (const ui::ScriptedPrompter::Call& call : prompter.calls())
        seen << call.text << call.title << call.defaultText;
    for (QWidget* widget : F_Login_Confirmacao->findChildren<QWidget*>()) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            seen << edit->text();
        if (auto* label = qobject_cast<QLabel*>(widget))
            seen << label->text();
        seen << widget->toolTip() << widget->windowTitle();
    }
    // database(name, false) fetches each connection without opening it.
    for (const QString& name : QSqlDatabase::connectionNames())
        seen << QSqlDatabase::database(name, false).password()
             << QSqlDatabase::database(name, false).connectOptions();
    seen << DataModule_Library->Database1->params();
    QCOMPARE(prompter.texts(), (QStringList{NaoCombinam, NaoCombinam}));
    // Compared case-insensitively because the password field lowers what is typed, so a stored
    // form may differ in case from the constants.
    for (const QString& text : std::as_const(seen)) {
        QVERIFY2(!text.contains(wrong, Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(!text.contains(right, Qt::CaseInsensitive), qPrintable(text));
    }
}

void tst_Login_Confirmacao::refillOnlyAfterAnotherWindowOfTheProgram_data()
{
    QTest::addColumn<bool>("outroPrograma"); // the user went to another application first
    QTest::addColumn<bool>("outraJanela");   // a window of this program was active before the login again
    QTest::addColumn<QString>("usuario");    // in the user field once the login is active again
    // The field keeps the typed SUPERVISOR only when the login comes straight back from another
    // application; any window of this program in between refills ALMOX.
    QTest::newRow("back from another application") << true << false << "SUPERVISOR";
    QTest::newRow("after a window of the program") << false << true << "ALMOX";
    QTest::newRow("another application, then a window of the program") << true << true << "ALMOX";
}

void tst_Login_Confirmacao::refillOnlyAfterAnotherWindowOfTheProgram()
{
    QFETCH(bool, outroPrograma);
    QFETCH(bool, outraJanela);
    QFETCH(QString, usuario);
    using Entrega = QWindowSystemInterface::SynchronousDelivery;
    ui::ScriptedPrompter prompter;
    QString depois;
    bool saiu = false, voltou = false;
    runDialog([&](TF_Login_Confirmacao& login) {
        QVERIFY(login.isActiveWindow());
        QCOMPARE(login.Usuario->text(), QStringLiteral("ALMOX"));
        login.Usuario->clear();
        QTest::keyClicks(login.Usuario, QStringLiteral("supervisor"));
        if (outroPrograma) {
            // The window system gives the focus to a window of another application.
            QWindowSystemInterface::handleWindowActivated<Entrega>(nullptr);
            // saiu records that the switch took effect, so a row expecting it cannot pass without
            // it.
            saiu = QGuiApplication::applicationState() != Qt::ApplicationActive && !login.isActiveWindow();
        }
        if (outraJanela) {
            // A window of this program over the login (a message box, say), then closed.
            QDialog outra(&login);
            outra.show();
            QWindowSystemInterface::handleWindowActivated<Entrega>(outra.windowHandle());
            QVERIFY(QTest::qWaitForWindowActive(&outra));
            outra.close();
        }
        // Reactivates the login, the point where the dialog decides whether to refill the user
        // field.
        QWindowSystemInterface::handleWindowActivated<Entrega>(login.windowHandle());
        voltou = QTest::qWaitForWindowActive(&login);
        depois = login.Usuario->text();
    });
    QCOMPARE(saiu, outroPrograma);
    QVERIFY(voltou);
    QCOMPARE(depois, usuario);
    QCOMPARE(prompter.calls().size(), 0);
}

QTEST_MAIN(tst_Login_Confirmacao)
#include "tst_login_confirmacao.moc"
