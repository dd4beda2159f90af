// The transfer list's dataset through the embedded driver, against the same query hand-written
// for SQLite on the raw sqlite3 API. The status filter is the list's first one: pending and
// carried out (6 of every 10 transfers of the demo data). list-first-page and list-full-scan read
// the dataset as the list screen sets it up, without the screen; filter-apply runs the filter of
// the list screen itself (executa_transferencia), whose grid reads its first rows on reopening.

#include "BenchCommon.h"
#include "HostSession.h"
#include "ListScreen.h"
#include "RawDatabase.h"
#include "Scenarios.h"
#include "Unattended.h"

#include "framework/C_FiltroGlobal.h"
#include "platform/db/Query.h"
#include "platform/ui/ShowModal.h"
#include "shell/DatabaseRoutines.h"
#include "transfer/TransferenciaSql.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QElapsedTimer>
#include <QToolButton>

#include <algorithm>
#include <limits>

#include <sqlite3.h>

namespace bench {

namespace {

constexpr int FirstPage = 50;
const QStringList ListStatuses = {QStringLiteral("P"), QStringLiteral("E")};


// The filter: a period of transfer dates, sorted by origin warehouse and newest first, as the
// filter dialog's "Período" button and "Classificação" tab write them; the dialog shows the last
// criterion and ordering again, so the user only presses OK.
const char* const Criterio = "\"DATA\" BETWEEN TO_DATE('01/06/2024', 'DD-MM-YYYY') AND "
                             "TO_DATE('28/06/2024', 'DD-MM-YYYY')";
const char* const Classificacao = "NOME_ALMOXARIFADO,\"DATA desc\"";
const char* const RawFilterWhere = " WHERE (X.DATA BETWEEN '2024-06-01 00:00:00' AND '2024-06-28 00:00:00')";
const char* const RawFilterOrder = " ORDER BY X.NOME_ALMOXARIFADO, X.DATA DESC";

qint64 unlimited()
{
    return std::numeric_limits<qint64>::max();
}

// The list's dataset as the list screen sets it up, its statuses in key 0 of the IN-list.
class ListQuery final
{
public:
    ListQuery()
    {
        LimpaClausulaIn(0);
        for (const QString& code : ListStatuses)
            InsereClausulaIn(0, code);
        query.setObjectName(QStringLiteral("Q_Transferencia"));
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql(TransferenciaSql::Q_Transferencia());
        query.setCachedUpdates(true);
    }
    db::Query query;
};

} // namespace

Outcome listFirstPage(Context& context)
{
    const QString folder = context.bigList();
    context.host().use(folder);
    RawDatabase raw(folder);
    raw.setStatusFilter(ListStatuses);
    ListQuery list;
    db::Query& q = list.query;
    int rowsOurs = 0;
    qint64 rowsRaw = 0;
    const double r = ratio(
        context.quickRuns(),
        [&] {
            q.close();
            return timed([&] {
                q.open();
                q.fetchMore(FirstPage - q.fetchedCount());
                rowsOurs = q.fetchedCount();
            });
        },
        [&] { return timed([&] { rowsRaw = raw.readRows(RawTransferList, FirstPage); }); });
    if (rowsOurs != FirstPage || rowsRaw != FirstPage)
        fail(QStringLiteral("first page: %1 rows through the dataset, %2 raw").arg(rowsOurs).arg(rowsRaw));
    return {r, {}};
}

Outcome listFullScan(Context& context)
{
    const QString folder = context.bigList();
    context.host().use(folder);
    RawDatabase raw(folder);
    raw.setStatusFilter(ListStatuses);
    int rowsOurs = 0;
    qint64 rowsRaw = 0;
    double r = 0;
    {
        ListQuery list;
        db::Query& q = list.query;
        r = ratio(
            context.runs(),
            [&] {
                q.close();
                return timed([&] {
                    q.open();
                    q.last();
                    rowsOurs = q.fetchedCount();
                });
            },
            [&] { return timed([&] { rowsRaw = raw.readRows(RawTransferList, unlimited()); }); });
    }
    if (rowsOurs != rowsRaw || rowsOurs == 0)
        fail(QStringLiteral("%1 rows through the dataset, %2 raw").arg(rowsOurs).arg(rowsRaw));
    const long oursPeak =
        childNumber({QStringLiteral("--child"), QStringLiteral("full-scan"), folder, QStringLiteral("ours")});
    const long rawPeak =
        childNumber({QStringLiteral("--child"), QStringLiteral("full-scan"), folder, QStringLiteral("raw")});
    if (oursPeak < 0 || rawPeak < 0)
        fail(QStringLiteral("the memory measurement failed"));
    return {r, QStringLiteral("%1 rows; peak memory %2 MB with the rows in the list's dataset, %3 MB raw")
                   .arg(rowsOurs)
                   .arg(oursPeak / 1024)
                   .arg(rawPeak / 1024)};
}

long fullScanPeakChild(const QString& folder, bool ours)
{
    // Both sides load the library on the same session, so that only the rows differ.
    HostSession host;
    host.use(folder);
    ListQuery list;
    if (ours) {
        list.query.open();
        list.query.last();
        return list.query.fetchedCount() > 0 ? peakResidentKilobytes() : -1;
    }
    RawDatabase raw(folder);
    raw.setStatusFilter(ListStatuses);
    return raw.readRows(RawTransferList, unlimited()) > 0 ? peakResidentKilobytes() : -1;
}

Outcome filterApply(Context& context)
{
    const QString folder = context.bigList();
    context.host().use(folder);
    RawDatabase raw(folder);
    raw.setStatusFilter(ListStatuses);
    const QByteArray rawBase = QByteArray("SELECT * FROM (") + RawTransferList + ") X" + RawFilterWhere;
    const QByteArray rawTest = rawBase + " AND 1 = 0" + RawFilterOrder;
    const QByteArray rawResult = rawBase + RawFilterOrder;

    ListScreen list;
    db::Query& q = *list->Q_Transferencia;
    Unattended unattended;
    int rowsOurs = 0;
    qint64 rowsRaw = 0, rowsTest = 0;
    QString filtered;
    const double r = ratio(
        context.quickRuns(),
        [&] {
            // The list as the filter dialog finds it: its own statement, the last criterion and
            // ordering remembered.
            q.close();
            q.setSql(TransferenciaSql::Q_Transferencia());
            q.open();
            list->ULTIMO_CRITERIO_Filtro = QString::fromLatin1(Criterio);
            list->ULTIMO_ORDER_BY_Filtro = QString::fromLatin1(Classificacao);
            QElapsedTimer timer;
            ui::onNextModal([&](QDialog* dialog) {
                auto* filtro = qobject_cast<TF_FiltroGlobal*>(dialog);
                if (!filtro) {
                    dialog->reject();
                    return;
                }
                timer.start();
                filtro->B_OK->click(); // the test run; the dialog closes
                if (dialog->isVisible())
                    dialog->reject(); // the test run failed: unattended.check() names it
            });
            list->B_FiltroClick(); // the list reopens on the filtered statement; its grid reads a page
            const qint64 time = timer.nsecsElapsed();
            unattended.check();
            rowsOurs = q.fetchedCount();
            filtered = q.text();
            return time;
        },
        [&] {
            sqlite3_stmt* shown = raw.prepare(RawTransferList);
            sqlite3_step(shown);
            return timed([&] {
                rowsTest = raw.readRows(rawTest.constData(), FirstPage);
                raw.finalize(shown); // the list gives way to the filtered one
                rowsRaw = raw.readRows(rawResult.constData(), std::max(rowsOurs, 1));
            });
        });
    if (ui::pendingModalActions() != 0) {
        ui::clearModalActions();
        fail(QStringLiteral("the filter dialog did not open"));
    }
    if (rowsOurs != rowsRaw || rowsOurs == 0 || rowsTest != 0 || !filtered.contains(QLatin1String("BETWEEN")))
        fail(QStringLiteral("filter: %1 rows through the dataset, %2 raw").arg(rowsOurs).arg(rowsRaw));
    return {r, QStringLiteral("%1 rows read on reopening").arg(rowsOurs)};
}

} // namespace bench
