/*
 * Handles Oracle-style date format pictures. compile turns a picture into a list of elements:
 * fields, separators, quoted text and FM toggles. parse walks that list against an input string,
 * and format walks it to render a QDateTime. truncate reads its unit string directly and does not
 * compile it. Failures throw OracleError with the matching ORA number, and every result is built
 * in UTC.
 */
#include "hostdb/OracleDateFormat.h"

#include "hostdb/OracleError.h"

#include <vector>

namespace hostdb {

namespace {

// Year2 and YearRR differ only when parsing. Fill is the FM toggle: format flips padding on it,
// and parse ignores it.
enum class Field
{
    Day,
    Month,
    Year4,
    Year2,
    YearRR,
    Hour24,
    Hour12,
    Minute,
    Second,
    Meridian,
    Separator,
    Text,
    Fill
};

struct Element
{
    Field field;
    QString text; // Separator and Text: the characters as written
};

[[noreturn]] void unknownFormat()
{
    throw OracleError(1821, QStringLiteral("date format not recognized"));
}

// Matching uses an uppercased copy, so the picture is case-insensitive. The first code in the
// table that prefixes the text wins, so longer codes sit before their prefixes: YYYY before YY,
// RRRR before RR, HH24 and HH12 before HH. For example, "HH24:MI" compiles to Hour24, Separator
// ":", Minute.
std::vector<Element> compile(QStringView format)
{
    static const struct
    {
        const char* code;
        Field field;
    } codes[] = {
        {"YYYY", Field::Year4},    {"RRRR", Field::Year4},  {"SYYYY", Field::Year4},
        {"HH24", Field::Hour24},   {"HH12", Field::Hour12}, {"A.M.", Field::Meridian},
        {"P.M.", Field::Meridian}, {"YY", Field::Year2},    {"RR", Field::YearRR},
        {"HH", Field::Hour12},     {"MI", Field::Minute},   {"MM", Field::Month},
        {"SS", Field::Second},     {"DD", Field::Day},      {"AM", Field::Meridian},
        {"PM", Field::Meridian},   {"FM", Field::Fill},
    };
    const QString upper = format.toString().toUpper();
    std::vector<Element> elements;
    qsizetype i = 0;
    while (i < upper.size()) {
        const QChar c = upper.at(i);
        // A quoted run becomes one Text element, taken from the original picture so its case is
        // kept. A quote with no closing quote throws 1821.
        if (c == u'"') {
            const qsizetype end = upper.indexOf(u'"', i + 1);
            if (end < 0)
                unknownFormat();
            elements.push_back({Field::Text, format.sliced(i + 1, end - i - 1).toString()});
            i = end + 1;
            continue;
        }
        // Each non-alphanumeric character, a space included, becomes its own Separator element.
        if (!c.isLetterOrNumber()) {
            elements.push_back({Field::Separator, QString(c)});
            ++i;
            continue;
        }
        bool matched = false;
        for (const auto& code : codes) {
            const QLatin1StringView text(code.code);
            if (QStringView(upper).sliced(i).startsWith(text)) {
                elements.push_back({code.field, {}});
                i += text.size();
                matched = true;
                break;
            }
        }
        // A letter or digit that starts no known code throws 1821. For example, "MON" fails
        // because no code begins with "MO".
        if (!matched)
            unknownFormat();
    }
    return elements;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QDateTime OracleDateFormat::parse(QStringView value, QStringView format, const QDateTime& now)
{
    const std::vector<Element> elements = compile(format);
    // These are the defaults for fields the picture lacks: year and month come from now, the day
    // is 1 and the time is midnight.
    int year = now.date().year(), month = now.date().month(), day = 1;
    int hour = 0, minute = 0, second = 0;
    bool twelveHour = false, pm = false;
    qsizetype pos = 0;
    const qsizetype size = value.size();
    // Skips leading spaces, then reads at most width digits and returns the value and the count of
    // digits read. For example, "7/3" with DD yields (7, 1). If no digit is found, it throws 1858.
    auto number = [&](int width) {
        while (pos < size && value[pos] == u' ')
            ++pos;
        int result = 0;
        int digits = 0;
        while (pos < size && digits < width && isDigit(value[pos])) {
            result = result * 10 + (value[pos].unicode() - u'0');
            ++pos;
            ++digits;
        }
        if (digits == 0)
            throw OracleError(
                1858, QStringLiteral("a non-numeric character was found where a numeric was expected"));
        return std::pair<int, int>(result, digits);
    };
    for (const Element& e : elements) {
        // Once the value is used up, any remaining elements keep their defaults. For example,
        // "2024-05-07" with "YYYY-MM-DD HH24:MI" parses to midnight.
        if (pos >= size)
            break;
        switch (e.field) {
        case Field::Separator:
            // Any run of separators in the value stands for the format's separator.
            while (pos < size && !value[pos].isLetterOrNumber())
                ++pos;
            break;
        case Field::Text:
            if (!value.sliced(pos).startsWith(e.text, Qt::CaseInsensitive))
                throw OracleError(1861, QStringLiteral("literal does not match format string"));
            pos += e.text.size();
            break;
        case Field::Fill:
            break;
        case Field::Day:
            day = number(2).first;
            if (day < 1 || day > 31)
                throw OracleError(1847,
                                  QStringLiteral("day of month must be between 1 and last day of month"));
            break;
        case Field::Month:
            month = number(2).first;
            if (month < 1 || month > 12)
                throw OracleError(1843, QStringLiteral("not a valid month"));
            break;
        case Field::Year4:
            year = number(4).first;
            break;
        case Field::Year2:
            // YY keeps the century of now. With now in 2024, "99" becomes 2099.
            year = now.date().year() / 100 * 100 + number(2).first;
            break;
        case Field::YearRR: {
            // A year of three or four digits is used as written. Two digits choose a century
            // around now with the 50 rule. With now in 2024, 99 becomes 1999 and 10 becomes 2010.
            // With now in 2075, 10 becomes 2110 and 80 becomes 2080.
            const auto [y, digits] = number(4);
            if (digits > 2) {
                year = y;
            } else {
                const int century = now.date().year() / 100 * 100;
                const bool nowLow = now.date().year() % 100 < 50;
                year = century + y + (y < 50 ? (nowLow ? 0 : 100) : (nowLow ? -100 : 0));
            }
            break;
        }
        case Field::Hour24:
            hour = number(2).first;
            if (hour > 23)
                throw OracleError(1850, QStringLiteral("hour must be between 0 and 23"));
            break;
        case Field::Hour12:
            hour = number(2).first;
            twelveHour = true;
            if (hour < 1 || hour > 12)
                throw OracleError(1849, QStringLiteral("hour must be between 1 and 12"));
            break;
        case Field::Minute:
            minute = number(2).first;
            if (minute > 59)
                throw OracleError(1851, QStringLiteral("minutes must be between 0 and 59"));
            break;
        case Field::Second:
            second = number(2).first;
            if (second > 59)
                throw OracleError(1852, QStringLiteral("seconds must be between 0 and 59"));
            break;
        case Field::Meridian: {
            const QStringView rest = value.sliced(pos);
            // The marker in the value may be either form, whatever form the picture used. Only its
            // first letter sets pm.
            static const char* const marks[] = {"A.M.", "P.M.", "AM", "PM"};
            bool found = false;
            for (const char* m : marks) {
                if (rest.startsWith(QLatin1StringView(m), Qt::CaseInsensitive)) {
                    pm = m[0] == 'P';
                    pos += qsizetype(qstrlen(m));
                    found = true;
                    break;
                }
            }
            if (!found)
                throw OracleError(1855, QStringLiteral("AM/A.M. or PM/P.M. required"));
            break;
        }
        }
    }
    // Trailing whitespace is accepted. Any other leftover character throws 1830.
    while (pos < size && value[pos].isSpace())
        ++pos;
    if (pos < size)
        throw OracleError(1830,
                          QStringLiteral("date format picture ends before converting entire input string"));
    // A year of 0 can only come from a four-digit field such as "0000".
    if (year == 0)
        throw OracleError(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    if (twelveHour)
        hour = hour % 12 + (pm ? 12 : 0);
    // The day was only range-checked against 1..31, so QDate catches dates such as 31 April, or 29
    // February in a non-leap year, and 1839 is thrown.
    const QDate date(year, month, day);
    if (!date.isValid())
        throw OracleError(1839, QStringLiteral("date not valid for month specified"));
    return QDateTime(date, QTime(hour, minute, second), Qt::UTC);
}

QString OracleDateFormat::format(const QDateTime& value, QStringView format)
{
    const std::vector<Element> elements = compile(format);
    const QDate d = value.date();
    const QTime t = value.time();
    // Padding starts on, and each FM flips it for every later field. For example, "FMDD/MM" on 7
    // March gives "7/3", and "FMDD/FMMM" gives "7/03".
    bool fill = true;
    QString out;
    auto put = [&](int n, int width) {
        out += fill ? QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')) : QString::number(n);
    };
    for (const Element& e : elements) {
        switch (e.field) {
        case Field::Separator:
        case Field::Text:
            out += e.text;
            break;
        case Field::Fill:
            fill = !fill;
            break;
        case Field::Day:
            put(d.day(), 2);
            break;
        case Field::Month:
            put(d.month(), 2);
            break;
        case Field::Year4:
            put(d.year(), 4);
            break;
        case Field::Year2:
        case Field::YearRR:
            // Both two-digit codes print the last two digits of the year, so 2005 gives "05" when
            // padded.
            put(d.year() % 100, 2);
            break;
        case Field::Hour24:
            put(t.hour(), 2);
            break;
        case Field::Hour12:
            // Hours 0 and 12 both print as 12, and 13 prints as 01.
            put(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2);
            break;
        case Field::Minute:
            put(t.minute(), 2);
            break;
        case Field::Second:
            put(t.second(), 2);
            break;
        case Field::Meridian:
            // AM or PM is always written without periods, even when the picture used A.M. or P.M.
            out += t.hour() < 12 ? QLatin1StringView("AM") : QLatin1StringView("PM");
            break;
        }
    }
    return out;
}

QDateTime OracleDateFormat::truncate(const QDateTime& value, QStringView unit)
{
    // The unit is trimmed and uppercased before matching, and an empty unit truncates to the day.
    // For example, 2024-05-07 13:45 with "mm" gives 2024-05-01 00:00. Any unit not listed throws
    // 1821.
    const QString u = unit.toString().trimmed().toUpper();
    const QDate d = value.date();
    const QTime t = value.time();
    if (u.isEmpty() || u == QLatin1StringView("DD") || u == QLatin1StringView("DDD") ||
        u == QLatin1StringView("J"))
        return QDateTime(d, QTime(0, 0), Qt::UTC);
    if (u == QLatin1StringView("MM") || u == QLatin1StringView("MON") || u == QLatin1StringView("MONTH") ||
        u == QLatin1StringView("RM"))
        return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0), Qt::UTC);
    if (u == QLatin1StringView("YYYY") || u == QLatin1StringView("YEAR") || u == QLatin1StringView("YYY") ||
        u == QLatin1StringView("YY") || u == QLatin1StringView("Y") || u == QLatin1StringView("SYYYY") ||
        u == QLatin1StringView("RRRR") || u == QLatin1StringView("RR"))
        return QDateTime(QDate(d.year(), 1, 1), QTime(0, 0), Qt::UTC);
    if (u == QLatin1StringView("HH") || u == QLatin1StringView("HH24") || u == QLatin1StringView("HH12"))
        return QDateTime(d, QTime(t.hour(), 0), Qt::UTC);
    if (u == QLatin1StringView("MI"))
        return QDateTime(d, QTime(t.hour(), t.minute()), Qt::UTC);
    unknownFormat();
}

} // namespace hostdb
