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
        QString connection;
        std::unique_ptr<QSqlQuery> query;
        QList<ParameterOccurrence> parameters;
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

    // rows
    int fetch(int count);
    int fetchAll();
    bool ensureRow(int index);
    const QList<QVariant>& rowValues(int row) const;
    QList<QVariant> nullRow() const;
    void moveTo(int target, bool atBof, bool atEof);
    void insertAt(int position);
    void clearModifiedFlags();
    void removeRow(int index);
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
