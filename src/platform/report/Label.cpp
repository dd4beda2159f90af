/*
 * Appends the stored text unchanged; the render context is not used.
 */
#include "platform/report/Label.h"

namespace report {

Label::Label(QString text, QString name) : TextPrintable(std::move(name)), m_text(std::move(text)) {}

void Label::appendText(RenderContext&, QString& out)
{
    out += m_text;
}

} // namespace report
