#include "platform/ui/DBText.h"

#include "platform/db/Field.h"
#include "platform/ui/FieldLink.h"

namespace ui {

DBText::DBText(QWidget* parent) : QLabel(parent), link_(new FieldLink(this))
{
    setTextFormat(Qt::PlainText);
    connect(link_, &FieldLink::fieldDataChanged, this, &DBText::refresh);
}

void DBText::setDataSource(db::DataSource* source)
{
    link_->setDataSource(source);
}

db::DataSource* DBText::dataSource() const
{
    return link_->dataSource();
}

void DBText::setDataField(const QString& fieldName)
{
    link_->setFieldName(fieldName);
}

QString DBText::dataField() const
{
    return link_->fieldName();
}

db::Field* DBText::field() const
{
    return link_->field();
}

void DBText::refresh()
{
    const db::Field* f = field();
    setText(f ? f->displayText() : QString());
}

} // namespace ui
