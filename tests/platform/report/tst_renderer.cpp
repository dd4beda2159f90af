// How the renderer reads its data source: every reading it starts ends with finish(), whatever
// way the rendering takes, so that a source holding a cursor can let it go.
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DataText.h"
#include "platform/report/Report.h"
#include "platform/report/SystemData.h"

#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace report;

namespace {

// Rows 1..n of one number field, writing down each call the renderer makes.
class RecordingSource final : public DataSource
{
public:
    // With rows at 0, first() already reports the end.
    explicit RecordingSource(int rows) : m_rows(rows) {}

    // Restarts at row 1 on each call, so the second reading in a page-count render sees the same
    // rows again.
    bool first() override
    {
        calls << QStringLiteral("first");
        m_row = 1;
        return m_row <= m_rows;
    }
    bool next() override
    {
        calls << QStringLiteral("next");
        // Moving past the last row makes next() return false and value() null; the expected lists
        // include this final failing call, e.g. three next calls for three rows.
        ++m_row;
        return m_row <= m_rows;
    }
    void finish() override { calls << QStringLiteral("finish"); }
    // Ignores the field name, so the DataText and the callbacks all read the current row number.
    QVariant value(const QString&) const override { return m_row <= m_rows ? QVariant(m_row) : QVariant(); }
    FieldKind kind(const QString&) const override { return FieldKind::Number; }

    // Every call in order, compared whole against the expected list.
    QStringList calls;

private:
    int m_rows;
    int m_row = 0;
};

// Which band callback, if any, throws during the render.
enum class Failure
{
    None,
    DetailOfRow2,
    PageHeader
};

} // namespace

Q_DECLARE_METATYPE(Failure)

class tst_Renderer final : public QObject
{
    Q_OBJECT

private slots:
    void everyReadingEndsWithFinish_data();
    void everyReadingEndsWithFinish();
};

void tst_Renderer::everyReadingEndsWithFinish_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("printIfEmpty");
    QTest::addColumn<bool>("pageCount");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QStringList>("calls");

    const QString f = QStringLiteral("first");
    const QString n = QStringLiteral("next");
    const QString e = QStringLiteral("finish");
    QTest::newRow("to the last row") << 3 << false << false << Failure::None << QStringList{f, n, n, n, e};
    QTest::newRow("no row, no page") << 0 << false << false << Failure::None << QStringList{f, e};
    QTest::newRow("no row, a framed page") << 0 << true << false << Failure::None << QStringList{f, e};
    // A page count must be known before drawing, so the expected list holds two complete readings,
    // each closed by finish.
    QTest::newRow("page count: a layout pass, then the drawing")
        << 2 << false << true << Failure::None << QStringList{f, n, n, e, f, n, n, e};
    // Row 1 prints, next() moves to row 2, that row's detail callback throws, and finish() must
    // still follow.
    QTest::newRow("the detail of row 2 fails")
        << 3 << false << false << Failure::DetailOfRow2 << QStringList{f, n, e};
    // The header throws after first() but before any detail row, so no next() appears.
    QTest::newRow("the first page header fails")
        << 3 << false << false << Failure::PageHeader << QStringList{f, e};
}

void tst_Renderer::everyReadingEndsWithFinish()
{
    QFETCH(int, rows);
    QFETCH(bool, printIfEmpty);
    QFETCH(bool, pageCount);
    QFETCH(Failure, failure);
    QFETCH(QStringList, calls);

    RecordingSource source(rows);
    Report report;
    report.setDataSource(&source);
    report.setPrintIfEmpty(printIfEmpty);
    report.pageHeader().setHeight(10);
    report.detail().setHeight(5);
    report.detail().add<DataText>(QStringLiteral("N")).setGeometry(0, 0, 20, 5);
    if (pageCount)
        report.pageFooter().add<SystemData>(SystemData::Kind::PageCount).setGeometry(0, 0, 20, 5);
    // Without a page count the footer takes no height.
    report.pageFooter().setHeight(pageCount ? 5 : 0);
    if (failure == Failure::DetailOfRow2) {
        // Reads the row through the source itself; the empty field name works because
        // RecordingSource ignores it.
        report.detail().setBeforePrint([&source](Band&, bool&) {
            if (source.value({}).toInt() == 2)
                throw std::runtime_error("falha ao imprimir a linha");
        });
    } else if (failure == Failure::PageHeader) {
        report.pageHeader().setBeforePrint(
            [](Band&, bool&) { throw std::runtime_error("falha no cabeçalho"); });
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    if (failure == Failure::None)
        report.renderToPdf(pdf);
    else
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, report.renderToPdf(pdf));
    QCOMPARE(source.calls, calls);
}

QTEST_MAIN(tst_Renderer)
#include "tst_renderer.moc"
