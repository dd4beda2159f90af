#include "platform/report/Report.h"

#include "platform/report/Renderer.h"
#include "platform/report/ReportError.h"
#include "platform/report/SystemData.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <array>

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

int Report::measurePages(const QPaintDevice* device)
{
    std::array<BandState, kAllBands.size()> saved;
    for (std::size_t i = 0; i < kAllBands.size(); ++i)
        saved[i] = {band(kAllBands[i]).color(), band(kAllBands[i]).isEnabled()};
    MeasureSink sink;
    const int pages = Renderer(*this, device).run(sink, 0);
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

int Report::render(QPagedPaintDevice* device)
{
    if (auto* printer = dynamic_cast<QPrinter*>(device)) {
        printer->setFullPage(true);
        printer->setPageSize(pageSize_);
        printer->setPageOrientation(orientation_);
        printer->setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    } else {
        device->setPageLayout(QPageLayout(pageSize_, orientation_, QMarginsF(), QPageLayout::Millimeter));
    }
    if (!runBeforePrint())
        return 0;

    const int pageCount = needsPageCount() ? measurePages(device) : 0;
    DeviceSink sink(device);
    const int pages = Renderer(*this, device).run(sink, pageCount);
    sink.finish();
    return pages;
}

int Report::renderToPdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(kPdfResolution);
    writer.setTitle(title_);
    try {
        return render(&writer);
    } catch (const ReportError&) {
        throw ReportError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path).toStdString());
    }
}

int Report::print(QPrinter* printer)
{
    return render(printer);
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
    if (!runBeforePrint())
        return {};

    const int pageCount = needsPageCount() ? measurePages(&image) : 0;
    ImageSink sink(image, pageNumber);
    Renderer(*this, &image).run(sink, pageCount);
    sink.finish();
    return sink.drawn() ? image : QImage();
}

int Report::pageCount()
{
    QImage probe(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kPdfResolution / 0.0254);
    probe.setDotsPerMeterX(dotsPerMeter);
    probe.setDotsPerMeterY(dotsPerMeter);
    if (!runBeforePrint())
        return 0;
    return measurePages(&probe);
}

} // namespace report
