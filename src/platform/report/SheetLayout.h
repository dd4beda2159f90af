#pragma once

#include "platform/report/Mask.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace report {

class DataSource;

// One column of a report's rows as a spreadsheet holds them: its title, the field it shows, the
// mask its numbers print with (none: the plain number) and its width in the report's unit.
struct SheetColumn
{
    QString title;
    QString field;
    Mask mask;
    qreal width = 0;
};

// A fact printed above the rows (a transfer's date, its warehouses): a label and the current
// row's value of a field of another data source, which the export never moves, or, without a
// field, a value of its own.
struct SheetFact
{
    QString label;
    DataSource* source = nullptr;
    QString field;
    Mask mask;
    QVariant value;
};

// What a report's rows look like in a spreadsheet. A report without columns has no export.
struct SheetLayout
{
    std::vector<SheetFact> facts;
    std::vector<SheetColumn> columns;

    bool isEmpty() const { return columns.empty(); }
};

} // namespace report
