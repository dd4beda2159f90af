#pragma once

#include <QString>

namespace db {

// The same statement read from its other end: every key of its outermost ORDER BY with the
// opposite direction (ASC and DESC swapped, a key without one given DESC, NULLS FIRST and NULLS
// LAST swapped), so that its first rows are the statement's last ones, in reverse. The rest of
// the text is kept exactly as written. Empty when the statement has no outermost ORDER BY, or
// one followed by a clause this rewriting does not know (FOR UPDATE, OFFSET, FETCH ...).
QString reversedOrdering(const QString& sql);

} // namespace db
