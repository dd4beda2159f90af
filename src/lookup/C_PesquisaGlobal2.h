#pragma once

#include "lookup/C_PesquisaPredicado.h"

// The predicate lookup of the material choice: the search button in the filter panel, Enter
// anywhere in that panel searches, a search never closes the dialog.
class TF_PesquisaGlobal2 final : public TF_PesquisaPredicado
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // Shows the rows of sql, filterable on any of its columns when style is pgWordSearch, with
    // the column defaultField and the operator defaultOperator (both 1-based) chosen at first.
    // Returns the value of column resultField (1-based) of the chosen row, Null when cancelled.
    // A statement that fails to open throws before the dialog is shown.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    static QStringList operadores();
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
