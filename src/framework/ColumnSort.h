#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// Sorting a query by a clicked column title: the statement text rewritten below its order marker
// "/* Clausula ORDER BY */" (or wrapped as a sub-select when it has none), then reopened.
namespace ColumnSort {

// The statement lines after a title sort of statement text T by field (Q is the field in double
// quotes): cut before the order marker, or wrapped as a sub-select, then the marker and the ORDER
// BY line. toggle alternates ASC and DESC; without it no direction is written.
QStringList sortedStatement(const QString& T, const QString& field, bool toggle);
// A field name in double quotes, embedded double quotes doubled.
QString quoted(const QString& field);

} // namespace ColumnSort

// Sorts the column's query ascending by its field (any screen's grid may use it).
void ClassificaPorColuna(ui::DBGrid* grid, int column);
// The sort of OnCliqueTitulo and ClassificaPorColuna on a query, with the list screen's memory.
void OrdenaPorCampo(db::Query& query, const QString& field, bool toggle);
