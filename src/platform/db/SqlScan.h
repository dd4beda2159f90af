#pragma once

#include <QString>

namespace db {

// What the statement scanners share: which characters make a name, and how quoted runs and
// comments are stepped over, so that nothing inside them is taken for SQL.

// A character of an unquoted name (letters, digits, _ $ #).
bool isSqlNameChar(QChar c);

enum class SqlSkipped
{
    Nothing,
    Quoted,  // a string literal, a quoted identifier or Oracle's q'[...]' quoting
    Comment, // -- to the end of the line, or /* ... */
};

// When a quoted run or a comment starts at `i`: the index just past it (an unterminated one ends
// the text), and in `what` which it was. Otherwise `i`, and Nothing. A doubled quote inside a
// quoted run stands for itself; q' opens alternative quoting only at the start of a word.
qsizetype skipQuotedOrComment(const QString& sql, qsizetype i, SqlSkipped* what = nullptr);

} // namespace db
