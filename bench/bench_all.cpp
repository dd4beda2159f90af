// The benchmark command: builds (or reuses) the demo databases, runs every scenario several times
// in this one process, alternating our code with the raw engine, and prints one line per scenario,
// "name: ratio R (goal <= G)", then "N within goal, M over goal".
//
//   bench_all [--runs N] [--only name,name,...] [--scale TRANSFERS] [--cpu-time]
//
// --runs sets the pairs of timed runs of each scenario (7; three times as many for the scenarios
// whose runs last milliseconds).
// --scale changes the size of the big list (1,000,000 transfers), to profile on a smaller one.
// --cpu-time times each run by the CPU time of the process instead of the wall clock: steadier on
// a machine busy with other work (host-start by the CPU time of its two processes).
//
// Details (rows, memory, statements) follow the goal on the scenario's line; progress goes to
// stderr. The exit status is 0 when every scenario ran and met its goal.

#include "BenchCommon.h"
#include "HostSession.h"
#include "Scenarios.h"

#include <QApplication>
#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>

namespace {

struct Scenario
{
    const char* name;
    double goal;
    bench::Outcome (*run)(bench::Context&);
};

const Scenario Scenarios[] = {
    {"list-first-page", 1.50, bench::listFirstPage},
    {"list-full-scan", 2.00, bench::listFullScan},
    {"list-memory", 1.25, bench::listMemory},
    {"list-ctrl-end", 1.50, bench::listCtrlEnd},
    {"list-end-memory", 1.25, bench::listEndMemory},
    {"filter-apply", 1.50, bench::filterApply},
    {"list-title-sort", 1.50, bench::listTitleSort},
    {"item-save", 1.50, bench::itemSave},
    {"item-save-1m", 1.50, bench::itemSaveBig},
    {"translate-overhead", 1.10, bench::translateOverhead},
    {"listing-pdf", 1.50, bench::listingPdf},
    {"list-open-scale", 1.20, bench::listOpenScale},
    {"export-xlsx", 1.50, bench::exportXlsx},
    {"export-csv", 1.50, bench::exportCsv},
    {"export-memory", 1.25, bench::exportMemory},
    {"listing-preview-first-page", 1.50, bench::listingPreviewFirstPage},
    {"listing-preview-memory", 1.25, bench::listingPreviewMemory},
    {"listing-pdf-100k", 1.50, bench::listingPdf100k},
    {"conference-1000", 1.50, bench::conferencePreview},
    {"host-start", 1.50, bench::hostStart},
};

// The work of a child process: prints one number (kilobytes) on stdout.
int runChild(const QStringList& arguments)
{
    const QString what = arguments.value(0);
    long value = -1;
    if (what == QLatin1String("full-scan") && arguments.size() == 3)
        value = bench::fullScanPeakChild(arguments.at(1), arguments.at(2) == QLatin1String("ours"));
    else if (what == QLatin1String("list-memory") && arguments.size() == 3)
        value = bench::listMemoryChild(arguments.at(1), arguments.at(2).toInt());
    else if (what == QLatin1String("list-end-memory") && arguments.size() == 3)
        value = bench::listEndMemoryChild(arguments.at(1), arguments.at(2) == QLatin1String("peak"));
    else if (what == QLatin1String("listing") && arguments.size() == 2)
        value = bench::listingPeakChild(arguments.at(1));
    else if (what == QLatin1String("export") && arguments.size() == 3)
        value = bench::exportPeakChild(arguments.at(1), arguments.at(2));
    else if (what == QLatin1String("preview") && arguments.size() == 2)
        value = bench::previewPeakChild(arguments.at(1));
    else if (what == QLatin1String("host-start") && arguments.size() == 2)
        value = bench::hostStartReferenceChild(arguments.at(1));
    std::printf("%ld\n", value);
    return value > 0 ? 0 : 1;
}

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform warns each time a window's size hints change, hundreds of times a run:
// that line alone is dropped, every other message goes on.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    g_defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_defaultHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Benchmarks: our code against the raw engine, as ratios"));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed runs of each side."),
                                        QStringLiteral("n"), QStringLiteral("7"));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"), QStringLiteral("Scenarios to run (comma list)."), QStringLiteral("names"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
                                         QStringLiteral("Transfers of the big list (to profile on less)."),
                                         QStringLiteral("n"), QStringLiteral("1000000"));
    const QCommandLineOption cpuOption(
        QStringLiteral("cpu-time"),
        QStringLiteral("Time runs by this process's CPU time, not the wall clock."));
    QCommandLineOption childOption(QStringLiteral("child"), QStringLiteral("Internal: a measurement."),
                                   QStringLiteral("what"));
    childOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({runsOption, onlyOption, scaleOption, cpuOption, childOption});
    parser.process(app);

    try {
        if (parser.isSet(childOption))
            return runChild(QStringList{parser.value(childOption)} + parser.positionalArguments());

        const QStringList only = parser.value(onlyOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& name : only) {
            if (std::none_of(std::begin(Scenarios), std::end(Scenarios),
                             [&](const Scenario& s) { return name == QLatin1String(s.name); })) {
                std::fprintf(stderr, "bench_all: no scenario named %s\n", qPrintable(name));
                return 2;
            }
        }
        bench::useCpuClock(parser.isSet(cpuOption));
        bench::HostSession host;
        bench::Context context(std::max(1, parser.value(runsOption).toInt()),
                               std::max(1000, parser.value(scaleOption).toInt()), host);
        int within = 0, over = 0;
        for (const Scenario& scenario : Scenarios) {
            if (!only.isEmpty() && !only.contains(QLatin1String(scenario.name)))
                continue;
            bench::note(QStringLiteral("running %1 ...").arg(QLatin1String(scenario.name)));
            try {
                bench::forgetMeasurement();
                const bench::Outcome outcome = scenario.run(context);
                const bool ok = outcome.ratio <= scenario.goal;
                // Both sides' own figures beside the ratio: their median times and peaks.
                QStringList details;
                if (bench::lastMeasurement().pairs > 0)
                    details.append(bench::describe(bench::lastMeasurement()));
                if (!outcome.details.isEmpty())
                    details.append(outcome.details);
                const QString text = details.join(QStringLiteral("; "));
                std::printf("%s: ratio %.2f (goal <= %.2f)%s%s\n", scenario.name, outcome.ratio,
                            scenario.goal, text.isEmpty() ? "" : "; ", qPrintable(text));
                ++(ok ? within : over);
            } catch (const std::exception& error) {
                std::printf("%s: failed (goal <= %.2f); %s\n", scenario.name, scenario.goal, error.what());
                ++over;
            }
            std::fflush(stdout);
        }
        std::printf("%d within goal, %d over goal\n", within, over);
        return over == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_all: %s\n", error.what());
        return 2;
    }
}
