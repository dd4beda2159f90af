// The long outputs: the print preview of the list's listing ("&Imprime" of the list screen) until
// its first page is on screen, on the 1,000,000-transfer list, and its peak memory against the
// 1,000-transfer list; the listing of 100,000 rows to a PDF file; the preview of the conference
// report of the transfer of 2,000 items until its first page is on screen.
//
// Each against the same rows read straight from SQLite and the same strings drawn at the same
// places straight with QPainter: one page on an image as large as an A4 page on the screen for the
// previews, every page on a QPdfWriter for the PDF. The hand-drawn side takes its page design (band
// heights, the boxes, fonts and alignment of the texts) from the report as it is built, the way a
// hand-written report would copy the design; reading rows, formatting values, laying pages out
// and drawing it does on its own.

#include "BenchCommon.h"
#include "HostSession.h"
#include "ListScreen.h"
#include "RawDatabase.h"
#include "RawListing.h"
#include "Scenarios.h"

#include "platform/db/Query.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/ShowModal.h"
#include "transfer/TransferenciaSql.h"
#include "transfer/U_Imprime_Transferencia_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

namespace {

constexpr int PdfRows = 100000;
// Pages turned in the preview whose memory is measured.
constexpr int PagesTurned = 20;

// The transfer's items as a programmer writing for SQLite alone would read them.
const char* const RawItems =
    "SELECT I.ID_ITEM_TRANSFERENCIA, I.ID_TRANSFERENCIA, I.CODIGO_MATERIAL, I.QUANTIDADE, "
    "I.CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE_DIGITADA, I.CODIGO_UNIDADE_DIGITADA, M.NOME AS NOME_MATERIAL, "
    "I.VALOR_UNITARIO, I.VALOR_TOTAL FROM QORTA_MAT.ITEM_TRANSFERENCIA I "
    "JOIN QORTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL WHERE I.ID_TRANSFERENCIA = ?1 "
    "ORDER BY CASE I.CODIGO_UNIDADE_DIGITADA WHEN 'CX' THEN '0' WHEN 'CT' THEN '1' WHEN 'UN' THEN '2' "
    "ELSE I.CODIGO_UNIDADE_DIGITADA END, M.NOME";

// Runs `show` and, once the preview it opens is on screen with its first page painted, `then`
// with it; returns the nanoseconds from the call to the painted page.
qint64 untilFirstPage(const std::function<void()>& show,
                      const std::function<void(report::PreviewWindow&)>& then = {})
{
    QElapsedTimer clock;
    qint64 nanoseconds = -1;
    ui::onNextModal([&](QDialog* dialog) {
        auto* preview = qobject_cast<report::PreviewWindow*>(dialog);
        if (preview && preview->currentPage() == 1) {
            preview->repaint();
            nanoseconds = clock.nsecsElapsed();
            if (then)
                then(*preview);
        }
        dialog->done(QDialog::Rejected);
    });
    clock.start();
    show();
    if (ui::pendingModalActions() > 0) {
        ui::clearModalActions();
        fail(QStringLiteral("no preview was shown"));
    }
    if (nanoseconds < 0)
        fail(QStringLiteral("the preview did not show its first page"));
    return nanoseconds;
}

// "&Imprime" of the list: its listing's preview.
void printList(ListScreen& list)
{
    auto* print = list->findChild<QAbstractButton*>(QStringLiteral("B_Print"));
    if (!print)
        fail(QStringLiteral("the list has no print button"));
    print->click();
}

QString megabytes(long kilobytes)
{
    return QString::number(kilobytes / 1024.0, 'f', 0) + QStringLiteral(" MB");
}

QString milliseconds(qint64 nanoseconds)
{
    return QString::number(nanoseconds / 1e6, 'f', nanoseconds < 10000000 ? 2 : 0) + QStringLiteral(" ms");
}

// The medians of each side's own times, for the result line.
struct Times
{
    std::vector<qint64> ours, reference;
    static qint64 median(std::vector<qint64> v)
    {
        if (v.empty())
            return 0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
    QString text() const
    {
        return QStringLiteral("ours %1, raw %2")
            .arg(milliseconds(median(ours)), milliseconds(median(reference)));
    }
};

// The first page on screen both ways: the preview that `show` opens, until its first page is
// painted, against the same page drawn by hand; each side's times kept in `times`.
double firstPageRatio(Context& context, const std::function<void()>& show, HandDrawn& handDrawn,
                      const PageDesign& design, Times& times, const QString& noPage)
{
    QImage page = HandDrawn::screenPage(design);
    return ratio(
        context.quickRuns(),
        [&] {
            const qint64 t = untilFirstPage(show);
            times.ours.push_back(t);
            return t;
        },
        [&] {
            const qint64 t = timed([&] {
                if (handDrawn.firstPage(page) != 1)
                    fail(noPage);
            });
            times.reference.push_back(t);
            return t;
        });
}

} // namespace

long previewPeakChild(const QString& folder)
{
    HostSession host;
    host.use(folder);
    ListScreen list;
    int turned = 0;
    untilFirstPage([&] { printList(list); },
                   [&](report::PreviewWindow& preview) {
                       for (int i = 0; i < PagesTurned; ++i)
                           preview.showPage(preview.currentPage() + 1);
                       preview.repaint();
                       turned = preview.currentPage();
                   });
    if (turned < 2)
        return -1;
    return peakResidentKilobytes();
}

Outcome listingPreviewFirstPage(Context& context)
{
    const QString folder = context.bigList();
    RawDatabase raw = context.serve(folder, ListStatuses);
    ListScreen list;
    const PageDesign design = listingDesign(list.screen(), raw);
    HandDrawn handDrawn(raw, design, RawTransferList);
    Times times;
    const double r = firstPageRatio(
        context, [&] { printList(list); }, handDrawn, design, times,
        QStringLiteral("the hand-drawn listing has no page"));
    return {r, QStringLiteral("the big list; first page on screen: %1").arg(times.text())};
}

Outcome listingPreviewMemory(Context& context)
{
    const long small =
        childNumber({QStringLiteral("--child"), QStringLiteral("preview"), context.smallList()});
    const long large = childNumber({QStringLiteral("--child"), QStringLiteral("preview"), context.bigList()});
    if (small <= 0 || large <= 0)
        fail(QStringLiteral("the memory measurement failed"));
    return {double(large) / double(small),
            QStringLiteral(
                "peak memory of the preview paged %1 pages on: %2 for the big list, %3 for 1,000 transfers")
                .arg(PagesTurned)
                .arg(megabytes(large), megabytes(small))};
}

Outcome listingPdf100k(Context& context)
{
    const QString folder = context.listing(PdfRows);
    ListingToPdf listing(context, folder);
    int enginePages = 0;
    int rawPages = 0;
    Times times;
    const double r = ratio(
        std::min(context.runs(), 5), // five pairs, as the exports: three moved by 15% between two runs
        [&] {
            const qint64 t = timed([&] { enginePages = listing.ours(); });
            times.ours.push_back(t);
            return t;
        },
        [&] {
            const qint64 t = timed([&] { rawPages = listing.drawn(); });
            times.reference.push_back(t);
            return t;
        });
    if (enginePages != rawPages || enginePages <= 0)
        fail(QStringLiteral("%1 pages from the listing, %2 drawn by hand").arg(enginePages).arg(rawPages));
    return {r, QStringLiteral("%1 rows, %2 pages; %3").arg(PdfRows).arg(enginePages).arg(times.text())};
}

Outcome conferencePreview(Context& context)
{
    const QString folder = context.items();
    RawDatabase raw = context.serve(folder, ListStatuses);
    ListScreen list;
    db::Query& header = *list->Q_Transferencia;
    if (!header.locate(QStringLiteral("ID_TRANSFERENCIA"), Context::ItemTransfer))
        fail(QStringLiteral("transfer %1 is not in the list").arg(Context::ItemTransfer));
    // The items as the transfer editor holds them.
    db::Query items;
    items.setDatabaseName(QStringLiteral("Data_Base"));
    items.setSql(TransferenciaSql::Q_Item_Transferencia());
    items.paramByName(QStringLiteral("ID_TRANSFERENCIA")).setAsFloat(Context::ItemTransfer);
    items.open();

    auto preview = [&] {
        TF_Imprime_Transferencia_Almoxarifado relatorio(items, header);
        relatorio.setTitulo(QStringLiteral("Transferência : %1").arg(Context::ItemTransfer));
        relatorio.Preview();
    };
    PageDesign design;
    {
        TF_Imprime_Transferencia_Almoxarifado relatorio(items, header);
        design = pageDesign(relatorio.relatorio(), raw, RawItems);
    }
    HandDrawn handDrawn(raw, design, RawItems, Context::ItemTransfer);
    Times times;
    const double r = firstPageRatio(context, preview, handDrawn, design, times,
                                    QStringLiteral("the hand-drawn report has no page"));
    return {r,
            QStringLiteral("%1 items; first page on screen: %2").arg(Context::ItemCount).arg(times.text())};
}

} // namespace bench
