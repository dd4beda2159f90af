/*
 * Tests report bands: finding printables by name and type and removing them, measuring the
 * rightmost edge of a band's contents, and the font chain in which a printable without its own
 * font uses its band's, and a band without one uses the report's.
 */
#include "platform/report/Band.h"
#include "platform/report/DataText.h"
#include "platform/report/Label.h"
#include "platform/report/Report.h"
#include "platform/report/Shape.h"

#include <QTest>

using namespace report;

class TestBand final : public QObject
{
    Q_OBJECT

private slots:
    void findsAndRemovesPrintables();
    void contentRightIsTheRightmostEdge();
    void fontsAreInheritedFromBandThenReport();
};

void TestBand::findsAndRemovesPrintables()
{
    Report report;
    Band& footer = report.pageFooter();
    QCOMPARE(&report.band(Band::Kind::PageFooter), &footer);
    QCOMPARE(footer.kind(), Band::Kind::PageFooter);

    auto& label = footer.add<Label>(QStringLiteral("Emissão:"), QStringLiteral("QRLabel5"));
    footer.add<Shape>(Shape::Kind::HorizontalLine, QStringLiteral("QRShape2"));
    QCOMPARE(label.band(), &footer);
    // The lookup ignores case, and the typed find returns null when the name exists but belongs to
    // another type.
    QCOMPARE(footer.find(QStringLiteral("qrlabel5")), &label);
    QCOMPARE(footer.find<Label>(QStringLiteral("QRLabel5")), &label);
    QCOMPARE(footer.find<DataText>(QStringLiteral("QRLabel5")), nullptr);
    QCOMPARE(footer.find(QStringLiteral("QRLabel6")), nullptr);

    footer.remove(&label);
    // Only the shape is left after removing the label.
    QCOMPARE(footer.printables().size(), std::size_t(1));
    QCOMPARE(footer.find(QStringLiteral("QRLabel5")), nullptr);
    QVERIFY(footer.find<Shape>(QStringLiteral("QRShape2")));
}

void TestBand::contentRightIsTheRightmostEdge()
{
    Report report;
    Band& columns = report.columnHeader();
    // A band with no printables has a right edge of 0.
    QCOMPARE(columns.contentRight(), 0.0);
    columns.add<Label>(QStringLiteral("Código")).setGeometry(1, 0, 76, 18);
    columns.add<Label>(QStringLiteral("Nome")).setGeometry(87, 0, 200, 18);
    columns.add<Label>(QStringLiteral("Curto")).setGeometry(10, 0, 5, 18);
    // The edge is the largest x plus width: 1+76=77, 87+200=287, 10+5=15, so 287 even though a
    // narrower label was added last.
    QCOMPARE(columns.contentRight(), 287.0);
}

void TestBand::fontsAreInheritedFromBandThenReport()
{
    Report report;
    QCOMPARE(report.font().family(), QStringLiteral("Arial"));
    QCOMPARE(report.font().pointSize(), 10);

    Band& detail = report.detail();
    auto& inherited = detail.add<DataText>(QStringLiteral("CAMPO"));
    auto& own = detail.add<Label>(QStringLiteral("Título"));
    own.setFont(QFont(QStringLiteral("Tahoma"), 14));
    // No band font is set yet, so the report's Arial 10 comes through.
    QCOMPARE(inherited.font().pointSize(), 10);

    detail.setFont(QFont(QStringLiteral("Arial"), 9));
    QCOMPARE(inherited.font().pointSize(), 9);
    QCOMPARE(own.font().pointSize(), 14);
    // The band's font stays with its own printables; another band still sees the report's 10
    // points.
    QCOMPARE(report.summary().font().pointSize(), 10);

    // Clearing the label's own font sends it back to the band's 9-point font.
    own.clearFont();
    QCOMPARE(own.font().pointSize(), 9);
}

QTEST_GUILESS_MAIN(TestBand)
#include "tst_band.moc"
