#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace bench {

class HostSession;
class RawDatabase;

// What every scenario gets: the number of timed runs, the library's session and the demo
// databases (each built on first request and cached between runs of the command).
class Context final
{
public:
    // scale: transfers of the big list (1,000,000 unless told otherwise, to profile on less).
    Context(int runs, int scale, HostSession& host) : m_runs(runs), m_scale(scale), m_host(host) {}

    int runs() const { return m_runs; }
    // For scenarios whose runs last a few milliseconds: more pairs for the same confidence, as a
    // burst of load on the shared machine weighs more on a short run.
    int quickRuns() const { return 3 * m_runs; }
    HostSession& host() { return m_host; }

    // 1,000,000 and 1,000 transfers without items; the list screens' databases. The big one's
    // transfer ItemTransfer has ItemCount items, as items() has.
    QString bigList();
    QString smallList();
    // 1,000 transfers; the first ordinary one (ItemTransfer, pending, no invoice) has 2,000 items.
    QString items();
    // That many transfers, for the listing of the list with every status ticked.
    QString listing(int transfers);
    // Both sides on the database in `folder`: the host serves it to the library, and the reference
    // opens the same file with those statuses in its filter (RawDatabase::setStatusFilter).
    RawDatabase serve(const QString& folder, const QStringList& statuses);
    static constexpr int ItemTransfer = 19;
    static constexpr int ItemCount = 2000;

private:
    int m_runs;
    int m_scale;
    HostSession& m_host;
    QString m_big, m_small, m_items;
    QHash<int, QString> m_listings;
};

// One measured scenario: the ratio of our side to the reference, and what else it reports.
struct Outcome
{
    double ratio = 0;
    QString details; // appended to the result line when not empty
};

// The transfer list through the driver and the dataset, against the raw sqlite3 API.
Outcome listFirstPage(Context& context);
Outcome listFullScan(Context& context);
Outcome filterApply(Context& context);
// A click on a column title of the list screen until its grid has repainted the first page,
// against the first page of the same ordering on the raw API painted in a plain table.
Outcome listTitleSort(Context& context);
// The transfer list screen opened by executa_transferencia.
Outcome listOpenScale(Context& context);
Outcome listMemory(Context& context);
// The list's window of rows: Ctrl+End on 1,000,000 transfers, and the memory after it.
Outcome listCtrlEnd(Context& context);
Outcome listEndMemory(Context& context);
// Saving an item, and small statements through the driver.
Outcome itemSave(Context& context);
// The same save on the database of 1,000,000 transfers.
Outcome itemSaveBig(Context& context);
// The demo host started until its list has painted its rows, against a minimal Qt program that
// opens the same database and paints the list's first page in a table (each a whole process).
Outcome hostStart(Context& context);
Outcome translateOverhead(Context& context);
// The list's listing through the banded report engine, against QPainter on QPdfWriter.
Outcome listingPdf(Context& context);
// The list's listing exported to XLSX and CSV, against libxlsxwriter and a plain file write fed by
// the raw statement; the peak memory of 10,000 against 1,000,000 rows.
Outcome exportXlsx(Context& context);
Outcome exportCsv(Context& context);
Outcome exportMemory(Context& context);

// The long outputs: the listing's preview (first page, memory), its PDF of 100,000 rows, the
// conference report's preview.
Outcome listingPreviewFirstPage(Context& context);
Outcome listingPreviewMemory(Context& context);
Outcome listingPdf100k(Context& context);
Outcome conferencePreview(Context& context);

// Work done in a child process, so that its memory is measured alone. Each returns kilobytes.
long fullScanPeakChild(const QString& folder, bool ours);
long listMemoryChild(const QString& folder, int pages);
long listEndMemoryChild(const QString& folder, bool peak);
long listingPeakChild(const QString& folder);
long exportPeakChild(const QString& folder, const QString& format);
long previewPeakChild(const QString& folder);
// The reference of host-start: returns 1 once the table has painted the first page.
long hostStartReferenceChild(const QString& folder);

} // namespace bench
