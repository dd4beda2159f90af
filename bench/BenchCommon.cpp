/*
 * Supplies the benchmark scenarios with cached demo databases and paired timing and memory
 * readings. demoDatabase builds each database folder under a lock file and marks it finished with
 * a .complete file, so that concurrent or later runs reuse it. The folder's name is keyed on the
 * request and on a hash of the schema scripts. measure runs the two sides in alternating pairs
 * through runSide, which resets and reads the process's peak memory around each run. It keeps the
 * result in a process-wide last measurement that lastMeasurement and describe read back, and
 * useCpuClock switches every later timed call between wall-clock and process CPU time.
 */
#include "BenchCommon.h"

#include "hostdb/DemoDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace bench {

// Lists each transfer with its origin and destination warehouses, companies and third-party flags,
// newest first; a transfer without an output invoice gets 'X' as its invoice status through the
// left join and IFNULL.
const char* const RawTransferList =
    "SELECT T.ID_TRANSFERENCIA, T.CODIGO_ALMOXARIFADO, A.NOME NOME_ALMOXARIFADO, A.CODIGO_EMPRESA,"
    " A.TERCEIROS TERCEIROS_ORIGEM, T.CODIGO_ALMOXARIFADO_DESTINO, D.NOME NOME_ALMOXARIFADO_DESTINO,"
    " D.CODIGO_EMPRESA CODIGO_EMPRESA_DESTINO, D.TERCEIROS TERCEIROS_DESTINO, T.DATA,"
    " T.SEQUENCIAL_NOTA_ENTRADA, T.SEQUENCIAL_NOTA_SAIDA, T.USUARIO_ALTERACAO, T.DATA_ALTERACAO,"
    " IFNULL(N.SITUACAO, 'X') SITUACAO_NOTA_SAIDA, T.SITUACAO"
    " FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.ALMOXARIFADO D, QORTA_MAT.ALMOXARIFADO A"
    " LEFT JOIN QORTA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA"
    " WHERE T.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"
    " AND T.CODIGO_ALMOXARIFADO_DESTINO = D.CODIGO_ALMOXARIFADO"
    " AND T.SITUACAO IN (SELECT CARACTER FROM TEMP.CLAUSULA_IN WHERE CHAVE = 0)"
    " ORDER BY T.DATA DESC";

namespace {

// The schema scripts compiled into the embedded database decide its indexes and triggers; the
// file format, how the files are made from them.
QString schemaFingerprint()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The file format number goes into the hash too, so a change in how files are built from the
    // same scripts also changes the fingerprint.
    hash.addData(QByteArray::number(hostdb::DemoDatabase::FileFormat));
    QDirIterator it(QStringLiteral(":/hostdb/schema"), QDir::Files);
    QStringList files;
    while (it.hasNext())
        files.append(it.next());
    // Sorting keeps the same scripts hashing to the same value whatever order the iterator gives;
    // a script that cannot be opened is left out of the hash.
    files.sort();
    for (const QString& path : std::as_const(files)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    // Ten hex digits of the SHA-1 become the last part of the folder name.
    return QString::fromLatin1(hash.result().toHex().left(10));
}

long statusKilobytes(const char* key)
{
    // Where /proc cannot be read the result is -1, as for a key that is not found.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted(key);
    // A line reads like "VmRSS:     81920 kB": after the key it is trimmed to "81920 kB", split at
    // the space, and the first part gives 81920.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the two middle values: ratios 0.9, 1.1, 1.2, 3.0 give (1.1 + 1.2) / 2
    // = 1.15, so one outlying pair does not move the result.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

QString demoDatabase(const DemoRequest& request)
{
    const QString base = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data");
    QDir().mkpath(base);
    // %2%3 joins the item count and the optional extra name: 1000 transfers, 0 items and extra
    // name "x" give "transfers-1000-0-x-", and without an extra name the prefix is
    // "transfers-1000-0-".
    const QString prefix =
        QStringLiteral("transfers-%1-%2%3-")
            .arg(request.transfers)
            .arg(request.itemsPerTransfer)
            .arg(request.extraName.isEmpty() ? QString() : QLatin1Char('-') + request.extraName);
    const QString name = prefix + schemaFingerprint();
    // Started before the lock is taken, so the build time noted at the end includes any wait for
    // another process building the same database.
    const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    const QString folder = base + QLatin1Char('/') + name;
    QLockFile lock(folder + QStringLiteral(".lock"));
    // With a stale time of 0, QLockFile never treats the lock as stale, so a waiting process
    // cannot take over from a build that runs long; lock() blocks until the holder releases it.
    lock.setStaleLockTime(0);
    lock.lock();
    // Checked only once the lock is held: a process that waited on the same lock finds the marker
    // written by the first and returns the folder without building.
    if (!QFile::exists(folder + QStringLiteral("/.complete"))) {
        // Databases of an older schema are of no use any more.
        const QString fingerprint = QLatin1Char('-') + schemaFingerprint();
        // Only folders whose name does not end in the current fingerprint are removed, with their
        // lock files; databases of other sizes on the current schema stay cached.
        for (const QString& old : QDir(base).entryList({QStringLiteral("transfers-*")}, QDir::Dirs)) {
            if (!old.endsWith(fingerprint)) {
                QDir(base + QLatin1Char('/') + old).removeRecursively();
                QFile::remove(base + QLatin1Char('/') + old + QStringLiteral(".lock"));
            }
        }
        // A folder without the marker is left over from a build that stopped half way, so it is
        // emptied before building afresh.
        QDir(folder).removeRecursively();
        note(QStringLiteral("building a demo database with %1 transfers ...").arg(request.transfers));
        hostdb::DemoOptions options;
        options.transfers = request.transfers;
        options.itemsPerTransfer = request.itemsPerTransfer;
        options.seedFile = QCoreApplication::applicationDirPath() + QStringLiteral("/seed.ini");
        hostdb::DemoDatabase::create(folder, options);
        // The extra step runs before the marker is written, so a failure in it leaves the folder
        // unmarked and it is rebuilt next time.
        if (request.extra)
            request.extra(folder);
        QFile done(folder + QStringLiteral("/.complete"));
        if (!done.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write %1").arg(done.fileName()));
        // Milliseconds become seconds with one decimal: 83,400 ms gives "83.4".
        note(QStringLiteral("... built in %1 s").arg(started.elapsed() / 1000.0, 0, 'f', 1));
    }
    return folder;
}

QString seedPassword(const QString& user)
{
    QSettings seed(QCoreApplication::applicationDirPath() + QStringLiteral("/seed.ini"),
                   QSettings::IniFormat);
    // An unknown user gives an empty string, since an absent QSettings value converts to an empty
    // QString.
    return seed.value(QStringLiteral("users/") + user).toString();
}

namespace {

// Process-wide state: g_last holds the latest measure() result, and g_cpuClock chooses the clock
// for every timed() call and is copied into each Measurement.
Measurement g_last;
bool g_cpuClock = false;

// One run of a side, with the peak resident memory it reached.
qint64 runSide(const std::function<qint64()>& side, long& peak)
{
    const bool reset = resetPeakResident();
    const qint64 time = side();
    // When the reset is refused the peak stays as it was, -1 by Measurement's default; over
    // several runs the largest peak is kept.
    if (reset)
        peak = std::max(peak, peakResidentKilobytes());
    return time;
}

qint64 medianTime(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

Measurement measure(int runs, const std::function<qint64()>& ours, const std::function<qint64()>& reference)
{
    Measurement m;
    ours();
    reference(); // warm both caches
    std::vector<double> ratios;
    std::vector<qint64> oursTimes, referenceTimes;
    for (int i = 0; i < runs; ++i) {
        // Who goes first alternates too, so that neither side always finds the other's leftovers.
        qint64 a = 0, b = 0;
        if (i % 2 == 0) {
            a = runSide(ours, m.oursPeakKilobytes);
            b = runSide(reference, m.referencePeakKilobytes);
        } else {
            b = runSide(reference, m.referencePeakKilobytes);
            a = runSide(ours, m.oursPeakKilobytes);
        }
        // The reference time is raised to at least 1 ns so a zero reading cannot divide by zero:
        // 12 ms against 10 ms gives 1.2.
        ratios.push_back(double(a) / double(std::max<qint64>(1, b)));
        oursTimes.push_back(a);
        referenceTimes.push_back(b);
    }
    m.ratio = median(ratios);
    // Each side's median is taken on its own, so it need not come from the pair that gave the
    // median ratio.
    m.oursNanoseconds = medianTime(oursTimes);
    m.referenceNanoseconds = medianTime(referenceTimes);
    m.pairs = runs;
    m.cpuTime = g_cpuClock;
    // Copied into g_last so that lastMeasurement() can still return it after this call.
    g_last = m;
    return m;
}

double ratio(int runs, const std::function<qint64()>& ours, const std::function<qint64()>& reference)
{
    return measure(runs, ours, reference).ratio;
}

const Measurement& lastMeasurement()
{
    return g_last;
}

void forgetMeasurement()
{
    g_last = Measurement();
}

QString describe(const Measurement& m, const QString& referenceName)
{
    auto side = [](qint64 ns, long peak) {
        // From 0.1 s upward the time is shown in seconds: 250,000,000 ns gives "0.25 s",
        // 12,300,000 ns gives "12.30 ms".
        QString text = ns >= 100000000 ? QStringLiteral("%1 s").arg(ns / 1e9, 0, 'f', 2)
                                       : QStringLiteral("%1 ms").arg(ns / 1e6, 0, 'f', 2);
        // The peak is left out while it is -1; 81,920 KB prints as "80 MB peak".
        if (peak > 0)
            text += QStringLiteral(", %1 MB peak").arg(peak / 1024.0, 0, 'f', 0);
        return text;
    };
    // The three-string arg() fills %1 to %3 at once; the next two calls fill %4 with the pair
    // count and %5 with the optional CPU-time note.
    return QStringLiteral("ours %1; %2 %3 (%4 pairs%5)")
        .arg(side(m.oursNanoseconds, m.oursPeakKilobytes), referenceName,
             side(m.referenceNanoseconds, m.referencePeakKilobytes))
        .arg(m.pairs)
        .arg(m.cpuTime ? QStringLiteral(", CPU time") : QString());
}

double ratioOfCalls(int runs, const std::function<void()>& ours, const std::function<void()>& reference)
{
    // Wrapping each call in timed() makes each side's time cover everything the call does, and the
    // result still goes through measure() into lastMeasurement().
    return ratio(
        runs, [&] { return timed(ours); }, [&] { return timed(reference); });
}

void useCpuClock(bool on)
{
    g_cpuClock = on;
}

bool cpuClock()
{
    return g_cpuClock;
}

qint64 timed(const std::function<void()>& call)
{
    if (g_cpuClock) {
        timespec a{}, b{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
        call();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
        // Seconds and nanoseconds are subtracted apart: from 1 s 900,000,000 ns to 2 s 100,000,000
        // ns gives 1,000,000,000 - 800,000,000 = 200,000,000 ns.
        return (b.tv_sec - a.tv_sec) * 1000000000LL + (b.tv_nsec - a.tv_nsec);
    }
    QElapsedTimer timer;
    timer.start();
    call();
    return timer.nsecsElapsed();
}

long residentKilobytes()
{
    return statusKilobytes("VmRSS:");
}

long peakResidentKilobytes()
{
    return statusKilobytes("VmHWM:");
}

bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets the kernel's peak resident figure (VmHWM) to the current
    // one; the result is true only when that single byte was accepted, and Unbuffered makes the
    // write reach the kernel in this call.
    return refs.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && refs.write("5") == 1;
}

long childNumber(const QStringList& arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child is this same executable; unless the caller already chose a platform, it runs
    // offscreen, so any widgets it creates need no screen.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    // The child's stderr passes through to ours, so its progress notes show, while stdout is
    // captured for the number.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Waits without a time limit; a crash or a nonzero exit code gives -1.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    // Only the last line counts: stdout "ours 12 ms\n4096\n" yields 4096, and a non-numeric last
    // line gives -1.
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    const long value = lines.last().trimmed().toLong(&ok);
    return ok ? value : -1;
}

void note(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    // Flushed at once so progress shows while a long build or run is still going.
    std::fflush(stderr);
}

void fail(const QString& text)
{
    // The exception unwinds through the caller's stack, so local objects such as dialogs and
    // database handles are destroyed on the way out.
    throw std::runtime_error(text.toStdString());
}

} // namespace bench
