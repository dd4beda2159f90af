#include "platform/report/TableDataSource.h"

namespace report {

TableDataSource::TableDataSource(QList<Column> columns) : columns_(std::move(columns)) {}

void TableDataSource::addColumn(const QString& name, FieldKind kind)
{
    columns_.append({name, kind});
}

void TableDataSource::addRow(QVariantList values)
{
    rows_.append(std::move(values));
}

void TableDataSource::clearRows()
{
    rows_.clear();
    current_ = -1;
}

bool TableDataSource::first()
{
    current_ = 0;
    return current_ < rows_.size();
}

bool TableDataSource::next()
{
    if (current_ < rows_.size())
        ++current_;
    return current_ < rows_.size();
}

qsizetype TableDataSource::indexOf(const QString& field) const
{
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        if (columns_[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant TableDataSource::value(const QString& field) const
{
    if (current_ < 0 || current_ >= rows_.size())
        return {};
    const qsizetype column = indexOf(field);
    const QVariantList& row = rows_[current_];
    return column >= 0 && column < row.size() ? row[column] : QVariant();
}

FieldKind TableDataSource::kind(const QString& field) const
{
    const qsizetype column = indexOf(field);
    return column >= 0 ? columns_[column].kind : FieldKind::Other;
}

} // namespace report
