#include "shell/Library.h"

#include "platform/db/Query.h"
#include "shell/U_Erro.h"

// Includes only its own layer and the one below: not reported.
