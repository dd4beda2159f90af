/*
 * Supplies a Memo's text: fixed lines when it has no field, otherwise the field's value from its
 * own data source or the report's, formatted by the field's kind with an empty mask.
 */
#include "platform/report/Memo.h"

#include "platform/report/FieldText.h"
#include "platform/report/RenderContext.h"

namespace report {

Memo::Memo(QString field, QString name) : TextPrintable(std::move(name)), m_field(std::move(field))
{
    setAutoStretch(true);
}

void Memo::prepare(RenderContext& context)
{
    TextPrintable::prepare(context);
    DataSource* source = m_dataSource ? m_dataSource : context.data;
    // The kind is settled before any row is read; with no source or no field the value is treated
    // as Text.
    m_kind = source && !m_field.isEmpty() ? source->kind(m_field) : FieldKind::Text;
}

void Memo::appendText(RenderContext& context, QString& out)
{
    // Its own data source is read wherever it stands, the report's only while a row is current;
    // otherwise nothing is appended.
    if (m_field.isEmpty())
        out += m_lines;
    else if (m_dataSource)
        appendFieldText(out, m_dataSource->value(m_field), m_kind, Mask(), context.settings);
    else if (context.data && context.hasRow)
        appendFieldText(out, context.data->value(m_field), m_kind, Mask(), context.settings);
}

} // namespace report
