// The listing of the transfer list ("&Imprime" of the list screen: TF_Listagem built from the
// list grid, every status ticked) rendered to a PDF file, on 50,000 transfers; against the same
// rows read straight from SQLite and the same strings drawn at the same positions straight with
// QPainter on a QPdfWriter. And the peak memory of the listing of 5,000 and of 50,000 rows, each
// in a process of its own.
//
// The hand-drawn side takes its page design (band heights, the boxes, fonts and alignment of the
// texts) from the listing as CriaRelatorio builds it, the way a hand-written report would copy
// the design; everything else (reading rows, formatting values, laying pages out, drawing) it
// does on its own.

#include "BenchCommon.h"
#include "HostSession.h"
#include "ListScreen.h"
#include "RawListing.h"
#include "Scenarios.h"

#include "platform/db/Query.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QTemporaryDir>

namespace bench {

namespace {

constexpr int Rows = 50000;

} // namespace

long listingPeakChild(const QString& folder)
{
    HostSession host;
    host.use(folder);
    ListScreen list;
    list.tickEveryStatus();
    QTemporaryDir dir;
    if (renderListing(list.screen(), dir.filePath(QStringLiteral("listing.pdf"))) <= 0)
        return -1;
    return peakResidentKilobytes();
}

Outcome listingPdf(Context& context)
{
    const QString folder = context.listing(Rows);
    ListingToPdf listing(context, folder);
    db::Query& q = *listing.list()->Q_Transferencia;
    int enginePages = 0;
    int rawPages = 0;
    int shown = 0;
    const double r = ratio(
        context.runs(),
        [&] {
            // The list as the user sees it before printing: only the rows on screen were read.
            q.close();
            q.open();
            shown = q.fetchedCount();
            return timed([&] { enginePages = listing.ours(); });
        },
        [&] { return timed([&] { rawPages = listing.drawn(); }); });
    // The listing reads its rows on its own: the list keeps the rows it had read.
    if (q.fetchedCount() != shown)
        fail(QStringLiteral("the listing read the list's dataset from %1 rows to %2")
                 .arg(shown)
                 .arg(q.fetchedCount()));
    if (enginePages != rawPages || enginePages <= 0)
        fail(QStringLiteral("%1 pages from the listing, %2 drawn by hand").arg(enginePages).arg(rawPages));
    const long small =
        childNumber({QStringLiteral("--child"), QStringLiteral("listing"), context.listing(Rows / 10)});
    const long large = childNumber({QStringLiteral("--child"), QStringLiteral("listing"), folder});
    if (small <= 0 || large <= 0)
        fail(QStringLiteral("the memory measurement failed"));
    return {r, QStringLiteral("%1 rows, %2 pages; peak memory %3 MB for %4 rows, %5 MB for %1")
                   .arg(Rows)
                   .arg(enginePages)
                   .arg(small / 1024)
                   .arg(Rows / 10)
                   .arg(large / 1024)};
}

} // namespace bench
