/*
 * Reorders a query by one field. sortedStatement rebuilds the statement text as lines ending in
 * the order marker and an ORDER BY line, OrdenaPorCampo installs them and reopens the query under
 * a wait cursor, and ClassificaPorColuna resolves a grid column to its field name first. When the
 * query is the filter table of an entry-grid screen, that screen also gets the quoted field.
 */
#include "framework/ColumnSort.h"

#include "framework/C_EntryGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QRegularExpression>

namespace {
// Being an SQL comment, the marker changes nothing in what the query returns; everything from it
// on is replaced by each sort.
const QString OrderMarker = QStringLiteral("/* Clausula ORDER BY */");
}

namespace ColumnSort {

QString quoted(const QString& field)
{
    QString inner = field;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QStringList sortedStatement(const QString& T, const QString& field, bool toggle)
{
    const QString Q = quoted(field);
    QString direction;
    if (toggle)
        direction = T.contains(QStringLiteral("ORDER BY ") + Q + QStringLiteral(" ASC /* ORDER ASC */"))
                        ? QStringLiteral(" DESC /* ORDER DESC */")
                        : QStringLiteral(" ASC /* ORDER ASC */");
    const qsizetype p = T.indexOf(OrderMarker);
    const QString head = p >= 0 ? T.left(p) : QStringLiteral("SELECT * FROM (") + T + QStringLiteral(") X");
    QStringList lines = head.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    // A line break just before the marker leaves an empty last line after the split; dropping it
    // keeps repeated sorts from adding blank lines.
    if (p >= 0 && !lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines.append(OrderMarker);
    lines.append(QStringLiteral("ORDER BY ") + Q + direction);
    return lines;
}

} // namespace ColumnSort

void OrdenaPorCampo(db::Query& query, const QString& field, bool toggle)
{
    ui::WaitCursor wait;
    const QStringList lines = ColumnSort::sortedStatement(query.text(), field, toggle);
    query.setSql(lines); // the parameters keep their values and types
    query.open();
    if (auto* screen = qobject_cast<TF_EntryGrid2*>(query.parent())) {
        if (screen->MainTableFiltro == &query)
            screen->ULTIMO_ORDER_BY_Filtro = ColumnSort::quoted(field);
    }
}

void ClassificaPorColuna(ui::DBGrid* grid, int column)
{
    if (!grid || !grid->query())
        return;
    OrdenaPorCampo(*grid->query(), grid->columnFieldName(column), false);
}
