#pragma once

#include "hostdb/Tokenizer.h"

#include <QList>

namespace hostdb {

// The types Oracle describes a query's columns with, where SQLite describes none (expressions):
// read from the select list, as Oracle's compiler types it. A NUMBER expression is Double, text
// QString, a date QDateTime; 0 where the select list does not tell (a plain column, whose
// declared type SQLite gives, or a bind variable).
class ColumnTypes
{
public:
    static QList<int> of(const QList<Token>& tokens);
};

} // namespace hostdb
