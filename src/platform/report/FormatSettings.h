#pragma once

#include <QChar>
#include <QString>

namespace report {

// The regional settings that turn numbers and dates into text. The defaults are the Brazilian
// Portuguese ones the host ERP runs with; the library sets the short date format once at load.
struct FormatSettings
{
    QChar thousandSeparator = QLatin1Char('.');
    QChar decimalSeparator = QLatin1Char(',');
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // QDate::toString notation
    QString longTimeFormat = QStringLiteral("HH:mm:ss");    // QTime::toString notation

    // The settings used wherever none are passed explicitly. Not thread-safe: the library runs
    // on the host's user-interface thread only.
    static const FormatSettings& current();
    static void setCurrent(const FormatSettings& settings);
};

} // namespace report
