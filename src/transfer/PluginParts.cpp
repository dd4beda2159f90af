#include "transfer/PluginParts.h"

#include "lookup/LookupDialogs.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

Library::Parts pluginParts()
{
    Library::Parts parts;
    parts.createLookups = [](QObject* owner) { createLookupDialogs(owner); };
    parts.freeLookups = [] { freeLookupDialogs(); };
    parts.createTransferList = [](QObject*) -> QWidget* { return new TF_Transferencia_Material_Almoxarifado(); };
    return parts;
}
