#include "platform/report/DataText.h"

#include "platform/report/FieldText.h"
#include "platform/report/RenderContext.h"

namespace report {

DataText::DataText(QString field, QString name) : TextPrintable(std::move(name)), field_(std::move(field)) {}

void DataText::prepare(RenderContext& context)
{
    TextPrintable::prepare(context);
    DataSource* source = dataSource_ ? dataSource_ : context.data;
    kind_ = source ? source->kind(field_) : FieldKind::Other;
}

void DataText::appendText(RenderContext& context, QString& out)
{
    if (dataSource_)
        appendFieldText(out, dataSource_->value(field_), kind_, mask_, context.settings);
    else if (context.data && context.hasRow)
        appendFieldText(out, context.data->value(field_), kind_, mask_, context.settings);
}

} // namespace report
