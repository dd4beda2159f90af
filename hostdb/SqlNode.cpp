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

namespace {

// Rendering that keeps every line comment ended by a line break: a rewrite may move the text
// after a comment (an operand of ||, a condition that loses its (+)) without the break, and
// the comment would then swallow the rest of the line. SQLite ends a line comment at \n only.
class Renderer final
{
public:
    explicit Renderer(QString& out) : m_out(out) {}

    void nodes(const SqlNode::List& list)
    {
        for (const SqlNode& n : list) {
            switch (n.kind) {
            case SqlNode::Kind::Leaf:
                if (n.token.text.isEmpty())
                    break;
                append(n.token.text);
                m_lineComment = n.token.type == Token::Type::Comment && n.token.text.startsWith(u"--");
                break;
            case SqlNode::Kind::Parens:
                append(u"(");
                nodes(n.children);
                append(u")");
                break;
            case SqlNode::Kind::Case:
                append(u"CASE");
                nodes(n.children);
                append(u"END");
                break;
            }
        }
    }

private:
    // A name written right after these would read as one token with them: a longer name, or a
    // parameter (:name, @name) that SQLite would bind. A rewrite that puts a name where the
    // Oracle text had none (ORA_CONCAT for 'a' || 'b') keeps the two apart with a blank.
    static bool gluesTo(QChar c) { return isNamePart(c) || c == u':' || c == u'@'; }

    void append(QStringView text)
    {
        if (text.isEmpty())
            return;
        if (m_lineComment && !text.startsWith(u'\n') && !text.startsWith(u"\r\n"))
            m_out += u'\n';
        else if (!m_out.isEmpty() && gluesTo(m_out.back()) && isNamePart(text.front()))
            m_out += u' ';
        m_lineComment = false;
        m_out += text;
    }

    QString& m_out;
    bool m_lineComment = false;
};

} // namespace

void SqlNode::renderTo(const List& nodes, QString& out)
{
    Renderer(out).nodes(nodes);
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
