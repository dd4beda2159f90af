#include "platform/report/Memo.h"

#include "platform/report/FieldText.h"
#include "platform/report/RenderContext.h"

namespace report {

Memo::Memo(QString field, QString name) : TextPrintable(std::move(name)), field_(std::move(field))
{
    setAutoStretch(true);
}

void Memo::prepare(RenderContext& context)
{
    TextPrintable::prepare(context);
    DataSource* source = dataSource_ ? dataSource_ : context.data;
    kind_ = source && !field_.isEmpty() ? source->kind(field_) : FieldKind::Text;
}

void Memo::appendText(RenderContext& context, QString& out)
{
    if (field_.isEmpty())
        out += lines_;
    else if (dataSource_)
        appendFieldText(out, dataSource_->value(field_), kind_, Mask(), context.settings);
    else if (context.data && context.hasRow)
        appendFieldText(out, context.data->value(field_), kind_, Mask(), context.settings);
}

} // namespace report
