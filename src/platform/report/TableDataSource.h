#pragma once

#include "platform/report/DataSource.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace report {

// A data source over rows held in memory: small fixed reports and tests.
class TableDataSource final : public DataSource
{
public:
    struct Column
    {
        QString name;
        FieldKind kind = FieldKind::Text;
    };

    TableDataSource() = default;
    explicit TableDataSource(QList<Column> columns);

    void addColumn(const QString& name, FieldKind kind);
    // The values in column order; missing trailing values are null.
    void addRow(QVariantList values);
    void clearRows();
    qsizetype rowCount() const { return m_rows.size(); }

    bool first() override;
    bool next() override;
    QVariant value(const QString& field) const override;
    FieldKind kind(const QString& field) const override;

private:
    qsizetype indexOf(const QString& field) const;

    QList<Column> m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_current = -1;
};

} // namespace report
