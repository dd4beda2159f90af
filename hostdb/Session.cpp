/*
 * Keeps one process-wide replaceable clock for serverNow; with no function set, serverNow reads
 * the system's current local time.
 */
#include "hostdb/Session.h"

namespace hostdb {

static std::function<QDateTime()>& clockFunction()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime serverNow()
{
    const auto& clock = clockFunction();
    return clock ? clock() : QDateTime::currentDateTime();
}

void setServerClock(std::function<QDateTime()> clock)
{
    clockFunction() = std::move(clock);
}

} // namespace hostdb
