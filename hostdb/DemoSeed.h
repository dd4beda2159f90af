#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace hostdb {

// The seed settings of the demo data: database users with their passwords, the users created
// locked, and the role passwords. Read from a seed file (hostdb/seed.ini) or taken from the
// built-in defaults, which equal that file.
struct DemoSeed
{
    QList<QPair<QString, QString>> users; // user (upper case), password
    QStringList lockedUsers;
    QList<QPair<QString, QString>> roles; // role (upper case), password

    static DemoSeed builtIn();
    // Throws std::runtime_error when the file cannot be read or names no user.
    static DemoSeed fromFile(const QString& path);
};

} // namespace hostdb
