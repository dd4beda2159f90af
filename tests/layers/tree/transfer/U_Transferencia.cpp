#include "transfer/U_Transferencia.h"
#include "framework/C_EntryGrid2.h"
#include "lookup/C_PesquisaGlobal.h"
#include "platform/db/Query.h"
#include "shell/Library.h"

// The top layer sees every layer below it.
