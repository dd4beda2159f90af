#include "PdfProbe.h"

#include "platform/report/Band.h"
#include "platform/report/DataText.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/TableDataSource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewWidget>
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

    SmallReport()
    {
        for (int i = 1; i <= 20; ++i)
            rows.addRow({QStringLiteral("Linha%1").arg(i)});
        report.setMargins(QMarginsF(10, 10, 10, 10));
        report.setDataSource(&rows);
        report.detail().setHeight(30);
        report.detail().add<DataText>(QStringLiteral("CODIGO")).setGeometry(0, 0, 50, 5);
    }
};

// A data source that fails when it is read.
class BrokenSource final : public DataSource
{
public:
    bool first() override { throw ReportError("a leitura falhou"); }
    bool next() override { return false; }
    QVariant value(const QString&) const override { return {}; }
    FieldKind kind(const QString&) const override { return FieldKind::Text; }
};

// Runs `act` on the next modal window as soon as the event loop turns.
void onNextModal(std::function<void(QWidget*)> act)
{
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
};

void TestPreviewWindow::showsMaximisedFittedAndReturnsWhenClosed()
{
    SmallReport fixture;
    bool seen = false;
    QSize size, workArea;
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
    QVERIFY(pdfprobe::info(path, QStringLiteral("Page size")).startsWith(QLatin1String("842 x 595")));
    const QStringList pages = pdfprobe::pages(path);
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
        dialog->selectFile(dir.filePath(QStringLiteral("sem_extensao")));
        static_cast<QDialog*>(dialog)->accept(); // public in QDialog
    });
    window.saveWithDialog();
    window.rethrowFailure();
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
        onNextModal([&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            QVERIFY(message);
            question = message->text();
            message->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept, virtual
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
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("relatorio.pdf")});
}

void TestPreviewWindow::drawingFailureReachesTheCaller()
{
    SmallReport fixture;
    BrokenSource broken;
    fixture.report.setDataSource(&broken);
    QVERIFY_THROWS_EXCEPTION(ReportError, showPreview(fixture.report, QStringLiteral("Visualização")));
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
