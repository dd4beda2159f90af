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

Renderer::Renderer(Report& report, const QPaintDevice* device) : report_(report)
{
    context_.device = device;
    context_.report = &report;
    context_.scaleX = device->logicalDpiX() / report.unitsPerInch();
    context_.scaleY = device->logicalDpiY() / report.unitsPerInch();
    context_.bandWidth = report.bandWidth();
    context_.data = report.dataSource();
    context_.settings = FormatSettings::current();
    context_.issued =
        report.issueDateTime().isValid() ? report.issueDateTime() : QDateTime::currentDateTime();

    const QSizeF page = report.pageSizeMillimetres();
    left_ = report.fromMillimetres(report.margins().left());
    top_ = report.fromMillimetres(report.margins().top());
    pageBottom_ = report.fromMillimetres(page.height() - report.margins().bottom());
}

void Renderer::prepare()
{
    expressions_.clear();
    for (const auto kind : {Band::Kind::PageHeader, Band::Kind::ColumnHeader, Band::Kind::Detail,
                            Band::Kind::Summary, Band::Kind::PageFooter}) {
        for (const auto& printable : report_.band(kind).printables()) {
            printable->prepare(context_);
            if (auto* expression = dynamic_cast<Expression*>(printable.get())) {
                expression->reset();
                expressions_.push_back(expression);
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
    return context_.pageNumber;
}

bool Renderer::start(PageSink& sink, int pageCount)
{
    finish();
    sink_ = &sink;
    context_.pageCount = pageCount;
    context_.pageNumber = 0;
    context_.printedRows = 0;
    context_.hasRow = false;
    pending_ = false;
    phase_ = Phase::Done;
    prepare();

    DataSource* data = context_.data;
    // The reading counts as begun before first(), so that a failing first() is ended too.
    reading_ = data != nullptr;
    hasRow_ = data && data->first();
    if (!hasRow_ && !report_.printIfEmpty()) {
        finish();
        return false;
    }
    phase_ = Phase::Rows;
    return true;
}

void Renderer::finish()
{
    if (reading_) {
        reading_ = false;
        context_.data->finish();
    }
}

bool Renderer::nextPage()
{
    if (phase_ == Phase::Done)
        return false;
    startPage();
    DataSource* data = context_.data;

    auto fits = [this](qreal height) {
        return !(cursor_ + height > footerTop_ + kEpsilon && cursor_ > bodyTop_ + kEpsilon);
    };
    // The page ends here; the band measured last opens the next one.
    auto breakBefore = [this](qreal height) {
        pending_ = true;
        pendingHeight_ = height;
        finishPage();
        return true;
    };

    Band& summary = report_.summary();
    if (phase_ == Phase::Rows) {
        Band& detail = report_.detail();
        auto placeDetail = [&](qreal height) {
            draw(detail, cursor_, height);
            cursor_ += height;
            ++context_.printedRows;
            for (Expression* expression : expressions_)
                expression->accumulate(*data);
        };
        if (pending_) {
            pending_ = false;
            placeDetail(pendingHeight_);
            hasRow_ = data->next();
        }
        while (hasRow_) {
            context_.hasRow = true;
            if (wantsToPrint(detail)) {
                const qreal height = measure(detail);
                if (!fits(height))
                    return breakBefore(height);
                placeDetail(height);
            }
            hasRow_ = data->next();
        }
        context_.hasRow = false;
        phase_ = Phase::Summary;
        if (wantsToPrint(summary)) {
            const qreal height = measure(summary);
            if (!fits(height))
                return breakBefore(height);
            draw(summary, cursor_, height);
            cursor_ += height;
        }
    } else if (pending_) {
        pending_ = false;
        draw(summary, cursor_, pendingHeight_);
        cursor_ += pendingHeight_;
    }
    finishPage();
    phase_ = Phase::Done;
    finish();
    return false;
}

void Renderer::startPage()
{
    ++context_.pageNumber;
    context_.painter = sink_->beginPage(context_.pageNumber);
    context_.forgetPainterState();
    cursor_ = top_;
    printAtCursor(report_.pageHeader());
    printAtCursor(report_.columnHeader());
    bodyTop_ = cursor_;
    Band& footer = report_.pageFooter();
    footerTop_ = pageBottom_ - (footer.isEnabled() ? measure(footer) : 0);
}

void Renderer::finishPage()
{
    Band& footer = report_.pageFooter();
    if (wantsToPrint(footer)) {
        const qreal height = measure(footer);
        draw(footer, pageBottom_ - height, height);
    }
}

void Renderer::printAtCursor(Band& band)
{
    if (!wantsToPrint(band))
        return;
    const qreal height = measure(band);
    draw(band, cursor_, height);
    cursor_ += height;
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
    qreal height = band.height();
    for (const auto& printable : band.printables()) {
        if (printable->isEnabled() && printable->stretches())
            height = std::max(height, printable->top() + printable->requiredHeight(context_));
    }
    return height;
}

void Renderer::draw(Band& band, qreal top, qreal height)
{
    QPainter* painter = context_.painter;
    if (!painter)
        return;
    const qreal sx = context_.scaleX;
    const qreal sy = context_.scaleY;
    const QRectF area(left_ * sx, top * sy, context_.bandWidth * sx, height * sy);
    if (band.color().isValid())
        painter->fillRect(area, band.color());

    const QPointF origin(left_, top);
    for (const auto& printable : band.printables()) {
        if (printable->isEnabled())
            printable->paint(context_, origin);
    }

    const Qt::Edges edges = band.frameEdges();
    if (edges) {
        const qreal width =
            band.frameWidth() > 0 ? band.frameWidth() * sy : context_.device->logicalDpiY() / 96.0;
        painter->setPen(QPen(band.frameColor(), width, Qt::SolidLine, Qt::FlatCap));
        if (edges & Qt::TopEdge)
            painter->drawLine(area.topLeft(), area.topRight());
        if (edges & Qt::BottomEdge)
            painter->drawLine(area.bottomLeft(), area.bottomRight());
        if (edges & Qt::LeftEdge)
            painter->drawLine(area.topLeft(), area.bottomLeft());
        if (edges & Qt::RightEdge)
            painter->drawLine(area.topRight(), area.bottomRight());
        context_.forgetPainterState();
    }
}

} // namespace report
