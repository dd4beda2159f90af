/*
 * Shows a dataset model through a grid's own column list. remap turns each GridColumn into a
 * source column index found by field name, or -1 when the open query lacks the field, and every
 * index, data, header and flag call goes through that table. Rows pass through one to one. Source
 * signals are forwarded with their rows unchanged but with column ranges widened to the whole
 * grid, because rearranged columns make a source range non-contiguous in the grid. setSourceModel
 * and setColumns rebuild the table inside a model reset.
 */
#include "platform/ui/GridModel.h"

#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"

namespace ui {

GridModel::GridModel(QObject* parent) : QAbstractProxyModel(parent) {}

void GridModel::setSourceModel(QAbstractItemModel* source)
{
    // The reset surrounds the disconnect, the new source and remap, so views never see a column
    // table that disagrees with the source.
    beginResetModel();
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        m_connections = {
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &GridModel::beginResetModel),
            connect(source, &QAbstractItemModel::modelReset, this,
                    [this] {
                        // The table is rebuilt before endResetModel because the columns are looked
                        // up by name again after the reset.
                        remap();
                        endResetModel();
                    }),
            connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); }),
            connect(source, &QAbstractItemModel::rowsInserted, this, &GridModel::endInsertRows),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); }),
            connect(source, &QAbstractItemModel::rowsRemoved, this, &GridModel::endRemoveRows),
            connect(source, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                        // A change anywhere in a row is reported across every grid column of those
                        // rows. With no columns nothing is emitted, because index(row, -1) would
                        // be invalid.
                        const int columns = columnCount();
                        if (columns > 0)
                            emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columns - 1));
                    }),
            connect(source, &QAbstractItemModel::headerDataChanged, this,
                    [this](Qt::Orientation orientation, int, int) {
                        if (columnCount() > 0)
                            emit headerDataChanged(orientation, 0, columnCount() - 1);
                    }),
            connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                    [this] { emit layoutAboutToBeChanged(); }),
            connect(source, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); }),
        };
    }
    remap();
    endResetModel();
}

db::DatasetModel* GridModel::datasetModel() const
{
    return qobject_cast<db::DatasetModel*>(sourceModel());
}

void GridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    remap();
    endResetModel();
}

void GridModel::setReadOnly(bool readOnly)
{
    // Only flags and setData read this flag, so the change takes effect on their next call without
    // a reset.
    m_readOnly = readOnly;
}

void GridModel::remap()
{
    m_sourceColumns.clear();
    const db::DatasetModel* dataset = datasetModel();
    // Without a column list, every source column is shown in source order; five fields, for
    // example, give the table 0,1,2,3,4.
    if (m_columns.isEmpty()) {
        const int count = sourceModel() ? sourceModel()->columnCount() : 0;
        for (int i = 0; i < count; ++i)
            m_sourceColumns.append(i);
        return;
    }
    for (const GridColumn& column : std::as_const(m_columns))
        m_sourceColumns.append(dataset ? dataset->columnOf(column.fieldName) : -1);
}

QString GridModel::fieldName(int column) const
{
    if (!m_columns.isEmpty())
        return column >= 0 && column < m_columns.size() ? m_columns.at(column).fieldName : QString();
    const int source = sourceColumn(column);
    // Without a list, the name comes from the source's UserRole header.
    return source >= 0 ? sourceModel()->headerData(source, Qt::Horizontal, Qt::UserRole).toString()
                       : QString();
}

int GridModel::columnOf(const QString& fieldName) const
{
    // The search is linear and ignores case; if a field is listed twice, the first grid column
    // that shows it is returned.
    for (int i = 0; i < columnCount(); ++i) {
        if (this->fieldName(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int GridModel::sourceColumn(int column) const
{
    return column >= 0 && column < m_sourceColumns.size() ? m_sourceColumns.at(column) : -1;
}

GridColumn GridModel::column(int column) const
{
    if (column >= 0 && column < m_columns.size())
        return m_columns.at(column);
    // For a column outside the list, or for a grid without one, the result is a default GridColumn
    // that carries only the field name.
    GridColumn defaults;
    defaults.fieldName = fieldName(column);
    return defaults;
}

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const
{
    // The indexes are flat: a valid parent, or a row or column out of range, gives an invalid
    // index.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridModel::parent(const QModelIndex&) const
{
    return {};
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_sourceColumns.size());
}

QModelIndex GridModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    const int source = sourceColumn(proxyIndex.column());
    return source >= 0 ? sourceModel()->index(proxyIndex.row(), source) : QModelIndex();
}

QModelIndex GridModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // A source column shown in several grid columns maps back only to the first of them; a source
    // column that is not shown gives an invalid index.
    const int column = static_cast<int>(m_sourceColumns.indexOf(sourceIndex.column()));
    return column >= 0 ? index(sourceIndex.row(), column) : QModelIndex();
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The column's own colour and alignment take precedence over the source's. The bounds check
    // also covers a grid without a list, where m_columns is empty.
    if (index.column() < m_columns.size()) {
        const GridColumn& column = m_columns.at(index.column());
        if (role == Qt::BackgroundRole && column.color.isValid())
            return column.color;
        if (role == Qt::TextAlignmentRole && column.alignment)
            return QVariant::fromValue(column.alignment);
    }
    const QModelIndex source = mapToSource(index);
    return source.isValid() ? sourceModel()->data(source, role) : QVariant();
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractProxyModel::headerData(section, orientation, role);
    const GridColumn settings = column(section);
    switch (role) {
    case Qt::DisplayRole:
        // An empty title falls through to the source's header for the display text.
        if (!settings.title.isEmpty())
            return settings.title;
        break;
    case Qt::UserRole:
        // UserRole gives the field name from the column settings, even when the open query lacks
        // that field.
        return settings.fieldName;
    case Qt::TextAlignmentRole:
        if (settings.titleAlignment)
            return QVariant::fromValue(settings.titleAlignment);
        break;
    default:
        break;
    }
    const int source = sourceColumn(section);
    return source >= 0 ? sourceModel()->headerData(source, orientation, role) : QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    const QModelIndex source = mapToSource(index);
    if (!source.isValid())
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    Qt::ItemFlags result = sourceModel()->flags(source);
    // The grid-wide flag and the column's flag can only remove editability; neither adds it where
    // the source refuses it.
    if (m_readOnly || (index.column() < m_columns.size() && m_columns.at(index.column()).readOnly))
        result &= ~Qt::ItemIsEditable;
    return result;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Checking flags first means read-only columns and read-only grids reject writes even when the
    // source would accept them.
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    const QModelIndex source = mapToSource(index);
    return source.isValid() && sourceModel()->setData(source, value, role);
}

} // namespace ui
