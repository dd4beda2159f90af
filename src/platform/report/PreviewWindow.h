#pragma once

#include <QDialog>
#include <QPrinter>

#include <exception>

class QAction;
class QPrintPreviewWidget;

namespace report {

class Report;

// The print preview of a report: maximised, the page zoomed to fit, with commands to print, to
// save as PDF and, for a report with a sheet layout, to export its rows to a spreadsheet. A failure
// while drawing, printing, saving or exporting closes the window and is thrown again by
// showPreview (or rethrowFailure), so that it reaches the caller's error handling instead of
// crossing the event loop.
class PreviewWindow final : public QDialog
{
    Q_OBJECT

public:
    PreviewWindow(Report& report, const QString& caption, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Draws the pages for the preview now; throws what the report threw.
    void updatePages();
    int pageCount() const;
    QPrintPreviewWidget* previewWidget() const { return preview_; }

    // The commands of the tool bar: print asks for a printer first, save asks for a file name.
    void printWithDialog();
    void saveWithDialog();
    void exportWithDialog();
    // The export command; null for a report without a sheet layout.
    QAction* exportAction() const { return exportAction_; }
    static const QString ExportCommand;
    // Writes the report to a PDF file without asking; throws ReportError.
    void saveAsPdf(const QString& path);

    void rethrowFailure();

private:
    void paintPages(QPrinter* printer);
    void fail(std::exception_ptr failure);

    Report& report_;
    QPrinter printer_;
    QPrintPreviewWidget* preview_;
    QAction* exportAction_ = nullptr;
    std::exception_ptr failure_;
};

// Shows the preview modally and returns when it closes.
void showPreview(Report& report, const QString& caption, QWidget* parent = nullptr);

} // namespace report
