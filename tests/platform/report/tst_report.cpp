/*
 * Exercises the report engine end to end: each test builds a report, renders it to PDF, to a page
 * image or to a printer, and reads the result back through the pdfprobe helpers, which give page
 * text, word boxes in points, page info and page images. Most tests start from ItemsListing, a
 * one-table listing with page header, column header, detail, summary and page footer bands
 * measured in millimetres, and change one setting. Text checks match regular expressions against
 * the extracted page text. Position checks turn millimetres into points with kPointsPerMillimetre
 * and allow about 0.6 point of tolerance. Numbers are expected with a dot for thousands and a
 * comma for decimals, and dates as day/month/year.
 */
#include "PdfProbe.h"

#include "platform/report/Band.h"
#include "platform/report/DataText.h"
#include "platform/report/Expression.h"
#include "platform/report/Image.h"
#include "platform/report/Label.h"
#include "platform/report/Memo.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/Shape.h"
#include "platform/report/SystemData.h"
#include "platform/report/TableDataSource.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace report;
using pdfprobe::kPointsPerMillimetre;

namespace {

// The grey that the alternating detail colour switches to; isShade matches it within 2 per
// channel, so slightly shifted rendered pixels still count.
const QColor kShade(235, 235, 235);

// A conference listing of items: the shape of the system's transfer printout, in millimetres.
struct ItemsListing
{
    // Row i holds the code M plus i padded to three digits, a name, quantity i * 1000.5 and value
    // i * 1.25; row 2, for example, is M002, 2001.0 and 2.5, which the masks print as 2.001,000
    // and 2,500000.
    TableDataSource items{{{QStringLiteral("CODIGO_MATERIAL"), FieldKind::Text},
                           {QStringLiteral("NOME_MATERIAL"), FieldKind::Text},
                           {QStringLiteral("QUANTIDADE"), FieldKind::Number},
                           {QStringLiteral("VALOR_TOTAL"), FieldKind::Number}}};
    Report report;

    // Margins of 10 mm on a 210 by 297 mm page leave a 190 mm band width, the value
    // landscapeGivesLandscapePage checks first; rows of 0 leave the table empty.
    explicit ItemsListing(int rows)
    {
        for (int i = 1; i <= rows; ++i) {
            // Padding to three digits with '0' gives M007 for 7, which is what the \bM(\d{3})\b
            // pattern in the page-split test relies on.
            items.addRow({QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')),
                          QStringLiteral("Material %1").arg(i), i * 1000.5, i * 1.25});
        }
        report.setDataSource(&items);
        report.setMargins(QMarginsF(10, 10, 10, 10));
        report.setTitle(QStringLiteral("Transferência : 42"));
        report.setIssueDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));

        Band& header = report.pageHeader();
        header.setHeight(15);
        // Named QRLabel1 so autoStretchedTitlePushesBandsDown can find it with find<SystemData>;
        // aligning to the band moves its right edge from 190 mm to the band's right edge, 200 mm
        // from the page's left.
        auto& title = header.add<SystemData>(SystemData::Kind::Title, QStringLiteral("QRLabel1"));
        title.setGeometry(60, 2, 130, 7);
        title.setFont(QFont(QStringLiteral("Arial"), 14));
        title.setAlignment(Qt::AlignRight);
        title.setAlignToBand(true);
        title.setAutoSize(true);
        header.add<Shape>(Shape::Kind::HorizontalLine).setGeometry(0, 13, 190, 0);

        Band& columns = report.columnHeader();
        columns.setHeight(5);
        columns.setFont(QFont(QStringLiteral("Arial"), 8));
        columns.add<Label>(QStringLiteral("Código")).setGeometry(0.5, 0.5, 15, 4);
        columns.add<Label>(QStringLiteral("Material")).setGeometry(17.5, 0.5, 70, 4);
        auto& quantity = columns.add<Label>(QStringLiteral("Quantidade"));
        quantity.setGeometry(91.0, 0.5, 22.5, 4);
        quantity.setAlignment(Qt::AlignRight);

        Band& detail = report.detail();
        detail.setHeight(4);
        detail.setFont(QFont(QStringLiteral("Arial"), 8));
        detail.add<DataText>(QStringLiteral("CODIGO_MATERIAL")).setGeometry(0.5, 0.5, 15.1, 3);
        detail.add<DataText>(QStringLiteral("NOME_MATERIAL")).setGeometry(17.5, 0.5, 72.2, 3);
        auto& quantityText = detail.add<DataText>(QStringLiteral("QUANTIDADE"));
        quantityText.setGeometry(91.5, 0.5, 21.7, 3);
        quantityText.setAlignment(Qt::AlignRight);
        // The ",0.000" mask groups thousands and keeps three decimals, so 1000.5 prints as
        // 1.000,500.
        quantityText.setMask(QStringLiteral(",0.000"));
        auto& value = detail.add<DataText>(QStringLiteral("VALOR_TOTAL"));
        value.setGeometry(169.1, 0.5, 19.8, 3);
        value.setAlignment(Qt::AlignRight);
        value.setMask(QStringLiteral(",0.000000"));

        Band& summary = report.summary();
        // The summary prints once, after the last row, so the split test expects its text only on
        // the final page.
        summary.setHeight(7.1);
        summary.setFont(QFont(QStringLiteral("Arial"), 8));
        summary.add<Label>(QStringLiteral("Total de Itens :")).setGeometry(83.1, 2, 19, 4);
        // Count with no field counts the printed detail rows, while Sum adds VALOR_TOTAL; rows
        // whose detail is cancelled are left out of both, as summaryCountsAndSumsPrintedRows
        // expects.
        auto& count = summary.add<Expression>(Expression::Function::Count);
        count.setGeometry(102.9, 2, 15, 4);
        count.setMask(QStringLiteral("0"));
        auto& totalLabel = summary.add<Label>(QStringLiteral("Valor Total:"));
        totalLabel.setGeometry(140, 2, 22.2, 4);
        totalLabel.setAlignment(Qt::AlignRight);
        auto& total = summary.add<Expression>(Expression::Function::Sum, QStringLiteral("VALOR_TOTAL"));
        total.setGeometry(163.5, 2, 25.7, 4);
        total.setAlignment(Qt::AlignRight);
        total.setMask(QStringLiteral(",0.000000"));

        Band& footer = report.pageFooter();
        footer.setHeight(8);
        footer.setFrameEdges(Qt::TopEdge);
        footer.add<Label>(QStringLiteral("Emissão:")).setGeometry(100, 2, 15, 5);
        footer.add<SystemData>(SystemData::Kind::DateTime).setGeometry(116, 2, 40, 5);
        footer.add<Label>(QStringLiteral("Página:")).setGeometry(160, 2, 15, 5);
        auto& page = footer.add<SystemData>(SystemData::Kind::PageNumber);
        // The x of 0 is overridden by band alignment: the number's right edge lands on the 200 mm
        // band edge, as positionsAreInMillimetres checks.
        page.setGeometry(0, 2, 10, 5);
        page.setAlignment(Qt::AlignRight);
        page.setAlignToBand(true);
    }
};

// Each test has its own temporary directory, so one fixed file name does not collide.
QString pdfPath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("report.pdf"));
}

// Returns the index of the first line containing text, or -1 when no line does.
int lineIndexOf(const QStringList& lines, const QString& text)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(text))
            return i;
    }
    return -1;
}

bool isShade(QRgb pixel, const QColor& expected)
{
    return qAbs(qRed(pixel) - expected.red()) <= 2 && qAbs(qGreen(pixel) - expected.green()) <= 2 &&
           qAbs(qBlue(pixel) - expected.blue()) <= 2;
}

} // namespace

class TestReport final : public QObject
{
    Q_OBJECT

private slots:
    void columnsInOrderWithMasks();
    void positionsAreInMillimetres();
    void rowsSplitOverPagesWithFrameOnEveryPage();
    void summaryCountsAndSumsPrintedRows_data();
    void summaryCountsAndSumsPrintedRows();
    void memoStretchesItsBand();
    void autoStretchedTitlePushesBandsDown();
    void beforePrintAlternatesBandColour();
    void emptyDataSource_data();
    void emptyDataSource();
    void landscapeGivesLandscapePage();
    void pageCountAndIssueTime();
    void fieldsFormatByKind();
    void pixelUnitIsOneNinetySixthInch();
    void imageShowsOnlyWhenSet();
    void textWiderThanItsBoxIsCut();
    void unwritablePdfThrows();
    void printsOnAPrinter();
    void reportBeforePrintCanCancel();
};

void TestReport::columnsInOrderWithMasks()
{
    QTemporaryDir dir;
    ItemsListing listing(3);
    // Three rows of 4 mm fit on one page, so renderToPdf reports one page.
    QCOMPARE(listing.report.renderToPdf(pdfPath(dir)), 1);

    const QStringList pages = pdfprobe::pages(pdfPath(dir));
    QCOMPARE(pages.size(), 1);
    const QString& page = pages.first();
    // Whitespace between the captions in the pattern means they must come out left to right on one
    // extracted text line.
    QVERIFY2(page.contains(QRegularExpression(QStringLiteral("Código\\s+Material\\s+Quantidade"))),
             qPrintable(page));
    QVERIFY2(
        page.contains(QRegularExpression(QStringLiteral("M001\\s+Material 1\\s+1\\.000,500\\s+1,250000"))),
        qPrintable(page));
    QVERIFY(
        page.contains(QRegularExpression(QStringLiteral("M002\\s+Material 2\\s+2\\.001,000\\s+2,500000"))));
    QVERIFY(
        page.contains(QRegularExpression(QStringLiteral("M003\\s+Material 3\\s+3\\.001,500\\s+3,750000"))));
    const QStringList lines = page.split(QLatin1Char('\n'));
    QVERIFY(lineIndexOf(lines, QStringLiteral("M001")) < lineIndexOf(lines, QStringLiteral("M002")));
    QVERIFY(lineIndexOf(lines, QStringLiteral("M002")) < lineIndexOf(lines, QStringLiteral("M003")));
}

// Every expected x or y is worked out in millimetres from the page's top-left corner and then
// multiplied into points.
void TestReport::positionsAreInMillimetres()
{
    QTemporaryDir dir;
    ItemsListing listing(2);
    listing.report.renderToPdf(pdfPath(dir));
    const auto words = pdfprobe::words(pdfPath(dir));
    const double tolerance = 0.6; // points

    // Left-aligned text starts at margin + left.
    const auto* code = pdfprobe::findWord(words, QStringLiteral("M001"));
    QVERIFY(code);
    QVERIFY2(qAbs(code->box.left() - (10 + 0.5) * kPointsPerMillimetre) < tolerance,
             qPrintable(QString::number(code->box.left())));
    // Right-aligned text ends at margin + left + width.
    const auto* quantity = pdfprobe::findWord(words, QStringLiteral("1.000,500"));
    QVERIFY(quantity);
    QVERIFY2(qAbs(quantity->box.right() - (10 + 91.5 + 21.7) * kPointsPerMillimetre) < tolerance,
             qPrintable(QString::number(quantity->box.right())));
    // Aligned to the band's right edge: the right margin.
    const auto* key = pdfprobe::findWord(words, QStringLiteral("42"));
    QVERIFY(key);
    QVERIFY(qAbs(key->box.right() - 200 * kPointsPerMillimetre) < tolerance);
    // The top limit of 270 mm picks the footer's page number "1" and skips the "1" in "Material 1"
    // higher up the page.
    const auto page = std::find_if(words.begin(), words.end(), [](const pdfprobe::Word& word) {
        return word.text == QLatin1String("1") && word.box.top() > 270 * kPointsPerMillimetre;
    });
    QVERIFY(page != words.end());
    QVERIFY(qAbs(page->box.right() - 200 * kPointsPerMillimetre) < tolerance);
    // The footer sits on the bottom margin: 297 - 10 - 8 mm from the top, text 2 mm lower.
    const auto* issued = pdfprobe::findWord(words, QStringLiteral("Emissão:"));
    QVERIFY(issued);
    QVERIFY2(issued->box.top() > (279 + 2) * kPointsPerMillimetre - 1 &&
                 issued->box.bottom() < 287 * kPointsPerMillimetre,
             qPrintable(QString::number(issued->box.top() / kPointsPerMillimetre)));
    // Rows follow each other at the detail band's height.
    const auto* second = pdfprobe::findWord(words, QStringLiteral("M002"));
    QVERIFY(second);
    // Consecutive rows differ by exactly the 4 mm detail height.
    QVERIFY(qAbs(second->box.top() - code->box.top() - 4 * kPointsPerMillimetre) < tolerance);
}

// Between the margins, 277 mm less the 15, 5 and 8 mm of header, column header and footer leaves
// 249 mm, room for 62 rows of 4 mm, so 150 rows need more than two pages.
void TestReport::rowsSplitOverPagesWithFrameOnEveryPage()
{
    QTemporaryDir dir;
    const int rows = 150;
    ItemsListing listing(rows);
    const int pageCount = listing.report.renderToPdf(pdfPath(dir));
    QVERIFY2(pageCount >= 3, qPrintable(QString::number(pageCount)));
    QCOMPARE(pdfprobe::pageCount(pdfPath(dir)), pageCount);
    QCOMPARE(listing.report.pageCount(), pageCount);

    const QStringList pages = pdfprobe::pages(pdfPath(dir));
    QCOMPARE(pages.size(), pageCount);
    // Carries across pages, so a row repeated or skipped at a page break fails the comparison on
    // the following page.
    int nextRow = 1;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList lines = pages[p].split(QLatin1Char('\n'));
        QVERIFY2(pages[p].contains(QStringLiteral("Transferência : 42")), qPrintable(QString::number(p + 1)));
        // The title precedes the column captions on every page, so both headers repeat on each
        // page.
        QVERIFY(lineIndexOf(lines, QStringLiteral("Transferência")) <
                lineIndexOf(lines, QStringLiteral("Código")));
        // Anchoring the number to the end of the line with MultilineOption stops page 1 from
        // matching text such as "Página: 10".
        const QRegularExpression pageNumber(QStringLiteral("Página:\\s+%1\\s*$").arg(p + 1),
                                            QRegularExpression::MultilineOption);
        QVERIFY2(pages[p].contains(pageNumber), qPrintable(pages[p].right(300)));
        QVERIFY(pages[p].contains(QStringLiteral("05/03/2024 14:07:09")));
        const int footerLine = lineIndexOf(lines, QStringLiteral("Emissão:"));
        // Every row exactly once, in order, above the footer.
        const QRegularExpression code(QStringLiteral("\\bM(\\d{3})\\b"));
        for (int i = 0; i < lines.size(); ++i) {
            const auto match = code.match(lines[i]);
            if (!match.hasMatch())
                continue;
            QCOMPARE(match.captured(1).toInt(), nextRow);
            QVERIFY(i < footerLine);
            ++nextRow;
        }
        const bool last = p == pages.size() - 1;
        // Summary text must be on the last page and on no other.
        QCOMPARE(pages[p].contains(QStringLiteral("Total de Itens")), last);
    }
    // After the loop nextRow has passed every code exactly once, so it ends one past the row
    // count.
    QCOMPARE(nextRow, rows + 1);
}

void TestReport::summaryCountsAndSumsPrintedRows_data()
{
    QTest::addColumn<QString>("cancelled");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("sum");

    // With four rows the values are 1.25 + 2.5 + 3.75 + 5 = 12.5; cancelling M002 drops 2.5 for a
    // sum of 10 and a count of 3.
    QTest::newRow("all rows") << QString() << "4"
                              << "12,500000";
    QTest::newRow("a cancelled line") << "M002"
                                      << "3"
                                      << "10,000000";
}

void TestReport::summaryCountsAndSumsPrintedRows()
{
    QFETCH(QString, cancelled);
    QFETCH(QString, count);
    QFETCH(QString, sum);

    QTemporaryDir dir;
    ItemsListing listing(4);
    // Only two of four values are given, so quantity and value stay empty; the row must print
    // nothing after its name, as the \s*$ pattern below checks.
    listing.items.addRow({QStringLiteral("N005"), QStringLiteral("Sem custo")}); // no quantity, no value
    // The callback reads the current row through the table itself; when cancelled is empty no code
    // equals it, so every row prints.
    listing.report.detail().setBeforePrint([&](Band&, bool& print) {
        print = listing.items.value(QStringLiteral("CODIGO_MATERIAL")).toString() != cancelled;
    });
    // The row without values still counts.
    count = QString::number(count.toInt() + 1);
    listing.report.renderToPdf(pdfPath(dir));

    const QString page = pdfprobe::pages(pdfPath(dir)).value(0);
    QVERIFY2(page.contains(QRegularExpression(QStringLiteral("Total de Itens :\\s+%1\\s+Valor Total:\\s+%2")
                                                  .arg(count, QRegularExpression::escape(sum)))),
             qPrintable(page));
    QVERIFY(page.contains(
        QRegularExpression(QStringLiteral("N005\\s+Sem custo\\s*$"), QRegularExpression::MultilineOption)));
    if (!cancelled.isEmpty())
        QVERIFY(!page.contains(cancelled));
}

// A memo box that is one band high must grow its row to hold all its text and push the next row
// down.
void TestReport::memoStretchesItsBand()
{
    QTemporaryDir dir;
    TableDataSource rows(
        {{QStringLiteral("CODIGO"), FieldKind::Text}, {QStringLiteral("DESCRICAO"), FieldKind::Text}});
    QStringList words;
    // Two-digit padding gives each word a fixed pattern, so a regex can collect them in page
    // order.
    for (int i = 1; i <= 90; ++i)
        words << QStringLiteral("palavra%1").arg(i, 2, 10, QLatin1Char('0'));
    rows.addRow({QStringLiteral("A1"), words.join(QLatin1Char(' '))});
    rows.addRow({QStringLiteral("B2"), QStringLiteral("curta")});

    Report report;
    report.setMargins(QMarginsF(6.35, 6.35, 6.35, 19.05));
    report.setDataSource(&rows);
    Band& detail = report.detail();
    detail.setHeight(3.704);
    detail.setFont(QFont(QStringLiteral("Arial"), 8));
    detail.add<DataText>(QStringLiteral("CODIGO")).setGeometry(0.529, 0, 11.113, 3.704);
    detail.add<Memo>(QStringLiteral("DESCRICAO")).setGeometry(107.95, 0, 85.461, 3.704);
    QCOMPARE(report.renderToPdf(pdfPath(dir)), 1);

    const QString page = pdfprobe::pages(pdfPath(dir)).value(0);
    QStringList found;
    const QRegularExpression word(QStringLiteral("palavra\\d\\d"));
    for (auto it = word.globalMatch(page); it.hasNext();)
        found << it.next().captured(0);
    // Equal lists mean no word was lost, repeated or reordered by the wrapping.
    QCOMPARE(found, words);

    const auto boxes = pdfprobe::words(pdfPath(dir));
    const auto* last = pdfprobe::findWord(boxes, words.last());
    const auto* first = pdfprobe::findWord(boxes, words.first());
    const auto* next = pdfprobe::findWord(boxes, QStringLiteral("B2"));
    QVERIFY(last && first && next);
    // The last word sits more than three band heights below the first, so the 90 words wrapped
    // over at least four lines.
    QVERIFY2(last->box.top() - first->box.top() > 3 * 3.704 * kPointsPerMillimetre,
             "the memo wraps over several lines");
    // Half a point of slack allows for the two words' box heights differing slightly.
    QVERIFY2(next->box.top() >= last->box.bottom() - 0.5, "the next row starts below the whole memo");
}

void TestReport::autoStretchedTitlePushesBandsDown()
{
    QTemporaryDir dir;
    ItemsListing listing(1);
    auto* title = listing.report.pageHeader().find<SystemData>(QStringLiteral("QRLabel1"));
    QVERIFY(title);
    // With auto-stretch the title wraps inside its 130 mm box and the page header grows to fit,
    // instead of the text being cut.
    title->setAutoStretch(true);
    listing.report.setTitle(
        QStringLiteral("Um título bem comprido que não cabe numa linha só da página e por isso "
                       "precisa continuar na linha de baixo, fim"));
    listing.report.renderToPdf(pdfPath(dir));

    const auto boxes = pdfprobe::words(pdfPath(dir));
    const auto* start = pdfprobe::findWord(boxes, QStringLiteral("Um"));
    const auto* end = pdfprobe::findWord(boxes, QStringLiteral("fim"));
    const auto* caption = pdfprobe::findWord(boxes, QStringLiteral("Código"));
    QVERIFY(start && end && caption);
    QVERIFY2(end->box.top() > start->box.bottom() - 1, "the title wraps downward");
    QVERIFY2(caption->box.top() > end->box.bottom(), "the column header follows the grown page header");
    // Even wrapped, the title stays within the 200 mm band edge, allowing the usual 0.6 point.
    QVERIFY(end->box.right() <= 200 * kPointsPerMillimetre + 0.6);
}

// The band starts grey and the callback toggles it before each row is drawn, so row 0 prints
// white, row 1 grey, and so on.
void TestReport::beforePrintAlternatesBandColour()
{
    TableDataSource rows({{QStringLiteral("CODIGO"), FieldKind::Text}});
    for (int i = 0; i < 4; ++i)
        rows.addRow({QStringLiteral("R%1").arg(i)});
    Report report;
    report.setMargins(QMarginsF(10, 10, 10, 10));
    report.setDataSource(&rows);
    Band& detail = report.detail();
    detail.setHeight(10);
    detail.setColor(kShade);
    detail.add<DataText>(QStringLiteral("CODIGO")).setGeometry(1, 1, 20, 5);
    detail.setBeforePrint(
        [](Band& band, bool&) { band.setColor(band.color() == Qt::white ? kShade : Qt::white); });

    // Sample each row's background right of its text: first white, then grey, white, grey.
    const QList<QColor> expected = {Qt::white, kShade, Qt::white, kShade};
    // Samples at x 150 mm, clear of the 1 to 21 mm text box, and at the middle of each 10 mm row:
    // y = 10 + 10 * row + 5 mm, e.g. 15 mm for row 0, about pixel 56 at 96 dpi.
    auto check = [&expected](const QImage& image, int dotsPerInch) {
        QVERIFY(!image.isNull());
        const double dots = dotsPerInch / 25.4;
        for (int row = 0; row < expected.size(); ++row) {
            const QRgb pixel = image.pixel(int(150 * dots), int((10 + 10 * row + 5) * dots));
            QVERIFY2(isShade(pixel, expected[row]),
                     qPrintable(QStringLiteral("row %1: %2").arg(row).arg(QColor(pixel).name())));
        }
    };
    check(report.renderPage(1, 96), 96);

    QTemporaryDir dir;
    // The PDF render toggles from grey again, and its expected pattern matches the earlier one
    // only because the page render's four toggles left the band back on grey.
    QCOMPARE(report.renderToPdf(pdfPath(dir)), 1);
    check(pdfprobe::pageImage(pdfPath(dir), 1, 60), 60);
    QCOMPARE(detail.color(), kShade); // four toggles: back where it started
}

// Without printIfEmpty an empty source yields no page at all; with it, one page carrying both
// headers, the footer and a summary count of 0.
void TestReport::emptyDataSource_data()
{
    QTest::addColumn<bool>("printIfEmpty");
    QTest::addColumn<int>("pages");

    QTest::newRow("no page") << false << 0;
    QTest::newRow("framed page") << true << 1;
}

void TestReport::emptyDataSource()
{
    QFETCH(bool, printIfEmpty);
    QFETCH(int, pages);

    QTemporaryDir dir;
    ItemsListing listing(0);
    listing.report.setPrintIfEmpty(printIfEmpty);
    QCOMPARE(listing.report.renderToPdf(pdfPath(dir)), pages);
    QCOMPARE(listing.report.pageCount(), pages);
    // No page also means no file is written and page 1 cannot be rendered as an image.
    QCOMPARE(QFile::exists(pdfPath(dir)), pages > 0);
    QCOMPARE(listing.report.renderPage(1, 30).isNull(), pages == 0);
    if (pages == 0)
        return;
    QCOMPARE(pdfprobe::pageCount(pdfPath(dir)), 1);
    const QString page = pdfprobe::pages(pdfPath(dir)).value(0);
    QVERIFY(page.contains(QStringLiteral("Transferência : 42")));
    QVERIFY(page.contains(QStringLiteral("Código")));
    QVERIFY(page.contains(QRegularExpression(QStringLiteral("Página:\\s+1"))));
    QVERIFY(page.contains(QRegularExpression(QStringLiteral("Total de Itens :\\s+0"))));
}

void TestReport::landscapeGivesLandscapePage()
{
    QTemporaryDir dir;
    ItemsListing listing(2);
    // Landscape swaps the page to 297 by 210 mm, so the band grows from 210 - 20 to 297 - 20 mm.
    QCOMPARE(listing.report.bandWidth(), 190.0);
    listing.report.setOrientation(QPageLayout::Landscape);
    QCOMPARE(listing.report.bandWidth(), 277.0);
    listing.report.renderToPdf(pdfPath(dir));

    const QString size = pdfprobe::info(pdfPath(dir), QStringLiteral("Page size"));
    // A4 landscape is about 842 by 595 points; the pattern accepts both the rounded and the exact
    // forms the probe may report.
    QVERIFY2(size.contains(QRegularExpression(QStringLiteral("^(842|841\\.89) x (595|595\\.27\\d*) pts"))),
             qPrintable(size));
    const auto words = pdfprobe::words(pdfPath(dir));
    const auto* key = pdfprobe::findWord(words, QStringLiteral("42"));
    QVERIFY(key);
    // The band-aligned title now ends at 297 - 10 = 287 mm.
    QVERIFY2(qAbs(key->box.right() - 287 * kPointsPerMillimetre) < 0.6,
             "band-aligned text follows the wider band");
}

void TestReport::pageCountAndIssueTime()
{
    QTemporaryDir dir;
    ItemsListing listing(150);
    Band& footer = listing.report.pageFooter();
    // Only the PageNumber field is switched; the loop leaves the other footer fields alone.
    for (const auto& printable : footer.printables()) {
        if (auto* data = dynamic_cast<SystemData*>(printable.get());
            data && data->kind() == SystemData::Kind::PageNumber)
            data->setKind(SystemData::Kind::PageNumberOfCount);
    }
    auto& date = footer.add<SystemData>(SystemData::Kind::Date);
    date.setGeometry(0, 2, 20, 5);
    date.setPrefix(QStringLiteral("Dia "));

    int alternations = 0;
    // Counts detail callbacks over both passes, which is why 150 rows give 300 calls.
    listing.report.detail().setBeforePrint([&alternations](Band&, bool&) { ++alternations; });
    const int pages = listing.report.renderToPdf(pdfPath(dir));
    QCOMPARE(pages, 3);
    QCOMPARE(alternations, 2 * 150); // a measuring pass, then the drawing pass

    const QStringList texts = pdfprobe::pages(pdfPath(dir));
    for (int p = 1; p <= pages; ++p) {
        // With the count, each footer reads "Página: p / 3".
        QVERIFY2(texts[p - 1].contains(QRegularExpression(QStringLiteral("Página:\\s+%1\\s*/\\s*3").arg(p))),
                 qPrintable(texts[p - 1].right(200)));
        QVERIFY(texts[p - 1].contains(QStringLiteral("Dia 05/03/2024")));
    }
}

// A DataText formats by field kind: a DateTime at midnight prints only its date, other times add
// the time, numbers print with a decimal comma, and text prints unchanged.
void TestReport::fieldsFormatByKind()
{
    TableDataSource header({{QStringLiteral("DATA"), FieldKind::DateTime}});
    header.addRow({QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
    // The column header's field reads its own single-row source, which the test moves to its row
    // before rendering.
    header.first();

    TableDataSource rows({{QStringLiteral("QUANDO"), FieldKind::DateTime},
                          {QStringLiteral("QTD"), FieldKind::Number},
                          {QStringLiteral("TEXTO"), FieldKind::Text}});
    rows.addRow({QDateTime(QDate(2024, 3, 6), QTime(14, 7, 9)), 1234.5, QStringLiteral("1234.5")});
    rows.addRow({QDateTime(QDate(2024, 3, 7), QTime(0, 0)), QVariant(), QStringLiteral("x")});

    Report report;
    report.setMargins(QMarginsF(10, 10, 10, 10));
    report.setDataSource(&rows);
    report.columnHeader().setHeight(6);
    auto& headerDate = report.columnHeader().add<DataText>(QStringLiteral("DATA"));
    headerDate.setDataSource(&header);
    headerDate.setGeometry(0, 0, 30, 5);
    Band& detail = report.detail();
    detail.setHeight(5);
    // The "|" labels mark column edges in the extracted text, so an empty field shows up as two
    // bars with only whitespace between.
    detail.add<Label>(QStringLiteral("|")).setGeometry(0, 0, 2, 5);
    detail.add<DataText>(QStringLiteral("QUANDO")).setGeometry(5, 0, 50, 5);
    detail.add<Label>(QStringLiteral("|")).setGeometry(60, 0, 2, 5);
    detail.add<DataText>(QStringLiteral("QTD")).setGeometry(65, 0, 30, 5);
    detail.add<Label>(QStringLiteral("|")).setGeometry(100, 0, 2, 5);
    detail.add<DataText>(QStringLiteral("TEXTO")).setGeometry(105, 0, 30, 5);

    QTemporaryDir dir;
    report.renderToPdf(pdfPath(dir));
    const QString page = pdfprobe::pages(pdfPath(dir)).value(0);
    QVERIFY2(page.contains(QRegularExpression(QStringLiteral("^\\s*05/03/2024\\s*$"),
                                              QRegularExpression::MultilineOption)),
             qPrintable(page));
    QVERIFY(page.contains(QRegularExpression(
        QStringLiteral("\\|\\s+06/03/2024 14:07:09\\s+\\|\\s+1234,5\\s+\\|\\s+1234\\.5"))));
    // The null quantity prints nothing, leaving the second and third bars adjacent.
    QVERIFY(page.contains(QRegularExpression(QStringLiteral("\\|\\s+07/03/2024\\s+\\|\\s+\\|\\s+x"))));
}

void TestReport::pixelUnitIsOneNinetySixthInch()
{
    TableDataSource rows({{QStringLiteral("CODIGO"), FieldKind::Text}});
    rows.addRow({QStringLiteral("ABC")});
    Report report;
    // In pixel units each unit is 1/96 inch, but the margins are still taken in millimetres.
    report.setUnit(Report::Unit::Pixel);
    report.setMargins(QMarginsF(10, 10, 10, 10));
    report.setDataSource(&rows);
    // The 190 mm band is 190 / 25.4 * 96 = 718.11 pixels wide.
    QVERIFY(qAbs(report.bandWidth() - 718.11) < 0.01);
    report.detail().setHeight(14);
    report.detail().add<DataText>(QStringLiteral("CODIGO")).setGeometry(96, 0, 100, 14);

    QTemporaryDir dir;
    report.renderToPdf(pdfPath(dir));
    const QList<pdfprobe::Word> words = pdfprobe::words(pdfPath(dir));
    const auto* word = pdfprobe::findWord(words, QStringLiteral("ABC"));
    QVERIFY(word);
    // A left of 96 pixels is one inch, 72 points, added to the 10 mm margin.
    QVERIFY2(qAbs(word->box.left() - (72 + 10 * kPointsPerMillimetre)) < 0.6,
             qPrintable(QString::number(word->box.left())));
}

// An image field with no picture draws nothing; once a picture is set it fills its 40 by 20 mm
// box.
void TestReport::imageShowsOnlyWhenSet()
{
    TableDataSource rows({{QStringLiteral("X"), FieldKind::Text}});
    rows.addRow({QString()});
    Report report;
    report.setMargins(QMarginsF(10, 10, 10, 10));
    report.setDataSource(&rows);
    report.pageHeader().setHeight(20);
    auto& logo = report.pageHeader().add<Image>(QStringLiteral("QRImage1"));
    logo.setGeometry(0, 0, 40, 20);
    report.detail().setHeight(5);

    const int dpi = 50;
    // Page point 30 mm across and 20 mm down lies in the middle of the logo box; at 50 dpi that is
    // pixel (59, 39).
    const QPoint inside(qRound((10 + 20) / 25.4 * dpi), qRound((10 + 10) / 25.4 * dpi));
    QCOMPARE(QColor(report.renderPage(1, dpi).pixel(inside)), QColor(Qt::white));

    QImage red(4, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    // A 4 by 2 picture matches the box's 2:1 shape, so the red covers the sampled point.
    logo.setPicture(red);
    const QImage page = report.renderPage(1, dpi);
    QCOMPARE(QColor(page.pixel(inside)), QColor(Qt::red));
    // At 55 mm, beyond the box's 50 mm right edge, the page must stay white.
    const QPoint outside(qRound((10 + 45) / 25.4 * dpi), qRound((10 + 10) / 25.4 * dpi));
    QCOMPARE(QColor(page.pixel(outside)), QColor(Qt::white));
}

// Thirty W characters far exceed a 20 mm box, so drawing must be clipped at the box's right edge.
void TestReport::textWiderThanItsBoxIsCut()
{
    TableDataSource rows({{QStringLiteral("X"), FieldKind::Text}});
    rows.addRow({QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")});
    Report report;
    report.setMargins(QMarginsF(10, 10, 10, 10));
    report.setDataSource(&rows);
    report.detail().setHeight(10);
    report.detail().add<DataText>(QStringLiteral("X")).setGeometry(0, 0, 20, 10);

    const int dpi = 100;
    const QImage page = report.renderPage(1, dpi);
    // Counts pixels darker than mid-grey between two x positions in millimetres, across the detail
    // row from 10 to 20 mm down the page.
    auto darkIn = [&page, dpi](double fromMm, double toMm) {
        int dark = 0;
        for (int x = qRound(fromMm / 25.4 * dpi); x < qRound(toMm / 25.4 * dpi); ++x) {
            for (int y = qRound(10 / 25.4 * dpi); y < qRound(20 / 25.4 * dpi); ++y)
                dark += qGray(page.pixel(x, y)) < 128;
        }
        return dark;
    };
    QVERIFY(darkIn(10, 30) > 0);
    // The box spans 10 to 30 mm on the page; the extra half millimetre leaves room for
    // anti-aliased edge pixels.
    QCOMPARE(darkIn(30.5, 80), 0);
}

void TestReport::unwritablePdfThrows()
{
    ItemsListing listing(1);
    // The painter cannot open a file in a missing directory; Qt's warning is expected, and the
    // report must turn that failure into a ReportError.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY_THROWS_EXCEPTION(ReportError,
                             listing.report.renderToPdf(QStringLiteral("/nonexistent/dir/x.pdf")));
}

void TestReport::printsOnAPrinter()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(pdfPath(dir));
    // The printer asks for landscape, yet the output keeps the report's portrait A4, 595 points
    // wide, and the report's own 10 mm margins, since fullPage is set.
    printer.setPageOrientation(QPageLayout::Landscape); // the report's own layout wins
    ItemsListing listing(70);
    // Seventy rows overflow the 62 that fit on one page, giving two pages, and M070 lands on the
    // second.
    QCOMPARE(listing.report.print(&printer), 2);
    QVERIFY(printer.fullPage());

    QCOMPARE(pdfprobe::pageCount(pdfPath(dir)), 2);
    QVERIFY(pdfprobe::info(pdfPath(dir), QStringLiteral("Page size")).startsWith(QLatin1String("595")));
    const auto words = pdfprobe::words(pdfPath(dir));
    const auto* code = pdfprobe::findWord(words, QStringLiteral("M001"));
    QVERIFY(code);
    QVERIFY(qAbs(code->box.left() - 10.5 * kPointsPerMillimetre) < 0.6);
    QVERIFY(pdfprobe::findWord(words, QStringLiteral("M070"), 2));
}

void TestReport::reportBeforePrintCanCancel()
{
    QTemporaryDir dir;
    ItemsListing listing(3);
    int calls = 0;
    // The report-level callback runs once for each render; setting print to false stops the render
    // before any page, so it returns 0 and writes no file.
    listing.report.setBeforePrint([&calls](Report& report, bool& print) {
        ++calls;
        print = report.title() != QLatin1String("nada");
    });
    listing.report.setTitle(QStringLiteral("nada"));
    QCOMPARE(listing.report.renderToPdf(pdfPath(dir)), 0);
    QVERIFY(!QFile::exists(pdfPath(dir)));
    listing.report.setTitle(QStringLiteral("algo"));
    QCOMPARE(listing.report.renderToPdf(pdfPath(dir)), 1);
    // One call per render, the cancelled one included.
    QCOMPARE(calls, 2);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
