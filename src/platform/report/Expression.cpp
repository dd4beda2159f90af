#include "platform/report/Expression.h"

#include "platform/report/DataSource.h"
#include "platform/report/RenderContext.h"

namespace report {

Expression::Expression(Function function, QString field, QString name)
    : TextPrintable(std::move(name)), function_(function), field_(std::move(field))
{
}

void Expression::reset()
{
    count_ = 0;
    sum_ = 0;
}

void Expression::accumulate(const DataSource& data)
{
    ++count_;
    if (function_ == Function::Sum) {
        const QVariant v = data.value(field_);
        bool ok = false;
        const double number = v.isNull() ? 0 : v.toDouble(&ok);
        if (ok)
            sum_ += number;
    }
}

void Expression::appendText(RenderContext& context, QString& out)
{
    if (mask_.isEmpty())
        Mask::appendPlain(out, value(), context.settings);
    else
        mask_.appendTo(out, value(), context.settings);
}

} // namespace report
