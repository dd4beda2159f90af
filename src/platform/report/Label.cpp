#include "platform/report/Label.h"

namespace report {

Label::Label(QString text, QString name) : TextPrintable(std::move(name)), text_(std::move(text)) {}

void Label::appendText(RenderContext&, QString& out)
{
    out += text_;
}

} // namespace report
