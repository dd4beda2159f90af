#pragma once

class QObject;

// The library-wide lookup dialogs. criaPesquisas makes F_PesquisaGlobal,
// F_PesquisaGlobal2, F_PesquisaGlobal5 and F_PesquisaGlobal5Report, in this order, and hands
// them to the library's application object, which destroys whatever is left when the library is
// unloaded. liberaPesquisas is LibExit's part: it frees the first three, in order, each global
// cleared before its dialog goes; the multi-select lookup stays until the library is unloaded.
void criaPesquisas(QObject* owner);
void liberaPesquisas();
