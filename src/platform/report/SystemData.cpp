/*
 * Appends the fixed prefix and then one value taken from the render context: the issue moment in
 * the settings' formats, the page number or count, the report's title, or the count of printed
 * rows.
 */
#include "platform/report/SystemData.h"

#include "platform/report/RenderContext.h"
#include "platform/report/Report.h"

namespace report {

SystemData::SystemData(Kind kind, QString name) : TextPrintable(std::move(name)), m_kind(kind) {}

void SystemData::appendText(RenderContext& context, QString& out)
{
    out += m_prefix;
    const FormatSettings& settings = context.settings;
    switch (m_kind) {
    case Kind::Date:
        out += context.issued.date().toString(settings.shortDateFormat);
        break;
    case Kind::Time:
        out += context.issued.time().toString(settings.longTimeFormat);
        break;
    case Kind::DateTime:
        out += context.issued.toString(settings.shortDateFormat + QLatin1Char(' ') + settings.longTimeFormat);
        break;
    case Kind::PageNumber:
        out += QString::number(context.pageNumber);
        break;
    // The count is known only when it is above zero; otherwise nothing follows the prefix.
    case Kind::PageCount:
        if (context.pageCount > 0)
            out += QString::number(context.pageCount);
        break;
    // Without a known count only the page number shows, e.g. "3" rather than "3 / 7".
    case Kind::PageNumberOfCount:
        out += QString::number(context.pageNumber);
        if (context.pageCount > 0)
            out += QLatin1String(" / ") + QString::number(context.pageCount);
        break;
    case Kind::Title:
        if (context.report)
            out += context.report->title();
        break;
    case Kind::DetailNumber:
        out += QString::number(context.printedRows);
        break;
    }
}

} // namespace report
