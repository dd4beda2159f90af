// Number masks (report::Mask): any mask formats any value without failing, and a mask made of
// digit placeholders, a decimal point and the thousands flag prints the value rounded to the
// mask's decimals, which reads back as that number with the Brazilian separators.

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "platform/report/Mask.h"

#include <cmath>
#include <cstring>

using fuzz::require;

namespace {

double valueFrom(fuzz::FuzzInput& input)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | input.byte();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool onlyNumberSpecifiers(const QString& mask)
{
    for (const QChar c : mask) {
        if (c != u'0' && c != u'#' && c != u'.' && c != u',')
            return false;
    }
    return mask.contains(u'0') || mask.contains(u'#');
}

// Decimals of a number-only mask: the placeholders after its first point.
int decimalsOf(const QString& mask)
{
    const qsizetype point = mask.indexOf(u'.');
    if (point < 0)
        return 0;
    int decimals = 0;
    for (qsizetype i = point + 1; i < mask.size(); ++i)
        decimals += mask[i] == u'0' || mask[i] == u'#';
    return decimals;
}

// The printed number read back: thousands dots dropped, the decimal comma as a point.
std::optional<double> readBack(QString text)
{
    text.remove(u'.').replace(u',', u'.');
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const double value = valueFrom(input);
    const QString pattern = input.text();
    const report::Mask mask(pattern);
    const QString text = mask.format(value);
    require(report::formatFloat(pattern, value) == text, "the one-shot form formats as the mask");

    if (!std::isfinite(value) || std::fabs(value) >= 1e18 || !onlyNumberSpecifiers(pattern))
        return 0;
    const int decimals = decimalsOf(pattern);
    const std::optional<double> printed = readBack(text);
    require(printed.has_value(), "a number-only mask prints a number");
    // Rounded to the mask's decimals, from the value's 15 significant digits.
    const double tolerance = 0.5 * std::pow(10.0, -decimals) + std::fabs(value) * 1e-14 + 1e-300;
    require(std::fabs(*printed - value) <= tolerance, "the printed number is the value rounded to the mask");
    if (*printed == 0)
        require(!text.contains(u'-'), "a value that rounds to zero has no minus sign");
    else
        require(text.startsWith(u'-') == (value < 0), "the sign is printed for negative values only");
    return 0;
}
