/*
 * Sets the object name and database, and sets the statement only when lines are given.
 */
#include "TemporaryQuery.h"

namespace db {

TemporaryQuery::TemporaryQuery(const QStringList& lines, const QString& databaseName)
{
    setObjectName(QStringLiteral("TemporaryQuery"));
    setDatabaseName(databaseName);
    if (!lines.isEmpty())
        setSql(lines);
}

TemporaryQuery::~TemporaryQuery() = default;

} // namespace db
