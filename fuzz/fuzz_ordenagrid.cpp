// The title sort of the basic lookup (ComandoOrdenadoPorColuna): the text before the first
// "where" (or, without one, before the first "order by") is kept, the condition between them is
// re-attached trimmed, the old ordering is dropped and the column's ordering is appended; clicks
// on one title alternate ascending and descending.

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "lookup/C_PesquisaGlobal.h"

using fuzz::require;

namespace {

const QString Asc = QStringLiteral(" ASC /* ORDER ASC */");
const QString Desc = QStringLiteral(" DESC /* ORDER DESC */");

QString quotedName(QString field)
{
    return QLatin1Char('"') + field.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// What the rebuilt statement must be, from the positions of the keywords in the text itself.
QString expectedCommand(const QString& text, const QString& q)
{
    const qsizetype w = text.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    const qsizetype o = text.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    QString base = text;
    QString condition;
    if (w >= 0) {
        base = text.left(w);
        const qsizetype end = o >= 0 ? o : text.size() - 2;
        if (end > w + 6)
            condition = text.mid(w + 6, end - (w + 6)).trimmed();
    } else if (o >= 0) {
        base = text.left(o);
    }
    const QString direction = text.contains(QStringLiteral(" order by ") + q + Asc) ? Desc : Asc;
    return base + (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition) +
           QStringLiteral(" order by ") + q + direction;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    // The statement as Query::text() gives it: every line followed by a line break.
    QString text;
    const QStringList lines = input.text().split(QLatin1Char('\n'));
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    const QString field = input.text();
    const QString q = quotedName(field);

    const QString command = ComandoOrdenadoPorColuna(text, field);
    const QString expected = expectedCommand(text, q);
    if (command != expected)
        fuzz::fail(
            "the statement is cut at its first where and order by",
            QStringLiteral("statement:\n%1\nrebuilt:\n%2\nexpected:\n%3").arg(text, command, expected));

    // Three clicks: ascending, descending, ascending, when nothing else in the statement looks
    // like one of the keywords or like the column's own ordering.
    const bool plain = !field.contains(QLatin1String("where"), Qt::CaseInsensitive) &&
                       !field.contains(QLatin1String("order by"), Qt::CaseInsensitive) &&
                       !text.contains(QStringLiteral(" order by ") + q, Qt::CaseInsensitive);
    if (plain) {
        const QString second = ComandoOrdenadoPorColuna(command + QLatin1String("\r\n"), field);
        const QString third = ComandoOrdenadoPorColuna(second + QLatin1String("\r\n"), field);
        require(command.endsWith(QStringLiteral(" order by ") + q + Asc), "the first click sorts ascending");
        require(second.endsWith(QStringLiteral(" order by ") + q + Desc),
                "the second click sorts descending");
        require(third.endsWith(QStringLiteral(" order by ") + q + Asc), "the third click sorts ascending");
    }
    return 0;
}
