/*
 * Converts values to and from the library's text forms. Numbers are written without an exponent in
 * the usual range, and dates as dd/MM/yyyy with the time only when it is not midnight. Text is
 * read back through a fixed list of date formats, or as a number with either decimal separator.
 */
#include "ValueText.h"

#include <QLocale>
#include <cmath>

namespace db {

QString numberToText(double value)
{
    // NaN and the infinities keep Qt's own text.
    if (!std::isfinite(value))
        return QString::number(value);
    const double magnitude = std::fabs(value);
    // A whole number below 1e15 goes through qint64, so 1e14 is written as "100000000000000" and
    // not in exponent form. The bound keeps the cast in range.
    if (value == std::trunc(value) && magnitude < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Plain decimal text in the range people type; scientific notation only beyond it.
    if (magnitude >= 1e-4 && magnitude < 1e15)
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Very small or very large magnitudes, such as 0.00001 or 1e20, fall here and are written in
    // scientific notation.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString dateTimeToText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QString date = value.date().toString(QLatin1String(ShortDateFormat));
    // The comparison includes milliseconds, so 00:00:00.500 still gets a time part ("00:00:00").
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + value.time().toString(QLatin1String(LongTimeFormat));
}

QString valueToText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return dateTimeToText(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(QLatin1String(ShortDateFormat));
    case QMetaType::QTime:
        return value.toTime().toString(QLatin1String(LongTimeFormat));
    case QMetaType::Double:
    case QMetaType::Float:
        return numberToText(value.toDouble());
    case QMetaType::Bool:
        // Booleans are written capitalised, "True" or "False".
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Byte arrays are decoded as UTF-8.
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QDateTime textToDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    static const char* const formats[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",
                                          "d/M/yyyy H:mm:ss",    "d/M/yyyy",         "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-dd HH:mm",    "yyyy-MM-dd"};
    // Each format has to match the whole trimmed text, and the first that parses wins. ISO 8601 is
    // tried only after all of them.
    for (const char* format : formats) {
        const QDateTime parsed = QDateTime::fromString(trimmed, QLatin1String(format));
        if (parsed.isValid())
            return parsed;
    }
    const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (iso.isValid())
        return iso.timeSpec() == Qt::LocalTime ? iso : iso.toLocalTime();
    return {};
}

bool textToNumber(const QString& text, double* result)
{
    QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok) {
        // The fallback needs exactly one comma, placed after any dot, so "1,5" and "1.234,5"
        // qualify and "1,234.5" does not.
        const qsizetype comma = trimmed.lastIndexOf(QLatin1Char(','));
        if (comma >= 0 && trimmed.count(QLatin1Char(',')) == 1 &&
            comma > trimmed.lastIndexOf(QLatin1Char('.'))) {
            // Brazilian writing: "1.234,5" -> 1234.5
            trimmed.remove(QLatin1Char('.'));
            trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
            value = QLocale::c().toDouble(trimmed, &ok);
        }
    }
    // On failure result is left untouched.
    if (ok && result)
        *result = value;
    return ok;
}

} // namespace db
