/*
 * Builds a hand-drawn reference copy of a report. pageDesign reads a built report's margins, page
 * height and four bands into plain design structs, and maps each data field to a column of a raw
 * statement. HandDrawn then steps that statement with SQLite and paints the bands with QPainter.
 * render owns the paging: it loads the logo and the issue time, opens the painter, and calls draw
 * for the header, column header, detail rows and footer; draw formats each field through
 * fieldText. ListingToPdf pairs the listing written by the report engine with its hand-drawn copy.
 */
#include "RawListing.h"

#include "BenchCommon.h"
#include "RawDatabase.h"
#include "Scenarios.h"

#include "framework/U_Listagem.h"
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
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <sqlite3.h>

namespace bench {

namespace {

// Copies one band into a BandDesign, keeping only enabled printables: shapes become horizontal
// lines, an image becomes the logo's box (a later image replaces an earlier one), and labels,
// system data and data texts become TextDesigns; any other printable kind is dropped.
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
            design.lines.push_back(box);
            continue;
        }
        if (dynamic_cast<const report::Image*>(&p)) {
            design.image = box;
            continue;
        }
        TextDesign text;
        text.font = p.font();
        text.font.setKerning(false);
        text.box = box;
        text.alignment = p.alignment();
        // Set only when the printable is both aligned to the band and right-aligned; draw then
        // puts the box against the band's right edge.
        text.rightToBand = p.alignToBand() && (p.alignment() & Qt::AlignRight);
        if (const auto* shown = dynamic_cast<const report::TextPrintable*>(&p))
            text.wrap = shown->autoStretch();
        if (const auto* label = dynamic_cast<const report::Label*>(&p)) {
            text.text = label->text();
            text.autoSize = label->autoSize();
        } else if (const auto* system = dynamic_cast<const report::SystemData*>(&p)) {
            text.what = system->kind() == report::SystemData::Kind::PageNumber ? TextDesign::What::PageNumber
                                                                               : TextDesign::What::IssueTime;
            text.autoSize = system->autoSize();
        } else if (const auto* data = dynamic_cast<const report::DataText*>(&p)) {
            text.what = TextDesign::What::Field;
            // Field names are matched upper-case; a field with no such column keeps -1, and draw
            // prints nothing for it.
            text.column = columnOf.value(data->field().toUpper(), -1);
            const QString& mask = data->mask().pattern();
            if (!mask.isEmpty()) {
                // Decimals are the characters after the first point: for the mask "#,##0.00" the
                // point is at 5 of 8, so 8 - 5 - 1 = 2 decimals, and the comma makes it grouped; a
                // mask without a point gives 0 decimals.
                const qsizetype point = mask.indexOf(QLatin1Char('.'));
                text.decimals = point < 0 ? 0 : int(mask.size() - point - 1);
                text.grouped = mask.contains(QLatin1Char(','));
            }
        } else {
            continue;
        }
        design.texts.push_back(text);
    }
    return design;
}

} // namespace

// Margins and page height come in millimetres and are converted to report units, so the layout
// arithmetic in render uses one unit throughout.
PageDesign pageDesign(report::Report& r, RawDatabase& raw, const char* sql)
{
    const QHash<QString, int> columnOf = raw.columnIndexes(sql);

    PageDesign d;
    d.orientation = r.orientation();
    d.unitsPerInch = r.unitsPerInch();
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

HandDrawn::HandDrawn(RawDatabase& raw, const PageDesign& design, const char* sql, qint64 key)
    : m_raw(raw), m_design(design), m_sql(sql), m_key(key)
{
}

int HandDrawn::toPdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), m_design.orientation, QMarginsF()));
    return render(writer, &writer, 0);
}

// Renders at most one page; the image is cleared to white first because render paints only bands
// and texts.
int HandDrawn::firstPage(QImage& image)
{
    image.fill(Qt::white);
    return render(image, nullptr, 1);
}

// An A4 page at 96 pixels per inch: portrait 210 x 297 mm gives qRound(793.7) = 794 by
// qRound(1122.5) = 1123 pixels; landscape swaps the two sizes.
QImage HandDrawn::screenPage(const PageDesign& design)
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const QSizeF mm = design.orientation == QPageLayout::Landscape ? a4.transposed() : a4;
    return QImage(qRound(mm.width() / 25.4 * 96), qRound(mm.height() / 25.4 * 96), QImage::Format_RGB32);
}

int HandDrawn::render(QPaintDevice& device, QPagedPaintDevice* paged, int maxPages)
{
    // The logo is read again on each render; with no row, or a value that is not a blob, m_picture
    // stays null and draw skips the image.
    sqlite3_stmt* logo = m_raw.prepare("SELECT LOGOTIPO FROM QORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1");
    m_picture = QImage();
    if (sqlite3_step(logo) == SQLITE_ROW && sqlite3_column_type(logo, 0) == SQLITE_BLOB)
        m_picture.loadFromData(static_cast<const uchar*>(sqlite3_column_blob(logo, 0)),
                               sqlite3_column_bytes(logo, 0));
    m_raw.finalize(logo);

    const report::FormatSettings& settings = report::FormatSettings::current();
    m_issued = QDateTime::currentDateTime().toString(settings.shortDateFormat + QLatin1Char(' ') +
                                                     settings.longTimeFormat);
    // Converts report units to device pixels: a 96 dpi device with 96 units per inch gives a scale
    // of 1.
    m_scale = device.logicalDpiY() / m_design.unitsPerInch;
    // Metrics are measured against this render's device, so those of an earlier render are
    // dropped; the font pointer is reset for the same reason.
    m_metrics.clear();
    m_font = nullptr;
    QPainter painter(&device);
    m_painter = &painter;
    m_device = &device;

    sqlite3_stmt* rows = m_raw.prepare(m_sql);
    // A negative key leaves the statement's parameter unbound.
    if (m_key >= 0)
        sqlite3_bind_int64(rows, 1, m_key);
    const qreal left = m_design.margins.left();
    const qreal pageBottom = m_design.pageHeight - m_design.margins.bottom();
    const qreal footerTop = pageBottom - m_design.footer.height;
    int page = 0;
    qreal cursor = 0;
    // Opens a page: a new physical page only from the second page on and only on a paged device,
    // then the header and column header from the top margin, leaving cursor at the first detail
    // line.
    auto startPage = [&] {
        if (page++ > 0 && paged)
            paged->newPage();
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
        // A page ends when the next detail row would cross into the footer, but only once a row
        // has been drawn below the column header. Because of that second test, a row taller than
        // the free space is still drawn, so pages are not opened without end. With footerTop 1000,
        // cursor 990 and a detail height of 20, 1010 > 1000 breaks the page.
        if (cursor + m_design.detail.height > footerTop + 1e-6 && cursor > bodyTop + 1e-6) {
            draw(m_design.footer, left, footerTop, page, rows);
            // A maxPages of 0 never equals a page number, since pages start at 1, so toPdf draws
            // every row; firstPage stops after its first footer.
            if (page == maxPages)
                break;
            startPage();
        }
        draw(m_design.detail, left, cursor, page, rows);
        cursor += m_design.detail.height;
        rc = sqlite3_step(rows);
    }
    // The closing footer is drawn only when the rows ran out; after a stop at maxPages that page
    // already has its footer, and with no rows at all no page was opened.
    if (page > 0 && rc != SQLITE_ROW)
        draw(m_design.footer, left, footerTop, page, rows);
    m_raw.finalize(rows);
    painter.end();
    return page;
}

// Formats a field by its type: dates show only their date in the short date format and integers
// show as plain digits. Doubles take the mask's decimals in the Brazil locale, or else 2 decimals,
// and anything else shows its string form.
QString HandDrawn::fieldText(sqlite3_stmt* rows, const TextDesign& text)
{
    const QVariant value = RawDatabase::column(rows, text.column);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(report::FormatSettings::current().shortDateFormat);
    if (value.typeId() == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    if (text.decimals >= 0 &&
        (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)) {
        // As the user's settings write numbers: 1.234,500.
        static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        // With 1234.5 and 3 decimals this gives "1.234,500"; without grouping the separator is
        // removed, giving "1234,500".
        QString shown = brazil.toString(value.toDouble(), 'f', text.decimals);
        if (!text.grouped)
            shown.remove(brazil.groupSeparator());
        return shown;
    }
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', 2);
    return value.toString();
}

void HandDrawn::draw(const BandDesign& band, qreal left, qreal top, int page, sqlite3_stmt* rows)
{
    QPainter& painter = *m_painter;
    const qreal s = m_scale;
    // The band's whole area in device pixels, used for its fill colour and its top edge line.
    const QRectF area(left * s, top * s, m_design.bandWidth * s, band.height * s);
    if (band.color.isValid())
        painter.fillRect(area, band.color);
    // The current font is forgotten at each band, so the band's first text sets the font on the
    // painter again.
    m_font = nullptr;
    if (!band.image.isNull() && !m_picture.isNull())
        painter.drawImage(QRectF((left + band.image.left()) * s, (top + band.image.top()) * s,
                                 band.image.width() * s, band.image.height() * s),
                          m_picture);
    // Each shape is drawn as a horizontal line through the middle of its box, one pixel thick at
    // 96 dpi and proportionally thicker at higher resolutions.
    for (const QRectF& line : band.lines) {
        painter.setPen(QPen(Qt::black, m_device->logicalDpiY() / 96.0));
        const qreal y = (top + line.center().y()) * s;
        painter.drawLine(QPointF((left + line.left()) * s, y), QPointF((left + line.right()) * s, y));
    }
    if (band.topEdge) {
        painter.setPen(QPen(Qt::black, m_device->logicalDpiY() / 96.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(area.topLeft(), area.topRight());
    }
    painter.setPen(Qt::black);
    for (const TextDesign& t : band.texts) {
        QString text;
        switch (t.what) {
        case TextDesign::What::Fixed:
            text = t.text;
            break;
        case TextDesign::What::IssueTime:
            text = m_issued;
            break;
        case TextDesign::What::PageNumber:
            text = QString::number(page);
            break;
        case TextDesign::What::Field:
            // A field without a column, or one whose value formats to an empty string, is skipped
            // below.
            text = t.column >= 0 ? fieldText(rows, t) : QString();
            break;
        }
        if (text.isEmpty())
            continue;
        // As a careful hand-written report does: each font's metrics taken once, a font set only
        // when it changes.
        if (m_font != &t.font) {
            painter.setFont(t.font);
            m_font = &t.font;
        }
        // Metrics are cached by TextDesign address, which stays stable because m_design does not
        // change during a render.
        auto known = m_metrics.find(&t);
        if (known == m_metrics.end())
            known = m_metrics.emplace(&t, QFontMetricsF(t.font, m_device)).first;
        const QFontMetricsF& metrics = known->second;
        const qreal width = metrics.horizontalAdvance(text);
        qreal boxLeft = t.box.left() * s;
        // An auto-sized text's box is exactly as wide as its text, so for unwrapped text its
        // alignment shifts nothing.
        const qreal boxWidth = t.autoSize ? width : t.box.width() * s;
        if (t.rightToBand)
            boxLeft = (m_design.bandWidth - t.box.width()) * s;
        const qreal boxTop = (top + t.box.top()) * s;
        // Qt lays out wrapping text in a box as tall as the band, aligned to its top.
        if (t.wrap) {
            painter.drawText(QRectF(left * s + boxLeft, boxTop, boxWidth, band.height * s),
                             int(t.alignment | Qt::AlignTop) | Qt::TextWordWrap, text);
            continue;
        }
        qreal x = (left * s) + boxLeft;
        // Right-aligned and centred texts are shifted within their box: with a box 100 wide and a
        // text 40 wide, by 60 or by 30.
        if (t.alignment & Qt::AlignRight)
            x += boxWidth - width;
        else if (t.alignment & Qt::AlignHCenter)
            x += (boxWidth - width) / 2;
        // The point given is the baseline, so the box top is moved down by the font's ascent.
        painter.drawText(QPointF(x, boxTop + metrics.ascent()), text);
    }
}

// Builds the listing from the screen's grid under the screen's title and lets the report engine
// write it; returns its page count.
int renderListing(TF_Transferencia_Material_Almoxarifado& screen, const QString& path)
{
    TF_Listagem listagem;
    listagem.CriaRelatorio(screen.DBGrid1);
    listagem.setTitulo(QStringLiteral("Listagem ") + screen.windowTitle());
    return listagem.relatorio().renderToPdf(path);
}

// Builds the listing exactly as renderListing does, so the hand-drawn copy reads the same design
// that the engine prints.
PageDesign listingDesign(TF_Transferencia_Material_Almoxarifado& screen, RawDatabase& raw)
{
    TF_Listagem listagem;
    listagem.CriaRelatorio(screen.DBGrid1);
    listagem.setTitulo(QStringLiteral("Listagem ") + screen.windowTitle());
    return pageDesign(listagem.relatorio(), raw, RawTransferList);
}

// m_handDrawn holds a reference to m_design, which the body fills in after construction; drawn()
// relies on that having happened.
ListingToPdf::ListingToPdf(Context& context, const QString& folder)
    : m_raw(context.serve(folder, EveryStatus)), m_handDrawn(m_raw, m_design, RawTransferList)
{
    m_list.tickEveryStatus();
    m_design = listingDesign(m_list.screen(), m_raw);
    m_path = m_dir.filePath(QStringLiteral("listing.pdf"));
    m_rawPath = m_dir.filePath(QStringLiteral("raw.pdf"));
}

} // namespace bench
