#pragma once

#include <QDateTime>
#include <QString>

namespace hostdb {

// Oracle date format models (DD, MM, YYYY, YY, RR, HH24, HH, MI, SS, AM, FM, separators and
// "quoted" text) for TO_DATE, TO_CHAR and TRUNC. Failures raise OracleError with the code that
// Oracle gives for the same input (ORA-01843 not a valid month, ORA-01847 day of month, ...).
// Dates are built in UTC so that no local daylight-saving gap can move them.
class OracleDateFormat
{
public:
    // The date written in `value` as `format` reads it. A separator of the format matches any
    // separator of the value; the value may end before the format does (missing fields take
    // Oracle's defaults: the current year and month, day 1, midnight).
    static QDateTime parse(QStringView value, QStringView format, const QDateTime& now);
    static QString format(const QDateTime& value, QStringView format);
    // TRUNC(date, unit): DD (default), MM, YYYY, HH, MI and their synonyms.
    static QDateTime truncate(const QDateTime& value, QStringView unit);
};

} // namespace hostdb
