/*
 * Works out where the settings file is and reads single string values from it. Each getter opens
 * the INI file again, so nothing is cached and a change to the file applies on the next call.
 */
#include "shell/LibrarySettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <dlfcn.h>

namespace {

QString pluginFolder()
{
    // dladdr, given one of this library's own functions, returns the path of the loaded plug-in
    // file. The default file therefore sits beside the plug-in, not beside the host program. If
    // dladdr fails, the process's current directory is used.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&LibrarySettings::filePath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

QString value(const QString& key, const QString& fallback = {})
{
    // A missing file or a missing key gives the fallback, which is empty unless one is passed.
    QSettings settings(LibrarySettings::filePath(), QSettings::IniFormat);
    return settings.value(key, fallback).toString();
}

} // namespace

QString LibrarySettings::filePath()
{
    const QByteArray fromEnvironment = qgetenv("QORTA_TRANSFERENCIA_CONFIG");
    // An empty variable is treated as unset.
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    return pluginFolder() + QStringLiteral("/transferencia.ini");
}

QString LibrarySettings::driverName()
{
    return value(QStringLiteral("database/driver"), QStringLiteral("QOCI"));
}

QString LibrarySettings::serverName()
{
    return value(QStringLiteral("database/server"));
}

QString LibrarySettings::userName()
{
    return value(QStringLiteral("database/user"));
}

QString LibrarySettings::password()
{
    return value(QStringLiteral("database/password"));
}

QString LibrarySettings::rolePassword()
{
    return value(QStringLiteral("role/password"));
}
