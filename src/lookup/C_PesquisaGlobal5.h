#pragma once

#include "lookup/C_PesquisaPredicado.h"

// The predicate lookup with locate: the search button "&Localizar" in the toolbar, usable only
// with a word typed; a search that finds exactly one row confirms with it; ROWID columns are
// neither listed for the filter nor shown; an optional initial ordering.
class TF_PesquisaGlobal5 final : public TF_PesquisaPredicado
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // As TF_PesquisaGlobal2::Open, plus OrderField: the column of the initial ordering, none
    // when empty.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    static QStringList operadores();
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
