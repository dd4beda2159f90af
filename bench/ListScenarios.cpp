// The transfer list's dataset through the embedded driver, against the same query hand-written
// for SQLite on the raw sqlite3 API. The status filter is the list's first one: pending and
// carried out (6 of every 10 transfers of the demo data). list-first-page and list-full-scan read
// the dataset as the list screen sets it up, without the screen; filter-apply and list-title-sort
// run the list screen itself (executa_transferencia), whose grid reads and paints its first rows
// on reopening, against the raw rows painted in a plain QTableWidget (PageTable).
//
// Inside the timer on both sides: the statement run (prepared once before, on both sides), the
// rows read and turned into values, the result closed and its rows freed, and where a screen
// paints, the repaint of its first page.

#include "BenchCommon.h"
#include "HostSession.h"
#include "ListScreen.h"
#include "RawDatabase.h"
#include "Scenarios.h"
#include "Unattended.h"

#include "framework/C_FiltroGlobal.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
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
    RawDatabase raw = context.serve(folder, ListStatuses);
    ListQuery list;
    db::Query& q = list.query;
    int rowsOurs = 0;
    qint64 rowsRaw = 0;
    const double r = ratio(
        context.quickRuns(),
        [&] {
            return timed([&] {
                q.open();
                q.fetchMore(FirstPage - q.fetchedCount());
                rowsOurs = q.fetchedCount();
                q.close();
            });
        },
        [&] {
            return timed([&] {
                RawDatabase::Rows kept;
                rowsRaw = raw.readRows(RawTransferList, FirstPage, &kept);
            });
        });
    if (rowsOurs != FirstPage || rowsRaw != FirstPage)
        fail(QStringLiteral("first page: %1 rows through the dataset, %2 raw").arg(rowsOurs).arg(rowsRaw));
    return {r, {}};
}

Outcome listFullScan(Context& context)
{
    const QString folder = context.bigList();
    RawDatabase raw = context.serve(folder, ListStatuses);
    int rowsOurs = 0;
    qint64 rowsRaw = 0;
    double r = 0;
    {
        ListQuery list;
        db::Query& q = list.query;
        // Both sides keep every row, and free them inside the timer.
        r = ratio(
            context.runs(),
            [&] {
                return timed([&] {
                    q.open();
                    q.last();
                    rowsOurs = q.fetchedCount();
                    q.close();
                });
            },
            [&] {
                return timed([&] {
                    RawDatabase::Rows kept;
                    rowsRaw = raw.readRows(RawTransferList, unlimited(), &kept);
                });
            });
    }
    if (rowsOurs != rowsRaw || rowsOurs == 0)
        fail(QStringLiteral("%1 rows through the dataset, %2 raw").arg(rowsOurs).arg(rowsRaw));
    const long oursPeak =
        childNumber({QStringLiteral("--child"), QStringLiteral("full-scan"), folder, QStringLiteral("ours")});
    const long rawPeak =
        childNumber({QStringLiteral("--child"), QStringLiteral("full-scan"), folder, QStringLiteral("raw")});
    if (oursPeak < 0 || rawPeak < 0)
        fail(QStringLiteral("the memory measurement failed"));
    return {r, QStringLiteral(
                   "%1 rows; peak memory of a process holding them: %2 MB in the list's dataset, %3 MB raw")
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
    RawDatabase raw(folder, ListStatuses);
    RawDatabase::Rows kept;
    return raw.readRows(RawTransferList, unlimited(), &kept) > 0 ? peakResidentKilobytes() : -1;
}

Outcome filterApply(Context& context)
{
    const QString folder = context.bigList();
    RawDatabase raw = context.serve(folder, ListStatuses);
    const QByteArray rawBase = QByteArray("SELECT * FROM (") + RawTransferList + ") X" + RawFilterWhere;
    const QByteArray rawTest = rawBase + " AND 1 = 0" + RawFilterOrder;
    const QByteArray rawResult = rawBase + RawFilterOrder;

    ListScreen list;
    db::Query& q = *list->Q_Transferencia;
    PageTable table;
    table.match(*list->DBGrid1);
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
            list->DBGrid1->viewport()->repaint();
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
                RawDatabase::Rows kept;
                rowsRaw = raw.readRows(rawResult.constData(), std::max(rowsOurs, 1), &kept);
                table.show(kept);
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

Outcome listTitleSort(Context& context)
{
    const QString folder = context.bigList();
    RawDatabase raw = context.serve(folder, ListStatuses);

    ListScreen list;
    ui::DBGrid& grid = *list->DBGrid1;
    db::Query& q = *list->Q_Transferencia;
    PageTable table;
    table.match(grid);
    Unattended unattended;
    // Each pair clicks the next of the list's four titles; every click turns the direction, as
    // the list's title sort does (the stored order, by date, is descending, so the first is
    // ascending). The reference reads the first page of that ordering.
    struct Title
    {
        const char* field;
        const char* rawOrder;
    };
    const Title titles[] = {{"NOME_ALMOXARIFADO", "A.NOME"},
                            {"ID_TRANSFERENCIA", "T.ID_TRANSFERENCIA"},
                            {"NOME_ALMOXARIFADO_DESTINO", "D.NOME"},
                            {"DATA", "T.DATA"}};
    const QByteArray rawBase =
        QByteArray(RawTransferList).left(QByteArray(RawTransferList).lastIndexOf(" ORDER BY "));
    int oursClicks = 0, rawClicks = 0;
    int rowsOurs = 0;
    qint64 rowsRaw = 0;
    QString wrongOrder;
    auto columnOf = [&](const char* field) {
        for (int c = 0; c < grid.model()->columnCount(); ++c) {
            if (grid.columnFieldName(c) == QLatin1String(field))
                return c;
        }
        fail(QStringLiteral("the list has no column %1").arg(QLatin1String(field)));
    };
    const double r = ratio(
        context.quickRuns(),
        [&] {
            const Title& title = titles[oursClicks % 4];
            const bool descending = oursClicks % 2 == 1;
            ++oursClicks;
            const int column = columnOf(title.field);
            const qint64 time = timed([&] {
                list->DBGrid1TitleClick(column);
                grid.viewport()->repaint();
            });
            unattended.check();
            const QString expected = QStringLiteral(" ORDER BY ") + QLatin1String(title.field) +
                                     (descending ? QStringLiteral(" DESC") : QString());
            if (!q.lines().contains(expected))
                wrongOrder = q.lines().join(QLatin1Char(' ')).simplified().right(60);
            rowsOurs = q.fetchedCount();
            return time;
        },
        [&] {
            const Title& title = titles[rawClicks % 4];
            const bool descending = rawClicks % 2 == 1;
            ++rawClicks;
            const QByteArray sql = rawBase + " ORDER BY " + title.rawOrder + (descending ? " DESC" : "");
            return timed([&] {
                RawDatabase::Rows kept;
                rowsRaw = raw.readRows(sql.constData(), FirstPage, &kept);
                table.show(kept);
            });
        });
    if (!wrongOrder.isEmpty())
        fail(QStringLiteral("the title sort left the statement ordered by: %1").arg(wrongOrder));
    if (rowsOurs < 1 || rowsRaw != FirstPage)
        fail(QStringLiteral("title sort: %1 rows read through the dataset, %2 raw")
                 .arg(rowsOurs)
                 .arg(rowsRaw));
    return {r, QStringLiteral("%1 rows read by the list after a click, %2 raw").arg(rowsOurs).arg(rowsRaw)};
}

} // namespace bench
