/*
 * One Renderer at a time reads the report's rows forward: page() serves a kept picture or advances
 * the open renderer, restarting it from the first row when the page lies behind it, and keeps each
 * picture the Sink recorded. The Sink hands out a painter only for pages at or after drawFrom, so
 * pages before them are laid out undrawn. Kept pictures form a small least-recently-used cache,
 * and m_pageCount becomes known once the renderer runs out of pages.
 */
#include "platform/report/PreviewPages.h"

#include "platform/report/Renderer.h"

#include <QPainter>

#include <algorithm>
#include <climits>

namespace report {

PagePicture::PagePicture(QSize pixels, int dotsPerInch) : m_pixels(pixels), m_dotsPerInch(dotsPerInch) {}

// Answers size and resolution from the page and DotsPerInch rather than from what has been
// recorded: 794 pixels at 96 dots per inch give 210 millimetres.
int PagePicture::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_pixels.width();
    case PdmHeight:
        return m_pixels.height();
    case PdmWidthMM:
        return qRound(m_pixels.width() * 25.4 / m_dotsPerInch);
    case PdmHeightMM:
        return qRound(m_pixels.height() * 25.4 / m_dotsPerInch);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dotsPerInch;
    default:
        return QPicture::metric(metric);
    }
}

// Records the page being laid out when it is to be drawn; lays the others out only.
class PreviewPages::Sink final : public Renderer::PageSink
{
public:
    Sink(QSize pixels) : m_pixels(pixels) {}

    QPainter* beginPage(int) override
    {
        // The previous page's painter is ended first, so its picture is complete before the next
        // page starts; pages not to be drawn get no painter.
        end();
        if (!drawNext)
            return nullptr;
        m_picture = std::make_shared<PagePicture>(m_pixels, DotsPerInch);
        m_painter.begin(m_picture.get());
        return &m_painter;
    }

    // The page drawn by the last step, if it was drawn.
    std::shared_ptr<const QPicture> take()
    {
        end();
        // The whole page, whatever was drawn on it: a painter leaves out a picture outside its clip.
        if (m_picture)
            m_picture->setBoundingRect(QRect(QPoint(), m_pixels));
        // The sink is left empty, so a step that drew nothing yields null rather than the previous
        // page.
        return std::exchange(m_picture, nullptr);
    }

    void end()
    {
        if (m_painter.isActive())
            m_painter.end();
    }

    bool drawNext = false;

private:
    QSize m_pixels;
    QPainter m_painter;
    std::shared_ptr<PagePicture> m_picture;
};

namespace {

QSize pixelsOf(const Report& report)
{
    const QSizeF millimetres = report.pageSizeMillimetres();
    return QSize(qRound(millimetres.width() / 25.4 * PreviewPages::DotsPerInch),
                 qRound(millimetres.height() / 25.4 * PreviewPages::DotsPerInch));
}

} // namespace

// m_metrics, built from m_pixels, is the device handed to the layout for measuring and is never
// painted on.
PreviewPages::PreviewPages(Report& report)
    : m_report(report), m_pixels(pixelsOf(report)), m_metrics(m_pixels, DotsPerInch),
      m_sink(std::make_unique<Sink>(m_pixels))
{
}

PreviewPages::~PreviewPages()
{
    release();
}

void PreviewPages::release()
{
    m_sink->take();
    m_renderer.reset();
}

std::shared_ptr<const QPicture> PreviewPages::kept(int number)
{
    for (KeptPage& page : m_kept) {
        if (page.number == number) {
            page.used = ++m_uses;
            return page.picture;
        }
    }
    return nullptr;
}

void PreviewPages::keep(int number, std::shared_ptr<const QPicture> picture)
{
    // When full, the page used longest ago goes: each lookup and each keep stamps its entry with a
    // rising counter.
    if (int(m_kept.size()) >= Kept) {
        const auto oldest =
            std::min_element(m_kept.begin(), m_kept.end(),
                             [](const KeptPage& a, const KeptPage& b) { return a.used < b.used; });
        m_kept.erase(oldest);
    }
    m_kept.push_back({number, std::move(picture), ++m_uses});
}

bool PreviewPages::restart()
{
    release();
    const int pageCount = m_report.beginRendering(&m_metrics);
    // A failed start counts as a report of no pages, so later page() calls that miss the kept
    // pages return null without laying out again.
    if (pageCount < 0) {
        m_pageCount = 0;
        return false;
    }
    auto renderer = std::make_unique<Renderer>(m_report, &m_metrics);
    if (!renderer->start(*m_sink, pageCount)) {
        m_pageCount = 0;
        return false;
    }
    m_renderer = std::move(renderer);
    return true;
}

bool PreviewPages::advance(int number, int drawFrom, const Report::Progress& progress)
{
    if (!m_renderer && !restart())
        return true;
    while (m_renderer->pageNumber() < number) {
        const int next = m_renderer->pageNumber() + 1;
        // Only the last pages up to the target are drawn: asking for page 10 gives drawFrom 5, so
        // pages 1 to 4 are laid out only.
        m_sink->drawNext = next >= drawFrom;
        bool more = false;
        try {
            more = m_renderer->nextPage();
        } catch (...) {
            // A renderer that threw is dropped with its half-recorded page, so the next request
            // starts a new reading.
            release();
            throw;
        }
        if (std::shared_ptr<const QPicture> picture = m_sink->take()) {
            ++m_drawn;
            keep(next, std::move(picture));
        }
        // The renderer has run out, so the page just made was the last; dropping it means a later
        // page behind this point restarts from the first row.
        if (!more) {
            m_pageCount = next;
            m_renderer.reset();
            return true;
        }
        // Stopping leaves the renderer where it is, so the next request goes on from there.
        if (next < number && progress && !progress(next))
            return false;
    }
    return true;
}

std::shared_ptr<const QPicture> PreviewPages::page(int number, const Report::Progress& progress)
{
    if (number < 1)
        return nullptr;
    if (std::shared_ptr<const QPicture> picture = kept(number))
        return picture;
    if (m_pageCount >= 0 && number > m_pageCount)
        return nullptr;
    // A page behind the reading: the layout starts again from the first row.
    if (m_renderer && m_renderer->pageNumber() >= number)
        release();
    if (!advance(number, std::max(1, number - Kept + 1), progress))
        return nullptr;
    return kept(number);
}

int PreviewPages::countPages(const Report::Progress& progress)
{
    if (m_pageCount < 0 && !advance(INT_MAX, INT_MAX, progress))
        return Report::Stopped;
    return m_pageCount;
}

std::shared_ptr<const QPicture> PreviewPages::lastPage(const Report::Progress& progress)
{
    // Where the last page is becomes known only on reaching it: the rest is laid out without
    // drawing, far quicker than drawing it, and the last pages are then laid out again and drawn.
    if (countPages(progress) == Report::Stopped)
        return nullptr;
    // countPages dropped the renderer at the end, so unless the last page is kept this lays the
    // report out again, drawing its last Kept pages; with no pages, page(0) gives null.
    return page(m_pageCount, progress);
}

} // namespace report
