// The transfer list's window of rows on 1,000,000 transfers: Ctrl+End on the list until its last
// page is painted, against the last 50 rows of the reversed ordering read raw and painted in a
// plain table view of the grid's size; and the memory the list holds after Ctrl+End and scrolling
// back and forth, against the same on 1,000 transfers.

#include "BenchCommon.h"
#include "HostSession.h"
#include "ListScreen.h"
#include "RawDatabase.h"
#include "Scenarios.h"

#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace bench {

namespace {

// The number of rows in the reference's page. The raw side reads this many rows of the reversed
// ordering, and the scenario fails unless it got exactly this many.
constexpr int LastPage = 50;

// Sorts a by-value copy and returns the upper middle when the count is even: {4,1,3,2} sorts to
// {1,2,3,4} and gives values[2] = 3. The vector must not be empty.
template <typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The raw list statement in its reversed ordering: its first rows are the list's last ones.
QByteArray rawReversedList()
{
    QByteArray sql(RawTransferList);
    // Replaces every occurrence of that exact clause. If RawTransferList lacked the text, the
    // statement would keep its order and its first row would not be the list's last.
    sql.replace("ORDER BY T.DATA DESC", "ORDER BY T.DATA ASC");
    return sql;
}

// The ID_TRANSFERENCIA of the list's last row, read raw.
qint64 rawLastId(RawDatabase& raw)
{
    // Only one row is stepped, because in the ascending ordering the first row is the list's last.
    // The result stays -1 when the statement yields no row.
    sqlite3_stmt* statement = raw.prepare(rawReversedList().constData());
    qint64 id = -1;
    if (sqlite3_step(statement) == SQLITE_ROW)
        id = sqlite3_column_int64(statement, 0);
    raw.finalize(statement);
    return id;
}

// The reference's page: rows as read raw, the list's four columns shown as text.
class RawPage final : public QAbstractTableModel
{
public:
    // Takes the rows by value and moves them in. Resetting around the swap makes an attached view
    // drop its old rows and ask again.
    void setRows(std::vector<QList<QVariant>> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The table is flat: only the invisible root has rows, and every child index has none.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Maps the view's four columns to positions in a raw row. A row shorter than a needed
        // position gives an invalid QVariant, which shows as empty text.
        static const int columns[] = {0, 9, 2, 6}; // ID_TRANSFERENCIA, DATA, the two warehouse names
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return m_rows[size_t(index.row())].value(columns[index.column()]).toString();
    }

private:
    std::vector<QList<QVariant>> m_rows;
};

// Runs the event loop until the list's rows are counted (the count that follows a jump).
void waitForTheCount(db::Query& query)
{
    // Allows two minutes before failing the scenario. Each pass runs pending events for at most 20
    // ms, so the count can advance without a busy spin.
    const QDeadlineTimer deadline(120000);
    while (!query.rowCountKnown() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!query.rowCountKnown())
        fail(QStringLiteral("the list's rows were never counted"));
}

// Drains the event queue after every click, so each press is fully handled before the next one is
// sent.
void press(ui::DBGrid* grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(grid, key, modifiers);
        QCoreApplication::processEvents();
    }
}

} // namespace

// Each timed run on our side reopens the list at its first rows, then times Ctrl+End plus a forced
// repaint. It checks that the current row is the model's last and holds the id read raw. The raw
// side reads the last page backwards, flips it, and paints it in a view shaped like the grid.
// Times come from timed() in nanoseconds and are divided by 1e6 to give milliseconds.
Outcome listCtrlEnd(Context& context)
{
    const QString big = context.bigList();
    RawDatabase raw = context.serve(big, ListStatuses);
    const qint64 lastId = rawLastId(raw);
    const QByteArray reversed = rawReversedList();
    ListScreen list;
    ui::DBGrid* grid = list->DBGrid1;
    db::Query* query = list->Q_Transferencia;
    std::vector<qint64> oursTimes, rawTimes, countTimes, keyTimes;
    qint64 rowsRaw = 0;
    RawPage page;
    QTableView view;
    view.setModel(&page);
    view.verticalHeader()->hide();
    // With the grid's row height and geometry, the reference view paints as many rows as the grid
    // shows.
    view.verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    view.setGeometry(grid->geometry());
    view.show();
    int missed = 0;
    const double r = ratio(
        context.quickRuns(),
        [&] {
            list->AtualizaGrid(); // the list as opened: its first rows, nothing counted
            grid->setFocus();
            QCoreApplication::processEvents();
            qint64 key = 0;
            const qint64 time = timed([&] {
                // The key is timed inside the whole span, so keyTimes is the part spent handling
                // Ctrl+End and the rest of time is the repaint.
                key = timed([&] { QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier); });
                grid->viewport()->repaint();
            });
            keyTimes.push_back(key);
            // A run misses unless both the row and the query's current ID_TRANSFERENCIA are the
            // last. Misses are counted and fail the scenario only after all runs.
            const bool atEnd =
                grid->currentIndex().row() == grid->model()->rowCount() - 1 &&
                qint64(query->fieldByName(QStringLiteral("ID_TRANSFERENCIA")).asFloat()) == lastId;
            if (!atEnd)
                ++missed;
            // The wait for the count runs after the timed span, so the run's time covers the jump
            // and paint only, and the count is reported apart.
            countTimes.push_back(timed([&] { waitForTheCount(*query); }));
            oursTimes.push_back(time);
            return time;
        },
        [&] {
            const qint64 time = timed([&] {
                sqlite3_stmt* statement = raw.prepare(reversed.constData());
                std::vector<QList<QVariant>> rows;
                // Stops at LastPage rows or when the statement runs out. Fewer rows leave rowsRaw
                // short, and the scenario fails.
                while (int(rows.size()) < LastPage && sqlite3_step(statement) == SQLITE_ROW) {
                    QList<QVariant> row;
                    for (int i = 0; i < sqlite3_column_count(statement); ++i)
                        row.append(RawDatabase::column(statement, i));
                    rows.push_back(std::move(row));
                }
                raw.finalize(statement);
                // The reversed ordering yields the list's last row first. Flipping the rows puts
                // that row at index 49, the bottom of the page as the list shows it.
                std::reverse(rows.begin(), rows.end());
                rowsRaw = qint64(rows.size());
                page.setRows(std::move(rows));
                view.scrollToBottom();
                view.viewport()->repaint();
            });
            rawTimes.push_back(time);
            return time;
        });
    // rowsRaw holds the count from the last raw run only.
    if (missed > 0 || rowsRaw != LastPage)
        fail(QStringLiteral("Ctrl+End left the list short of its last row %1 times (%2 raw rows)")
                 .arg(missed)
                 .arg(rowsRaw));
    // Each .arg fills the lowest remaining placeholder, so the sixth call's key time lands in %6
    // even though it sits right after %1 in the text.
    return {
        r,
        QStringLiteral(
            "last page painted in %1 ms (the key %6 ms, the painting the rest), raw last "
            "%2 rows read and painted %3 ms; the count that follows (the scroll bar's range) %4 ms; %5 rows")
            .arg(median(oursTimes) / 1e6, 0, 'f', 2)
            .arg(LastPage)
            .arg(median(rawTimes) / 1e6, 0, 'f', 2)
            .arg(median(countTimes) / 1e6, 0, 'f', 0)
            .arg(query->fetchedCount())
            .arg(median(keyTimes) / 1e6, 0, 'f', 2)};
}

// Meant for a child process. It jumps to the end, waits for the count, pages up, goes home, pages
// down, drags the scroll bar, and returns to the end before reading memory in kilobytes. It
// returns -1 when the grid ends with no current row.
long listEndMemoryChild(const QString& folder, bool peak)
{
    HostSession host;
    host.use(folder);
    ListScreen list;
    ui::DBGrid* grid = list->DBGrid1;
    db::Query* query = list->Q_Transferencia;
    grid->setFocus();
    press(grid, Qt::Key_End, Qt::ControlModifier);
    waitForTheCount(*query);
    press(grid, Qt::Key_PageUp, Qt::NoModifier, 30);
    press(grid, Qt::Key_Home, Qt::ControlModifier);
    press(grid, Qt::Key_PageDown, Qt::NoModifier, 30);
    QScrollBar* bar = grid->verticalScrollBar();
    for (int step = 1; step <= 4; ++step) {
        // Multiplying before dividing keeps the fractions: a maximum of 999950 gives 199990,
        // 399980, 599970 and 799960.
        bar->setValue(bar->maximum() * step / 5); // the scroll bar dragged through the list
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    press(grid, Qt::Key_End, Qt::ControlModifier);
    press(grid, Qt::Key_PageUp, Qt::NoModifier, 30);
    grid->viewport()->repaint();
    QCoreApplication::processEvents();
    if (grid->currentIndex().row() < 0)
        return -1;
    return peak ? peakResidentKilobytes() : residentKilobytes();
}

Outcome listEndMemory(Context& context)
{
    const QString big = context.bigList();
    const QString small = context.smallList();
    std::vector<long> bigNow, smallNow, bigPeak, smallPeak;
    // The arguments match bench_all's hidden --child option. Its handler calls listEndMemoryChild,
    // with peak true only for "peak".
    auto child = [](const QString& folder, const char* what) {
        return childNumber({QStringLiteral("--child"), QStringLiteral("list-end-memory"), folder,
                            QString::fromLatin1(what)});
    };
    // Takes at most three resident readings per list, fewer when runs() is smaller. The peak is
    // read once per list.
    for (int i = 0; i < std::min(context.runs(), 3); ++i) {
        bigNow.push_back(child(big, "now"));
        smallNow.push_back(child(small, "now"));
    }
    bigPeak.push_back(child(big, "peak"));
    smallPeak.push_back(child(small, "peak"));
    // Any reading of zero or below, a child's -1 included, fails the whole scenario.
    for (const std::vector<long>* readings : {&bigNow, &smallNow, &bigPeak, &smallPeak}) {
        if (std::any_of(readings->begin(), readings->end(), [](long kilobytes) { return kilobytes <= 0; }))
            fail(QStringLiteral("the memory measurement failed"));
    }
    // The ratio is big over small median resident memory: 180000 kB against 120000 kB gives 1.5.
    const long a = median(bigNow), b = median(smallNow);
    return {double(a) / double(b),
            QStringLiteral("resident %1 MB after Ctrl+End and scrolling on the big list, %2 MB on the small; "
                           "peak %3 MB and %4 MB")
                .arg(a / 1024.0, 0, 'f', 1)
                .arg(b / 1024.0, 0, 'f', 1)
                .arg(bigPeak.front() / 1024.0, 0, 'f', 1)
                .arg(smallPeak.front() / 1024.0, 0, 'f', 1)};
}

} // namespace bench
