#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_context;

namespace hostdb {

// How values cross between Qt and SQLite in the embedded database:
// dates are text "YYYY-MM-DD HH:MM:SS" (always with the time part, so they compare as dates),
// empty text is NULL (as in Oracle), Booleans are 0/1.
namespace sqlvalue {
QString dateTimeText(const QDateTime& dt);
// The same as UTF-8, as SQLite takes it.
QByteArray dateTimeBytes(const QDateTime& dt);
// A text in the stored date form, or an invalid QDateTime.
QDateTime parseDateTime(const QString& text);
bool looksLikeDateTime(const char* text, int length);
void bind(sqlite3_stmt* stmt, int index, const QVariant& value);
QVariant column(sqlite3_stmt* stmt, int index);
QVariant fromValue(sqlite3_value* value);
void result(sqlite3_context* context, const QVariant& value);
} // namespace sqlvalue

// A prepared statement that finalises itself; failures raise OracleError.
class Statement
{
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds by 1-based position or by name (":NAME"; names are matched exactly).
    Statement& bind(int index, const QVariant& value);
    Statement& bind(const QString& name, const QVariant& value);
    // Steps once; true while a row is available.
    bool next();
    QVariant value(int column) const;
    int columnCount() const;
    void reset();
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Runs one statement (no rows expected) and returns the number of changed rows.
int execute(sqlite3* db, const QString& sql, const QVariantList& positional = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(sqlite3* db, const QString& sql, const QVariantList& positional = {});
// Throws OracleError with SQLite's message mapped to the closest Oracle code.
[[noreturn]] void raise(sqlite3* db, int rc);

// The name prefix of the checks that give NUMBER(p,s) columns Oracle's precision: raise() reports
// their failure as ORA-01438.
inline constexpr char PrecisionCheckPrefix[] = "NUMBER_PRECISION_";

} // namespace hostdb
