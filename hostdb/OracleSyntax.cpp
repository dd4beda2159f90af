/*
 * Finds statements that Oracle would refuse and raises the ORA error it gives for them. Checker
 * first drops trivia and records each token's parenthesis depth, failing at once on unbalanced
 * parentheses. run then applies token rules to every token, statement rules chosen by the first
 * word (INSERT, UPDATE, DELETE), and select-list rules to each SELECT at any depth, with FROM
 * lists checked by fromList. checkDdl only looks for TABLE IF [NOT] EXISTS. Tokens are held by
 * pointer, so the token list must outlive the Checker.
 */
#include "hostdb/OracleSyntax.h"

#include "hostdb/OracleError.h"

#include <QSet>

#include <vector>

namespace hostdb {

namespace {

using Type = Token::Type;

// Oracle's reserved words (SQL Language Reference): never a name unless quoted.
bool isReserved(const QString& word)
{
    // Built once on first use and shared by all calls; matching is exact, so only the upper-case
    // spelling of a word is found.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w :
             {"ACCESS",    "ADD",     "ALL",        "ALTER",      "AND",        "ANY",       "AS",
              "ASC",       "AUDIT",   "BETWEEN",    "BY",         "CHAR",       "CHECK",     "CLUSTER",
              "COLUMN",    "COMMENT", "COMPRESS",   "CONNECT",    "CREATE",     "CURRENT",   "DATE",
              "DECIMAL",   "DEFAULT", "DELETE",     "DESC",       "DISTINCT",   "DROP",      "ELSE",
              "EXCLUSIVE", "EXISTS",  "FILE",       "FLOAT",      "FOR",        "FROM",      "GRANT",
              "GROUP",     "HAVING",  "IDENTIFIED", "IMMEDIATE",  "IN",         "INCREMENT", "INDEX",
              "INITIAL",   "INSERT",  "INTEGER",    "INTERSECT",  "INTO",       "IS",        "LEVEL",
              "LIKE",      "LOCK",    "LONG",       "MAXEXTENTS", "MINUS",      "MLSLABEL",  "MODE",
              "MODIFY",    "NOAUDIT", "NOCOMPRESS", "NOT",        "NOWAIT",     "NULL",      "NUMBER",
              "OF",        "OFFLINE", "ON",         "ONLINE",     "OPTION",     "OR",        "ORDER",
              "PCTFREE",   "PRIOR",   "PUBLIC",     "RAW",        "RENAME",     "RESOURCE",  "REVOKE",
              "ROW",       "ROWID",   "ROWNUM",     "ROWS",       "SELECT",     "SESSION",   "SET",
              "SHARE",     "SIZE",    "SMALLINT",   "START",      "SUCCESSFUL", "SYNONYM",   "SYSDATE",
              "TABLE",     "THEN",    "TO",         "TRIGGER",    "UID",        "UNION",     "UNIQUE",
              "UPDATE",    "USER",    "VALIDATE",   "VALUES",     "VARCHAR",    "VARCHAR2",  "VIEW",
              "WHENEVER",  "WHERE",   "WITH"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words.contains(word);
}

bool isOneOf(const Token& t, std::initializer_list<const char16_t*> words)
{
    // Only Word tokens match, so a quoted name such as "FROM" is never taken for a keyword.
    if (t.type != Type::Word)
        return false;
    for (const char16_t* w : words)
        if (t.text == QStringView(w))
            return true;
    return false;
}

// Words that end a clause or join conditions: never an operand.
bool isClauseWord(const Token& t)
{
    return isOneOf(t, {u"FROM",  u"WHERE",   u"AND",       u"OR",   u"GROUP", u"ORDER",  u"HAVING",
                       u"UNION", u"MINUS",   u"INTERSECT", u"THEN", u"ELSE",  u"END",    u"BY",
                       u"INTO",  u"VALUES",  u"SET",       u"AS",   u"ON",    u"IS",     u"IN",
                       u"LIKE",  u"BETWEEN", u"ESCAPE",    u"ASC",  u"DESC",  u"SELECT", u"WHEN"});
}

struct Sig
{
    // Points into the caller's token list, which must stay alive while the Checker runs.
    const Token* t;
    // In f(a), '(' and ')' have depth 0 and a has depth 1.
    int depth; // parentheses around it; '(' and ')' count as outside their own pair
};

OracleError error(int code)
{
    // Codes not listed get the generic text "syntax error".
    switch (code) {
    case 903:
        return OracleError(903, QStringLiteral("invalid table name"));
    case 907:
        return OracleError(907, QStringLiteral("missing right parenthesis"));
    case 908:
        return OracleError(908, QStringLiteral("missing NULL keyword"));
    case 911:
        return OracleError(911, QStringLiteral("invalid character"));
    case 920:
        return OracleError(920, QStringLiteral("invalid relational operator"));
    case 922:
        return OracleError(922, QStringLiteral("missing or invalid option"));
    case 923:
        return OracleError(923, QStringLiteral("FROM keyword not found where expected"));
    case 925:
        return OracleError(925, QStringLiteral("missing INTO keyword"));
    case 933:
        return OracleError(933, QStringLiteral("SQL command not properly ended"));
    case 936:
        return OracleError(936, QStringLiteral("missing expression"));
    case 1745:
        return OracleError(1745, QStringLiteral("invalid host/bind variable name"));
    default:
        return OracleError(code, QStringLiteral("syntax error"));
    }
}

class Checker
{
public:
    explicit Checker(const QList<Token>& tokens)
    {
        int depth = 0;
        for (const Token& t : tokens) {
            if (t.isTrivia())
                continue;
            // A ')' is counted before it is recorded and a '(' after, which gives both their outer
            // depth; a ')' with no open '(' fails at once with ORA-00933.
            if (t.isSymbol(QStringView(u")"))) {
                if (--depth < 0)
                    throw error(933);
            }
            m_sig.push_back({&t, depth});
            if (t.isSymbol(QStringView(u"(")))
                ++depth;
        }
        // A '(' still open at the end raises ORA-00907.
        if (depth > 0)
            throw error(907);
    }

    void run()
    {
        // A statement of trivia alone passes.
        if (m_sig.empty())
            return;
        tokenRules();
        // The statement rules are picked by the first significant token.
        const Token& head = *m_sig.front().t;
        if (head.isWord(QStringView(u"INSERT")))
            insertRules();
        if (head.isWord(QStringView(u"UPDATE")))
            updateRules();
        if (head.isWord(QStringView(u"DELETE")))
            deleteRules();
        // Every SELECT gets its own select-list check, sub-queries and INSERT ... SELECT included.
        for (size_t i = 0; i < m_sig.size(); ++i) {
            if (at(i).isWord(QStringView(u"SELECT")))
                selectRules(i);
        }
    }

private:
    const Token& at(size_t i) const
    {
        // Past the end, at gives a blank Space token, so look-ahead such as at(i + 1) needs no
        // bounds check and matches nothing.
        static const Token none{Type::Space, QString()};
        return i < m_sig.size() ? *m_sig[i].t : none;
    }
    // Past the end the depth is -1, which equals no real depth and so ends depth-bound scans.
    int depthAt(size_t i) const { return i < m_sig.size() ? m_sig[i].depth : -1; }

    // Whether token i can begin an operand.
    bool operandStart(size_t i) const
    {
        const Token& t = at(i);
        switch (t.type) {
        case Type::Number:
        case Type::String:
        case Type::Parameter:
        case Type::QuotedName:
        case Type::Expression:
            return true;
        case Type::Word:
            // DATE starts an operand only as the prefix of a literal, DATE '...'.
            if (t.text == QStringView(u"DATE"))
                return at(i + 1).type == Type::String;
            return !isClauseWord(t);
        case Type::Symbol:
            // A '(' or a sign may start an operand.
            return t.text == QStringView(u"(") || t.text == QStringView(u"-") || t.text == QStringView(u"+");
        default:
            return false;
        }
    }

    // Whether token i ends an operand (so that what follows is an operator, an alias or a clause).
    bool operandEnd(size_t i) const
    {
        const Token& t = at(i);
        switch (t.type) {
        case Type::Number:
        case Type::String:
        case Type::Parameter:
        case Type::QuotedName:
        case Type::Expression:
        case Type::OuterJoin:
        case Type::Link:
            return true;
        case Type::Word:
            return !isClauseWord(t) && !isOneOf(t, {u"NOT", u"DISTINCT", u"CASE", u"PRIOR", u"EXISTS"});
        case Type::Symbol:
            // '*' ends an operand, as in SELECT * or COUNT(*).
            return t.text == QStringView(u")") || t.text == QStringView(u"*");
        default:
            return false;
        }
    }

    void tokenRules()
    {
        for (size_t i = 0; i < m_sig.size(); ++i) {
            const Token& t = at(i);
            // A bind variable whose name after its first character is a reserved word raises
            // ORA-01745: :DATE fails.
            if (t.type == Type::Parameter && isReserved(t.text.mid(1)))
                throw error(1745);
            // A lone ':' is an invalid character, ORA-00911.
            if (t.isSymbol(QStringView(u":")))
                throw error(911);
            // '==' raises ORA-00936.
            if (t.isSymbol(QStringView(u"=")) && at(i + 1).isSymbol(QStringView(u"=")))
                throw error(936);
            // An operator or a clause that needs an operand after it.
            const bool needsOperand =
                (t.type == Type::Symbol && (t.text == QStringView(u"=") || t.text == QStringView(u"<>") ||
                                            t.text == QStringView(u"!=") || t.text == QStringView(u"^=") ||
                                            t.text == QStringView(u"<") || t.text == QStringView(u">") ||
                                            t.text == QStringView(u"<=") || t.text == QStringView(u">=") ||
                                            t.text == QStringView(u"||") || t.text == QStringView(u","))) ||
                isOneOf(t, {u"AND", u"OR", u"WHERE", u"BETWEEN", u"LIKE", u"HAVING"});
            // After such a token the next must start an operand or be one of these words; "a = )"
            // or a ',' right before FROM raises ORA-00936.
            if (needsOperand && !operandStart(i + 1) &&
                !isOneOf(at(i + 1), {u"NOT", u"EXISTS", u"CASE", u"NULL", u"ANY", u"ALL", u"SOME", u"PRIOR"}))
                throw error(936);
            // An empty IN () list raises ORA-00936.
            if (t.isWord(QStringView(u"IN")) && at(i + 1).isSymbol(QStringView(u"(")) &&
                at(i + 2).isSymbol(QStringView(u")")))
                throw error(936);
            // DATE not after an operand, not before a string and not after AS raises ORA-00936.
            if (t.type == Type::Word && t.text == QStringView(u"DATE") && i > 0 && !operandEnd(i - 1) &&
                at(i + 1).type != Type::String && !at(i - 1).isWord(QStringView(u"AS")))
                throw error(936);
            // These words used as operators between two operands raise ORA-00920.
            if (isOneOf(t, {u"ILIKE", u"GLOB", u"REGEXP", u"MATCH", u"RLIKE"}) && i > 0 &&
                operandEnd(i - 1) && operandStart(i + 1))
                throw error(920);
            // IS, with an optional NOT, must be followed by one of these words, else ORA-00908: "a
            // IS 1" fails.
            if (t.isWord(QStringView(u"IS"))) {
                size_t n = i + 1;
                if (at(n).isWord(QStringView(u"NOT")))
                    ++n;
                if (!isOneOf(at(n), {u"NULL", u"NAN", u"INFINITE", u"EMPTY", u"OF", u"A", u"JSON", u"PRESENT",
                                     u"DANGLING"}))
                    throw error(908);
            }
            // LIMIT followed by a number or a bind variable raises ORA-00933.
            if (t.isWord(QStringView(u"LIMIT")) &&
                (at(i + 1).type == Type::Number || at(i + 1).type == Type::Parameter))
                throw error(933);
        }
        // A statement whose last token is '/' raises ORA-00933.
        if (at(m_sig.size() - 1).isSymbol(QStringView(u"/")))
            throw error(933);
    }

    // A name in a table's place: no bind variable, no reserved word in any of its parts.
    size_t tableName(size_t i) const
    {
        // A bind variable raises ORA-00903; a token that is neither a word nor a quoted name is
        // left to the caller, with i returned unchanged.
        if (at(i).type == Type::Parameter)
            throw error(903);
        if (at(i).type != Type::Word && at(i).type != Type::QuotedName)
            return i;
        // Walks a dotted name part by part; a reserved Word part raises ORA-00903, quoted parts
        // are not checked. Returns the index just past the name and an optional Link.
        for (;;) {
            if (at(i).type == Type::Word && isReserved(at(i).text))
                throw error(903);
            ++i;
            if (!at(i).isSymbol(QStringView(u".")))
                break;
            ++i;
        }
        if (at(i).type == Type::Link)
            ++i;
        return i;
    }

    void insertRules()
    {
        size_t i = 1;
        // The word after INSERT must be INTO, ALL or FIRST, else ORA-00925; only INTO has its
        // table name checked.
        if (!isOneOf(at(i), {u"INTO", u"ALL", u"FIRST"}))
            throw error(925);
        if (at(i).isWord(QStringView(u"INTO")))
            tableName(i + 1);
        bool returning = false;
        for (; i < m_sig.size(); ++i) {
            if (m_sig[i].depth != 0)
                continue;
            // After a top-level VALUES the scan stops at the first ')' at depth 0, which closes
            // the value list; a ',' after it starts a second row and raises ORA-00933.
            if (at(i).isWord(QStringView(u"VALUES"))) {
                size_t j = i + 1;
                while (j < m_sig.size() && !(m_sig[j].depth == 0 && at(j).isSymbol(QStringView(u")"))))
                    ++j;
                if (at(j + 1).isSymbol(QStringView(u",")))
                    throw error(933);
            }
            // A top-level RETURNING must be followed later by INTO, else ORA-00925; the INTO after
            // INSERT comes before it and clears nothing.
            if (at(i).isWord(QStringView(u"RETURNING")))
                returning = true;
            if (returning && at(i).isWord(QStringView(u"INTO")))
                returning = false;
        }
        if (returning)
            throw error(925);
    }

    void updateRules()
    {
        // The table name is checked, and a FROM at the top level raises ORA-00933.
        tableName(1);
        for (size_t i = 1; i < m_sig.size(); ++i) {
            if (m_sig[i].depth == 0 && at(i).isWord(QStringView(u"FROM")))
                throw error(933);
        }
    }

    void deleteRules()
    {
        size_t i = 1;
        // FROM after DELETE may be left out.
        if (at(i).isWord(QStringView(u"FROM")))
            ++i;
        fromList(i, 0);
    }

    // The items of a FROM list from token i at depth: table or sub-query, an optional alias
    // without AS, then ',' or the end of the list.
    void fromList(size_t i, int depth)
    {
        for (;;) {
            // A sub-query is skipped up to its ')' at this depth, and i ends just past that ')'.
            if (at(i).isSymbol(QStringView(u"("))) {
                while (i + 1 < m_sig.size() &&
                       !(m_sig[i + 1].depth == depth && at(i + 1).isSymbol(QStringView(u")"))))
                    ++i;
                i += 2;
            } else {
                i = tableName(i);
            }
            // Leaving the depth, at the end of the tokens or at the ')' closing an enclosing
            // query, ends the list.
            if (depthAt(i) != depth)
                return;
            // Oracle takes no AS before a table alias: FROM t AS x raises ORA-00933.
            if (at(i).isWord(QStringView(u"AS")))
                throw error(933);
            // One non-reserved word that is no join word, or one quoted name, is taken as the
            // alias.
            if ((at(i).type == Type::Word && !isReserved(at(i).text) && !isJoinWord(at(i))) ||
                at(i).type == Type::QuotedName)
                ++i; // the alias
            if (i >= m_sig.size() || depthAt(i) != depth)
                return;
            const Token& next = at(i);
            if (next.isSymbol(QStringView(u","))) {
                ++i;
                continue;
            }
            // Join words, reserved words such as WHERE, these clause words or a ')' end the list;
            // in FROM t x y, the y is none of these and reaches the throw.
            if (isJoinWord(next) || (next.type == Type::Word && isReserved(next.text)) ||
                isOneOf(next, {u"CONNECT", u"START", u"FETCH", u"OFFSET", u"PARTITION", u"SAMPLE",
                               u"RETURNING", u"LOG", u"MODEL", u"PIVOT", u"UNPIVOT"}) ||
                next.isSymbol(QStringView(u")")))
                return;
            throw error(933);
        }
    }

    static bool isJoinWord(const Token& t)
    {
        // USING is listed and then excluded, so the result is true only for the other nine words.
        return isOneOf(t, {u"JOIN", u"LEFT", u"RIGHT", u"INNER", u"OUTER", u"FULL", u"CROSS", u"NATURAL",
                           u"ON", u"USING"}) &&
               !t.isWord(QStringView(u"USING"));
    }

    // The select list of the SELECT at token i, up to its FROM, which must come.
    void selectRules(size_t i)
    {
        // Only tokens at this SELECT's depth count; deeper ones such as function arguments and
        // sub-queries are skipped, and a shallower one ends the list.
        const int depth = m_sig[i].depth;
        size_t j = i + 1;
        if (isOneOf(at(j), {u"DISTINCT", u"ALL", u"UNIQUE"}))
            ++j;
        bool ended = false; // the last token at this depth ended an operand
        bool alias = false; // the item has its alias: only ',' or FROM may follow
        bool afterAs = false;
        // Counts open CASE keywords; everything up to the matching END is skipped, and that END
        // ends an operand.
        int cases = 0;
        for (; j < m_sig.size(); ++j) {
            if (m_sig[j].depth > depth)
                continue;
            if (m_sig[j].depth < depth)
                break;
            const Token& t = at(j);
            if (t.isWord(QStringView(u"FROM"))) {
                fromList(j + 1, depth);
                return;
            }
            // A set operator, the end of the tokens or a shallower token before any FROM leads to
            // ORA-00923.
            if (isOneOf(t, {u"UNION", u"MINUS", u"INTERSECT"}))
                break;
            if (t.isWord(QStringView(u"CASE"))) {
                ++cases;
                ended = false;
                continue;
            }
            if (cases > 0) {
                if (t.isWord(QStringView(u"END")) && --cases == 0)
                    ended = true;
                continue;
            }
            if (t.isSymbol(QStringView(u","))) {
                ended = alias = afterAs = false;
                continue;
            }
            // The word after AS must be a non-reserved word or a quoted name, else ORA-00923.
            if (afterAs) {
                if ((t.type == Type::Word && isReserved(t.text)) ||
                    (t.type != Type::Word && t.type != Type::QuotedName))
                    throw error(923);
                afterAs = false;
                alias = true;
                continue;
            }
            // Once an item has its alias only ',' or FROM may follow: SELECT a b c FROM t fails at
            // c.
            if (alias)
                throw error(923);
            if (t.isWord(QStringView(u"AS"))) {
                afterAs = true;
                continue;
            }
            // After a complete operand, a symbol or one of these words carries the expression on,
            // while a plain word becomes the alias.
            if (ended) {
                const bool continues =
                    t.type == Type::Symbol || t.type == Type::OuterJoin || t.type == Type::Link ||
                    isOneOf(t, {u"AND", u"OR", u"IS", u"NOT", u"IN", u"LIKE", u"BETWEEN", u"ESCAPE", u"OVER",
                                u"KEEP", u"WITHIN", u"COLLATE", u"INTO", u"BULK", u"MULTISET", u"AT"});
                if (continues) {
                    // A '*' here multiplies; a ')' closes an operand.
                    ended = t.isSymbol(QStringView(u")"));
                    continue;
                }
                // The string after DATE, TIMESTAMP or INTERVAL is the literal's body, not an
                // alias.
                if (t.type == Type::String && j > 0 &&
                    isOneOf(at(j - 1), {u"DATE", u"TIMESTAMP", u"INTERVAL"}))
                    continue;
                if (t.type == Type::QuotedName || (t.type == Type::Word && !isReserved(t.text))) {
                    alias = true;
                    continue;
                }
                // Anything else after an operand raises ORA-00923: in SELECT a 1 FROM t the number
                // 1 does.
                throw error(923);
            }
            // Each other token decides whether the item now stands complete: a name does, a '+'
            // does not.
            ended = operandEnd(j) || t.isSymbol(QStringView(u")"));
        }
        // A select list with no FROM at its depth raises ORA-00923.
        throw error(923);
    }

    std::vector<Sig> m_sig;
};

} // namespace

void OracleSyntax::check(const QList<Token>& tokens)
{
    // Throws at the first rule broken and returns normally otherwise.
    Checker(tokens).run();
}

void OracleSyntax::checkDdl(const QList<Token>& tokens)
{
    // The significant tokens, held by pointer into tokens.
    QList<const Token*> sig;
    for (const Token& t : tokens)
        if (!t.isTrivia())
            sig.append(&t);
    // IF [NOT] EXISTS came with Oracle 23.
    for (qsizetype i = 0; i + 2 < sig.size(); ++i) {
        // TABLE followed by IF NOT or IF EXISTS anywhere in the statement raises ORA-00922, for
        // CREATE and DROP alike.
        if (sig[i]->isWord(QStringView(u"TABLE")) && sig[i + 1]->isWord(QStringView(u"IF")) &&
            (sig[i + 2]->isWord(QStringView(u"NOT")) || sig[i + 2]->isWord(QStringView(u"EXISTS"))))
            throw error(922);
    }
}

} // namespace hostdb
