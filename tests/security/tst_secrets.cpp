// No password or role password ever leaves the place it was given in. The test runs a scenario in
// a child process (this executable with --scenario): the library's own connection refused for a
// wrong password, the role refused for a wrong role password, the role set up with the right one,
// then, on the host's connection, the login confirmation with a wrong and a right password. Every
// message shown, every error dialog, the clipboard after "Copiar informações técnicas", the
// child's standard output and error and every file written to the database folder, the temporary
// folder and the home folder are then searched for each secret.

#include "hostdb/Driver.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/DatabaseRoutines.h"
#include "shell/Library.h"
#include "shell/U_Erro.h"
#include "shell/U_Login_Confirmacao.h"
#include "support/HostDb.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace testsupport;

namespace {

const char* const ScenarioArgument = "--scenario";

// Passwords nobody uses, given where a right one belongs.
const QString WrongUserPassword = QStringLiteral("Errada4UserQ7z");
const QString WrongRolePassword = QStringLiteral("Errada9RoleK2w");
const QString WrongTypedPassword = QStringLiteral("errada5digitadam3");

const QString NaoCombinam = QStringLiteral("Senha e usuário não combinam !");

// --- The scenario, in the child process ------------------------------------------------------

// What the scenario saw and what it found out, written as JSON for the parent.
class ScenarioReport final
{
public:
    void text(const QString& channel, const QString& text)
    {
        if (!text.isEmpty())
            m_texts.append(QJsonObject{{QStringLiteral("channel"), channel}, {QStringLiteral("text"), text}});
    }
    void fact(const QString& name, bool value) { m_facts.insert(name, value); }
    void messagesOf(const ui::ScriptedPrompter& prompter)
    {
        for (const ui::ScriptedPrompter::Call& call : prompter.calls()) {
            text(QStringLiteral("message box"), call.text);
            text(QStringLiteral("message box"), call.title);
            text(QStringLiteral("message box"), call.defaultText);
        }
    }
    bool write(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.write(QJsonDocument(QJsonObject{{QStringLiteral("texts"), m_texts},
                                                    {QStringLiteral("facts"), m_facts}})
                              .toJson()) > 0;
    }

private:
    QJsonArray m_texts;
    QJsonObject m_facts;
};

void writeSettings(const QString& folder, const QString& userPassword, const QString& rolePassword)
{
    QFile file(qEnvironmentVariable("QORTA_TRANSFERENCIA_CONFIG"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QStringLiteral("[database]\ndriver=QORTASQLITE\nserver=%1\nuser=SUPERVISOR\npassword=%2\n"
                              "[role]\npassword=%3\n")
                   .arg(folder, userPassword, rolePassword)
                   .toUtf8());
}

// A fresh library, whose data module reads the settings as they are now.
void reload()
{
    if (Library::isLoaded()) {
        Library::LibExit();
        Library::unload();
    }
    Library::load({});
}

// Runs work that must fail in a guarded handler twice: with the handler in force before DBSync
// (a message box) and with the error dialog's, whose technical texts are copied to the
// clipboard. Returns whether it failed both times.
bool failureShown(ScenarioReport& report, const std::function<void()>& work)
{
    ui::ScriptedPrompter prompter;
    const bool firstFailed = !ui::runGuarded(nullptr, work);

    ui::ExceptionHandler::install(
        [](QObject* sender, const std::exception& error) { F_Erro->Translate(sender, error); });
    bool dialogShown = false;
    ui::onNextModal([&](QDialog* dialog) {
        auto* erro = qobject_cast<TF_Erro*>(dialog);
        if (!erro)
            return;
        dialogShown = true;
        report.text(QStringLiteral("error dialog"), erro->Memo1->toPlainText());
        erro->Copiarinformaestcnicas1->trigger();
        report.text(QStringLiteral("clipboard"), QApplication::clipboard()->text());
        erro->SpeedButton1->click();
    });
    const bool secondFailed = !ui::runGuarded(nullptr, work);
    ui::ExceptionHandler::reset();
    ui::clearModalActions();
    report.messagesOf(prompter);
    return firstFailed && secondFailed && dialogShown;
}

void type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

void confirmLogin(ScenarioReport& report)
{
    ui::ScriptedPrompter prompter;
    F_Login_Confirmacao = new TF_Login_Confirmacao();
    bool refused = false;
    ui::onNextModal([&](QDialog* dialog) {
        auto& login = *static_cast<TF_Login_Confirmacao*>(dialog);
        QCoreApplication::processEvents();
        type(login.Usuario, QStringLiteral("SUPERVISOR"));
        type(login.Senha, WrongTypedPassword);
        login.B_OK->click();
        refused = !login.conectou && login.isVisible();
        // A refusal puts the session's user back in the user field.
        type(login.Usuario, QStringLiteral("SUPERVISOR"));
        type(login.Senha, HostDb::password(QStringLiteral("SUPERVISOR")));
        login.B_OK->click();
        if (login.isVisible())
            login.reject();
    });
    ui::showModal(F_Login_Confirmacao);
    report.fact(QStringLiteral("wrong password refused"),
                refused && prompter.texts().value(0) == NaoCombinam);
    report.fact(QStringLiteral("right password accepted"), F_Login_Confirmacao->conectou);
    report.messagesOf(prompter);
    for (QWidget* widget : F_Login_Confirmacao->findChildren<QWidget*>()) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            report.text(QStringLiteral("login dialog"), edit->text());
        if (auto* label = qobject_cast<QLabel*>(widget))
            report.text(QStringLiteral("login dialog"), label->text());
    }
    delete F_Login_Confirmacao;
}

int runScenario(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString reportPath = QString::fromLocal8Bit(argv[3]);
    hostdb::Driver::registerDriver();
    ScenarioReport report;
    const QString right = HostDb::password(QStringLiteral("SUPERVISOR"));
    const QString role = HostDb::rolePassword();

    // Before DBSync the library opens a connection of its own from its settings.
    writeSettings(folder, WrongUserPassword, role);
    reload();
    report.fact(QStringLiteral("own connection refused"), failureShown(report, [] { UsuarioBanco(); }));

    writeSettings(folder, right, WrongRolePassword);
    reload();
    report.fact(QStringLiteral("role refused"), failureShown(report, [] { UsuarioBanco(); }));

    writeSettings(folder, right, role);
    reload();
    {
        ui::ScriptedPrompter prompter;
        report.fact(QStringLiteral("role set up"), ui::runGuarded(nullptr, [] {
                        if (UsuarioBanco() != QStringLiteral("SUPERVISOR") || EmpresaAtual().toInt() != 1)
                            throw std::runtime_error("the after-connect step did not run");
                    }));
        report.messagesOf(prompter);
    }

    // The host's hand-over, then the login confirmation on the host's connection.
    reload();
    {
        QSqlDatabase erp =
            QSqlDatabase::addDatabase(QString::fromLatin1(hostdb::Driver::Name), QStringLiteral("erp"));
        erp.setDatabaseName(folder);
        erp.setUserName(QStringLiteral("ALMOX"));
        erp.setPassword(HostDb::password(QStringLiteral("ALMOX")));
        report.fact(QStringLiteral("host connected"), erp.open());
        exec(erp, QStringLiteral("BEGIN QORTA.SET_NLS_PARAMETERS; END;"));
        exec(erp, QStringLiteral("BEGIN QORTA.PKG_QORTA.SET_EMPRESA(1); END;"));
        int position = 1;
        for (const auto& [name, value] :
             QList<std::pair<QString, QString>>{{QStringLiteral("SERVER NAME"), folder},
                                                {QStringLiteral("USER NAME"), QStringLiteral("ALMOX")},
                                                {QStringLiteral("LANGUAGE"), QStringLiteral("1")}})
            exec(erp,
                 QStringLiteral(
                     "INSERT INTO qorta.qorta_session (name, c_value, n_value) VALUES (:n, :v, :p)"),
                 {{QStringLiteral("n"), QStringLiteral("*BDE*") + name},
                  {QStringLiteral("v"), value},
                  {QStringLiteral("p"), position++}});
    }
    Library::DBSync(QStringLiteral("erp"));
    confirmLogin(report);
    Library::LibExit();
    Library::unload();
    {
        QSqlDatabase erp = QSqlDatabase::database(QStringLiteral("erp"), false);
        erp.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("erp"));
    return report.write(reportPath) ? 0 : 1;
}

// --- The search, in the test process ---------------------------------------------------------

// Whether bytes hold the secret in UTF-8 or UTF-16, in any letter case (the login dialog
// lower-cases what is typed).
bool holds(const QByteArray& bytes, const QString& secret)
{
    const QByteArray lower = bytes.toLower();
    const QString folded = secret.toLower();
    const QByteArray utf16(reinterpret_cast<const char*>(folded.utf16()), folded.size() * 2);
    return lower.contains(folded.toUtf8()) || lower.contains(utf16);
}

} // namespace

class tst_Secrets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scenarioRan_data();
    void scenarioRan();
    void channelsHoldWhatWasShown();
    void traceHoldsTheRoleStatementsMasked();
    void noSecretAnywhere_data();
    void noSecretAnywhere();

private:
    void addFilesUnder(const QString& folder, const QString& name);

    HostDb m_host;
    QTemporaryDir m_work;
    QString m_trace;
    QJsonObject m_facts;
    // Everything the scenario left where a secret could show: channel name and its bytes.
    QList<std::pair<QString, QByteArray>> m_channels;
};

void tst_Secrets::addFilesUnder(const QString& folder, const QString& name)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            m_channels.append(
                {name + QLatin1Char('/') + QDir(folder).relativeFilePath(file.fileName()), file.readAll()});
    }
}

void tst_Secrets::initTestCase()
{
    QVERIFY(m_work.isValid());
    QDir work(m_work.path());
    for (const char* sub : {"tmp", "home", "config", "report"})
        QVERIFY(work.mkpath(QString::fromLatin1(sub)));
    const QString report = work.absoluteFilePath(QStringLiteral("report/report.json"));

    // Whatever the child writes outside the database folder lands in these folders.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), work.absoluteFilePath(QStringLiteral("tmp")));
    for (const char* home : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        env.insert(QString::fromLatin1(home), work.absoluteFilePath(QStringLiteral("home")));
    env.insert(QStringLiteral("QORTA_TRANSFERENCIA_CONFIG"),
               work.absoluteFilePath(QStringLiteral("config/transferencia.ini")));
    // The statement trace is on, in the temporary folder that is searched like the others.
    m_trace = work.absoluteFilePath(QStringLiteral("tmp/statements.trace"));
    env.insert(QStringLiteral("QORTA_SQL_TRACE"), m_trace);

    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(ScenarioArgument), m_host.folder(), report});
    QVERIFY(child.waitForFinished(300000));
    m_channels.append({QStringLiteral("standard output"), child.readAllStandardOutput()});
    m_channels.append({QStringLiteral("standard error"), child.readAllStandardError()});
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QJsonObject seen = QJsonDocument::fromJson(reportFile.readAll()).object();
    m_facts = seen.value(QStringLiteral("facts")).toObject();
    for (const QJsonValue& entry : seen.value(QStringLiteral("texts")).toArray()) {
        const QJsonObject text = entry.toObject();
        m_channels.append({text.value(QStringLiteral("channel")).toString(),
                           text.value(QStringLiteral("text")).toString().toUtf8()});
    }
    addFilesUnder(m_host.folder(), QStringLiteral("database folder"));
    addFilesUnder(work.absoluteFilePath(QStringLiteral("tmp")), QStringLiteral("temporary folder"));
    addFilesUnder(work.absoluteFilePath(QStringLiteral("home")), QStringLiteral("home folder"));
}

void tst_Secrets::scenarioRan_data()
{
    QTest::addColumn<QString>("fact");
    for (const char* fact : {"own connection refused", "role refused", "role set up", "host connected",
                             "wrong password refused", "right password accepted"})
        QTest::newRow(fact) << QString::fromLatin1(fact);
}

void tst_Secrets::scenarioRan()
{
    QFETCH(QString, fact);
    QVERIFY2(m_facts.value(fact).toBool(), qPrintable(fact));
}

void tst_Secrets::channelsHoldWhatWasShown()
{
    const auto shows = [this](const QString& channel, const QString& text) {
        return std::any_of(m_channels.cbegin(), m_channels.cend(), [&](const auto& entry) {
            return entry.first == channel && holds(entry.second, text);
        });
    };
    QVERIFY(shows(QStringLiteral("message box"), NaoCombinam));
    QVERIFY(shows(QStringLiteral("error dialog"), TF_Erro::untranslatedMessage()));
    QVERIFY(shows(QStringLiteral("clipboard"), QStringLiteral("****** Mensagem Técnica ******")));
    QVERIFY(shows(QStringLiteral("login dialog"), QStringLiteral("SUPERVISOR")));
}

void tst_Secrets::traceHoldsTheRoleStatementsMasked()
{
    QFile trace(m_trace);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QCOMPARE(trace.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    const QString text = QString::fromUtf8(trace.readAll());
    // The role refused for a wrong password (each time the library needed its connection),
    // then set up with the right one.
    const QRegularExpression role(
        QStringLiteral("\\n-- \\S+ \\S+ \\d+ms (\\S+)\\n"
                       "SET ROLE QORTA_USER IDENTIFIED BY (\\*\\*\\*|\"\\*\\*\\*\")\\n--8<--(?=\\n)"));
    QStringList outcomes;
    for (auto it = role.globalMatch(u'\n' + text); it.hasNext();)
        outcomes << it.next().captured(1);
    QVERIFY2(outcomes.size() >= 2, qPrintable(outcomes.join(u' ')));
    QCOMPARE(outcomes.takeLast(), QStringLiteral("rows=0"));
    QCOMPARE(outcomes, QStringList(outcomes.size(), QStringLiteral("error=ORA-01979")));
    // The login confirmation's statements are there; its password goes into no statement.
    QVERIFY(text.contains(QLatin1String("SELECT /*PRG #4760*/ * FROM DUAL")));
}

void tst_Secrets::noSecretAnywhere_data()
{
    QTest::addColumn<QString>("secret");
    QTest::newRow("login password") << HostDb::password(QStringLiteral("SUPERVISOR"));
    QTest::newRow("host password") << HostDb::password(QStringLiteral("ALMOX"));
    QTest::newRow("role password") << HostDb::rolePassword();
    QTest::newRow("wrong password in the settings") << WrongUserPassword;
    QTest::newRow("wrong role password in the settings") << WrongRolePassword;
    QTest::newRow("wrong password typed") << WrongTypedPassword;
}

void tst_Secrets::noSecretAnywhere()
{
    QFETCH(QString, secret);
    QVERIFY(!secret.isEmpty());
    for (const auto& [channel, bytes] : std::as_const(m_channels))
        QVERIFY2(!holds(bytes, secret), qPrintable(QStringLiteral("found in %1").arg(channel)));
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], ScenarioArgument) == 0)
        return runScenario(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_Secrets test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secrets.moc"
