#pragma once

#include "hostdb/SqlNode.h"

namespace hostdb {

// Oracle's (+) outer join as SQLite LEFT JOIN, on one nesting level of a statement: every
// WHERE conjunct that marks the columns of one FROM table with (+) moves that table out of
// the comma list into "LEFT JOIN table ON <conjuncts>" after it. Throws TranslationError for
// a (+) it cannot place (inside OR, across two tables, outside a query's WHERE).
class OuterJoin
{
public:
    static void rewriteLevel(SqlNode::List& nodes);
};

} // namespace hostdb
