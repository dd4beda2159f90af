#include "platform/report/PreviewPages.h"

#include "platform/report/Renderer.h"

#include <QPainter>

#include <algorithm>
#include <climits>

namespace report {

PagePicture::PagePicture(QSize pixels, int dotsPerInch) : pixels_(pixels), dotsPerInch_(dotsPerInch) {}

int PagePicture::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return pixels_.width();
    case PdmHeight:
        return pixels_.height();
    case PdmWidthMM:
        return qRound(pixels_.width() * 25.4 / dotsPerInch_);
    case PdmHeightMM:
        return qRound(pixels_.height() * 25.4 / dotsPerInch_);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return dotsPerInch_;
    default:
        return QPicture::metric(metric);
    }
}

// Records the page being laid out when it is to be drawn; lays the others out only.
class PreviewPages::Sink final : public Renderer::PageSink
{
public:
    Sink(QSize pixels) : pixels_(pixels) {}

    QPainter* beginPage(int) override
    {
        end();
        if (!drawNext)
            return nullptr;
        picture_ = std::make_shared<PagePicture>(pixels_, DotsPerInch);
        painter_.begin(picture_.get());
        return &painter_;
    }

    // The page drawn by the last step, if it was drawn.
    std::shared_ptr<const QPicture> take()
    {
        end();
        // The whole page, whatever was drawn on it: a painter leaves out a picture outside its clip.
        if (picture_)
            picture_->setBoundingRect(QRect(QPoint(), pixels_));
        return std::exchange(picture_, nullptr);
    }

    void end()
    {
        if (painter_.isActive())
            painter_.end();
    }

    bool drawNext = false;

private:
    QSize pixels_;
    QPainter painter_;
    std::shared_ptr<PagePicture> picture_;
};

namespace {

QSize pixelsOf(const Report& report)
{
    const QSizeF millimetres = report.pageSizeMillimetres();
    return QSize(qRound(millimetres.width() / 25.4 * PreviewPages::DotsPerInch),
                 qRound(millimetres.height() / 25.4 * PreviewPages::DotsPerInch));
}

} // namespace

PreviewPages::PreviewPages(Report& report)
    : report_(report), pixels_(pixelsOf(report)), metrics_(pixels_, DotsPerInch),
      sink_(std::make_unique<Sink>(pixels_))
{
}

PreviewPages::~PreviewPages()
{
    release();
}

void PreviewPages::release()
{
    sink_->take();
    renderer_.reset();
}

std::shared_ptr<const QPicture> PreviewPages::kept(int number)
{
    for (KeptPage& page : kept_) {
        if (page.number == number) {
            page.used = ++uses_;
            return page.picture;
        }
    }
    return nullptr;
}

void PreviewPages::keep(int number, std::shared_ptr<const QPicture> picture)
{
    if (int(kept_.size()) >= Kept) {
        const auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const KeptPage& a, const KeptPage& b) {
            return a.used < b.used;
        });
        kept_.erase(oldest);
    }
    kept_.push_back({number, std::move(picture), ++uses_});
}

bool PreviewPages::restart()
{
    release();
    const int pageCount = report_.beginRendering(&metrics_);
    if (pageCount < 0) {
        pageCount_ = 0;
        return false;
    }
    auto renderer = std::make_unique<Renderer>(report_, &metrics_);
    if (!renderer->start(*sink_, pageCount)) {
        pageCount_ = 0;
        return false;
    }
    renderer_ = std::move(renderer);
    return true;
}

bool PreviewPages::advance(int number, int drawFrom, const Report::Progress& progress)
{
    if (!renderer_ && !restart())
        return true;
    while (renderer_->pageNumber() < number) {
        const int next = renderer_->pageNumber() + 1;
        sink_->drawNext = next >= drawFrom;
        bool more = false;
        try {
            more = renderer_->nextPage();
        } catch (...) {
            release();
            throw;
        }
        if (std::shared_ptr<const QPicture> picture = sink_->take()) {
            ++drawn_;
            keep(next, std::move(picture));
        }
        if (!more) {
            pageCount_ = next;
            renderer_.reset();
            return true;
        }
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
    if (pageCount_ >= 0 && number > pageCount_)
        return nullptr;
    // A page behind the reading: the layout starts again from the first row.
    if (renderer_ && renderer_->pageNumber() >= number)
        release();
    if (!advance(number, std::max(1, number - Kept + 1), progress))
        return nullptr;
    return kept(number);
}

int PreviewPages::countPages(const Report::Progress& progress)
{
    if (pageCount_ < 0 && !advance(INT_MAX, INT_MAX, progress))
        return Report::Stopped;
    return pageCount_;
}

std::shared_ptr<const QPicture> PreviewPages::lastPage(const Report::Progress& progress)
{
    // Where the last page is becomes known only on reaching it: the rest is laid out without
    // drawing, far quicker than drawing it, and the last pages are then laid out again and drawn.
    if (countPages(progress) == Report::Stopped)
        return nullptr;
    return page(pageCount_, progress);
}

} // namespace report
