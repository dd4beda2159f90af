#pragma once

// Internal state of Query, shared by Query.cpp and Field.cpp only.

#include "Database.h"
#include "DatasetState.h"
#include "Field.h"
#include "Param.h"
#include "Query.h"
#include "SqlParameterParser.h"
#include "UpdateSql.h"

#include <QHash>
#include <QPointer>
#include <QSqlQuery>
#include <memory>
#include <optional>
#include <vector>

namespace db {

struct Query::Private
{
    // One cached row: its values, and the index of its entry in `changes` (-1: none).
    struct Row
    {
        QList<QVariant> values;
        int change = -1;
    };

    // One cached change. Inserted/Modified rows keep their new values in the row itself;
    // a Deleted row's values live here, with the position it had, to bring it back.
    struct Change
    {
        UpdateStatus kind = UpdateStatus::Unmodified; // Unmodified: undone (inserted, then deleted)
        QList<QVariant> oldValues;
        QList<QVariant> values;
        int position = 0;
    };

    // A prepared statement of the update object, kept while its text stays the same.
    struct UpdateStatement
    {
        QString text;
        QStringList lines; // as given, to tell a changed statement without joining it
        QString connection;
        std::unique_ptr<QSqlQuery> query;
        QList<ParameterOccurrence> parameters;
        QStringList placeholders; // the parameters with their colon, in the same order
    };

    explicit Private(Query* query) : q(query) {}

    QString name() const;
    Database& resolveDatabase();
    [[noreturn]] void fail(const QString& message) const;
    void checkActive() const;

    // statement and parameters
    void statementChanged();
    void parseParams();
    void bindParams();

    // rows (row numbers are the dataset's own: rows[0] is row `base`)
    int fetch(int count);
    int fetchAll();
    bool ensureRow(int index, bool mayReshape = true);
    const QList<QVariant>& rowValues(int row) const;
    bool holds(int row) const { return row >= base && row < base + int(rows.size()); }
    Row& heldRow(int row) { return rows[size_t(row - base)]; }
    const Row& heldRow(int row) const { return rows[size_t(row - base)]; }

    // the window (windowSize > 0)
    bool windowed() const { return windowSize > 0; }
    int extent() const;
    // While a row is edited or changes are cached, the window neither moves nor lets rows go.
    bool frozen() const;
    void adjustExtent(int delta);
    void keepCurrent(int first, int last); // rows [first, last] are about to leave the window
    void trim(int keep);
    void dropWindow();
    bool holdCurrent();
    int readForward(int count, bool announce);
    int readBackward(int count);
    // The views are told of the rows from `reach` up to `to` (beyond reach).
    void extendReach(int to);
    // The statement's current record as a row.
    Row rowOf(const QSqlQuery& statement) const;
    // Up to `count` rows of the reversed statement, in its order; at its end (*ended) it is closed.
    std::vector<Row> readReverse(int count, bool* ended);
    int skip(QSqlQuery& cursor, int count, bool* ended);
    bool loadAround(int row, bool mayReshape);
    bool runReverse();
    void runForward();
    void jumpToEnd();
    int countRows();
    void settle(int rows);
    void countFor(int row); // counts first when the row has no place yet (read from the end)
    void scheduleCount();
    void closeReverse();
    QList<QVariant> nullRow() const;
    void moveTo(int target, bool atBof, bool atEof);
    void insertAt(int position);
    void clearModifiedFlags();
    void removeRow(int index);
    void settleCurrent();
    void createFields(const class QSqlRecord& record);
    void dropFields();
    QVariant oldValue(int column) const;

    // writing through the update object
    UpdateStatement& updateStatement(UpdateStatus kind);
    void runUpdate(UpdateStatus kind, const QList<QVariant>& newValues, const QList<QVariant>& oldValues);
    QVariant boundFieldValue(const QString& name, const QList<QVariant>& newValues,
                             const QList<QVariant>& oldValues) const;

    void fire(const Event& event);
    bool notifying() const { return disableCount == 0; }
    void notifyRowsChanged(int first, int last);
    void notifyRecord();
    void notifyState();
    void notifyActive();
    void notifyAboutToReset();
    void notifyResetDone();
    void notifyCurrentRow();
    void releaseRetiredFields();
    void releaseStatements();

    Query* q;
    QString databaseName;
    QPointer<Database> database;

    QStringList lines;
    mutable std::optional<QString> joinedText; // lines joined, until they change
    int sqlUpdateDepth = 0;
    bool sqlChangedWhileUpdating = false;
    std::vector<std::unique_ptr<Param>> params;

    std::unique_ptr<QSqlQuery> cursor;
    QString preparedText;
    QString preparedConnection;
    bool cursorOpen = false; // the cursor may still yield rows
    int rowsAffected = -1;

    bool active = false;
    DatasetState state = DatasetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Field>> retiredFields; // freed once controls had a chance to let go
    QHash<QString, QString> displayLabels;             // upper-case field name -> label
    std::vector<Row> rows;
    int current = -1;

    int windowSize = 0;       // 0: every row read stays in the cache
    int windowRequested = 0;  // windowSize from the next opening on
    int base = 0;             // the row number of rows[0]
    int reach = 0;            // windowed, total unknown: rows known to exist (told to the views)
    int total = -1;           // rows of the result, once known (windowed)
    int provisional = -1;     // windowed, rows read from the end before the total is known: the
                              // number of rows the views were told, the last held row being the last
    bool forwardAtEnd = true; // the cursor's next row follows the window's last one
    std::unique_ptr<QSqlQuery> reverse; // the statement in its reversed ordering
    QString reverseText;
    bool reverseOpen = false;
    bool reverseAtStart = false; // its next row comes right before the window's first one
    QList<QVariant> pinned;      // the current row's values while it is outside the window
    bool countQueued = false;
    int generation = 0; // of the open result (a queued count of an older one is dropped)
    bool bof = true;
    bool eof = true;
    QList<QVariant> buffer; // the row being edited or inserted

    bool cached = false;
    QPointer<UpdateSql> updateObject;
    std::vector<Change> changes;
    UpdateStatement insertStatement;
    UpdateStatement modifyStatement;
    UpdateStatement deleteStatement;

    int disableCount = 0;
};

} // namespace db
