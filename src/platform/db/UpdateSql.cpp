/*
 * Holds the three statement lists. joined reserves two extra characters per line for "\r\n" and
 * then appends.
 */
#include "UpdateSql.h"

namespace db {

UpdateSql::UpdateSql(QObject* parent) : QObject(parent) {}

QString UpdateSql::joined(const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace db
