#pragma once

#include "hostdb/Tokenizer.h"

#include <vector>

namespace hostdb {

// A statement as a tree of tokens: parentheses and CASE ... END become nodes whose children
// are the tokens between the brackets, so every rewrite works on one nesting level at a time.
struct SqlNode
{
    enum class Kind
    {
        Leaf,
        Parens,
        Case
    };
    using List = std::vector<SqlNode>;

    Kind kind = Kind::Leaf;
    Token token;   // Leaf
    List children; // Parens, Case

    static SqlNode leaf(Token::Type type, const QString& text)
    {
        return SqlNode{Kind::Leaf, Token{type, text}, {}};
    }
    static SqlNode space() { return leaf(Token::Type::Space, QStringLiteral(" ")); }
    static SqlNode parens(List children) { return SqlNode{Kind::Parens, Token{}, std::move(children)}; }

    bool isTrivia() const { return kind == Kind::Leaf && token.isTrivia(); }
    bool isWord(QStringView word) const { return kind == Kind::Leaf && token.isWord(word); }
    bool isSymbol(QStringView symbol) const { return kind == Kind::Leaf && token.isSymbol(symbol); }
    bool isType(Token::Type type) const { return kind == Kind::Leaf && token.type == type; }

    // Throws TranslationError for unbalanced parentheses or a CASE without END.
    static List build(const QList<Token>& tokens, qsizetype begin, qsizetype end);
    static QString render(const List& nodes);
    static void renderTo(const List& nodes, QString& out);
    // The nodes of [begin, end) without the blanks and comments at either end.
    static List trimmed(const List& nodes, size_t begin, size_t end);
};

} // namespace hostdb
