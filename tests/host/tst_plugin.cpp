// Loads the built plug-in exactly as a host does: through the public header and QLibrary only.

#include "transferencia.h"

#include "support/HostDb.h"

#include <QApplication>
#include <QLibrary>
#include <QProcess>
#include <QSqlDatabase>
#include <QTimer>
#include <QtTest>

using namespace testsupport;

// Both slots reach the plug-in only through the shared library file in the build's binary folder,
// never by linking against it.
class tst_Plugin : public QObject
{
    Q_OBJECT

private slots:
    void exportsExactlyTheThreeEntryPoints();
    void hostDrivesTheThreeEntryPoints();
};

void tst_Plugin::exportsExactlyTheThreeEntryPoints()
{
    QProcess nm;
    // nm with -D and --defined-only lists the library's dynamic symbols it defines itself, one per
    // line as address, type letter and name.
    nm.start("nm", {"-D", "--defined-only", QStringLiteral(QORTA_BIN_DIR "/libtransferencia.so")});
    QVERIFY(nm.waitForFinished(60000));
    QStringList functions;
    for (const QString& line :
         QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        // Only three-field lines with type "T" count, that is functions defined in the text
        // section; data symbols and lines of other shapes are skipped.
        if (parts.size() == 3 && parts[1] == "T")
            functions << parts[2];
    }
    // Sorted so the check does not depend on the order nm prints symbols in.
    functions.sort();
    QCOMPARE(functions, QStringList({"DBSync", "LibExit", "executa_transferencia"}));
}

void tst_Plugin::hostDrivesTheThreeEntryPoints()
{
    HostDb host;
    QSqlDatabase erp = host.open("erp", "ALMOX");
    // The company is set through the package before any entry point runs, so the plug-in works in
    // company 1.
    exec(erp, "BEGIN QORTA.PKG_QORTA.SET_EMPRESA(:empresa); END;", {{"empresa", 1.0}});
    // A session row for DBSync to read; the count check after DBSync expects the table empty
    // again.
    exec(erp, "INSERT INTO qorta.qorta_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1)");

    // Taken before loading, so the window count after LibExit shows what the plug-in left behind.
    const int windowsBefore = QApplication::topLevelWidgets().size();
    QLibrary plugin(QStringLiteral(QORTA_BIN_DIR "/libtransferencia"));
    QVERIFY2(plugin.load(), qPrintable(plugin.errorString()));
    auto dbSync = reinterpret_cast<DBSyncFunction>(plugin.resolve("DBSync"));
    auto executa = reinterpret_cast<ExecutaTransferenciaFunction>(plugin.resolve("executa_transferencia"));
    auto libExit = reinterpret_cast<LibExitFunction>(plugin.resolve("LibExit"));
    QVERIFY(dbSync && executa && libExit);

    dbSync(nullptr, "erp", nullptr);
    QCOMPARE(scalar(erp, "SELECT COUNT(*) FROM qorta.qorta_session").toInt(), 0); // read and deleted

    // With false the call returns with the list left open, which the loop below looks for among
    // visible top-level windows.
    executa(nullptr, false);
    QWidget* list = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Transferência Material Almoxarifado"))
            list = w;
    }
    QVERIFY2(list, "the non-modal list is shown");

    // Modal: the list closes from a zero-delay timer as soon as it is on screen.
    QTimer closer;
    bool closed = false;
    // The handler runs on every zero-delay tick but acts only once a modal widget exists, then
    // stops the timer so it closes exactly one window.
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            closed = modal->windowTitle() == QStringLiteral("Transferência Material Almoxarifado");
            modal->close();
            closer.stop();
        }
    });
    closer.start(0);
    // Blocks in the modal event loop until the timer's handler closes the list.
    executa(nullptr, true);
    QVERIFY(closed);

    libExit();
    // What LibExit leaves (the multi-select lookup, the non-modal list) lives until unload.
    QVERIFY(QApplication::topLevelWidgets().size() > windowsBefore);
    QVERIFY(list->isVisible());
    plugin.unload();
    // Resetting the handle releases this test's hold on the connection before the host database
    // object is destroyed.
    erp = QSqlDatabase();
}

QTEST_MAIN(tst_Plugin)
#include "tst_plugin.moc"
