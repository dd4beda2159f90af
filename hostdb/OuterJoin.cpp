/*
 * Rewrites Oracle's (+) outer-join marks on one nesting level of a statement into SQLite LEFT JOIN
 * syntax. findBlocks finds each SELECT ... FROM ... WHERE block on the level. For each block,
 * rewriteBlock splits the WHERE into top-level conjuncts and the FROM into comma items, and ties
 * each marked conjunct to the one FROM item that its (+) columns qualify. It then orders the moved
 * items so that a join follows every joined table it names, and splices the new FROM and WHERE
 * back into the node list. Sub-queries sit inside Parens nodes, so only the level passed in is
 * touched; any (+) that cannot be placed raises TranslationError.
 */
#include "hostdb/OuterJoin.h"

#include "hostdb/OracleError.h"

#include <algorithm>

namespace hostdb {

namespace {

using List = SqlNode::List;

// A table, alias or column name, bare or quoted.
bool isName(const SqlNode& n)
{
    return n.isType(Token::Type::Word) || n.isType(Token::Type::QuotedName);
}

bool containsOuterJoin(const List& nodes, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i) {
        if (nodes[i].isType(Token::Type::OuterJoin))
            return true;
    }
    return false;
}

// True for a node that closes a FROM or WHERE region: ';', a clause or set keyword, or another
// SELECT. WHERE closes only the FROM region, which is why fromClause is true there.
bool endsClause(const SqlNode& n, bool fromClause)
{
    if (n.isSymbol(QStringView(u";")))
        return true;
    if (!n.isType(Token::Type::Word))
        return false;
    static const char16_t* const words[] = {u"GROUP",  u"HAVING", u"ORDER",   u"UNION", u"INTERSECT",
                                            u"EXCEPT", u"MINUS",  u"CONNECT", u"START", u"FOR",
                                            u"LIMIT",  u"WINDOW", u"SELECT"};
    for (const char16_t* w : words) {
        if (n.token.text == QStringView(w))
            return true;
    }
    return fromClause && n.token.text == QStringView(u"WHERE");
}

bool isSetOperator(const SqlNode& n)
{
    return n.isWord(QStringView(u"UNION")) || n.isWord(QStringView(u"INTERSECT")) ||
           n.isWord(QStringView(u"EXCEPT")) || n.isWord(QStringView(u"MINUS"));
}

// A SELECT ... FROM ... WHERE ... block of one level, as node positions.
struct Block
{
    size_t fromBegin = 0, fromEnd = 0;
    size_t whereKeyword = 0, whereBegin = 0, whereEnd = 0;
    bool hasWhere = false;
};

// For each SELECT it looks ahead for its FROM, stopping at another SELECT or set operator. The
// FROM region runs to the first clause end (WHERE included) and the WHERE region to the next
// clause end; scanning resumes after the block. Example: "SELECT 1 FROM A, B WHERE X ORDER BY Y"
// gives FROM region " A, B " and WHERE region " X ", ending at ORDER.
std::vector<Block> findBlocks(const List& nodes)
{
    std::vector<Block> blocks;
    size_t i = 0;
    while (i < nodes.size()) {
        if (!nodes[i].isWord(QStringView(u"SELECT"))) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < nodes.size() && !nodes[j].isWord(QStringView(u"FROM")) &&
               !nodes[j].isWord(QStringView(u"SELECT")) && !isSetOperator(nodes[j]))
            ++j;
        // No FROM before the next SELECT or set operator, or none at all: resume at that node so
        // that its own SELECT is still examined.
        if (j >= nodes.size() || !nodes[j].isWord(QStringView(u"FROM"))) {
            i = j;
            continue;
        }
        Block b;
        b.fromBegin = j + 1;
        size_t k = b.fromBegin;
        while (k < nodes.size() && !endsClause(nodes[k], true))
            ++k;
        b.fromEnd = k;
        if (k < nodes.size() && nodes[k].isWord(QStringView(u"WHERE"))) {
            b.hasWhere = true;
            b.whereKeyword = k;
            b.whereBegin = k + 1;
            k = b.whereBegin;
            while (k < nodes.size() && !endsClause(nodes[k], false))
                ++k;
            b.whereEnd = k;
        }
        blocks.push_back(b);
        i = k;
    }
    return blocks;
}

// Start positions of the parts of [begin, end) separated by top-level AND (conditions) or
// commas (FROM items); every part after the first starts at its separator.
std::vector<size_t> splitParts(const List& nodes, size_t begin, size_t end, bool conditions)
{
    // Part 0 starts at begin itself; each separator adds a start at its own position.
    std::vector<size_t> starts{begin};
    int pendingBetween = 0;
    for (size_t i = begin; i < end; ++i) {
        const SqlNode& n = nodes[i];
        if (conditions) {
            // Each BETWEEN claims the next AND as its upper bound, so "A BETWEEN 1 AND 2 AND B =
            // C" splits only at the second AND.
            if (n.isWord(QStringView(u"BETWEEN"))) {
                ++pendingBetween;
            } else if (n.isWord(QStringView(u"AND"))) {
                if (pendingBetween > 0)
                    --pendingBetween;
                else
                    starts.push_back(i);
            }
        } else if (n.isSymbol(QStringView(u","))) {
            starts.push_back(i);
        }
    }
    return starts;
}

struct Part
{
    size_t begin = 0; // first node after the separator
    size_t end = 0;
};

// Turns separator positions into part extents: part 0 runs from the region start, each later part
// from just after its separator, and each ends at the next separator or at regionEnd.
std::vector<Part> partsOf(const std::vector<size_t>& starts, size_t regionBegin, size_t regionEnd)
{
    std::vector<Part> parts;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : regionEnd;
        parts.push_back(Part{k == 0 ? regionBegin : starts[k] + 1, end});
    }
    return parts;
}

// The region without the removed parts and their separators; the blanks before the first
// part are kept in front of whatever part comes first now.
List withoutParts(const List& nodes, const std::vector<size_t>& starts, size_t regionEnd,
                  const std::vector<bool>& removed)
{
    List out;
    bool first = true;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t begin = starts[k];
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : regionEnd;
        if (removed[k])
            continue;
        // The first kept part was not the original first. It takes the leading blanks of the old
        // first part, then drops its own separator and the blanks after it, so "FROM a, b" with a
        // removed reads "FROM b" and not "FROM , b".
        if (first && k > 0) {
            for (size_t i = starts[0]; i < starts[1] && nodes[i].isTrivia(); ++i)
                out.push_back(nodes[i]);
            size_t i = begin + 1;
            while (i < end && nodes[i].isTrivia())
                ++i;
            out.insert(out.end(), nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(end));
        } else {
            out.insert(out.end(), nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(end));
        }
        first = false;
    }
    return out;
}

// A table of the FROM list and the names its columns are qualified with.
struct FromItem
{
    Part part;
    QString fullName; // schema.table as written (upper case when unquoted)
    QString lastName; // table
    QString alias;
    bool simple = false; // a table or sub-query with an optional alias, nothing else
};

// Reads the significant (non-trivia) nodes of one FROM item: a Parens sub-query or a dotted name,
// then an optional AS and an optional alias. "S.T X" gives fullName S.T, lastName T, alias X and
// is simple. "T JOIN U ON ..." leaves nodes over, so simple stays false; an empty part also stays
// non-simple.
FromItem describeItem(const List& nodes, Part part)
{
    FromItem item{part, {}, {}, {}, false};
    std::vector<size_t> sig;
    for (size_t i = part.begin; i < part.end; ++i) {
        if (!nodes[i].isTrivia())
            sig.push_back(i);
    }
    if (sig.empty())
        return item;
    size_t s = 0;
    if (nodes[sig[0]].kind == SqlNode::Kind::Parens) {
        s = 1;
    } else if (isName(nodes[sig[0]])) {
        item.fullName = nodes[sig[0]].token.text;
        item.lastName = item.fullName;
        s = 1;
        // Each dot must directly follow the name before it, with no blank in between.
        while (s + 1 < sig.size() && sig[s] == sig[s - 1] + 1 && nodes[sig[s]].isSymbol(QStringView(u".")) &&
               isName(nodes[sig[s + 1]])) {
            item.lastName = nodes[sig[s + 1]].token.text;
            item.fullName += u'.' + item.lastName;
            s += 2;
        }
    } else {
        return item;
    }
    if (s < sig.size() && nodes[sig[s]].isWord(QStringView(u"AS")))
        ++s;
    if (s < sig.size() && isName(nodes[sig[s]])) {
        item.alias = nodes[sig[s]].token.text;
        ++s;
    }
    item.simple = s == sig.size();
    return item;
}

// An alias hides the table name: with "T X" only X matches. Without an alias, both full and last
// name match, so "S.T" and "T" both find S.T. Comparison is exact text, and non-simple items never
// match.
bool refersTo(const FromItem& item, const QString& qualifier)
{
    if (!item.simple)
        return false;
    if (!item.alias.isEmpty())
        return item.alias == qualifier;
    return !item.fullName.isEmpty() && (item.fullName == qualifier || item.lastName == qualifier);
}

// The qualifier of the column path that ends at `last` ("A" of A.COL, "S.T" of S.T.COL).
QString qualifierBefore(const List& nodes, size_t begin, size_t last)
{
    // Walks back over ". name" pairs from the marked column, then drops the column itself.
    // Example: S.T.COL gives "S.T"; a bare COL is refused because no table can be told from it.
    if (!isName(nodes[last]))
        throw TranslationError(QStringLiteral("outer join (+) after something that is not a column"));
    QStringList parts{nodes[last].token.text};
    size_t i = last;
    while (i >= begin + 2 && nodes[i - 1].isSymbol(QStringView(u".")) && isName(nodes[i - 2])) {
        parts.prepend(nodes[i - 2].token.text);
        i -= 2;
    }
    if (parts.size() < 2)
        throw TranslationError(QStringLiteral("outer join (+) on an unqualified column"));
    parts.removeLast();
    return parts.join(u'.');
}

// Every qualifier used in a column path of the condition, nested levels included.
void collectQualifiers(const List& nodes, QStringList& out)
{
    // For a path A.B.C it appends A and A.B, every prefix short of the full path, since the last
    // name is the column; a bare name appends nothing. Names that follow a dot are skipped because
    // they belong to a path already walked.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const SqlNode& n = nodes[i];
        if (n.kind != SqlNode::Kind::Leaf) {
            collectQualifiers(n.children, out);
            continue;
        }
        if (!isName(n) || (i > 0 && nodes[i - 1].isSymbol(QStringView(u"."))))
            continue;
        QString path = n.token.text;
        size_t j = i;
        while (j + 2 < nodes.size() && nodes[j + 1].isSymbol(QStringView(u".")) && isName(nodes[j + 2])) {
            out.append(path);
            path += u'.' + nodes[j + 2].token.text;
            j += 2;
        }
    }
}

void stripTrailingTrivia(List& nodes)
{
    while (!nodes.empty() && nodes.back().isTrivia())
        nodes.pop_back();
}

// The blanks and comments that ended the original region, so that the next clause stays apart.
void appendTrailingTrivia(List& out, const List& nodes, size_t begin, size_t end)
{
    // Copies the trailing trivia of [begin, end). When there is none and a node follows the
    // region, a single space is added instead.
    size_t i = end;
    while (i > begin && nodes[i - 1].isTrivia())
        --i;
    out.insert(out.end(), nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(end));
    if (i == end && end < nodes.size())
        out.push_back(SqlNode::space());
}

// One FROM item turned into a LEFT JOIN, named by its index in items, with the conjuncts (stripped
// of (+)) that form its ON condition, in WHERE order.
struct Moved
{
    size_t item = 0;
    std::vector<List> conditions;
};

// Copy of one conjunct through SqlNode::trimmed without its (+) marks; a Space node directly
// before a mark goes with it, so "B.X (+)" becomes "B.X".
List conditionWithoutMarks(const List& nodes, Part part)
{
    List cond = SqlNode::trimmed(nodes, part.begin, part.end);
    List out;
    for (SqlNode& n : cond) {
        if (n.isType(Token::Type::OuterJoin)) {
            if (!out.empty() && out.back().isType(Token::Type::Space))
                out.pop_back();
            continue;
        }
        out.push_back(std::move(n));
    }
    return out;
}

void rewriteBlock(List& nodes, const Block& b)
{
    const std::vector<size_t> condStarts = splitParts(nodes, b.whereBegin, b.whereEnd, true);
    const std::vector<Part> conds = partsOf(condStarts, b.whereBegin, b.whereEnd);
    const std::vector<size_t> itemStarts = splitParts(nodes, b.fromBegin, b.fromEnd, false);
    const std::vector<Part> itemParts = partsOf(itemStarts, b.fromBegin, b.fromEnd);
    std::vector<FromItem> items;
    for (const Part& p : itemParts)
        items.push_back(describeItem(nodes, p));

    std::vector<bool> condRemoved(conds.size(), false);
    std::vector<Moved> movedItems;
    for (size_t c = 0; c < conds.size(); ++c) {
        const Part& part = conds[c];
        if (!containsOuterJoin(nodes, part.begin, part.end))
            continue;
        QString qualifier;
        // Every (+) must follow a qualified column, and all marks of one conjunct must name the
        // same table. A top-level OR anywhere in the marked conjunct is refused.
        for (size_t i = part.begin; i < part.end; ++i) {
            if (nodes[i].isWord(QStringView(u"OR")))
                throw TranslationError(QStringLiteral("outer join (+) inside OR"));
            if (!nodes[i].isType(Token::Type::OuterJoin))
                continue;
            size_t last = i;
            while (last > part.begin && nodes[last - 1].isTrivia())
                --last;
            if (last == part.begin)
                throw TranslationError(QStringLiteral("outer join (+) without a column"));
            // last - 1 is the node just before the mark, with blanks skipped.
            const QString q = qualifierBefore(nodes, part.begin, last - 1);
            if (!qualifier.isEmpty() && q != qualifier)
                throw TranslationError(QStringLiteral("outer join (+) on two tables in one condition"));
            qualifier = q;
        }
        // found stays items.size() when nothing matches; a second match means two FROM items
        // answer to the same qualifier.
        size_t found = items.size();
        for (size_t k = 0; k < items.size(); ++k) {
            if (refersTo(items[k], qualifier)) {
                if (found != items.size())
                    throw TranslationError(
                        QStringLiteral("outer join (+) on an ambiguous table %1").arg(qualifier));
                found = k;
            }
        }
        // refersTo never matches a non-simple item, so when one exists a JOIN clause is reported
        // as the cause.
        if (found == items.size()) {
            const bool joins =
                std::any_of(items.begin(), items.end(), [](const FromItem& it) { return !it.simple; });
            throw TranslationError(
                joins ? QStringLiteral("outer join (+) mixed with JOIN clauses")
                      : QStringLiteral("outer join (+) on %1, which is not in FROM").arg(qualifier));
        }
        // Conjuncts naming the same table collect under one Moved entry; entries are ordered by
        // their first marked conjunct.
        auto it = std::find_if(movedItems.begin(), movedItems.end(),
                               [&](const Moved& m) { return m.item == found; });
        if (it == movedItems.end()) {
            movedItems.push_back(Moved{found, {}});
            it = movedItems.end() - 1;
        }
        it->conditions.push_back(conditionWithoutMarks(nodes, part));
        condRemoved[c] = true;
    }
    // At least one item must stay in the comma list to serve as the left side of the joins.
    if (movedItems.size() >= items.size())
        throw TranslationError(QStringLiteral("outer join (+) on every table of FROM"));

    // A joined table whose condition names another joined table must come after it.
    std::vector<std::vector<size_t>> deps(movedItems.size());
    // m depends on o when a qualifier in m's ON conditions names o's table; each entry's own table
    // is skipped.
    for (size_t m = 0; m < movedItems.size(); ++m) {
        QStringList qualifiers;
        for (const List& cond : movedItems[m].conditions)
            collectQualifiers(cond, qualifiers);
        for (size_t o = 0; o < movedItems.size(); ++o) {
            if (o == m)
                continue;
            for (const QString& q : qualifiers) {
                if (refersTo(items[movedItems[o].item], q)) {
                    deps[m].push_back(o);
                    break;
                }
            }
        }
    }
    // Each round places, in FROM order, the first unplaced item whose dependencies are all placed.
    // Example: FROM A, C, B WHERE A.X = B.X(+) AND B.Y = C.Y(+): C depends on B, so the result is
    // "FROM A LEFT JOIN B ON A.X = B.X LEFT JOIN C ON B.Y = C.Y". A round that places nothing
    // means a cycle.
    std::vector<size_t> order;
    std::vector<bool> placed(movedItems.size(), false);
    std::vector<size_t> byPosition(movedItems.size());
    for (size_t m = 0; m < movedItems.size(); ++m)
        byPosition[m] = m;
    std::sort(byPosition.begin(), byPosition.end(),
              [&](size_t x, size_t y) { return movedItems[x].item < movedItems[y].item; });
    while (order.size() < movedItems.size()) {
        bool progress = false;
        for (size_t m : byPosition) {
            if (placed[m])
                continue;
            if (std::all_of(deps[m].begin(), deps[m].end(), [&](size_t d) { return placed[d]; })) {
                placed[m] = true;
                order.push_back(m);
                progress = true;
                break;
            }
        }
        if (!progress)
            throw TranslationError(QStringLiteral("outer join (+) in a cycle of tables"));
    }

    std::vector<bool> itemRemoved(items.size(), false);
    for (const Moved& m : movedItems)
        itemRemoved[m.item] = true;
    // Moved items drop out with their commas, and the trailing blanks are stripped so that the
    // joins follow the last kept item directly.
    List from = withoutParts(nodes, itemStarts, b.fromEnd, itemRemoved);
    stripTrailingTrivia(from);
    List joins;
    for (size_t m : order) {
        const FromItem& item = items[movedItems[m].item];
        joins.push_back(SqlNode::space());
        joins.push_back(SqlNode::leaf(Token::Type::Word, QStringLiteral("LEFT")));
        joins.push_back(SqlNode::space());
        joins.push_back(SqlNode::leaf(Token::Type::Word, QStringLiteral("JOIN")));
        joins.push_back(SqlNode::space());
        // The joined table is repeated as written, alias included.
        const List table = SqlNode::trimmed(nodes, item.part.begin, item.part.end);
        joins.insert(joins.end(), table.begin(), table.end());
        joins.push_back(SqlNode::space());
        joins.push_back(SqlNode::leaf(Token::Type::Word, QStringLiteral("ON")));
        bool firstCond = true;
        for (const List& cond : movedItems[m].conditions) {
            if (!firstCond) {
                joins.push_back(SqlNode::space());
                joins.push_back(SqlNode::leaf(Token::Type::Word, QStringLiteral("AND")));
            }
            joins.push_back(SqlNode::space());
            joins.insert(joins.end(), cond.begin(), cond.end());
            firstCond = false;
        }
    }
    from.insert(from.end(), joins.begin(), joins.end());
    // WHERE survives only if at least one conjunct had no (+).
    const bool keepWhere = std::find(condRemoved.begin(), condRemoved.end(), false) != condRemoved.end();
    // Without WHERE, the blanks that ended the conditions separate the joins from what follows.
    if (keepWhere)
        appendTrailingTrivia(from, nodes, b.fromBegin, b.fromEnd);

    List where;
    if (keepWhere) {
        where.push_back(nodes[b.whereKeyword]);
        // The original WHERE keyword node is kept, followed by the unmarked conjuncts.
        List rest = withoutParts(nodes, condStarts, b.whereEnd, condRemoved);
        stripTrailingTrivia(rest);
        where.insert(where.end(), rest.begin(), rest.end());
        appendTrailingTrivia(where, nodes, b.whereBegin, b.whereEnd);
    } else {
        appendTrailingTrivia(where, nodes, b.whereBegin, b.whereEnd);
    }

    // The level's nodes are moved, not copied: `from` and `where` already hold what they need.
    auto take = [&](size_t begin, size_t end) {
        return std::pair(std::make_move_iterator(nodes.begin() + qsizetype(begin)),
                         std::make_move_iterator(nodes.begin() + qsizetype(end)));
    };
    // Layout: the nodes up to and including FROM, the new FROM list, the nodes from fromEnd to the
    // WHERE keyword, the new WHERE (or only its trailing blanks), then everything after whereEnd.
    List out;
    out.reserve(nodes.size() + joins.size());
    auto [headBegin, headEnd] = take(0, b.fromBegin);
    out.insert(out.end(), headBegin, headEnd);
    out.insert(out.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    auto [midBegin, midEnd] = take(b.fromEnd, b.whereKeyword);
    out.insert(out.end(), midBegin, midEnd);
    out.insert(out.end(), std::make_move_iterator(where.begin()), std::make_move_iterator(where.end()));
    auto [tailBegin, tailEnd] = take(b.whereEnd, nodes.size());
    out.insert(out.end(), tailBegin, tailEnd);
    nodes = std::move(out);
}

} // namespace

// A level with no (+) is returned untouched; blocks whose WHERE holds no mark are skipped.
void OuterJoin::rewriteLevel(SqlNode::List& nodes)
{
    if (!containsOuterJoin(nodes, 0, nodes.size()))
        return;
    const std::vector<Block> blocks = findBlocks(nodes);
    // Later blocks first, so that the positions of the earlier ones stay valid.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (it->hasWhere && containsOuterJoin(nodes, it->whereBegin, it->whereEnd))
            rewriteBlock(nodes, *it);
    }
    // Marks still present sit in a select list, an ORDER BY, a block without WHERE or another
    // place no block covers, and are refused.
    if (containsOuterJoin(nodes, 0, nodes.size()))
        throw TranslationError(QStringLiteral("outer join (+) outside the WHERE conditions of a query"));
}

} // namespace hostdb
