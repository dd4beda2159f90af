#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

struct sqlite3;

namespace hostdb {

// What the Oracle server keeps per database session: the user, the package state of
// QORTA.PKG_QORTA (current company), the enabled role and the language settings.
// One Session belongs to one open connection of the embedded driver.
struct Session
{
    sqlite3* db = nullptr;
    QString folder;           // folder of the schema files (qorta.db, qorta_mat.db, ...)
    QString user;             // database user, upper case
    QVariant currentCompany;  // null until QORTA.PKG_QORTA.SET_EMPRESA
    bool roleEnabled = false; // SET ROLE QORTA_USER IDENTIFIED BY ... succeeded
    bool nlsSet = false;      // QORTA.SET_NLS_PARAMETERS ran
    // Free-form package state of the server routines (for example recorded inconsistencies).
    QVariantMap packageState;
    // Set by the driver: the next value of a sequence, outside the session's transaction.
    std::function<qint64(const QString& sequence)> nextValue;
    // The last value nextValue gave this session, per sequence (upper case), for CURRVAL.
    QHash<QString, qint64> currentValues;
};

} // namespace hostdb

#include <QDateTime>

namespace hostdb {
// The server's clock (SYSDATE). Tests replace it; an empty function restores the system clock.
QDateTime serverNow();
void setServerClock(std::function<QDateTime()> clock);
} // namespace hostdb
