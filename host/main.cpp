// The demo host: plays the ERP. It opens the embedded host database (creating it with demo data
// on first run), logs in as a demo user with a current company, hands the session parameters
// over through qorta.qorta_session, loads the plug-in and calls its three entry points in order.

#include "transferencia.h"

#include "hostdb/DemoDatabase.h"
#include "hostdb/Driver.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLibrary>
#include <QMessageBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

const char* const Connection = "erp";

QString defaultDatabaseFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/qorta-demo-host/db");
}

// The demo accounts' passwords are seed settings beside the executable (seed.ini, [users]).
QString seedPassword(const QString& user)
{
    QSettings seed(QCoreApplication::applicationDirPath() + QStringLiteral("/seed.ini"), QSettings::IniFormat);
    return seed.value(QStringLiteral("users/") + user.toUpper()).toString();
}

void fail(const QString& text)
{
    std::fprintf(stderr, "qorta-demo-host: %s\n", qPrintable(text));
    std::exit(1);
}

void run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        fail(q.lastError().text());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(q.lastError().text());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qorta-demo-host"));
    QApplication::setApplicationDisplayName(QStringLiteral("Qorta ERP"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Demo host of the material transfer plug-in"));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("Folder of the embedded database."),
                                      QStringLiteral("dir"), defaultDatabaseFolder());
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Database user."),
                                        QStringLiteral("name"), QStringLiteral("ALMOX"));
    const QCommandLineOption companyOption(QStringLiteral("company"), QStringLiteral("Current company."),
                                           QStringLiteral("code"), QStringLiteral("1"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                                            QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption nonModalOption(QStringLiteral("non-modal"),
                                            QStringLiteral("Open the transfer list without waiting."));
    const QCommandLineOption transfersOption(QStringLiteral("transfers"),
                                             QStringLiteral("Transfers in a newly created demo database."),
                                             QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption quitOption(QStringLiteral("quit-after"),
                                        QStringLiteral("Close every window after this many milliseconds "
                                                       "(for unattended runs)."),
                                        QStringLiteral("ms"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("With --quit-after: save a picture of the active "
                                                             "window to this PNG file before closing."),
                                              QStringLiteral("file"));
    parser.addOptions({dbOption, userOption, companyOption, languageOption, nonModalOption, transfersOption,
                       quitOption, screenshotOption});
    parser.process(app);

    const QString folder = QDir(parser.value(dbOption)).absolutePath();
    if (!hostdb::DemoDatabase::exists(folder)) {
        std::printf("Creating the demo database in %s ...\n", qPrintable(folder));
        hostdb::DemoOptions options;
        options.transfers = parser.value(transfersOption).toInt();
        options.seedFile = QCoreApplication::applicationDirPath() + QStringLiteral("/seed.ini");
        hostdb::DemoDatabase::create(folder, options);
    }

    hostdb::Driver::registerDriver();
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(hostdb::Driver::Name), Connection);
    const QString user = parser.value(userOption).toUpper();
    db.setDatabaseName(folder);
    db.setUserName(user);
    db.setPassword(seedPassword(user));
    if (!db.open())
        fail(db.lastError().text());

    // The host's own session set-up: language settings and current company.
    run(db, QStringLiteral("BEGIN QORTA.SET_NLS_PARAMETERS; END;"));
    QSqlQuery company(db);
    company.prepare(QStringLiteral("BEGIN QORTA.PKG_QORTA.SET_EMPRESA(:empresa); END;"));
    company.bindValue(QStringLiteral(":empresa"), parser.value(companyOption).toDouble());
    if (!company.exec())
        fail(company.lastError().text());

    // The hand-over: one row per connection parameter, in order. No password is handed over.
    const QList<QPair<QString, QString>> parameters = {
        {QStringLiteral("SERVER NAME"), folder},
        {QStringLiteral("USER NAME"), user},
        {QStringLiteral("LANGUAGE"), parser.value(languageOption)},
        {QStringLiteral("DEFAULT COMPANY"), parser.value(companyOption)},
    };
    int position = 1;
    for (const auto& [name, value] : parameters)
        run(db, QStringLiteral("INSERT INTO qorta.qorta_session (name, c_value, n_value) VALUES (?, ?, ?)"),
            {QStringLiteral("*BDE*") + name, value, position++});

    QLibrary plugin(QCoreApplication::applicationDirPath() + QStringLiteral("/libtransferencia"));
    if (!plugin.load())
        fail(plugin.errorString());
    auto dbSync = reinterpret_cast<DBSyncFunction>(plugin.resolve("DBSync"));
    auto executa = reinterpret_cast<ExecutaTransferenciaFunction>(plugin.resolve("executa_transferencia"));
    auto libExit = reinterpret_cast<LibExitFunction>(plugin.resolve("LibExit"));
    if (!dbSync || !executa || !libExit)
        fail(QStringLiteral("the plug-in does not export its three entry points"));

    if (parser.isSet(quitOption)) {
        // Unattended runs: close whatever the plug-in shows, modal or not, after the delay.
        auto* closer = new QTimer(&app);
        const QString screenshot = parser.value(screenshotOption);
        QObject::connect(closer, &QTimer::timeout, &app, [screenshot] {
            QWidget* shown = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                               : QApplication::activeWindow();
            if (!shown) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible())
                        shown = w;
            }
            if (shown && !screenshot.isEmpty())
                shown->grab().save(screenshot);
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible())
                    w->close();
            }
        });
        closer->start(parser.value(quitOption).toInt());
    }

    const QByteArray connection(Connection);
    const bool modal = !parser.isSet(nonModalOption);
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
