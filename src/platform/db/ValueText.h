#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// The library's short date format: every date turned into text without a format of its own.
inline constexpr const char* ShortDateFormat = "dd/MM/yyyy";
inline constexpr const char* LongTimeFormat = "HH:mm:ss";

// The text form of a value: null -> empty; numbers in their plain shortest form (12, 0.5);
// dates as "dd/MM/yyyy", with " HH:mm:ss" appended when the time is not midnight.
QString valueToText(const QVariant& value);
QString numberToText(double value);
QString dateTimeToText(const QDateTime& value);
// Parses a date typed or stored as text ("dd/MM/yyyy[ HH:mm[:ss]]" or ISO 8601); invalid when
// the text is none of those.
QDateTime textToDateTime(const QString& text);
// Parses a number written with '.' or with a single ',' as the decimal separator.
bool textToNumber(const QString& text, double* result);

} // namespace db
