/*
 * Holds one process-wide settings object, created with the defaults on first use; current() reads
 * it and setCurrent() overwrites it by copy.
 */
#include "platform/report/FormatSettings.h"

namespace report {

namespace {
FormatSettings& currentSettings()
{
    static FormatSettings settings;
    return settings;
}
} // namespace

const FormatSettings& FormatSettings::current()
{
    return currentSettings();
}

void FormatSettings::setCurrent(const FormatSettings& settings)
{
    currentSettings() = settings;
}

} // namespace report
