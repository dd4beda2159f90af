// SubstituiTexto against a character-by-character replacement: every occurrence, left to right,
// without overlapping and without searching the replacement again.

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "shell/DatabaseRoutines.h"

using fuzz::require;

namespace {

// Builds the expected result left to right: a match appends troca and jumps past the whole match,
// so occurrences never overlap and troca is never searched again. For example, texto "aaa", busca
// "aa" and troca "b" give "ba".
QString replacedByHand(const QString& texto, const QString& busca, const QString& troca)
{
    // An empty busca would match at every position without moving i forward, so it is taken as
    // changing nothing.
    if (busca.isEmpty())
        return texto;
    QString result;
    qsizetype i = 0;
    while (i < texto.size()) {
        // mid clamps at the end of texto, so a tail shorter than busca compares unequal and is
        // copied character by character.
        if (QStringView(texto).mid(i, busca.size()) == busca) {
            result += troca;
            i += busca.size();
        } else {
            result += texto[i];
            ++i;
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const QString texto = input.text();
    const QString busca = input.text();
    const QString troca = input.text();

    const QString result = SubstituiTexto(texto, busca, troca);
    require(result == replacedByHand(texto, busca, troca), "every occurrence is replaced, left to right");
    // Because matches never overlap, putting busca back in place of itself must rebuild texto
    // exactly.
    require(SubstituiTexto(texto, busca, busca) == texto, "replacing a text by itself changes nothing");
    return 0;
}
