#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace hostdb {

// Database users and role passwords, kept in system.db as salted PBKDF2-HMAC-SHA256 hashes.
// No password is ever stored, logged or returned in the clear.
class Credentials
{
public:
    static QByteArray newSalt();
    static QByteArray hash(const QString& password, const QByteArray& salt);

    // system.db must be the connection's main database (or attached as "main").
    static void setUserPassword(sqlite3* db, const QString& user, const QString& password);
    static void setRolePassword(sqlite3* db, const QString& role, const QString& password);
    // Compares in constant time; an unknown or locked user gives false.
    static bool verifyUser(sqlite3* db, const QString& user, const QString& password);
    static bool verifyRole(sqlite3* db, const QString& role, const QString& password);
};

} // namespace hostdb
