// The long outputs: the print preview of the list's listing ("&Imprime" of the list screen) until
// its first page is on screen, on the 1,000,000-transfer list, and its peak memory against the
// 1,000-transfer list; the listing of 100,000 rows to a PDF file; the preview of the conference
// report of the transfer of 2,000 items until its first page is on screen.
//
// Each against the same rows read straight from SQLite and the same strings drawn at the same
// places straight with QPainter: one page on an image as large as an A4 page on the screen for the
// previews, every page on a QPdfWriter for the PDF. The hand-drawn side takes its page design (band
// heights, the boxes, fonts and alignment of the texts) from the report as it is built, the way a
// hand-written report would copy the design; reading rows, formatting values, laying pages out
// and drawing it does on its own.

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
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/Shape.h"
#include "platform/report/SystemData.h"
#include "platform/report/TextPrintable.h"
#include "platform/ui/ShowModal.h"
#include "transfer/TransferenciaSql.h"
#include "transfer/U_Imprime_Transferencia_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialog>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <unordered_map>
#include <vector>

#include <sqlite3.h>

namespace bench {

namespace {

constexpr int PdfRows = 100000;
// Pages turned in the preview whose memory is measured.
constexpr int PagesTurned = 20;

const QStringList ListStatuses = {QStringLiteral("P"), QStringLiteral("E")};

// The transfer's items as a programmer writing for SQLite alone would read them.
const char* const RawItems =
    "SELECT I.ID_ITEM_TRANSFERENCIA, I.ID_TRANSFERENCIA, I.CODIGO_MATERIAL, I.QUANTIDADE, "
    "I.CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE_DIGITADA, I.CODIGO_UNIDADE_DIGITADA, M.NOME AS NOME_MATERIAL, "
    "I.VALOR_UNITARIO, I.VALOR_TOTAL FROM QORTA_MAT.ITEM_TRANSFERENCIA I "
    "JOIN QORTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL WHERE I.ID_TRANSFERENCIA = ?1 "
    "ORDER BY CASE I.CODIGO_UNIDADE_DIGITADA WHEN 'CX' THEN '0' WHEN 'CT' THEN '1' WHEN 'UN' THEN '2' "
    "ELSE I.CODIGO_UNIDADE_DIGITADA END, M.NOME";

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
    bool wrap = false;
    // A number shown through a mask: its decimals, and whether thousands are grouped.
    int decimals = -1;
    bool grouped = false;
};

struct BandDesign
{
    qreal height = 0;
    QColor color;
    bool topEdge = false;
    std::vector<Text> texts;
    std::vector<QRectF> lines;
    QRectF image;
};

// A report's design in its own units, read from the built report.
struct Design
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    qreal unitsPerInch = 96;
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
            design.lines.push_back(box);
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
            const QString& mask = data->mask().pattern();
            if (!mask.isEmpty()) {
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

Design designOf(report::Report& r, RawDatabase& raw, const char* sql)
{
    QHash<QString, int> columnOf;
    sqlite3_stmt* statement = raw.prepare(sql);
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        columnOf.insert(QString::fromUtf8(sqlite3_column_name(statement, i)).toUpper(), i);
    raw.finalize(statement);

    Design d;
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

// Draws a report by hand: the rows of a raw statement, the same strings at the same places.
class HandDrawn final
{
public:
    HandDrawn(RawDatabase& raw, const Design& design, const char* sql, qint64 key = -1)
        : m_raw(raw), m_design(design), m_sql(sql), m_key(key)
    {
    }

    // Every page to a PDF file.
    int toPdf(const QString& path)
    {
        QPdfWriter writer(path);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), m_design.orientation, QMarginsF()));
        return render(writer, &writer, 0);
    }

    // The first page on an image as large as the page on a screen.
    int firstPage(QImage& image)
    {
        image.fill(Qt::white);
        return render(image, nullptr, 1);
    }

    static QImage screenPage(const Design& design)
    {
        const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
        const QSizeF mm = design.orientation == QPageLayout::Landscape ? a4.transposed() : a4;
        return QImage(qRound(mm.width() / 25.4 * 96), qRound(mm.height() / 25.4 * 96), QImage::Format_RGB32);
    }

private:
    int render(QPaintDevice& device, QPagedPaintDevice* paged, int maxPages)
    {
        sqlite3_stmt* logo = m_raw.prepare("SELECT LOGOTIPO FROM QORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1");
        m_picture = QImage();
        if (sqlite3_step(logo) == SQLITE_ROW && sqlite3_column_type(logo, 0) == SQLITE_BLOB)
            m_picture.loadFromData(static_cast<const uchar*>(sqlite3_column_blob(logo, 0)),
                                   sqlite3_column_bytes(logo, 0));
        m_raw.finalize(logo);

        const report::FormatSettings& settings = report::FormatSettings::current();
        m_issued = QDateTime::currentDateTime().toString(settings.shortDateFormat + QLatin1Char(' ') +
                                                         settings.longTimeFormat);
        m_scale = device.logicalDpiY() / m_design.unitsPerInch;
        m_metrics.clear();
        m_font = nullptr;
        QPainter painter(&device);
        m_painter = &painter;
        m_device = &device;

        sqlite3_stmt* rows = m_raw.prepare(m_sql);
        if (m_key >= 0)
            sqlite3_bind_int64(rows, 1, m_key);
        const qreal left = m_design.margins.left();
        const qreal pageBottom = m_design.pageHeight - m_design.margins.bottom();
        const qreal footerTop = pageBottom - m_design.footer.height;
        int page = 0;
        qreal cursor = 0;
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
            if (cursor + m_design.detail.height > footerTop + 1e-6 && cursor > bodyTop + 1e-6) {
                draw(m_design.footer, left, footerTop, page, rows);
                if (page == maxPages)
                    break;
                startPage();
            }
            draw(m_design.detail, left, cursor, page, rows);
            cursor += m_design.detail.height;
            rc = sqlite3_step(rows);
        }
        if (page > 0 && rc != SQLITE_ROW)
            draw(m_design.footer, left, footerTop, page, rows);
        m_raw.finalize(rows);
        painter.end();
        return page;
    }

    QString fieldText(sqlite3_stmt* rows, const Text& text)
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
            QString shown = brazil.toString(value.toDouble(), 'f', text.decimals);
            if (!text.grouped)
                shown.remove(brazil.groupSeparator());
            return shown;
        }
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'f', 2);
        return value.toString();
    }

    void draw(const BandDesign& band, qreal left, qreal top, int page, sqlite3_stmt* rows)
    {
        QPainter& painter = *m_painter;
        const qreal s = m_scale;
        const QRectF area(left * s, top * s, m_design.bandWidth * s, band.height * s);
        if (band.color.isValid())
            painter.fillRect(area, band.color);
        m_font = nullptr;
        if (!band.image.isNull() && !m_picture.isNull())
            painter.drawImage(QRectF((left + band.image.left()) * s, (top + band.image.top()) * s,
                                     band.image.width() * s, band.image.height() * s),
                              m_picture);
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
            // As a careful hand-written report does: each font's metrics taken once, a font set only
            // when it changes.
            if (m_font != &t.font) {
                painter.setFont(t.font);
                m_font = &t.font;
            }
            auto known = m_metrics.find(&t);
            if (known == m_metrics.end())
                known = m_metrics.emplace(&t, QFontMetricsF(t.font, m_device)).first;
            const QFontMetricsF& metrics = known->second;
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
    const char* m_sql;
    qint64 m_key;
    QImage m_picture;
    QString m_issued;
    qreal m_scale = 1;
    QPainter* m_painter = nullptr;
    const QPaintDevice* m_device = nullptr;
    std::unordered_map<const Text*, QFontMetricsF> m_metrics;
    const QFont* m_font = nullptr;
};

// Runs `show` and, once the preview it opens is on screen with its first page painted, `then`
// with it; returns the nanoseconds from the call to the painted page.
qint64 untilFirstPage(const std::function<void()>& show,
                      const std::function<void(report::PreviewWindow&)>& then = {})
{
    QElapsedTimer clock;
    qint64 nanoseconds = -1;
    ui::onNextModal([&](QDialog* dialog) {
        auto* preview = qobject_cast<report::PreviewWindow*>(dialog);
        if (preview && preview->currentPage() == 1) {
            preview->repaint();
            nanoseconds = clock.nsecsElapsed();
            if (then)
                then(*preview);
        }
        dialog->done(QDialog::Rejected);
    });
    clock.start();
    show();
    if (ui::pendingModalActions() > 0) {
        ui::clearModalActions();
        fail(QStringLiteral("no preview was shown"));
    }
    if (nanoseconds < 0)
        fail(QStringLiteral("the preview did not show its first page"));
    return nanoseconds;
}

// "&Imprime" of the list: its listing's preview.
void printList(ListScreen& list)
{
    auto* print = list->findChild<QAbstractButton*>(QStringLiteral("B_Print"));
    if (!print)
        fail(QStringLiteral("the list has no print button"));
    print->click();
}

Design listingDesign(ListScreen& list, RawDatabase& raw)
{
    TF_Listagem listagem;
    listagem.CriaRelatorio(list->DBGrid1);
    listagem.setTitulo(QStringLiteral("Listagem ") + list->windowTitle());
    return designOf(listagem.relatorio(), raw, RawTransferList);
}

QString megabytes(long kilobytes)
{
    return QString::number(kilobytes / 1024.0, 'f', 0) + QStringLiteral(" MB");
}

QString milliseconds(qint64 nanoseconds)
{
    return QString::number(nanoseconds / 1e6, 'f', nanoseconds < 10000000 ? 2 : 0) + QStringLiteral(" ms");
}

// The medians of each side's own times, for the result line.
struct Times
{
    std::vector<qint64> ours, reference;
    static qint64 median(std::vector<qint64> v)
    {
        if (v.empty())
            return 0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
    QString text() const
    {
        return QStringLiteral("ours %1, raw %2")
            .arg(milliseconds(median(ours)), milliseconds(median(reference)));
    }
};

} // namespace

long previewPeakChild(const QString& folder)
{
    HostSession host;
    host.use(folder);
    ListScreen list;
    int turned = 0;
    untilFirstPage([&] { printList(list); },
                   [&](report::PreviewWindow& preview) {
                       for (int i = 0; i < PagesTurned; ++i)
                           preview.showPage(preview.currentPage() + 1);
                       preview.repaint();
                       turned = preview.currentPage();
                   });
    if (turned < 2)
        return -1;
    return peakResidentKilobytes();
}

Outcome listingPreviewFirstPage(Context& context)
{
    const QString folder = context.bigList();
    context.host().use(folder);
    RawDatabase raw(folder);
    raw.setStatusFilter(ListStatuses);
    ListScreen list;
    const Design design = listingDesign(list, raw);
    HandDrawn handDrawn(raw, design, RawTransferList);
    QImage page = HandDrawn::screenPage(design);
    Times times;
    const double r = ratio(
        context.quickRuns(),
        [&] {
            const qint64 t = untilFirstPage([&] { printList(list); });
            times.ours.push_back(t);
            return t;
        },
        [&] {
            const qint64 t = timed([&] {
                if (handDrawn.firstPage(page) != 1)
                    fail(QStringLiteral("the hand-drawn listing has no page"));
            });
            times.reference.push_back(t);
            return t;
        });
    return {r, QStringLiteral("the big list; first page on screen: %1").arg(times.text())};
}

Outcome listingPreviewMemory(Context& context)
{
    const long small =
        childNumber({QStringLiteral("--child"), QStringLiteral("preview"), context.smallList()});
    const long large = childNumber({QStringLiteral("--child"), QStringLiteral("preview"), context.bigList()});
    if (small <= 0 || large <= 0)
        fail(QStringLiteral("the memory measurement failed"));
    return {double(large) / double(small),
            QStringLiteral(
                "peak memory of the preview paged %1 pages on: %2 for the big list, %3 for 1,000 transfers")
                .arg(PagesTurned)
                .arg(megabytes(large), megabytes(small))};
}

Outcome listingPdf100k(Context& context)
{
    const QString folder = context.listing(PdfRows);
    context.host().use(folder);
    RawDatabase raw(folder);
    raw.setStatusFilter(EveryStatus);
    ListScreen list;
    list.tickEveryStatus();
    const Design design = listingDesign(list, raw);
    HandDrawn handDrawn(raw, design, RawTransferList);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));
    const QString rawPath = dir.filePath(QStringLiteral("raw.pdf"));
    int enginePages = 0;
    int rawPages = 0;
    Times times;
    const double r = ratio(
        std::min(context.runs(), 3),
        [&] {
            const qint64 t = timed([&] {
                TF_Listagem listagem;
                listagem.CriaRelatorio(list->DBGrid1);
                listagem.setTitulo(QStringLiteral("Listagem ") + list->windowTitle());
                enginePages = listagem.relatorio().renderToPdf(path);
            });
            times.ours.push_back(t);
            return t;
        },
        [&] {
            const qint64 t = timed([&] { rawPages = handDrawn.toPdf(rawPath); });
            times.reference.push_back(t);
            return t;
        });
    if (enginePages != rawPages || enginePages <= 0)
        fail(QStringLiteral("%1 pages from the listing, %2 drawn by hand").arg(enginePages).arg(rawPages));
    return {r, QStringLiteral("%1 rows, %2 pages; %3").arg(PdfRows).arg(enginePages).arg(times.text())};
}

Outcome conferencePreview(Context& context)
{
    const QString folder = context.items();
    context.host().use(folder);
    RawDatabase raw(folder);
    raw.setStatusFilter(ListStatuses);
    ListScreen list;
    db::Query& header = *list->Q_Transferencia;
    if (!header.locate(QStringLiteral("ID_TRANSFERENCIA"), Context::ItemTransfer))
        fail(QStringLiteral("transfer %1 is not in the list").arg(Context::ItemTransfer));
    // The items as the transfer editor holds them.
    db::Query items;
    items.setDatabaseName(QStringLiteral("Data_Base"));
    items.setSql(TransferenciaSql::Q_Item_Transferencia());
    items.paramByName(QStringLiteral("ID_TRANSFERENCIA")).setAsFloat(Context::ItemTransfer);
    items.open();

    auto preview = [&] {
        TF_Imprime_Transferencia_Almoxarifado relatorio(items, header);
        relatorio.setTitulo(QStringLiteral("Transferência : %1").arg(Context::ItemTransfer));
        relatorio.Preview();
    };
    Design design;
    {
        TF_Imprime_Transferencia_Almoxarifado relatorio(items, header);
        design = designOf(relatorio.relatorio(), raw, RawItems);
    }
    HandDrawn handDrawn(raw, design, RawItems, Context::ItemTransfer);
    QImage page = HandDrawn::screenPage(design);
    Times times;
    const double r = ratio(
        context.quickRuns(),
        [&] {
            const qint64 t = untilFirstPage(preview);
            times.ours.push_back(t);
            return t;
        },
        [&] {
            const qint64 t = timed([&] {
                if (handDrawn.firstPage(page) != 1)
                    fail(QStringLiteral("the hand-drawn report has no page"));
            });
            times.reference.push_back(t);
            return t;
        });
    return {r,
            QStringLiteral("%1 items; first page on screen: %2").arg(Context::ItemCount).arg(times.text())};
}

} // namespace bench
