// The title sort of the transfer list (ordenaPorTitulo): only lines holding ORDER BY change, each
// into the built " ORDER BY <field>" with or without " DESC", a statement without one gets the
// line appended, and three clicks on one title give the statement of the first click again.

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "transfer/U_Transferencia_Material_Almoxarifado.h"

using fuzz::require;
using Screen = TF_Transferencia_Material_Almoxarifado;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const QStringList lines = input.text().split(QLatin1Char('\n'));
    const QString field = input.text();
    const QString built = QStringLiteral("ORDER BY ") + field;

    const QStringList sorted = Screen::ordenaPorTitulo(lines, field);
    require(sorted.size() == lines.size() || sorted.size() == lines.size() + 1,
            "at most the ORDER BY line is added");
    if (sorted.size() > lines.size())
        require(sorted.last() == QLatin1Char(' ') + built, "a statement without a sort gets the built line");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (sorted.at(i) == lines.at(i))
            continue;
        require(lines.at(i).contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive),
                "only lines holding ORDER BY change");
        require(sorted.at(i).endsWith(built) || sorted.at(i).endsWith(built + QLatin1String(" DESC")),
                "a changed line ends with the built clause");
    }

    // A field that cannot be mistaken for a sort clause of its own toggles with a period of two.
    // The direction is read from any " DESC" in the sort line, so a field that puts one there
    // (" ORDER BY DESCRICAO") sorts one way only, as the screen's rule says.
    const bool plainField = !field.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive) &&
                            !built.contains(QLatin1String(" DESC")) && !field.contains(QLatin1Char('(')) &&
                            !field.contains(QLatin1Char(')'));
    if (plainField) {
        const QStringList second = Screen::ordenaPorTitulo(sorted, field);
        require(second != sorted, "the second click changes the direction");
        require(Screen::ordenaPorTitulo(second, field) == sorted, "the third click sorts as the first");
    }
    return 0;
}
