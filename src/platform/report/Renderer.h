#pragma once

#include "platform/report/RenderContext.h"

#include <vector>

class QPaintDevice;
class QPainter;

namespace report {

class Band;
class Expression;
class Report;

// Lays a report out page by page and draws it; the one code path behind every output.
class Renderer final
{
public:
    // Receives the pages as they start: the painter to draw a page with, or null to only lay it out.
    class PageSink
    {
    public:
        virtual ~PageSink() = default;
        virtual QPainter* beginPage(int pageNumber) = 0;
    };

    // The device gives the resolution and the font metrics; it need not be painted on.
    Renderer(Report& report, const QPaintDevice* device);
    // Ends a reading still open.
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Returns the number of pages; pageCount is what page-count printables show (0: unknown).
    int run(PageSink& sink, int pageCount);

    // The same, one page at a time: start() reads the first row and tells whether there is a
    // page at all; each nextPage() lays out (and, when the sink gives a painter, draws) one page
    // and tells whether another follows. The reading stays open between pages and ends after the
    // last page, with finish() or when the renderer goes.
    bool start(PageSink& sink, int pageCount);
    bool nextPage();
    void finish();
    // Pages begun so far.
    int pageNumber() const { return m_context.pageNumber; }

private:
    enum class Phase
    {
        Rows,    // detail rows remain (or a row waits for the next page)
        Summary, // the rows are done: the summary, then the last footer
        Done
    };

    void prepare();
    void startPage();
    void finishPage();
    // Runs the band's before-print handler; false when the band is left out.
    bool wantsToPrint(Band& band);
    qreal measure(Band& band);
    void draw(Band& band, qreal top, qreal height);
    void printAtCursor(Band& band);

    Report& m_report;
    RenderContext m_context;
    PageSink* m_sink = nullptr;
    std::vector<Expression*> m_expressions;
    qreal m_pageBottom = 0;
    qreal m_left = 0;
    qreal m_top = 0;
    qreal m_cursor = 0;
    qreal m_bodyTop = 0;
    qreal m_footerTop = 0;
    Phase m_phase = Phase::Done;
    bool m_reading = false;
    bool m_hasRow = false;
    // A band measured (its before-print handler run) that did not fit on the page before.
    bool m_pending = false;
    qreal m_pendingHeight = 0;
};

} // namespace report
