#pragma once

#include "Query.h"

namespace db {

// A query created for one statement and freed when the routine returns, also on failure:
//
//   db::TemporaryQuery q({"SELECT SYSDATE \"Data\" FROM DUAL"});
//   q.open();
//   return q.fieldByName("Data").asDateTime();
//
// It runs on "Data_Base" unless told otherwise and closes itself when it goes out of scope.
class TemporaryQuery final : public Query
{
    Q_OBJECT
public:
    static constexpr const char* DefaultDatabase = "Data_Base";

    explicit TemporaryQuery(const QStringList& lines = {},
                            const QString& databaseName = QLatin1String(DefaultDatabase));
    ~TemporaryQuery() override;
};

} // namespace db
