/*
 * Registers SQLite scalar functions that behave like Oracle built-ins, for statements written
 * against Oracle and run on SQLite. Every registered function runs through guarded, which turns a
 * thrown OracleError into SQLite's result error text, and each gets the Session as user data for
 * USER and the sequence functions. The helpers share Oracle's rules: empty text counts as NULL on
 * input (isNull) and on output (resultText), dates travel as "yyyy-MM-dd HH:mm:ss" text in UTC,
 * and whole numbers come back as integers. Registration also makes LIKE case-sensitive and turns
 * off double-quoted string literals on the connection.
 */
#include "hostdb/OracleFunctions.h"

#include "hostdb/OracleDateFormat.h"
#include "hostdb/OracleError.h"
#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace hostdb {

namespace {

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

// Every function runs inside this guard: an OracleError becomes the function's error text
// ("ORA-nnnnn: ...", which hostdb::raise turns back into the same OracleError).
template <Function F> void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    try {
        F(ctx, argc, argv);
    } catch (const OracleError& e) {
        // An exception must not unwind through SQLite's C frames, so every throw stops here; the
        // -1 length has SQLite read the message up to its terminating NUL.
        sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
    } catch (const std::exception& e) {
        // Other standard exceptions keep their own what() text, with no ORA code in front.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

bool isNull(sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    // Oracle has no empty string, so a zero-byte text value counts as NULL as well; a zero-length
    // BLOB does not.
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

bool isNumber(sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

QString rawText(sqlite3_value* v)
{
    // The byte count bounds the read, so the text needs no terminator and may hold embedded NULs.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// A number as Oracle writes it without a format: no trailing zeros, no leading zero before
// the decimal point (0.5 is ".5").
QString numberText(double d)
{
    // Whole values below 1e15 go through qint64 and print exactly, with no decimal part.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints "0.3" here, which then
    // becomes ".3".
    QString s = QString::number(d, 'g', 15);
    // Exponent form stays as it is apart from case: 1.5e-07 becomes "1.5E-07".
    if (s.contains(u'e'))
        return s.toUpper();
    // For a negative value the zero after the sign goes: -0.25 becomes "-.25".
    if (s.startsWith(QLatin1StringView("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1StringView("-0.")))
        s.remove(1, 1);
    return s;
}

// The text Oracle would use for a value in a text context.
QString textOf(sqlite3_value* v)
{
    // Integers keep their full 64-bit value, floats take Oracle's plain number form, NULL is
    // empty, and text or blob bytes are read as UTF-8.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    case SQLITE_NULL:
        return QString();
    default:
        return rawText(v);
    }
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(ctx); // Oracle: empty text is NULL
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which it needs because utf8 is freed when this
    // function returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A number argument: numbers as they are, text converted as Oracle does implicitly.
double numberOf(sqlite3_value* v)
{
    if (isNumber(v))
        return sqlite3_value_double(v);
    bool ok = false;
    const double d = rawText(v).trimmed().toDouble(&ok);
    if (!ok)
        throw OracleError(1722, QStringLiteral("invalid number"));
    return d;
}

void resultNumber(sqlite3_context* ctx, double d)
{
    // Whole results under 9e15 stay exact in a double and go back as SQLite integers, so
    // TRUNC(7.9) yields 7 and not 7.0; fractional or larger values stay doubles.
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, qint64(d));
    else
        sqlite3_result_double(ctx, d);
}

// A stored date ("YYYY-MM-DD HH:MM:SS", or the date alone), or an invalid QDateTime.
QDateTime dateOf(sqlite3_value* v)
{
    // Only text can hold a date; numbers and blobs give an invalid QDateTime, which callers take
    // to mean "not a date".
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return {};
    const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    if (sqlvalue::looksLikeDateTime(s, n)) {
        QDateTime dt =
            QDateTime::fromString(QString::fromLatin1(s, n), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // setTimeSpec relabels the parsed fields as UTC without shifting them, so the clock time
        // read is the clock time kept.
        dt.setTimeSpec(Qt::UTC);
        return dt;
    }
    // A date alone, ten bytes with '-' at offsets 4 and 7, gets midnight; an impossible one such
    // as month 13 fails isValid and falls through as not a date.
    if (n == 10 && s[4] == '-' && s[7] == '-') {
        const QDate d = QDate::fromString(QString::fromLatin1(s, n), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0), Qt::UTC);
    }
    return {};
}

QString storedDate(const QDateTime& dt)
{
    // TO_DATE and TRUNC return dates in this form, which dateOf's full pattern reads back.
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Session* sessionOf(sqlite3_context* ctx)
{
    // The pointer passed to sqlite3_create_function_v2 in add; it may be null, which user, nextval
    // and currval check.
    return static_cast<Session*>(sqlite3_user_data(ctx));
}

// NVL(a, b): b when a is NULL.
void nvl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The chosen argument keeps its own type, so NVL(NULL, 5) stays an integer; empty text as the
    // first argument also selects b.
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

bool decodeEqual(sqlite3_value* a, sqlite3_value* b)
{
    const bool nullA = isNull(a), nullB = isNull(b);
    if (nullA || nullB)
        return nullA && nullB; // DECODE, unlike =, takes two NULLs as equal
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    // Two integers compare exactly, with no loss through double above 2^53.
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    // Against a number, text is read as a number, so '007' equals 7; text that does not parse
    // never matches and raises no error.
    if (isNumber(a) || isNumber(b)) {
        bool okA = true, okB = true;
        const double x = isNumber(a) ? sqlite3_value_double(a) : rawText(a).trimmed().toDouble(&okA);
        const double y = isNumber(b) ? sqlite3_value_double(b) : rawText(b).trimmed().toDouble(&okB);
        return okA && okB && x == y;
    }
    // Otherwise the bytes are compared, text as UTF-8 and blobs raw, so case and trailing spaces
    // both count.
    const int n = sqlite3_value_bytes(a);
    if (n != sqlite3_value_bytes(b))
        return false;
    const void* pa =
        ta == SQLITE_BLOB ? sqlite3_value_blob(a) : static_cast<const void*>(sqlite3_value_text(a));
    const void* pb =
        tb == SQLITE_BLOB ? sqlite3_value_blob(b) : static_cast<const void*>(sqlite3_value_text(b));
    return std::memcmp(pa, pb, size_t(n)) == 0;
}

// DECODE(expr, search1, result1, ..., [default])
void decode(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // With fewer than three arguments there is no search/result pair.
    if (argc < 3)
        throw OracleError(938, QStringLiteral("not enough arguments for function"));
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeEqual(argv[0], argv[i])) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    // i stops on the first search with no result after it. DECODE(x, 1, 'a', 2, 'b', 'z') has argc
    // 6: i tries 1 and 3, stops at 5, and argv[5] 'z' is the default; with argc 5, i stops at 5 =
    // argc and the result is NULL.
    if (i < argc)
        sqlite3_result_value(ctx, argv[i]);
    else
        sqlite3_result_null(ctx);
}

QDateTime parseDate(const QString& text, const QString& format)
{
    // The current time supplies the fields that the text leaves out.
    const QDateTime now = serverNow();
    if (!format.isEmpty())
        return OracleDateFormat::parse(text, format, now);
    // Without a format: the session's date format, day first, the time optional; or ISO.
    if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-')
        return OracleDateFormat::parse(text, QStringLiteral("YYYY-MM-DD HH24:MI:SS"), now);
    return OracleDateFormat::parse(text, QStringLiteral("DD/MM/YYYY HH24:MI:SS"), now);
}

// TO_DATE(text[, format]) as the stored date text.
void toDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // A NULL text or format gives NULL, as in Oracle.
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    // A value that already is a date (a bound date-time) stays that date.
    const QDateTime stored = dateOf(argv[0]);
    // Only the full 19-byte stored form passes through unchanged; a date without its time still
    // goes through parseDate.
    if (stored.isValid() && sqlite3_value_bytes(argv[0]) == 19) {
        resultText(ctx, storedDate(stored));
        return;
    }
    // A number is first written as text through textOf, then parsed like any text.
    resultText(ctx, storedDate(parseDate(textOf(argv[0]), argc > 1 ? rawText(argv[1]) : QString())));
}

// A number through an Oracle number format (9, 0, '.', 'D', ',', 'G', FM).
QString formatNumber(double value, const QString& format)
{
    // Without FM the result is padded on the left to the format's full width; FM trims all padding
    // and the sign space.
    QString fmt = format.toUpper();
    bool fill = true;
    if (fmt.startsWith(QLatin1StringView("FM"))) {
        fill = false;
        fmt.remove(0, 2);
    }
    // The decimal point is '.' if present, else 'D'; either way it is written as '.'.
    const qsizetype point = [&] {
        const qsizetype p = fmt.indexOf(u'.');
        return p >= 0 ? p : fmt.indexOf(u'D');
    }();
    const QString intPart = point >= 0 ? fmt.left(point) : fmt;
    const QString decPart = point >= 0 ? fmt.mid(point + 1) : QString();
    for (QChar c : intPart) {
        if (c != u'9' && c != u'0' && c != u',' && c != u'G')
            throw OracleError(1481, QStringLiteral("invalid number format model"));
    }
    for (QChar c : decPart) {
        if (c != u'9' && c != u'0')
            throw OracleError(1481, QStringLiteral("invalid number format model"));
    }
    // The value is rounded, not cut, to as many decimals as the format has digits after its point.
    const int decimals = int(decPart.size());
    const QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString whole = digits.section(u'.', 0, 0);
    QString fraction = decimals > 0 ? digits.section(u'.', 1, 1) : QString();
    const qsizetype intSlots = intPart.count(u'9') + intPart.count(u'0');
    // A zero integer part takes no slot: 0.5 with '9.99' gives whole "", fraction "50", out "
    // .50", right-justified to width 5 as "  .50".
    if (whole == QLatin1StringView("0"))
        whole.clear();
    // Too many integer digits for the slots fill the field with '#': 1234 with '99' gives "###",
    // two slots plus one.
    if (whole.size() > intSlots)
        return QString(intSlots + decimals + (decimals > 0 ? 2 : 1), u'#');
    // Digits are laid into the integer slots from the right; a 0 forces leading zeros from its place.
    const qsizetype firstZero = intPart.indexOf(u'0');
    QString out;
    qsizetype digitIndex = whole.size() - 1;
    bool started = false;
    // Trace 1234 with '9,999': the digits 4, 3 and 2 fill the slots from the right, the comma is
    // kept because digit 1 remains, then 1 fills the first slot, giving "1,234". With '0,000', 5
    // gives "0,005".
    for (qsizetype i = intPart.size() - 1; i >= 0; --i) {
        const QChar c = intPart.at(i);
        if (c == u',' || c == u'G') {
            // A separator is written only when digits remain to its left, or when zeros from a 0
            // in the format will fill them.
            if (digitIndex >= 0 || (firstZero >= 0 && i > firstZero))
                out.prepend(u',');
            continue;
        }
        if (digitIndex >= 0) {
            out.prepend(whole.at(digitIndex--));
            started = true;
        } else if (firstZero >= 0 && i >= firstZero) {
            out.prepend(u'0');
            started = true;
        }
    }
    // A zero value with no decimals would otherwise print nothing; 0 with '999' prints "0".
    if (!started && decimals == 0)
        out = QStringLiteral("0");
    if (decimals > 0)
        out += u'.' + fraction;
    // The sign position holds '-' or a space.
    out.prepend(value < 0 ? u'-' : u' ');
    if (!fill)
        return out.trimmed();
    // Width is every character of the integer part, the point and its decimals, plus the sign
    // position.
    const qsizetype width = intPart.size() + (point >= 0 ? decimals + 1 : 0) + 1;
    return out.rightJustified(width, u' ');
}

// TO_CHAR(date | number | text[, format])
void toChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString format = argc > 1 ? rawText(argv[1]) : QString();
    const QDateTime date = dateOf(argv[0]);
    // Any value dateOf reads as a date is written as a date, by default as DD/MM/YYYY.
    if (date.isValid()) {
        resultText(ctx,
                   OracleDateFormat::format(date, format.isEmpty() ? QStringLiteral("DD/MM/YYYY") : format));
        return;
    }
    // Without a format, a non-date value comes back as its plain Oracle text; with one it must
    // read as a number, or ORA-01722 is raised.
    if (format.isEmpty()) {
        resultText(ctx, textOf(argv[0]));
        return;
    }
    resultText(ctx, formatNumber(numberOf(argv[0]), format));
}

// TRUNC(date[, unit]) or TRUNC(number[, digits])
void trunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDateTime date = dateOf(argv[0]);
    if (date.isValid()) {
        // An empty unit is passed on as is, and the header gives DD as the default.
        resultText(ctx,
                   storedDate(OracleDateFormat::truncate(date, argc > 1 ? rawText(argv[1]) : QString())));
        return;
    }
    // The int cast cuts toward zero, so TRUNC(x, 1.9) keeps one decimal.
    const int digits = argc > 1 ? int(numberOf(argv[1])) : 0;
    // An integer cut to zero or more decimals is already whole and returned as is. Negative digits
    // still scale: TRUNC(1234, -2) gives scaled 12.34, cut to 12, divided by 0.01, so 1200.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && digits >= 0) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const double value = numberOf(argv[0]);
    const double scale = std::pow(10.0, digits);
    double scaled = value * scale;
    // 1.13 * 100 is 112.99999999999999: a value that close to a whole number is that number.
    const double nearest = std::round(scaled);
    // The tolerance is relative, 1e-9 of the magnitude and never below 1e-9, so TRUNC(1.13, 2)
    // gives 1.13 and not 1.12.
    if (std::fabs(scaled - nearest) < 1e-9 * std::max(1.0, std::fabs(scaled)))
        scaled = nearest;
    // resultNumber hands back a whole result as an integer.
    resultNumber(ctx, std::trunc(scaled) / scale);
}

QList<uint> characters(sqlite3_value* v)
{
    // Working on UCS-4 code points counts a character outside the BMP as one, where QString's
    // UTF-16 would count two.
    return textOf(v).toUcs4();
}

QString fromCharacters(const QList<uint>& chars, qsizetype from, qsizetype count)
{
    const QList<uint> part = chars.mid(from, count);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size());
}

// SUBSTR(text, position[, length]) on characters: position 0 counts as 1, a negative one
// counts from the end; nothing left is NULL.
void substr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // A NULL in any argument makes the result NULL.
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const QList<uint> chars = characters(argv[0]);
    const qsizetype n = chars.size();
    // The position is cut toward zero. SUBSTR('ABCDE', -2): n is 5, pos becomes 5 - 2 + 1 = 4,
    // count is 2, result "DE".
    qsizetype pos = qsizetype(std::trunc(numberOf(argv[1])));
    if (pos == 0)
        pos = 1;
    else if (pos < 0)
        pos = n + pos + 1;
    // A start before the first or after the last character leaves nothing, which is NULL; -6 on
    // five characters gives pos 0 here.
    if (pos < 1 || pos > n) {
        sqlite3_result_null(ctx);
        return;
    }
    qsizetype count = n - pos + 1;
    if (argc > 2) {
        const double length = std::trunc(numberOf(argv[2]));
        // A length under 1 after truncation (0.5, 0 or negative) gives NULL.
        if (length < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        // The minimum is taken in double, so a huge length is capped at the characters left before
        // it becomes a qsizetype.
        count = qsizetype(std::min<double>(length, double(count)));
    }
    resultText(ctx, fromCharacters(chars, pos - 1, count));
}

// INSTR(text, search[, position[, occurrence]]): 1-based character position, 0 when absent.
void instr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const QList<uint> text = characters(argv[0]);
    const QList<uint> search = characters(argv[1]);
    const qsizetype start = argc > 2 ? qsizetype(std::trunc(numberOf(argv[2]))) : 1;
    const qsizetype occurrence = argc > 3 ? qsizetype(std::trunc(numberOf(argv[3]))) : 1;
    // An occurrence below 1 raises ORA-01428 and names the value.
    if (occurrence < 1)
        throw OracleError(1428, QStringLiteral("argument '%1' is out of range").arg(occurrence));
    // Start 0 always finds nothing.
    if (start == 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const qsizetype n = text.size(), m = search.size();
    // Callers bound i so that i + m never passes n and the comparison stays inside text.
    auto matchesAt = [&](qsizetype i) { return std::equal(search.begin(), search.end(), text.begin() + i); };
    qsizetype found = 0;
    if (start > 0) {
        // Matches may overlap: INSTR('AAA', 'AA', 1, 2) matches at 0 and at 1 and returns 2.
        for (qsizetype i = start - 1; i + m <= n; ++i) {
            if (matchesAt(i) && ++found == occurrence) {
                sqlite3_result_int64(ctx, i + 1);
                return;
            }
        }
    } else {
        // A negative start scans backwards from character n + start, 0-based with -1 the last,
        // capped where the search still fits. INSTR('ABCAB', 'AB', -1): n 5, m 2, i starts at
        // min(4, 3) = 3, matches there and returns 4.
        for (qsizetype i = std::min(n + start, n - m); i >= 0; --i) {
            if (matchesAt(i) && ++found == occurrence) {
                sqlite3_result_int64(ctx, i + 1);
                return;
            }
        }
    }
    sqlite3_result_int(ctx, 0);
}

void upper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // QString's case mapping covers non-ASCII letters, unlike SQLite's built-in UPPER and LOWER.
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textOf(argv[0]).toUpper());
}

void lower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textOf(argv[0]).toLower());
}

void toNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Integers pass through; anything else goes through numberOf, so '12.0' becomes the integer 12
    // and bad text raises ORA-01722.
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        sqlite3_result_value(ctx, argv[0]);
    else
        resultNumber(ctx, numberOf(argv[0]));
}

// The || operator: NULL counts as empty text; an empty result is NULL.
void concat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // textOf gives NULL as empty text, so 'A' || NULL is 'A' and NULL || NULL is NULL through
    // resultText.
    QString out;
    for (int i = 0; i < argc; ++i)
        out += textOf(argv[i]);
    resultText(ctx, out);
}

void sysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    // Registered as non-deterministic, so each call reads the clock afresh.
    resultText(ctx, sqlvalue::dateTimeText(serverNow()));
}

void user(sqlite3_context* ctx, int, sqlite3_value**)
{
    const Session* session = sessionOf(ctx);
    // With no session the empty text comes back as NULL.
    resultText(ctx, session ? session->user : QString());
}

void nextval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Session* session = sessionOf(ctx);
    // The name is upper-cased, so seq and SEQ are one sequence both here and in currentValues.
    const QString name = textOf(argv[0]).toUpper();
    if (!session || !session->nextValue)
        throw OracleError(2289, QStringLiteral("sequence %1 does not exist").arg(name));
    const qint64 value = session->nextValue(name);
    // Each NEXTVAL becomes the session's CURRVAL for that name; CURRVAL before any NEXTVAL raises
    // ORA-08002.
    session->currentValues.insert(name, value);
    sqlite3_result_int64(ctx, value);
}

void currval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const Session* session = sessionOf(ctx);
    const QString name = textOf(argv[0]).toUpper();
    const auto it =
        session ? session->currentValues.constFind(name) : QHash<QString, qint64>::const_iterator();
    if (!session || it == session->currentValues.cend())
        throw OracleError(8002,
                          QStringLiteral("sequence %1.CURRVAL is not yet defined in this session").arg(name));
    sqlite3_result_int64(ctx, it.value());
}

void add(sqlite3* db, const char* name, int args, bool deterministic, Function f, Session* session)
{
    // SQLITE_DETERMINISTIC lets SQLite reuse a call with constant arguments, so the clock, user
    // and sequence functions are registered with false.
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    // No destructor is given, so SQLite never frees session; it has to outlive every statement on
    // db that calls these functions.
    const int rc = sqlite3_create_function_v2(db, name, args, flags, session, f, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raise(db, rc);
}

} // namespace

void registerOracleFunctions(sqlite3* db, Session* session)
{
    // Each name is registered per argument count; -1 takes any count, which DECODE checks and
    // ORA_CONCAT uses as it comes.
    add(db, "NVL", 2, true, guarded<nvl>, session);
    add(db, "DECODE", -1, true, guarded<decode>, session);
    // TO_DATE, TO_CHAR and TRUNC take one or two arguments; any other count matches no
    // registration and SQLite refuses the call.
    for (int n : {1, 2}) {
        add(db, "TO_DATE", n, true, guarded<toDate>, session);
        add(db, "TO_CHAR", n, true, guarded<toChar>, session);
        add(db, "TRUNC", n, true, guarded<trunc>, session);
    }
    // Same names and argument counts as SQLite's own functions: these replace them.
    add(db, "SUBSTR", 2, true, guarded<substr>, session);
    add(db, "SUBSTR", 3, true, guarded<substr>, session);
    for (int n : {2, 3, 4})
        add(db, "INSTR", n, true, guarded<instr>, session);
    add(db, "UPPER", 1, true, guarded<upper>, session);
    add(db, "LOWER", 1, true, guarded<lower>, session);
    add(db, "TO_NUMBER", 1, true, guarded<toNumber>, session);
    add(db, "ORA_CONCAT", -1, true, guarded<concat>, session);
    add(db, "ORA_SYSDATE", 0, false, guarded<sysdate>, session);
    add(db, "ORA_USER", 0, false, guarded<user>, session);
    add(db, "ORA_NEXTVAL", 1, false, guarded<nextval>, session);
    add(db, "ORA_CURRVAL", 1, false, guarded<currval>, session);

    // Oracle's LIKE tells capitals apart, and a double-quoted name is never a string literal.
    execute(db, QStringLiteral("PRAGMA case_sensitive_like = ON"));
    // 0 turns double-quoted string literals off for DML and for DDL; the null int pointer skips
    // reading the setting back.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int*>(nullptr));
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, static_cast<int*>(nullptr));
}

} // namespace hostdb
