/*
 * Keeps rows as value lists read by column position, with a cursor that starts before the first
 * row (-1), is set by first() and is moved by next(); clearRows() puts it back before the first
 * row.
 */
#include "platform/report/TableDataSource.h"

namespace report {

TableDataSource::TableDataSource(QList<Column> columns) : m_columns(std::move(columns)) {}

void TableDataSource::addColumn(const QString& name, FieldKind kind)
{
    m_columns.append({name, kind});
}

void TableDataSource::addRow(QVariantList values)
{
    m_rows.append(std::move(values));
}

void TableDataSource::clearRows()
{
    m_rows.clear();
    m_current = -1;
}

bool TableDataSource::first()
{
    // Set to 0 even with no rows, so value() then returns null and first() returns false.
    m_current = 0;
    return m_current < m_rows.size();
}

bool TableDataSource::next()
{
    // The cursor stops one past the last row, so further calls keep returning false.
    if (m_current < m_rows.size())
        ++m_current;
    return m_current < m_rows.size();
}

qsizetype TableDataSource::indexOf(const QString& field) const
{
    // Names match ignoring case; with duplicate names the first column wins.
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant TableDataSource::value(const QString& field) const
{
    if (m_current < 0 || m_current >= m_rows.size())
        return {};
    const qsizetype column = indexOf(field);
    const QVariantList& row = m_rows[m_current];
    return column >= 0 && column < row.size() ? row[column] : QVariant();
}

FieldKind TableDataSource::kind(const QString& field) const
{
    const qsizetype column = indexOf(field);
    return column >= 0 ? m_columns[column].kind : FieldKind::Other;
}

} // namespace report
