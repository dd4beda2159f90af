/*
 * Resolves the field's kind once per rendering in prepare, from the printable's own data source if
 * it has one or else from the report's. It then appends the current row's value through
 * appendFieldText.
 */
#include "platform/report/DataText.h"

#include "platform/report/FieldText.h"
#include "platform/report/RenderContext.h"

namespace report {

DataText::DataText(QString field, QString name) : TextPrintable(std::move(name)), m_field(std::move(field)) {}

void DataText::prepare(RenderContext& context)
{
    TextPrintable::prepare(context);
    DataSource* source = m_dataSource ? m_dataSource : context.data;
    m_kind = source ? source->kind(m_field) : FieldKind::Other;
}

void DataText::appendText(RenderContext& context, QString& out)
{
    // The report's data gives text only while a row is current; an own source is read wherever its
    // caller left it.
    if (m_dataSource)
        appendFieldText(out, m_dataSource->value(m_field), m_kind, m_mask, context.settings);
    else if (context.data && context.hasRow)
        appendFieldText(out, context.data->value(m_field), m_kind, m_mask, context.settings);
}

} // namespace report
