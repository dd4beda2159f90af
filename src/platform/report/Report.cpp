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

constexpr std::array kAllBands = {Band::Kind::PageHeader, Band::Kind::ColumnHeader, Band::Kind::Detail,
                                  Band::Kind::Summary, Band::Kind::PageFooter};

// Draws every page on a paged device: the first page opens it, each later one turns the page.
class DeviceSink final : public Renderer::PageSink
{
public:
    explicit DeviceSink(QPagedPaintDevice* device) : device_(device) {}

    QPainter* beginPage(int pageNumber) override
    {
        if (pageNumber == 1) {
            if (!painter_.begin(device_))
                throw ReportError("Não foi possível abrir a saída do relatório.");
        } else if (!device_->newPage()) {
            throw ReportError("Não foi possível iniciar uma nova página do relatório.");
        }
        return &painter_;
    }

    void finish()
    {
        if (painter_.isActive() && !painter_.end())
            throw ReportError("Não foi possível concluir a saída do relatório.");
    }

    // The output is given up: a print job is aborted, a file is closed to be thrown away.
    void abandon()
    {
        if (!painter_.isActive())
            return;
        if (auto* printer = dynamic_cast<QPrinter*>(device_))
            printer->abort();
        if (painter_.isActive())
            painter_.end();
    }

private:
    QPagedPaintDevice* device_;
    QPainter painter_;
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
    ImageSink(QImage& image, int wanted) : image_(image), wanted_(wanted) {}

    QPainter* beginPage(int pageNumber) override
    {
        if (pageNumber != wanted_)
            return nullptr;
        drawn_ = true;
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
        return &painter_;
    }
    bool drawn() const { return drawn_; }
    void finish()
    {
        if (painter_.isActive())
            painter_.end();
    }

private:
    QImage& image_;
    int wanted_;
    bool drawn_ = false;
    QPainter painter_;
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
    : pageSize_(QPageSize::A4), font_(QStringLiteral("Arial"), 10),
      pageHeader_(std::make_unique<Band>(Band::Kind::PageHeader, *this)),
      columnHeader_(std::make_unique<Band>(Band::Kind::ColumnHeader, *this)),
      detail_(std::make_unique<Band>(Band::Kind::Detail, *this)),
      summary_(std::make_unique<Band>(Band::Kind::Summary, *this)),
      pageFooter_(std::make_unique<Band>(Band::Kind::PageFooter, *this))
{
}

Report::~Report() = default;

const Band& Report::band(Band::Kind kind) const
{
    switch (kind) {
    case Band::Kind::PageHeader:
        return *pageHeader_;
    case Band::Kind::ColumnHeader:
        return *columnHeader_;
    case Band::Kind::Detail:
        return *detail_;
    case Band::Kind::Summary:
        return *summary_;
    case Band::Kind::PageFooter:
        break;
    }
    return *pageFooter_;
}

Band& Report::band(Band::Kind kind)
{
    return const_cast<Band&>(std::as_const(*this).band(kind));
}

QSizeF Report::pageSizeMillimetres() const
{
    const QSizeF size = pageSize_.size(QPageSize::Millimeter);
    return orientation_ == QPageLayout::Landscape ? size.transposed() : size;
}

qreal Report::bandWidth() const
{
    return fromMillimetres(pageSizeMillimetres().width() - margins_.left() - margins_.right());
}

bool Report::needsPageCount() const
{
    for (const auto kind : kAllBands) {
        for (const auto& printable : band(kind).printables()) {
            const auto* data = dynamic_cast<const SystemData*>(printable.get());
            if (data && printable->isEnabled() && data->needsPageCount())
                return true;
        }
    }
    return false;
}

int Report::measurePages(const QPaintDevice* device, const Progress& progress)
{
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
    if (beforePrint_)
        beforePrint_(*this, print);
    return print;
}

void Report::setUpDevice(QPagedPaintDevice* device) const
{
    if (auto* printer = dynamic_cast<QPrinter*>(device)) {
        printer->setFullPage(true);
        printer->setPageSize(pageSize_);
        printer->setPageOrientation(orientation_);
        printer->setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    } else {
        device->setPageLayout(QPageLayout(pageSize_, orientation_, QMarginsF(), QPageLayout::Millimeter));
    }
}

int Report::beginRendering(const QPaintDevice* device)
{
    if (!runBeforePrint())
        return -1;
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
    if (!renderer.start(sink, pageCount))
        return 0;
    try {
        bool more = true;
        while (more) {
            more = renderer.nextPage();
            if (progress && !progress(renderer.pageNumber())) {
                renderer.finish();
                sink.abandon();
                return Stopped;
            }
        }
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
        const auto writer = saving ? std::make_unique<QPdfWriter>(&file) : std::make_unique<QPdfWriter>(path);
        writer->setResolution(kPdfResolution);
        writer->setTitle(title_);
        pages = render(writer.get(), progress);
    } catch (const ReportError&) {
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path).toStdString());
    }
    if (saving) {
        if (pages <= 0)
            file.cancelWriting();
        else if (!file.commit())
            throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path).toStdString());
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
    QImage image(qRound(millimetres.width() / 25.4 * dotsPerInch),
                 qRound(millimetres.height() / 25.4 * dotsPerInch), QImage::Format_RGB32);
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
            while (renderer.nextPage() && renderer.pageNumber() < pageNumber) {
            }
        }
    }
    sink.finish();
    return sink.drawn() ? image : QImage();
}

int Report::pageCount()
{
    QImage probe(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kPdfResolution / 0.0254);
    probe.setDotsPerMeterX(dotsPerMeter);
    probe.setDotsPerMeterY(dotsPerMeter);
    return pageCount(&probe);
}

int Report::pageCount(const QPaintDevice* device, const Progress& progress)
{
    if (!runBeforePrint())
        return 0;
    return measurePages(device, progress);
}

} // namespace report
