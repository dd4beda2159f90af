#pragma once

#include <QObject>
#include <QStringList>

namespace db {

// The insert, modify and delete statements that write a query's cached changes. Each statement
// binds ":FIELD" to the new value of the query's field FIELD and ":OLD_FIELD" to its old value
// (names case-insensitive). An empty statement means "nothing to run" for that kind of change.
class UpdateSql final : public QObject
{
    Q_OBJECT
public:
    explicit UpdateSql(QObject* parent = nullptr);

    QStringList insertSql() const { return m_insert; }
    void setInsertSql(const QStringList& lines) { m_insert = lines; }
    QStringList modifySql() const { return m_modify; }
    void setModifySql(const QStringList& lines) { m_modify = lines; }
    QStringList deleteSql() const { return m_delete; }
    void setDeleteSql(const QStringList& lines) { m_delete = lines; }

    // A statement as one text: every line followed by "\r\n".
    static QString joined(const QStringList& lines);

private:
    QStringList m_insert;
    QStringList m_modify;
    QStringList m_delete;
};

} // namespace db
