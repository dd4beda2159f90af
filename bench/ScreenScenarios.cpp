// The transfer list screen as the host opens it: executa_transferencia, non-modal, until the grid
// has drawn its first rows; on 1,000,000 transfers against 1,000. The memory the screen holds
// after paging down the big list, against the small list just opened. And the whole demo host
// process, from its start until the list has painted its rows, against a minimal Qt program
// doing the same on the raw API.

#include "BenchCommon.h"
#include "HostSession.h"
#include "ListScreen.h"
#include "Scenarios.h"

#include "RawDatabase.h"

#include "hostdb/Credentials.h"
#include "platform/ui/DBGrid.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryFile>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace bench {

namespace {

long median(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

Outcome listOpenScale(Context& context)
{
    const QString big = context.bigList();
    const QString small = context.smallList();
    auto openOn = [&](const QString& folder) {
        context.host().use(folder);
        std::unique_ptr<ListScreen> list;
        const qint64 time = timed([&] { list = std::make_unique<ListScreen>(); });
        list.reset();
        return time;
    };
    const double r = ratio(
        context.quickRuns(), [&] { return openOn(big); }, [&] { return openOn(small); });
    return {r, {}};
}

long listMemoryChild(const QString& folder, int pages)
{
    HostSession host;
    host.use(folder);
    ListScreen list;
    ui::DBGrid* grid = list->DBGrid1;
    grid->setFocus();
    for (int i = 0; i < pages; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(grid, &release);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    if (pages > 0 && grid->currentIndex().row() < pages)
        return -1; // the grid did not move down
    return residentKilobytes();
}

Outcome listMemory(Context& context)
{
    constexpr int Pages = 100;
    const QString big = context.bigList();
    const QString small = context.smallList();
    std::vector<long> paged, opened;
    for (int i = 0; i < std::min(context.runs(), 3); ++i) {
        paged.push_back(childNumber(
            {QStringLiteral("--child"), QStringLiteral("list-memory"), big, QString::number(Pages)}));
        opened.push_back(childNumber(
            {QStringLiteral("--child"), QStringLiteral("list-memory"), small, QStringLiteral("0")}));
    }
    for (const std::vector<long>* readings : {&paged, &opened}) {
        if (std::any_of(readings->begin(), readings->end(), [](long kilobytes) { return kilobytes <= 0; }))
            fail(QStringLiteral("the memory measurement failed"));
    }
    const long a = median(paged), b = median(opened);
    return {double(a) / double(b),
            QStringLiteral("resident %1 MB after %2 pages of the big list, %3 MB small")
                .arg(a / 1024.0, 0, 'f', 1)
                .arg(Pages)
                .arg(b / 1024.0, 0, 'f', 1)};
}

namespace {

// Sees a table's viewport paint itself with rows in it.
class TablePainted final : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
            painted = view && view->viewport() == watched && view->model() && view->model()->rowCount() > 0;
        }
        return false;
    }
};

// CPU time (user and system) of the child processes that have ended and been waited for.
qint64 childrenCpuNanoseconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ns = [](const timeval& t) { return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_usec) * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

struct ProcessRun
{
    qint64 nanoseconds = 0;
    long peakKilobytes = -1;
};

// Runs a program under /usr/bin/time (its peak resident memory) on the offscreen platform and
// times it from its start to its end (or, with --cpu-time, by the CPU time it used).
ProcessRun runProcess(const QString& program, const QStringList& arguments)
{
    QTemporaryFile report;
    if (!report.open())
        fail(QStringLiteral("cannot create a temporary file"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    ProcessRun run;
    const qint64 cpuBefore = childrenCpuNanoseconds();
    QElapsedTimer timer;
    timer.start();
    child.start(QStringLiteral("/usr/bin/time"),
                QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"),
                            report.fileName(), program} +
                    arguments);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        fail(QStringLiteral("%1 did not end well: %2")
                 .arg(program, QString::fromLocal8Bit(child.readAllStandardError()).right(300)));
    }
    run.nanoseconds = cpuClock() ? childrenCpuNanoseconds() - cpuBefore : timer.nsecsElapsed();
    QFile kept(report.fileName());
    if (kept.open(QIODevice::ReadOnly))
        run.peakKilobytes =
            QString::fromLatin1(kept.readAll()).trimmed().split(QLatin1Char('\n')).last().toLong();
    return run;
}

} // namespace

// The reference process: the same database opened with the sqlite3 API and logged in to (the
// password checked as the embedded database checks it when a connection opens), the list's
// status filter written, its first page read and shown in a plain table; it ends once the table
// has painted the rows.
long hostStartReferenceChild(const QString& folder)
{
    RawDatabase raw(folder);
    if (!hostdb::Credentials::verifyUser(raw.handle(), QStringLiteral("ALMOX"),
                                         seedPassword(QStringLiteral("ALMOX"))))
        return -1;
    raw.setStatusFilter(ListStatuses);
    RawDatabase::Rows rows;
    raw.readRows(RawTransferList, 50, &rows);
    TablePainted watch;
    qApp->installEventFilter(&watch);
    PageTable table;
    table.show(rows);
    const QDeadlineTimer deadline(60000);
    while (!watch.painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    qApp->removeEventFilter(&watch);
    return watch.painted ? 1 : -1;
}

Outcome hostStart(Context& context)
{
    const QString folder = context.bigList();
    const QString host = QCoreApplication::applicationDirPath() + QStringLiteral("/qorta-demo-host");
    if (!QFile::exists(host))
        fail(QStringLiteral("the demo host is not built beside the benchmarks (%1)").arg(host));
    long oursPeak = 0, rawPeak = 0;
    const Measurement m = measure(
        context.runs(),
        [&] {
            const ProcessRun run =
                runProcess(host, {QStringLiteral("--db"), folder, QStringLiteral("--quit-when-painted")});
            oursPeak = std::max(oursPeak, run.peakKilobytes);
            return run.nanoseconds;
        },
        [&] {
            const ProcessRun run =
                runProcess(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--child"), QStringLiteral("host-start"), folder});
            rawPeak = std::max(rawPeak, run.peakKilobytes);
            return run.nanoseconds;
        });
    Measurement shown = m;
    shown.oursPeakKilobytes = oursPeak;
    shown.referencePeakKilobytes = rawPeak;
    forgetMeasurement();
    return {m.ratio, describe(shown, QStringLiteral("minimal Qt program on the raw API"))};
}

} // namespace bench
