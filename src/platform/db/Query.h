#pragma once

#include "DatasetState.h"
#include "Field.h"
#include "Param.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlQuery;

namespace db {

class Database;
class UpdateSql;

// The query dataset: statement lines, named parameters, fields by name, a cache of the rows
// read so far, the states Browse/Edit/Insert, events and cached updates.
//
// Rows are read lazily from a forward-only cursor, as navigation or the grid model needs them;
// opening a statement of a million rows reads one row. Each cached row is one QVariant vector.
//
// A windowed query (setWindowSize) holds only a window of about that many rows around the rows
// in use: rows left behind are let go and read again when asked for, by running the statement
// again (skipping the rows before them) or, nearer the end, the same statement with its ORDER BY
// reversed; last() reads the last rows that way and counts the rows with SELECT COUNT(*) over the
// statement (jumpToLast() leaves the count to the event loop).
// Row numbers stay the rows' places in the result. While a row is edited or changes are cached,
// the window keeps every row it holds and only reads on; the current row's values are kept when
// the window moves away from it, and it is read again before it is edited or deleted.
//
// Failures throw DatabaseError. An event handler may throw to abort the operation it precedes
// (a throwing beforePost leaves the row in Edit/Insert state).
class Query : public QObject
{
    Q_OBJECT
public:
    using Event = std::function<void(Query&)>;

    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    // --- Database ---------------------------------------------------------------------------
    QString databaseName() const;
    void setDatabaseName(const QString& name);
    // The Database registered under databaseName(), or nullptr.
    Database* database() const;

    // --- Statement ----------------------------------------------------------------------------
    // Any change of the statement closes the query, drops its prepared statement and parses the
    // parameters again; parameters whose names survive keep their values and types.
    QStringList lines() const;
    int lineCount() const;
    QString line(int index) const;
    // Every line followed by "\r\n".
    QString text() const;
    void setSql(const QStringList& lines);
    // Splits text at line breaks ("\r\n", "\n"); a final line break adds no empty line.
    void setText(const QString& text);
    void addLine(const QString& line);
    void insertLine(int index, const QString& line);
    void setLine(int index, const QString& line);
    void removeLine(int index);
    void clearSql();
    // Groups several statement changes into one (parameters re-parsed once, at the end), so a
    // clearSql() followed by addLine() calls keeps the values of the surviving parameters.
    void beginSqlUpdate();
    void endSqlUpdate();

    // --- Parameters ---------------------------------------------------------------------------
    int paramCount() const;
    Param& param(int index);                 // in order of first occurrence
    Param& paramByName(const QString& name); // throws DatabaseError naming it when unknown
    Param* findParam(const QString& name);
    QList<Param*> params() const;
    // Binds the parameters' current values to a statement prepared from text(), the one way
    // open() and execSQL() bind them: each value converted to its parameter's type, under every
    // spelling of its name. Another cursor can so run this query's statement as it stands.
    void bindParams(QSqlQuery& statement) const;
    // The values bindParams() binds, by parameter name, for the statement trace.
    QList<std::pair<QString, QVariant>> boundValues() const;

    // --- Running ------------------------------------------------------------------------------
    // Prepares the statement on the database (done by open/execSQL when needed). A statement
    // is prepared once per text; changing parameter values does not prepare it again.
    void prepare();
    void unprepare();
    bool isPrepared() const;
    // Runs the statement and opens the result set; no-op when already active.
    void open();
    // Closes the result set (cancelling an edit or insert in progress); no-op when inactive.
    void close();
    bool isActive() const;
    void setActive(bool active);
    // Closes the query and opens it again, on the first row.
    void reopen();
    // Runs a statement without a result set (DML, anonymous blocks); returns rows affected.
    int execSQL();
    int rowsAffected() const;

    // --- Fields -------------------------------------------------------------------------------
    int fieldCount() const;
    Field* field(int index) const;
    // Case-insensitive. Throws DatabaseError "Campo 'X' não encontrado" naming the query.
    Field& fieldByName(const QString& name) const;
    Field* findField(const QString& name) const;
    QStringList fieldNames() const;
    // The name a field goes by for the user, kept across openings (the fields are created anew
    // at each one): messages about a value the field cannot take name it so. Case-insensitive.
    void setDisplayLabel(const QString& fieldName, const QString& label);

    // --- Navigation (recNo is 1-based; 0 when there is no row) --------------------------------
    // Moving while editing posts the row first.
    void first();
    void next();
    void prior();
    void last(); // reads every row; a windowed query reads the last ones and counts
    // last() for a view that shows the last rows at once: a windowed query counts the rows when
    // the event loop next runs (or when a move needs the rows' places before); until then the
    // rows are numbered after those known so far, and a count renumbers them (resetDone()).
    void jumpToLast();
    int moveBy(int distance); // returns the distance moved
    int recNo() const;
    void setRecNo(int recNo); // clamped to the rows that exist
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount(); // reads every row; a windowed query counts them
    // Rows a view shows (inserted rows included): those read so far; on a windowed query every
    // row known to exist, held or not (all of them once counted).
    int fetchedCount() const;
    // Whether more rows than fetchedCount() may follow (the cursor has not reached the end).
    bool canFetchMore() const;
    int fetchMore(int count); // returns the number of rows read (added to fetchedCount())
    // Whether the number of rows is known (read to the end, or counted).
    bool rowCountKnown() const;

    // --- Window -------------------------------------------------------------------------------
    // 0 (the default): every row read stays in the cache. Otherwise the rows held, at least 16;
    // takes effect at the next open().
    int windowSize() const;
    void setWindowSize(int rows);
    int cachedCount() const; // rows held in memory now
    // Whether every row of the result is held (a report may then read them from here).
    bool holdsEveryRow() const;
    enum LocateOption
    {
        CaseInsensitive = 0x1,
        PartialKey = 0x2
    };
    // Moves to the first row whose field equals value (text comparison for text fields);
    // returns whether one was found. Reads rows as needed.
    bool locate(const QString& fieldName, const QVariant& value, int options = 0);

    // --- States -------------------------------------------------------------------------------
    DatasetState state() const;
    bool isEditing() const; // Edit or Insert
    void edit();            // no-op in Edit/Insert; on an empty query it inserts
    void insert();          // before the current row
    void append();          // after the last row (reads every row; a windowed query: last())
    void post();            // no-op in Browse
    void cancel();          // no-op in Browse
    void deleteRecord();    // in Insert state, cancels the insert
    // Posts an edit or insert in progress (what navigation does before moving).
    void checkBrowseMode();
    UpdateStatus updateStatus() const; // of the current row

    // --- Cached updates -----------------------------------------------------------------------
    bool cachedUpdates() const;
    void setCachedUpdates(bool on); // turning it off discards pending changes
    UpdateSql* updateObject() const;
    void setUpdateObject(UpdateSql* updateObject);
    bool updatesPending() const;
    // Posts a pending edit, then runs the update object's statement for each cached change in
    // the order the changes were made, on this query's database, inside the running
    // transaction. On failure it throws and the cache stays as it was.
    void applyUpdates();
    // Forgets the cached changes after a successful apply; current values become the originals.
    void commitUpdates();
    // Undoes every cached change: inserted rows vanish, deleted rows come back, modified rows
    // regain their old values.
    void cancelUpdates();

    // --- Attached controls --------------------------------------------------------------------
    // Nesting counter. While disabled, attached controls (DataSource, DatasetModel) receive no
    // notification; the last enableControls() sends them one full refresh. Events still fire.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // --- Row access for grid models (row is 0-based, below fetchedCount()) ---------------------
    // The current row returns its edit buffer while editing or inserting. A windowed query reads
    // a row it does not hold (throwing DatabaseError when that fails); null when the row cannot be
    // read now (while rows are edited, or before the rows read from the end are counted).
    QVariant valueAt(int row, int column) const;
    int currentRow() const; // 0-based; -1 when there is no row

    // --- Events -------------------------------------------------------------------------------
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    // Fired on every change of the current row, including the first row after opening, the
    // row an insert creates and the row a delete or a cancelled insert leaves current.
    Event beforeScroll, afterScroll;

signals:
    // Notifications for attached controls; none while controls are disabled.
    void activeChanged();
    void stateChanged();
    void recordChanged(); // current row moved, or its values changed as a whole
    void fieldChanged(db::Field* field);
    void updateRecordRequested(); // before a post: controls write pending edits into fields
    // Row-level notifications for models.
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);
    void aboutToReset();
    void resetDone();
    void currentRowChanged(int row);

private:
    friend class Field;
    friend class Database;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace db
