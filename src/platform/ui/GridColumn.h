#pragma once

#include <QColor>
#include <QString>

namespace ui {

// One column of a DBGrid: which field it shows and how.
struct GridColumn
{
    QString fieldName;
    // Title text; empty: the field's display label.
    QString title;
    // Width in pixels; negative: the grid's default; 0 hides the column.
    int width = -1;
    // Empty alignments: titles left, cells as the field's type suggests (numbers right).
    Qt::Alignment titleAlignment;
    Qt::Alignment alignment;
    // Background of the column's cells; invalid: the grid's colour.
    QColor color;
    bool visible = true;
    bool readOnly = false;
};

} // namespace ui
