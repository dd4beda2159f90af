/*
 * Bundles the plug-in's hooks into a Library::Parts: lookup creation and release, plus a factory
 * that makes a parentless transfer list.
 */
#include "transfer/PluginParts.h"

#include "lookup/LookupDialogs.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

Library::Parts partesDoPlugin()
{
    Library::Parts parts;
    parts.createLookups = [](QObject* owner) { criaPesquisas(owner); };
    parts.freeLookups = [] { liberaPesquisas(); };
    // The owner argument is ignored and the widget has no parent, so the caller owns it.
    parts.createTransferList = [](QObject*) -> QWidget* {
        return new TF_Transferencia_Material_Almoxarifado();
    };
    return parts;
}
