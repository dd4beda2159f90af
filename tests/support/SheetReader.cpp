/*
 * Reads an exported XLSX or CSV file by running a Python script that prints it as JSON, then
 * checks cells of that JSON against database values. Each check branches on the value's type
 * (null, number, date-time, text) and writes a reason into "why" only when the cell does not
 * match.
 */
#include "support/SheetReader.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QProcess>

namespace testsupport {

QJsonObject readSheet(const QString& path)
{
    // Debian's own interpreter, which python3-openpyxl belongs to.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QORTA_SOURCE_DIR "/tests/support/sheet_reader.py"), path});
    // A timeout after 120 seconds, a crash or a nonzero exit all return an empty object, after
    // logging the script's error output.
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        qWarning("sheet_reader.py failed: %s", python.readAllStandardError().constData());
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(python.readAllStandardOutput());
    if (!document.isObject())
        qWarning("sheet_reader.py printed no JSON object");
    // Output that is not a JSON object also yields an empty object, which makes later row lookups
    // come back empty.
    return document.object();
}

namespace {

bool isNumber(const QVariant& v)
{
    // Only these integer and floating types count as numbers; a string of digits is checked as
    // text.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return true;
    default:
        return false;
    }
}

bool looksLikeFormula(const QString& s)
{
    // A text starting with "=", "+", "-" or "@" is expected in CSV with an apostrophe in front.
    return !s.isEmpty() && QStringLiteral("=+-@").contains(s.front());
}

} // namespace

bool xlsxCellHolds(const QJsonValue& cell, const QVariant& value, const QString& numberFormat, QString& why)
{
    const QJsonObject c = cell.toObject();
    if (value.isNull()) {
        if (!cell.isNull())
            why = QStringLiteral("expected an empty cell, got ") +
                  QJsonDocument(c).toJson(QJsonDocument::Compact);
        return cell.isNull();
    }
    const QString type = c.value("t").toString();
    if (isNumber(value)) {
        // A number must be an "n" cell, equal as a double, and carry exactly the given number
        // format.
        const bool ok = type == "n" && c.value("v").toDouble() == value.toDouble() &&
                        c.value("f").toString() == numberFormat;
        if (!ok)
            why = QStringLiteral("expected the number %1 as %2")
                      .arg(value.toDouble(), 0, 'g', 17)
                      .arg(numberFormat);
        return ok;
    }
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        const QDateTime seen = QDateTime::fromString(c.value("v").toString(), Qt::ISODateWithMs);
        // A date-time at midnight is expected in the date-only format; any other time also needs
        // hours, minutes and seconds.
        const QString format =
            when.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss");
        // A difference of up to 1 ms is accepted between the cell and the value.
        const bool ok = type == "d" && seen.isValid() && qAbs(seen.msecsTo(when)) <= 1 &&
                        c.value("f").toString() == format;
        if (!ok)
            why = QStringLiteral("expected the date %1 as %2").arg(when.toString(Qt::ISODate), format);
        return ok;
    }
    const bool ok =
        type == "s" && c.value("k").toString() == "s" && c.value("v").toString() == value.toString();
    if (!ok)
        why = QStringLiteral("expected the text \"%1\"").arg(value.toString());
    return ok;
}

bool csvFieldHolds(const QString& field, const QVariant& value, QString& why)
{
    QString expected;
    bool ok;
    if (value.isNull()) {
        ok = field.isEmpty();
    } else if (isNumber(value)) {
        bool seen = false;
        // The field is read with its comma taken as the decimal point; a field holding a "."
        // fails, so "2,5" matches 2.5 but "2.5" does not.
        const double number = QString(field).replace(',', '.').toDouble(&seen);
        // Both sides are compared after rounding to 15 significant digits; the key -11 is expected
        // as "-11".
        ok = seen && !field.contains('.') && number == QString::number(value.toDouble(), 'g', 15).toDouble();
        expected = QString::number(value.toDouble(), 'g', 15).replace('.', ',');
    } else if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        expected = when.toString(when.time() == QTime(0, 0) ? "dd/MM/yyyy" : "dd/MM/yyyy HH:mm:ss");
        ok = field == expected;
    } else {
        const QString s = value.toString();
        // "=HIPERLINK(\"x\")" is therefore expected as the same text with an apostrophe in front.
        expected = looksLikeFormula(s) ? QLatin1Char('\'') + s : s;
        ok = field == expected;
    }
    if (!ok)
        why = QStringLiteral("expected \"%1\", got \"%2\"").arg(expected, field);
    return ok;
}

} // namespace testsupport
