/*
 * Converts between QVariant values and SQLite's storage types, and turns SQLite failures into
 * Oracle-style errors. Dates are stored as 19-character text in the form yyyy-MM-dd HH:mm:ss. Any
 * text of exactly that shape is read back as a QDateTime, so bind, result, column and fromValue
 * all depend on the same form. Empty text and invalid dates become NULL, as in Oracle. Statement
 * wraps one prepared statement: bind the parameters, call next until it returns false, and read
 * each column with value. execute and scalar are one-shot helpers built on it, and every failure
 * goes through raise.
 */
#include "hostdb/Sqlite.h"

#include "hostdb/OracleError.h"

#include <QDateTime>
#include <sqlite3.h>

namespace hostdb {

namespace sqlvalue {

// Returns an empty array for an invalid QDateTime, which bind and result turn into NULL. Years 1
// to 9999 fit the fixed 19 bytes. Other years go through toString, have a different length and so
// do not read back as dates.
QByteArray dateTimeBytes(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    const QDate date = dt.date();
    const QTime time = dt.time();
    const int year = date.year();
    if (year < 1 || year > 9999)
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    // Written digit by digit: this runs for every date bound to a statement or returned by a
    // server function, and QDateTime::toString parses its format each time.
    char text[19];
    // Fills count digits from right to left starting at position at, padding with zeros. For
    // example, year 7 with count 4 writes 0007.
    auto digits = [&text](int at, int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    digits(0, year, 4);
    text[4] = '-';
    digits(5, date.month(), 2);
    text[7] = '-';
    digits(8, date.day(), 2);
    text[10] = ' ';
    digits(11, time.hour(), 2);
    text[13] = ':';
    digits(14, time.minute(), 2);
    text[16] = ':';
    digits(17, time.second(), 2);
    // sizeof text is 19, so no terminating zero is written or copied.
    return QByteArray(text, sizeof text);
}

QString dateTimeText(const QDateTime& dt)
{
    return QString::fromLatin1(dateTimeBytes(dt));
}

// Checks only the shape, meaning digits and separators at fixed places, not their ranges. n is a
// byte count, and any length other than 19 is rejected at once.
bool looksLikeDateTime(const char* s, int n)
{
    if (n != 19)
        return false;
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i) {
        if (pattern[i] == 'd') {
            if (s[i] < '0' || s[i] > '9')
                return false;
        } else if (s[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

// Returns an invalid QDateTime when the text is not in the stored form. Text with the right shape
// but an impossible value, such as month 13, is left to fromString, which also returns an invalid
// result.
QDateTime parseDateTime(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!looksLikeDateTime(utf8.constData(), int(utf8.size())))
        return {};
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A QDateTime or a QDate (at the start of its day) in the stored form.
static QByteArray dateBytesOf(const QVariant& value)
{
    // A QDate is taken at the start of its day, so it is stored with the time 00:00:00.
    return dateTimeBytes(value.typeId() == QMetaType::QDate ? value.toDate().startOfDay()
                                                            : value.toDateTime());
}

void bind(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    // Both an invalid QVariant and a typed null bind NULL.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(stmt, index, qint64(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        // For example, 42.0 binds as the integer 42, while 42.5 and 1e16 stay doubles.
        const double d = value.toDouble();
        // Whole numbers travel as integers so that keys compare equal whatever the caller's type.
        // The range is checked first: converting a double beyond qint64 is undefined.
        if (d > -9.0e15 && d < 9.0e15 && d == double(qint64(d)))
            sqlite3_bind_int64(stmt, index, qint64(d));
        else
            sqlite3_bind_double(stmt, index, d);
        return;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QByteArray text = dateBytesOf(value);
        if (text.isEmpty())
            sqlite3_bind_null(stmt, index); // an invalid date: no date, as empty text
        else
            sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // An empty byte array binds NULL, the same as empty text.
        if (bytes.isEmpty())
            sqlite3_bind_null(stmt, index);
        else
            sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QString text = value.toString();
        if (text.isEmpty()) {
            sqlite3_bind_null(stmt, index); // Oracle: empty text is NULL
        } else {
            const QByteArray utf8 = text.toUtf8();
            sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        return;
    }
    }
}

static QVariant textValue(const unsigned char* raw, int n)
{
    const char* s = reinterpret_cast<const char*>(raw);
    // Any text of the exact date shape comes back as a QDateTime, even if it was stored as
    // ordinary text.
    if (looksLikeDateTime(s, n))
        return QDateTime::fromString(QString::fromUtf8(s, n), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QString::fromUtf8(s, n);
}

QVariant column(sqlite3_stmt* stmt, int i)
{
    // NULL and any unlisted type give an invalid QVariant.
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const unsigned char* raw = sqlite3_column_text(stmt, i);
        return textValue(raw, sqlite3_column_bytes(stmt, i));
    }
    case SQLITE_BLOB: {
        const void* raw = sqlite3_column_blob(stmt, i);
        return QByteArray(static_cast<const char*>(raw), sqlite3_column_bytes(stmt, i));
    }
    default:
        return QVariant();
    }
}

// Uses the same mapping as column, for the arguments SQLite passes to a registered function.
QVariant fromValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return textValue(sqlite3_value_text(v), sqlite3_value_bytes(v));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return QVariant();
    }
}

// Sets a registered function's return value with the same mapping as bind, with two differences:
// doubles stay doubles even when whole, and an empty byte array gives an empty blob rather than
// NULL.
void result(sqlite3_context* ctx, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_result_int(ctx, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_result_int64(ctx, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_result_double(ctx, value.toDouble());
        return;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QByteArray text = dateBytesOf(value);
        if (text.isEmpty())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QString text = value.toString();
        if (text.isEmpty()) {
            sqlite3_result_null(ctx);
        } else {
            const QByteArray utf8 = text.toUtf8();
            sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        return;
    }
    }
}

} // namespace sqlvalue

// Never returns; it always throws, in most cases an OracleError. For example, the message
// ORA-20201: text gives code 20201 from the five characters after ORA-, and the message comes from
// offset 11, past the colon and blank.
[[noreturn]] void raise(sqlite3* db, int rc)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    // Messages raised by the server routines already carry their Oracle code.
    if (text.startsWith(QLatin1String("ORA-"))) {
        const int code = text.mid(4, 5).toInt();
        throw OracleError(code, text.mid(11));
    }
    // Extended result codes keep the primary code in the low byte, so SQLITE_CONSTRAINT_UNIQUE
    // masks to SQLITE_CONSTRAINT. Any primary code not matched below keeps 604.
    const int primary = rc & 0xff;
    int code = 604; // error occurred at recursive SQL level
    if (primary == SQLITE_CONSTRAINT) {
        const int ext = sqlite3_extended_errcode(db);
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
            code = 1; // unique constraint violated
        else if (ext == SQLITE_CONSTRAINT_NOTNULL)
            code = 1400; // cannot insert NULL
        else if (ext == SQLITE_CONSTRAINT_FOREIGNKEY)
            code = 2291; // integrity constraint violated
        else if (ext == SQLITE_CONSTRAINT_CHECK &&
                 text.contains(QLatin1String("failed: ") + QLatin1String(PrecisionCheckPrefix)))
            throw OracleError(
                1438, QStringLiteral("value larger than specified precision allowed for this column"));
        else
            code = 2290; // check constraint violated
    } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        // A read snapshot that can no longer become a write transaction throws StaleSnapshot
        // instead of ORA-00054.
        if (sqlite3_extended_errcode(db) == SQLITE_BUSY_SNAPSHOT)
            throw StaleSnapshot(text);
        code = 54; // resource busy
    } else if (primary == SQLITE_FULL) {
        // Oracle's tablespace that cannot grow: the write is undone, and the same write succeeds
        // once there is room again.
        throw OracleError(1653, QStringLiteral("unable to extend table: %1").arg(text));
    } else if (primary == SQLITE_ERROR) {
        // SQLite's message prefixes map to the nearest Oracle codes; any other SQL error gives
        // 900.
        if (text.startsWith(QLatin1String("no such table")))
            code = 942; // table or view does not exist
        else if (text.startsWith(QLatin1String("no such column")))
            code = 904; // invalid identifier
        else if (text.startsWith(QLatin1String("no such function")))
            code = 904;
        else if (text.contains(QLatin1String(" already exists")))
            code = 955; // name is already used by an existing object
        else
            code = 900;
    }
    throw OracleError(code, text);
}

// Prepares only the first statement in sql; any text after it is ignored because the tail argument
// is null.
Statement::Statement(sqlite3* db, const QString& sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // Finalizing here is needed because raise throws out of the constructor, so the destructor
        // never runs.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        raise(db, rc);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int index, const QVariant& value)
{
    sqlvalue::bind(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(const QString& name, const QVariant& value)
{
    // The name must include its prefix, such as :id, because SQLite looks it up that way. An
    // unknown name gives index 0, and the value is dropped without an error.
    const int index = sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
    if (index > 0)
        sqlvalue::bind(m_stmt, index, value);
    return *this;
}

bool Statement::next()
{
    // Text with no statement, such as only blanks, prepares to a null handle. Such a statement
    // yields no rows and no columns.
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // raise never returns, so no value is needed after it.
    raise(m_db, rc);
}

QVariant Statement::value(int column) const
{
    return sqlvalue::column(m_stmt, column);
}

int Statement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

void Statement::reset()
{
    // Rewinds the statement so it can run again; the bound values stay in place.
    sqlite3_reset(m_stmt);
}

// Binds the positional values from ?1 on and steps to the end, discarding any rows. It returns
// sqlite3_changes, the number of rows changed by the most recently completed INSERT, UPDATE or
// DELETE on this connection.
int execute(sqlite3* db, const QString& sql, const QVariantList& positional)
{
    Statement st(db, sql);
    for (int i = 0; i < positional.size(); ++i)
        st.bind(i + 1, positional.at(i));
    while (st.next()) {
    }
    return sqlite3_changes(db);
}

// Returns the first column of the first row. It gives an invalid QVariant when there is no row and
// a null QString QVariant when the row holds NULL, so callers can tell the two cases apart.
QVariant scalar(sqlite3* db, const QString& sql, const QVariantList& positional)
{
    Statement st(db, sql);
    for (int i = 0; i < positional.size(); ++i)
        st.bind(i + 1, positional.at(i));
    if (!st.next())
        return QVariant();
    const QVariant v = st.value(0);
    return v.isValid() ? v : QVariant(QMetaType(QMetaType::QString)); // a row holding NULL
}

} // namespace hostdb
