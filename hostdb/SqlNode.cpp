#include "hostdb/SqlNode.h"

#include "hostdb/OracleError.h"

namespace hostdb {

SqlNode::List SqlNode::build(const QList<Token>& tokens, qsizetype begin, qsizetype end)
{
    List root;
    root.reserve(size_t(end - begin));
    std::vector<SqlNode> open; // the groups being filled, innermost last
    auto current = [&]() -> List& { return open.empty() ? root : open.back().children; };
    bool afterDot = false;
    for (qsizetype i = begin; i < end; ++i) {
        const Token& t = tokens.at(i);
        if (t.isSymbol(QStringView(u"("))) {
            open.push_back(SqlNode{Kind::Parens, Token{}, {}});
        } else if (t.isSymbol(QStringView(u")"))) {
            if (open.empty() || open.back().kind != Kind::Parens)
                throw TranslationError(open.empty() ? QStringLiteral("unbalanced parentheses")
                                                    : QStringLiteral("CASE without END"));
            SqlNode done = std::move(open.back());
            open.pop_back();
            current().push_back(std::move(done));
        } else if (!afterDot && t.isWord(QStringView(u"CASE"))) {
            open.push_back(SqlNode{Kind::Case, Token{}, {}});
        } else if (!afterDot && t.isWord(QStringView(u"END")) && !open.empty() &&
                   open.back().kind == Kind::Case) {
            SqlNode done = std::move(open.back());
            open.pop_back();
            current().push_back(std::move(done));
        } else {
            current().push_back(SqlNode{Kind::Leaf, t, {}});
        }
        if (!t.isTrivia())
            afterDot = t.isSymbol(QStringView(u"."));
    }
    if (!open.empty())
        throw TranslationError(open.back().kind == Kind::Case ? QStringLiteral("CASE without END")
                                                              : QStringLiteral("unbalanced parentheses"));
    return root;
}

void SqlNode::renderTo(const List& nodes, QString& out)
{
    for (const SqlNode& n : nodes) {
        switch (n.kind) {
        case Kind::Leaf:
            out += n.token.text;
            break;
        case Kind::Parens:
            out += u'(';
            renderTo(n.children, out);
            out += u')';
            break;
        case Kind::Case:
            out += QStringView(u"CASE");
            renderTo(n.children, out);
            out += QStringView(u"END");
            break;
        }
    }
}

QString SqlNode::render(const List& nodes)
{
    QString out;
    out.reserve(256);
    renderTo(nodes, out);
    return out;
}

SqlNode::List SqlNode::trimmed(const List& nodes, size_t begin, size_t end)
{
    while (begin < end && nodes[begin].isTrivia())
        ++begin;
    while (end > begin && nodes[end - 1].isTrivia())
        --end;
    return List(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(end));
}

} // namespace hostdb
