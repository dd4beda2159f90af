/*
 * Runs the report preview dialog: a toolbar over a PageView, paging through PreviewPages, and
 * commands to print, save as PDF and export a sheet. Long work reports to a LongTask, which shows
 * a cancellable progress dialog after a delay and lets events through. Before printing, saving or
 * exporting, the preview's open reading is released so the report's rows can be read again.
 * Exceptions in handlers run from the toolbar are caught, kept in m_failure and the dialog
 * rejected, and showPreview rethrows them once exec returns.
 */
#include "platform/report/PreviewWindow.h"

#include "platform/report/Mask.h"
#include "platform/report/PageView.h"
#include "platform/report/Report.h"
#include "platform/report/SheetExportDialog.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ShowModal.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace report {

namespace {

// The page count from which confirmLarge asks before printing or saving every page;
// setLargeOutputPages changes it for every window.
int largeOutput = 1000;
// Milliseconds a LongTask waits before showing its dialog, so quick tasks show none.
int progressDelay = 500;

// Lets the window breathe this often while a long task runs.
constexpr qint64 EventsEveryMs = 100;

// Page numbers are grouped in thousands through a mask: 1234 gives "1.234" with the default
// separators.
QString number(int value)
{
    return Mask(u",0").format(double(value));
}

// The progress of a long task, as a Report::Progress: after a moment a bar (of `total` pages, or
// moving when their number is not known) with "Cancelar"; false once the user has cancelled.
class LongTask final
{
public:
    using Text = std::function<QString(int pages)>;

    LongTask(QWidget* parent, QString caption, int total, Text text)
        : m_parent(parent), m_caption(std::move(caption)), m_total(total), m_text(std::move(text))
    {
        m_started.start();
    }

    // Called by the work with the pages done so far; the dialog is made on the first call after
    // the delay, and later calls refresh it and let events through at most every EventsEveryMs.
    bool operator()(int pages)
    {
        const qint64 now = m_started.elapsed();
        if (!m_progress && now >= progressDelay) {
            m_progress = std::make_unique<QProgressDialog>(m_parent);
            m_progress->setWindowTitle(m_caption);
            m_progress->setCancelButtonText(QStringLiteral("Cancelar"));
            m_progress->setRange(0, m_total);
            // Window-modal, so while processEvents runs the user can press Cancelar but cannot
            // reach the window behind it.
            m_progress->setWindowModality(Qt::WindowModal);
            m_progress->setMinimumDuration(0);
            // Reaching the maximum neither hides nor resets the dialog; it lives as long as the
            // LongTask.
            m_progress->setAutoClose(false);
            m_progress->setAutoReset(false);
            m_progress->show();
        }
        if (m_progress && now - m_lastEvents >= EventsEveryMs) {
            m_lastEvents = now;
            // With no total the range stays 0 to 0, which Qt shows as a busy bar, and no value is
            // set.
            if (m_total > 0)
                m_progress->setValue(std::min(pages, m_total));
            m_progress->setLabelText(m_text(pages));
            QApplication::processEvents();
            // Read only when the dialog is refreshed, so a cancel takes effect at the next
            // refresh.
            m_cancelled = m_progress->wasCanceled();
        }
        return !m_cancelled;
    }

    bool cancelled() const { return m_cancelled; }

private:
    QWidget* m_parent;
    QString m_caption;
    int m_total;
    Text m_text;
    QElapsedTimer m_started;
    // Starting one interval in the past makes the first call after the delay refresh the dialog at
    // once.
    qint64 m_lastEvents = -EventsEveryMs;
    std::unique_ptr<QProgressDialog> m_progress;
    bool m_cancelled = false;
};

} // namespace

const QString PreviewWindow::ExportCommand = QStringLiteral("Exportar &planilha...");

void PreviewWindow::setLargeOutputPages(int pages)
{
    largeOutput = pages;
}

int PreviewWindow::largeOutputPages()
{
    return largeOutput;
}

void PreviewWindow::setProgressDelay(int milliseconds)
{
    progressDelay = milliseconds;
}

PreviewWindow::PreviewWindow(Report& report, const QString& caption, QWidget* parent)
    : QDialog(parent), m_report(report), m_pages(report),
      m_view(
          new PageView(report.pageSizeMillimetres(), report.orientation(), PreviewPages::DotsPerInch, this)),
      m_pageLabel(new QLabel(this))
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
    // Each action is connected with the dialog as context, so its handler, a member function or a
    // lambda, is disconnected when the dialog goes.
    auto addAction = [this, toolBar](const QString& text, const QKeySequence& shortcut, auto handler) {
        QAction* action = toolBar->addAction(text);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    addAction(QStringLiteral("&Imprimir"), QKeySequence::Print, &PreviewWindow::printWithDialog);
    addAction(QStringLiteral("&Salvar como PDF"), QKeySequence::Save, &PreviewWindow::saveWithDialog);
    // The export command exists only for a report with a sheet.
    if (!m_report.sheet().isEmpty())
        m_exportAction =
            addAction(ExportCommand, QKeySequence(Qt::CTRL | Qt::Key_E), &PreviewWindow::exportWithDialog);
    toolBar->addSeparator();
    addAction(QStringLiteral("Ajustar à pá&gina"), QKeySequence(),
              [this] { m_view->setZoomMode(QPrintPreviewWidget::FitInView); });
    addAction(QStringLiteral("Ajustar à &largura"), QKeySequence(),
              [this] { m_view->setZoomMode(QPrintPreviewWidget::FitToWidth); });
    addAction(QStringLiteral("&Aumentar"), QKeySequence::ZoomIn, [this] { m_view->zoomIn(); });
    addAction(QStringLiteral("&Diminuir"), QKeySequence::ZoomOut, [this] { m_view->zoomOut(); });
    toolBar->addSeparator();
    addAction(QStringLiteral("P&rimeira"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(1); });
    // showPage clamps, so these need no bounds: Anterior on page 1 stays on page 1, and Próxima on
    // the last page shows it again.
    addAction(QStringLiteral("A&nterior"), QKeySequence(Qt::Key_PageUp), [this] { showPage(m_current - 1); });
    addAction(QStringLiteral("Pró&xima"), QKeySequence(Qt::Key_PageDown),
              [this] { showPage(m_current + 1); });
    addAction(QStringLiteral("Úl&tima"), QKeySequence(Qt::CTRL | Qt::Key_End), &PreviewWindow::showLastPage);
    toolBar->addSeparator();
    toolBar->addWidget(m_pageLabel);
    toolBar->addSeparator();
    addAction(QStringLiteral("&Fechar"), QKeySequence(), &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_view, 1);
    m_view->setZoomMode(QPrintPreviewWidget::FitInView);
}

PreviewWindow::~PreviewWindow() = default;

// Only the first failure is kept; rejecting ends exec, after which showPreview rethrows it.
void PreviewWindow::fail(std::exception_ptr failure)
{
    if (!m_failure)
        m_failure = failure;
    reject();
}

void PreviewWindow::rethrowFailure()
{
    if (m_failure) {
        // Cleared before rethrowing, so each failure is thrown once.
        std::exception_ptr failure = m_failure;
        m_failure = nullptr;
        std::rethrow_exception(failure);
    }
}

void PreviewWindow::updatePages()
{
    // A failure while drawing the first page is rethrown here, before the dialog is shown.
    showPage(1);
    rethrowFailure();
}

// Gives "Página 3" while the count is unknown, "Página 3 de 12" once it is known, and nothing when
// no page is shown.
QString PreviewWindow::pageText() const
{
    const int known = m_pages.knownPageCount();
    if (m_current < 1)
        return {};
    if (known < 0)
        return QStringLiteral("Página %1").arg(number(m_current));
    return QStringLiteral("Página %1 de %2").arg(number(m_current), number(known));
}

void PreviewWindow::showPicture(int page, std::shared_ptr<const QPicture> picture)
{
    // A null picture with the count unknown or above zero, as after a cancel, leaves the page
    // shown as it was; only a report known to have no pages clears the view.
    if (picture) {
        m_current = page;
        m_view->setPage(std::move(picture));
    } else if (m_pages.knownPageCount() == 0) {
        m_current = 0;
        m_view->setPage(nullptr);
    }
    m_pageLabel->setText(pageText());
}

void PreviewWindow::showPage(int page)
{
    try {
        page = std::max(page, 1);
        LongTask task(this, windowTitle(), 0,
                      [page](int) { return QStringLiteral("Preparando a página %1...").arg(number(page)); });
        // std::ref passes this task itself as the progress, so its cancelled flag can be read
        // afterwards.
        std::shared_ptr<const QPicture> picture = m_pages.page(page, std::ref(task));
        // Beyond the last page, which is now known: the last one.
        if (!picture && !task.cancelled() && m_pages.knownPageCount() > 0) {
            // Asking for page 20 of a 12-page report lays out to the end, learns 12, and then
            // draws pages 7 to 12 again from the first row.
            page = m_pages.knownPageCount();
            picture = m_pages.page(page, std::ref(task));
        }
        showPicture(page, std::move(picture));
    } catch (...) {
        fail(std::current_exception());
    }
}

void PreviewWindow::showLastPage()
{
    try {
        LongTask task(this, windowTitle(), 0, [](int pages) {
            return QStringLiteral("Procurando a última página...\nPáginas: %1").arg(number(pages));
        });
        std::shared_ptr<const QPicture> picture = m_pages.lastPage(std::ref(task));
        // If the search was cancelled the count is still -1 and the picture null, so the page
        // shown stays.
        showPicture(m_pages.knownPageCount(), std::move(picture));
    } catch (...) {
        fail(std::current_exception());
    }
}

int PreviewWindow::pageCount()
{
    // Counted once; a cancel leaves the count unknown and 0 is returned.
    if (m_pages.knownPageCount() < 0) {
        LongTask task(this, windowTitle(), 0, [](int pages) {
            return QStringLiteral("Contando as páginas do relatório...\nPáginas: %1").arg(number(pages));
        });
        m_pages.countPages(std::ref(task));
        m_pageLabel->setText(pageText());
    }
    return std::max(m_pages.knownPageCount(), 0);
}

bool PreviewWindow::confirmLarge(int pages, const QString& verb)
{
    // With the default of 1000, a 999-page report goes ahead without a question.
    if (pages < largeOutput)
        return true;
    return ui::prompter().message(
               QStringLiteral("O relatório tem %1 páginas. Deseja %2 todas?").arg(number(pages), verb),
               ui::Prompter::Icon::Confirmation, ui::Prompter::Buttons::YesNo) == ui::Prompter::Button::Yes;
}

void PreviewWindow::printWithDialog()
{
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(m_report.title());
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The preview's open reading ends before the printer run reads the rows.
        m_pages.release();
        m_report.setUpDevice(&printer);
        LongTask counting(this, QStringLiteral("Imprimir"), 0, [](int pages) {
            return QStringLiteral("Contando as páginas do relatório...\nPáginas: %1").arg(number(pages));
        });
        // The count is taken for the printer set up just above, not from the preview.
        const int total = m_report.pageCount(&printer, std::ref(counting));
        // A count of zero or less, or a No to the question, ends the command.
        if (total <= 0 || !confirmLarge(total, QStringLiteral("imprimir")))
            return;
        LongTask printing(this, QStringLiteral("Imprimir"), total, [total](int pages) {
            return QStringLiteral("Imprimindo o relatório...\nPágina %1 de %2")
                .arg(number(pages), number(total));
        });
        m_report.print(&printer, std::ref(printing));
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
        // The default suffix only applies to a name without one, so "relatorio.txt" becomes
        // "relatorio.txt.pdf" here.
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QLatin1String(".pdf");
        saveAsPdfAsking(path);
    } catch (...) {
        fail(std::current_exception());
    }
}

// Returns false when the count was cancelled or the user declined, otherwise whether renderToPdf
// reported pages written.
bool PreviewWindow::saveAsPdfAsking(const QString& path)
{
    const QString caption = QStringLiteral("Salvar como PDF");
    // The preview's count of the pages serves: the bands have the same heights in a PDF file.
    if (m_pages.knownPageCount() < 0) {
        LongTask counting(this, caption, 0, [](int pages) {
            return QStringLiteral("Contando as páginas do relatório...\nPáginas: %1").arg(number(pages));
        });
        if (m_pages.countPages(std::ref(counting)) == Report::Stopped)
            return false;
        m_pageLabel->setText(pageText());
    }
    // Ends any reading still open before the report is rendered to the file.
    m_pages.release();
    const int total = m_pages.knownPageCount();
    // A report of no pages is written without a question.
    if (total > 0 && !confirmLarge(total, QStringLiteral("gravar")))
        return false;
    const QString name = QFileInfo(path).fileName();
    LongTask writing(this, caption, total, [name, total](int pages) {
        return QStringLiteral("Gravando \"%1\"...\nPágina %2 de %3").arg(name, number(pages), number(total));
    });
    return m_report.renderToPdf(path, std::ref(writing)) > 0;
}

void PreviewWindow::exportWithDialog()
{
    try {
        // The export dialog works on the report itself, so the preview lets its reading go first.
        m_pages.release();
        SheetExportDialog(m_report, this).run();
    } catch (...) {
        fail(std::current_exception());
    }
}

// Without dialogs, progress or confirmation; a failure propagates to the caller.
void PreviewWindow::saveAsPdf(const QString& path)
{
    m_pages.release();
    m_report.renderToPdf(path);
}

void showPreview(Report& report, const QString& caption, QWidget* parent)
{
    PreviewWindow window(report, caption, parent);
    window.updatePages();
    window.exec();
    // A failure caught in a handler while the dialog ran is rethrown after exec returns.
    window.rethrowFailure();
}

} // namespace report
