#pragma once

// The reference side of the report scenarios: a report drawn by hand. Its page design (band
// heights, the boxes, fonts and alignment of the texts) is copied from the report as it is built,
// the way a hand-written report would copy the design; reading rows, formatting values, laying
// pages out and drawing it does on its own, straight on SQLite and QPainter.

#include "ListScreen.h"
#include "RawDatabase.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QTemporaryDir>

#include <unordered_map>
#include <vector>

class QPaintDevice;
class QPagedPaintDevice;
class QPainter;
class TF_Transferencia_Material_Almoxarifado;
struct sqlite3_stmt;

namespace report {
class Report;
}

namespace bench {

class Context;

// One text of the design: a fixed label, the issue time, the page number or a field of the row.
struct TextDesign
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
    // A number shown through a mask: its decimals, and whether thousands are grouped.
    int decimals = -1;
    bool grouped = false;
};

struct BandDesign
{
    qreal height = 0;
    QColor color;
    bool topEdge = false;
    std::vector<TextDesign> texts;
    std::vector<QRectF> lines;
    QRectF image;
};

// A report's design in its own units, read from the built report.
struct PageDesign
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    qreal unitsPerInch = 96;
    QMarginsF margins;
    qreal bandWidth = 0;
    qreal pageHeight = 0;
    BandDesign header, columns, detail, footer;
};

// The design of a built report whose fields are the columns of the raw statement `sql`.
PageDesign pageDesign(report::Report& report, RawDatabase& raw, const char* sql);

// "&Imprime" of the list screen: its listing rendered to a PDF file; the pages.
int renderListing(TF_Transferencia_Material_Almoxarifado& screen, const QString& path);
// The design of that listing, its fields the columns of RawTransferList.
PageDesign listingDesign(TF_Transferencia_Material_Almoxarifado& screen, RawDatabase& raw);

// Draws a report by hand: the rows of a raw statement (its parameter ?1 bound to `key` when that
// is not negative), the same strings at the same places.
class HandDrawn final
{
public:
    HandDrawn(RawDatabase& raw, const PageDesign& design, const char* sql, qint64 key = -1);

    // Every page to a PDF file; the pages.
    int toPdf(const QString& path);
    // The first page on an image as large as the page on a screen (screenPage).
    int firstPage(QImage& image);
    static QImage screenPage(const PageDesign& design);

private:
    int render(QPaintDevice& device, QPagedPaintDevice* paged, int maxPages);
    QString fieldText(sqlite3_stmt* rows, const TextDesign& text);
    void draw(const BandDesign& band, qreal left, qreal top, int page, sqlite3_stmt* rows);

    RawDatabase& m_raw;
    const PageDesign& m_design;
    const char* m_sql;
    qint64 m_key;
    QImage m_picture;
    QString m_issued;
    qreal m_scale = 1;
    QPainter* m_painter = nullptr;
    const QPaintDevice* m_device = nullptr;
    std::unordered_map<const TextDesign*, QFontMetricsF> m_metrics;
    const QFont* m_font = nullptr;
};

// The listing of the list screen, every status ticked, on the demo database in `folder`, both
// ways: ours (renderListing) and drawn by hand, each to a PDF file of a temporary folder.
class ListingToPdf final
{
public:
    ListingToPdf(Context& context, const QString& folder);

    ListScreen& list() { return m_list; }
    // The pages written.
    int ours() { return renderListing(m_list.screen(), m_path); }
    int drawn() { return m_handDrawn.toPdf(m_rawPath); }

private:
    RawDatabase m_raw;
    ListScreen m_list;
    PageDesign m_design;
    HandDrawn m_handDrawn;
    QTemporaryDir m_dir;
    QString m_path;
    QString m_rawPath;
};

} // namespace bench
