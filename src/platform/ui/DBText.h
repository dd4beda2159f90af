#pragma once

#include <QLabel>

namespace db {
class DataSource;
class Field;
} // namespace db

namespace ui {

class FieldLink;

// A label that shows the display text of a field of a data source, following the current row.
class DBText final : public QLabel
{
    Q_OBJECT

public:
    explicit DBText(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    QString dataField() const;
    db::Field* field() const;

private:
    void refresh();

    FieldLink* m_link;
};

} // namespace ui
