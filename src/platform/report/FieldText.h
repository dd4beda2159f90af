#pragma once

#include "platform/report/DataSource.h"
#include "platform/report/FormatSettings.h"
#include "platform/report/Mask.h"

#include <QString>
#include <QVariant>

namespace report {

// Whether a value holds a number of any of the integer or floating kinds.
bool isNumeric(const QVariant& value);

// How a field's value becomes text: numbers through the mask (the plain text without one), dates
// in the short date format (with the time when it is not midnight, or through the mask as a
// QDateTime format), null as nothing, anything else as its text.
void appendFieldText(QString& out, const QVariant& value, FieldKind kind, const Mask& mask,
                     const FormatSettings& settings);

} // namespace report
