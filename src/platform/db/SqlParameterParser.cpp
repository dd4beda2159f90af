#include "SqlParameterParser.h"

#include "SqlScan.h"

#include <QHash>

namespace db {

namespace {

QList<ParameterOccurrence> parse(const QString& sql)
{
    QList<ParameterOccurrence> result;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        const qsizetype past = skipQuotedOrComment(sql, i);
        if (past != i) {
            i = past;
        } else if (c == QLatin1Char(':') && isSqlNameChar(next)) {
            qsizetype end = i + 1;
            while (end < n && isSqlNameChar(sql[end]))
                ++end;
            result.append({sql.mid(i + 1, end - i - 1), i});
            i = end;
        } else if (isSqlNameChar(c)) {
            // A whole word at once, so that "q" inside an identifier never starts a quote.
            while (i < n && isSqlNameChar(sql[i]))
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
