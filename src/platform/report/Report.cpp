/*
 * Turns a report into output: a PDF file, a print job, one page as an image, or just a page count.
 * Each of these runs a Renderer with a different PageSink. The report's own before-print handler
 * can decline any of them. When an enabled system field needs the page total, a measuring pass
 * runs first and hands its count to the drawing pass. Band colours and enabled flags are saved
 * around that pass, so handlers that change them start the drawing pass from the same state. A
 * progress callback may stop a pass, which is reported as Stopped.
 */
#include "platform/report/Report.h"

#include "platform/report/Renderer.h"
#include "platform/report/ReportError.h"
#include "platform/report/SystemData.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <array>
#include <memory>

namespace report {

namespace {

// High enough that text placed in fractions of a millimetre lands where it was designed.
constexpr int kPdfResolution = 1200;

// Same order as the renderer's prepare loop; its size also sizes the saved band state.
constexpr std::array kAllBands = {Band::Kind::PageHeader, Band::Kind::ColumnHeader, Band::Kind::Detail,
                                  Band::Kind::Summary, Band::Kind::PageFooter};

// Draws every page on a paged device: the first page opens it, each later one turns the page.
class DeviceSink final : public Renderer::PageSink
{
public:
    explicit DeviceSink(QPagedPaintDevice* device) : m_device(device) {}

    QPainter* beginPage(int pageNumber) override
    {
        // The painter's begin opens the device's first page, so only later pages call newPage.
        if (pageNumber == 1) {
            if (!m_painter.begin(m_device))
                throw ReportError("Não foi possível abrir a saída do relatório.");
        } else if (!m_device->newPage()) {
            throw ReportError("Não foi possível iniciar uma nova página do relatório.");
        }
        return &m_painter;
    }

    void finish()
    {
        // Does nothing on an inactive painter, so it can follow an abandoned or empty output.
        if (m_painter.isActive() && !m_painter.end())
            throw ReportError("Não foi possível concluir a saída do relatório.");
    }

    // The output is given up: a print job is aborted, a file is closed to be thrown away.
    void abandon()
    {
        if (!m_painter.isActive())
            return;
        // A print job is aborted; a PDF writer's painter is just ended, and renderToPdf then
        // discards the file.
        if (auto* printer = dynamic_cast<QPrinter*>(m_device))
            printer->abort();
        // Checked again because aborting the printer can leave the painter inactive already.
        if (m_painter.isActive())
            m_painter.end();
    }

private:
    QPagedPaintDevice* m_device;
    QPainter m_painter;
};

// Lays every page out without drawing.
class MeasureSink final : public Renderer::PageSink
{
public:
    QPainter* beginPage(int) override { return nullptr; }
};

// Draws one page on an image and only lays the others out.
class ImageSink final : public Renderer::PageSink
{
public:
    ImageSink(QImage& image, int wanted) : m_image(image), m_wanted(wanted) {}

    QPainter* beginPage(int pageNumber) override
    {
        // Earlier pages get no painter but are still laid out, so their handlers and expressions
        // advance as in a full run.
        if (pageNumber != m_wanted)
            return nullptr;
        m_drawn = true;
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        return &m_painter;
    }
    bool drawn() const { return m_drawn; }
    void finish()
    {
        if (m_painter.isActive())
            m_painter.end();
    }

private:
    QImage& m_image;
    int m_wanted;
    bool m_drawn = false;
    QPainter m_painter;
};

// Band state that before-print handlers commonly change (alternating colours, hidden bands),
// restored after a measuring pass so that the drawing pass starts from the same state.
struct BandState
{
    QColor color;
    bool enabled;
};

} // namespace

Report::Report()
    : m_pageSize(QPageSize::A4), m_font(QStringLiteral("Arial"), 10),
      m_pageHeader(std::make_unique<Band>(Band::Kind::PageHeader, *this)),
      m_columnHeader(std::make_unique<Band>(Band::Kind::ColumnHeader, *this)),
      m_detail(std::make_unique<Band>(Band::Kind::Detail, *this)),
      m_summary(std::make_unique<Band>(Band::Kind::Summary, *this)),
      m_pageFooter(std::make_unique<Band>(Band::Kind::PageFooter, *this))
{
}

Report::~Report() = default;

const Band& Report::band(Band::Kind kind) const
{
    switch (kind) {
    case Band::Kind::PageHeader:
        return *m_pageHeader;
    case Band::Kind::ColumnHeader:
        return *m_columnHeader;
    case Band::Kind::Detail:
        return *m_detail;
    case Band::Kind::Summary:
        return *m_summary;
    case Band::Kind::PageFooter:
        break;
    }
    return *m_pageFooter;
}

Band& Report::band(Band::Kind kind)
{
    return const_cast<Band&>(std::as_const(*this).band(kind));
}

QSizeF Report::pageSizeMillimetres() const
{
    const QSizeF size = m_pageSize.size(QPageSize::Millimeter);
    // Landscape swaps the sides; for example, A4 210×297 becomes 297×210.
    return m_orientation == QPageLayout::Landscape ? size.transposed() : size;
}

qreal Report::bandWidth() const
{
    // For example, A4 portrait with 15 mm side margins gives 210 − 15 − 15 = 180 mm, converted to
    // report units.
    return fromMillimetres(pageSizeMillimetres().width() - m_margins.left() - m_margins.right());
}

bool Report::needsPageCount() const
{
    for (const auto kind : kAllBands) {
        for (const auto& printable : band(kind).printables()) {
            const auto* data = dynamic_cast<const SystemData*>(printable.get());
            // Only an enabled system field that asks for the total forces the measuring pass.
            if (data && printable->isEnabled() && data->needsPageCount())
                return true;
        }
    }
    return false;
}

int Report::measurePages(const QPaintDevice* device, const Progress& progress)
{
    // Saved because the measuring pass runs before-print handlers that may recolour or hide bands.
    std::array<BandState, kAllBands.size()> saved;
    for (std::size_t i = 0; i < kAllBands.size(); ++i)
        saved[i] = {band(kAllBands[i]).color(), band(kAllBands[i]).isEnabled()};
    MeasureSink sink;
    int pages = 0;
    {
        Renderer renderer(*this, device);
        if (renderer.start(sink, 0)) {
            bool more = true;
            while (more) {
                more = renderer.nextPage();
                // The callback sees the pages laid out so far; returning false makes the result
                // Stopped.
                if (progress && !progress(renderer.pageNumber())) {
                    pages = Stopped;
                    break;
                }
            }
            if (pages != Stopped)
                pages = renderer.pageNumber();
        }
    }
    for (std::size_t i = 0; i < kAllBands.size(); ++i) {
        band(kAllBands[i]).setColor(saved[i].color);
        band(kAllBands[i]).setEnabled(saved[i].enabled);
    }
    return pages;
}

bool Report::runBeforePrint()
{
    bool print = true;
    if (m_beforePrint)
        m_beforePrint(*this, print);
    return print;
}

void Report::setUpDevice(QPagedPaintDevice* device) const
{
    if (auto* printer = dynamic_cast<QPrinter*>(device)) {
        // Full-page mode with zero margins, so the only margins are the report's own, which the
        // renderer applies.
        printer->setFullPage(true);
        printer->setPageSize(m_pageSize);
        printer->setPageOrientation(m_orientation);
        printer->setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    } else {
        device->setPageLayout(QPageLayout(m_pageSize, m_orientation, QMarginsF(), QPageLayout::Millimeter));
    }
}

int Report::beginRendering(const QPaintDevice* device)
{
    if (!runBeforePrint())
        return -1;
    // Returns -1 when the report's handler declines, and 0 when no total is needed.
    return needsPageCount() ? measurePages(device) : 0;
}

int Report::render(QPagedPaintDevice* device, const Progress& progress)
{
    setUpDevice(device);
    const int pageCount = beginRendering(device);
    if (pageCount < 0)
        return 0;
    DeviceSink sink(device);
    Renderer renderer(*this, device);
    // An empty report without printIfEmpty never opens the painter, so the device receives
    // nothing.
    if (!renderer.start(sink, pageCount))
        return 0;
    try {
        bool more = true;
        while (more) {
            more = renderer.nextPage();
            if (progress && !progress(renderer.pageNumber())) {
                // A stop ends the reading and gives up the partial output.
                renderer.finish();
                sink.abandon();
                return Stopped;
            }
        }
        // Ending the painter can fail, so it stays inside try, where a failure also abandons the
        // output.
        sink.finish();
    } catch (...) {
        renderer.finish();
        sink.abandon();
        throw;
    }
    return renderer.pageNumber();
}

int Report::renderToPdf(const QString& path, const Progress& progress)
{
    QSaveFile file(path);
    // Where no file can be made beside the target, the writer is given the target itself: it
    // fails to begin there as well, or writes the one file it can.
    const bool saving = file.open(QIODevice::WriteOnly);
    int pages = 0;
    try {
        // The writer lives only inside the try block, so it is gone before the file is committed
        // or cancelled.
        const auto writer = saving ? std::make_unique<QPdfWriter>(&file) : std::make_unique<QPdfWriter>(path);
        writer->setResolution(kPdfResolution);
        writer->setTitle(m_title);
        pages = render(writer.get(), progress);
    } catch (const ReportError&) {
        // Any ReportError from rendering is replaced by one that names the file.
        throw ReportError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path).toStdString());
    }
    if (saving) {
        // With no pages written, the temporary file is dropped and the target keeps its old
        // content.
        if (pages <= 0)
            file.cancelWriting();
        else if (!file.commit())
            throw ReportError(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path).toStdString());
    }
    return pages;
}

int Report::print(QPrinter* printer, const Progress& progress)
{
    return render(printer, progress);
}

QImage Report::renderPage(int pageNumber, int dotsPerInch)
{
    const QSizeF millimetres = pageSizeMillimetres();
    // For example, A4 at 96 dpi gives round(794.0) × round(1122.5) = 794 × 1123 pixels.
    QImage image(qRound(millimetres.width() / 25.4 * dotsPerInch),
                 qRound(millimetres.height() / 25.4 * dotsPerInch), QImage::Format_RGB32);
    // 96 dpi gives round(3779.5) = 3780 dots per metre, the resolution fonts are measured at.
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    const int pageCount = beginRendering(&image);
    if (pageCount < 0)
        return {};
    ImageSink sink(image, pageNumber);
    {
        // The pages after the wanted one are not laid out.
        Renderer renderer(*this, &image);
        if (renderer.start(sink, pageCount)) {
            // Stops once the wanted page is laid out; the renderer's destructor then ends the
            // reading before the painter is closed.
            while (renderer.nextPage() && renderer.pageNumber() < pageNumber) {
            }
        }
    }
    sink.finish();
    // A declined report or a page number past the last page leaves nothing drawn, which gives a
    // null image.
    return sink.drawn() ? image : QImage();
}

int Report::pageCount()
{
    // A 1×1 image at the PDF resolution lays the pages out as a saved PDF would be laid out,
    // without drawing anything.
    QImage probe(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kPdfResolution / 0.0254);
    probe.setDotsPerMeterX(dotsPerMeter);
    probe.setDotsPerMeterY(dotsPerMeter);
    return pageCount(&probe);
}

int Report::pageCount(const QPaintDevice* device, const Progress& progress)
{
    // A declined report counts as 0 pages.
    if (!runBeforePrint())
        return 0;
    return measurePages(device, progress);
}

} // namespace report
