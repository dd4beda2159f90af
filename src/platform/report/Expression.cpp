/*
 * Counts every accumulated row and, for Sum, adds the field's value when it converts to a number.
 * The total shows through the mask, or as plain text when the mask is empty.
 */
#include "platform/report/Expression.h"

#include "platform/report/DataSource.h"
#include "platform/report/RenderContext.h"

namespace report {

Expression::Expression(Function function, QString field, QString name)
    : TextPrintable(std::move(name)), m_function(function), m_field(std::move(field))
{
}

void Expression::reset()
{
    m_count = 0;
    m_sum = 0;
}

void Expression::accumulate(const DataSource& data)
{
    ++m_count;
    if (m_function == Function::Sum) {
        const QVariant v = data.value(m_field);
        bool ok = false;
        // Null and non-numeric values add nothing to the sum, but Count still counts the row.
        const double number = v.isNull() ? 0 : v.toDouble(&ok);
        if (ok)
            m_sum += number;
    }
}

void Expression::appendText(RenderContext& context, QString& out)
{
    if (m_mask.isEmpty())
        Mask::appendPlain(out, value(), context.settings);
    else
        m_mask.appendTo(out, value(), context.settings);
}

} // namespace report
