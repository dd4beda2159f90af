#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

namespace testsupport {

// An exported spreadsheet as an independent reader sees it: openpyxl for XLSX, Python's csv
// module for CSV (tests/support/sheet_reader.py describes the JSON). Empty, with a warning
// saying why, when the file cannot be read.
QJsonObject readSheet(const QString& path);

// Whether a cell read back from an XLSX file holds a value of the database as the export writes
// it: null as an empty cell, a number as a number in `numberFormat`, a date as a date in
// "dd/mm/yyyy" (with the time when it is not midnight), anything else as a text (never a
// formula). `why` says what was expected when it does not.
bool xlsxCellHolds(const QJsonValue& cell, const QVariant& value, const QString& numberFormat, QString& why);
// The same for a field of a CSV file: null empty, numbers plain with "," as the decimal mark,
// dates "dd/MM/yyyy" (with the time), texts as they are, a "'" before one that looks like a formula.
bool csvFieldHolds(const QString& field, const QVariant& value, QString& why);

} // namespace testsupport
