#pragma once

#include "../../lookup/C_PesquisaGlobal.h"
#include "hostdb/Driver.h"
#include "platform/ui/Guard.h"
#include "shell/Library.h"
#include "shell/U_Erro.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include <QDialog>
#include <framework/C_EntryGrid2.h>

// A dialog of the shell that reaches upwards four times, for the include check's test.
class TF_Aviso : public QDialog
{
};
