/*
 * Feeds a report's rows from a db::Query. Each first() chooses one of two sources: a forward-only
 * QSqlQuery of its own, or the rows the dataset has fetched. m_reading records the choice, and
 * next, value and valueAt dispatch on it. finish() sets it back to None, after which values come
 * from the dataset's current row. next() only returns rows after first(); with no reading it
 * returns false.
 */
#include "shell/QueryDataSource.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTrace.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Rows read into the dataset at a time when the report walks its rows.
constexpr int FetchChunk = 256;

// A statement that only reads: a SELECT (or WITH) after any comments, drawing no sequence value.
bool onlyReads(const QString& text)
{
    static const QRegularExpression select(
        QStringLiteral("^(?:\\s|/\\*.*?\\*/|--[^\\n]*\\n)*(?:select|with)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A nextval anywhere in the text rules the statement out, even inside a comment or a string
    // literal.
    static const QRegularExpression sequence(QStringLiteral("\\bnextval\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    return select.match(text).hasMatch() && !sequence.match(text).hasMatch();
}

} // namespace

QueryDataSource::QueryDataSource(db::Query& query) : m_query(query) {}

QueryDataSource::~QueryDataSource() = default;

bool QueryDataSource::first()
{
    // finish() drops the cursor of any earlier reading, so every first() starts over from the
    // first row.
    finish();
    if (!m_query.isActive())
        m_query.open();
    // If the cursor cannot start (no database, failed prepare or exec, not a select, different
    // column count), the reading quietly falls back to the dataset rows.
    if (wantsOwnCursor() && startOwnCursor()) {
        m_reading = Reading::OwnCursor;
        return nextOfOwnCursor();
    }
    m_reading = Reading::DatasetRows;
    return datasetRow(0);
}

bool QueryDataSource::next()
{
    switch (m_reading) {
    case Reading::OwnCursor:
        // The cursor is reset once it runs out, so later calls return false instead of
        // dereferencing it.
        return m_cursor && nextOfOwnCursor();
    case Reading::DatasetRows:
        // m_onRow is false once the end has been reached, which stops further fetching.
        return m_onRow && datasetRow(m_row + 1);
    case Reading::None:
        break;
    }
    return false;
}

void QueryDataSource::finish()
{
    m_cursor.reset();
    m_reading = Reading::None;
    m_onRow = false;
    m_row = -1;
}

QVariant QueryDataSource::value(const QString& field) const
{
    const db::Field* f = m_query.findField(field);
    if (!f)
        return {};
    switch (m_reading) {
    case Reading::OwnCursor:
        // The field is found by name in the dataset and its index is used in the cursor. This is
        // sound because startOwnCursor required both to have the same number of columns.
        return m_onRow ? m_cursor->value(f->index()) : QVariant();
    case Reading::DatasetRows:
        return m_onRow ? m_query.valueAt(m_row, f->index()) : QVariant();
    case Reading::None:
        break;
    }
    // Outside a reading, the field's own value is returned, which is the row the user is on.
    return f->value();
}

int QueryDataSource::fieldIndex(const QString& field) const
{
    const db::Field* f = m_query.findField(field);
    return f ? f->index() : -1;
}

QVariant QueryDataSource::valueAt(int index) const
{
    switch (m_reading) {
    case Reading::OwnCursor:
        return m_onRow ? m_cursor->value(index) : QVariant();
    case Reading::DatasetRows:
        return m_onRow ? m_query.valueAt(m_row, index) : QVariant();
    case Reading::None:
        break;
    }
    // An index out of range gives an empty QVariant.
    const db::Field* f = index >= 0 && index < m_query.fieldCount() ? m_query.field(index) : nullptr;
    return f ? f->value() : QVariant();
}

report::FieldKind QueryDataSource::kind(const QString& field) const
{
    const db::Field* f = m_query.findField(field);
    if (!f)
        return report::FieldKind::Other;
    // Numeric types are checked first, then dates, then text; anything else is Other.
    if (db::isNumericType(f->dataType()))
        return report::FieldKind::Number;
    if (db::isDateType(f->dataType()))
        return report::FieldKind::DateTime;
    if (f->dataType() == db::FieldType::String || f->dataType() == db::FieldType::Memo)
        return report::FieldKind::Text;
    return report::FieldKind::Other;
}

bool QueryDataSource::wantsOwnCursor() const
{
    // Rows all read and held already print from where they are; unsaved rows and edits must print as the
    // user sees them, which running the statement again would not give.
    return !m_query.holdsEveryRow() && !m_query.updatesPending() && !m_query.isEditing() &&
           onlyReads(m_query.text());
}

bool QueryDataSource::startOwnCursor()
{
    db::Database* database = m_query.database();
    if (!database)
        return false;
    try {
        const QSqlDatabase connection = database->connection();
        auto cursor = std::make_unique<QSqlQuery>(connection);
        // Forward only, the QSqlQuery does not keep the rows it has already passed.
        cursor->setForwardOnly(true);
        const QString text = m_query.text();
        if (!db::SqlTrace::prepare(*cursor, connection.connectionName(), text))
            return false;
        // The cursor gets the dataset's parameter values, so it runs the same statement with the
        // same bindings.
        m_query.bindParams(*cursor);
        // A statement that does not run again as it ran for the dataset leaves the rows to it.
        if (!db::SqlTrace::exec(*cursor, connection.connectionName(), text,
                                [this] { return m_query.boundValues(); }) ||
            !cursor->isSelect() || cursor->record().count() != m_query.fieldCount())
            return false;
        m_cursor = std::move(cursor);
        return true;
    } catch (const db::DatabaseError&) {
        // A database failure while starting is swallowed, and the caller prints from the dataset
        // instead.
        return false;
    }
}

bool QueryDataSource::nextOfOwnCursor()
{
    if (m_cursor->next()) {
        m_onRow = true;
        return true;
    }
    // next() returning false means either the end of the rows or a failure. lastError tells them
    // apart, so only a real error reaches the report, as a DatabaseError.
    const QSqlError error = m_cursor->lastError();
    m_cursor.reset(); // releases the statement at once, not when the report is done
    m_onRow = false;
    if (error.type() != QSqlError::NoError)
        throw db::DatabaseError(error);
    return false;
}

bool QueryDataSource::datasetRow(int row)
{
    // Fetches FetchChunk rows at a time until the row is fetched or the dataset has no more. For
    // example, row 300 with 256 rows fetched triggers one more fetch, up to 512 rows or to the
    // end.
    while (row >= m_query.fetchedCount() && m_query.canFetchMore())
        m_query.fetchMore(FetchChunk);
    m_row = row;
    // Past the last row, m_row keeps the requested index but m_onRow turns false.
    m_onRow = row < m_query.fetchedCount();
    return m_onRow;
}
