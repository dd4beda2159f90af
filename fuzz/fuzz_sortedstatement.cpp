// The title sort of the list screens (ColumnSort::sortedStatement): the statement is cut
// before its order marker, or wrapped once as a sub-select, and ends with the marker and the
// ORDER BY line; sorting the result again keeps the same head, and the toggling sort alternates
// ascending and descending.

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "framework/ColumnSort.h"

using fuzz::require;

namespace {

const QString Marker = QStringLiteral("/* Clausula ORDER BY */");
const QString Asc = QStringLiteral(" ASC /* ORDER ASC */");
const QString Desc = QStringLiteral(" DESC /* ORDER DESC */");

QString quotedName(QString field)
{
    return QLatin1Char('"') + field.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The statement text of a query holding these lines.
QString textOf(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

QString normalizedBreaks(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const bool toggle = input.flag();
    const QString statement = input.text();
    const QString field = input.text();
    const QString q = quotedName(field);
    require(ColumnSort::quoted(field) == q, "a field is quoted with its double quotes doubled");

    const QStringList lines = ColumnSort::sortedStatement(statement, field, toggle);
    require(lines.size() >= 2, "the marker and the ORDER BY line are always written");
    const QString direction = !toggle                                                     ? QString()
                              : statement.contains(QStringLiteral("ORDER BY ") + q + Asc) ? Desc
                                                                                          : Asc;
    require(lines.last() == QStringLiteral("ORDER BY ") + q + direction, "the ORDER BY line");
    require(lines.at(lines.size() - 2) == Marker, "the marker line before the ORDER BY line");

    const QStringList head = lines.mid(0, lines.size() - 2);
    const qsizetype marker = statement.indexOf(Marker);
    if (marker < 0) {
        require(head.join(QLatin1Char('\n')) ==
                    normalizedBreaks(QStringLiteral("SELECT * FROM (") + statement + QStringLiteral(") X")),
                "a statement without the marker is wrapped whole as a sub-select");
    } else {
        QString before = normalizedBreaks(statement.left(marker));
        if (before.endsWith(QLatin1Char('\n')))
            before.chop(1);
        require(head.join(QLatin1Char('\n')) == before, "a statement is cut right before its marker");
    }

    // A second click finds the marker that the first one wrote.
    const QStringList again = ColumnSort::sortedStatement(textOf(lines), field, toggle);
    require(again.mid(0, again.size() - 2) == head, "sorting a sorted statement keeps its head");
    const bool plainField = !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r'));
    if (toggle && plainField && !textOf(head).contains(QStringLiteral("ORDER BY ") + q + Asc))
        require(again.last() == QStringLiteral("ORDER BY ") + q + (direction == Asc ? Desc : Asc),
                "clicks on one title alternate ascending and descending");
    return 0;
}
