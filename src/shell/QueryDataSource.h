#pragma once

#include "platform/report/DataSource.h"

namespace db {
class Query;
}

// A report reads its rows from a query dataset: the rows the query has, from the first.
class QueryDataSource final : public report::DataSource
{
public:
    explicit QueryDataSource(db::Query& query) : m_query(query) {}

    bool first() override;
    bool next() override;
    QVariant value(const QString& field) const override;
    report::FieldKind kind(const QString& field) const override;

private:
    db::Query& m_query;
};
