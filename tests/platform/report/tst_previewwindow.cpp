/*
 * Drives the report preview window through its modal display, PDF saving, on-demand page drawing
 * and save confirmations. Two fixtures feed one text field from a table data source: a small
 * report of three pages and a long one of 38 pages that counts the rows it reads. That count lets
 * the tests see the window draw pages only when needed, keep a bounded number of them and lay the
 * report out again when paging back. Dialogs are answered by callbacks queued with onNextModal,
 * which run once the modal loop has started. Page contents are checked by drawing them into a PDF
 * and reading the text back with the poppler tools.
 */
#include "PdfProbe.h"

#include "platform/report/Band.h"
#include "platform/report/DataText.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/TableDataSource.h"

#include "platform/ui/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace report;

namespace {

// Twenty rows of 30 mm each: three portrait pages.
struct SmallReport
{
    TableDataSource rows{{{QStringLiteral("CODIGO"), FieldKind::Text}}};
    Report report;

    // A4 is 297 mm high; less 20 mm of margins that leaves 277 mm, room for nine 30 mm rows, so 20
    // rows take three pages (9, 9, 2).
    SmallReport()
    {
        for (int i = 1; i <= 20; ++i)
            rows.addRow({QStringLiteral("Linha%1").arg(i)});
        report.setMargins(QMarginsF(10, 10, 10, 10));
        report.setDataSource(&rows);
        report.detail().setHeight(30);
        // One 50 by 5 mm text cell at the top of each row prints the row's code.
        report.detail().add<DataText>(QStringLiteral("CODIGO")).setGeometry(0, 0, 50, 5);
    }
};

// A long report: 1,000 rows of 10 mm, 27 to a portrait page, 38 pages; counts the rows it reads.
struct LongReport
{
    static constexpr int Rows = 1000;
    // 277 mm of printable height holds 27 whole 10 mm rows; 27 × 37 = 999, so row 1000 alone needs
    // page 38.
    static constexpr int RowsPerPage = 27;
    static constexpr int Pages = (Rows + RowsPerPage - 1) / RowsPerPage;

    // Wraps another data source and counts the rows handed out: first adds one on every call, and
    // next adds one only when it reached another row, so read shows how far the report has gone
    // into the data.
    class Counted final : public DataSource
    {
    public:
        explicit Counted(DataSource& rows) : rows_(rows) {}
        bool first() override
        {
            ++read;
            return rows_.first();
        }
        bool next() override
        {
            const bool more = rows_.next();
            // The bool adds 1 when true and 0 when false.
            read += more;
            return more;
        }
        void finish() override { rows_.finish(); }
        QVariant value(const QString& field) const override { return rows_.value(field); }
        FieldKind kind(const QString& field) const override { return rows_.kind(field); }
        int read = 0;

    private:
        DataSource& rows_;
    };

    TableDataSource rows{{{QStringLiteral("CODIGO"), FieldKind::Text}}};
    // Members are built in declaration order, so rows exists before counted binds a reference to
    // it, and counted exists before report is given it.
    Counted counted{rows};
    Report report;

    LongReport()
    {
        for (int i = 1; i <= Rows; ++i)
            rows.addRow({QStringLiteral("Linha%1").arg(i)});
        report.setMargins(QMarginsF(10, 10, 10, 10));
        report.setDataSource(&counted);
        report.detail().setHeight(10);
        report.detail().add<DataText>(QStringLiteral("CODIGO")).setGeometry(0, 0, 50, 5);
    }

    // The rows a page shows: "Linha28" ... "Linha54" on page 2.
    static QStringList rowsOf(int page)
    {
        QStringList result;
        // For page 2, i runs from 28 to 54; the last page stops at Rows, so page 38 lists
        // Linha1000 alone.
        for (int i = (page - 1) * RowsPerPage + 1; i <= std::min(page * RowsPerPage, Rows); ++i)
            result << QStringLiteral("Linha%1").arg(i);
        return result;
    }
};

// The rows named on a page of text, in order.
QStringList rowsIn(const QString& text)
{
    QStringList result;
    // The word boundaries take the whole number, so Linha1 never matches inside Linha10.
    static const QRegularExpression row(QStringLiteral("\\bLinha\\d+\\b"));
    for (auto it = row.globalMatch(text); it.hasNext();)
        result << it.next().captured(0);
    return result;
}

// The page the preview shows, drawn on a PDF page and read back.
QString shownText(const PreviewWindow& window, const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("mostrada.pdf"));
    {
        QPdfWriter writer(path);
        // Using the preview's resolution on a margin-free A4 page draws the page picture at the
        // same scale, so pdftotext reads the text the preview shows.
        writer.setResolution(PreviewPages::DotsPerInch);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        painter.drawPicture(0, 0, *window.previewWidget()->page());
    }
    // The scope has closed painter and writer, so the file is finished before pdftotext reads it;
    // value(0) gives an empty string when nothing was read.
    return pdfprobe::pages(path).value(0);
}

// A data source that fails when it is read.
class BrokenSource final : public DataSource
{
public:
    // Throwing on the first read makes the failure happen while the preview lays out its pages.
    bool first() override { throw ReportError("a leitura falhou"); }
    bool next() override { return false; }
    QVariant value(const QString&) const override { return {}; }
    FieldKind kind(const QString&) const override { return FieldKind::Text; }
};

// Runs `act` on the next modal window as soon as the event loop turns.
void onNextModal(std::function<void(QWidget*)> act)
{
    // A zero-delay single shot runs on the next turn of the event loop, which is inside the modal
    // loop the tested call starts; the callable is moved into the lambda so it outlives this call.
    QTimer::singleShot(0, qApp, [act = std::move(act)] { act(QApplication::activeModalWidget()); });
}

} // namespace

class TestPreviewWindow final : public QObject
{
    Q_OBJECT

private slots:
    void showsMaximisedFittedAndReturnsWhenClosed();
    void savesAsPdf();
    void saveCommandOffersPdfFiles();
    void saveAsksBeforeReplacingTheFileItWrites_data();
    void saveAsksBeforeReplacingTheFileItWrites();
    void drawingFailureReachesTheCaller();
    void firstPageShowsAloneAndFewPagesAreKept();
    void pagesTurnedToShowTheirRows_data();
    void pagesTurnedToShowTheirRows();
    void savingALongReportWritesEveryPage();
    void cancelledSaveLeavesNoFile_data();
    void cancelledSaveLeavesNoFile();
    void largeOutputIsConfirmed_data();
    void largeOutputIsConfirmed();
};

void TestPreviewWindow::showsMaximisedFittedAndReturnsWhenClosed()
{
    SmallReport fixture;
    bool seen = false;
    QSize size, workArea;
    // A failing check here only leaves the lambda, so seen stays false and the check after
    // showPreview catches it.
    onNextModal([&seen, &size, &workArea](QWidget* modal) {
        auto* window = qobject_cast<PreviewWindow*>(modal);
        QVERIFY(window);
        seen = true;
        size = window->geometry().size();
        workArea = window->screen()->availableGeometry().size();
        QCOMPARE(window->windowTitle(), QStringLiteral("Visualização"));
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        QCOMPARE(window->previewWidget()->zoomMode(), QPrintPreviewWidget::FitInView);
        QCOMPARE(window->pageCount(), 3);
        QCOMPARE(window->previewWidget()->orientation(), QPageLayout::Portrait);
        // Closing the window ends showPreview's modal wait; without it the test would never
        // return.
        window->close();
    });
    showPreview(fixture.report, QStringLiteral("Visualização"));
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());
    // Also where no window manager maximises it, the window covers the screen's work area.
    QCOMPARE(size, workArea);
}

void TestPreviewWindow::savesAsPdf()
{
    SmallReport fixture;
    // Landscape A4 is 210 mm high; less margins, 190 mm holds six 30 mm rows, so 20 rows need
    // pages of 6, 6, 6 and 2.
    fixture.report.setOrientation(QPageLayout::Landscape);
    PreviewWindow window(fixture.report, QStringLiteral("Listagem"));
    window.updatePages();
    QCOMPARE(window.pageCount(), 4); // six 30 mm rows fit between the margins of a landscape page
    QVERIFY(!window.exportAction()); // a report without a sheet layout offers no export
    QCOMPARE(window.previewWidget()->orientation(), QPageLayout::Landscape);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saida.pdf"));
    window.saveAsPdf(path);
    QCOMPARE(pdfprobe::pageCount(path), 4);
    // 842 x 595 points is landscape A4.
    QVERIFY(pdfprobe::info(path, QStringLiteral("Page size")).startsWith(QLatin1String("842 x 595")));
    const QStringList pages = pdfprobe::pages(path);
    // The word boundaries keep Linha10 to Linha19 from passing for Linha1.
    QVERIFY(pages.value(0).contains(QRegularExpression(QStringLiteral("\\bLinha1\\b"))));
    QVERIFY(pages.value(3).contains(QStringLiteral("Linha20")));
}

void TestPreviewWindow::saveCommandOffersPdfFiles()
{
    SmallReport fixture;
    PreviewWindow window(fixture.report, QStringLiteral("Listagem"));
    window.updatePages();
    QTemporaryDir dir;
    QStringList filters;
    onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        // The name has no extension; the saved file is then expected as sem_extensao.pdf.
        dialog->selectFile(dir.filePath(QStringLiteral("sem_extensao")));
        static_cast<QDialog*>(dialog)->accept(); // public in QDialog
    });
    // saveWithDialog shows the file dialog modally; rethrowFailure raises any error kept while
    // saving, so it reaches the test.
    window.saveWithDialog();
    window.rethrowFailure();
    // Only the PDF filter is offered, and the written file got the .pdf extension.
    QCOMPARE(filters, QStringList{QStringLiteral("PDF (*.pdf)")});
    QCOMPARE(pdfprobe::pageCount(dir.filePath(QStringLiteral("sem_extensao.pdf"))), 3);
}

// The user types the name without its extension over a PDF that is there: the dialog asks about
// that file, and only a Yes replaces it.
void TestPreviewWindow::saveAsksBeforeReplacingTheFileItWrites_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestPreviewWindow::saveAsksBeforeReplacingTheFileItWrites()
{
    QFETCH(bool, replace);
    SmallReport fixture;
    PreviewWindow window(fixture.report, QStringLiteral("Listagem"));
    window.updatePages();
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("relatorio.pdf"));
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("o relatório de ontem");
    }
    QString question;
    bool dialogStayed = false;
    onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        dialog->selectFile(dir.filePath(QStringLiteral("relatorio")));
        // The question box opens while accept runs, so its answer has to be queued before accept
        // is called.
        onNextModal([&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            QVERIFY(message);
            question = message->text();
            message->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept, virtual
        // After a No the file dialog stays open for another name; rejecting it lets saveWithDialog
        // return without saving.
        dialogStayed = dialog->isVisible();
        if (dialogStayed)
            dialog->reject();
    });
    window.saveWithDialog();
    window.rethrowFailure();
    QVERIFY2(question.contains(QStringLiteral("relatorio.pdf")), qPrintable(question));
    QCOMPARE(dialogStayed, !replace);
    if (replace) {
        QCOMPARE(pdfprobe::pageCount(existing), 3);
    } else {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("o relatório de ontem"));
    }
    // In both cases the folder holds only that one file, so nothing was written under another name
    // and no temporary copy is left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("relatorio.pdf")});
}

void TestPreviewWindow::drawingFailureReachesTheCaller()
{
    SmallReport fixture;
    BrokenSource broken;
    fixture.report.setDataSource(&broken);
    // The exception thrown while drawing must leave showPreview, and no modal window may remain.
    QVERIFY_THROWS_EXCEPTION(ReportError, showPreview(fixture.report, QStringLiteral("Visualização")));
    QVERIFY(!QApplication::activeModalWidget());
}

// The first page is drawn from the first rows alone; paging to the end keeps only a few pages,
// and the number of pages shows once the last one has been reached.
void TestPreviewWindow::firstPageShowsAloneAndFewPagesAreKept()
{
    LongReport fixture;
    PreviewWindow window(fixture.report, QStringLiteral("Listagem"));
    window.updatePages();
    QCOMPARE(window.currentPage(), 1);
    QCOMPARE(window.pages().drawnPages(), 1);
    // -1 stands for a page count not yet known, which is also why the label shows no total.
    QCOMPARE(window.pages().knownPageCount(), -1);
    // Only the first page has been laid out: the rows read stay within its 27 plus one, far below
    // the 1000 rows.
    QVERIFY2(fixture.counted.read <= LongReport::RowsPerPage + 1,
             qPrintable(QString::number(fixture.counted.read)));
    QCOMPARE(window.pageText(), QStringLiteral("Página 1"));

    int kept = 0;
    // The loop turns one page past the last, checking that showPage stops at 38.
    for (int page = 2; page <= LongReport::Pages + 1; ++page) {
        window.showPage(window.currentPage() + 1);
        kept = std::max(kept, window.pages().keptPages());
    }
    window.rethrowFailure();
    QCOMPARE(window.currentPage(), LongReport::Pages);
    QCOMPARE(window.pages().drawnPages(), LongReport::Pages); // each page drawn once, on the way
    QVERIFY(kept <= PreviewPages::Kept);
    // Paging forward once reads each row exactly once: first plus 999 successful next calls.
    QCOMPARE(fixture.counted.read, LongReport::Rows);
    QCOMPARE(window.pageText(), QStringLiteral("Página 38 de 38"));
    QCOMPARE(window.pageCount(), LongReport::Pages);
}

// However a page is reached (paging on, a jump ahead, the last page, back behind the pages kept,
// which lays the report out again), it shows its own rows.
void TestPreviewWindow::pagesTurnedToShowTheirRows_data()
{
    QTest::addColumn<QList<int>>("turns"); // 0: the last page
    QTest::newRow("next") << QList<int>{2, 3};
    QTest::newRow("jump ahead") << QList<int>{17};
    QTest::newRow("last") << QList<int>{0};
    QTest::newRow("back from the last") << QList<int>{0, 20, 19};
    QTest::newRow("back behind the pages kept") << QList<int>{17, 5, 6};
    // A number past the end settles on page 38.
    QTest::newRow("beyond the last") << QList<int>{LongReport::Pages + 5};
}

void TestPreviewWindow::pagesTurnedToShowTheirRows()
{
    QFETCH(QList<int>, turns);
    LongReport fixture;
    PreviewWindow window(fixture.report, QStringLiteral("Listagem"));
    window.updatePages();
    QTemporaryDir dir;
    for (int turn : turns) {
        if (turn == 0)
            window.showLastPage();
        else
            window.showPage(turn);
        window.rethrowFailure();
        // Numbers past the end show the last page, so the expected page is clamped to 38.
        const int expected = turn == 0 ? LongReport::Pages : std::min(turn, LongReport::Pages);
        QCOMPARE(window.currentPage(), expected);
        // Each turn prints the page on screen to PDF and compares its row names, in order, with
        // the rows that page should hold.
        QCOMPARE(rowsIn(shownText(window, dir.path())), LongReport::rowsOf(expected));
        QVERIFY(window.pages().keptPages() <= PreviewPages::Kept);
    }
}

// "Salvar como PDF" of a report paged into writes every page, from the first row.
void TestPreviewWindow::savingALongReportWritesEveryPage()
{
    LongReport fixture;
    PreviewWindow window(fixture.report, QStringLiteral("Listagem"));
    window.updatePages();
    // After paging to 5 the total is still unknown; saving goes through all 38 pages, and the
    // label then shows the total while staying on page 5.
    window.showPage(5);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("longa.pdf"));
    QVERIFY(window.saveAsPdfAsking(path));
    const QStringList pages = pdfprobe::pages(path);
    QCOMPARE(pages.size(), LongReport::Pages);
    QCOMPARE(rowsIn(pages.constFirst()), LongReport::rowsOf(1));
    QCOMPARE(rowsIn(pages.constLast()), LongReport::rowsOf(LongReport::Pages));
    QCOMPARE(window.pageText(), QStringLiteral("Página 5 de 38"));
}

// "Cancelar" while the file is written: nothing at the path, an existing file as it was, and no
// temporary file left in the folder.
void TestPreviewWindow::cancelledSaveLeavesNoFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("over an existing file") << true;
}

void TestPreviewWindow::cancelledSaveLeavesNoFile()
{
    QFETCH(bool, existing);
    LongReport fixture;
    PreviewWindow window(fixture.report, QStringLiteral("Listagem"));
    window.updatePages();
    QCOMPARE(window.pageCount(), LongReport::Pages); // counted: the only task left is the writing
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("relatorio.pdf"));
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("o relatório de ontem");
    }
    // A zero delay shows the progress dialog at once so the queued callback finds it; 500 is put
    // back before the checks, so a failure does not leave the shorter delay for later tests.
    PreviewWindow::setProgressDelay(0);
    QString label;
    int lastPage = 0;
    // Queued on the window, this runs when the save turns the event loop with the progress dialog
    // open; at that point the label names only the file and page 1 of 38.
    QTimer::singleShot(0, &window, [&] {
        auto* progress = window.findChild<QProgressDialog*>();
        QVERIFY(progress);
        label = progress->labelText();
        lastPage = progress->maximum();
        progress->cancel();
    });
    const bool saved = window.saveAsPdfAsking(path);
    PreviewWindow::setProgressDelay(500);
    QVERIFY(!saved);
    QCOMPARE(label, QStringLiteral("Gravando \"relatorio.pdf\"...\nPágina 1 de 38"));
    QCOMPARE(lastPage, LongReport::Pages);
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("o relatório de ontem"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("relatorio.pdf")});
    } else {
        // Listing hidden files as well shows that no temporary file remains.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

// An output of many pages names its pages first; "Não" writes nothing.
void TestPreviewWindow::largeOutputIsConfirmed_data()
{
    QTest::addColumn<int>("large");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("asked");
    // The question comes when the page count reaches the limit: 38 pages with a limit of 38 asks,
    // a limit of 39 does not.
    const QStringList question{QStringLiteral("O relatório tem 38 páginas. Deseja gravar todas?")};
    QTest::newRow("yes") << 38 << true << question;
    QTest::newRow("no") << 38 << false << question;
    QTest::newRow("below the limit") << 39 << true << QStringList{};
}

void TestPreviewWindow::largeOutputIsConfirmed()
{
    QFETCH(int, large);
    QFETCH(bool, yes);
    QFETCH(QStringList, asked);
    LongReport fixture;
    PreviewWindow window(fixture.report, QStringLiteral("Listagem"));
    window.updatePages();
    // An answer is queued only when a question is expected, and the texts the prompter records are
    // compared with the expected list.
    ui::ScriptedPrompter prompter;
    if (!asked.isEmpty())
        prompter.answer(yes ? ui::Prompter::Button::Yes : ui::Prompter::Button::No);
    const int before = PreviewWindow::largeOutputPages();
    // The limit is process-wide, so it is put back right after saving, before any check can return
    // early.
    PreviewWindow::setLargeOutputPages(large);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.pdf"));
    const bool saved = window.saveAsPdfAsking(path);
    PreviewWindow::setLargeOutputPages(before);
    QCOMPARE(prompter.texts(), asked);
    QCOMPARE(prompter.unexpectedCount(), 0);
    QCOMPARE(saved, yes);
    if (yes)
        QCOMPARE(pdfprobe::pageCount(path), LongReport::Pages);
    else
        QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
