#pragma once

#include "platform/report/FormatSettings.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace report {

// A number mask in the FormatFloat notation used throughout the system, parsed once and applied
// to any number of values.
//
// Specifiers of a section:
//   0      digit placeholder, always printed (leading and trailing zeros are kept);
//   #      digit placeholder, printed only when significant;
//   .      the decimal point (the first one of a section; later ones are ignored);
//   ,      anywhere in a section: group the integer part in thousands;
//   '..' or ".."  quoted literal text;
//   ;      separates up to three sections: positive;negative;zero.
// Every other character is literal text printed where it stands, for example "Total:,0" gives
// "Total:1.234". Integer digits beyond the placeholders are printed at the first one.
//
// Values are rounded half away from zero to the decimals of the mask, from their 15 significant
// digits (so 2.675 with "0.00" gives "2,68"). A negative value formatted by the positive section
// gets a minus sign before its first digit; a negative section prints the absolute value as it
// stands. A value that rounds to zero uses the zero section when there is one, and never shows a
// minus sign. An empty section falls back to the positive one. An empty mask gives the shortest
// plain text (15 significant digits, no grouping, "1E20" for very large values). Values of 1E18 and
// beyond, infinities and NaN ("INF", "-INF", "NAN") are printed as by the empty mask.
// Separators come from FormatSettings (by default "." for thousands and "," for decimals).
// The scientific notation specifiers are not supported; "E" is literal text.
class Mask final
{
public:
    Mask() = default;
    explicit Mask(QStringView pattern);

    const QString& pattern() const { return m_pattern; }
    bool isEmpty() const { return m_pattern.isEmpty(); }

    QString format(double value, const FormatSettings& settings = FormatSettings::current()) const;
    // Appends to out, so that a caller can reuse one buffer for many values.
    void appendTo(QString& out, double value,
                  const FormatSettings& settings = FormatSettings::current()) const;

    // The empty mask's text of a value.
    static void appendPlain(QString& out, double value, const FormatSettings& settings);

private:
    enum class TokenKind
    {
        Literal,
        Zero,
        Hash,
        DecimalPoint
    };
    struct Token
    {
        TokenKind kind;
        QString text; // literal text only
    };
    struct Section
    {
        std::vector<Token> tokens;
        bool thousands = false;
        int integerPlaceholders = 0;
        int minimumIntegerDigits = 0;
        int decimals = 0;
        int minimumDecimals = 0;
        bool hasPlaceholders = false;
    };

    static Section parseSection(QStringView text);
    static void appendSection(QString& out, const Section& section, const char* integerDigits,
                              int integerCount, const char* fraction, int fractionCount, bool minus,
                              const FormatSettings& settings);

    QString m_pattern;
    std::vector<Section> m_sections;
    std::vector<bool> m_emptySections;
};

// One-shot form of Mask: formatFloat(",0.000", 1234.5) == "1.234,500".
QString formatFloat(QStringView mask, double value,
                    const FormatSettings& settings = FormatSettings::current());

} // namespace report
