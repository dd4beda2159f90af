/*
 * Tests the conversions in ValueText: valueToText turns a value into display text, textToNumber
 * reads a number written with a decimal point or comma, and textToDateTime reads day-first or ISO
 * dates, with or without a time. Each conversion has a table of inputs and expected results.
 */
#include "platform/db/ValueText.h"

#include <QTest>

class tst_ValueText final : public QObject
{
    Q_OBJECT
private slots:
    void textOfValues_data();
    void textOfValues();
    void parsesNumbers_data();
    void parsesNumbers();
    void parsesDates_data();
    void parsesDates();
};

void tst_ValueText::textOfValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    // A null value and a typed null both give empty text.
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<double>()) << "";
    // A whole double drops its decimal part.
    QTest::newRow("whole double") << QVariant(12.0) << "12";
    QTest::newRow("fraction") << QVariant(0.5) << "0.5";
    // The shortest text that reads back as the same double, not a longer expansion of the binary
    // value.
    QTest::newRow("shortest round trip") << QVariant(2.675) << "2.675";
    // Large whole numbers have no exponent and no grouping.
    QTest::newRow("large whole") << QVariant(1000000.0) << "1000000";
    QTest::newRow("negative") << QVariant(-3.25) << "-3.25";
    QTest::newRow("integer") << QVariant(qlonglong(42)) << "42";
    QTest::newRow("text") << QVariant(QStringLiteral("Almoxarifado")) << "Almoxarifado";
    // A time of midnight is left out; the date is day first.
    QTest::newRow("date at midnight") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << "05/03/2024";
    // Any other time is appended as hours, minutes and seconds.
    QTest::newRow("date with time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)))
                                    << "05/03/2024 14:07:09";
    QTest::newRow("date only") << QVariant(QDate(2024, 12, 31)) << "31/12/2024";
}

void tst_ValueText::textOfValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(db::valueToText(value), text);
}

void tst_ValueText::parsesNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    QTest::newRow("point") << "12.5" << true << 12.5;
    QTest::newRow("comma") << "12,5" << true << 12.5;
    // With a comma as the decimal mark, the point groups thousands: 1.234,5 reads as 1234.5.
    QTest::newRow("thousands and comma") << "1.234,5" << true << 1234.5;
    // Blanks around the number are ignored.
    QTest::newRow("blanks") << "  7 " << true << 7.0;
    // More than one comma is rejected.
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void tst_ValueText::parsesNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double parsed = 0;
    QCOMPARE(db::textToNumber(text, &parsed), ok);
    // On failure only the result flag is checked, not what was written to parsed.
    if (ok)
        QCOMPARE(parsed, value);
}

void tst_ValueText::parsesDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("value");

    // Day first: 05/03/2024 is 5 March.
    QTest::newRow("short date") << "05/03/2024" << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("with time") << "05/03/2024 14:07:09" << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    QTest::newRow("iso") << "2024-03-05" << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("iso with time") << "2024-03-05 08:30:00" << QDateTime(QDate(2024, 3, 5), QTime(8, 30));
    // 31 February is no date, so the result is a null QDateTime.
    QTest::newRow("not a date") << "31/02/2024" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void tst_ValueText::parsesDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, value);
    QCOMPARE(db::textToDateTime(text), value);
}

QTEST_GUILESS_MAIN(tst_ValueText)
#include "tst_ValueText.moc"
