/*
 * Decides whether a password can be written bare after IDENTIFIED BY; when it cannot, the password
 * is wrapped in double quotes with its inner quotes doubled. passwordLiteral calls
 * isPlainPassword, which checks the first character, then every character, then the reserved-word
 * set.
 */
#include "OraclePassword.h"

#include <QSet>

namespace db {

namespace {

// Only ASCII A–Z and a–z count, so a password holding an accented letter always takes the quoted
// form.
bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Oracle's reserved words, which an unquoted password cannot be.
bool isReservedWord(const QString& word)
{
    // The set is built once, on the first call, from the word list below.
    static const QSet<QString> reserved = [] {
        QSet<QString> words;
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
            words.insert(QString::fromLatin1(w));
        return words;
    }();
    // Words are stored in uppercase and looked up uppercased, so "select" and "Select" both match
    // SELECT.
    return reserved.contains(word.toUpper());
}

} // namespace

bool isPlainPassword(const QString& password)
{
    // An empty password is never plain, so passwordLiteral writes it as two double quotes.
    if (password.isEmpty() || !isAsciiLetter(password.front()))
        return false;
    for (QChar c : password) {
        // Any character outside letters, digits, _, $ and #, such as a space or @, forces quoting.
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'_' && c != u'$' && c != u'#')
            return false;
    }
    // A word that passes the character rules is still quoted when it is reserved: "user" becomes
    // "\"user\"".
    return !isReservedWord(password);
}

QString passwordLiteral(const QString& password)
{
    if (isPlainPassword(password))
        return password;
    QString inner = password;
    // Doubling keeps the identifier intact: a"b becomes "a""b" once the outer quotes are added.
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace db
