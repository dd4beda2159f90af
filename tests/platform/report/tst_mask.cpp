/*
 * Table-driven checks of the numeric mask formatter; every row goes through both a Mask object and
 * the free formatFloat function, and both must give the same text. The rows cover grouping,
 * rounding half away from zero on the decimal digits, the positive;negative;zero sections,
 * optional and required placeholders, quoted and bare literals, the empty mask and values that are
 * not finite. The default settings group thousands with '.' and mark decimals with ','. Another
 * test swaps them per call and process-wide, and the last reuses a single Mask to append into one
 * buffer.
 */
#include "platform/report/Mask.h"

#include <QTest>

#include <cmath>
#include <limits>

using report::FormatSettings;
using report::Mask;

class TestMask final : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void separatorsAreSettings();
    void maskIsReusable();
};

void TestMask::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    // The masks the system prints with.
    QTest::newRow("quantity") << 1234.5 << ",0.000"
                              << "1.234,500";
    QTest::newRow("quantity negative") << -1234.5 << ",0.000"
                                       << "-1.234,500";
    QTest::newRow("quantity zero") << 0.0 << ",0.000"
                                   << "0,000";
    QTest::newRow("quantity millions") << 1234567.891 << ",0.000"
                                       << "1.234.567,891";
    // 0.0005 lies exactly on the half at three decimals and becomes 0,001; the next row rounds its
    // negative away from zero to -0,001.
    QTest::newRow("quantity half up") << 0.0005 << ",0.000"
                                      << "0,001";
    QTest::newRow("quantity half away from zero") << -0.0005 << ",0.000"
                                                  << "-0,001";
    // When every rounded digit is zero no minus sign is printed, so -0.0004 gives 0,000.
    QTest::newRow("quantity rounds to zero, no minus") << -0.0004 << ",0.000"
                                                       << "0,000";
    // At six decimals the seventh digit of 1234.5678901 is 0, so the value is cut to 1.234,567890.
    QTest::newRow("money") << 1234.5678901 << ",0.000000"
                           << "1.234,567890";
    QTest::newRow("money small") << 0.1234565 << ",0.000000"
                                 << "0,123457";
    QTest::newRow("count") << 42.0 << "0"
                           << "42";
    QTest::newRow("count half") << 12.5 << "0"
                                << "13";
    QTest::newRow("count negative half") << -12.5 << "0"
                                         << "-13";
    QTest::newRow("count below half") << 0.4 << "0"
                                      << "0";
    QTest::newRow("count no grouping") << 1234567.0 << "0"
                                       << "1234567";
    // '#' placeholders print nothing when there is no digit for them, so 0.5 keeps only the
    // required "0"; a value with more integer digits than placeholders still prints all of them,
    // grouped.
    QTest::newRow("optional digits") << 1234.56 << "###,##0.00000"
                                     << "1.234,56000";
    QTest::newRow("optional digits below one") << 0.5 << "###,##0.00000"
                                               << "0,50000";
    QTest::newRow("optional digits overflow") << 123456789.0 << "###,##0.00000"
                                              << "123.456.789,00000";
    QTest::newRow("literal prefix") << 1234567.0 << "Total:,0"
                                    << "Total:1.234.567";
    QTest::newRow("literal prefix zero") << 0.0 << "Total:,0"
                                         << "Total:0";
    QTest::newRow("literal prefix negative") << -5.0 << "Total:,0"
                                             << "Total:-5";

    // Rounding works on the decimal digits, not on the binary approximation.
    QTest::newRow("2.675") << 2.675 << "0.00"
                           << "2,68";
    QTest::newRow("1.005") << 1.005 << "0.00"
                           << "1,01";
    // 999999.999 at two decimals carries through every digit to 1000000,00, which needs an extra
    // group.
    QTest::newRow("carry into new digit") << 999999.999 << ",0.00"
                                          << "1.000.000,00";
    QTest::newRow("carry from fraction") << 9.9996 << "0.000"
                                         << "10,000";

    // Sections positive;negative;zero.
    QTest::newRow("sections positive") << 3.0 << "0;(0);zero"
                                       << "3";
    QTest::newRow("sections negative") << -3.0 << "0;(0);zero"
                                       << "(3)";
    QTest::newRow("sections zero") << 0.0 << "0;(0);zero"
                                   << "zero";
    // The section is chosen after rounding: 0.004 becomes 0,00 and so takes the zero section. An
    // empty negative section falls back to the first one with a minus sign, and with two sections
    // zero uses the first.
    QTest::newRow("sections rounded to zero") << 0.004 << "0.00;(0.00);-"
                                              << "-";
    QTest::newRow("empty negative section") << -3.0 << "0;;zero"
                                            << "-3";
    QTest::newRow("two sections zero") << 0.0 << "0.0;(0.0)"
                                       << "0,0";
    // A ';' inside quotes is literal text and does not split sections.
    QTest::newRow("quoted separator in literal") << 7.0 << "'a;b'0"
                                                 << "a;b7";

    // Placeholders and literals.
    QTest::newRow("hash only, zero") << 0.0 << "#"
                                     << "";
    QTest::newRow("hash fraction trimmed") << 1.5 << "#.##"
                                           << "1,5";
    QTest::newRow("hash fraction none") << 1.0 << "0.##"
                                        << "1";
    QTest::newRow("required fraction then optional") << 1.25 << "0.0#"
                                                     << "1,25";
    QTest::newRow("required fraction kept") << 1.0 << "0.0#"
                                            << "1,0";
    QTest::newRow("leading zeros") << 5.0 << "000"
                                   << "005";
    QTest::newRow("extra digits go first") << 12345.0 << "00"
                                           << "12345";
    QTest::newRow("literal between digits") << 1234.0 << "00-00"
                                            << "12-34";
    // With no placeholder before the point a zero integer part is left out, but a non-zero one is
    // still printed.
    QTest::newRow("no integer placeholder") << 0.5 << ".00"
                                            << ",50";
    QTest::newRow("no integer placeholder, integer part") << 1.5 << ".00"
                                                          << "1,50";
    QTest::newRow("single quoted literal") << 5.0 << "'R$ '0.00"
                                           << "R$ 5,00";
    QTest::newRow("double quoted specifier") << 5.0 << "\"#\"0"
                                             << "#5";
    QTest::newRow("literal suffix") << 12.0 << "0 kg"
                                    << "12 kg";
    // Only the first '.' is the decimal point; the later one is dropped, leaving two required
    // decimals, so 1.5 gives 1,50.
    QTest::newRow("second point ignored") << 1.5 << "0.0.0"
                                          << "1,50";

    // The empty mask: shortest plain text.
    QTest::newRow("plain") << 1234.5 << ""
                           << "1234,5";
    QTest::newRow("plain fraction") << 0.1 << ""
                                    << "0,1";
    QTest::newRow("plain integer") << 1234567.0 << ""
                                   << "1234567";
    QTest::newRow("plain negative") << -2.5 << ""
                                    << "-2,5";
    QTest::newRow("plain zero") << 0.0 << ""
                                << "0";
    QTest::newRow("plain negative zero") << -0.0 << ""
                                         << "0";
    // Very large or very small magnitudes switch to exponent notation with an upper-case E.
    QTest::newRow("plain huge") << 1e20 << ""
                                << "1E20";
    QTest::newRow("plain tiny") << 1.5e-7 << ""
                                << "1,5E-7";
    // The sum is 0.30000000000000004 as a double; at 15 significant digits it becomes 0,3.
    QTest::newRow("plain 15 digits") << 0.1 + 0.2 << ""
                                     << "0,3";
    // 1e20 is beyond what the mask can print, so the plain form is used.
    QTest::newRow("masked beyond range falls back") << 1e20 << ",0"
                                                    << "1E20";
    // NaN and infinities ignore the mask and print as upper-case words, with a minus for negative
    // infinity.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << ",0.00"
                         << "NAN";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "0"
                                    << "-INF";
}

void TestMask::format()
{
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);

    QCOMPARE(Mask(mask).format(value), expected);
    QCOMPARE(report::formatFloat(mask, value), expected);
}

void TestMask::separatorsAreSettings()
{
    FormatSettings english;
    english.thousandSeparator = QLatin1Char(',');
    english.decimalSeparator = QLatin1Char('.');
    QCOMPARE(report::formatFloat(u",0.000", 1234567.5, english), QStringLiteral("1,234,567.500"));
    QCOMPARE(report::formatFloat(u"", 2.5, english), QStringLiteral("2.5"));

    // setCurrent changes the default for the whole process, so the old settings are put back
    // before any QCOMPARE can return early and leave them changed.
    const FormatSettings saved = FormatSettings::current();
    FormatSettings::setCurrent(english);
    const QString withCurrent = report::formatFloat(u",0.0", 1234.5);
    FormatSettings::setCurrent(saved);
    QCOMPARE(withCurrent, QStringLiteral("1,234.5"));
    // After the restore the default '.' and ',' separators are in force again.
    QCOMPARE(report::formatFloat(u",0.0", 1234.5), QStringLiteral("1.234,5"));
}

void TestMask::maskIsReusable()
{
    const Mask mask(u",0.000000");
    QString buffer;
    for (double value : {1.0, 22.5, -333.25}) {
        // resize(0) empties the buffer so appendTo holds only this value; after the loop it still
        // holds the last one.
        buffer.resize(0);
        mask.appendTo(buffer, value);
        QCOMPARE(buffer, mask.format(value));
    }
    QCOMPARE(buffer, QStringLiteral("-333,250000"));
    QCOMPARE(mask.pattern(), QStringLiteral(",0.000000"));
    QVERIFY(Mask().isEmpty());
}

QTEST_GUILESS_MAIN(TestMask)
#include "tst_mask.moc"
