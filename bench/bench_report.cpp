// Report engine benchmark: a 50,000-row listing rendered to PDF by the banded report engine
// against the same strings drawn at the same positions straight with QPainter on a QPdfWriter,
// and the engine's peak memory for 5,000 and 50,000 rows (each measured in a child process).

#include "BenchCommon.h"

#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DataText.h"
#include "platform/report/Label.h"
#include "platform/report/Mask.h"
#include "platform/report/Report.h"
#include "platform/report/SystemData.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRows = 50000;
constexpr int kRuns = 3;
// Dots per inch of the raw writer. Millimetres become dots through kResolution / 25.4, so 10 mm is
// about 472.4 dots.
constexpr int kResolution = 1200;
constexpr qreal kMargin = 10;     // mm
constexpr qreal kRowHeight = 3.5; // mm
constexpr qreal kHeaderHeight = 10;
constexpr qreal kFooterHeight = 6;

// Rows computed from their number, so that the data itself takes no memory.
class GeneratedRows final : public report::DataSource
{
public:
    // Walks rows 0 to count-1 by index. first() resets to 0 and reports whether any row exists, so
    // a count of zero yields no rows.
    explicit GeneratedRows(int count) : count_(count) {}

    bool first() override
    {
        current_ = 0;
        return count_ > 0;
    }
    // With count 3, first() followed by next() twice visits rows 0, 1 and 2, and the third next()
    // returns false.
    bool next() override { return ++current_ < count_; }
    QVariant value(const QString& field) const override
    {
        // Chooses a value by the first letter of the field name alone, and any other letter,
        // VALOR's V included, falls to the default. Row 2 gives "100002", quantity 3.125, "CX" and
        // 0.246914. An empty name has no at(0).
        switch (field.at(0).unicode()) {
        case 'C':
            return QString::number(100000 + current_);
        case 'N':
            return QStringLiteral("Material de consumo número %1").arg(current_);
        case 'Q':
            return current_ * 1.5 + 0.125;
        case 'U':
            return current_ % 2 ? QStringLiteral("UN") : QStringLiteral("CX");
        default:
            return current_ * 0.123457;
        }
    }
    report::FieldKind kind(const QString& field) const override
    {
        const char16_t c = field.at(0).unicode();
        // Q and V pick out QUANTIDADE and VALOR, the two numeric columns.
        return c == 'Q' || c == 'V' ? report::FieldKind::Number : report::FieldKind::Text;
    }

private:
    int count_;
    int current_ = 0;
};

struct Column
{
    const char* field;
    qreal left;
    qreal width;
    bool right;
    const char* mask;
};

// left and width are millimetres inside the margins, and right aligns to the column's right edge.
// An empty mask prints the value's plain text.
constexpr Column kColumns[] = {{"CODIGO", 0.5, 15, false, ""},
                               {"NOME", 17.5, 70, false, ""},
                               {"QUANTIDADE", 90, 25, true, ",0.000"},
                               {"UNIDADE", 117, 8, false, ""},
                               {"VALOR", 130, 30, true, ",0.000000"}};

const QString kTitle = QStringLiteral("Listagem de Materiais");

// Uses the same geometry that renderRaw draws by hand: a title label in the header, one DataText
// per column in the detail band, and a page number in the footer.
void buildReport(report::Report& report, report::DataSource& rows)
{
    report.setDataSource(&rows);
    report.setMargins(QMarginsF(kMargin, kMargin, kMargin, kMargin));
    report.setTitle(kTitle);
    report.setFont(QFont(QStringLiteral("Arial"), 8));
    report.pageHeader().setHeight(kHeaderHeight);
    report.pageHeader().add<report::Label>(kTitle).setGeometry(0, 2, 100, 6);
    report.detail().setHeight(kRowHeight);
    for (const Column& column : kColumns) {
        auto& text = report.detail().add<report::DataText>(QString::fromLatin1(column.field));
        text.setGeometry(column.left, 0, column.width, kRowHeight);
        text.setAlignment(column.right ? Qt::AlignRight : Qt::AlignLeft);
        text.setMask(QString::fromLatin1(column.mask));
    }
    report.pageFooter().setHeight(kFooterHeight);
    auto& page = report.pageFooter().add<report::SystemData>(report::SystemData::Kind::PageNumber);
    page.setGeometry(180, 1, 10, 4);
}

int renderWithEngine(const QString& path, int rows)
{
    GeneratedRows data(rows);
    report::Report report;
    buildReport(report, data);
    // main compares this value with the raw side's page count.
    return report.renderToPdf(path);
}

// The same page frame and strings, drawn by hand.
int renderRaw(const QString& path, int rows)
{
    QPdfWriter writer(path);
    writer.setResolution(kResolution);
    // The page is A4 with no layout margins, because kMargin is added to every position by hand.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QFont font(QStringLiteral("Arial"), 8);
    font.setKerning(false);
    const QFontMetricsF metrics(font, &writer);
    const qreal dots = kResolution / 25.4;
    const qreal ascent = metrics.ascent();

    GeneratedRows data(rows);
    std::vector<report::Mask> masks;
    std::vector<QString> fields;
    for (const Column& column : kColumns) {
        masks.emplace_back(QString::fromLatin1(column.mask));
        fields.push_back(QString::fromLatin1(column.field));
    }
    // Rows stop where the footer starts: 297 - 10 - 6 = 281 mm.
    const qreal bottom = 297 - kMargin - kFooterHeight;
    QPainter painter(&writer);
    painter.setFont(font);
    int page = 0;
    qreal y = 0;
    // Every page after the first begins with newPage(). The title sits 2 mm into the header, and
    // rows start at y = 20 mm.
    auto startPage = [&] {
        if (page++ > 0)
            writer.newPage();
        painter.drawText(QPointF(kMargin * dots, (kMargin + 2) * dots + ascent), kTitle);
        y = kMargin + kHeaderHeight;
    };
    // The page number goes at 190 mm across and 1 mm into the footer, which is the footer's (180,
    // 1) shifted by the margin.
    auto finishPage = [&] {
        painter.drawText(QPointF((kMargin + 180) * dots, (297 - kMargin - kFooterHeight + 1) * dots + ascent),
                         QString::number(page));
    };
    startPage();
    QString text;
    for (bool more = data.first(); more; more = data.next()) {
        // Rows start at 20 mm and advance 3.5 mm until y exceeds 277.5, so a page takes 74 rows
        // and 50,000 rows fill 676 pages.
        if (y + kRowHeight > bottom) {
            finishPage();
            startPage();
        }
        for (std::size_t i = 0; i < std::size(kColumns); ++i) {
            const Column& column = kColumns[i];
            const QVariant value = data.value(fields[i]);
            // resize(0) empties the string but keeps its buffer, so each cell appends without a
            // fresh allocation.
            text.resize(0);
            if (masks[i].isEmpty())
                text += value.toString();
            else
                masks[i].appendTo(text, value.toDouble());
            qreal x = (kMargin + column.left) * dots;
            // A right-aligned cell starts at its right edge minus the text's advance. A 25 mm
            // column's edge lies about 1181 dots past its left.
            if (column.right)
                x += column.width * dots - metrics.horizontalAdvance(text);
            // drawText places text on its baseline, so ascent is added to the row's top to match a
            // top-aligned cell.
            painter.drawText(QPointF(x, y * dots + ascent), text);
        }
        y += kRowHeight;
    }
    finishPage();
    painter.end();
    // The page count equals the number of startPage calls.
    return page;
}

// Reads the VmHWM line of /proc/self/status, the peak resident set. "VmHWM:   123456 kB" gives
// 123456, and a missing file or line gives -1.
long peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Renders in a fresh process and returns that process's peak resident memory.
long peakMemoryFor(int rows)
{
    // Runs this executable again with --peak-memory, offscreen, and reads the one number it
    // prints. A failed wait or a nonzero exit gives -1.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak-memory"), QString::number(rows)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides write the same path, each run overwriting the last, and the folder is removed
    // when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));

    // In child mode the program renders once and prints its peak, so the parent's memory never
    // mixes into the reading.
    if (argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0) {
        renderWithEngine(path, std::atoi(argv[2]));
        std::printf("%ld\n", peakResidentKilobytes());
        return 0;
    }

    int enginePages = 0;
    int rawPages = 0;
    const double ratio = bench::ratio(
        kRuns, [&] { enginePages = renderWithEngine(path, kRows); },
        [&] { rawPages = renderRaw(path, kRows); });
    std::printf("listing-pdf: %d rows, %d pages (raw %d), median of %d alternating runs\n", kRows,
                enginePages, rawPages, kRuns);
    bench::report("listing-pdf", ratio, 1.50);

    // Measures 5,000 and 50,000 rows. A ratio near 1 means the engine's peak does not grow with
    // the rows.
    const long small = peakMemoryFor(kRows / 10);
    const long large = peakMemoryFor(kRows);
    std::printf("listing-pdf: peak memory %ld kB for %d rows, %ld kB for %d rows: ratio %.2f (goal: flat)\n",
                small, kRows / 10, large, kRows, small > 0 ? double(large) / double(small) : 0.0);
    // The exit status needs equal page counts above zero and both peak readings; the time ratio
    // does not affect it.
    return enginePages == rawPages && enginePages > 0 && small > 0 && large > 0 ? 0 : 1;
}
