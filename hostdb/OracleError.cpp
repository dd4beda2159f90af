/*
 * Builds each error's text as "ORA-", the code zero-padded to five digits, a colon and the text;
 * what() and message() carry that same string, and the subclasses fix the code.
 */
#include "hostdb/OracleError.h"

namespace hostdb {

static QString formatMessage(int code, const QString& text)
{
    // Code 54 becomes "ORA-00054".
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}

OracleError::OracleError(int code, const QString& text)
    : std::runtime_error(formatMessage(code, text).toStdString()), m_code(code), m_text(text),
      m_message(formatMessage(code, text))
{
}

TranslationError::TranslationError(const QString& construct)
    : OracleError(900, QStringLiteral("invalid SQL statement: unsupported construct %1").arg(construct))
{
}

StaleSnapshot::StaleSnapshot(const QString& text) : OracleError(54, text) {}

} // namespace hostdb
