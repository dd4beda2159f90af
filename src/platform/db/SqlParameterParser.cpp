#include "SqlParameterParser.h"

#include <QHash>

namespace db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Index just past a quoted run that starts at `start` (the opening quote); a doubled quote
// inside stands for itself. An unterminated run ends the text.
qsizetype skipQuoted(const QString& sql, qsizetype start, QChar quote)
{
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

// Oracle's alternative quoting q'[...]', q'{...}', q'<...>', q'(...)' or q'X...X'.
qsizetype skipAlternativeQuote(const QString& sql, qsizetype start)
{
    const qsizetype open = start + 2;
    if (open >= sql.size())
        return sql.size();
    QChar close = sql[open];
    if (close == QLatin1Char('['))
        close = QLatin1Char(']');
    else if (close == QLatin1Char('{'))
        close = QLatin1Char('}');
    else if (close == QLatin1Char('<'))
        close = QLatin1Char('>');
    else if (close == QLatin1Char('('))
        close = QLatin1Char(')');
    for (qsizetype i = open + 1; i + 1 < sql.size(); ++i) {
        if (sql[i] == close && sql[i + 1] == QLatin1Char('\''))
            return i + 2;
    }
    return sql.size();
}

QList<ParameterOccurrence> parse(const QString& sql)
{
    QList<ParameterOccurrence> result;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'')) {
            i = skipQuoted(sql, i, c);
        } else if (c == QLatin1Char('"')) {
            i = skipQuoted(sql, i, c);
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') &&
                   (i == 0 || !isNameChar(sql[i - 1]))) {
            i = skipAlternativeQuote(sql, i);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && isNameChar(next)) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql[end]))
                ++end;
            result.append({sql.mid(i + 1, end - i - 1), i});
            i = end;
        } else if (isNameChar(c)) {
            // A whole word at once, so that "q" inside an identifier never starts a quote.
            while (i < n && isNameChar(sql[i]))
                ++i;
        } else {
            ++i; // ":=" falls here: the colon is not followed by a name character
        }
    }
    return result;
}

} // namespace

// Screens set the same few statements again and again (a dataset's text rewritten before each
// open): each thread remembers what it found in the texts it read last.
QList<ParameterOccurrence> parseParameters(const QString& sql)
{
    constexpr qsizetype Remembered = 256;
    thread_local QHash<QString, QList<ParameterOccurrence>> found;
    const auto it = found.constFind(sql);
    if (it != found.cend())
        return it.value();
    QList<ParameterOccurrence> result = parse(sql);
    if (found.size() >= Remembered)
        found.clear();
    found.insert(sql, result);
    return result;
}

} // namespace db
