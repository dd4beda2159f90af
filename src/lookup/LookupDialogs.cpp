#include "lookup/LookupDialogs.h"

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "shell/Library.h"

namespace {

template <typename Dialog> void libera(Dialog*& global)
{
    Dialog* dialog = global;
    global = nullptr;
    delete dialog;
}

} // namespace

void criaPesquisas(QObject* owner)
{
    // The dialogs are top-level windows, so the application object (owner) holds them through
    // Library::adopt rather than as QObject children.
    Q_UNUSED(owner);
    F_PesquisaGlobal = new TF_PesquisaGlobal;
    Library::adopt(F_PesquisaGlobal);
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
    Library::adopt(F_PesquisaGlobal2);
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    Library::adopt(F_PesquisaGlobal5);
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report;
    Library::adopt(F_PesquisaGlobal5Report);
}

void liberaPesquisas()
{
    libera(F_PesquisaGlobal);
    libera(F_PesquisaGlobal2);
    libera(F_PesquisaGlobal5);
}
