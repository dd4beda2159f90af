#pragma once

#include <QString>
#include <stdexcept>

namespace hostdb {

// An error as the host's Oracle server would raise it: "ORA-nnnnn: text".
class OracleError : public std::runtime_error
{
public:
    OracleError(int code, const QString& text);

    int code() const { return m_code; }
    // The whole message, "ORA-01403: no data found".
    QString message() const { return m_message; }
    QString text() const { return m_text; }

private:
    int m_code;
    QString m_text;
    QString m_message;
};

// Raised by the translator for a construct it cannot turn into SQLite; the text names the construct.
class TranslationError : public OracleError
{
public:
    explicit TranslationError(const QString& construct);
};

// SQLite refuses to write on a read snapshot that another session has committed past
// (SQLITE_BUSY_SNAPSHOT); the user is told the record is busy (ORA-00054) unless the driver can
// let its cursors give the snapshot up and try again.
class StaleSnapshot : public OracleError
{
public:
    explicit StaleSnapshot(const QString& text);
};

} // namespace hostdb
