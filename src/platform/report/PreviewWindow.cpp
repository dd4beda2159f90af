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

int largeOutput = 1000;
int progressDelay = 500;

// Lets the window breathe this often while a long task runs.
constexpr qint64 EventsEveryMs = 100;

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
        : parent_(parent), caption_(std::move(caption)), total_(total), text_(std::move(text))
    {
        started_.start();
    }

    bool operator()(int pages)
    {
        const qint64 now = started_.elapsed();
        if (!progress_ && now >= progressDelay) {
            progress_ = std::make_unique<QProgressDialog>(parent_);
            progress_->setWindowTitle(caption_);
            progress_->setCancelButtonText(QStringLiteral("Cancelar"));
            progress_->setRange(0, total_);
            progress_->setWindowModality(Qt::WindowModal);
            progress_->setMinimumDuration(0);
            progress_->setAutoClose(false);
            progress_->setAutoReset(false);
            progress_->show();
        }
        if (progress_ && now - lastEvents_ >= EventsEveryMs) {
            lastEvents_ = now;
            if (total_ > 0)
                progress_->setValue(std::min(pages, total_));
            progress_->setLabelText(text_(pages));
            QApplication::processEvents();
            cancelled_ = progress_->wasCanceled();
        }
        return !cancelled_;
    }

    bool cancelled() const { return cancelled_; }

private:
    QWidget* parent_;
    QString caption_;
    int total_;
    Text text_;
    QElapsedTimer started_;
    qint64 lastEvents_ = -EventsEveryMs;
    std::unique_ptr<QProgressDialog> progress_;
    bool cancelled_ = false;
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
    : QDialog(parent), report_(report), pages_(report),
      view_(new PageView(report.pageSizeMillimetres(), report.orientation(), PreviewPages::DotsPerInch, this)),
      pageLabel_(new QLabel(this))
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
              [this] { view_->setZoomMode(QPrintPreviewWidget::FitInView); });
    addAction(QStringLiteral("Ajustar à &largura"), QKeySequence(),
              [this] { view_->setZoomMode(QPrintPreviewWidget::FitToWidth); });
    addAction(QStringLiteral("&Aumentar"), QKeySequence::ZoomIn, [this] { view_->zoomIn(); });
    addAction(QStringLiteral("&Diminuir"), QKeySequence::ZoomOut, [this] { view_->zoomOut(); });
    toolBar->addSeparator();
    addAction(QStringLiteral("P&rimeira"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(1); });
    addAction(QStringLiteral("A&nterior"), QKeySequence(Qt::Key_PageUp), [this] { showPage(current_ - 1); });
    addAction(QStringLiteral("Pró&xima"), QKeySequence(Qt::Key_PageDown), [this] { showPage(current_ + 1); });
    addAction(QStringLiteral("Úl&tima"), QKeySequence(Qt::CTRL | Qt::Key_End), &PreviewWindow::showLastPage);
    toolBar->addSeparator();
    toolBar->addWidget(pageLabel_);
    toolBar->addSeparator();
    addAction(QStringLiteral("&Fechar"), QKeySequence(), &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(view_, 1);
    view_->setZoomMode(QPrintPreviewWidget::FitInView);
}

PreviewWindow::~PreviewWindow() = default;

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
    showPage(1);
    rethrowFailure();
}

QString PreviewWindow::pageText() const
{
    const int known = pages_.knownPageCount();
    if (current_ < 1)
        return {};
    if (known < 0)
        return QStringLiteral("Página %1").arg(number(current_));
    return QStringLiteral("Página %1 de %2").arg(number(current_), number(known));
}

void PreviewWindow::showPicture(int page, std::shared_ptr<const QPicture> picture)
{
    if (picture) {
        current_ = page;
        view_->setPage(std::move(picture));
    } else if (pages_.knownPageCount() == 0) {
        current_ = 0;
        view_->setPage(nullptr);
    }
    pageLabel_->setText(pageText());
}

void PreviewWindow::showPage(int page)
{
    try {
        page = std::max(page, 1);
        LongTask task(this, windowTitle(), 0,
                      [page](int) { return QStringLiteral("Preparando a página %1...").arg(number(page)); });
        std::shared_ptr<const QPicture> picture = pages_.page(page, std::ref(task));
        // Beyond the last page, which is now known: the last one.
        if (!picture && !task.cancelled() && pages_.knownPageCount() > 0) {
            page = pages_.knownPageCount();
            picture = pages_.page(page, std::ref(task));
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
        std::shared_ptr<const QPicture> picture = pages_.lastPage(std::ref(task));
        showPicture(pages_.knownPageCount(), std::move(picture));
    } catch (...) {
        fail(std::current_exception());
    }
}

int PreviewWindow::pageCount()
{
    if (pages_.knownPageCount() < 0) {
        LongTask task(this, windowTitle(), 0, [](int pages) {
            return QStringLiteral("Contando as páginas do relatório...\nPáginas: %1").arg(number(pages));
        });
        pages_.countPages(std::ref(task));
        pageLabel_->setText(pageText());
    }
    return std::max(pages_.knownPageCount(), 0);
}

bool PreviewWindow::confirmLarge(int pages, const QString& verb)
{
    if (pages < largeOutput)
        return true;
    return ui::prompter().message(QStringLiteral("O relatório tem %1 páginas. Deseja %2 todas?").arg(number(pages), verb),
                                  ui::Prompter::Icon::Confirmation,
                                  ui::Prompter::Buttons::YesNo) == ui::Prompter::Button::Yes;
}

void PreviewWindow::printWithDialog()
{
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(report_.title());
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        pages_.release();
        report_.setUpDevice(&printer);
        LongTask counting(this, QStringLiteral("Imprimir"), 0, [](int pages) {
            return QStringLiteral("Contando as páginas do relatório...\nPáginas: %1").arg(number(pages));
        });
        const int total = report_.pageCount(&printer, std::ref(counting));
        if (total <= 0 || !confirmLarge(total, QStringLiteral("imprimir")))
            return;
        LongTask printing(this, QStringLiteral("Imprimir"), total, [total](int pages) {
            return QStringLiteral("Imprimindo o relatório...\nPágina %1 de %2").arg(number(pages), number(total));
        });
        report_.print(&printer, std::ref(printing));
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
        saveAsPdfAsking(path);
    } catch (...) {
        fail(std::current_exception());
    }
}

bool PreviewWindow::saveAsPdfAsking(const QString& path)
{
    const QString caption = QStringLiteral("Salvar como PDF");
    // The preview's count of the pages serves: the bands have the same heights in a PDF file.
    if (pages_.knownPageCount() < 0) {
        LongTask counting(this, caption, 0, [](int pages) {
            return QStringLiteral("Contando as páginas do relatório...\nPáginas: %1").arg(number(pages));
        });
        if (pages_.countPages(std::ref(counting)) == Report::Stopped)
            return false;
        pageLabel_->setText(pageText());
    }
    pages_.release();
    const int total = pages_.knownPageCount();
    if (total > 0 && !confirmLarge(total, QStringLiteral("gravar")))
        return false;
    const QString name = QFileInfo(path).fileName();
    LongTask writing(this, caption, total, [name, total](int pages) {
        return QStringLiteral("Gravando \"%1\"...\nPágina %2 de %3").arg(name, number(pages), number(total));
    });
    return report_.renderToPdf(path, std::ref(writing)) > 0;
}

void PreviewWindow::exportWithDialog()
{
    try {
        pages_.release();
        SheetExportDialog(report_, this).run();
    } catch (...) {
        fail(std::current_exception());
    }
}

void PreviewWindow::saveAsPdf(const QString& path)
{
    pages_.release();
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
