// hostdb-seed: creates an embedded host database with the deterministic demo data.
// hostdb-seed --db DIR [--transfers N] [--items-per-transfer N] [--materials N] [--no-link]
//             [--seed FILE] [--force]

#include "hostdb/DemoDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <exception>

namespace {

// Turns the command line into DemoOptions, refuses an existing database unless --force is given,
// clears the folder when forced, and then creates the demo database and prints a one-line summary.
// Exit codes: 2 for a missing --db or a bad count, 3 for an existing database without --force, 1
// when creation throws, and 0 on success. Messages go to stderr with the tool's name as prefix.
int fail(const QString& text, int code = 1)
{
    std::fprintf(stderr, "hostdb-seed: %s\n", qPrintable(text));
    return code;
}

// An absent option leaves value untouched, so the DemoOptions default stays. Text that is not an
// integer ("3x", "") or is negative ("-1") returns false without writing value.
bool readCount(const QCommandLineParser& parser, const QCommandLineOption& option, int& value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int n = parser.value(option).toInt(&ok);
    if (!ok || n < 0)
        return false;
    value = n;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before parser.process, which exits the program itself for
    // --help or an unknown option.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hostdb-seed"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates an embedded host database with demo data."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(
        QStringLiteral("db"), QStringLiteral("Folder of the database to create."), QStringLiteral("dir"));
    const QCommandLineOption transfersOption(QStringLiteral("transfers"),
                                             QStringLiteral("Transfers of the main company (default 200)."),
                                             QStringLiteral("n"));
    const QCommandLineOption itemsOption(QStringLiteral("items-per-transfer"),
                                         QStringLiteral("Items of each ordinary transfer (default 3)."),
                                         QStringLiteral("n"));
    const QCommandLineOption materialsOption(QStringLiteral("materials"),
                                             QStringLiteral("Materials in the catalogue (default 60)."),
                                             QStringLiteral("n"));
    const QCommandLineOption noLinkOption(QStringLiteral("no-link"),
                                          QStringLiteral("No destination company behind a database link."));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"), QStringLiteral("Seed settings (passwords); default: the built-in ones."),
        QStringLiteral("file"));
    const QCommandLineOption forceOption(
        QStringLiteral("force"), QStringLiteral("Replace a database that already exists in the folder."));
    parser.addOptions(
        {dbOption, transfersOption, itemsOption, materialsOption, noLinkOption, seedOption, forceOption});
    parser.process(app);

    // An option given with an empty value, as in --db "", is rejected the same way as a missing
    // one.
    if (!parser.isSet(dbOption) || parser.value(dbOption).isEmpty())
        return fail(QStringLiteral("--db DIR is required"), 2);

    hostdb::DemoOptions options;
    // The checks short-circuit, so the first bad count stops the run; counts already written are
    // never used because the program exits.
    if (!readCount(parser, transfersOption, options.transfers) ||
        !readCount(parser, itemsOption, options.itemsPerTransfer) ||
        !readCount(parser, materialsOption, options.materials))
        return fail(QStringLiteral("counts must be whole numbers, zero or more"), 2);
    // The link is on unless --no-link is given.
    options.withLink = !parser.isSet(noLinkOption);
    options.seedFile = parser.value(seedOption);

    // The folder is resolved once, so the state check, the removal, creation and the messages all
    // use the same absolute path.
    const QString folder = QDir(parser.value(dbOption)).absolutePath();
    // Any state other than Missing counts as an existing database.
    if (hostdb::DemoDatabase::state(folder) != hostdb::DemoDatabase::State::Missing) {
        if (!parser.isSet(forceOption))
            return fail(
                QStringLiteral("a database already exists in %1 (use --force to replace it)").arg(folder), 3);
    }
    // Replacing, or a folder with the stale journals and logs of a database removed by hand: a new
    // database must never meet an old one's log.
    if (parser.isSet(forceOption))
        hostdb::DemoDatabase::remove(folder);

    // Failures during creation arrive as exceptions; catching std::exception turns them into exit
    // code 1 with the exception's text.
    try {
        QElapsedTimer timer;
        timer.start();
        hostdb::DemoDatabase::create(folder, options);
        // elapsed() is in milliseconds, so 2340 ms prints as 2.3 s.
        std::printf(
            "Demo database created in %s: %d transfers, %d items per transfer, %d materials%s (%.1f s)\n",
            qPrintable(folder), options.transfers, options.itemsPerTransfer, options.materials,
            options.withLink ? ", link FILIAL2" : "", double(timer.elapsed()) / 1000.0);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}
