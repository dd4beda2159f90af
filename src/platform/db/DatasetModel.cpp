/*
 * Presents a Query as a flat table for Qt views by turning the query's signals into model resets,
 * row insertions and removals, and dataChanged notifications. The model keeps its own count of
 * rows and columns announced to views and changes it only inside the matching begin/end calls, so
 * views never see a count the query changed behind them. Cell reads go through value(), which
 * turns exceptions into a queued fetchFailed signal. fetchMore() reads batches of m_batchSize
 * rows.
 */
#include "DatasetModel.h"

#include "DatabaseError.h"
#include "Field.h"
#include "Query.h"
#include "ValueText.h"

namespace db {

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasetModel::~DatasetModel() = default;

void DatasetModel::setQuery(Query* query)
{
    // Setting the same query again causes no reset.
    if (query == m_query)
        return;
    beginResetModel();
    // Removes the old query's connections, so its signals no longer reach this model.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_query = query;
    if (query) {
        m_connections = {
            connect(query, &Query::aboutToReset, this, &DatasetModel::onAboutToReset),
            connect(query, &Query::resetDone, this, &DatasetModel::onResetDone),
            connect(query, &Query::rowsAboutToBeInserted, this,
                    [this](int first, int last) { beginInsertRows({}, first, last); }),
            connect(query, &Query::rowsInserted, this,
                    [this](int first, int last) {
                        // Keeps the announced count in step: first 10, last 14 adds 5 rows.
                        m_rows += last - first + 1;
                        endInsertRows();
                    }),
            connect(query, &Query::rowsAboutToBeRemoved, this,
                    [this](int first, int last) { beginRemoveRows({}, first, last); }),
            connect(query, &Query::rowsRemoved, this,
                    [this](int first, int last) {
                        m_rows -= last - first + 1;
                        endRemoveRows();
                    }),
            connect(query, &Query::rowsChanged, this,
                    [this](int first, int last) {
                        // Ignores rows past those announced and clamps the range. With 5 rows
                        // announced, a change to rows 3..8 emits dataChanged for rows 3..4.
                        if (m_columns > 0 && first < m_rows)
                            emit dataChanged(index(first, 0),
                                             index(std::min(last, m_rows - 1), m_columns - 1));
                    }),
            connect(query, &Query::currentRowChanged, this, &DatasetModel::currentRowChanged),
            connect(query, &QObject::destroyed, this,
                    [this] {
                        // The query is gone, so the model resets to an empty table and keeps no
                        // connections.
                        beginResetModel();
                        m_connections.clear();
                        m_rows = m_columns = 0;
                        endResetModel();
                    }),
        };
    }
    // Counts are recomputed inside the reset, after the new connections are in place.
    refresh();
    endResetModel();
    // With no query the view is told row -1.
    emit currentRowChanged(currentRow());
}

void DatasetModel::refresh()
{
    const bool active = m_query && m_query->isActive();
    m_rows = active ? m_query->fetchedCount() : 0;
    m_columns = active ? m_query->fieldCount() : 0;
}

void DatasetModel::onAboutToReset()
{
    // A repeated aboutToReset opens only one model reset.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void DatasetModel::onResetDone()
{
    // A resetDone that arrives without aboutToReset still opens a reset, so begin and end stay
    // paired.
    if (!m_resetting)
        beginResetModel();
    refresh();
    m_resetting = false;
    // A later read failure will be reported again.
    m_readFailed = false;
    endResetModel();
}

int DatasetModel::currentRow() const
{
    return m_query ? m_query->currentRow() : -1;
}

void DatasetModel::setCurrentRow(int row)
{
    if (!m_query || !m_query->isActive() || row < 0 || row == m_query->currentRow())
        return;
    // Model rows are 0-based and recNo is 1-based, so view row 4 moves the query to record 5.
    m_query->setRecNo(row + 1);
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent index has no children.
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DatasetModel::value(int row, int column) const
{
    try {
        return m_query->valueAt(row, column);
    } catch (const std::exception& error) {
        // Views ask from their painting code, where an exception must not travel: the failure is
        // told once the painting is over, and once until the model is reset.
        if (!m_readFailed) {
            m_readFailed = true;
            // value() is const but must emit, so it uses const_cast. The queued call delivers the
            // signal only after the current painting returns.
            auto* model = const_cast<DatasetModel*>(this);
            QMetaObject::invokeMethod(
                model,
                [model, message = QString::fromStdString(error.what())] { emit model->fetchFailed(message); },
                Qt::QueuedConnection);
        }
        // The failed cell reads as a null variant, which shows empty.
        return {};
    }
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    // The field count is checked as well as the announced columns, since the query can hold fewer
    // fields than the model announced.
    if (!m_query || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns ||
        index.column() >= m_query->fieldCount())
        return {};
    const Field* field = m_query->field(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return field->textFor(value(index.row(), index.column()));
    case Qt::EditRole: {
        // Numbers and dates are edited as text, in a line edit, whatever variant type the driver
        // gave them (a whole NUMBER is a qlonglong on one driver, a double on another).
        const QVariant value = this->value(index.row(), index.column());
        if (isNumericType(field->dataType()) || isDateType(field->dataType()))
            return valueToText(value);
        return value;
    }
    case Qt::TextAlignmentRole:
        if (isNumericType(field->dataType()))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (!m_query || section < 0 || section >= m_columns || section >= m_query->fieldCount())
        return {};
    const Field* field = m_query->field(section);
    if (role == Qt::DisplayRole)
        return field->displayLabel();
    // UserRole on a header gives the field name rather than its label.
    if (role == Qt::UserRole)
        return field->fieldName();
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!m_query || !index.isValid() || index.column() >= m_query->fieldCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable only while its field is not read-only.
    if (!m_query->field(index.column())->readOnly())
        result |= Qt::ItemIsEditable;
    return result;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_query || !m_query->isActive() || !index.isValid() ||
        index.row() >= m_rows || index.column() >= m_query->fieldCount())
        return false;
    // Moving the query happens before any edit starts and may throw.
    if (index.row() != m_query->currentRow())
        m_query->setRecNo(index.row() + 1);
    if (!m_query->isEditing())
        m_query->edit();
    m_query->field(index.column())->setValue(value);
    return true;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    // While the query's controls are disabled, views get no more rows.
    return !parent.isValid() && m_query && !m_query->controlsDisabled() && m_query->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        // On failure no rows are counted and the error is emitted instead.
        m_query->fetchMore(m_batchSize);
    } catch (const std::exception& error) {
        // Views call this from their own layout code, where an exception must not travel.
        emit fetchFailed(QString::fromStdString(error.what()));
    }
}

int DatasetModel::columnOf(const QString& fieldName) const
{
    if (!m_query)
        return -1;
    const Field* field = m_query->findField(fieldName);
    // A field that exists but lies beyond the announced columns gives -1.
    return field && field->index() < m_columns ? field->index() : -1;
}

} // namespace db
