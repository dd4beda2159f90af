#pragma once

#include <QString>

// The library's settings file: "transferencia.ini" beside the plug-in, or the file named by the
// environment variable QORTA_TRANSFERENCIA_CONFIG. It holds the Qt driver of the library's own
// connections, the credentials of a connection opened before DBSync and the password of the
// role QORTA_USER. Its values are never logged, shown or copied anywhere.
class LibrarySettings final
{
public:
    static QString filePath();
    static QString driverName(); // "QOCI" when not set
    static QString serverName(); // the server of a connection opened before DBSync
    static QString userName();
    static QString password();
    static QString rolePassword();
};
