#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

namespace db {
class DataSource;
class Field;
} // namespace db

namespace ui {

// What binds one control to one field: a data source and a field name. The field itself is
// looked up on every use, so a query that is reopened (and recreates its fields) never leaves
// a control with a stale field.
class FieldLink final : public QObject
{
    Q_OBJECT

public:
    explicit FieldLink(QObject* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setFieldName(const QString& name);
    QString fieldName() const { return m_fieldName; }

    // The bound field of the open query, or nullptr (no source, query closed, unknown name).
    db::Field* field() const;
    // Whether the query is in Edit or Insert state.
    bool isEditing() const;
    // Whether the field can be changed through the control (field not read-only).
    bool canModify() const;
    // Puts the query in Edit state when it is browsing (DataSource::edit). May throw.
    bool edit();

signals:
    // The field's value must be shown again: query opened or closed, row moved, field assigned,
    // or the binding itself changed.
    void fieldDataChanged();
    // The query is about to post: write typed text into the field now.
    void updateRecord();
    void stateChanged();

private:
    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace ui
