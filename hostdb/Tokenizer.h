#pragma once

#include <QList>
#include <QString>

namespace hostdb {

// One lexical unit of an Oracle statement. Words are upper-cased as Oracle treats unquoted
// names; everything else keeps the text as written.
struct Token
{
    enum class Type
    {
        Space,      // blanks and line breaks
        Comment,    // /* ... */ or -- ... (the line break after it stays a Space)
        String,     // '...' with '' inside, kept as written
        QuotedName, // "..." kept as written
        Word,       // unquoted identifier or keyword, upper case
        Number,
        Parameter,  // :NAME or :1, upper case, with the colon
        Link,       // the name after '@' (upper case, without the '@')
        OuterJoin,  // (+)
        Symbol,     // operators and punctuation: || <= >= <> != := => and single characters
        Expression, // text produced by a rewrite that stands as one operand (a function call)
    };

    Type type = Type::Symbol;
    QString text;

    bool isTrivia() const { return type == Type::Space || type == Type::Comment; }
    bool isWord(QStringView word) const { return type == Type::Word && text == word; }
    bool isSymbol(QStringView symbol) const { return type == Type::Symbol && text == symbol; }
};

// A character that continues an unquoted name (letters, digits, _ $ #).
inline bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Splits Oracle text into tokens. Throws Oracle's error for an unterminated literal (ORA-01756),
// quoted name (ORA-01740) or comment (ORA-01742), never quoting the text, and OracleError
// ORA-00911 "invalid character" for a character Oracle does not accept there that SQLite would
// read as a quote or a parameter (` [ ] ? and $ or # before a name).
class Tokenizer
{
public:
    static QList<Token> tokenize(QStringView text);
};

} // namespace hostdb
