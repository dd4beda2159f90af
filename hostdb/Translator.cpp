/*
 * Translates one Oracle statement into what the embedded SQLite engine runs, or into a Translation
 * kind that needs no SQL. `translate` first reads SET statements from the raw text, then
 * tokenizes, collects parameter names and branches on the leading keyword. Blocks go to
 * BlockParser, which produces steps; COMMIT and ROLLBACK produce only a kind; queries, DML and DDL
 * go through translateStatement. translateStatement builds an SqlNode tree and applies rewrites in
 * a fixed order: names, the missing FROM of DELETE, DML target aliases, structural rewrites per
 * nesting level, then quoting of names with #. A Context carries the routine catalog and the
 * Translation's link list through every level and every block step.
 */
#include "hostdb/Translator.h"

#include "hostdb/ColumnTypes.h"
#include "hostdb/OracleError.h"
#include "hostdb/OracleSyntax.h"
#include "hostdb/OuterJoin.h"
#include "hostdb/RoutineCatalog.h"
#include "hostdb/SqlNode.h"
#include "hostdb/Tokenizer.h"

#include <QSet>

#include <algorithm>

namespace hostdb {

namespace {

using List = SqlNode::List;
using Type = Token::Type;
// Marks "no position" among size_t indices, as std::string::npos does.
constexpr size_t npos = size_t(-1);

bool isName(const SqlNode& n)
{
    return n.isType(Type::Word) || n.isType(Type::QuotedName);
}

// Words that never start an operand of ||.
bool isReserved(const QString& word)
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),    QStringLiteral("FROM"),     QStringLiteral("WHERE"),
        QStringLiteral("AND"),       QStringLiteral("OR"),       QStringLiteral("NOT"),
        QStringLiteral("AS"),        QStringLiteral("IN"),       QStringLiteral("IS"),
        QStringLiteral("LIKE"),      QStringLiteral("BETWEEN"),  QStringLiteral("THEN"),
        QStringLiteral("WHEN"),      QStringLiteral("ELSE"),     QStringLiteral("END"),
        QStringLiteral("ON"),        QStringLiteral("BY"),       QStringLiteral("ORDER"),
        QStringLiteral("GROUP"),     QStringLiteral("HAVING"),   QStringLiteral("UNION"),
        QStringLiteral("ALL"),       QStringLiteral("DISTINCT"), QStringLiteral("INTO"),
        QStringLiteral("VALUES"),    QStringLiteral("SET"),      QStringLiteral("EXISTS"),
        QStringLiteral("ESCAPE"),    QStringLiteral("ASC"),      QStringLiteral("DESC"),
        QStringLiteral("JOIN"),      QStringLiteral("LEFT"),     QStringLiteral("RIGHT"),
        QStringLiteral("INNER"),     QStringLiteral("OUTER"),    QStringLiteral("CROSS"),
        QStringLiteral("FULL"),      QStringLiteral("USING"),    QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"),    QStringLiteral("INSERT"),   QStringLiteral("WITH"),
        QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),   QStringLiteral("MINUS"),
        QStringLiteral("COLLATE"),   QStringLiteral("GLOB"),     QStringLiteral("REGEXP"),
        QStringLiteral("LIMIT"),     QStringLiteral("OFFSET"),   QStringLiteral("ISNULL"),
        QStringLiteral("NOTNULL"),   QStringLiteral("NULLS"),    QStringLiteral("CASE"),
        QStringLiteral("ANY"),       QStringLiteral("SOME"),
    };
    return words.contains(word);
}

// Counts top-level commas plus one, or 0 for parentheses holding only blanks and comments: "(a,
// b)" gives 2, "()" gives 0. Nested parentheses are single child nodes, so commas inside them are
// not counted.
int argumentCount(const SqlNode& parens)
{
    bool any = false;
    int commas = 0;
    for (const SqlNode& n : parens.children) {
        if (n.isSymbol(QStringView(u",")))
            ++commas;
        else if (!n.isTrivia())
            any = true;
    }
    return any || commas > 0 ? commas + 1 : 0;
}

// Returns nodes.size() when only trivia remain.
size_t nextSignificant(const List& nodes, size_t i)
{
    while (i < nodes.size() && nodes[i].isTrivia())
        ++i;
    return i;
}

// A name as Oracle resolves it: unquoted upper case, quoted as written.
QString resolvedName(const SqlNode& n)
{
    // A quoted name loses its outer quotes and has inner doubled quotes undone ("a""b" gives a"b);
    // unquoted words are already upper case from the tokenizer.
    return n.isType(Type::QuotedName) ? n.token.text.mid(1, n.token.text.size() - 2)
                                            .replace(QStringLiteral("\"\""), QStringLiteral("\""))
                                      : n.token.text;
}

bool isSessionTable(const SqlNode& schema, const SqlNode& table)
{
    // The lookup key is SCHEMA.TABLE in resolved form.
    return Translator::sessionTables().contains(resolvedName(schema) + u'.' + resolvedName(table));
}

// Passed by reference through every recursion, so links found at any depth, or in any step of a
// block, collect in one list, each once and in the order first seen.
struct Context
{
    const RoutineCatalog& catalog;
    QStringList& links;
    bool ddl = false; // CREATE/ALTER/DROP: a dotted name before "(" is a table, never a routine
};

// Names, pseudo-columns, sequences, routines, links, MINUS and '' on every level.
void rewriteNames(List& nodes, Context& ctx)
{
    // This lets a name right after INTO be recognised as an object name.
    size_t previous = npos; // last significant node of this level
    for (size_t i = 0; i < nodes.size(); ++i) {
        SqlNode& n = nodes[i];
        if (n.isTrivia())
            continue;
        // Groups are rewritten first with the same context and then count as one significant node
        // of this level.
        if (n.kind != SqlNode::Kind::Leaf) {
            rewriteNames(n.children, ctx);
            previous = i;
            continue;
        }
        // The comparison is on the exact two-character text, so only the empty literal is turned
        // into NULL.
        if (n.token.type == Type::String && n.token.text == QStringView(u"''")) {
            n.token = Token{Type::Word, QStringLiteral("NULL")}; // Oracle: empty text is NULL
            previous = i;
            continue;
        }
        // A link that follows a name path is consumed further down together with that name, so a
        // Link reached here stands alone.
        if (n.token.type == Type::Link)
            throw TranslationError(QStringLiteral("database link @%1 without a table").arg(n.token.text));
        if (n.isSymbol(QStringView(u"^=")))
            n.token.text = QStringLiteral("<>"); // Oracle's other "not equal"; SQLite has no ^ at all
        if (!isName(n)) {
            previous = i;
            continue;
        }
        // The dotted path that starts here: parts at i, i+2, i+4, ... joined by '.' without blanks.
        size_t end = i + 1;
        bool allWords = n.isType(Type::Word);
        // Parts must be directly adjacent nodes; a blank or comment between a name and its dot
        // ends the path.
        while (end + 1 < nodes.size() && nodes[end].isSymbol(QStringView(u".")) && isName(nodes[end + 1])) {
            allWords = allWords && nodes[end + 1].isType(Type::Word);
            end += 2;
        }
        // With parts at i, i+2 and i+4, end stops at i+5 and (5+1)/2 gives 3; a single name leaves
        // end at i+1 and a count of 1.
        const size_t partCount = (end - i + 1) / 2;
        QStringList parts;
        QString dotted;
        // Parts and dotted text are built only for multi-part or linked names; a plain single name
        // leaves dotted empty.
        if (partCount > 1 || (end < nodes.size() && nodes[end].isType(Type::Link))) {
            for (size_t p = i; p < end; p += 2)
                parts.append(nodes[p].token.text);
            dotted = parts.join(u'.');
        }
        const size_t after = nextSignificant(nodes, end);
        // Blanks may separate the name from its parentheses.
        const bool callFollows = after < nodes.size() && nodes[after].kind == SqlNode::Kind::Parens;
        // In DDL, or right after INTO, a dotted name followed by parentheses names an object and a
        // column list, so it must not be looked up as a routine.
        const bool objectName = ctx.ddl || (previous != npos && nodes[previous].isWord(QStringView(u"INTO")));

        if (end < nodes.size() && nodes[end].isType(Type::Link)) {
            const QString link = nodes[end].token.text;
            if (partCount != 2 || !allWords)
                throw TranslationError(
                    QStringLiteral("database link @%1 on %2 (write schema.table@link)").arg(link, dotted));
            // The schema part becomes the link's alias and the Link node is removed, so
            // HR.EMP@REMOTE reads LNK_REMOTE_HR.EMP; i then moves to the table part, and the loop
            // continues after it.
            nodes[i].token.text = Translator::linkSchemaAlias(link, parts.first());
            nodes.erase(nodes.begin() + qsizetype(end));
            if (!ctx.links.contains(link))
                ctx.links.append(link);
            previous = end - 1;
            i = end - 1;
            continue;
        }
        // Only the first two parts are checked, so SCHEMA.TABLE.COLUMN also becomes
        // TEMP.TABLE.COLUMN. DDL keeps the name unchanged.
        if (!ctx.ddl && partCount >= 2 && isSessionTable(nodes[i], nodes[i + 2])) {
            // The connection's own copy of a global temporary table (and its columns' qualifier).
            nodes[i] = SqlNode::leaf(Type::Word, QStringLiteral("TEMP"));
            previous = end - 1;
            i = end - 1;
            continue;
        }
        // SEQ.NEXTVAL or SCHEMA.SEQ.NEXTVAL collapses into one expression node: HR.S.NEXTVAL
        // becomes ORA_NEXTVAL('HR.S'), and the dots and parts after it are erased.
        if (allWords && partCount >= 2 && partCount <= 3 &&
            (parts.last() == QStringView(u"NEXTVAL") || parts.last() == QStringView(u"CURRVAL"))) {
            const QString sequence = parts.mid(0, parts.size() - 1).join(u'.');
            const QString function = parts.last() == QStringView(u"NEXTVAL") ? QStringLiteral("ORA_NEXTVAL")
                                                                             : QStringLiteral("ORA_CURRVAL");
            nodes[i] = SqlNode::leaf(Type::Expression, QStringLiteral("%1('%2')").arg(function, sequence));
            nodes.erase(nodes.begin() + qsizetype(i + 1), nodes.begin() + qsizetype(end));
            previous = i;
            continue;
        }
        // A routine name has two or three unquoted parts. Only functions may appear here, and the
        // argument count must fit the catalog's range. PKG.FN( becomes PKG__FN(, and a call
        // written without parentheses becomes the expression PKG__FN() so that SQLite still calls
        // it.
        if (allWords && partCount >= 2 && partCount <= 3 && !objectName) {
            if (const RoutineCatalog::Entry* entry = ctx.catalog.find(dotted)) {
                if (entry->kind != RoutineCatalog::Kind::Function)
                    throw TranslationError(
                        QStringLiteral("procedure %1 used in an expression").arg(entry->name));
                const int args = callFollows ? argumentCount(nodes[after]) : 0;
                if (args < entry->minArgs || args > entry->maxArgs)
                    throw TranslationError(QStringLiteral("wrong number of arguments (%1) in call to %2")
                                               .arg(args)
                                               .arg(entry->name));
                const QString name = Translator::sqliteFunctionName(entry->name);
                nodes[i] = callFollows ? SqlNode::leaf(Type::Word, name)
                                       : SqlNode::leaf(Type::Expression, name + QStringLiteral("()"));
                nodes.erase(nodes.begin() + qsizetype(i + 1), nodes.begin() + qsizetype(end));
                previous = i;
                continue;
            }
            // An unknown dotted name with parentheses cannot be a column; without parentheses it
            // is left alone as a qualified column reference.
            if (callFollows)
                throw TranslationError(QStringLiteral("unknown routine %1").arg(dotted));
        }
        if (partCount == 1 && allWords) {
            const QString& w = n.token.text;
            // A word counts as bare when no call follows and no dot follows it, so SYSDATE(...) or
            // USER.X keep their text.
            const bool bare = !callFollows && !(end < nodes.size() && nodes[end].isSymbol(QStringView(u".")));
            if (bare && w == QStringView(u"SYSDATE"))
                n = SqlNode::leaf(Type::Expression, QStringLiteral("ORA_SYSDATE()"));
            else if (bare && w == QStringView(u"USER"))
                n = SqlNode::leaf(Type::Expression, QStringLiteral("ORA_USER()"));
            else if (w == QStringView(u"MINUS"))
                n.token.text = QStringLiteral("EXCEPT");
        }
        // The loop resumes after the last part of the path, so the inner parts are never read as
        // names of their own.
        previous = end - 1;
        i = end - 1;
    }
}

// The || operator as ORA_CONCAT(...) on one level. Operands are parsed with Oracle's
// precedence: * and / bind tighter; || , + and - share one level, left to right.
class ConcatLevel
{
public:
    // Every position k used by the parsing methods is an index into m_sig, the positions of the
    // non-trivia nodes, never a position in m_nodes.
    explicit ConcatLevel(List& nodes) : m_nodes(nodes)
    {
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i].isTrivia())
                m_sig.push_back(i);
        }
    }

    void run()
    {
        bool any = false;
        for (size_t i : m_sig) {
            if (m_nodes[i].isSymbol(QStringView(u"||")))
                any = true;
        }
        // A level without || is left untouched, including its + and - chains.
        if (!any)
            return;
        List out;
        out.reserve(m_nodes.size());
        size_t copied = 0;
        size_t k = 0;
        // At each position a term is parsed and extended over || + and - operators. Only chains
        // that contain at least one || are replaced. Nodes outside such chains, trivia included,
        // are copied as they are through the `copied` cursor.
        while (k < m_sig.size()) {
            const size_t e = term(k);
            if (e == npos) {
                if (isConcat(k))
                    throw TranslationError(QStringLiteral("operator || without a left operand"));
                ++k;
                continue;
            }
            std::vector<std::pair<size_t, size_t>> terms{{k, e}};
            std::vector<size_t> ops;
            bool concat = false;
            size_t pos = e;
            while (pos < m_sig.size() && (isConcat(pos) || isAdditive(pos))) {
                const size_t next = term(pos + 1);
                // A + or - with nothing usable after it just ends the chain; a dangling || is an
                // error.
                if (next == npos) {
                    if (isConcat(pos))
                        throw TranslationError(QStringLiteral("operator || without a right operand"));
                    break;
                }
                concat = concat || isConcat(pos);
                ops.push_back(pos);
                terms.emplace_back(pos + 1, next);
                pos = next;
            }
            if (concat) {
                const size_t first = m_sig[k];
                // Nodes from the copy cursor up to the chain's first node are copied unchanged;
                // the chain's own trivia is replaced by build's output, which keeps only comments.
                const size_t last = m_sig[pos - 1];
                out.insert(out.end(), m_nodes.begin() + qsizetype(copied),
                           m_nodes.begin() + qsizetype(first));
                List replacement = build(terms, ops);
                out.insert(out.end(), replacement.begin(), replacement.end());
                copied = last + 1;
            }
            // Scanning resumes at the node after the chain, which may be an operator that could
            // not be continued.
            k = pos;
        }
        out.insert(out.end(), m_nodes.begin() + qsizetype(copied), m_nodes.end());
        m_nodes = std::move(out);
    }

private:
    const SqlNode& sig(size_t k) const { return m_nodes[m_sig[k]]; }
    bool isConcat(size_t k) const { return sig(k).isSymbol(QStringView(u"||")); }
    bool isAdditive(size_t k) const
    {
        return sig(k).isSymbol(QStringView(u"+")) || sig(k).isSymbol(QStringView(u"-"));
    }

    // Returns the m_sig position just past one operand, or npos when none starts at k. A group
    // counts as one operand. A name extends over ".name" and ".*" and over one following
    // parenthesised group, so a call is one operand. A reserved word is never an operand, so a
    // chain stops before FROM, AS and similar words.
    size_t primary(size_t k) const
    {
        if (k >= m_sig.size())
            return npos;
        const SqlNode& n = sig(k);
        if (n.kind != SqlNode::Kind::Leaf)
            return k + 1;
        switch (n.token.type) {
        case Type::String:
        case Type::Number:
        case Type::Parameter:
        case Type::Expression:
            return k + 1;
        case Type::Word:
            if (isReserved(n.token.text))
                return npos;
            [[fallthrough]];
        case Type::QuotedName: {
            size_t j = k + 1;
            while (j + 1 < m_sig.size() && sig(j).isSymbol(QStringView(u".")) &&
                   (isName(sig(j + 1)) || sig(j + 1).isSymbol(QStringView(u"*"))))
                j += 2;
            if (j < m_sig.size() && sig(j).kind == SqlNode::Kind::Parens)
                ++j;
            return j;
        }
        default:
            return npos;
        }
    }

    size_t factor(size_t k) const
    {
        // Leading unary signs belong to the factor, so -x is one operand.
        while (k < m_sig.size() && isAdditive(k))
            ++k;
        return primary(k);
    }

    // Factors joined by * and / form one term, so a || b * c gives ORA_CONCAT(a, b * c). A * with
    // no operand after it is left outside the term.
    size_t term(size_t k) const
    {
        size_t e = factor(k);
        while (e != npos && e < m_sig.size() &&
               (sig(e).isSymbol(QStringView(u"*")) || sig(e).isSymbol(QStringView(u"/")))) {
            const size_t next = factor(e + 1);
            if (next == npos)
                break;
            e = next;
        }
        return e;
    }

    // The nodes of one operand, with any comment written around the operator before it.
    List operand(const std::pair<size_t, size_t>& t, size_t gapBegin) const
    {
        List out;
        for (size_t i = gapBegin; i < m_sig[t.first]; ++i) {
            if (m_nodes[i].isType(Type::Comment)) {
                out.push_back(m_nodes[i]);
                out.push_back(SqlNode::space());
            }
        }
        out.insert(out.end(), m_nodes.begin() + qsizetype(m_sig[t.first]),
                   m_nodes.begin() + qsizetype(m_sig[t.second - 1] + 1));
        return out;
    }

    // The chain is built left to right. Consecutive || operators add arguments to one ORA_CONCAT
    // call, and + or - appends to whatever was built so far. So a || b + c gives ORA_CONCAT(a, b)
    // + c, and a + b || c gives ORA_CONCAT(a + b, c).
    List build(const std::vector<std::pair<size_t, size_t>>& terms, const std::vector<size_t>& ops) const
    {
        List result = operand(terms[0], m_sig[terms[0].first]);
        bool isCall = false;
        for (size_t o = 0; o < ops.size(); ++o) {
            const std::pair<size_t, size_t>& t = terms[o + 1];
            const List next = operand(t, m_sig[terms[o].second - 1] + 1);
            if (isConcat(ops[o])) {
                if (!isCall) {
                    List call;
                    call.push_back(SqlNode::leaf(Type::Word, QStringLiteral("ORA_CONCAT")));
                    call.push_back(SqlNode::parens(std::move(result)));
                    result = std::move(call);
                    isCall = true;
                }
                // isCall guarantees that the last node of result is the call's parenthesised
                // group.
                List& args = result.back().children;
                args.push_back(SqlNode::leaf(Type::Symbol, QStringLiteral(",")));
                args.push_back(SqlNode::space());
                args.insert(args.end(), next.begin(), next.end());
            } else {
                result.push_back(SqlNode::space());
                result.push_back(sig(ops[o]));
                result.push_back(SqlNode::space());
                result.insert(result.end(), next.begin(), next.end());
                isCall = false;
            }
        }
        return result;
    }

    List& m_nodes;
    std::vector<size_t> m_sig;
};

// Oracle lets ORDER BY name a select-list column by its name (ORDER BY ID_TRANSFERENCIA for
// TRANSFERENCIA.ID_TRANSFERENCIA); SQLite only by an alias. A plain qualified column of the
// select list without an alias gets its own name as one, which changes no result column name.
void aliasQualifiedColumns(List& nodes)
{
    // Runs once per level through rewriteStructure, so each subquery's select list is handled in
    // its own level; only the first SELECT of a level is considered.
    size_t i = nextSignificant(nodes, 0);
    while (i < nodes.size() && !nodes[i].isWord(QStringView(u"SELECT")))
        i = nextSignificant(nodes, i + 1);
    if (i >= nodes.size())
        return;
    i = nextSignificant(nodes, i + 1);
    while (i < nodes.size() &&
           (nodes[i].isWord(QStringView(u"DISTINCT")) || nodes[i].isWord(QStringView(u"ALL"))))
        i = nextSignificant(nodes, i + 1);
    std::vector<size_t> item;
    // An item qualifies only when it is exactly word . word or word . word . word, which excludes
    // items with an alias, a star or any other expression. The inserted " AS NAME" is four nodes,
    // and the returned count moves the caller's index back onto the comma or FROM it had reached:
    // T.ID becomes T.ID AS ID.
    auto finishItem = [&nodes](std::vector<size_t>& parts, size_t insertAt) -> size_t {
        // word . word [. word], nothing else
        bool alternates = parts.size() == 3 || parts.size() == 5;
        for (size_t p = 0; alternates && p < parts.size(); ++p)
            alternates = (p % 2 == 0) ? nodes[parts[p]].isType(Type::Word)
                                      : nodes[parts[p]].isSymbol(QStringView(u"."));
        parts.clear();
        if (!alternates)
            return 0;
        const QString name = nodes[insertAt - 1].token.text;
        if (name == QStringView(u"*"))
            return 0;
        nodes.insert(nodes.begin() + qsizetype(insertAt),
                     {SqlNode::space(), SqlNode::leaf(Type::Word, QStringLiteral("AS")), SqlNode::space(),
                      SqlNode::leaf(Type::Word, name)});
        return 4;
    };
    for (; i < nodes.size(); ++i) {
        if (nodes[i].isTrivia())
            continue;
        // An item ends at a comma or at FROM of this level; commas inside calls sit inside groups
        // and are not seen here. A select list without FROM leaves its last item unaliased.
        const bool end = nodes[i].isWord(QStringView(u"FROM"));
        if (end || nodes[i].isSymbol(QStringView(u","))) {
            if (!item.empty())
                i += finishItem(item, item.back() + 1);
            if (end)
                return;
            continue;
        }
        item.push_back(i);
    }
}

// SQLite takes an alias on the target of INSERT, UPDATE or DELETE only after AS, where Oracle
// takes none: UPDATE QORTA_MAT.TRANSFERENCIA T SET ... becomes ... TRANSFERENCIA AS T SET ...
void aliasDmlTarget(List& nodes)
{
    // Only INSERT INTO, DELETE FROM and UPDATE targets are considered; DELETE already has its FROM
    // here, because translateStatement inserts it before calling this.
    size_t i = nextSignificant(nodes, 0);
    if (i >= nodes.size())
        return;
    if (nodes[i].isWord(QStringView(u"INSERT")) || nodes[i].isWord(QStringView(u"DELETE"))) {
        const QStringView next =
            nodes[i].isWord(QStringView(u"INSERT")) ? QStringView(u"INTO") : QStringView(u"FROM");
        i = nextSignificant(nodes, i + 1);
        if (i >= nodes.size() || !nodes[i].isWord(next))
            return;
    } else if (!nodes[i].isWord(QStringView(u"UPDATE"))) {
        return;
    }
    i = nextSignificant(nodes, i + 1);
    if (i >= nodes.size() || !isName(nodes[i]))
        return;
    size_t end = i + 1;
    while (end + 1 < nodes.size() && nodes[end].isSymbol(QStringView(u".")) && isName(nodes[end + 1]))
        end += 2;
    const size_t alias = nextSignificant(nodes, end);
    // INSERT INTO T (cols) is followed by a group rather than a name, so it gets no AS.
    if (alias >= nodes.size() || !isName(nodes[alias]))
        return;
    static const QSet<QString> clauses{QStringLiteral("RETURNING"), QStringLiteral("LOG"),
                                       QStringLiteral("PARTITION"), QStringLiteral("SUBPARTITION"),
                                       QStringLiteral("DEFAULT")};
    const QString& word = nodes[alias].token.text;
    // Only unquoted words are compared with the keyword sets; a quoted name after the target is
    // always taken as an alias.
    if (nodes[alias].isType(Type::Word) && (isReserved(word) || clauses.contains(word)))
        return;
    nodes.insert(nodes.begin() + qsizetype(alias),
                 {SqlNode::leaf(Type::Word, QStringLiteral("AS")), SqlNode::space()});
}

// SQLite reads # as the start of a parameter: an Oracle name with # in it is written quoted,
// in the upper case that Oracle gives it unquoted.
void quoteNamesWithHash(List& nodes)
{
    // Runs after every other rewrite, so the earlier passes still see these names as unquoted
    // words. The name is already upper case, so quoting keeps the name Oracle resolves.
    for (SqlNode& n : nodes) {
        if (n.kind != SqlNode::Kind::Leaf)
            quoteNamesWithHash(n.children);
        else if (n.isType(Type::Word) && n.token.text.contains(u'#'))
            n.token = Token{Type::QuotedName, u'"' + n.token.text + u'"'};
    }
}

void rewriteStructure(List& nodes)
{
    // The passes run bottom-up: inner groups are rewritten before this level, so a rewritten group
    // stands as one operand here. Within a level, outer joins come first, then concatenation, then
    // select-list aliases.
    for (SqlNode& n : nodes) {
        if (n.kind != SqlNode::Kind::Leaf)
            rewriteStructure(n.children);
    }
    OuterJoin::rewriteLevel(nodes);
    ConcatLevel(nodes).run();
    aliasQualifiedColumns(nodes);
}

qsizetype skipTrivia(const QList<Token>& tokens, qsizetype i, qsizetype end)
{
    while (i < end && tokens.at(i).isTrivia())
        ++i;
    return i;
}

// Runs over the raw tokens, including those inside parentheses. The two-word constructs may have
// blanks or comments between their words. PRIOR, ROWNUM and MERGE are refused wherever they appear
// as unquoted words.
void checkSupported(const QList<Token>& tokens, qsizetype begin, qsizetype end)
{
    for (qsizetype i = begin; i < end; ++i) {
        const Token& t = tokens.at(i);
        if (t.type != Type::Word)
            continue;
        const qsizetype n = skipTrivia(tokens, i + 1, end);
        const bool hasNext = n < end;
        if (t.text == QStringView(u"CONNECT") && hasNext && tokens.at(n).isWord(QStringView(u"BY")))
            throw TranslationError(QStringLiteral("CONNECT BY"));
        if (t.text == QStringView(u"START") && hasNext && tokens.at(n).isWord(QStringView(u"WITH")))
            throw TranslationError(QStringLiteral("START WITH"));
        if (t.text == QStringView(u"FOR") && hasNext && tokens.at(n).isWord(QStringView(u"UPDATE")))
            throw TranslationError(QStringLiteral("FOR UPDATE"));
        if (t.text == QStringView(u"PRIOR") || t.text == QStringView(u"ROWNUM") ||
            t.text == QStringView(u"MERGE"))
            throw TranslationError(t.text);
    }
}

// One plain statement (query or DML) of tokens [begin, end) in SQLite text.
QString translateStatement(const QList<Token>& tokens, qsizetype begin, qsizetype end, Context& ctx)
{
    // Unsupported constructs are refused before any tree is built.
    checkSupported(tokens, begin, end);
    List nodes = SqlNode::build(tokens, begin, end);
    rewriteNames(nodes, ctx);
    // Oracle's DELETE table WHERE ... has no FROM.
    const size_t first = nextSignificant(nodes, 0);
    // The FROM is inserted before the target only when the word after DELETE is not already FROM.
    if (first < nodes.size() && nodes[first].isWord(QStringView(u"DELETE"))) {
        const size_t target = nextSignificant(nodes, first + 1);
        if (target < nodes.size() && !nodes[target].isWord(QStringView(u"FROM"))) {
            nodes.insert(nodes.begin() + qsizetype(target),
                         {SqlNode::leaf(Type::Word, QStringLiteral("FROM")), SqlNode::space()});
        }
    }
    aliasDmlTarget(nodes);
    rewriteStructure(nodes);
    quoteNamesWithHash(nodes);
    // The rendered text is trimmed, so trivia at either end of the range is dropped.
    return SqlNode::render(nodes).trimmed();
}

Token word(const QString& text)
{
    return Token{Type::Word, text};
}

// A block Oracle's PL/SQL compiler refuses (ORA-06550 with PLS-00103).
OracleError plsqlSyntax(const QString& construct)
{
    return OracleError(6550, QStringLiteral("PLS-00103: %1").arg(construct));
}

// An anonymous block: BEGIN <steps> END; with the steps the embedded server can run.
class BlockParser
{
public:
    BlockParser(const QList<Token>& tokens, Context& ctx) : m_tokens(tokens), m_ctx(ctx) {}

    QList<BlockStep> parse(qsizetype begin)
    {
        m_pos = skip(begin);
        // translate sends blocks starting with DECLARE here too; they are refused before any step
        // is read.
        if (at(m_pos).isWord(QStringView(u"DECLARE")))
            throw TranslationError(QStringLiteral("DECLARE section in a block"));
        m_pos = skip(m_pos + 1); // BEGIN, checked by the caller
        QList<BlockStep> steps = parseSteps(false);
        if (steps.isEmpty())
            throw plsqlSyntax(QStringLiteral("empty block"));
        // A client sends the block with its final ';' and nothing after it ('/' is SQL*Plus's).
        m_pos = skip(m_pos);
        if (!at(m_pos).isSymbol(QStringView(u";")))
            throw plsqlSyntax(QStringLiteral("missing ; after END of a block"));
        m_pos = skip(m_pos + 1);
        if (m_pos < m_tokens.size())
            throw plsqlSyntax(QStringLiteral("text after END of a block"));
        return steps;
    }

private:
    // Past the end this returns a static default Token (Symbol type, empty text), so every isWord
    // or isSymbol test on it is false.
    const Token& at(qsizetype i) const
    {
        static const Token none;
        return i < m_tokens.size() ? m_tokens.at(i) : none;
    }
    qsizetype skip(qsizetype i) const { return skipTrivia(m_tokens, i, m_tokens.size()); }

    // Blanks and comments may come before the ';', and m_pos ends just past it.
    void expectSemicolon(const QString& after)
    {
        m_pos = skip(m_pos);
        if (!at(m_pos).isSymbol(QStringView(u";")))
            throw plsqlSyntax(QStringLiteral("missing ; after %1 in a block").arg(after));
        ++m_pos;
    }

    // Position of the ';' that ends the statement starting at `from` (outside parentheses).
    qsizetype statementEnd(qsizetype from) const
    {
        int depth = 0;
        for (qsizetype i = from; i < m_tokens.size(); ++i) {
            const Token& t = m_tokens.at(i);
            if (t.isSymbol(QStringView(u"(")))
                ++depth;
            else if (t.isSymbol(QStringView(u")")))
                --depth;
            else if (depth == 0 && t.isSymbol(QStringView(u";")))
                return i;
        }
        throw plsqlSyntax(QStringLiteral("missing ; in a block"));
    }

    // Reads steps until END. Inside an IF it also requires IF and ';' after END; the outer END's
    // ';' is checked by parse. Running out of tokens first is a PL/SQL syntax error.
    QList<BlockStep> parseSteps(bool insideIf)
    {
        QList<BlockStep> steps;
        for (;;) {
            m_pos = skip(m_pos);
            if (m_pos >= m_tokens.size())
                throw plsqlSyntax(insideIf ? QStringLiteral("IF without END IF")
                                           : QStringLiteral("block without END"));
            const Token& t = at(m_pos);
            if (t.isWord(QStringView(u"END"))) {
                m_pos = skip(m_pos + 1);
                if (insideIf) {
                    if (!at(m_pos).isWord(QStringView(u"IF")))
                        throw TranslationError(QStringLiteral("IF without END IF"));
                    ++m_pos;
                    expectSemicolon(QStringLiteral("END IF"));
                }
                return steps;
            }
            steps.append(parseStep());
        }
    }

    BlockStep parseStep()
    {
        const Token& t = at(m_pos);
        BlockStep step;
        if (t.type == Type::Word) {
            const QString& w = t.text;
            // COMMIT and ROLLBACK take an optional WORK before their ';'.
            if (w == QStringView(u"COMMIT") || w == QStringView(u"ROLLBACK")) {
                step.kind = w == QStringView(u"COMMIT") ? BlockStep::Kind::Commit : BlockStep::Kind::Rollback;
                m_pos = skip(m_pos + 1);
                if (at(m_pos).isWord(QStringView(u"WORK")))
                    ++m_pos;
                expectSemicolon(w);
                return step;
            }
            if (w == QStringView(u"NULL")) {
                ++m_pos;
                expectSemicolon(w);
                step.kind = BlockStep::Kind::Null;
                return step;
            }
            if (w == QStringView(u"IF"))
                return parseIf();
            // The statement is translated without its ';', using the block's Context, so links
            // found in any step collect in one list.
            if (w == QStringView(u"INSERT") || w == QStringView(u"UPDATE") || w == QStringView(u"DELETE")) {
                const qsizetype end = statementEnd(m_pos);
                step.kind = BlockStep::Kind::Sql;
                step.sql = translateStatement(m_tokens, m_pos, end, m_ctx);
                m_pos = end + 1;
                return step;
            }
            if (w == QStringView(u"SELECT"))
                throw TranslationError(QStringLiteral("SELECT INTO in a block"));
            if (w == QStringView(u"BEGIN") || w == QStringView(u"DECLARE"))
                throw TranslationError(QStringLiteral("nested block"));
            if (w == QStringView(u"EXCEPTION"))
                throw TranslationError(QStringLiteral("EXCEPTION handler in a block"));
            if (w == QStringView(u"LOOP") || w == QStringView(u"FOR") || w == QStringView(u"WHILE"))
                throw TranslationError(QStringLiteral("%1 loop in a block").arg(w));
            if (w == QStringView(u"ELSE") || w == QStringView(u"ELSIF"))
                throw TranslationError(QStringLiteral("%1 in an IF of a block").arg(w));
            static const char16_t* const statements[] = {
                u"RAISE",   u"RETURN", u"EXIT",  u"GOTO",      u"OPEN", u"FETCH", u"CLOSE",
                u"EXECUTE", u"CASE",   u"MERGE", u"SAVEPOINT", u"LOCK", u"PIPE",  u"CONTINUE"};
            for (const char16_t* s : statements) {
                if (w == QStringView(s))
                    throw TranslationError(QStringLiteral("%1 in a block").arg(w));
            }
            // Any other word is taken as the start of a procedure call.
            return parseCall();
        }
        throw TranslationError(QStringLiteral("unexpected %1 in a block")
                                   .arg(t.type == Type::Symbol ? t.text : QStringLiteral("text")));
    }

    // Only SQL%ROWCOUNT = 0 and SQL%NOTFOUND are accepted as conditions. The tokenizer splits
    // SQL%NOTFOUND into the word SQL, the symbol % and the word NOTFOUND, and that is the order
    // checked here. There is no ELSE branch.
    BlockStep parseIf()
    {
        m_pos = skip(m_pos + 1);
        // Each check either throws or moves m_pos to the next significant token.
        auto expect = [this](bool ok) {
            if (!ok)
                throw TranslationError(
                    QStringLiteral("IF condition other than SQL%ROWCOUNT = 0 or SQL%NOTFOUND"));
            m_pos = skip(m_pos + 1);
        };
        expect(at(m_pos).isWord(QStringView(u"SQL")));
        expect(at(m_pos).isSymbol(QStringView(u"%")));
        if (at(m_pos).isWord(QStringView(u"ROWCOUNT"))) {
            expect(true);
            expect(at(m_pos).isSymbol(QStringView(u"=")));
            expect(at(m_pos).type == Type::Number && at(m_pos).text == QStringView(u"0"));
        } else {
            expect(at(m_pos).isWord(QStringView(u"NOTFOUND")));
        }
        if (!at(m_pos).isWord(QStringView(u"THEN")))
            throw TranslationError(QStringLiteral("IF without THEN"));
        ++m_pos;
        BlockStep step;
        step.kind = BlockStep::Kind::IfNoRows;
        // The body runs up to END IF and its ';', so nested IFs each consume their own END IF.
        step.body = parseSteps(true);
        return step;
    }

    BlockStep parseCall()
    {
        QStringList parts{at(m_pos).text};
        ++m_pos;
        // Name parts must be directly adjacent to their dots, with no blanks between them.
        while (at(m_pos).isSymbol(QStringView(u".")) && at(m_pos + 1).type == Type::Word) {
            parts.append(at(m_pos + 1).text);
            m_pos += 2;
        }
        const QString name = parts.join(u'.');
        m_pos = skip(m_pos);
        if (at(m_pos).isSymbol(QStringView(u":=")))
            throw TranslationError(QStringLiteral("assignment to %1 in a block").arg(name));
        QList<std::pair<qsizetype, qsizetype>> args;
        // The arguments are split on commas at depth 1; deeper commas belong to nested calls, and
        // named notation (=>) is refused.
        if (at(m_pos).isSymbol(QStringView(u"("))) {
            int depth = 0;
            qsizetype argBegin = m_pos + 1;
            qsizetype i = m_pos;
            for (;; ++i) {
                if (i >= m_tokens.size())
                    throw TranslationError(QStringLiteral("unbalanced parentheses"));
                const Token& t = m_tokens.at(i);
                if (t.isSymbol(QStringView(u"(")))
                    ++depth;
                else if (t.isSymbol(QStringView(u")")) && --depth == 0)
                    break;
                else if (depth == 1 && t.isSymbol(QStringView(u","))) {
                    args.append({argBegin, i});
                    argBegin = i + 1;
                } else if (depth == 1 && t.isSymbol(QStringView(u"=>")))
                    throw TranslationError(QStringLiteral("named argument in call to %1").arg(name));
            }
            // "()" with only blanks inside gives no arguments. Once any comma has been seen, the
            // last segment is added even if empty, so "(a,)" gives two arguments and the second
            // then fails as empty.
            if (!args.isEmpty() || skip(argBegin) < i)
                args.append({argBegin, i});
            m_pos = i + 1;
        }
        expectSemicolon(name);
        const RoutineCatalog::Entry* entry = m_ctx.catalog.find(name);
        if (!entry)
            throw TranslationError(QStringLiteral("unknown routine %1").arg(name));
        if (entry->kind != RoutineCatalog::Kind::Procedure)
            throw TranslationError(QStringLiteral("function %1 called as a procedure").arg(entry->name));
        // The count is checked against the catalog's range before any argument is translated.
        if (args.size() < entry->minArgs || args.size() > entry->maxArgs)
            throw TranslationError(QStringLiteral("wrong number of arguments (%1) in call to %2")
                                       .arg(args.size())
                                       .arg(entry->name));
        BlockStep step;
        step.kind = BlockStep::Kind::Call;
        step.routine = entry->name;
        // "SELECT a, b" goes through the same statement translation, so sequences, routines, links
        // and || inside the arguments are rewritten too. Each argument's range is trimmed of
        // trivia at both ends first.
        if (!args.isEmpty()) {
            // The arguments are evaluated as the columns of one SELECT.
            QList<Token> select{word(QStringLiteral("SELECT")), Token{Type::Space, QStringLiteral(" ")}};
            for (qsizetype a = 0; a < args.size(); ++a) {
                qsizetype b = skip(args[a].first);
                qsizetype e = args[a].second;
                while (e > b && m_tokens.at(e - 1).isTrivia())
                    --e;
                if (b >= e)
                    throw TranslationError(QStringLiteral("empty argument in call to %1").arg(name));
                if (a > 0) {
                    select.append(Token{Type::Symbol, QStringLiteral(",")});
                    select.append(Token{Type::Space, QStringLiteral(" ")});
                }
                select.append(m_tokens.mid(b, e - b));
            }
            step.argsSql = translateStatement(select, 0, select.size(), m_ctx);
        }
        return step;
    }

    const QList<Token>& m_tokens;
    Context& m_ctx;
    qsizetype m_pos = 0;
};

// Blanks and comments at the start of raw text.
qsizetype skipRawTrivia(const QString& s, qsizetype i)
{
    for (;;) {
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        if (s.mid(i, 2) == QStringView(u"--")) {
            while (i < s.size() && s.at(i) != u'\n')
                ++i;
        } else if (s.mid(i, 2) == QStringView(u"/*")) {
            const qsizetype e = s.indexOf(QStringView(u"*/"), i + 2);
            if (e < 0)
                return s.size();
            i = e + 2;
        } else {
            return i;
        }
    }
}

// Advances i over name characters and returns them; at a non-name character it returns an empty
// string and leaves i unchanged.
QString rawWord(const QString& s, qsizetype& i)
{
    const qsizetype b = i;
    while (i < s.size() &&
           (s.at(i).isLetterOrNumber() || s.at(i) == u'_' || s.at(i) == u'$' || s.at(i) == u'#'))
        ++i;
    return s.mid(b, i - b);
}

// Oracle's unquoted name: a letter, then letters, digits, _, $ and #.
bool isPlainName(const QString& word)
{
    // Unlike the tokenizer's letter test, only ASCII letters count here.
    const auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    if (word.isEmpty() || !letter(word.front()))
        return false;
    return std::all_of(word.begin(), word.end(), [&](QChar c) {
        return letter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'#';
    });
}

// SET ROLE role [IDENTIFIED BY password]: read from the raw text, because a password need not
// be a valid token; no error text ever quotes it.
void parseSetRole(const QString& s, qsizetype i, Translation& t)
{
    const TranslationError syntax(QStringLiteral("SET ROLE syntax (SET ROLE role IDENTIFIED BY password)"));
    // i points at SET, so i + 3 moves past the three letters of SET.
    i = skipRawTrivia(s, i + 3);
    const QString role = rawWord(s, i);
    if (role.toUpper() != QStringView(u"ROLE")) {
        static const QStringList others = {QStringLiteral("TRANSACTION"), QStringLiteral("CONSTRAINT"),
                                           QStringLiteral("CONSTRAINTS")};
        // These SET forms are reported as unsupported; any other option gets Oracle's ORA-00922.
        if (others.contains(role.toUpper()))
            throw TranslationError(QStringLiteral("SET %1").arg(role.toUpper()));
        throw OracleError(922, QStringLiteral("missing or invalid option"));
    }
    i = skipRawTrivia(s, i);
    // A quoted role name yields no raw word, so it ends up as the syntax error.
    t.role = rawWord(s, i).toUpper();
    if (t.role.isEmpty())
        throw syntax;
    i = skipRawTrivia(s, i);
    const QString rest = s.mid(i);
    t.kind = Translation::Kind::SetRole;
    // As Oracle: a statement a client sends ends without ';', and '/' belongs to SQL*Plus.
    const auto checkEnd = [&](qsizetype k) {
        if (k >= rest.size())
            return;
        if (rest.at(k) == u';')
            throw OracleError(911, QStringLiteral("invalid character"));
        if (rest.at(k) == u'/')
            throw OracleError(933, QStringLiteral("SQL command not properly ended"));
        throw syntax;
    };
    // SET ROLE without IDENTIFIED BY ends here, and the same end rules apply.
    if (rest.isEmpty() || rest.at(0) == u';' || rest.at(0) == u'/') {
        checkEnd(0);
        return;
    }
    qsizetype j = 0;
    if (rawWord(rest, j).toUpper() != QStringView(u"IDENTIFIED"))
        throw syntax;
    j = skipRawTrivia(rest, j);
    if (rawWord(rest, j).toUpper() != QStringView(u"BY"))
        throw syntax;
    // The password: a quoted identifier (inner quotes doubled), or unquoted up to a blank or a
    // comment, which Oracle takes only as a plain name; only blanks and comments may follow it.
    j = skipRawTrivia(rest, j);
    QString password;
    qsizetype end = j;
    if (end < rest.size() && rest.at(end) == u'"') {
        // Each search starts after the previous quote pair, so "a""b" ends at its last quote and
        // yields the password a"b.
        for (end = j + 1;; end += 2) {
            end = rest.indexOf(u'"', end);
            if (end < 0)
                throw syntax;
            if (end + 1 >= rest.size() || rest.at(end + 1) != u'"')
                break;
        }
        password = rest.mid(j + 1, end - j - 1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        ++end;
    } else {
        // An unquoted password ends at a blank, a ';' or the start of a comment; a ';' right after
        // it is then caught by checkEnd as ORA-00911.
        while (end < rest.size() && !rest.at(end).isSpace() && rest.at(end) != u';' &&
               rest.mid(end, 2) != QStringView(u"--") && rest.mid(end, 2) != QStringView(u"/*"))
            ++end;
        password = rest.mid(j, end - j);
        if (!password.isEmpty() && !isPlainName(password))
            throw OracleError(988, QStringLiteral("missing or invalid password(s)"));
    }
    if (password.isEmpty())
        throw syntax;
    checkEnd(skipRawTrivia(rest, end));
    // The password is stored only after the end of the text has passed its checks.
    t.rolePassword = password;
}

} // namespace

Translator::Translator(const RoutineCatalog& catalog) : m_catalog(catalog) {}

Translation Translator::translate(const QString& oracleSql) const
{
    Translation t;
    {
        qsizetype i = skipRawTrivia(oracleSql, 0);
        qsizetype j = i;
        // Any statement whose first raw word is SET, in any case, goes to parseSetRole before
        // tokenizing.
        if (rawWord(oracleSql, j).toUpper() == QStringView(u"SET")) {
            parseSetRole(oracleSql, i, t);
            return t;
        }
    }
    const QList<Token> tokens = Tokenizer::tokenize(oracleSql);
    // Parameter names are stored without the colon, in upper case, once each, in order of first
    // appearance. They are collected from the whole text, blocks included.
    for (const Token& tok : tokens) {
        if (tok.type == Type::Parameter) {
            const QString name = tok.text.mid(1);
            if (!t.parameters.contains(name))
                t.parameters.append(name);
        }
    }
    Context ctx{m_catalog, t.links, false};
    const qsizetype first = skipTrivia(tokens, 0, tokens.size());
    if (first >= tokens.size())
        throw TranslationError(QStringLiteral("empty statement"));
    const Token& head = tokens.at(first);
    // keyword is empty when the first significant token is not a word, for example "(".
    const QString keyword = head.type == Type::Word ? head.text : QString();

    if (keyword == QStringView(u"BEGIN") || keyword == QStringView(u"DECLARE")) {
        // Oracle compiles the whole block before it resolves a name: a block that does not end
        // with "; END;" (END, or END and the block's name) is refused for that first.
        QList<qsizetype> sig;
        for (qsizetype i = first; i < tokens.size(); ++i)
            if (!tokens.at(i).isTrivia())
                sig.append(i);
        const auto word = [&](qsizetype k, QStringView w) {
            return k >= 0 && tokens.at(sig.at(k)).isWord(w);
        };
        const auto symbol = [&](qsizetype k, QStringView s) {
            return k >= 0 && tokens.at(sig.at(k)).isSymbol(s);
        };
        // For "BEGIN NULL; END;" the significant tokens are BEGIN NULL ; END ;, and end = 3 is
        // END. With "END MYBLOCK;" the token at that position is the block's name, so end moves
        // back one place to END.
        qsizetype end = sig.size() - 2;
        if (end >= 1 && !word(end, u"END") && tokens.at(sig.at(end)).type == Type::Word &&
            word(end - 1, u"END"))
            --end;
        // The lambdas refuse negative positions, so a block too short for the pattern, such as a
        // lone BEGIN, gets this error instead of an out-of-range access.
        if (!symbol(sig.size() - 1, u";") || !word(end, u"END") || !symbol(end - 1, u";"))
            throw plsqlSyntax(QStringLiteral("a block ends with \"; END;\""));
        t.kind = Translation::Kind::Block;
        t.steps = BlockParser(tokens, ctx).parse(first);
        return t;
    }
    if (keyword == QStringView(u"COMMIT") || keyword == QStringView(u"ROLLBACK")) {
        t.kind = keyword == QStringView(u"COMMIT") ? Translation::Kind::Commit : Translation::Kind::Rollback;
        qsizetype i = skipTrivia(tokens, first + 1, tokens.size());
        // Only an optional WORK may follow; a trailing ';' is Oracle's ORA-00911, and any other
        // text is refused as unsupported.
        if (i < tokens.size() && tokens.at(i).isWord(QStringView(u"WORK")))
            i = skipTrivia(tokens, i + 1, tokens.size());
        if (i < tokens.size() && tokens.at(i).isSymbol(QStringView(u";")))
            throw OracleError(911, QStringLiteral("invalid character"));
        if (i < tokens.size())
            throw TranslationError(QStringLiteral("%1 with options").arg(keyword));
        return t;
    }
    // A statement opening with a parenthesis is taken as a query.
    if (keyword == QStringView(u"SELECT") || keyword == QStringView(u"WITH") ||
        head.isSymbol(QStringView(u"("))) {
        t.kind = Translation::Kind::Query;
    } else if (keyword == QStringView(u"INSERT") || keyword == QStringView(u"UPDATE") ||
               keyword == QStringView(u"DELETE")) {
        t.kind = Translation::Kind::Dml;
    } else if (keyword == QStringView(u"CREATE") || keyword == QStringView(u"ALTER") ||
               keyword == QStringView(u"DROP")) {
        t.kind = Translation::Kind::Dml;
        ctx.ddl = true;
    } else {
        if (keyword == QStringView(u"CALL")) {
            // CALL needs the routine's argument list, even an empty one.
            bool hasArguments = false;
            // CALL without any "(" gets Oracle's own error; with one, it is still refused below as
            // an unsupported statement.
            for (qsizetype i = first + 1; i < tokens.size() && !hasArguments; ++i)
                hasArguments = tokens.at(i).isSymbol(QStringView(u"("));
            if (!hasArguments)
                throw OracleError(6576, QStringLiteral("not a valid function or procedure name"));
        }
        throw TranslationError(keyword.isEmpty()
                                   ? QStringLiteral("statement that does not start with a keyword")
                                   : QStringLiteral("%1 statement").arg(keyword));
    }
    // One statement only; a final ';' is dropped.
    qsizetype last = tokens.size() - 1;
    // last cannot drop below first, because the token at first is not trivia.
    while (tokens.at(last).isTrivia())
        --last;
    // A ';' before the last significant token means more than one statement; a ';' inside a string
    // literal is part of a String token and is not seen here.
    for (qsizetype i = first; i < last; ++i) {
        if (tokens.at(i).isSymbol(QStringView(u";")))
            throw TranslationError(QStringLiteral("more than one statement"));
    }
    // A client sends a statement without the ';' of a script: Oracle refuses it.
    if (tokens.at(last).isSymbol(QStringView(u";")))
        throw OracleError(911, QStringLiteral("invalid character"));
    // Oracle's syntax checks run on the original tokens before any rewriting; DDL has its own
    // check.
    if (ctx.ddl)
        OracleSyntax::checkDdl(tokens);
    else
        OracleSyntax::check(tokens);
    t.sql = translateStatement(tokens, 0, tokens.size(), ctx);
    // Column types are derived from the original Oracle tokens, and only for queries.
    if (t.kind == Translation::Kind::Query)
        t.columnTypes = ColumnTypes::of(tokens);
    return t;
}

QString Translator::linkSchemaAlias(const QString& link, const QString& schema)
{
    // Characters other than letters, digits and _ become _, so link REMOTE.DB with schema hr gives
    // LNK_REMOTE_DB_HR.
    QString alias = QStringLiteral("LNK_%1_%2").arg(link, schema).toUpper();
    for (QChar& c : alias) {
        if (!c.isLetterOrNumber() && c != u'_')
            c = u'_';
    }
    return alias;
}

QString Translator::sqliteFunctionName(const QString& routine)
{
    // Each dot becomes two underscores after upper-casing, so pkg.fn gives PKG__FN and S.PKG.FN
    // gives S__PKG__FN.
    return routine.toUpper().replace(u'.', QStringLiteral("__"));
}

} // namespace hostdb
