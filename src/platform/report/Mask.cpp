/*
 * Formats doubles through spreadsheet-style masks such as "#,##0.00", and also in a plain form.
 * The constructor splits the pattern into at most three sections (positive, negative, zero) at
 * semicolons outside quotes, and parseSection turns each section into tokens and digit counts.
 * appendTo picks a section, rounds the magnitude to that section's decimals with roundToDecimals,
 * and hands the digit strings to appendSection, which walks the tokens. appendPlain serves empty
 * masks, unusable first sections, non-finite values and magnitudes from 1e18 up.
 */
#include "platform/report/Mask.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>

namespace report {

namespace {

// Beyond this magnitude a double has no exact integer digits left to group; the mask is ignored.
constexpr double kLargestMasked = 1e18;
// Any decimal of 15 significant digits survives a round trip through a double, so rounding and
// plain text use no more digits than this.
constexpr int kSignificantDigits = 15;

using DigitBuffer = QVarLengthArray<char, 64>;

// Rounds a finite, non-negative value to `decimals` places, half away from zero, working on its
// 15 significant decimal digits. On return `digits` holds the integer digits (no leading zeros,
// none at all for a zero integer part) followed by exactly `decimals` fraction digits.
void roundToDecimals(double value, int decimals, DigitBuffer& digits, int& integerCount)
{
    digits.clear();
    integerCount = 0;
    // Zero has no significant digits to round: it becomes `decimals` zeros with integerCount 0.
    if (value == 0.0) {
        digits.resize(decimals);
        std::fill(digits.begin(), digits.end(), '0');
        return;
    }

    char text[32];
    // Scientific form with 14 digits after the point gives exactly 15 significant digits; e.g.
    // 1234.5 gives mantissa 123450000000000 and exponent 3.
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, kSignificantDigits - 1);
    char mantissa[kSignificantDigits];
    mantissa[0] = text[0];
    for (int i = 1; i < kSignificantDigits; ++i)
        mantissa[i] = text[i + 1]; // skip the point after the first digit
    int exponent = 0;
    const char* e = std::find(text, result.ptr, 'e');
    // std::from_chars accepts a leading '-' but not '+', so a '+' is skipped.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, exponent);

    // Digit positions run from 10^top down to 10^-decimals; slot 0 is kept free for a carry.
    const int top = std::max(exponent, 0);
    const int count = top + 1 + decimals;
    digits.resize(count + 1);
    digits[0] = '0';
    for (int i = 0; i < count; ++i) {
        // Position i stands for 10^(top - i), and the mantissa digit for power p sits at index
        // exponent - p; positions outside the 15 digits are zero. E.g. 1234.5 with 2 decimals
        // gives top 3 and count 6, and the slots become 0,1,2,3,4,5,0.
        const int index = exponent - (top - i);
        digits[i + 1] = index >= 0 && index < kSignificantDigits ? mantissa[index] : '0';
    }
    // This is the first dropped digit, the one for 10^-(decimals+1); outside the mantissa it is
    // zero or past the kept precision, and nothing rounds. For 0.125 with 2 decimals it is the
    // '5', so the fraction 12 becomes 13.
    const int roundIndex = exponent + decimals + 1;
    if (roundIndex >= 0 && roundIndex < kSignificantDigits && mantissa[roundIndex] >= '5') {
        int i = count;
        // The carry runs left over nines and stops at the latest at the '0' in slot 0; e.g. 9.999
        // with 2 decimals turns 0,9,9,9 into 1,0,0,0.
        while (digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        ++digits[i];
    }

    int firstSignificant = 0;
    const int integerEnd = top + 2; // the carry slot plus top + 1 integer positions
    // Only the carry slot and the integer positions lose leading zeros; fraction digits stay, so a
    // value below 1 ends with integerCount 0. In the 9.999 case integerCount is 2, giving 10 and
    // 00.
    while (firstSignificant < integerEnd && digits[firstSignificant] == '0')
        ++firstSignificant;
    integerCount = integerEnd - firstSignificant;
    digits.remove(0, firstSignificant);
}

bool allZero(const char* digits, int count)
{
    for (int i = 0; i < count; ++i) {
        if (digits[i] != '0')
            return false;
    }
    return true;
}

} // namespace

Mask::Mask(QStringView pattern) : m_pattern(pattern.toString())
{
    // An empty pattern keeps no sections, so appendTo always writes plain text.
    if (pattern.isEmpty())
        return;
    qsizetype start = 0;
    QChar quote;
    // The loop runs one past the end to close the last section, and a ';' inside quotes does not
    // split. Text after the third section is ignored. E.g. "0.00;;0" yields an empty negative
    // section, which is marked so that appendTo falls back to section 0 with a minus sign.
    for (qsizetype i = 0; i <= pattern.size() && m_sections.size() < 3; ++i) {
        const bool end = i == pattern.size();
        if (!end && !quote.isNull()) {
            if (pattern[i] == quote)
                quote = QChar();
            continue;
        }
        if (!end && (pattern[i] == QLatin1Char('\'') || pattern[i] == QLatin1Char('"'))) {
            quote = pattern[i];
            continue;
        }
        if (end || pattern[i] == QLatin1Char(';')) {
            const QStringView text = pattern.mid(start, i - start);
            m_sections.push_back(parseSection(text));
            m_emptySections.push_back(text.isEmpty());
            start = i + 1;
        }
    }
}

Mask::Section Mask::parseSection(QStringView text)
{
    Section section;
    auto appendLiteral = [&section](QStringView literal) {
        if (!section.tokens.empty() && section.tokens.back().kind == TokenKind::Literal)
            section.tokens.back().text += literal;
        else
            section.tokens.push_back({TokenKind::Literal, literal.toString()});
    };

    bool seenPoint = false;
    int firstIntegerZero = -1;
    int fractionIndex = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Quoted text becomes a literal without its quotes; an unclosed quote runs to the end of
        // the section.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype close = text.indexOf(c, i + 1);
            if (close < 0)
                close = text.size();
            if (close > i + 1)
                appendLiteral(text.mid(i + 1, close - i - 1));
            i = close;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            const bool zero = c == QLatin1Char('0');
            section.tokens.push_back({zero ? TokenKind::Zero : TokenKind::Hash, {}});
            section.hasPlaceholders = true;
            // After the point each placeholder adds a decimal, and a '0' raises minimumDecimals to
            // its position, so "0.0#" has 2 decimals and a minimum of 1.
            if (seenPoint) {
                ++fractionIndex;
                if (zero)
                    section.minimumDecimals = fractionIndex;
            } else {
                if (zero && firstIntegerZero < 0)
                    firstIntegerZero = section.integerPlaceholders;
                ++section.integerPlaceholders;
            }
        } else if (c == QLatin1Char('.')) {
            // Only the first point counts; later points are dropped.
            if (!seenPoint) {
                seenPoint = true;
                section.tokens.push_back({TokenKind::DecimalPoint, {}});
            }
        } else if (c == QLatin1Char(',')) {
            // A comma anywhere turns on grouping of the integer digits and prints nothing itself.
            section.thousands = true;
        } else {
            appendLiteral(text.mid(i, 1));
        }
    }
    section.decimals = fractionIndex;
    // Integer placeholders from the first '0' on are forced digits: "#,##0" has 4 placeholders and
    // a minimum of 1, while "000" has a minimum of 3.
    section.minimumIntegerDigits = firstIntegerZero < 0 ? 0 : section.integerPlaceholders - firstIntegerZero;
    return section;
}

void Mask::appendSection(QString& out, const Section& section, const char* integerDigits, int integerCount,
                         const char* fraction, int fractionCount, bool minus, const FormatSettings& settings)
{
    // Trailing fraction zeros beyond the forced ones are dropped: "0.0#" prints 1.5 as 1,5 and
    // 1.25 as 1,25.
    while (fractionCount > section.minimumDecimals && fraction[fractionCount - 1] == '0')
        --fractionCount;

    // Forced digits pad with leading zeros, so "000" prints 5 as 005.
    const int digitCount = std::max(integerCount, section.minimumIntegerDigits);
    const int padding = digitCount - integerCount;
    const int placeholders = section.integerPlaceholders;
    auto appendIntegerDigit = [&](int j) {
        out += QLatin1Char(j < padding ? '0' : integerDigits[j - padding]);
        // A separator follows a digit when a positive multiple of three digits remains after it;
        // e.g. 1234 through "#,##0.00" gives 1.234,00.
        const int remaining = digitCount - 1 - j;
        if (section.thousands && remaining > 0 && remaining % 3 == 0)
            out += settings.thousandSeparator;
    };
    // The minus sign goes out just before the first placeholder or point, after any leading
    // literals, so "$0.00" prints -5 as $-5,00.
    auto appendSign = [&] {
        if (minus) {
            out += QLatin1Char('-');
            minus = false;
        }
    };

    int integerIndex = 0;
    int fractionIndex = 0;
    bool afterPoint = false;
    for (const Token& token : section.tokens) {
        switch (token.kind) {
        case TokenKind::Literal:
            out += token.text;
            break;
        case TokenKind::Zero:
        case TokenKind::Hash:
            appendSign();
            if (afterPoint) {
                if (fractionIndex < fractionCount)
                    out += QLatin1Char(fraction[fractionIndex]);
                ++fractionIndex;
            } else {
                const int k = integerIndex++;
                if (k == 0) {
                    // Digits beyond the placeholders all go out at the first integer placeholder,
                    // so 1234567 through "#,##0" gives 1.234.567. With fewer digits the leading
                    // placeholders (j < 0) print nothing, so "###" prints 5 as 5.
                    for (int j = 0; j < digitCount - placeholders; ++j)
                        appendIntegerDigit(j);
                }
                const int j = digitCount - placeholders + k;
                if (j >= 0)
                    appendIntegerDigit(j);
            }
            break;
        case TokenKind::DecimalPoint:
            appendSign();
            // A mask without integer placeholders, such as ".00", places the integer digits at the
            // point: 12.5 gives 12,50 and 0.5 gives ,50.
            if (placeholders == 0) {
                for (int j = 0; j < digitCount; ++j)
                    appendIntegerDigit(j);
            }
            // The decimal mark appears only when a fraction digit remains after trimming, so
            // "0.##" prints 2 as 2.
            if (fractionCount > 0)
                out += settings.decimalSeparator;
            afterPoint = true;
            break;
        }
    }
}

void Mask::appendTo(QString& out, double value, const FormatSettings& settings) const
{
    auto usable = [this](std::size_t index) { return index < m_sections.size() && !m_emptySections[index]; };
    // Plain text serves when the first section is missing or empty, for NaN and infinities, and
    // for magnitudes from 1e18 up.
    if (!usable(0) || !std::isfinite(value) || std::fabs(value) >= kLargestMasked) {
        appendPlain(out, value, settings);
        return;
    }

    const bool negative = value < 0;
    // A usable negative section prints the magnitude with no sign added; otherwise section 0
    // prints it and the minus is added.
    const bool negativeSection = negative && usable(1);
    const Section& section = m_sections[negativeSection ? 1 : 0];
    DigitBuffer digits;
    int integerCount = 0;
    roundToDecimals(std::fabs(value), section.decimals, digits, integerCount);

    // The zero test runs after rounding to the chosen section's decimals. So -0.004 through
    // "0.00;(0.00);-" prints -, and without a zero section it prints 0,00, never with a sign.
    if (integerCount == 0 && allZero(digits.constData(), section.decimals)) {
        const Section& zeroSection = m_sections[usable(2) ? 2 : 0];
        DigitBuffer zeros(zeroSection.decimals, '0');
        appendSection(out, zeroSection, zeros.constData(), 0, zeros.constData(), zeroSection.decimals, false,
                      settings);
        return;
    }
    appendSection(out, section, digits.constData(), integerCount, digits.constData() + integerCount,
                  section.decimals, negative && !negativeSection, settings);
}

QString Mask::format(double value, const FormatSettings& settings) const
{
    QString out;
    appendTo(out, value, settings);
    return out;
}

void Mask::appendPlain(QString& out, double value, const FormatSettings& settings)
{
    // NaN and infinities get fixed words; zero, including negative zero, prints as 0.
    if (std::isnan(value)) {
        out += QLatin1String("NAN");
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? QLatin1String("-INF") : QLatin1String("INF");
        return;
    }
    if (value == 0.0) {
        out += QLatin1Char('0');
        return;
    }
    char text[32];
    // General form with 15 significant digits drops trailing zeros and switches to scientific for
    // large or tiny values. The point becomes the settings' decimal mark, and the exponent loses
    // its '+' and leading zeros: 1.5e-07 becomes 1,5E-7 and 1e+20 becomes 1E20.
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, kSignificantDigits);
    for (const char* p = text; p < result.ptr; ++p) {
        if (*p == '.') {
            out += settings.decimalSeparator;
        } else if (*p == 'e') {
            out += QLatin1Char('E');
            ++p;
            if (*p == '-')
                out += QLatin1Char('-');
            ++p;
            while (p + 1 < result.ptr && *p == '0')
                ++p;
            for (; p < result.ptr; ++p)
                out += QLatin1Char(*p);
            break;
        } else {
            out += QLatin1Char(*p);
        }
    }
}

// Parses the mask again on every call.
QString formatFloat(QStringView mask, double value, const FormatSettings& settings)
{
    return Mask(mask).format(value, settings);
}

} // namespace report
