/*
 * Shows a field's display text as plain text, refreshing whenever the FieldLink reports that the
 * field's data changed; with no field (no source, closed query or unknown name) the label is
 * empty.
 */
#include "platform/ui/DBText.h"

#include "platform/db/Field.h"
#include "platform/ui/FieldLink.h"

namespace ui {

DBText::DBText(QWidget* parent) : QLabel(parent), m_link(new FieldLink(this))
{
    setTextFormat(Qt::PlainText);
    connect(m_link, &FieldLink::fieldDataChanged, this, &DBText::refresh);
}

void DBText::setDataSource(db::DataSource* source)
{
    m_link->setDataSource(source);
}

db::DataSource* DBText::dataSource() const
{
    return m_link->dataSource();
}

void DBText::setDataField(const QString& fieldName)
{
    m_link->setFieldName(fieldName);
}

QString DBText::dataField() const
{
    return m_link->fieldName();
}

db::Field* DBText::field() const
{
    return m_link->field();
}

void DBText::refresh()
{
    const db::Field* f = field();
    setText(f ? f->displayText() : QString());
}

} // namespace ui
