#pragma once

// Shared by the benchmark scenarios: cached demo databases, alternating timed runs, memory
// readings, child processes and the result line.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>

namespace bench {

// What a demo database holds beyond the demo options; part of its cache key.
struct DemoRequest
{
    int transfers = 1000;
    int itemsPerTransfer = 0;
    // Extra rows written after seeding (a name for the cache key, and the step itself).
    QString extraName;
    std::function<void(const QString& folder)> extra;
};

// A demo database of that size, built once and kept under bench-data/ beside the binaries. The
// cache key holds the schema scripts, so a schema change builds the database again.
QString demoDatabase(const DemoRequest& request);

QString seedPassword(const QString& user);

// What ratio() saw: the median ratio of the pairs, each side's median time, and each side's peak
// resident memory during its runs (this process's peak, reset before every run; -1 when the
// system cannot reset it).
struct Measurement
{
    double ratio = 0;
    qint64 oursNanoseconds = 0;
    qint64 referenceNanoseconds = 0;
    long oursPeakKilobytes = -1;
    long referencePeakKilobytes = -1;
    int pairs = 0;
    bool cpuTime = false; // timed by the process's CPU time, not the wall clock
};

// Runs both sides alternately, `runs` times each after one warm-up run of each, and returns the
// median of the ratios of each pair of runs: a pair runs close together in time, so a burst of
// load from other processes on the machine spoils one pair, not the median. Each side returns
// the nanoseconds of the part it measures. Both sides warm up the same way: the warm-up run
// leaves each one's prepared statements in its cache (the driver's, RawDatabase's).
Measurement measure(int runs, const std::function<qint64()>& ours, const std::function<qint64()>& reference);
// measure()'s ratio; the whole measurement is kept as lastMeasurement().
double ratio(int runs, const std::function<qint64()>& ours, const std::function<qint64()>& reference);
// The measurement of the last ratio() or measure() call; the result line prints its absolute
// figures when the scenario gives none of its own.
const Measurement& lastMeasurement();
void forgetMeasurement();
// "ours 12.3 ms, 80 MB peak; raw 10.1 ms, 75 MB peak (21 pairs)"
QString describe(const Measurement& m, const QString& referenceName = QStringLiteral("raw"));
// The same when the whole call is measured.
double ratioOfCalls(int runs, const std::function<void()>& ours, const std::function<void()>& reference);

// Nanoseconds taken by the call: wall-clock time, or with useCpuClock(true) the CPU time of this
// process (every thread, user and system), which a busy machine disturbs far less.
qint64 timed(const std::function<void()>& call);
void useCpuClock(bool on);
bool cpuClock();

// From /proc/self/status: resident memory now (VmRSS) and at its peak (VmHWM), in kilobytes.
long residentKilobytes();
long peakResidentKilobytes();
// Brings the peak back to the resident memory of now (/proc/self/clear_refs); false when the
// system does not allow it.
bool resetPeakResident();

// Runs this executable with the arguments in a child process and returns the last line it
// printed on stdout as a number; -1 when it failed.
long childNumber(const QStringList& arguments);

// Progress and details go to stderr, so that stdout holds only the result lines.
void note(const QString& text);

// Q_Transferencia as a programmer writing for SQLite alone would put it (the status filter read
// from the session's TEMP.CLAUSULA_IN, key 0).
extern const char* const RawTransferList;

// A failure of a scenario's set-up or of a run; the scenario is reported as failed.
[[noreturn]] void fail(const QString& text);

} // namespace bench
