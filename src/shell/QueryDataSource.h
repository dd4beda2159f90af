#pragma once

#include "platform/report/DataSource.h"

#include <memory>

class QSqlQuery;

namespace db {
class Query;
}

// A report reads its rows from a query dataset: the rows the query shows, from the first, with
// the kinds its fields give them. The dataset is left as the user sees it: its current row does
// not move, its controls hear nothing and, as long as it still has rows to read, none are added.
//
// A reading takes one of two ways. While the dataset has rows not yet read, it is a plain SELECT,
// has no pending cached change and no edit in progress, the rows come from a cursor of its own
// that runs the dataset's statement again with the same parameter values on the same database,
// forward only, holding one row. Otherwise (every row already read, unsaved rows that must print
// as shown, a statement that cannot run twice) the rows are read where the dataset keeps them, by
// position, reading the rest of them into it as the dataset would when scrolled.
//
// Outside a reading, value() is the dataset's current row: a printable bound to this source that
// the report does not move shows the row the user is on.
class QueryDataSource final : public report::DataSource
{
public:
    explicit QueryDataSource(db::Query& query);
    ~QueryDataSource() override;

    // Opens a closed dataset first, as a report over it always did.
    bool first() override;
    bool next() override;
    void finish() override;
    QVariant value(const QString& field) const override;
    report::FieldKind kind(const QString& field) const override;
    int fieldIndex(const QString& field) const override;
    QVariant valueAt(int index) const override;

private:
    enum class Reading
    {
        None,
        OwnCursor,
        DatasetRows
    };

    bool wantsOwnCursor() const;
    bool startOwnCursor();
    bool nextOfOwnCursor();
    bool datasetRow(int row);

    db::Query& m_query;
    Reading m_reading = Reading::None;
    std::unique_ptr<QSqlQuery> m_cursor;
    bool m_onRow = false;
    int m_row = -1; // DatasetRows: the dataset's row being printed, 0-based
};
