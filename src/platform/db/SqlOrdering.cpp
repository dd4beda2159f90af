/*
 * Rewrites a statement so its outermost ORDER BY runs the other way. The text is first cut into
 * tokens, each tagged with its kind and its parenthesis depth. The rewrite then works on those
 * tokens: it finds the clause, splits its keys at the commas outside parentheses, and records one
 * edit per direction word or NULLS word to flip. Finally it applies the edits to a copy of the
 * text, starting from the end.
 */
#include "SqlOrdering.h"

#include "SqlScan.h"

#include <QList>

#include <algorithm>

namespace db {

namespace {

enum class Kind
{
    Word,   // a name or keyword, unquoted
    Quoted, // a string literal or a quoted identifier
    Open,
    Close,
    Comma,
    Other
};

struct Token
{
    Kind kind;
    qsizetype start;
    qsizetype end;
    // An opening parenthesis takes the depth outside it, and so does its closing one. So for f(x)
    // the parentheses are at 0 and x is at 1.
    int depth; // parentheses around it
};

// The statement's tokens; comments and blanks are left out.
QList<Token> tokens(const QString& sql)
{
    QList<Token> result;
    const qsizetype n = sql.size();
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;
        SqlSkipped skipped = SqlSkipped::Nothing;
        // The skip is tried at every position, but its result is used only when it reports
        // something skipped. Comments are dropped; quoted text becomes a single token, so an ORDER
        // or a comma inside it never counts.
        const qsizetype past = skipQuotedOrComment(sql, i, &skipped);
        if (c.isSpace()) {
            ++i;
        } else if (skipped != SqlSkipped::Nothing) {
            i = past;
            if (skipped == SqlSkipped::Quoted)
                result.append({Kind::Quoted, start, i, depth});
        } else if (isSqlNameChar(c)) {
            while (i < n && isSqlNameChar(sql[i]))
                ++i;
            result.append({Kind::Word, start, i, depth});
        } else if (c == QLatin1Char('(')) {
            result.append({Kind::Open, start, ++i, depth++});
        } else if (c == QLatin1Char(')')) {
            // Clamped at zero, so a stray ')' cannot push later tokens to a negative depth.
            depth = std::max(0, depth - 1);
            result.append({Kind::Close, start, ++i, depth});
        } else if (c == QLatin1Char(',')) {
            result.append({Kind::Comma, start, ++i, depth});
        } else {
            result.append({Kind::Other, start, ++i, depth});
        }
    }
    return result;
}

bool isWord(const QString& sql, const Token& token, const char* word)
{
    return token.kind == Kind::Word && QStringView(sql)
                                               .mid(token.start, token.end - token.start)
                                               .compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

struct Edit
{
    qsizetype start;
    qsizetype end;
    QString text;
};

} // namespace

QString reversedOrdering(const QString& sql)
{
    const QList<Token> all = tokens(sql);
    qsizetype clause = -1; // index of the first key's token
    // Later matches overwrite earlier ones, so the last ORDER BY at depth 0 wins, as in a UNION's
    // trailing ORDER BY.
    for (qsizetype i = 0; i + 1 < all.size(); ++i) {
        if (all[i].depth == 0 && isWord(sql, all[i], "ORDER") && isWord(sql, all[i + 1], "BY"))
            clause = i + 2;
    }
    if (clause < 0 || clause >= all.size())
        return {};
    // The keys, split at the commas outside parentheses.
    QList<std::pair<qsizetype, qsizetype>> keys; // [first, last] token of each key
    qsizetype first = clause;
    for (qsizetype i = clause; i < all.size(); ++i) {
        const Token& token = all[i];
        if (token.depth > 0)
            continue;
        // These words at depth 0 after the keys mean a clause the rewrite cannot carry, so it
        // gives up rather than emit a wrong statement.
        if (token.kind == Kind::Word &&
            (isWord(sql, token, "FOR") || isWord(sql, token, "OFFSET") || isWord(sql, token, "FETCH") ||
             isWord(sql, token, "LIMIT") || isWord(sql, token, "UNION") || isWord(sql, token, "INTERSECT") ||
             isWord(sql, token, "MINUS")))
            return {};
        if (token.kind == Kind::Other && sql[token.start] == QLatin1Char(';'))
            return {};
        if (token.kind == Kind::Comma) {
            // A comma right after ORDER BY or after another comma leaves an empty key.
            if (i == first)
                return {};
            keys.append({first, i - 1});
            first = i + 1;
        }
    }
    if (first >= all.size())
        return {};
    keys.append({first, all.size() - 1});

    QList<Edit> edits;
    for (const auto& [from, to] : std::as_const(keys)) {
        qsizetype last = to; // last token of the expression itself
        const Token* nulls = nullptr;
        // A key ending in NULLS FIRST or NULLS LAST has those two tokens set aside before the
        // ASC/DESC check. For example, "a DESC NULLS LAST" becomes "a ASC NULLS FIRST".
        if (last - 1 >= from && isWord(sql, all[last - 1], "NULLS") &&
            (isWord(sql, all[last], "FIRST") || isWord(sql, all[last], "LAST"))) {
            nulls = &all[last];
            last -= 2;
        }
        const Token* direction = nullptr;
        if (last >= from && (isWord(sql, all[last], "ASC") || isWord(sql, all[last], "DESC"))) {
            direction = &all[last];
            --last;
        }
        // A key with no expression left, such as a lone "DESC", cannot be reversed.
        if (last < from)
            return {};
        if (nulls)
            edits.append({nulls->start, nulls->end,
                          isWord(sql, *nulls, "FIRST") ? QStringLiteral("LAST") : QStringLiteral("FIRST")});
        // With no direction given, ascending is assumed, so " DESC" is inserted after the
        // expression's last token: "ORDER BY a, b DESC" becomes "ORDER BY a DESC, b ASC".
        if (direction)
            edits.append({direction->start, direction->end,
                          isWord(sql, *direction, "DESC") ? QStringLiteral("ASC") : QStringLiteral("DESC")});
        else
            edits.append({all[last].end, all[last].end, QStringLiteral(" DESC")});
    }
    // The edits are applied from the highest offset down, so each replacement leaves the offsets
    // of the edits still waiting unchanged.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.start > b.start; });
    QString result = sql;
    for (const Edit& edit : std::as_const(edits))
        result.replace(edit.start, edit.end - edit.start, edit.text);
    return result;
}

} // namespace db
