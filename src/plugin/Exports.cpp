// The plug-in's entry unit: the three exported functions and the load-time set-up. It is the
// one place that knows every subsystem, and plugs the lookups and the transfer list into the
// library's lifecycle.

#include "transferencia.h"

#include "shell/Library.h"
#include "transfer/PluginParts.h"

namespace {

// Runs when the host loads the library, after every module's own initialisation.
__attribute__((constructor)) void loadLibrary()
{
    Library::load(partesDoPlugin());
}

// Runs when the host unloads the library: the application object destroys what LibExit left.
__attribute__((destructor)) void unloadLibrary()
{
    Library::unload();
}

} // namespace

extern "C" {

QORTA_EXPORT void DBSync(void*, const char* connection, void*)
{
    Library::DBSync(QString::fromUtf8(connection ? connection : ""));
}

QORTA_EXPORT void executa_transferencia(void*, bool modal)
{
    Library::executa_transferencia(modal);
}

QORTA_EXPORT void LibExit(void)
{
    Library::LibExit();
}

} // extern "C"
