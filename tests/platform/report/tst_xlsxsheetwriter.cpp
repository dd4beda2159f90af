/*
 * Table-driven check that the static XlsxSheetWriter::numberFormat turns a parsed Mask into the
 * exact format string the spreadsheet expects. Each data row pairs a mask with that expected
 * string, from plain placeholders through grouping, quoted text and several sections.
 */
#include "platform/report/Mask.h"
#include "platform/report/XlsxSheetWriter.h"

#include <QtTest>

using namespace report;

// Our masks in the spreadsheet's number-format notation: the same placeholders and sections,
// grouping written where the spreadsheet reads it, every other character quoted as literal text
// (the spreadsheet gives "%" and a trailing "," meanings of their own).
class TestXlsxSheetWriter final : public QObject
{
    Q_OBJECT

private slots:
    void numberFormat_data();
    void numberFormat();
};

void TestXlsxSheetWriter::numberFormat_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("format");
    // A comma in front of the placeholders asks for grouping, so ',0.000' becomes '#,##0.000' with
    // its decimals kept as they are.
    QTest::newRow("quantity") << ",0.000"
                              << "#,##0.000";
    QTest::newRow("money") << ",0.000000"
                           << "#,##0.000000";
    QTest::newRow("count") << "0"
                           << "0";
    QTest::newRow("grouping written as the spreadsheet does") << "#,##0.00"
                                                              << "#,##0.00";
    // Here the comma follows six placeholders, and the expected format moves it to '0,00000.00',
    // still with six digit placeholders and the same two decimals.
    QTest::newRow("grouping with many placeholders") << "000000,.00"
                                                     << "0,00000.00";
    QTest::newRow("optional decimals") << "0.##"
                                       << "0.##";
    QTest::newRow("text before") << "Total:,0"
                                 << "\"Total:\"#,##0";
    QTest::newRow("quoted text") << "'R$ ',0.00"
                                 << "\"R$ \"#,##0.00";
    QTest::newRow("percent is text") << "0.0%"
                                     << "0.0\"%\"";
    // Sections stay separated by ';', while the parentheses of the negative section and the
    // single-quoted word of the third come out as double-quoted literals.
    QTest::newRow("sections") << ",0.00;(,0.00);'zero'"
                              << "#,##0.00;\"(\"#,##0.00\")\";\"zero\"";
    // The space and the double-quoted text come out as one quoted run after the 0, with nothing
    // added for the trailing quotes.
    QTest::newRow("double-quoted text") << "0 \"pol\"\"\""
                                        << "0\" pol\"";
}

void TestXlsxSheetWriter::numberFormat()
{
    QFETCH(QString, mask);
    QFETCH(QString, format);
    // Each row also exercises the parsing of the mask text, since numberFormat takes a Mask built
    // from it rather than the raw string.
    QCOMPARE(XlsxSheetWriter::numberFormat(Mask(mask)), format);
}

QTEST_MAIN(TestXlsxSheetWriter)
#include "tst_xlsxsheetwriter.moc"
