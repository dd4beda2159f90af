#pragma once

#include "platform/report/PageView.h"
#include "platform/report/PreviewPages.h"

#include <QDialog>

#include <exception>

class QAction;
class QLabel;
class QPaintDevice;

namespace report {

class Report;

// The print preview of a report: maximised, the page zoomed to fit, with commands to print, to
// save as PDF and, for a report with a sheet layout, to export its rows to a spreadsheet. A failure
// while drawing, printing, saving or exporting closes the window and is thrown again by
// showPreview (or rethrowFailure), so that it reaches the caller's error handling instead of
// crossing the event loop.
//
// The first page shows as soon as it is drawn; the others are drawn when they are turned to
// (PreviewPages), and the number of pages shows once the last one has been reached. Printing and
// saving count the pages first, ask before a large output, and show their progress with
// "Cancelar" once they have run for a moment.
class PreviewWindow final : public QDialog
{
    Q_OBJECT

public:
    PreviewWindow(Report& report, const QString& caption, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Draws the first page now; throws what the report threw.
    void updatePages();
    // The number of pages, laying the report out to its end when that is not known yet.
    int pageCount();
    PageView* previewWidget() const { return m_view; }
    // The page shown (0: none); turns to a page, to the last one. Beyond the last page shows the
    // last one.
    int currentPage() const { return m_current; }
    void showPage(int number);
    void showLastPage();
    const PreviewPages& pages() const { return m_pages; }
    // What the window says about the page shown: "Página 3 de 12".
    QString pageText() const;

    // The commands of the tool bar: print asks for a printer first, save asks for a file name.
    void printWithDialog();
    void saveWithDialog();
    void exportWithDialog();
    // The export command; null for a report without a sheet layout.
    QAction* exportAction() const { return m_exportAction; }
    static const QString ExportCommand;
    // Writes the report to a PDF file without asking; throws ReportError.
    void saveAsPdf(const QString& path);
    // Writes the report to a PDF file as the save command does once the file is chosen: counts
    // the pages, asks before a large output, shows the progress; false when nothing was written
    // because the user said no or cancelled. Throws ReportError.
    bool saveAsPdfAsking(const QString& path);

    void rethrowFailure();

    // Outputs of this many pages or more are confirmed before printing or saving (1,000).
    static void setLargeOutputPages(int pages);
    static int largeOutputPages();
    // Milliseconds a long task runs before its progress bar shows (500); tests show it at once.
    static void setProgressDelay(int milliseconds);

private:
    void fail(std::exception_ptr failure);
    void showPicture(int number, std::shared_ptr<const QPicture> picture);
    // Asks before an output of many pages; `verb` says what is done ("imprimir").
    bool confirmLarge(int pages, const QString& verb);

    Report& m_report;
    PreviewPages m_pages;
    PageView* m_view;
    QLabel* m_pageLabel;
    int m_current = 0;
    QAction* m_exportAction = nullptr;
    std::exception_ptr m_failure;
};

// Shows the preview modally and returns when it closes.
void showPreview(Report& report, const QString& caption, QWidget* parent = nullptr);

} // namespace report
