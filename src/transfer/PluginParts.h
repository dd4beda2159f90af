#pragma once

#include "shell/Library.h"

// What the plug-in plugs into the library's lifecycle: the lookup dialogs created at load, in
// their order, and the transfer list that executa_transferencia opens.
Library::Parts partesDoPlugin();
