/*
 * Configures the shared predicate lookup for locating a record. variante gives this dialog its
 * operators, the "&Localizar" caption and hint, a toolbar search usable only with a word, hidden
 * ROWID columns, confirmation by a single row found, and its size. Open forwards to Abre with
 * OrderField as the initial ordering.
 */
#include "lookup/C_PesquisaGlobal5.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

TF_PesquisaPredicado::Variante variante()
{
    TF_PesquisaPredicado::Variante v;
    v.operadores = TF_PesquisaGlobal5::operadores();
    v.legendaPesquisa = QStringLiteral("&Localizar");
    v.dicaPesquisa = QStringLiteral("Localiza um registro");
    v.pesquisaNaBarra = true;
    v.pesquisaSoComPalavra = true;
    v.ocultaRowid = true;
    v.confirmaLinhaUnica = true;
    v.tamanho = QSize(540, 438);
    return v;
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : TF_PesquisaPredicado(variante(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5()
{
    if (F_PesquisaGlobal5 == this)
        F_PesquisaGlobal5 = nullptr;
}

QStringList TF_PesquisaGlobal5::operadores()
{
    // "Iniciado" comes first here, so DefaultOperator 1 picks "Iniciado", while in
    // TF_PesquisaGlobal2 it picks "Contendo".
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    return Abre(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField);
}
