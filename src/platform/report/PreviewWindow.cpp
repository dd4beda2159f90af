#include "platform/report/PreviewWindow.h"

#include "platform/report/Report.h"
#include "platform/report/SheetExportDialog.h"
#include "platform/ui/ShowModal.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

const QString PreviewWindow::ExportCommand = QStringLiteral("Exportar &planilha...");

PreviewWindow::PreviewWindow(Report& report, const QString& caption, QWidget* parent)
    : QDialog(parent), report_(report), printer_(QPrinter::HighResolution),
      preview_(new QPrintPreviewWidget(&printer_, this))
{
    setWindowTitle(caption);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Where no window manager maximises a window, it keeps the size it is given: the screen's
    // work area, which a window manager's maximising keeps as well.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);

    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto addAction = [this, toolBar](const QString& text, const QKeySequence& shortcut, auto handler) {
        QAction* action = toolBar->addAction(text);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    addAction(QStringLiteral("&Imprimir"), QKeySequence::Print, &PreviewWindow::printWithDialog);
    addAction(QStringLiteral("&Salvar como PDF"), QKeySequence::Save, &PreviewWindow::saveWithDialog);
    if (!report_.sheet().isEmpty())
        exportAction_ =
            addAction(ExportCommand, QKeySequence(Qt::CTRL | Qt::Key_E), &PreviewWindow::exportWithDialog);
    toolBar->addSeparator();
    addAction(QStringLiteral("Ajustar à pá&gina"), QKeySequence(),
              [this] { preview_->setZoomMode(QPrintPreviewWidget::FitInView); });
    addAction(QStringLiteral("Ajustar à &largura"), QKeySequence(),
              [this] { preview_->setZoomMode(QPrintPreviewWidget::FitToWidth); });
    addAction(QStringLiteral("&Aumentar"), QKeySequence::ZoomIn, [this] { preview_->zoomIn(); });
    addAction(QStringLiteral("&Diminuir"), QKeySequence::ZoomOut, [this] { preview_->zoomOut(); });
    toolBar->addSeparator();
    addAction(QStringLiteral("P&rimeira"), QKeySequence(Qt::CTRL | Qt::Key_Home),
              [this] { preview_->setCurrentPage(1); });
    addAction(QStringLiteral("A&nterior"), QKeySequence(Qt::Key_PageUp),
              [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    addAction(QStringLiteral("Pró&xima"), QKeySequence(Qt::Key_PageDown),
              [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    addAction(QStringLiteral("Úl&tima"), QKeySequence(Qt::CTRL | Qt::Key_End),
              [this] { preview_->setCurrentPage(preview_->pageCount()); });
    toolBar->addSeparator();
    addAction(QStringLiteral("&Fechar"), QKeySequence(), &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(preview_, 1);

    preview_->setZoomMode(QPrintPreviewWidget::FitInView);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &PreviewWindow::paintPages);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::paintPages(QPrinter* printer)
{
    try {
        report_.render(printer);
    } catch (...) {
        fail(std::current_exception());
    }
}

void PreviewWindow::fail(std::exception_ptr failure)
{
    if (!failure_)
        failure_ = failure;
    reject();
}

void PreviewWindow::rethrowFailure()
{
    if (failure_) {
        std::exception_ptr failure = failure_;
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
}

void PreviewWindow::updatePages()
{
    preview_->updatePreview();
    rethrowFailure();
}

int PreviewWindow::pageCount() const
{
    return preview_->pageCount();
}

void PreviewWindow::printWithDialog()
{
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(report_.title());
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            report_.print(&printer);
    } catch (...) {
        fail(std::current_exception());
    }
}

void PreviewWindow::saveWithDialog()
{
    try {
        QFileDialog dialog(this, QStringLiteral("Salvar como PDF"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        // The suffix is added before the dialog looks for a file to replace, so the question is
        // asked about the file that will be written.
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        if (ui::showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        QString path = dialog.selectedFiles().constFirst();
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QLatin1String(".pdf");
        saveAsPdf(path);
    } catch (...) {
        fail(std::current_exception());
    }
}

void PreviewWindow::exportWithDialog()
{
    try {
        SheetExportDialog(report_, this).run();
    } catch (...) {
        fail(std::current_exception());
    }
}

void PreviewWindow::saveAsPdf(const QString& path)
{
    report_.renderToPdf(path);
}

void showPreview(Report& report, const QString& caption, QWidget* parent)
{
    PreviewWindow window(report, caption, parent);
    window.updatePages();
    window.exec();
    window.rethrowFailure();
}

} // namespace report
