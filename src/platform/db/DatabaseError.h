#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the database layer: driver errors (with the server's own text and code)
// and misuse of a dataset (unknown field, assignment outside edit state, ...).
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString& message, const QString& nativeCode = {});
    // From a driver error: the message is the server's text when there is one, else the driver's.
    explicit DatabaseError(const QSqlError& error);

    QString message() const { return m_message; }
    // The server's error code as the driver reports it ("ORA-20999" style or a number); may be empty.
    QString nativeCode() const { return m_nativeCode; }

private:
    QString m_message;
    QString m_nativeCode;
};

} // namespace db
