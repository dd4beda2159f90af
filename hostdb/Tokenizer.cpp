/*
 * Turns Oracle statement text into a flat token list in one left-to-right pass. A private Lexer
 * holds a view of the text and a cursor, and `next` picks each token's kind from its first one or
 * two characters, then moves the cursor past it. Words, parameters and link names are upper-cased.
 * Strings, quoted names, numbers, comments and symbols keep their text as written, except that
 * q'…' literals are rewritten into ordinary quoted form. Errors for unterminated literals, names
 * and comments, and for characters SQLite would read differently, are thrown during the scan, so
 * no partial list is ever returned.
 */
#include "hostdb/Tokenizer.h"

#include "hostdb/OracleError.h"

namespace hostdb {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isLinkPart(QChar c)
{
    return isNamePart(c) || c == u'.';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Characters that Oracle refuses outside literals, quoted names and comments, but that SQLite
// reads as quotes (`name`, [name]) or as the start of a parameter (?, ?1, $name, #name): passed
// on, they would make SQLite read another statement than the one Oracle refuses.
bool isInvalidCharacter(QChar c)
{
    return c == u'`' || c == u'[' || c == u']' || c == u'?' || c == u'$' || c == u'#';
}

class Lexer
{
public:
    explicit Lexer(QStringView text) : m_text(text), m_size(text.size()) {}

    QList<Token> run()
    {
        QList<Token> tokens;
        // Only a capacity guess of about one token per three characters; the list still grows as
        // needed.
        tokens.reserve(m_size / 3 + 4);
        while (m_pos < m_size)
            tokens.append(next(tokens));
        return tokens;
    }

private:
    // Past the end this returns a null QChar, which equals none of the characters tested, so one-
    // and two-character lookahead needs no separate bounds checks.
    QChar at(qsizetype i) const { return i < m_size ? m_text[i] : QChar(); }

    Token make(Token::Type type, qsizetype start)
    {
        return Token{type, m_text.sliced(start, m_pos - start).toString()};
    }

    // The order of the tests matters: comments come before the symbol fallback so "--" is not read
    // as two minus signs, n' and q' come before the name test so they become literals rather than
    // words, and (+) comes before "(" becomes a plain symbol.
    Token next(const QList<Token>& before)
    {
        const qsizetype start = m_pos;
        const QChar c = m_text[m_pos];
        if (c.isSpace()) {
            while (m_pos < m_size && m_text[m_pos].isSpace())
                ++m_pos;
            return make(Token::Type::Space, start);
        }
        // The comment stops before the line break, which the next call returns as a Space token.
        if (c == u'-' && at(m_pos + 1) == u'-') {
            while (m_pos < m_size && m_text[m_pos] != u'\n' && m_text[m_pos] != u'\r')
                ++m_pos;
            return make(Token::Type::Comment, start);
        }
        if (c == u'/' && at(m_pos + 1) == u'*') {
            const qsizetype end = m_text.indexOf(u"*/", m_pos + 2);
            if (end < 0)
                throw OracleError(1742, QStringLiteral("comment not properly terminated"));
            m_pos = end + 2;
            return make(Token::Type::Comment, start);
        }
        if (c == u'\'')
            return quoted(u'\'', Token::Type::String);
        // The N prefix is skipped, so the token text starts at the quote; N'abc' yields the String
        // token 'abc'.
        if ((c == u'n' || c == u'N') && at(m_pos + 1) == u'\'') {
            ++m_pos; // national character literal: SQLite knows only one kind of text
            return quoted(u'\'', Token::Type::String);
        }
        // The check on m_pos + 2 makes sure a delimiter character exists; a bare "q'" at the end
        // is read as the word Q followed by an unterminated string.
        if ((c == u'q' || c == u'Q') && at(m_pos + 1) == u'\'' && m_pos + 2 < m_size)
            return alternativeQuoted();
        if (c == u'"')
            return quoted(u'"', Token::Type::QuotedName);
        // Inside a name, $ and # are consumed here as name parts, so they reach the
        // invalid-character test only when they would start a token.
        if (isNameStart(c)) {
            while (m_pos < m_size && isNamePart(m_text[m_pos]))
                ++m_pos;
            return Token{Token::Type::Word, m_text.sliced(start, m_pos - start).toString().toUpper()};
        }
        // A leading dot starts a number only when the token just before is not a name, so in T.5
        // the dot stays a Symbol; the check sees only the last token, so in "T .5" the ".5" is a
        // number.
        if (isDigit(c) || (c == u'.' && isDigit(at(m_pos + 1)) && !followsName(before)))
            return number();
        // A colon followed by a name part, as in :1 or :name, is a parameter; ":=" does not match
        // because '=' is not a name part.
        if (c == u':' && isNamePart(at(m_pos + 1))) {
            ++m_pos;
            while (m_pos < m_size && isNamePart(m_text[m_pos]))
                ++m_pos;
            return Token{Token::Type::Parameter, m_text.sliced(start, m_pos - start).toString().toUpper()};
        }
        if (c == u'@' && isLinkPart(at(m_pos + 1))) {
            ++m_pos;
            while (m_pos < m_size && isLinkPart(m_text[m_pos]))
                ++m_pos;
            return Token{Token::Type::Link, m_text.sliced(start + 1, m_pos - start - 1).toString().toUpper()};
        }
        // Blanks and comments may sit inside the mark, so "( + )" also becomes one OuterJoin
        // token; without a match m_pos is unchanged and "(" falls through to a one-character
        // Symbol.
        if (c == u'(') {
            qsizetype i = skipBlanks(m_pos + 1);
            if (at(i) == u'+') {
                i = skipBlanks(i + 1);
                if (at(i) == u')') {
                    m_pos = i + 1;
                    return Token{Token::Type::OuterJoin, QStringLiteral("(+)")};
                }
            }
        }
        if (isInvalidCharacter(c))
            throw OracleError(911, QStringLiteral("invalid character"));
        // Two-character operators are tried before the one-character fallback; "^=" is kept as
        // written here.
        static const char* const pairs[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>"};
        for (const char* p : pairs) {
            if (c == QLatin1Char(p[0]) && at(m_pos + 1) == QLatin1Char(p[1])) {
                m_pos += 2;
                return make(Token::Type::Symbol, start);
            }
        }
        ++m_pos;
        return make(Token::Type::Symbol, start);
    }

    // Blanks and comments from i on, which Oracle allows inside the (+) mark as between tokens.
    qsizetype skipBlanks(qsizetype i) const
    {
        for (;;) {
            while (i < m_size && m_text[i].isSpace())
                ++i;
            if (at(i) == u'-' && at(i + 1) == u'-') {
                while (i < m_size && m_text[i] != u'\n' && m_text[i] != u'\r')
                    ++i;
            } else if (at(i) == u'/' && at(i + 1) == u'*') {
                const qsizetype end = m_text.indexOf(u"*/", i + 2);
                // An unterminated comment stops the skip at its "/", so no (+) matches; the main
                // loop later reaches that comment and throws ORA-01742.
                if (end < 0)
                    return i;
                i = end + 2;
            } else {
                return i;
            }
        }
    }

    static bool followsName(const QList<Token>& before)
    {
        if (before.isEmpty())
            return false;
        const Token::Type t = before.last().type;
        return t == Token::Type::Word || t == Token::Type::QuotedName;
    }

    // Oracle's errors for a literal or a quoted name that does not end.
    static OracleError unterminated(Token::Type type)
    {
        return type == Token::Type::String
                   ? OracleError(1756, QStringLiteral("quoted string not properly terminated"))
                   : OracleError(1740, QStringLiteral("missing double quote in identifier"));
    }

    // The token text keeps the outer quotes and any doubled quotes as written: 'it''s' is one
    // String token, and '' gives the two-character text of an empty literal.
    Token quoted(QChar quote, Token::Type type)
    {
        const qsizetype start = m_pos;
        ++m_pos;
        for (;;) {
            const qsizetype end = m_text.indexOf(quote, m_pos);
            if (end < 0)
                throw unterminated(type);
            // A quote followed by the same quote is an escaped quote inside the literal, so the
            // search resumes after the pair instead of ending.
            if (at(end + 1) == quote) {
                m_pos = end + 2;
                continue;
            }
            m_pos = end + 1;
            return make(type, start);
        }
    }

    // q'[...]' (any delimiter; brackets close with their partner) as a plain '...' literal.
    Token alternativeQuoted()
    {
        // The delimiter is the character right after q'.
        const QChar open = m_text[m_pos + 2];
        const QChar close = open == u'['   ? u']'
                            : open == u'(' ? u')'
                            : open == u'{' ? u'}'
                            : open == u'<' ? u'>'
                                           : open;
        qsizetype end = m_pos + 3;
        // The scan looks for the closing delimiter immediately followed by a quote; in q'[a]b]'
        // the text "]b" does not end it, and the body is a]b.
        while (end + 1 < m_size && !(m_text[end] == close && m_text[end + 1] == u'\''))
            ++end;
        if (end + 1 >= m_size)
            throw unterminated(Token::Type::String);
        QString content = m_text.sliced(m_pos + 3, end - m_pos - 3).toString();
        m_pos = end + 2;
        // Embedded quotes are doubled so the result is an ordinary literal: q'[it's]' becomes
        // 'it''s'.
        return Token{Token::Type::String, u'\'' + content.replace(u'\'', QStringLiteral("''")) + u'\''};
    }

    Token number()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_size && isDigit(m_text[m_pos]))
            ++m_pos;
        // A second dot ends the number, so "1..10" gives the Number 1 followed by two dot symbols.
        if (at(m_pos) == u'.' && at(m_pos + 1) != u'.') {
            ++m_pos;
            while (m_pos < m_size && isDigit(m_text[m_pos]))
                ++m_pos;
        }
        // An exponent is taken only when digits follow, optionally after a sign: 1.5e-3 is one
        // token, while in "2e" the E is left to become a Word.
        if ((at(m_pos) == u'e' || at(m_pos) == u'E')) {
            qsizetype i = m_pos + 1;
            if (at(i) == u'+' || at(i) == u'-')
                ++i;
            if (isDigit(at(i))) {
                m_pos = i;
                while (m_pos < m_size && isDigit(m_text[m_pos]))
                    ++m_pos;
            }
        }
        return make(Token::Type::Number, start);
    }

    // A view only, so the text must outlive the Lexer; tokens copy their text, so the returned
    // list owns everything it holds.
    QStringView m_text;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

} // namespace

QList<Token> Tokenizer::tokenize(QStringView text)
{
    return Lexer(text).run();
}

} // namespace hostdb
