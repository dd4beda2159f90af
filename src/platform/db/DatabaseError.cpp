/*
 * Builds the database layer's exception. For a driver error the message is the server's text, then
 * the driver's, then the combined text, whichever is the first not blank, and the driver's native
 * code is kept.
 */
#include "DatabaseError.h"

namespace db {

namespace {

QString messageOf(const QSqlError& error)
{
    const QString server = error.databaseText().trimmed();
    if (!server.isEmpty())
        return server;
    const QString driver = error.driverText().trimmed();
    return driver.isEmpty() ? error.text().trimmed() : driver;
}

} // namespace

DatabaseError::DatabaseError(const QString& message, const QString& nativeCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode)
{
}

DatabaseError::DatabaseError(const QSqlError& error)
    : DatabaseError(messageOf(error), error.nativeErrorCode())
{
}

} // namespace db
