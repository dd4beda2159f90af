#pragma once

#include "platform/report/DataSource.h"
#include "platform/report/FormatSettings.h"
#include "platform/report/Mask.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace report {

// Whether a value holds a number of any of the integer or floating kinds.
bool isNumeric(const QVariant& value);

// The value as the number a field shows: a number field's value, or a numeric value of a field
// that is not a text field; nothing when it is not one (or does not read as one).
std::optional<double> numberOf(const QVariant& value, FieldKind kind);

// The value as the date a field shows: a date field's value, or a date or date-and-time value;
// an invalid QDateTime when it is not one.
QDateTime dateOf(const QVariant& value, FieldKind kind);

// How a field's value becomes text: numbers through the mask (the plain text without one), dates
// in the short date format (with the time when it is not midnight, or through the mask as a
// QDateTime format), null as nothing, anything else as its text.
void appendFieldText(QString& out, const QVariant& value, FieldKind kind, const Mask& mask,
                     const FormatSettings& settings);

} // namespace report
