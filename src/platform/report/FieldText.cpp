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

void appendFieldText(QString& out, const QVariant& value, FieldKind kind, const Mask& mask,
                     const FormatSettings& settings)
{
    if (value.isNull())
        return;
    if (kind == FieldKind::Number || (kind != FieldKind::Text && isNumeric(value))) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok) {
            if (mask.isEmpty())
                Mask::appendPlain(out, number, settings);
            else
                mask.appendTo(out, number, settings);
            return;
        }
    }
    if (kind == FieldKind::DateTime || value.typeId() == QMetaType::QDateTime ||
        value.typeId() == QMetaType::QDate) {
        const QDateTime when = value.toDateTime();
        if (when.isValid()) {
            if (!mask.isEmpty())
                out += when.toString(mask.pattern());
            else if (when.time() == QTime(0, 0))
                out += when.date().toString(settings.shortDateFormat);
            else
                out += when.toString(settings.shortDateFormat + QLatin1Char(' ') + settings.longTimeFormat);
            return;
        }
    }
    out += value.toString();
}

} // namespace report
