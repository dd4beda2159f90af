/*
 * Configures the shared predicate lookup for the material choice. variante fills a Variante with
 * this dialog's operators, its caption, Enter handling in the search panel, its size and centring,
 * and the constructor hands it to TF_PesquisaPredicado. Open passes its arguments on to Abre with
 * an empty ordering column.
 */
#include "lookup/C_PesquisaGlobal2.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

namespace {

TF_PesquisaPredicado::Variante variante()
{
    TF_PesquisaPredicado::Variante v;
    v.operadores = TF_PesquisaGlobal2::operadores();
    v.legendaPesquisa = QStringLiteral("&Pesquisar");
    v.enterNoPainelPesquisa = true;
    v.tamanho = QSize(705, 440);
    v.centralizada = true;
    return v;
}

} // namespace

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TF_PesquisaPredicado(variante(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2()
{
    if (F_PesquisaGlobal2 == this)
        F_PesquisaGlobal2 = nullptr;
}

QStringList TF_PesquisaGlobal2::operadores()
{
    // The order sets the numbering of DefaultOperator: 1 picks "Contendo" and 4 picks "=".
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    return Abre(SQL, ResultField, DefaultField, DefaultOperator, Style, QString());
}
