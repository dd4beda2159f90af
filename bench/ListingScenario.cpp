// The listing of the transfer list ("&Imprime" of the list screen: TF_Listagem built from the
// list grid, every status ticked) rendered to a PDF file, on 50,000 transfers; against the same
// rows read straight from SQLite and the same strings drawn at the same positions straight with
// QPainter on a QPdfWriter. And the peak memory of the listing of 5,000 and of 50,000 rows, each
// in a process of its own.
//
// The hand-drawn side takes its page design (band heights, the boxes, fonts and alignment of the
// texts) from the listing as CriaRelatorio builds it, the way a hand-written report would copy
// the design; everything else (reading rows, formatting values, laying pages out, drawing) it
// does on its own.

#include "BenchCommon.h"
#include "HostSession.h"
#include "ListScreen.h"
#include "RawDatabase.h"
#include "Scenarios.h"

#include "framework/U_Listagem.h"
#include "platform/db/Query.h"
#include "platform/report/Band.h"
#include "platform/report/DataText.h"
#include "platform/report/FormatSettings.h"
#include "platform/report/Image.h"
#include "platform/report/Label.h"
#include "platform/report/Report.h"
#include "platform/report/Shape.h"
#include "platform/report/SystemData.h"
#include "platform/report/TextPrintable.h"
#include "platform/ui/DBGrid.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <vector>

#include <sqlite3.h>

namespace bench {

namespace {

constexpr int Rows = 50000;

// "&Imprime" of the list, rendered to a file instead of the preview.
int renderListing(TF_Transferencia_Material_Almoxarifado& screen, const QString& path)
{
    TF_Listagem listagem;
    listagem.CriaRelatorio(screen.DBGrid1);
    listagem.setTitulo(QStringLiteral("Listagem ") + screen.windowTitle());
    return listagem.relatorio().renderToPdf(path);
}

// One text of the design: a fixed label, the issue time, the page number or a field of the row.
struct Text
{
    enum class What
    {
        Fixed,
        IssueTime,
        PageNumber,
        Field
    };
    What what = What::Fixed;
    QString text;
    int column = -1; // Field: the column of the raw statement
    QFont font;
    QRectF box;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool rightToBand = false;
    bool autoSize = false;
    bool wrap = false; // long text wraps at word boundaries in its box
};

struct Line
{
    QRectF box;
};

struct BandDesign
{
    qreal height = 0;
    QColor color;
    bool topEdge = false;
    std::vector<Text> texts;
    std::vector<Line> lines;
    QRectF image;
};

// The listing's design in the report's units (1/96 inch), read from the built report.
struct Design
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins;
    qreal bandWidth = 0;
    qreal pageHeight = 0;
    BandDesign header, columns, detail, footer;
};

BandDesign bandDesign(const report::Band& band, const QHash<QString, int>& columnOf)
{
    BandDesign design;
    design.height = band.height();
    design.color = band.color();
    design.topEdge = band.frameEdges() & Qt::TopEdge;
    for (const auto& printable : band.printables()) {
        if (!printable->isEnabled())
            continue;
        const report::Printable& p = *printable;
        const QRectF box(p.left(), p.top(), p.width(), p.height());
        if (dynamic_cast<const report::Shape*>(&p)) {
            design.lines.push_back({box});
            continue;
        }
        if (dynamic_cast<const report::Image*>(&p)) {
            design.image = box;
            continue;
        }
        Text text;
        text.font = p.font();
        text.font.setKerning(false);
        text.box = box;
        text.alignment = p.alignment();
        text.rightToBand = p.alignToBand() && (p.alignment() & Qt::AlignRight);
        if (const auto* shown = dynamic_cast<const report::TextPrintable*>(&p))
            text.wrap = shown->autoStretch();
        if (const auto* label = dynamic_cast<const report::Label*>(&p)) {
            text.text = label->text();
            text.autoSize = label->autoSize();
        } else if (const auto* system = dynamic_cast<const report::SystemData*>(&p)) {
            text.what = system->kind() == report::SystemData::Kind::PageNumber ? Text::What::PageNumber
                                                                               : Text::What::IssueTime;
            text.autoSize = system->autoSize();
        } else if (const auto* data = dynamic_cast<const report::DataText*>(&p)) {
            text.what = Text::What::Field;
            text.column = columnOf.value(data->field().toUpper(), -1);
        } else {
            continue;
        }
        design.texts.push_back(text);
    }
    return design;
}

// Draws the listing by hand: the rows of the raw statement, the same strings at the same places.
class HandDrawnListing final
{
public:
    HandDrawnListing(RawDatabase& raw, const Design& design) : m_raw(raw), m_design(design) {}

    int render(const QString& path)
    {
        sqlite3_stmt* logo = m_raw.prepare("SELECT LOGOTIPO FROM QORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1");
        QImage picture;
        if (sqlite3_step(logo) == SQLITE_ROW && sqlite3_column_type(logo, 0) == SQLITE_BLOB)
            picture.loadFromData(static_cast<const uchar*>(sqlite3_column_blob(logo, 0)),
                                 sqlite3_column_bytes(logo, 0));
        m_raw.finalize(logo);
        m_picture = picture;

        QPdfWriter writer(path);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), m_design.orientation, QMarginsF()));
        const report::FormatSettings& settings = report::FormatSettings::current();
        m_issued = QDateTime::currentDateTime().toString(settings.shortDateFormat + QLatin1Char(' ') +
                                                         settings.longTimeFormat);
        m_scale = writer.logicalDpiY() / 96.0;
        QPainter painter(&writer);
        m_painter = &painter;
        m_device = &writer;

        sqlite3_stmt* rows = m_raw.prepare(RawTransferList);
        const qreal left = m_design.margins.left();
        const qreal pageBottom = m_design.pageHeight - m_design.margins.bottom();
        const qreal footerTop = pageBottom - m_design.footer.height;
        int page = 0;
        qreal cursor = 0;
        auto startPage = [&] {
            if (page++ > 0)
                writer.newPage();
            cursor = m_design.margins.top();
            draw(m_design.header, left, cursor, page, rows);
            cursor += m_design.header.height;
            draw(m_design.columns, left, cursor, page, rows);
            cursor += m_design.columns.height;
        };
        const qreal bodyTop = m_design.margins.top() + m_design.header.height + m_design.columns.height;
        int rc = sqlite3_step(rows);
        if (rc == SQLITE_ROW)
            startPage();
        while (rc == SQLITE_ROW) {
            if (cursor + m_design.detail.height > footerTop + 1e-6 && cursor > bodyTop + 1e-6) {
                draw(m_design.footer, left, footerTop, page, rows);
                startPage();
            }
            draw(m_design.detail, left, cursor, page, rows);
            cursor += m_design.detail.height;
            rc = sqlite3_step(rows);
        }
        if (page > 0)
            draw(m_design.footer, left, footerTop, page, rows);
        m_raw.finalize(rows);
        painter.end();
        return page;
    }

private:
    QString fieldText(sqlite3_stmt* rows, const Text& text)
    {
        const QVariant value = RawDatabase::column(rows, text.column);
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date().toString(report::FormatSettings::current().shortDateFormat);
        if (value.typeId() == QMetaType::LongLong)
            return QString::number(value.toLongLong());
        return value.toString();
    }

    void draw(const BandDesign& band, qreal left, qreal top, int page, sqlite3_stmt* rows)
    {
        QPainter& painter = *m_painter;
        const qreal s = m_scale;
        const QRectF area(left * s, top * s, m_design.bandWidth * s, band.height * s);
        if (band.color.isValid())
            painter.fillRect(area, band.color);
        if (!band.image.isNull() && !m_picture.isNull())
            painter.drawImage(QRectF((left + band.image.left()) * s, (top + band.image.top()) * s,
                                     band.image.width() * s, band.image.height() * s),
                              m_picture);
        for (const Line& line : band.lines) {
            painter.setPen(QPen(Qt::black, m_device->logicalDpiY() / 96.0));
            const qreal y = (top + line.box.center().y()) * s;
            painter.drawLine(QPointF((left + line.box.left()) * s, y),
                             QPointF((left + line.box.right()) * s, y));
        }
        if (band.topEdge) {
            painter.setPen(QPen(Qt::black, m_device->logicalDpiY() / 96.0, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(area.topLeft(), area.topRight());
        }
        painter.setPen(Qt::black);
        for (const Text& t : band.texts) {
            QString text;
            switch (t.what) {
            case Text::What::Fixed:
                text = t.text;
                break;
            case Text::What::IssueTime:
                text = m_issued;
                break;
            case Text::What::PageNumber:
                text = QString::number(page);
                break;
            case Text::What::Field:
                text = t.column >= 0 ? fieldText(rows, t) : QString();
                break;
            }
            if (text.isEmpty())
                continue;
            painter.setFont(t.font);
            const QFontMetricsF metrics(t.font, m_device);
            const qreal width = metrics.horizontalAdvance(text);
            qreal boxLeft = t.box.left() * s;
            const qreal boxWidth = t.autoSize ? width : t.box.width() * s;
            if (t.rightToBand)
                boxLeft = (m_design.bandWidth - t.box.width()) * s;
            const qreal boxTop = (top + t.box.top()) * s;
            if (t.wrap) {
                painter.drawText(QRectF(left * s + boxLeft, boxTop, boxWidth, band.height * s),
                                 int(t.alignment | Qt::AlignTop) | Qt::TextWordWrap, text);
                continue;
            }
            qreal x = (left * s) + boxLeft;
            if (t.alignment & Qt::AlignRight)
                x += boxWidth - width;
            else if (t.alignment & Qt::AlignHCenter)
                x += (boxWidth - width) / 2;
            painter.drawText(QPointF(x, boxTop + metrics.ascent()), text);
        }
    }

    RawDatabase& m_raw;
    const Design& m_design;
    QImage m_picture;
    QString m_issued;
    qreal m_scale = 1;
    QPainter* m_painter = nullptr;
    const QPaintDevice* m_device = nullptr;
};

Design designOf(TF_Transferencia_Material_Almoxarifado& screen, RawDatabase& raw)
{
    TF_Listagem listagem;
    listagem.CriaRelatorio(screen.DBGrid1);
    const QString title = QStringLiteral("Listagem ") + screen.windowTitle();
    listagem.setTitulo(title);
    report::Report& r = listagem.relatorio();

    QHash<QString, int> columnOf;
    sqlite3_stmt* statement = raw.prepare(RawTransferList);
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        columnOf.insert(QString::fromUtf8(sqlite3_column_name(statement, i)).toUpper(), i);
    raw.finalize(statement);

    Design d;
    d.orientation = r.orientation();
    const QMarginsF mm = r.margins();
    d.margins = QMarginsF(r.fromMillimetres(mm.left()), r.fromMillimetres(mm.top()),
                          r.fromMillimetres(mm.right()), r.fromMillimetres(mm.bottom()));
    d.bandWidth = r.bandWidth();
    d.pageHeight = r.fromMillimetres(r.pageSizeMillimetres().height());
    d.header = bandDesign(r.pageHeader(), columnOf);
    d.columns = bandDesign(r.columnHeader(), columnOf);
    d.detail = bandDesign(r.detail(), columnOf);
    d.footer = bandDesign(r.pageFooter(), columnOf);
    return d;
}

} // namespace

long listingPeakChild(const QString& folder)
{
    HostSession host;
    host.use(folder);
    ListScreen list;
    list.tickEveryStatus();
    QTemporaryDir dir;
    if (renderListing(list.screen(), dir.filePath(QStringLiteral("listing.pdf"))) <= 0)
        return -1;
    return peakResidentKilobytes();
}

Outcome listingPdf(Context& context)
{
    const QString folder = context.listing(Rows);
    context.host().use(folder);
    RawDatabase raw(folder);
    raw.setStatusFilter(EveryStatus);
    ListScreen list;
    list.tickEveryStatus();
    db::Query& q = *list->Q_Transferencia;
    const Design design = designOf(list.screen(), raw);
    HandDrawnListing handDrawn(raw, design);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));
    const QString rawPath = dir.filePath(QStringLiteral("raw.pdf"));
    int enginePages = 0;
    int rawPages = 0;
    int shown = 0;
    const double r = ratio(
        std::min(context.runs(), 5),
        [&] {
            // The list as the user sees it before printing: only the rows on screen were read.
            q.close();
            q.open();
            shown = q.fetchedCount();
            return timed([&] { enginePages = renderListing(list.screen(), path); });
        },
        [&] { return timed([&] { rawPages = handDrawn.render(rawPath); }); });
    // The listing reads its rows on its own: the list keeps the rows it had read.
    if (q.fetchedCount() != shown)
        fail(QStringLiteral("the listing read the list's dataset from %1 rows to %2")
                 .arg(shown)
                 .arg(q.fetchedCount()));
    if (enginePages != rawPages || enginePages <= 0)
        fail(QStringLiteral("%1 pages from the listing, %2 drawn by hand").arg(enginePages).arg(rawPages));
    const long small =
        childNumber({QStringLiteral("--child"), QStringLiteral("listing"), context.listing(Rows / 10)});
    const long large = childNumber({QStringLiteral("--child"), QStringLiteral("listing"), folder});
    if (small <= 0 || large <= 0)
        fail(QStringLiteral("the memory measurement failed"));
    return {r, QStringLiteral("%1 rows, %2 pages; peak memory %3 MB for %4 rows, %5 MB for %1")
                   .arg(Rows)
                   .arg(enginePages)
                   .arg(small / 1024)
                   .arg(Rows / 10)
                   .arg(large / 1024)};
}

} // namespace bench
