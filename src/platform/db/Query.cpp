/*
 * Implements Query, a dataset over a forward-only SQL cursor. It keeps the statement's lines and
 * named parameters, opens the cursor, reads rows into memory, tracks a current row with bof and
 * eof, and handles edit, insert, post, cancel and delete. These changes are written at once
 * through an UpdateSql object or, with cached updates, kept as Change records and written by
 * applyUpdates. With no window size every row read stays in rows. With one, only a window starting
 * at base is held; other rows are reread forward, read from the end through a reversed ordering,
 * or counted with SELECT COUNT(*). The row count, extent, is total once counted, else provisional
 * after a jump to the end, else reach, the rows the views were told of; signals go out only while
 * notifying() holds.
 */
#include "Query.h"

#include "DatabaseError.h"
#include "QueryPrivate.h"
#include "SqlOrdering.h"
#include "SqlTrace.h"
#include "ValueText.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <climits>

namespace db {

namespace {

// Rows per batch when reading to the end; it also caps the reservation in fetch, so a large count
// does not reserve all at once.
constexpr int FetchAllChunk = 4096;
// setWindowSize raises any positive size below this to 16; zero means no window.
constexpr int MinimumWindow = 16;
// Rows read from the end at a jump there: a screenful; the rows before them follow on the same
// cursor as they are looked at.
constexpr int JumpRows = 64;

// Names that differ in case only have the same length: most names are told apart by it.
bool sameName(const QString& a, const QString& b)
{
    // Comparing sizes first skips the case-insensitive compare for most pairs: "ID" and "Id" are
    // both 2 long and compare equal, while "ID" and "IDX" fail at once.
    return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}

// Whether a statement is plain DML, whose "no row affected" means the row was not found.
bool isDml(const QString& text)
{
    static const QRegularExpression keyword(
        QStringLiteral("^(?:\\s|/\\*.*?\\*/|--[^\\n]*\\n)*(insert|update|delete|merge)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return keyword.match(text).hasMatch();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Private helpers

QString Query::Private::name() const
{
    // Error messages are prefixed with the object name, or "Query" when it has none.
    return q->objectName().isEmpty() ? QStringLiteral("Query") : q->objectName();
}

// The database is looked up by name once and its pointer cached; setDatabaseName clears the
// pointer so the next call looks it up again.
Database& Query::Private::resolveDatabase()
{
    if (database)
        return *database;
    Database& found = Database::byName(databaseName);
    database = &found;
    return found;
}

void Query::Private::fail(const QString& message) const
{
    throw DatabaseError(name() + QStringLiteral(": ") + message);
}

void Query::Private::checkActive() const
{
    if (!active)
        fail(QStringLiteral("o dataset não está aberto"));
}

void Query::Private::fire(const Event& event)
{
    // Event callbacks that were never set are skipped.
    if (event)
        event(*q);
}

void Query::Private::notifyRowsChanged(int first, int last)
{
    // An empty or negative range is ignored.
    if (notifying() && first >= 0 && last >= first)
        emit q->rowsChanged(first, last);
}

void Query::Private::notifyRecord()
{
    if (notifying())
        emit q->recordChanged();
}

void Query::Private::notifyState()
{
    if (notifying())
        emit q->stateChanged();
}

void Query::Private::notifyActive()
{
    if (notifying())
        emit q->activeChanged();
}

void Query::Private::notifyAboutToReset()
{
    if (notifying())
        emit q->aboutToReset();
}

void Query::Private::notifyResetDone()
{
    if (notifying())
        emit q->resetDone();
}

void Query::Private::notifyCurrentRow()
{
    if (notifying())
        emit q->currentRowChanged(current);
}

void Query::Private::releaseRetiredFields()
{
    // Fields retired by close are freed only while notifications run; while controls are disabled
    // they stay until enableControls clears them.
    if (notifying())
        retiredFields.clear();
}

// The cached joined text is dropped at once. Reparsing waits while a beginSqlUpdate bracket is
// open, so a run of line edits parses parameters only once, at endSqlUpdate.
void Query::Private::statementChanged()
{
    joinedText.reset();
    if (sqlUpdateDepth > 0) {
        sqlChangedWhileUpdating = true;
        return;
    }
    parseParams();
}

// Rebuilds the parameter list in order of first appearance. Later spellings of a name already seen
// join that Param, so ":Id ... :ID" gives one Param with two placeholders. A Param of the old list
// whose name still appears is moved over with its value and type, and renamed to its new first
// spelling. Old Params whose name is gone are destroyed when params is replaced.
void Query::Private::parseParams()
{
    const QList<ParameterOccurrence> occurrences = parseParameters(q->text());
    std::vector<std::unique_ptr<Param>> next;
    for (const ParameterOccurrence& occurrence : occurrences) {
        auto named = [&](const std::unique_ptr<Param>& p) {
            return p && sameName(p->m_name, occurrence.name);
        };
        auto seen = std::find_if(next.begin(), next.end(), named);
        if (seen != next.end()) {
            // Each distinct spelling is kept once; its placeholder carries the colon that
            // bindValue expects.
            if (!(*seen)->m_spellings.contains(occurrence.name)) {
                (*seen)->m_spellings.append(occurrence.name);
                (*seen)->m_placeholders.append(QLatin1Char(':') + occurrence.name);
            }
            continue;
        }
        std::unique_ptr<Param> param;
        auto survivor = std::find_if(params.begin(), params.end(), named);
        if (survivor != params.end()) {
            param = std::move(*survivor);
            param->m_name = occurrence.name;
        } else {
            param.reset(new Param(occurrence.name));
        }
        // Spellings restart from this occurrence, dropping those of the previous statement.
        param->m_spellings = QStringList{occurrence.name};
        param->m_placeholders = QStringList{QLatin1Char(':') + occurrence.name};
        next.push_back(std::move(param));
    }
    params = std::move(next);
}

void Query::Private::bindParams()
{
    q->bindParams(*cursor);
}

// A prepared cursor is handed to the database through keepIdleCursor, keyed by connection and
// text, where prepare can take it back through takeIdleCursor. After that the reverse and update
// statements are dropped, and this query leaves the database's prepared list.
void Query::Private::releaseStatements()
{
    if (cursor && database && !preparedText.isEmpty())
        database->keepIdleCursor(preparedConnection, preparedText, std::move(cursor));
    cursor.reset();
    cursorOpen = false;
    closeReverse();
    reverse.reset();
    reverseText.clear();
    preparedText.clear();
    preparedConnection.clear();
    for (UpdateStatement* statement : {&insertStatement, &modifyStatement, &deleteStatement}) {
        statement->query.reset();
        statement->text.clear();
        statement->lines.clear();
        statement->connection.clear();
    }
    if (database)
        database->m_prepared.removeAll(q);
}

// Reads up to count rows from the forward cursor and returns how many were read. Without a window
// the rows are appended and announced as inserted rows. With a window, rows are added only while
// the window ends at the cursor's position (forwardAtEnd) and no provisional numbering is pending.
// The read is clamped to the known total and may grow reach or fix total when the cursor ends.
int Query::Private::fetch(int count)
{
    if (!cursorOpen || count <= 0)
        return 0;
    if (windowed()) {
        if (!forwardAtEnd || provisional >= 0)
            return 0;
        // With total 100, base 40 and 50 rows held, at most 10 more rows are read.
        if (total >= 0)
            count = std::min(count, total - (base + int(rows.size())));
        if (count <= 0)
            return 0;
    }
    std::vector<Row> batch;
    batch.reserve(std::min(count, FetchAllChunk));
    QSqlError error;
    bool ended = false;
    while (int(batch.size()) < count) {
        // At the end the cursor is closed and its error kept; that error is thrown only after the
        // rows read so far are stored.
        if (!cursor->next()) {
            cursorOpen = false;
            ended = true;
            error = cursor->lastError();
            cursor->finish(); // releases the statement's read lock at once
            break;
        }
        batch.push_back(rowOf(*cursor));
    }
    const int read = int(batch.size());
    if (!windowed()) {
        if (read > 0) {
            const int first = int(rows.size());
            const bool announce = active && notifying();
            if (announce)
                emit q->rowsAboutToBeInserted(first, first + read - 1);
            rows.insert(rows.end(), std::make_move_iterator(batch.begin()),
                        std::make_move_iterator(batch.end()));
            if (announce)
                emit q->rowsInserted(first, first + read - 1);
        }
    } else {
        rows.insert(rows.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        const int end = base + int(rows.size());
        if (total < 0) {
            if (end > reach)
                extendReach(end);
            // A clean end fixes total at the last row read. An end with an error leaves total
            // unknown, and the error is thrown below.
            if (ended && error.type() == QSqlError::NoError) {
                total = end;
                if (total < reach) // rows gone since they were counted: the views are told anew
                    scheduleCount();
            }
        } else if (ended && end < total) {
            // The result ended before the counted total, so rows were removed and a recount is
            // queued.
            scheduleCount();
        }
        // Trimming keeps the newest row, so excess rows leave from the front of the window.
        trim(end - 1);
    }
    if (error.type() != QSqlError::NoError)
        throw DatabaseError(error);
    return read;
}

// Called only without a window, where each fetch either reads rows or closes the cursor, so the
// loop ends.
int Query::Private::fetchAll()
{
    int total = 0;
    while (cursorOpen)
        total += fetch(FetchAllChunk);
    return total;
}

// Makes row index held and returns whether it is. Without a window it reads forward up to the row.
// With one it tries in turn: reading on from the window's end when the row is less than a window
// ahead or edits freeze the window; counting after a jump to the end; reading backward when the
// row is just before base; and finally reloading a window around the row. With mayReshape false,
// no step may change the row count the views know.
bool Query::Private::ensureRow(int index, bool mayReshape)
{
    if (index < 0)
        return false;
    if (!windowed()) {
        if (index >= int(rows.size()) && cursorOpen)
            fetch(index + 1 - int(rows.size()));
        return index < int(rows.size());
    }
    if (holds(index))
        return true;
    if (!active)
        return false;
    const int end = base + int(rows.size());
    // The chunk is at least 1, at most 256, otherwise a quarter of the window: a 1000-row window
    // reads 250 at a time.
    const int chunk = std::max(1, std::min(256, windowSize / 4));
    if (index >= end && cursorOpen && forwardAtEnd && (total < 0 || index < total) &&
        (index - end < windowSize || frozen())) {
        while (!holds(index) && cursorOpen && forwardAtEnd) {
            // Rows past those the views know of are read as asked, as without a window.
            int wanted = index + 1 - (base + int(rows.size()));
            // With a known total, at least a chunk is read. Without one, reads stop at reach when
            // reshaping is forbidden or the window ends before reach; past reach only the rows
            // asked for are read. With chunk 64, window end 90, reach 100 and index 92, min(max(3,
            // 64), 10) reads 10.
            if (total >= 0)
                wanted = std::max(wanted, chunk);
            else if (!mayReshape)
                wanted = std::min(std::max(wanted, chunk), reach - (base + int(rows.size())));
            else if (base + int(rows.size()) < reach)
                wanted = std::min(std::max(wanted, chunk), reach - (base + int(rows.size())));
            // The loop stops when nothing is left to read or fetch reads nothing.
            if (wanted <= 0 || fetch(wanted) == 0)
                break;
        }
        return holds(index);
    }
    // After jumpToEnd, the row numbers before the window are estimates; counting shifts them to
    // real numbers before any backward read.
    if (provisional >= 0 && mayReshape) {
        // Read from the end: the rows before the window have no number until they are counted.
        settle(countRows());
        if (holds(index))
            return true;
    }
    // The reverse cursor continues only when the window still starts where that cursor stopped
    // (reverseAtStart) and the row lies less than a window before base.
    if (index < base && reverseOpen && reverseAtStart && base - index < windowSize && !frozen()) {
        readBackward(std::max(base - index, chunk));
        if (holds(index))
            return true;
    }
    // Without reshaping, an uncounted result cannot be reloaded, because its row numbers may still
    // shift.
    if (provisional >= 0)
        return false;
    if (total >= 0 && index >= total)
        return false;
    if (!mayReshape && total < 0 && index >= reach)
        return false;
    if (frozen())
        return false; // rows that changed are held where they are until the changes are done
    // Every cheaper way has failed: a new window is read around the row.
    loadAround(index, mayReshape);
    return holds(index);
}

const QList<QVariant>& Query::Private::rowValues(int row) const
{
    // The edit buffer wins for the current row while it is being edited or inserted. After that
    // come the held row, then the pinned copy of a current row that left the window, then a shared
    // empty list.
    if (row == current && (state == DatasetState::Edit || state == DatasetState::Insert))
        return buffer;
    if (holds(row))
        return heldRow(row).values;
    if (row == current)
        return pinned;
    static const QList<QVariant> none;
    return none;
}

// Without a window, the extent is the rows held.
int Query::Private::extent() const
{
    if (!windowed())
        return int(rows.size());
    if (total >= 0)
        return total;
    if (provisional >= 0)
        return provisional;
    return reach;
}

bool Query::Private::frozen() const
{
    // While editing, or while cached changes are pending, the window must stay put, because
    // changes refer to rows by their place in rows.
    return state == DatasetState::Edit || state == DatasetState::Insert || !changes.empty();
}

// The delta goes to whichever count extent() reports, never below 0. Without a window the size of
// rows already is the extent.
void Query::Private::adjustExtent(int delta)
{
    if (!windowed())
        return;
    if (total >= 0)
        total = std::max(0, total + delta);
    else if (provisional >= 0)
        provisional = std::max(0, provisional + delta);
    else
        reach = std::max(0, reach + delta);
}

void Query::Private::keepCurrent(int first, int last)
{
    // The current row is copied into pinned before it leaves the window, so its values stay
    // readable through rowValues and oldValue.
    if (current >= first && current <= last && holds(current))
        pinned = heldRow(current).values;
}

// Rows beyond windowSize are dropped from the end farther from keep. With a window of 100, 120
// rows held from base 0 and keep 110, the front 20 go and base becomes 20. The cursor flag on the
// cut side is cleared, because that cursor no longer lines up with the window.
void Query::Private::trim(int keep)
{
    const int excess = int(rows.size()) - windowSize;
    if (!windowed() || excess <= 0 || frozen())
        return;
    if (keep - base >= int(rows.size()) / 2) {
        keepCurrent(base, base + excess - 1);
        rows.erase(rows.begin(), rows.begin() + excess);
        base += excess;
        reverseAtStart = false;
    } else {
        const int end = base + int(rows.size());
        keepCurrent(end - excess, end - 1);
        rows.erase(rows.end() - excess, rows.end());
        forwardAtEnd = false;
    }
}

void Query::Private::dropWindow()
{
    // The current row is pinned only if it lies in the window being dropped.
    if (!rows.empty())
        keepCurrent(base, base + int(rows.size()) - 1);
    rows.clear();
    forwardAtEnd = false;
    reverseAtStart = false;
}

// Before edit, insert or delete, the current row is brought back into the window, and failure
// throws. Every path that does not throw returns true.
bool Query::Private::holdCurrent()
{
    if (!windowed() || current < 0 || holds(current))
        return true;
    ensureRow(current);
    if (!holds(current))
        fail(QStringLiteral("o registro atual não pôde ser lido de novo"));
    pinned.clear();
    return true;
}

void Query::Private::countFor(int row)
{
    // A count is made only while the numbering is provisional and the row is not already held.
    if (provisional >= 0 && !holds(row))
        settle(countRows());
}

// Advances count rows without storing them and returns how many were passed. At the end the
// statement is finished and ended set: asking 30 with 12 left returns 12.
int Query::Private::skip(QSqlQuery& statement, int count, bool* ended)
{
    *ended = false;
    for (int i = 0; i < count; ++i) {
        if (!statement.next()) {
            *ended = true;
            const QSqlError error = statement.lastError();
            statement.finish();
            if (error.type() != QSqlError::NoError)
                throw DatabaseError(error);
            return i;
        }
    }
    return count;
}

// The prepared statement is run again from its first row, with the current parameter values.
void Query::Private::runForward()
{
    if (cursorOpen)
        cursor->finish();
    cursorOpen = false;
    bindParams();
    if (!SqlTrace::exec(*cursor, preparedConnection, preparedText, [this] { return q->boundValues(); }))
        throw DatabaseError(cursor->lastError());
    cursorOpen = true;
}

bool Query::Private::runReverse()
{
    // The reversed statement is prepared only once per prepared text; later calls only rerun it.
    // When reversedOrdering gives empty text, false tells callers to read forward instead.
    if (reverseText.isEmpty() || !reverse) {
        const QString text = reversedOrdering(preparedText);
        if (text.isEmpty())
            return false;
        Database& db = resolveDatabase();
        QSqlDatabase connection = db.connection();
        auto statement = std::make_unique<QSqlQuery>(connection);
        statement->setForwardOnly(true);
        if (!SqlTrace::prepare(*statement, connection.connectionName(), text))
            throw DatabaseError(statement->lastError());
        reverse = std::move(statement);
        reverseText = text;
    }
    closeReverse();
    q->bindParams(*reverse);
    if (!SqlTrace::exec(*reverse, preparedConnection, reverseText, [this] { return q->boundValues(); }))
        throw DatabaseError(reverse->lastError());
    reverseOpen = true;
    return true;
}

void Query::Private::closeReverse()
{
    if (reverse && reverseOpen)
        reverse->finish();
    reverseOpen = false;
    reverseAtStart = false;
}

void Query::Private::extendReach(int to)
{
    // Rows from the old reach up to to-1 are announced as inserted, so views learn of rows passed
    // on the cursor.
    const bool announce = active && notifying();
    const int from = reach;
    if (announce)
        emit q->rowsAboutToBeInserted(from, to - 1);
    reach = to;
    if (announce)
        emit q->rowsInserted(from, to - 1);
}

Query::Private::Row Query::Private::rowOf(const QSqlQuery& statement) const
{
    // Exactly as many columns are copied as there are fields.
    const int columns = int(fields.size());
    Row row;
    row.values.reserve(columns);
    for (int i = 0; i < columns; ++i)
        row.values.append(statement.value(i));
    return row;
}

// Reads up to count rows from the reverse cursor, in reverse order. At its end the cursor is
// closed, and any error is thrown after the rows read are gathered.
std::vector<Query::Private::Row> Query::Private::readReverse(int count, bool* ended)
{
    std::vector<Row> batch;
    QSqlError error;
    *ended = false;
    while (int(batch.size()) < count) {
        if (!reverse->next()) {
            *ended = true;
            error = reverse->lastError();
            closeReverse();
            break;
        }
        batch.push_back(rowOf(*reverse));
    }
    if (error.type() != QSqlError::NoError)
        throw DatabaseError(error);
    return batch;
}

// Reads up to count rows just before base, capped at base. They arrive last-first and are inserted
// reversed at the front: with base 50 and count 10, rows 49 down to 40 arrive and are stored as
// 40..49, and base becomes 40.
int Query::Private::readBackward(int count)
{
    count = std::min(count, base);
    if (!reverseOpen || !reverseAtStart || count <= 0)
        return 0;
    bool ended = false;
    std::vector<Row> batch = readReverse(count, &ended);
    const int read = int(batch.size());
    rows.insert(rows.begin(), std::make_move_iterator(batch.rbegin()), std::make_move_iterator(batch.rend()));
    base -= read;
    // The reverse cursor ended while rows should remain before base, so rows vanished since they
    // were counted.
    if (ended && provisional < 0 && base > 0)
        scheduleCount(); // rows gone since they were counted
    if (ended)
        reverseAtStart = false;
    trim(base);
    return read;
}

bool Query::Private::loadAround(int row, bool mayReshape)
{
    if (frozen())
        return false;
    const int size = windowSize;
    const int end = base + int(rows.size());
    // Moving back, the row goes near the end of the new window; moving on, near its start: the
    // next steps in the same direction find their rows held.
    int start = row < base ? row - (size - size / 8) : row >= end ? row - size / 8 : row - size / 2;
    // With size 80 (size/8 is 10) and window 100..179, row 90 gives start 20, so the row lies near
    // the end. Row 200 gives start 190, and row 150 inside the window gives start 110.
    start = std::max(0, start);
    // With a known total, the window is pulled back to hold a full size when it can: total 1000
    // and start 960 give 920.
    if (total >= 0)
        start = std::max(0, std::min(start, total - size));
    int stop = start + size;
    if (total >= 0)
        stop = std::min(stop, total);
    else if (!mayReshape)
        stop = std::min(stop, reach);
    if (stop <= start)
        return false;
    // The end is the nearer side when fewer rows lie after the window than before it. With total
    // 1000 and window 900..980, 20 rows lie after and 900 before, so the read comes from the end.
    const bool fromEnd = total >= 0 && total - stop < start;
    if (fromEnd) {
        // Read from the end of the reversed ordering, skipping the rows after the window.
        dropWindow();
        if (runReverse()) {
            bool ended = false;
            // The total-stop rows after the window are skipped on the reversed cursor, and base is
            // set to stop before reading backward into the window.
            skip(*reverse, total - stop, &ended);
            base = stop;
            if (ended) {
                reverseOpen = false;
                scheduleCount(); // rows gone since they were counted
                return false;
            }
            reverseAtStart = true;
            readBackward(stop - start);
            return true;
        }
    }
    // From the start: on the open cursor when it has not passed the row, else the statement again.
    const bool onCursor = cursorOpen && forwardAtEnd && start >= end;
    dropWindow();
    if (!onCursor)
        runForward();
    const int from = onCursor ? end : 0;
    bool ended = false;
    // The rows up to start are skipped. If the result ends first, the rows reached become the
    // total when none was known, and a recount is queued.
    const int skipped = skip(*cursor, start - from, &ended);
    if (ended) {
        cursorOpen = false;
        base = from + skipped;
        if (total < 0)
            total = base; // the result ends before the row
        scheduleCount();
        return false;
    }
    base = start;
    forwardAtEnd = true;
    // Skipping beyond reach passed rows the views did not know of, so they are announced.
    if (total < 0 && start > reach)
        extendReach(start); // rows passed beyond what the views were told exist
    fetch(stop - start);
    return true;
}

// Reads the last rows through the reversed ordering without counting first. If that read reached
// the start, the rows read are all there are and total is exact. Otherwise the rows are numbered
// as if they followed reach, provisional = reach + read, and a count is queued to turn those
// numbers into real ones.
void Query::Private::jumpToEnd()
{
    if (!runReverse()) {
        // No ordering to reverse: the rows are counted, then the last ones read from the start.
        settle(countRows());
        return;
    }
    bool ended = false;
    // At most a window and at most JumpRows: a 1000-row window reads 64, and a 40-row window reads
    // 40.
    std::vector<Row> batch = readReverse(std::min(windowSize, JumpRows), &ended);
    const int read = int(batch.size());
    fire(q->beforeScroll);
    notifyAboutToReset();
    dropWindow();
    if (cursorOpen)
        cursor->finish();
    cursorOpen = false;
    rows.assign(std::make_move_iterator(batch.rbegin()), std::make_move_iterator(batch.rend()));
    if (ended) {
        total = read;
        base = 0;
    } else {
        // Until they are counted, the rows before the window are as many as the views know of.
        provisional = reach + read;
        base = reach;
        reverseAtStart = true;
    }
    pinned.clear();
    // The last row read becomes current: with reach 100 and 64 read, extent is 164 and current is
    // 163.
    current = rows.empty() ? -1 : extent() - 1;
    bof = rows.empty();
    eof = true;
    notifyResetDone();
    notifyCurrentRow();
    notifyRecord();
    if (current >= 0)
        fire(q->afterScroll);
    if (!ended)
        scheduleCount();
}

int Query::Private::countRows()
{
    // The prepared text is counted as a subquery, on a separate statement with the same parameter
    // values, so the cursors are left as they are. A result with no row counts as 0.
    Database& db = resolveDatabase();
    QSqlDatabase connection = db.connection();
    const QString text = QStringLiteral("SELECT COUNT(*) FROM (\r\n") + preparedText + QStringLiteral(")");
    QSqlQuery statement(connection);
    statement.setForwardOnly(true);
    if (!SqlTrace::prepare(statement, connection.connectionName(), text))
        throw DatabaseError(statement.lastError());
    q->bindParams(statement);
    if (!SqlTrace::exec(statement, connection.connectionName(), text, [this] { return q->boundValues(); }))
        throw DatabaseError(statement.lastError());
    if (!statement.next()) {
        const QSqlError error = statement.lastError();
        if (error.type() != QSqlError::NoError)
            throw DatabaseError(error);
        return 0;
    }
    const int counted = statement.value(0).toInt();
    statement.finish();
    return counted;
}

// Replaces provisional numbering with the real count, shifting base and current by counted minus
// provisional. With provisional 164 (reach 100 plus 64 read) and counted 1000, the shift is 836:
// base goes from 100 to 936, and the 64 rows become 936..999. Rows that fall outside 0..total are
// then dropped, and current is clamped.
void Query::Private::settle(int counted)
{
    const int shift = provisional >= 0 ? counted - provisional : 0;
    notifyAboutToReset();
    base += shift;
    if (current >= 0)
        current += shift;
    provisional = -1;
    total = counted;
    if (base < 0) {
        // Fewer rows than the window holds before its end: the result changed.
        const int drop = std::min(-base, int(rows.size()));
        keepCurrent(base, base + drop - 1);
        rows.erase(rows.begin(), rows.begin() + drop);
        base += drop;
        reverseAtStart = false;
    }
    const int end = base + int(rows.size());
    // Rows past the new total are dropped from the back; the forward cursor no longer lines up
    // with the window.
    if (end > total) {
        const int drop = std::min(end - total, int(rows.size()));
        keepCurrent(end - drop, end - 1);
        rows.erase(rows.end() - drop, rows.end());
        forwardAtEnd = false;
    }
    // With nothing held, base is clamped into 0..total.
    if (rows.empty())
        base = std::min(std::max(base, 0), total);
    if (current >= total)
        current = total - 1;
    if (current < 0 && total > 0)
        current = 0;
    if (total == 0)
        bof = eof = true;
    notifyResetDone();
    notifyCurrentRow();
    notifyRecord();
}

// At most one count is queued on the event loop at a time. The captured generation makes a count
// queued before a close or reopen do nothing.
void Query::Private::scheduleCount()
{
    if (countQueued)
        return;
    countQueued = true;
    const int of = generation;
    QMetaObject::invokeMethod(
        q,
        [this, of] {
            countQueued = false;
            if (of != generation || !active || !windowed())
                return;
            try {
                settle(countRows());
            } catch (const std::exception&) {
                // Left as it is: the next step that needs the number counts again, and tells.
            }
        },
        Qt::QueuedConnection);
}

QList<QVariant> Query::Private::nullRow() const
{
    // Each column gets the typed null of its field type, so bindings and views see the column's
    // type even before values are set.
    QList<QVariant> values;
    values.reserve(qsizetype(fields.size()));
    for (const auto& field : fields)
        values.append(nullValue(field->dataType()));
    return values;
}

void Query::Private::moveTo(int target, bool atBof, bool atEof)
{
    // Scroll events and row signals fire only when the row changes; otherwise only the bof and eof
    // flags are set.
    if (target != current) {
        fire(q->beforeScroll);
        current = target;
        bof = atBof;
        eof = atEof;
        notifyCurrentRow();
        notifyRecord();
        fire(q->afterScroll);
        return;
    }
    bof = atBof;
    eof = atEof;
}

void Query::Private::removeRow(int index)
{
    const bool announce = notifying();
    if (announce)
        emit q->rowsAboutToBeRemoved(index, index);
    // index is a dataset row number, and base turns it into a position in rows.
    rows.erase(rows.begin() + (index - base));
    adjustExtent(-1);
    if (announce)
        emit q->rowsRemoved(index, index);
}

void Query::Private::settleCurrent()
{
    // The row after the one that went becomes current (the one before, when it was the last).
    ensureRow(current);
    if (!holds(current))
        current = std::min(current, base + int(rows.size()) - 1);
    if (rows.empty() && extent() == 0)
        current = -1;
    bof = eof = extent() == 0;
}

// A null row is inserted at the dataset position and made current, and the dataset enters Insert.
// The buffer starts as another null row, and post copies it into the inserted row.
void Query::Private::insertAt(int position)
{
    checkActive();
    q->checkBrowseMode();
    fire(q->beforeInsert);
    fire(q->beforeScroll);
    Row row;
    row.values = nullRow();
    const bool announce = notifying();
    if (announce)
        emit q->rowsAboutToBeInserted(position, position);
    rows.insert(rows.begin() + (position - base), std::move(row));
    adjustExtent(1);
    if (announce)
        emit q->rowsInserted(position, position);
    current = position;
    buffer = nullRow();
    state = DatasetState::Insert;
    bof = false;
    eof = false;
    clearModifiedFlags();
    notifyState();
    notifyCurrentRow();
    notifyRecord();
    fire(q->afterInsert);
    fire(q->afterScroll);
}

void Query::Private::clearModifiedFlags()
{
    for (const auto& field : fields)
        field->m_modified = false;
}

void Query::Private::createFields(const QSqlRecord& record)
{
    fields.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField column = record.field(i);
        // The length is a text's size; for a NUMBER a driver reports its precision there.
        const int size =
            column.metaType().id() == QMetaType::QString && column.length() > 0 ? int(column.length()) : 0;
        // Labels are looked up by uppercased column name, so a label set before open applies to
        // the new field.
        fields.emplace_back(new Field(q, i, column.name(), fieldTypeOf(column.metaType(), size), size));
        fields.back()->m_label = displayLabels.value(column.name().toUpper());
    }
}

void Query::Private::dropFields()
{
    // Fields are moved to retiredFields rather than destroyed, so they outlive close until
    // releaseRetiredFields or enableControls clears them.
    for (auto& field : fields)
        retiredFields.push_back(std::move(field));
    fields.clear();
}

// Gives the value as it was before the pending change. That is null for an inserted row and the
// saved originals for a cached modification; otherwise it is the row's stored values. A current
// row outside the window gives its pinned copy.
QVariant Query::Private::oldValue(int column) const
{
    if (current < 0 || state == DatasetState::Insert)
        return nullValue(fields[size_t(column)]->dataType());
    if (!holds(current))
        return pinned.value(column);
    const Row& row = heldRow(current);
    if (row.change >= 0) {
        const Change& change = changes[size_t(row.change)];
        if (change.kind == UpdateStatus::Inserted)
            return nullValue(fields[size_t(column)]->dataType());
        if (change.kind == UpdateStatus::Modified)
            return change.oldValues.value(column);
    }
    return row.values.value(column);
}

Query::Private::UpdateStatement& Query::Private::updateStatement(UpdateStatus kind)
{
    UpdateStatement& statement = kind == UpdateStatus::Inserted   ? insertStatement
                                 : kind == UpdateStatus::Modified ? modifyStatement
                                                                  : deleteStatement;
    const QStringList lines = kind == UpdateStatus::Inserted   ? updateObject->insertSql()
                              : kind == UpdateStatus::Modified ? updateObject->modifySql()
                                                               : updateObject->deleteSql();
    Database& db = resolveDatabase();
    QSqlDatabase connection = db.connection();
    // The prepared statement is reused while the UpdateSql lines and connection are unchanged;
    // otherwise it is prepared again.
    if (statement.query && statement.lines == lines && statement.connection == connection.connectionName())
        return statement;
    const QString text = UpdateSql::joined(lines);
    statement.query.reset();
    statement.text.clear();
    statement.lines.clear();
    // Empty SQL leaves query null, which runUpdate takes to mean there is nothing to write for
    // this kind of change.
    if (text.trimmed().isEmpty())
        return statement;
    auto query = std::make_unique<QSqlQuery>(connection);
    if (!SqlTrace::prepare(*query, connection.connectionName(), text))
        throw DatabaseError(query->lastError());
    statement.query = std::move(query);
    statement.text = text;
    statement.lines = lines;
    statement.connection = connection.connectionName();
    statement.parameters = parseParameters(text);
    statement.placeholders.clear();
    for (const ParameterOccurrence& parameter : std::as_const(statement.parameters))
        statement.placeholders.append(QLatin1Char(':') + parameter.name);
    // Joining the database's prepared list lets the database find this query's prepared
    // statements; the contains check keeps the entry single.
    if (!db.m_prepared.contains(q))
        db.m_prepared.append(q);
    return statement;
}

// A parameter named OLD_X binds the old value of field X. When no field X exists, the full name is
// looked up among the new values. OLD_PRICE binds the old PRICE. OLD_FLAG, with a field OLD_FLAG
// but none called FLAG, binds the new OLD_FLAG. A name matching no field binds an invalid
// QVariant.
QVariant Query::Private::boundFieldValue(const QString& name, const QList<QVariant>& newValues,
                                         const QList<QVariant>& oldValues) const
{
    const Field* field = nullptr;
    const QList<QVariant>* values = &newValues;
    if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
        field = q->findField(name.mid(4));
        values = &oldValues;
    }
    if (!field) {
        field = q->findField(name);
        values = &newValues;
    }
    if (!field)
        return QVariant();
    return coerceValue(values->value(field->index()), field->dataType(), field->owner());
}

// Binds each parameter of the chosen statement by position, recording each distinct name once for
// the trace, then executes. For plain DML, zero affected rows throws, so a write that matched no
// row is reported rather than lost.
void Query::Private::runUpdate(UpdateStatus kind, const QList<QVariant>& newValues,
                               const QList<QVariant>& oldValues)
{
    if (!updateObject)
        fail(QStringLiteral("nenhum objeto de atualização definido"));
    UpdateStatement& statement = updateStatement(kind);
    if (!statement.query)
        return; // no statement for this kind of change: nothing to write
    SqlTrace::Binds binds;
    const bool traced = SqlTrace::enabled();
    for (int i = 0; i < statement.parameters.size(); ++i) {
        const QString& name = statement.parameters.at(i).name;
        const QVariant value = boundFieldValue(name, newValues, oldValues);
        statement.query->bindValue(statement.placeholders.at(i), value);
        if (traced &&
            std::none_of(binds.cbegin(), binds.cend(), [&](const auto& b) { return b.first == name; }))
            binds.append({name, value});
    }
    if (!SqlTrace::exec(*statement.query, statement.connection, statement.text, binds))
        throw DatabaseError(statement.query->lastError());
    const int affected = statement.query->numRowsAffected();
    statement.query->finish();
    if (affected == 0 && isDml(statement.text))
        fail(QStringLiteral("o registro não foi encontrado para atualização"));
}

// ---------------------------------------------------------------------------------------------
// Query

Query::Query(QObject* parent) : QObject(parent), d(std::make_unique<Private>(this)) {}

Query::~Query()
{
    // No events here: their handlers may belong to objects already gone.
    if (d->database) {
        d->database->unregisterDataset(this);
        d->database->m_prepared.removeAll(this);
        // As in releaseStatements, the cursor goes to the database's idle pool under its
        // connection and text.
        if (d->cursor && !d->preparedText.isEmpty())
            d->database->keepIdleCursor(d->preparedConnection, d->preparedText, std::move(d->cursor));
    }
    d->cursor.reset();
}

QString Query::databaseName() const
{
    return d->databaseName;
}

void Query::setDatabaseName(const QString& name)
{
    // Setting the same name keeps the open result and prepared statements.
    if (name == d->databaseName)
        return;
    close();
    unprepare();
    d->databaseName = name;
    d->database = nullptr;
}

Database* Query::database() const
{
    return Database::find(d->databaseName);
}

// --- statement ---------------------------------------------------------------------------------

QStringList Query::lines() const
{
    return d->lines;
}

int Query::lineCount() const
{
    return int(d->lines.size());
}

QString Query::line(int index) const
{
    return d->lines.value(index);
}

QString Query::text() const
{
    // The joined text is built lazily and cached until statementChanged drops it.
    if (!d->joinedText)
        d->joinedText = UpdateSql::joined(d->lines);
    return *d->joinedText;
}

void Query::setSql(const QStringList& lines)
{
    close();
    unprepare();
    d->lines = lines;
    d->statementChanged();
}

void Query::setText(const QString& text)
{
    // Line endings are normalized before splitting, and a trailing empty line is dropped:
    // "a\r\nb\n" gives the lines a and b.
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setSql(lines);
}

void Query::addLine(const QString& line)
{
    close();
    unprepare();
    d->lines.append(line);
    d->statementChanged();
}

void Query::insertLine(int index, const QString& line)
{
    close();
    unprepare();
    // An index outside the list is clamped, so -5 inserts first and a large index appends.
    d->lines.insert(std::clamp(index, 0, int(d->lines.size())), line);
    d->statementChanged();
}

void Query::setLine(int index, const QString& line)
{
    if (index < 0 || index >= d->lines.size())
        d->fail(QStringLiteral("linha %1 da instrução não existe").arg(index));
    close();
    unprepare();
    d->lines[index] = line;
    d->statementChanged();
}

void Query::removeLine(int index)
{
    if (index < 0 || index >= d->lines.size())
        d->fail(QStringLiteral("linha %1 da instrução não existe").arg(index));
    close();
    unprepare();
    d->lines.removeAt(index);
    d->statementChanged();
}

void Query::clearSql()
{
    close();
    unprepare();
    d->lines.clear();
    d->statementChanged();
}

void Query::beginSqlUpdate()
{
    // Brackets nest: only the outermost endSqlUpdate reparses.
    ++d->sqlUpdateDepth;
}

void Query::endSqlUpdate()
{
    // An end without a matching begin is ignored, so the depth never goes below zero.
    if (d->sqlUpdateDepth == 0)
        return;
    if (--d->sqlUpdateDepth == 0 && d->sqlChangedWhileUpdating) {
        d->sqlChangedWhileUpdating = false;
        d->parseParams();
    }
}

// --- parameters -------------------------------------------------------------------------------

int Query::paramCount() const
{
    return int(d->params.size());
}

Param& Query::param(int index)
{
    if (index < 0 || index >= paramCount())
        d->fail(QStringLiteral("parâmetro %1 não existe").arg(index));
    return *d->params[size_t(index)];
}

Param& Query::paramByName(const QString& name)
{
    if (Param* found = findParam(name))
        return *found;
    d->fail(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

Param* Query::findParam(const QString& name)
{
    for (const auto& param : d->params)
        if (sameName(param->m_name, name))
            return param.get();
    return nullptr;
}

QList<Param*> Query::params() const
{
    QList<Param*> result;
    for (const auto& param : d->params)
        result.append(param.get());
    return result;
}

// One value is computed per parameter and bound to every spelling of its name.
void Query::bindParams(QSqlQuery& statement) const
{
    for (const auto& param : d->params) {
        const QVariant value = param->boundValue();
        for (const QString& placeholder : std::as_const(param->m_placeholders))
            statement.bindValue(placeholder, value);
    }
}

// One entry per parameter under its first spelling, given to SqlTrace for the trace.
QList<std::pair<QString, QVariant>> Query::boundValues() const
{
    QList<std::pair<QString, QVariant>> values;
    for (const auto& param : d->params)
        values.append({param->m_name, param->boundValue()});
    return values;
}

// --- running ----------------------------------------------------------------------------------

void Query::prepare()
{
    Database& db = d->resolveDatabase();
    QSqlDatabase connection = db.connection();
    const QString statement = text();
    // Reuse requires both the same text and the same connection name; otherwise the old result is
    // closed and statements released. A cursor is then taken from the database's idle pool, and a
    // new one is prepared only when the pool has none.
    if (d->cursor && d->preparedText == statement && d->preparedConnection == connection.connectionName())
        return;
    if (statement.trimmed().isEmpty())
        d->fail(QStringLiteral("a instrução SQL está vazia"));
    close();
    d->releaseStatements();
    std::unique_ptr<QSqlQuery> cursor = db.takeIdleCursor(connection.connectionName(), statement);
    if (!cursor) {
        cursor = std::make_unique<QSqlQuery>(connection);
        cursor->setForwardOnly(true);
        if (!SqlTrace::prepare(*cursor, connection.connectionName(), statement))
            throw DatabaseError(cursor->lastError());
    }
    d->cursor = std::move(cursor);
    d->preparedText = statement;
    d->preparedConnection = connection.connectionName();
    db.m_prepared.append(this);
}

void Query::unprepare()
{
    close();
    d->releaseStatements();
}

bool Query::isPrepared() const
{
    return d->cursor != nullptr;
}

void Query::open()
{
    // Opening an open query does nothing; reopen closes first.
    if (d->active)
        return;
    d->fire(beforeOpen);
    prepare();
    d->bindParams();
    if (!SqlTrace::exec(*d->cursor, d->preparedConnection, d->preparedText, [this] { return boundValues(); }))
        throw DatabaseError(d->cursor->lastError());
    // A statement that returns no rows is rejected here; execSQL runs those.
    if (!d->cursor->isSelect()) {
        d->cursor->finish();
        d->fail(QStringLiteral("a instrução não devolve registros"));
    }
    d->cursorOpen = true;
    d->rowsAffected = -1;

    d->notifyAboutToReset();
    d->releaseRetiredFields();
    d->createFields(d->cursor->record());
    d->rows.clear();
    d->changes.clear();
    d->buffer.clear();
    // A new window size takes effect only here, at open.
    d->windowSize = d->windowRequested;
    d->base = 0;
    d->reach = 0;
    d->total = -1;
    d->provisional = -1;
    d->forwardAtEnd = true;
    d->closeReverse();
    d->pinned.clear();
    // Bumping generation makes any count queued for the previous result do nothing.
    ++d->generation;
    try {
        // If reading the first row throws, fields and rows are cleared and resetDone still follows
        // the aboutToReset above.
        d->fetch(1);
    } catch (...) {
        d->fields.clear();
        d->rows.clear();
        d->notifyResetDone();
        throw;
    }
    d->current = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    d->active = true;
    d->state = DatasetState::Browse;
    if (d->database)
        d->database->registerDataset(this);
    d->notifyResetDone();
    d->notifyActive();
    d->notifyState();
    d->notifyCurrentRow();
    d->notifyRecord();
    d->fire(afterOpen);
    if (d->current >= 0)
        d->fire(afterScroll);
}

void Query::close()
{
    // Closing a closed query does nothing, and fires no events.
    if (!d->active)
        return;
    d->fire(beforeClose);
    d->notifyAboutToReset();
    if (d->cursor)
        d->cursor->finish();
    d->cursorOpen = false;
    d->closeReverse();
    d->active = false;
    d->state = DatasetState::Inactive;
    d->buffer.clear();
    d->rows.clear();
    d->base = 0;
    d->reach = 0;
    d->total = -1;
    d->provisional = -1;
    d->pinned.clear();
    ++d->generation;
    d->changes.clear();
    d->current = -1;
    d->bof = true;
    d->eof = true;
    // Fields are retired rather than deleted, so pointers held by views stay until they are
    // released.
    d->dropFields();
    if (d->database)
        d->database->unregisterDataset(this);
    d->notifyResetDone();
    d->notifyActive();
    d->notifyState();
    d->fire(afterClose);
}

bool Query::isActive() const
{
    return d->active;
}

void Query::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

void Query::reopen()
{
    close();
    open();
}

// Closes any open result and runs the statement once. It returns the affected-row count, which is
// also kept for rowsAffected until open resets it to -1.
int Query::execSQL()
{
    close();
    prepare();
    d->bindParams();
    if (!SqlTrace::exec(*d->cursor, d->preparedConnection, d->preparedText, [this] { return boundValues(); }))
        throw DatabaseError(d->cursor->lastError());
    d->rowsAffected = d->cursor->numRowsAffected();
    d->cursor->finish();
    return d->rowsAffected;
}

int Query::rowsAffected() const
{
    return d->rowsAffected;
}

// --- fields -----------------------------------------------------------------------------------

int Query::fieldCount() const
{
    return int(d->fields.size());
}

Field* Query::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        d->fail(QStringLiteral("campo %1 não existe").arg(index));
    return d->fields[size_t(index)].get();
}

Field& Query::fieldByName(const QString& name) const
{
    if (Field* found = findField(name))
        return *found;
    d->fail(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

Field* Query::findField(const QString& name) const
{
    for (const auto& field : d->fields)
        if (sameName(field->m_name, name))
            return field.get();
    return nullptr;
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (const auto& field : d->fields)
        names.append(field->m_name);
    return names;
}

void Query::setDisplayLabel(const QString& fieldName, const QString& label)
{
    d->displayLabels.insert(fieldName.toUpper(), label);
    // The label is kept by uppercased name for fields created later, and is also set on the field
    // now present, if any.
    if (Field* field = findField(fieldName))
        field->setDisplayLabel(label);
}

// --- navigation -------------------------------------------------------------------------------

void Query::first()
{
    d->checkActive();
    checkBrowseMode();
    // Counting first settles provisional numbering, so row 0 is the real first row.
    d->countFor(0);
    if (!d->ensureRow(0)) {
        d->bof = d->eof = true;
        return;
    }
    d->moveTo(0, true, false);
}

void Query::next()
{
    d->checkActive();
    checkBrowseMode();
    // After a jump to the end the current row is the last one, so next only sets eof and counts
    // nothing.
    if (d->provisional >= 0 && d->current + 1 >= d->extent()) {
        d->eof = true;
        return;
    }
    d->countFor(d->current + 1);
    if (d->ensureRow(d->current + 1)) {
        d->moveTo(d->current + 1, false, false);
        return;
    }
    d->eof = true;
    if (d->extent() == 0)
        d->bof = true;
}

void Query::prior()
{
    d->checkActive();
    checkBrowseMode();
    d->countFor(d->current - 1);
    // At row 0 nothing moves, and bof is set.
    if (d->current > 0 && d->ensureRow(d->current - 1)) {
        d->moveTo(d->current - 1, false, false);
        return;
    }
    d->bof = true;
    if (d->extent() == 0)
        d->eof = true;
}

// Unlike jumpToLast, also counts when the jump left provisional numbering, so recNo is exact
// afterwards.
void Query::last()
{
    jumpToLast();
    if (d->provisional >= 0)
        d->settle(d->countRows());
}

void Query::jumpToLast()
{
    // Without a window every row is read. With an uncounted window and no edits, the jump goes
    // through the reversed ordering. While frozen, the window cannot be dropped, so the rows are
    // read forward to the end instead.
    d->checkActive();
    checkBrowseMode();
    if (!d->windowed()) {
        d->fetchAll();
    } else if (d->total < 0 && d->provisional < 0) {
        if (!d->frozen()) {
            d->jumpToEnd();
            if (d->total < 0 && d->provisional >= 0)
                return; // on the last row, read from the end
        } else {
            // Each fetch appends up to a chunk; the loop ends when the cursor closes or the window
            // no longer ends at it.
            while (d->cursorOpen && d->forwardAtEnd && d->fetch(FetchAllChunk) > 0) {
            }
        }
    }
    const int lastRow = d->extent() - 1;
    if (lastRow < 0 || !d->ensureRow(lastRow)) {
        if (lastRow < 0)
            d->bof = d->eof = true;
        return;
    }
    d->moveTo(lastRow, false, true);
}

int Query::moveBy(int distance)
{
    d->checkActive();
    checkBrowseMode();
    // The sum is computed in 64 bits, so a large distance cannot overflow int, and it is clamped
    // to 0..INT_MAX before counting.
    if (distance < 0 || d->current + qint64(distance) < d->extent())
        d->countFor(int(std::clamp<qint64>(qint64(d->current) + distance, 0, INT_MAX)));
    const int from = d->current;
    if (distance == 0 || d->extent() == 0)
        return 0;
    const qint64 wanted = qint64(from) + distance;
    // Moving past the end lands on the last row with eof. Moving before the start lands on row 0
    // with bof: from row 5, distance -10 targets row 0 and returns -5.
    if (distance > 0) {
        if (d->ensureRow(int(std::min<qint64>(wanted, INT_MAX)))) {
            d->moveTo(int(wanted), false, false);
        } else {
            const int lastRow = d->extent() - 1;
            if (d->ensureRow(lastRow))
                d->moveTo(lastRow, false, true);
        }
    } else {
        const int target = int(std::max<qint64>(wanted, 0));
        if (d->ensureRow(target))
            d->moveTo(target, wanted < 0, false);
    }
    return d->current - from;
}

int Query::recNo() const
{
    return d->active && d->current >= 0 ? d->current + 1 : 0;
}

void Query::setRecNo(int recNo)
{
    d->checkActive();
    checkBrowseMode();
    // The number is 1-based. Values below 1 go to the first row, and values past the end go to the
    // last row.
    const int target = std::max(recNo, 1) - 1;
    d->countFor(target);
    d->ensureRow(target);
    if (d->extent() == 0)
        return;
    const int row = std::min(target, d->extent() - 1);
    if (d->ensureRow(row))
        d->moveTo(row, false, false);
}

bool Query::eof() const
{
    return d->eof;
}

bool Query::bof() const
{
    return d->bof;
}

bool Query::isEmpty() const
{
    return d->extent() == 0;
}

int Query::recordCount()
{
    if (!d->active)
        return 0;
    if (!d->windowed()) {
        d->fetchAll();
        return int(d->rows.size());
    }
    // A windowed count is made only once; after that, total is kept up to date by adjustExtent.
    if (d->total < 0)
        d->settle(d->countRows());
    return d->total;
}

int Query::fetchedCount() const
{
    return d->extent();
}

int Query::cachedCount() const
{
    return int(d->rows.size());
}

bool Query::holdsEveryRow() const
{
    // Without a window, every row is held once the cursor has ended.
    if (!d->windowed())
        return !d->cursorOpen;
    return d->total >= 0 && d->base == 0 && int(d->rows.size()) == d->total;
}

bool Query::rowCountKnown() const
{
    return d->windowed() ? d->total >= 0 : !d->cursorOpen;
}

bool Query::canFetchMore() const
{
    if (!d->active)
        return false;
    if (!d->windowed())
        return d->cursorOpen;
    // With a window, more can be fetched only while neither a count nor a provisional numbering
    // exists.
    return d->total < 0 && d->provisional < 0;
}

int Query::fetchMore(int count)
{
    if (!d->active)
        return 0;
    if (!d->windowed())
        return d->fetch(count);
    if (!canFetchMore() || count <= 0)
        return 0;
    // In windowed mode, asking for row reach+count-1 extends reach; the result is the growth of
    // the extent.
    const int before = d->reach;
    d->ensureRow(before + count - 1);
    return d->extent() - before;
}

int Query::windowSize() const
{
    return d->windowRequested;
}

void Query::setWindowSize(int rows)
{
    // 10 becomes 16, and 0 or a negative size turns the window off; the size applies at the next
    // open.
    d->windowRequested = rows > 0 ? std::max(rows, MinimumWindow) : 0;
}

// Scans from row 0 forward, reading rows as needed, and moves to the first match. Text comparison
// is used when the value is text or the field is String or Memo, with CaseInsensitive and with
// PartialKey as a prefix match. Otherwise both sides are coerced to the field type and compared,
// and a cell that cannot convert throws. A null value matches only null cells.
bool Query::locate(const QString& fieldName, const QVariant& value, int options)
{
    d->checkActive();
    checkBrowseMode();
    const Field& key = fieldByName(fieldName);
    const int column = key.index();
    const bool textual = value.metaType().id() == QMetaType::QString || key.dataType() == FieldType::String ||
                         key.dataType() == FieldType::Memo;
    const Qt::CaseSensitivity sensitivity =
        options & CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString wantedText = valueToText(value);
    d->countFor(0);
    auto matches = [&](const QVariant& candidate) {
        if (value.isNull())
            return candidate.isNull();
        if (candidate.isNull())
            return false;
        if (textual) {
            const QString text = valueToText(candidate);
            return options & PartialKey ? text.startsWith(wantedText, sensitivity)
                                        : text.compare(wantedText, sensitivity) == 0;
        }
        const ValueOwner what = key.owner();
        return QVariant::compare(coerceValue(candidate, key.dataType(), what),
                                 coerceValue(value, key.dataType(), what)) == QPartialOrdering::Equivalent;
    };
    for (int row = 0; d->ensureRow(row); ++row) {
        if (matches(d->heldRow(row).values.value(column))) {
            d->moveTo(row, false, false);
            return true;
        }
    }
    return false;
}

// --- states -----------------------------------------------------------------------------------

DatasetState Query::state() const
{
    return d->state;
}

bool Query::isEditing() const
{
    return d->state == DatasetState::Edit || d->state == DatasetState::Insert;
}

void Query::edit()
{
    d->checkActive();
    if (isEditing())
        return;
    // On an empty dataset, edit becomes insert.
    if (d->extent() == 0) {
        insert();
        return;
    }
    d->holdCurrent();
    d->fire(beforeEdit);
    // The buffer starts as a copy of the row; the row itself changes only at post.
    d->buffer = d->heldRow(d->current).values;
    d->state = DatasetState::Edit;
    d->clearModifiedFlags();
    d->notifyState();
    d->fire(afterEdit);
}

void Query::insert()
{
    d->checkActive();
    checkBrowseMode();
    d->holdCurrent();
    // The new row goes before the current one, or at base when there is no current row.
    d->insertAt(d->current < 0 ? d->base : d->current);
}

void Query::append()
{
    d->checkActive();
    checkBrowseMode();
    // Without a window everything is read first, so the new row lands after the true last row.
    if (!d->windowed()) {
        d->fetchAll();
        d->insertAt(int(d->rows.size()));
        return;
    }
    if (d->extent() > 0)
        last();
    d->holdCurrent();
    d->insertAt(d->base + int(d->rows.size()));
}

void Query::post()
{
    // post writes the change. Without cached updates it runs through runUpdate before the row
    // changes, so a failed write leaves the buffer and the Edit or Insert state in place. With
    // cached updates, an insert or a row's first modification records a Change. A later edit keeps
    // that first Change, whose oldValues stay the originals.
    if (!isEditing())
        return;
    if (d->notifying())
        emit updateRecordRequested();
    d->fire(beforePost);
    Private::Row& row = d->heldRow(d->current);
    if (d->state == DatasetState::Insert) {
        if (d->cached) {
            d->changes.push_back({UpdateStatus::Inserted, {}, {}, d->current - d->base});
            row.change = int(d->changes.size()) - 1;
        } else {
            d->runUpdate(UpdateStatus::Inserted, d->buffer, d->nullRow());
        }
    } else if (d->cached) {
        if (row.change < 0) {
            d->changes.push_back({UpdateStatus::Modified, row.values, {}, d->current - d->base});
            row.change = int(d->changes.size()) - 1;
        }
    } else {
        d->runUpdate(UpdateStatus::Modified, d->buffer, row.values);
    }
    row.values = d->buffer;
    d->buffer.clear();
    d->state = DatasetState::Browse;
    d->clearModifiedFlags();
    d->notifyState();
    d->notifyRowsChanged(d->current, d->current);
    d->notifyRecord();
    d->fire(afterPost);
}

void Query::cancel()
{
    if (!isEditing())
        return;
    d->fire(beforeCancel);
    const bool wasInsert = d->state == DatasetState::Insert;
    d->buffer.clear();
    d->state = DatasetState::Browse;
    d->clearModifiedFlags();
    // A cancelled insert removes its placeholder row, and the neighbouring row becomes current.
    if (wasInsert) {
        d->removeRow(d->current);
        d->settleCurrent();
    }
    d->notifyState();
    if (wasInsert)
        d->notifyCurrentRow();
    else
        d->notifyRowsChanged(d->current, d->current);
    d->notifyRecord();
    d->fire(afterCancel);
    if (wasInsert)
        d->fire(afterScroll);
}

// A cached delete of a row inserted under cached updates only marks that insert Unmodified,
// because the row never reached the database. Deleting a cached modification records a Deleted
// change carrying the original values, which the DELETE needs to find the stored row.
void Query::deleteRecord()
{
    d->checkActive();
    if (d->state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (d->extent() == 0)
        d->fail(QStringLiteral("não há registro para excluir"));
    d->holdCurrent();
    d->fire(beforeDelete);
    d->fire(beforeScroll);
    Private::Row& row = d->heldRow(d->current);
    const int position = d->current - d->base;
    if (d->cached) {
        QList<QVariant> original = row.values;
        if (row.change >= 0) {
            Private::Change& earlier = d->changes[size_t(row.change)];
            if (earlier.kind == UpdateStatus::Modified)
                original = earlier.oldValues;
            const bool neverStored = earlier.kind == UpdateStatus::Inserted;
            earlier.kind = UpdateStatus::Unmodified;
            if (!neverStored)
                d->changes.push_back({UpdateStatus::Deleted, original, row.values, position});
        } else {
            d->changes.push_back({UpdateStatus::Deleted, original, row.values, position});
        }
    } else {
        d->runUpdate(UpdateStatus::Deleted, row.values, row.values);
    }
    const bool wasEditing = d->state == DatasetState::Edit;
    d->buffer.clear();
    d->state = DatasetState::Browse;
    d->clearModifiedFlags();
    d->removeRow(d->current);
    d->settleCurrent();
    if (wasEditing)
        d->notifyState();
    d->notifyCurrentRow();
    d->notifyRecord();
    d->fire(afterDelete);
    d->fire(afterScroll);
}

// A pending edit is posted before moving or starting another change; a failed post throws and
// stops the move.
void Query::checkBrowseMode()
{
    if (isEditing())
        post();
}

UpdateStatus Query::updateStatus() const
{
    if (d->current < 0)
        return UpdateStatus::Unmodified;
    if (d->state == DatasetState::Insert)
        return UpdateStatus::Inserted;
    // A current row outside the window reads as Unmodified, because its change link lives only in
    // held rows.
    if (!d->holds(d->current))
        return UpdateStatus::Unmodified;
    const int change = d->heldRow(d->current).change;
    return change < 0 ? UpdateStatus::Unmodified : d->changes[size_t(change)].kind;
}

// --- cached updates ---------------------------------------------------------------------------

bool Query::cachedUpdates() const
{
    return d->cached;
}

void Query::setCachedUpdates(bool on)
{
    if (on == d->cached)
        return;
    // Turning cached updates off discards pending changes rather than writing them.
    if (!on && updatesPending())
        cancelUpdates();
    d->cached = on;
}

UpdateSql* Query::updateObject() const
{
    return d->updateObject;
}

void Query::setUpdateObject(UpdateSql* updateObject)
{
    d->updateObject = updateObject;
    // Prepared statements are dropped, so the next write prepares from the new object.
    for (Private::UpdateStatement* statement :
         {&d->insertStatement, &d->modifyStatement, &d->deleteStatement}) {
        statement->query.reset();
        statement->text.clear();
        statement->lines.clear();
    }
}

bool Query::updatesPending() const
{
    return std::any_of(d->changes.begin(), d->changes.end(),
                       [](const Private::Change& change) { return change.kind != UpdateStatus::Unmodified; });
}

// Changes are written in the order they were made. Inserted and Modified changes find their values
// through the held row that points to them, while Deleted changes carry their own. The changes
// stay recorded until commitUpdates, so a caller applies and then commits.
void Query::applyUpdates()
{
    d->checkActive();
    if (!d->cached)
        d->fail(QStringLiteral("as atualizações em cache não estão ativas"));
    checkBrowseMode();
    if (!updatesPending())
        return;
    if (!d->updateObject)
        d->fail(QStringLiteral("nenhum objeto de atualização definido"));
    std::vector<int> rowOfChange(d->changes.size(), -1);
    for (size_t i = 0; i < d->rows.size(); ++i)
        if (d->rows[i].change >= 0)
            rowOfChange[size_t(d->rows[i].change)] = int(i);
    for (size_t i = 0; i < d->changes.size(); ++i) {
        const Private::Change& change = d->changes[i];
        switch (change.kind) {
        case UpdateStatus::Inserted:
            d->runUpdate(change.kind, d->rows[size_t(rowOfChange[i])].values, d->nullRow());
            break;
        case UpdateStatus::Modified:
            d->runUpdate(change.kind, d->rows[size_t(rowOfChange[i])].values, change.oldValues);
            break;
        case UpdateStatus::Deleted:
            d->runUpdate(change.kind, change.values, change.oldValues);
            break;
        case UpdateStatus::Unmodified:
            break;
        }
    }
}

// Forgets every change and its row link; nothing is written here.
void Query::commitUpdates()
{
    d->changes.clear();
    for (Private::Row& row : d->rows)
        row.change = -1;
}

void Query::cancelUpdates()
{
    // With the dataset closed there are no rows to restore, so the changes are simply dropped.
    if (!d->active) {
        d->changes.clear();
        return;
    }
    // An edit in progress is cancelled first, so the buffer does not outlive the undo.
    cancel();
    if (d->changes.empty())
        return;
    const int heldBefore = int(d->rows.size());
    d->notifyAboutToReset();
    // Undo in reverse order, so that every deleted row goes back where it was.
    std::vector<int> rowOfChange(d->changes.size(), -1);
    for (size_t i = 0; i < d->rows.size(); ++i)
        if (d->rows[i].change >= 0)
            rowOfChange[size_t(d->rows[i].change)] = int(i);
    std::vector<bool> dropRow(d->rows.size(), false);
    for (size_t i = d->changes.size(); i-- > 0;) {
        Private::Change& change = d->changes[i];
        if (change.kind == UpdateStatus::Modified)
            d->rows[size_t(rowOfChange[i])].values = change.oldValues;
        else if (change.kind == UpdateStatus::Inserted)
            dropRow[size_t(rowOfChange[i])] = true;
    }
    std::vector<Private::Row> kept;
    kept.reserve(d->rows.size());
    for (size_t i = 0; i < d->rows.size(); ++i) {
        if (dropRow[i])
            continue;
        d->rows[i].change = -1;
        kept.push_back(std::move(d->rows[i]));
    }
    d->rows = std::move(kept);
    // Deleted rows go back at their recorded positions, newest deletion first, so each earlier
    // position is still valid when its row returns.
    for (size_t i = d->changes.size(); i-- > 0;) {
        const Private::Change& change = d->changes[i];
        if (change.kind != UpdateStatus::Deleted)
            continue;
        Private::Row row;
        row.values = change.oldValues;
        const int position = std::clamp(change.position, 0, int(d->rows.size()));
        d->rows.insert(d->rows.begin() + position, std::move(row));
    }
    d->changes.clear();
    // The extent changes by the net number of rows restored or dropped.
    d->adjustExtent(int(d->rows.size()) - heldBefore);
    if (d->rows.empty())
        d->current = -1;
    else
        d->current = std::clamp(d->current, d->base, d->base + int(d->rows.size()) - 1);
    d->bof = d->eof = d->rows.empty();
    d->notifyResetDone();
    d->notifyCurrentRow();
    d->notifyRecord();
}

// --- controls ---------------------------------------------------------------------------------

void Query::disableControls()
{
    // Calls nest, and notifications resume only at the matching enableControls.
    ++d->disableCount;
}

void Query::enableControls()
{
    if (d->disableCount == 0)
        return;
    if (--d->disableCount > 0)
        return;
    // Once the count reaches zero, a full reset and every state signal are emitted, so views pick
    // up whatever changed while they were silent, and retired fields are freed.
    emit aboutToReset();
    emit resetDone();
    d->retiredFields.clear();
    emit activeChanged();
    emit stateChanged();
    emit currentRowChanged(d->current);
    emit recordChanged();
}

bool Query::controlsDisabled() const
{
    return d->disableCount > 0;
}

QVariant Query::valueAt(int row, int column) const
{
    if (!d->active || row < 0 || row >= d->extent() || column < 0 || column >= fieldCount())
        return QVariant();
    // A row outside the window is read with mayReshape false, so reading a cell never changes the
    // row count the view was told; a row still missing comes back empty.
    if (!d->holds(row) && row != d->current)
        d->ensureRow(row, false);
    return d->rowValues(row).value(column);
}

int Query::currentRow() const
{
    return d->active ? d->current : -1;
}

} // namespace db
