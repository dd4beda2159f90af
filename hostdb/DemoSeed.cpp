/*
 * Supplies the demo's database users with their passwords, the users to lock and the role
 * passwords, either from a fixed built-in table or from an INI file read through QSettings.
 */
#include "hostdb/DemoSeed.h"

#include <QFileInfo>
#include <QSettings>
#include <stdexcept>

namespace hostdb {

DemoSeed DemoSeed::builtIn()
{
    // Keep equal to hostdb/seed.ini: the demo host and the tests read the passwords from there.
    DemoSeed seed;
    seed.users = {
        {QStringLiteral("ALMOX"), QStringLiteral("almox123")},
        {QStringLiteral("SUPERVISOR"), QStringLiteral("supervisor123")},
        {QStringLiteral("CONSULTA"), QStringLiteral("consulta123")},
        {QStringLiteral("OPERADOR"), QStringLiteral("operador123")},
        {QStringLiteral("BLOQUEADO"), QStringLiteral("bloqueado123")},
    };
    seed.lockedUsers = {QStringLiteral("BLOQUEADO")};
    seed.roles = {{QStringLiteral("QORTA_USER"), QStringLiteral("QRT7USR24ALMX9TRANSF3R5K8PZ4W")}};
    return seed;
}

DemoSeed DemoSeed::fromFile(const QString& path)
{
    // Checked first so that a missing file fails here; QSettings alone would give an empty, valid
    // result.
    if (!QFileInfo(path).isReadable())
        throw std::runtime_error("seed file not readable: " + path.toStdString());
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error("seed file not valid: " + path.toStdString());

    DemoSeed seed;
    settings.beginGroup(QStringLiteral("users"));
    // Keys are upper-cased, so a user written in any case in the file matches the upper-case names
    // used elsewhere.
    for (const QString& user : settings.childKeys())
        seed.users.append({user.toUpper(), settings.value(user).toString()});
    settings.endGroup();
    settings.beginGroup(QStringLiteral("locked"));
    for (const QString& user : settings.childKeys()) {
        // Only a true value locks a user; a key set to false is ignored.
        if (settings.value(user).toBool())
            seed.lockedUsers.append(user.toUpper());
    }
    settings.endGroup();
    settings.beginGroup(QStringLiteral("roles"));
    for (const QString& role : settings.childKeys())
        seed.roles.append({role.toUpper(), settings.value(role).toString()});
    settings.endGroup();
    // An empty [users] group would leave the demo without any login, so it is refused.
    if (seed.users.isEmpty())
        throw std::runtime_error("seed file names no database user: " + path.toStdString());
    return seed;
}

} // namespace hostdb
