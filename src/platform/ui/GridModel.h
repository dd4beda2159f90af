#pragma once

#include "platform/ui/GridColumn.h"

#include <QAbstractProxyModel>
#include <QList>

namespace db {
class DatasetModel;
}

namespace ui {

// The model a DBGrid shows: the dataset model's columns arranged as the grid's column list
// (all fields in order when the list is empty), with the columns' titles, alignments, colours
// and read-only flags. Header UserRole gives the column's field name.
class GridModel final : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit GridModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    db::DatasetModel* datasetModel() const;

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // The column's field name; for a grid without a column list, the field at that position.
    QString fieldName(int column) const;
    // The grid column that shows the field (case-insensitive), or -1.
    int columnOf(const QString& fieldName) const;
    // The source column behind a grid column, or -1 (field not in the open query).
    int sourceColumn(int column) const;
    // The column settings of a grid column (defaults for a grid without a column list).
    GridColumn column(int column) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void remap();

    QList<GridColumn> m_columns;
    QList<int> m_sourceColumns; // grid column -> source column (-1: not available)
    bool m_readOnly = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace ui
