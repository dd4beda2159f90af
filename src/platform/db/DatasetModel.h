#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace db {

class Query;

// A grid model over a Query. Columns are the query's fields in select-list order (header text:
// the field's display label); rows are the rows read so far, and canFetchMore()/fetchMore()
// read the next batch, so a view over a million rows reads only what it shows.
//
// A windowed query (Query::setWindowSize) has rows counted that it does not hold: data() reads
// them as the view asks, and a failure there is told by fetchFailed() once the painting is over.
//
// Roles: DisplayRole = Field::displayText() of that row, EditRole = the raw value,
// TextAlignmentRole = right for numbers, UserRole = the field name (header only).
// The model follows the query: reset on open/close/statement change, rows inserted/removed on
// insert/cancel/delete, dataChanged on assignments and post.
//
// A failure while fetching is not thrown from fetchMore() (views call it from their layout
// code): the model emits fetchFailed() and stops fetching.
//
// Current row: currentRow() is the query's current row (recNo - 1) and currentRowChanged()
// tells a view to move its cursor; setCurrentRow() moves the query (it may throw: a pending
// edit that fails to post, a throwing beforeScroll handler), so call it from guarded handlers.
class DatasetModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);
    ~DatasetModel() override;

    Query* query() const { return m_query; }
    void setQuery(Query* query);

    int batchSize() const { return m_batchSize; }
    void setBatchSize(int rows) { m_batchSize = rows > 0 ? rows : 1; }

    int currentRow() const;
    void setCurrentRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Moves to the row, puts the query in Edit state and assigns the field. Throws DatabaseError
    // on failure (route the delegate's commit through the UI guard).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The column of the field of that name (case-insensitive), or -1.
    int columnOf(const QString& fieldName) const;

signals:
    void currentRowChanged(int row);
    // Reading the next batch failed (the connection dropped, ...); the model stops fetching.
    void fetchFailed(const QString& message);

private:
    void refresh();
    QVariant value(int row, int column) const;
    void onAboutToReset();
    void onResetDone();

    QPointer<Query> m_query;
    QList<QMetaObject::Connection> m_connections;
    int m_rows = 0;    // rows announced to views
    int m_columns = 0; // columns announced to views
    int m_batchSize = 100;
    bool m_resetting = false;
    mutable bool m_readFailed = false;
};

} // namespace db
