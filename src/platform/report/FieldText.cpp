/*
 * Decides how a field value prints. numberOf and dateOf classify a value by its declared kind
 * first and by the variant's own type second. appendFieldText tries a number, then a date, then
 * plain text.
 */
#include "platform/report/FieldText.h"

#include <QDateTime>

namespace report {

bool isNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

std::optional<double> numberOf(const QVariant& value, FieldKind kind)
{
    // A Text field is never a number, even with a numeric value; an Other or DateTime field counts
    // as one only when its variant holds a numeric type.
    if (kind == FieldKind::Number || (kind != FieldKind::Text && isNumeric(value))) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

QDateTime dateOf(const QVariant& value, FieldKind kind)
{
    if (kind == FieldKind::DateTime || value.typeId() == QMetaType::QDateTime ||
        value.typeId() == QMetaType::QDate)
        return value.toDateTime();
    return {};
}

void appendFieldText(QString& out, const QVariant& value, FieldKind kind, const Mask& mask,
                     const FormatSettings& settings)
{
    if (value.isNull())
        return;
    if (const std::optional<double> number = numberOf(value, kind)) {
        if (mask.isEmpty())
            Mask::appendPlain(out, *number, settings);
        else
            mask.appendTo(out, *number, settings);
        return;
    }
    // Numbers are tried first, so a Number field whose value converts never reaches this branch.
    if (const QDateTime when = dateOf(value, kind); when.isValid()) {
        if (!mask.isEmpty())
            out += when.toString(mask.pattern());
        else if (when.time() == QTime(0, 0))
            out += when.date().toString(settings.shortDateFormat);
        else
            out += when.toString(settings.shortDateFormat + QLatin1Char(' ') + settings.longTimeFormat);
        return;
    }
    out += value.toString();
}

} // namespace report
