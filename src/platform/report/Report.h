#pragma once

#include "platform/report/Band.h"
#include "platform/report/SheetLayout.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;

namespace report {

class DataSource;

// A banded report: page header (every page, the first too), column header (under the page header
// on every page), detail (once per row of the data source), summary (after the last row) and page
// footer (at the bottom of every page, the last too). A band that does not fit above the footer
// moves to a new page. One drawing path serves the preview, the printer, PDF files and images.
//
// Geometry: the page size and margins are in millimetres; every position, width and height of a
// band or printable is in the report's unit, from the band's top-left corner, which lies on the
// left margin. A report without rows produces no page unless printIfEmpty is set, in which case it
// produces one page with its frame (headers, summary and footer).
class Report final
{
public:
    enum class Unit
    {
        Millimetre,
        Pixel // 1/96 inch, a screen pixel at 100 % zoom
    };
    // Called once at the start of each rendering; clearing `print` produces nothing.
    using BeforePrint = std::function<void(Report& report, bool& print)>;
    // Told the number of pages done after each page of a long task; returning false stops it.
    using Progress = std::function<bool(int pages)>;
    // What a task stopped by its progress returns instead of a number of pages.
    static constexpr int Stopped = -1;

    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QPageSize& pageSize() const { return m_pageSize; }
    void setPageSize(const QPageSize& size) { m_pageSize = size; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    const QMarginsF& margins() const { return m_margins; }
    void setMargins(const QMarginsF& millimetres) { m_margins = millimetres; }
    Unit unit() const { return m_unit; }
    void setUnit(Unit unit) { m_unit = unit; }
    // The font of every band and printable without its own; Arial 10 pt by default.
    const QFont& font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    bool printIfEmpty() const { return m_printIfEmpty; }
    void setPrintIfEmpty(bool print) { m_printIfEmpty = print; }
    // Not owned. No data source means no rows.
    DataSource* dataSource() const { return m_dataSource; }
    void setDataSource(DataSource* source) { m_dataSource = source; }
    // The date and time printed as the issue time; when invalid (the default) each rendering takes
    // the current time.
    const QDateTime& issueDateTime() const { return m_issueDateTime; }
    void setIssueDateTime(const QDateTime& when) { m_issueDateTime = when; }

    Band& pageHeader() { return *m_pageHeader; }
    Band& columnHeader() { return *m_columnHeader; }
    Band& detail() { return *m_detail; }
    Band& summary() { return *m_summary; }
    Band& pageFooter() { return *m_pageFooter; }
    const Band& band(Band::Kind kind) const;
    Band& band(Band::Kind kind);

    void setBeforePrint(BeforePrint handler) { m_beforePrint = std::move(handler); }

    // The report's rows as a spreadsheet: filled by the reports that offer the export.
    SheetLayout& sheet() { return m_sheet; }
    const SheetLayout& sheet() const { return m_sheet; }

    qreal unitsPerInch() const { return m_unit == Unit::Millimetre ? 25.4 : 96.0; }
    qreal fromMillimetres(qreal millimetres) const { return millimetres * unitsPerInch() / 25.4; }
    qreal toMillimetres(qreal units) const { return units * 25.4 / unitsPerInch(); }
    // The page in millimetres, turned by the orientation.
    QSizeF pageSizeMillimetres() const;
    // The width between the margins, in report units: the width of every band.
    qreal bandWidth() const;

    // Draws the report on any paged device, setting its page size and orientation; returns the
    // number of pages (0: nothing was drawn and the device was not opened), or Stopped.
    int render(QPagedPaintDevice* device, const Progress& progress = {});
    // Writes a PDF file; with no page to print no file is written. The file is written beside its
    // target under a temporary name and takes the target's name only when whole: a stopped or
    // failed rendering leaves no file and an existing file as it was. Throws ReportError when the
    // file cannot be written.
    int renderToPdf(const QString& path, const Progress& progress = {});
    // A stopped print job is aborted.
    int print(QPrinter* printer, const Progress& progress = {});
    // One page as an image at the given resolution, through the same drawing code; a null image
    // when the report has no such page.
    QImage renderPage(int pageNumber, int dotsPerInch);
    // The number of pages, found by laying the report out without drawing (at the resolution of
    // the PDF files, or of the device given); Stopped when the progress stopped it.
    int pageCount();
    int pageCount(const QPaintDevice* device, const Progress& progress = {});
    // Sets a paged device up for this report: its page size and orientation, no margins.
    void setUpDevice(QPagedPaintDevice* device) const;
    // Before a rendering driven page by page (Renderer::start): runs the report's before-print
    // handler and, when a printable shows the page count, counts the pages. Returns the page count
    // to give the renderer (0 when none is shown), or -1 when the report is not to print.
    int beginRendering(const QPaintDevice* device);

private:
    friend class Renderer;

    bool needsPageCount() const;
    // Lays out without drawing, leaving the bands as they were.
    int measurePages(const QPaintDevice* device, const Progress& progress = {});
    bool runBeforePrint();

    QPageSize m_pageSize;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins;
    Unit m_unit = Unit::Millimetre;
    QFont m_font;
    QString m_title;
    bool m_printIfEmpty = false;
    DataSource* m_dataSource = nullptr;
    QDateTime m_issueDateTime;
    BeforePrint m_beforePrint;
    SheetLayout m_sheet;
    std::unique_ptr<Band> m_pageHeader;
    std::unique_ptr<Band> m_columnHeader;
    std::unique_ptr<Band> m_detail;
    std::unique_ptr<Band> m_summary;
    std::unique_ptr<Band> m_pageFooter;
};

} // namespace report
