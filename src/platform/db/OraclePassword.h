#pragma once

#include <QString>

namespace db {

// Whether a password may follow IDENTIFIED BY unquoted: Oracle takes an unquoted password only
// when it begins with a letter and holds only letters, digits, _, $ and # (and is no reserved
// word).
bool isPlainPassword(const QString& password);
// The password as written after IDENTIFIED BY: as it is when plain, else as a quoted identifier
// with its inner double quotes doubled.
QString passwordLiteral(const QString& password);

} // namespace db
