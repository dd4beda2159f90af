#pragma once

#include "platform/report/Report.h"

#include <QPicture>
#include <QSize>

#include <memory>
#include <vector>

namespace report {

class Renderer;

// A page recorded for the preview: its drawing commands, replayed at any zoom. It is laid out at
// the resolution a picture replays its texts at (96 dots per inch), as large as the page.
class PagePicture final : public QPicture
{
public:
    PagePicture(QSize pixels, int dotsPerInch);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_pixels;
    int m_dotsPerInch;
};

// The pages of a report for the preview, drawn when they are first looked at. One reading of the
// report's rows stays open and goes forward as pages further on are asked for; only the last few
// pages drawn are kept, so memory does not grow with the number of pages. A page before those
// kept is drawn again by laying the report out anew from its first row up to that page.
class PreviewPages final
{
public:
    // Pages kept drawn; also how many pages before the one asked for are drawn on the way to it.
    static constexpr int Kept = 6;
    // The resolution the pages are laid out at: a picture recorded at another one replays its
    // texts at the wrong size.
    static constexpr int DotsPerInch = 96;

    explicit PreviewPages(Report& report);
    ~PreviewPages();
    PreviewPages(const PreviewPages&) = delete;
    PreviewPages& operator=(const PreviewPages&) = delete;

    // The page, drawn now if it is not kept; null beyond the last page, or when the progress
    // (told the pages laid out on the way) stopped the work. Throws what the report throws.
    std::shared_ptr<const QPicture> page(int number, const Report::Progress& progress = {});
    // The last page, reached by laying the rest of the report out without drawing, then again up to
    // the last page, drawing the last few; null for a report without pages.
    std::shared_ptr<const QPicture> lastPage(const Report::Progress& progress = {});
    // Lays the rest of the report out without drawing; returns the number of pages, or
    // Report::Stopped when the progress stopped it.
    int countPages(const Report::Progress& progress = {});
    // The number of pages once the last one has been laid out; -1 until then.
    int knownPageCount() const { return m_pageCount; }
    // Ends the open reading, so that something else may read the report's rows; the next page not
    // kept starts a new one.
    void release();

    // The page's size in the layout's pixels.
    QSize pagePixels() const { return m_pixels; }
    // Pages drawn since this object was made, and pages kept now.
    int drawnPages() const { return m_drawn; }
    int keptPages() const { return int(m_kept.size()); }

private:
    struct KeptPage
    {
        int number;
        std::shared_ptr<const QPicture> picture;
        quint64 used;
    };
    class Sink;

    std::shared_ptr<const QPicture> kept(int number);
    void keep(int number, std::shared_ptr<const QPicture> picture);
    // Lays out up to page `number` (INT_MAX: to the end), drawing the pages from `drawFrom` on.
    bool advance(int number, int drawFrom, const Report::Progress& progress);
    bool restart();

    Report& m_report;
    QSize m_pixels;
    PagePicture m_metrics;
    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<Renderer> m_renderer;
    int m_pageCount = -1;
    int m_drawn = 0;
    quint64 m_uses = 0;
    std::vector<KeptPage> m_kept;
};

} // namespace report
