// The demo host: plays the ERP. It opens the embedded host database (creating it with demo data
// on first run), logs in as a demo user with a current company, hands the session parameters
// over through qorta.qorta_session, loads the plug-in and calls its three entry points in order.
//
// Exit status: 0 after a normal run, 1 when the host cannot start (no desktop, a database that
// cannot be created or opened, a plug-in that cannot be loaded), 2 for a refused option. Every
// such failure is told in words on standard error, naming the folder or file and the cause, and
// also in a message box when a desktop is there.

#include "transferencia.h"

#include "hostdb/DemoDatabase.h"
#include "hostdb/DemoFiles.h"
#include "hostdb/Driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

const char* const Connection = "erp";
const char* const Program = "qorta-demo-host";
constexpr int StatusFailure = 1;
constexpr int StatusBadOption = 2;

// A start-up failure: what the user is told and the exit status.
struct Failure
{
    QString text;
    int status = StatusFailure;
};

[[noreturn]] void refuse(const QString& text, int status = StatusFailure)
{
    throw Failure{text, status};
}

QString defaultDatabaseFolder()
{
    // The location is computed without an application object: the host's name is fixed.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base = data.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : data;
    return base + QStringLiteral("/qorta-demo-host/db");
}

struct Options
{
    QString folder;
    QString user;
    qint64 company = 1;
    int language = 1;
    bool nonModal = false;
    bool recreate = false;
    int transfers = 200;
    std::optional<int> quitAfter;
    bool quitWhenPainted = false;
    QString screenshot;
    QString pdf;
    bool help = false;
    QString helpText;
};

// Qt's own options (for example -platform offscreen) are the toolkit's: they are left to it.
QStringList withoutToolkitOptions(const QStringList& arguments)
{
    static const QStringList withValue = {
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowtitle"),
        QStringLiteral("-qwindowicon"),     QStringLiteral("-display"),
        QStringLiteral("-geometry"),        QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),      QStringLiteral("-session")};
    static const QStringList alone = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                      QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                      QStringLiteral("-sync")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i > 0 && withValue.contains(arguments[i])) {
            ++i;
            continue;
        }
        if (i > 0 && alone.contains(arguments[i]))
            continue;
        kept << arguments[i];
    }
    return kept;
}

int wholeNumber(const QString& option, const QString& text, qint64 min, qint64 max, const QString& what)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < min || n > max)
        refuse(QStringLiteral("--%1 %2: %3.").arg(option, text, what), StatusBadOption);
    return int(n);
}

// Reads the options without the toolkit: --help and a refused option need no desktop.
Options readOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Demo host of the material transfer plug-in"));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("Folder of the embedded database."),
                                      QStringLiteral("dir"), defaultDatabaseFolder());
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Database user."),
                                        QStringLiteral("name"), QStringLiteral("ALMOX"));
    const QCommandLineOption companyOption(QStringLiteral("company"),
                                           QStringLiteral("Current company (a company of the database)."),
                                           QStringLiteral("code"), QStringLiteral("1"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                                            QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption nonModalOption(QStringLiteral("non-modal"),
                                            QStringLiteral("Open the transfer list without waiting."));
    const QCommandLineOption transfersOption(QStringLiteral("transfers"),
                                             QStringLiteral("Transfers in a newly created demo database "
                                                            "(0 to 1000000)."),
                                             QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption recreateOption(
        QStringLiteral("recreate"), QStringLiteral("Create the demo database again, replacing the one "
                                                   "in the folder (complete or not)."));
    const QCommandLineOption quitOption(QStringLiteral("quit-after"),
                                        QStringLiteral("Close every window after this many milliseconds "
                                                       "(for unattended runs)."),
                                        QStringLiteral("ms"));
    const QCommandLineOption paintedOption(
        QStringLiteral("quit-when-painted"),
        QStringLiteral("Close every window as soon as the transfer list has "
                       "painted its rows (to time the start)."));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("With --quit-after: save a picture of the active "
                       "window to this PNG file before closing."),
        QStringLiteral("file"));
    const QCommandLineOption pdfOption(
        QStringLiteral("pdf"),
        QStringLiteral("With --quit-after: print the transfer list's listing to "
                       "this PDF file (through its preview) before closing."),
        QStringLiteral("file"));
    parser.addOptions({helpOption, dbOption, userOption, companyOption, languageOption, nonModalOption,
                       transfersOption, recreateOption, quitOption, paintedOption, screenshotOption,
                       pdfOption});

    Options o;
    if (!parser.parse(withoutToolkitOptions(arguments)))
        refuse(parser.errorText(), StatusBadOption);
    if (!parser.positionalArguments().isEmpty())
        refuse(QStringLiteral("argumento desconhecido: %1").arg(parser.positionalArguments().join(u' ')),
               StatusBadOption);
    if (parser.isSet(helpOption)) {
        o.help = true;
        o.helpText = parser.helpText();
        return o;
    }
    const QString folder = parser.value(dbOption);
    if (folder.trimmed().isEmpty())
        refuse(QStringLiteral("--db: informe a pasta do banco de dados."), StatusBadOption);
    o.folder = QDir(folder).absolutePath();
    o.user = parser.value(userOption).trimmed().toUpper();
    if (o.user.isEmpty())
        refuse(QStringLiteral("--user: informe o usuário do banco de dados."), StatusBadOption);
    bool ok = false;
    o.company = parser.value(companyOption).trimmed().toLongLong(&ok);
    if (!ok || o.company < 1 || o.company > 9999999999LL)
        refuse(QStringLiteral("--company %1: o código da empresa é um número inteiro positivo.")
                   .arg(parser.value(companyOption)),
               StatusBadOption);
    o.language = wholeNumber(QStringLiteral("language"), parser.value(languageOption), 1, 3,
                             QStringLiteral("o idioma é 1 (português), 2 (espanhol) ou 3 (inglês)"));
    o.transfers = wholeNumber(QStringLiteral("transfers"), parser.value(transfersOption), 0, 1000000,
                              QStringLiteral("o número de transferências vai de 0 a 1000000"));
    if (parser.isSet(quitOption))
        o.quitAfter = wholeNumber(QStringLiteral("quit-after"), parser.value(quitOption), 0, 24 * 3600 * 1000,
                                  QStringLiteral("o tempo é um número de milissegundos"));
    o.quitWhenPainted = parser.isSet(paintedOption);
    o.screenshot = parser.value(screenshotOption);
    o.pdf = parser.value(pdfOption);
    if ((!o.screenshot.isEmpty() || !o.pdf.isEmpty()) && !o.quitAfter)
        refuse(QStringLiteral("--screenshot e --pdf só valem com --quit-after."), StatusBadOption);
    o.nonModal = parser.isSet(nonModalOption);
    o.recreate = parser.isSet(recreateOption);
    return o;
}

// --- the desktop ---------------------------------------------------------------------------------

const char* const NeedsDesktop =
    "o host de demonstração mostra janelas e precisa de uma área de trabalho (X11 ou Wayland), "
    "e nenhuma foi encontrada%s.\n"
    "Rode-o numa sessão gráfica ou, sem área de trabalho (por exemplo por SSH), use\n"
    "    scripts/demo.sh --headless\n"
    "que o roda num servidor X virtual (Xvfb) e deixa uma imagem da lista e o PDF da listagem.\n";

void tellNoDesktop(const char* why)
{
    std::fprintf(stderr, "%s: ", Program);
    std::fprintf(stderr, NeedsDesktop, why);
}

// The platform the toolkit will pick, as far as the environment and the arguments say.
QString platformAsked(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("-platform"));
    if (at > 0 && at + 1 < arguments.size())
        return arguments[at + 1];
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

bool desktopMissing(const QStringList& arguments)
{
    const QString asked = platformAsked(arguments).section(u';', 0, 0).section(u':', 0, 0);
    const bool x11 = qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (asked.isEmpty())
        return x11 && wayland;
    if (asked == QLatin1String("xcb"))
        return x11;
    if (asked.startsWith(QLatin1String("wayland")))
        return wayland;
    return false; // offscreen, minimal, vnc, eglfs...: they need no desktop
}

// While the toolkit starts, a display that is named but cannot be reached ends the process with
// the toolkit's own fatal message and a core dump: it is told in plain words instead.
bool g_toolkitStarting = false;

void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_toolkitStarting) {
        if (type == QtFatalMsg) {
            tellNoDesktop(" (a área de trabalho indicada não respondeu)");
            std::fflush(stderr);
            std::_Exit(StatusFailure);
        }
        // The toolkit's own complaints about the display are replaced by the message above.
        if (context.category && qstrncmp(context.category, "qt.qpa", 6) == 0)
            return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// --- telling the user ----------------------------------------------------------------------------

bool g_messageBoxes = false;

void tell(const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", Program, qPrintable(text));
    if (g_messageBoxes)
        QMessageBox::critical(nullptr, QStringLiteral("Qorta ERP"), text);
}

// The top modal window whose class is named className, if one is shown.
QWidget* shownWindow(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), className) == 0)
            return w;
    }
    return nullptr;
}

// Runs step once the window of the class is shown (it is looked for every tenth of a second, up
// to a minute); when it never comes, the step is left undone and the modal window shown instead
// is closed.
void whenShown(const char* className, const std::function<void(QWidget*)>& step, int tries = 600)
{
    QTimer::singleShot(100, qApp, [className, step, tries] {
        if (QWidget* w = shownWindow(className))
            step(w);
        else if (tries > 0)
            whenShown(className, step, tries - 1);
        else if (QWidget* modal = QApplication::activeModalWidget())
            modal->close(); // what came instead is not waited for forever
    });
}

// The listing of the transfer list, as a user gets it: "&Imprime" on the list, "&Salvar como PDF"
// in its preview, the file named in the file dialog; then the preview is closed.
void printListing(QWidget* list, const QString& pdf)
{
    auto* print = list->findChild<QAbstractButton*>(QStringLiteral("B_Print"));
    if (!print || !print->isEnabled()) {
        std::fprintf(stderr, "%s: a lista não oferece a listagem; PDF não gerado\n", Program);
        return;
    }
    const QString path = QFileInfo(pdf).absoluteFilePath();
    QFile::remove(path);
    whenShown("report::PreviewWindow", [path](QWidget* preview) {
        QAction* save = nullptr;
        for (QAction* action : preview->findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("&Salvar como PDF"))
                save = action;
        }
        if (save) {
            whenShown("QFileDialog", [path](QWidget* dialog) {
                // Typed into the file name, as the user types it (the dialog does not take a
                // selection into the field that has the focus).
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(path);
                else
                    static_cast<QFileDialog*>(dialog)->selectFile(path);
                static_cast<QDialog*>(dialog)->accept();
            });
            save->trigger();
        }
        static_cast<QDialog*>(preview)->reject();
    });
    print->click();
    if (QFileInfo(path).size() > 0)
        std::printf("PDF da listagem salvo em %s\n", qPrintable(path));
    else
        std::fprintf(stderr, "%s: o PDF da listagem não foi gerado em %s\n", Program, qPrintable(path));
    std::fflush(stdout);
}

// --quit-when-painted: the first paint of a grid with rows in it (the transfer list's) closes
// every window from the event loop, so the host ends as soon as the list is on screen.
class QuitWhenPainted final : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_done)
            return false;
        auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
        if (!view || view->viewport() != watched || !view->model() || view->model()->rowCount() == 0)
            return false;
        m_done = true;
        QTimer::singleShot(0, qApp, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible())
                    w->close();
            }
        });
        return false;
    }

private:
    bool m_done = false;
};

// Unattended runs: whatever is shown, modal or not, is closed after the delay; the first time, a
// picture of it is saved and the listing printed to PDF when asked.
void armCloser(QApplication& app, const Options& options)
{
    static bool armed = false;
    if (!options.quitAfter || armed)
        return;
    armed = true;
    auto* closer = new QTimer(&app);
    QObject::connect(closer, &QTimer::timeout, &app, [options] {
        static bool first = true;
        static bool busy = false;
        if (busy)
            return;
        QWidget* shown = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                           : QApplication::activeWindow();
        if (!shown) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    shown = w;
        }
        if (shown && first) {
            first = false;
            busy = true;
            if (!options.screenshot.isEmpty()) {
                if (shown->grab().save(options.screenshot))
                    std::printf("Imagem da janela \"%s\" salva em %s\n", qPrintable(shown->windowTitle()),
                                qPrintable(QFileInfo(options.screenshot).absoluteFilePath()));
                else
                    std::fprintf(stderr, "%s: não foi possível salvar a imagem em %s\n", Program,
                                 qPrintable(options.screenshot));
                std::fflush(stdout);
            }
            if (!options.pdf.isEmpty())
                printListing(shown, options.pdf);
            busy = false;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                w->close();
        }
    });
    closer->start(*options.quitAfter);
}

// --- the database --------------------------------------------------------------------------------

// What is wrong with one database file, in words, or nothing when SQLite finds it sound.
QString fileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("o arquivo não existe");
    if (!info.isFile())
        return QStringLiteral("não é um arquivo");
    if (info.size() == 0)
        return QStringLiteral("o arquivo está vazio");
    if (!info.isReadable())
        return QStringLiteral("sem permissão de leitura");
    sqlite3* db = nullptr;
    QString problem;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QString result;
    if (rc == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
    }
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB)
        problem = QStringLiteral("o arquivo não é um banco de dados (foi substituído ou está danificado)");
    else if (primary == SQLITE_CORRUPT)
        problem = QStringLiteral("o arquivo está danificado");
    else if (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH)
        problem = QStringLiteral("o arquivo não pode ser aberto (permissões?)");
    else if (primary == SQLITE_IOERR)
        problem = QStringLiteral("erro de leitura no disco");
    else if (rc != SQLITE_OK)
        problem = QString::fromUtf8(sqlite3_errstr(rc));
    else if (result != QLatin1String("ok"))
        problem = QStringLiteral("o arquivo está danificado (%1)").arg(result);
    sqlite3_close_v2(db);
    return problem;
}

// Each database file of the folder with what is wrong with it, one line each.
QStringList damagedFiles(const QString& folder)
{
    QStringList lines;
    const QDir dir(folder);
    for (const QString& file : hostdb::demofiles::databaseFiles()) {
        const QString problem = fileProblem(dir.absoluteFilePath(file));
        if (!problem.isEmpty())
            lines << QStringLiteral("    %1: %2")
                         .arg(QDir::toNativeSeparators(dir.absoluteFilePath(file)), problem);
    }
    return lines;
}

QString recreateAdvice(const QString& folder)
{
    return QStringLiteral("Apague a pasta %1 ou use --recreate para criar outro banco de demonstração.")
        .arg(QDir::toNativeSeparators(folder));
}

// A database error at start-up: which file, if SQLite finds one wrong, and what to do.
[[noreturn]] void refuseDatabase(const QString& folder, const QString& doing, const QString& error)
{
    const QStringList damaged = damagedFiles(folder);
    if (!damaged.isEmpty())
        refuse(
            QStringLiteral("Não foi possível %1 o banco de dados de demonstração em %2:\n%3\n%4")
                .arg(doing, QDir::toNativeSeparators(folder), damaged.join(u'\n'), recreateAdvice(folder)));
    if (error.contains(QLatin1String("ORA-01653")) || error.contains(QLatin1String("disk is full")))
        refuse(QStringLiteral("Espaço em disco insuficiente para o banco de dados em %1. Libere espaço e "
                              "tente novamente.")
                   .arg(QDir::toNativeSeparators(folder)));
    refuse(QStringLiteral("Não foi possível %1 o banco de dados de demonstração em %2: %3")
               .arg(doing, QDir::toNativeSeparators(folder), error));
}

// Why a creation failed, in words, from what the embedded database said.
QString creationCause(const QString& error)
{
    const QString e = error.toLower();
    if (e.contains(QLatin1String("disk is full")) || e.contains(QLatin1String("disk i/o error")) ||
        e.contains(QLatin1String("no space")))
        return QStringLiteral("espaço em disco insuficiente (ou erro de gravação no disco)");
    if (e.contains(QLatin1String("readonly")) || e.contains(QLatin1String("read-only")) ||
        e.contains(QLatin1String("cannot create the folder")) ||
        e.contains(QLatin1String("unable to open")) || e.contains(QLatin1String("permission")))
        return QStringLiteral("a pasta não pode ser criada ou não aceita gravação (permissões, disco "
                              "somente leitura ou caminho inválido)");
    return error;
}

void ensureDatabase(const Options& o)
{
    const QFileInfo info(o.folder);
    if (info.exists() && !info.isDir())
        refuse(
            QStringLiteral("--db %1: é um arquivo, não uma pasta. Indique uma pasta para o banco de dados.")
                .arg(QDir::toNativeSeparators(o.folder)));
    const hostdb::DemoDatabase::State state = hostdb::DemoDatabase::state(o.folder);
    if (state == hostdb::DemoDatabase::State::Complete && !o.recreate)
        return;
    if (state == hostdb::DemoDatabase::State::Incomplete && !o.recreate)
        refuse(QStringLiteral("O banco de dados de demonstração em %1 está incompleto:\n%2\n%3")
                   .arg(QDir::toNativeSeparators(o.folder), damagedFiles(o.folder).join(u'\n'),
                        recreateAdvice(o.folder)));
    std::printf("Criando o banco de dados de demonstração em %s ...\n",
                qPrintable(QDir::toNativeSeparators(o.folder)));
    std::fflush(stdout);
    // The seed tool beside the host creates it: the demo data needs every account's password,
    // which the host itself never reads. The tool ends with the host if the host is killed.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/hostdb-seed");
    QStringList arguments{
        QStringLiteral("--db"),        o.folder,
        QStringLiteral("--transfers"), QString::number(o.transfers),
        QStringLiteral("--seed"),      QCoreApplication::applicationDirPath() + QStringLiteral("/seed.ini")};
    if (state != hostdb::DemoDatabase::State::Missing)
        arguments << QStringLiteral("--force");
    QProcess seed;
    seed.setStandardOutputFile(QProcess::nullDevice());
    seed.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    seed.start(tool, arguments);
    if (!seed.waitForStarted(-1))
        refuse(
            QStringLiteral("Não foi possível criar o banco de dados de demonstração em %1: a ferramenta %2 "
                           "não pôde ser executada (%3).")
                .arg(QDir::toNativeSeparators(o.folder), tool, seed.errorString()));
    seed.waitForFinished(-1);
    if (seed.exitStatus() != QProcess::NormalExit || seed.exitCode() != 0) {
        QString error = QString::fromUtf8(seed.readAllStandardError()).trimmed();
        error.remove(QStringLiteral("hostdb-seed: "));
        if (error.isEmpty())
            error = seed.errorString();
        refuse(QStringLiteral("Não foi possível criar o banco de dados de demonstração em %1: %2.\n"
                              "Nada ficou gravado; corrija a causa e rode de novo. (%3)")
                   .arg(QDir::toNativeSeparators(o.folder), creationCause(error), error));
    }
}

// The demo account's password: only the line of that user in the [users] section of the seed
// settings beside the executable is taken, and every buffer that held the file is cleared.
QString seedPassword(const QString& user)
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/seed.ini"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    QByteArray content(qsizetype(file.size()), '\0');
    const qint64 read = file.read(content.data(), content.size());
    file.close();
    QString password;
    if (read > 0) {
        const QByteArray wanted = user.toUtf8();
        bool inUsers = false;
        qsizetype start = 0;
        const char* data = content.constData();
        while (start < read) {
            qsizetype end = start;
            while (end < read && data[end] != '\n')
                ++end;
            const QByteArrayView line = QByteArrayView(data + start, end - start).trimmed();
            start = end + 1;
            if (line.startsWith('[')) {
                inUsers = line.compare("[users]", Qt::CaseInsensitive) == 0;
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            if (!inUsers || eq <= 0 || line.first(eq).trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            const QByteArrayView value = line.sliced(eq + 1).trimmed();
            password = QString::fromUtf8(value.data(), value.size());
            break;
        }
    }
    std::fill(content.begin(), content.end(), '\0');
    return password;
}

void clear(QString& secret)
{
    std::fill(secret.begin(), secret.end(), QChar(u'\0'));
    secret.clear();
}

void run(QSqlDatabase& db, const QString& folder, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!ok || !q.exec())
        refuseDatabase(folder, QStringLiteral("usar"), q.lastError().text());
}

int start(QApplication& app, const Options& o)
{
    ensureDatabase(o);

    hostdb::Driver::registerDriver();
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(hostdb::Driver::Name), Connection);
    db.setDatabaseName(o.folder);
    db.setUserName(o.user);
    {
        QString password = seedPassword(o.user);
        db.setPassword(password);
        const bool opened = db.open();
        db.setPassword(QString());
        clear(password);
        if (!opened) {
            const QString error = db.lastError().text();
            if (error.contains(QLatin1String("ORA-01017")) && damagedFiles(o.folder).isEmpty())
                refuse(
                    QStringLiteral("O banco de dados em %1 recusou o usuário %2: usuário ou senha inválidos "
                                   "(a senha vem de %3).")
                        .arg(QDir::toNativeSeparators(o.folder), o.user,
                             QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                                      QStringLiteral("/seed.ini"))));
            refuseDatabase(o.folder, QStringLiteral("abrir"), error);
        }
    }

    // The host's own session set-up: language settings and current company.
    run(db, o.folder, QStringLiteral("BEGIN QORTA.SET_NLS_PARAMETERS; END;"));
    {
        QSqlQuery company(db);
        company.prepare(QStringLiteral("SELECT COUNT(*) FROM QORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = ?"));
        company.addBindValue(o.company);
        if (!company.exec() || !company.next())
            refuseDatabase(o.folder, QStringLiteral("usar"), company.lastError().text());
        if (company.value(0).toInt() == 0)
            refuse(QStringLiteral("--company %1: a empresa não existe no banco de dados em %2.")
                       .arg(o.company)
                       .arg(QDir::toNativeSeparators(o.folder)),
                   StatusBadOption);
    }
    run(db, o.folder, QStringLiteral("BEGIN QORTA.PKG_QORTA.SET_EMPRESA(?); END;"), {double(o.company)});

    // The hand-over: one row per connection parameter, in order. No password is handed over.
    const QList<QPair<QString, QString>> parameters = {
        {QStringLiteral("SERVER NAME"), o.folder},
        {QStringLiteral("USER NAME"), o.user},
        {QStringLiteral("LANGUAGE"), QString::number(o.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(o.company)},
    };
    int position = 1;
    for (const auto& [name, value] : parameters)
        run(db, o.folder,
            QStringLiteral("INSERT INTO qorta.qorta_session (name, c_value, n_value) VALUES (?, ?, ?)"),
            {QStringLiteral("*BDE*") + name, value, position++});

    std::printf("Sessão aberta como %s na empresa %lld, banco de dados em %s\n", qPrintable(o.user),
                o.company, qPrintable(QDir::toNativeSeparators(o.folder)));
    std::fflush(stdout);

    const QString pluginPath = QCoreApplication::applicationDirPath() + QStringLiteral("/libtransferencia");
    QLibrary plugin(pluginPath);
    if (!plugin.load())
        refuse(QStringLiteral("Não foi possível carregar o plug-in %1: %2")
                   .arg(pluginPath, plugin.errorString()));
    auto dbSync = reinterpret_cast<DBSyncFunction>(plugin.resolve("DBSync"));
    auto executa = reinterpret_cast<ExecutaTransferenciaFunction>(plugin.resolve("executa_transferencia"));
    auto libExit = reinterpret_cast<LibExitFunction>(plugin.resolve("LibExit"));
    if (!dbSync || !executa || !libExit)
        refuse(QStringLiteral("O plug-in %1 não exporta os seus três pontos de entrada.")
                   .arg(plugin.fileName()));

    armCloser(app, o);
    QuitWhenPainted painted;
    if (o.quitWhenPainted)
        app.installEventFilter(&painted);
    const QByteArray connection(Connection);
    const bool modal = !o.nonModal;
    try {
        dbSync(nullptr, connection.constData(), nullptr);
        executa(nullptr, modal);
        if (!modal)
            app.exec();
    } catch (const std::exception& e) {
        // The plug-in reports failures of its entry points as exceptions; the host shows them.
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), QString::fromUtf8(e.what()));
    }
    libExit();
    plugin.unload();
    db.close();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    Options options;
    try {
        options = readOptions(arguments);
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s: %s\n(%s --help mostra as opções.)\n", Program, qPrintable(f.text), Program);
        return f.status;
    }
    if (options.help) {
        std::fputs(qPrintable(options.helpText), stdout);
        return 0;
    }
    if (desktopMissing(arguments)) {
        tellNoDesktop(" (DISPLAY e WAYLAND_DISPLAY não estão definidos)");
        return StatusFailure;
    }

    // Unattended runs fill in the file dialog themselves: the toolkit's own, never the desktop's.
    if (options.quitAfter)
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const QtMessageHandler previous = qInstallMessageHandler(&startupMessages);
    g_toolkitStarting = true;
    QApplication app(argc, argv);
    g_toolkitStarting = false;
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(QStringLiteral("qorta-demo-host"));
    QApplication::setApplicationDisplayName(QStringLiteral("Qorta ERP"));

    // A message box needs a desktop somebody looks at, or an unattended run that closes it.
    const QString platform = QGuiApplication::platformName();
    g_messageBoxes = (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) ||
                     options.quitAfter.has_value();
    try {
        return start(app, options);
    } catch (const Failure& f) {
        armCloser(app, options);
        tell(f.text);
        return f.status;
    } catch (const std::exception& e) {
        armCloser(app, options);
        tell(QStringLiteral("Falha ao iniciar: %1").arg(QString::fromUtf8(e.what())));
        return StatusFailure;
    }
}
