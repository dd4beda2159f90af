// The transfer list screen as the host opens it: executa_transferencia, non-modal, until the grid
// has drawn its first rows; on 1,000,000 transfers against 1,000. And the memory the screen holds
// after paging down the big list, against the small list just opened.

#include "BenchCommon.h"
#include "HostSession.h"
#include "ListScreen.h"
#include "Scenarios.h"

#include "platform/ui/DBGrid.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QApplication>
#include <QKeyEvent>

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

} // namespace bench
