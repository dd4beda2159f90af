/*
 * Infers the result-column types of a SELECT statement from its token list, giving one QMetaType
 * id per select-list item, or 0 where the expression does not show a type. Reader keeps the
 * significant tokens and works by index over them. columns splits the outer select list at depth-0
 * commas up to FROM and strips each item's alias. It then types each item with item, which checks
 * for concatenation or arithmetic and otherwise asks operand about the first token. operand knows
 * literals, signs, parentheses, CASE and a fixed set of function names, and uses close and
 * arguments to find calls whose type follows their arguments.
 */
#include "hostdb/ColumnTypes.h"

#include <QMetaType>
#include <QSet>

namespace hostdb {

namespace {

using Type = Token::Type;
// These ids are what the public entry returns per column; 0 stands for an unknown type.
constexpr int Number = QMetaType::Double;
constexpr int Text = QMetaType::QString;
constexpr int Date = QMetaType::QDateTime;

class Reader
{
public:
    // Pointers into the caller's list are kept, so that list must outlive the Reader; dropping
    // trivia lets neighbouring indices mean neighbouring significant tokens.
    explicit Reader(const QList<Token>& tokens)
    {
        for (const Token& t : tokens)
            if (!t.isTrivia())
                m_t.append(&t);
    }

    QList<int> columns(qsizetype from) const
    {
        // The SELECT at depth 0 (or of a statement in parentheses).
        qsizetype select = from;
        // Leading parentheses are skipped, so "((SELECT ..." is read from its SELECT.
        while (select < m_t.size() && m_t[select]->isSymbol(u"("))
            ++select;
        // A statement that does not start with SELECT yields an empty list.
        if (select >= m_t.size() || !m_t[select]->isWord(u"SELECT"))
            return {};
        qsizetype i = select + 1;
        // One set quantifier is skipped so that it does not become part of the first item.
        if (i < m_t.size() &&
            (m_t[i]->isWord(u"DISTINCT") || m_t[i]->isWord(u"UNIQUE") || m_t[i]->isWord(u"ALL")))
            ++i;
        QList<std::pair<qsizetype, qsizetype>> items;
        qsizetype start = i;
        int depth = 0;
        qsizetype fromAt = -1;
        // Commas and FROM count only at depth 0, so a FROM or a comma inside a subquery or a call
        // does not end an item.
        for (; i < m_t.size(); ++i) {
            const Token& t = *m_t[i];
            if (t.isSymbol(u"("))
                ++depth;
            else if (t.isSymbol(u")"))
                --depth;
            else if (depth == 0 && t.isSymbol(u",")) {
                items.append({start, i});
                start = i + 1;
            } else if (depth == 0 && t.isWord(u"FROM")) {
                items.append({start, i});
                fromAt = i;
                break;
            }
        }
        // A select list with no depth-0 FROM after it gives no types.
        if (fromAt < 0)
            return {};
        // SELECT * FROM ( <query> ) ...: the columns of the inner query.
        if (items.size() == 1 && isStar(items[0]) && fromAt + 1 < m_t.size() &&
            m_t[fromAt + 1]->isSymbol(u"("))
            return columns(fromAt + 1);
        QList<int> types;
        for (const auto& [b, e] : items)
            types.append(isStar({b, e}) ? -1 : item(b, withoutAlias(b, e)));
        // A star expands to columns the list does not name: nothing is known past it.
        const qsizetype star = types.indexOf(-1);
        if (star >= 0)
            types = types.mid(0, star);
        return types;
    }

private:
    bool isStar(std::pair<qsizetype, qsizetype> item) const
    {
        const auto [b, e] = item;
        // The item is a lone "*" or ends in ".*"; "a * b" ends in b and is not a star.
        return e > b && m_t[e - 1]->isSymbol(u"*") && (e - b == 1 || m_t[e - 2]->isSymbol(u"."));
    }

    // The item without its alias (a name or quoted name after the expression, with or without AS).
    qsizetype withoutAlias(qsizetype b, qsizetype e) const
    {
        // "SUM(x) AS total" loses "AS total", and "f(a) n" or "1 n" lose the trailing name. A
        // single-token item is kept whole, and so is "t.col", because "." is not a token that can
        // end an expression.
        if (e - b >= 2 && (m_t[e - 1]->type == Type::Word || m_t[e - 1]->type == Type::QuotedName)) {
            const Token& before = *m_t[e - 2];
            if (before.isWord(u"AS"))
                return e - 2;
            if (before.type == Type::Word || before.type == Type::QuotedName || before.type == Type::Number ||
                before.type == Type::String || before.type == Type::Parameter || before.isSymbol(u")"))
                return e - 1;
        }
        return e;
    }

    // The type of the expression [b, e).
    int item(qsizetype b, qsizetype e) const
    {
        // An empty item, such as the gap in "a,,b", has type 0.
        if (b >= e)
            return 0;
        int depth = 0;
        bool concat = false;
        bool arithmetic = false;
        // Only depth-0 operators count. A sign at the first token is unary, not arithmetic.
        for (qsizetype i = b; i < e; ++i) {
            const Token& t = *m_t[i];
            if (t.isSymbol(u"("))
                ++depth;
            else if (t.isSymbol(u")"))
                --depth;
            else if (depth == 0 && t.isSymbol(u"||"))
                concat = true;
            else if (depth == 0 && i > b &&
                     (t.isSymbol(u"+") || t.isSymbol(u"-") || t.isSymbol(u"*") || t.isSymbol(u"/")))
                arithmetic = true;
        }
        // Any concatenation makes text: "'a' || 1" is Text.
        if (concat)
            return Text;
        const int first = operand(b, e);
        // "SYSDATE + 1" stays Date. "col + 1" is Number even though col alone gives 0.
        if (arithmetic)
            return first == Date ? Date : Number;
        return first;
    }

    // The type of the first operand of [b, e).
    int operand(qsizetype b, qsizetype e) const
    {
        // This reads m_t[b], so b must lie inside the range; item checks that before calling.
        const Token& t = *m_t[b];
        switch (t.type) {
        case Type::Number:
            return Number;
        case Type::String:
            return Text;
        case Type::Symbol:
            if (t.text == QStringView(u"-") || t.text == QStringView(u"+"))
                return b + 1 < e ? operand(b + 1, e) : 0;
            if (t.text == QStringView(u"(") && b + 1 < e && !m_t[b + 1]->isWord(u"SELECT"))
                return item(b + 1, close(b));
            return 0;
        case Type::Word:
            break;
        default:
            return 0;
        }
        if (t.text == QStringView(u"SYSDATE"))
            return Date;
        // DATE directly followed by a string literal is a date literal.
        if (t.text == QStringView(u"DATE") && b + 1 < e && m_t[b + 1]->type == Type::String)
            return Date;
        if (t.text == QStringView(u"CASE")) {
            // The first THEN's result decides: "CASE WHEN x THEN 'a' ELSE 1 END" is Text.
            for (qsizetype i = b + 1; i < e; ++i)
                if (m_t[i]->isWord(u"THEN"))
                    return operand(i + 1, e);
            return 0;
        }
        // Any other word is typed only when a call follows, so a bare column name gives 0.
        if (b + 1 >= e || !m_t[b + 1]->isSymbol(u"("))
            return 0;
        static const QSet<QString> numbers = {
            QStringLiteral("SUM"),       QStringLiteral("COUNT"),  QStringLiteral("AVG"),
            QStringLiteral("ROUND"),     QStringLiteral("ABS"),    QStringLiteral("MOD"),
            QStringLiteral("CEIL"),      QStringLiteral("FLOOR"),  QStringLiteral("SIGN"),
            QStringLiteral("TO_NUMBER"), QStringLiteral("LENGTH"), QStringLiteral("INSTR"),
            QStringLiteral("POWER"),     QStringLiteral("SQRT")};
        static const QSet<QString> texts = {
            QStringLiteral("TO_CHAR"), QStringLiteral("SUBSTR"),  QStringLiteral("UPPER"),
            QStringLiteral("LOWER"),   QStringLiteral("TRIM"),    QStringLiteral("LTRIM"),
            QStringLiteral("RTRIM"),   QStringLiteral("LPAD"),    QStringLiteral("RPAD"),
            QStringLiteral("REPLACE"), QStringLiteral("INITCAP"), QStringLiteral("CHR")};
        static const QSet<QString> dates = {QStringLiteral("TO_DATE"), QStringLiteral("LAST_DAY"),
                                            QStringLiteral("ADD_MONTHS")};
        if (numbers.contains(t.text))
            return Number;
        if (texts.contains(t.text))
            return Text;
        if (dates.contains(t.text))
            return Date;
        // Functions of the type of their arguments: the first argument that tells.
        const QList<std::pair<qsizetype, qsizetype>> args = arguments(b + 1);
        qsizetype skip = 0;
        if (t.text == QStringView(u"DECODE"))
            skip = 2; // DECODE(expr, search, result, ...): the type of the first result
        else if (!(t.text == QStringView(u"NVL") || t.text == QStringView(u"COALESCE") ||
                   t.text == QStringView(u"GREATEST") || t.text == QStringView(u"LEAST") ||
                   t.text == QStringView(u"MIN") || t.text == QStringView(u"MAX") ||
                   t.text == QStringView(u"TRUNC")))
            return 0;
        QList<qsizetype> candidates;
        if (skip == 0) {
            for (qsizetype a = 0; a < args.size(); ++a)
                candidates.append(a);
        } else {
            // DECODE(expr, search, result, ..., default): the results, then the default.
            for (qsizetype a = 2; a < args.size(); a += 2)
                candidates.append(a);
            // DECODE(x, 1, 'a', 2, 'b', 'c') has 6 arguments: candidates 2 and 4, then the default
            // 5. With 3 arguments, or with an odd count, there is no default.
            if (args.size() > 3 && args.size() % 2 == 0)
                candidates.append(args.size() - 1);
        }
        for (const qsizetype a : candidates) {
            // The first candidate with a known type wins: NVL(col, 0) skips col (0) and gives
            // Number. TRUNC of text gives 0.
            if (const int type = item(args[a].first, args[a].second))
                return t.text == QStringView(u"TRUNC") && type == Text ? 0 : type;
        }
        return 0;
    }

    // Returns the index of the parenthesis matching the one at open, or m_t.size() when none
    // matches.
    qsizetype close(qsizetype open) const
    {
        int depth = 0;
        for (qsizetype i = open; i < m_t.size(); ++i) {
            if (m_t[i]->isSymbol(u"("))
                ++depth;
            else if (m_t[i]->isSymbol(u")") && --depth == 0)
                return i;
        }
        return m_t.size();
    }

    // An empty call "f()" yields one empty argument, which item types as 0.
    QList<std::pair<qsizetype, qsizetype>> arguments(qsizetype open) const
    {
        QList<std::pair<qsizetype, qsizetype>> args;
        const qsizetype end = close(open);
        int depth = 0;
        qsizetype start = open + 1;
        for (qsizetype i = open + 1; i < end; ++i) {
            if (m_t[i]->isSymbol(u"("))
                ++depth;
            else if (m_t[i]->isSymbol(u")"))
                --depth;
            else if (depth == 0 && m_t[i]->isSymbol(u",")) {
                args.append({start, i});
                start = i + 1;
            }
        }
        args.append({start, end});
        return args;
    }

    QList<const Token*> m_t;
};

} // namespace

QList<int> ColumnTypes::of(const QList<Token>& tokens)
{
    // The scan starts at the first significant token.
    return Reader(tokens).columns(0);
}

} // namespace hostdb
