#include "UpdateSql.h"

namespace db {

UpdateSql::UpdateSql(QObject* parent) : QObject(parent) {}

QString UpdateSql::joined(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace db
