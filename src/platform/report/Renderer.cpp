/*
 * Lays a report out page by page. Each page gets the page header and column header at the top,
 * then detail rows until one would run into the page footer. After the last row comes the summary,
 * and the footer always sits at the page bottom. Bands are drawn through the PageSink's painter
 * or, when it gives none, only measured. A band that does not fit is carried to the next page as
 * pending, so its before-print handler is not run a second time. The data source's reading stays
 * open from start() until finish(), which every exit reaches.
 */
#include "platform/report/Renderer.h"

#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Expression.h"
#include "platform/report/Report.h"

#include <QPaintDevice>
#include <QPen>

namespace report {

namespace {
// Tolerance for positions summed from fractional millimetres.
constexpr qreal kEpsilon = 1e-6;
} // namespace

Renderer::Renderer(Report& report, const QPaintDevice* device) : m_report(report)
{
    m_context.device = device;
    m_context.report = &report;
    // Turns report units into device pixels. For example, a 300 dpi device with unitsPerInch 25.4
    // gives a scale of about 11.81.
    m_context.scaleX = device->logicalDpiX() / report.unitsPerInch();
    m_context.scaleY = device->logicalDpiY() / report.unitsPerInch();
    m_context.bandWidth = report.bandWidth();
    m_context.data = report.dataSource();
    m_context.settings = FormatSettings::current();
    // Without a valid issue time, the time the renderer was built is used, so every page of one
    // run shows the same moment.
    m_context.issued =
        report.issueDateTime().isValid() ? report.issueDateTime() : QDateTime::currentDateTime();

    const QSizeF page = report.pageSizeMillimetres();
    m_left = report.fromMillimetres(report.margins().left());
    m_top = report.fromMillimetres(report.margins().top());
    m_pageBottom = report.fromMillimetres(page.height() - report.margins().bottom());
}

void Renderer::prepare()
{
    // Cleared because start() may run again. Expressions are reset so their totals restart, and
    // they are collected so each placed detail row feeds them.
    m_expressions.clear();
    for (const auto kind : {Band::Kind::PageHeader, Band::Kind::ColumnHeader, Band::Kind::Detail,
                            Band::Kind::Summary, Band::Kind::PageFooter}) {
        for (const auto& printable : m_report.band(kind).printables()) {
            printable->prepare(m_context);
            if (auto* expression = dynamic_cast<Expression*>(printable.get())) {
                expression->reset();
                m_expressions.push_back(expression);
            }
        }
    }
}

Renderer::~Renderer()
{
    finish();
}

int Renderer::run(PageSink& sink, int pageCount)
{
    // Every way out of this function ends the reading, an exception from a printable included.
    struct EndOfReading
    {
        Renderer& renderer;
        ~EndOfReading() { renderer.finish(); }
    } endOfReading{*this};
    if (!start(sink, pageCount))
        return 0;
    while (nextPage()) {
    }
    return m_context.pageNumber;
}

bool Renderer::start(PageSink& sink, int pageCount)
{
    // Closes a reading left open by an earlier run before the state is reset.
    finish();
    m_sink = &sink;
    m_context.pageCount = pageCount;
    m_context.pageNumber = 0;
    m_context.printedRows = 0;
    m_context.hasRow = false;
    m_pending = false;
    // Stays Done until the first row is read, so nextPage() does nothing after an empty report is
    // declined or after first() throws.
    m_phase = Phase::Done;
    prepare();

    DataSource* data = m_context.data;
    // The reading counts as begun before first(), so that a failing first() is ended too.
    m_reading = data != nullptr;
    m_hasRow = data && data->first();
    // With printIfEmpty and no rows, the Rows phase finds m_hasRow false and goes straight to the
    // summary.
    if (!m_hasRow && !m_report.printIfEmpty()) {
        finish();
        return false;
    }
    m_phase = Phase::Rows;
    return true;
}

void Renderer::finish()
{
    if (m_reading) {
        m_reading = false;
        m_context.data->finish();
    }
}

bool Renderer::nextPage()
{
    if (m_phase == Phase::Done)
        return false;
    startPage();
    DataSource* data = m_context.data;

    auto fits = [this](qreal height) {
        // A band at the very top of the body always fits, so a band taller than the body overflows
        // instead of breaking pages without end. For example, with the footer top at 270, the
        // cursor at 260 and height 15, 275 exceeds 270 past the body top, so the page breaks.
        return !(m_cursor + height > m_footerTop + kEpsilon && m_cursor > m_bodyTop + kEpsilon);
    };
    // The page ends here; the band measured last opens the next one.
    auto breakBefore = [this](qreal height) {
        m_pending = true;
        m_pendingHeight = height;
        finishPage();
        return true;
    };

    Band& summary = m_report.summary();
    if (m_phase == Phase::Rows) {
        Band& detail = m_report.detail();
        auto placeDetail = [&](qreal height) {
            draw(detail, m_cursor, height);
            m_cursor += height;
            ++m_context.printedRows;
            for (Expression* expression : m_expressions)
                expression->accumulate(*data);
        };
        // The row that did not fit on the previous page opens this one at its stored height,
        // without measuring it or running its handler again; then the next row is read.
        if (m_pending) {
            m_pending = false;
            placeDetail(m_pendingHeight);
            m_hasRow = data->next();
        }
        while (m_hasRow) {
            m_context.hasRow = true;
            if (wantsToPrint(detail)) {
                const qreal height = measure(detail);
                if (!fits(height))
                    return breakBefore(height);
                placeDetail(height);
            }
            m_hasRow = data->next();
        }
        m_context.hasRow = false;
        // The phase moves on before the summary is measured, so if it breaks, the next page takes
        // the else branch below.
        m_phase = Phase::Summary;
        if (wantsToPrint(summary)) {
            const qreal height = measure(summary);
            if (!fits(height))
                return breakBefore(height);
            draw(summary, m_cursor, height);
            m_cursor += height;
        }
    } else if (m_pending) {
        m_pending = false;
        draw(summary, m_cursor, m_pendingHeight);
        m_cursor += m_pendingHeight;
    }
    finishPage();
    m_phase = Phase::Done;
    finish();
    return false;
}

void Renderer::startPage()
{
    ++m_context.pageNumber;
    m_context.painter = m_sink->beginPage(m_context.pageNumber);
    // The painter given for a new page may not hold the font and pen the context remembers.
    m_context.forgetPainterState();
    m_cursor = m_top;
    printAtCursor(m_report.pageHeader());
    printAtCursor(m_report.columnHeader());
    m_bodyTop = m_cursor;
    Band& footer = m_report.pageFooter();
    // The footer is only measured here to reserve its space; its before-print handler runs in
    // finishPage. A disabled footer reserves nothing.
    m_footerTop = m_pageBottom - (footer.isEnabled() ? measure(footer) : 0);
}

void Renderer::finishPage()
{
    Band& footer = m_report.pageFooter();
    if (wantsToPrint(footer)) {
        const qreal height = measure(footer);
        // The footer's bottom edge sits on m_pageBottom, whatever its stretched height.
        draw(footer, m_pageBottom - height, height);
    }
}

void Renderer::printAtCursor(Band& band)
{
    if (!wantsToPrint(band))
        return;
    const qreal height = measure(band);
    draw(band, m_cursor, height);
    m_cursor += height;
}

bool Renderer::wantsToPrint(Band& band)
{
    if (!band.isEnabled())
        return false;
    bool print = true;
    if (band.beforePrint())
        band.beforePrint()(band, print);
    return print;
}

qreal Renderer::measure(Band& band)
{
    // A band only grows, to the lowest bottom of its stretching printables. For example, a 12-high
    // band with a text at top 2 needing 18 becomes 20.
    qreal height = band.height();
    for (const auto& printable : band.printables()) {
        if (printable->isEnabled() && printable->stretches())
            height = std::max(height, printable->top() + printable->requiredHeight(m_context));
    }
    return height;
}

void Renderer::draw(Band& band, qreal top, qreal height)
{
    QPainter* painter = m_context.painter;
    // With no painter the page is only being laid out.
    if (!painter)
        return;
    const qreal sx = m_context.scaleX;
    const qreal sy = m_context.scaleY;
    const QRectF area(m_left * sx, top * sy, m_context.bandWidth * sx, height * sy);
    if (band.color().isValid())
        painter->fillRect(area, band.color());

    const QPointF origin(m_left, top);
    for (const auto& printable : band.printables()) {
        if (printable->isEnabled())
            printable->paint(m_context, origin);
    }

    const Qt::Edges edges = band.frameEdges();
    if (edges) {
        const qreal width =
            band.frameWidth() > 0 ? band.frameWidth() * sy : m_context.device->logicalDpiY() / 96.0;
        painter->setPen(QPen(band.frameColor(), width, Qt::SolidLine, Qt::FlatCap));
        if (edges & Qt::TopEdge)
            painter->drawLine(area.topLeft(), area.topRight());
        if (edges & Qt::BottomEdge)
            painter->drawLine(area.bottomLeft(), area.bottomRight());
        if (edges & Qt::LeftEdge)
            painter->drawLine(area.topLeft(), area.bottomLeft());
        if (edges & Qt::RightEdge)
            painter->drawLine(area.topRight(), area.bottomRight());
        // The pen was set directly on the painter, so the context's cached font and pen are
        // dropped.
        m_context.forgetPainterState();
    }
}

} // namespace report
