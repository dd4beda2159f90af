/*
 * Steps over string literals, quoted identifiers, Oracle's alternative quoting and comments, so
 * that the statement scanners see only SQL. skipQuotedOrComment looks at the character at i and
 * the one after it, picks the kind of run, and hands quoted runs to skipQuoted or
 * skipAlternativeQuote. A run with no end stops at the end of the text.
 */
#include "SqlScan.h"

namespace db {

namespace {

// Index just past a quoted run that starts at `start` (the opening quote).
qsizetype skipQuoted(const QString& sql, qsizetype start, QChar quote)
{
    // Scanning starts just past the opening quote.
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            // A doubled quote, as in 'it''s', is stepped over as a pair and does not end the run.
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
    // start is the q, start + 1 its quote, and start + 2 the opening delimiter.
    const qsizetype open = start + 2;
    if (open >= sql.size())
        return sql.size();
    // The four brackets close with their partner; any other delimiter, such as q'!...!', closes
    // with itself.
    QChar close = sql[open];
    if (close == QLatin1Char('['))
        close = QLatin1Char(']');
    else if (close == QLatin1Char('{'))
        close = QLatin1Char('}');
    else if (close == QLatin1Char('<'))
        close = QLatin1Char('>');
    else if (close == QLatin1Char('('))
        close = QLatin1Char(')');
    // The loop stops one short of the end, because the closing delimiter must be followed by a
    // quote.
    for (qsizetype i = open + 1; i + 1 < sql.size(); ++i) {
        if (sql[i] == close && sql[i + 1] == QLatin1Char('\''))
            return i + 2;
    }
    return sql.size();
}

} // namespace

bool isSqlNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

qsizetype skipQuotedOrComment(const QString& sql, qsizetype i, SqlSkipped* what)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    // At the last character, next is a null QChar, so none of the two-character openers can match.
    const QChar next = i + 1 < n ? sql[i + 1] : QChar();
    qsizetype past = i;
    SqlSkipped kind = SqlSkipped::Nothing;
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        past = skipQuoted(sql, i, c);
        kind = SqlSkipped::Quoted;
    } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') &&
               (i == 0 || !isSqlNameChar(sql[i - 1]))) {
        past = skipAlternativeQuote(sql, i);
        kind = SqlSkipped::Quoted;
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        // A line comment takes its newline with it; without a newline it runs to the end of the
        // text.
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
        past = end < 0 ? n : end + 1;
        kind = SqlSkipped::Comment;
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
        past = end < 0 ? n : end + 2;
        kind = SqlSkipped::Comment;
    }
    if (what)
        *what = kind;
    return past;
}

} // namespace db
