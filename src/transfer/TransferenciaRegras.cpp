/*
 * Checks and values what the transfer screens enter: warehouses, materials, quantities, unit
 * conversions, ICMS groups and the company's database link. Each method runs its own short-lived
 * TemporaryQuery on the connection named m_base, and the class keeps no other state, so calls are
 * independent and can come in any order. Rules answer with a Veredito, either aceito or recusa
 * carrying the message to show, or with an optional that is empty when no row exists. Methods that
 * do not touch the database are static and check values only.
 */
#include "transfer/TransferenciaRegras.h"

#include "platform/db/Param.h"
#include "platform/db/TemporaryQuery.h"
#include "platform/db/ValueText.h"
#include "transfer/TransferenciaSql.h"

#include <QRegularExpression>

namespace {

// Messages shared by several rules: the invalid-unit text serves both converteQuantidade and
// valorizaItem, and the negative-quantity text serves both quantidadeDigitada and
// quantidadesDoTamanho.
const QString MensagemBloqueado =
    QStringLiteral("Não é possível realizar esta operação com um material bloqueado !");
const QString MensagemSomenteMaterial = QStringLiteral("Atenção! Somente é permitido informar material!");
const QString MensagemUnidadeInvalida = QStringLiteral("Unidade medida inválida para o material informado !");
const QString MensagemQuantidadeNaoNumero = QStringLiteral(
    "Quantidade inválida! Informe somente números, com vírgula ou ponto antes das casas decimais.");
const QString MensagemQuantidadeNegativa =
    QStringLiteral("Quantidade inválida! A quantidade não pode ser negativa.");

// The warehouse with that code in the header's table (the origin's or the destination's view).
std::optional<TransferenciaRegras::Almoxarifado> almoxarifado(const QString& base, const QString& tabela,
                                                              double codigo_almoxarifado)
{
    // The table name is concatenated into the statement; its two callers pass fixed names only.
    // The code is bound as a parameter.
    db::TemporaryQuery q(
        {QStringLiteral("SELECT /*PRG# 2093*/ CODIGO_EMPRESA, NOME, TERCEIROS FROM ") + tabela,
         QStringLiteral(" WHERE CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO")},
        base);
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setAsFloat(codigo_almoxarifado);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // The values are returned as read, so a null name or company stays null for the caller to
    // test.
    return TransferenciaRegras::Almoxarifado{q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value(),
                                             q.fieldByName(QStringLiteral("NOME")).value(),
                                             q.fieldByName(QStringLiteral("TERCEIROS")).value()};
}

// Counts the transfer's items whose material has no ICMS tax group: of one material, or all.
double itensSemGrupoIcms(const QString& base, double id_transferencia, const double* codigo_material)
{
    // The statement is chosen by whether a material was given, and CODIGO_MATERIAL is bound only
    // in that case, when that statement carries the parameter.
    db::TemporaryQuery conta(TransferenciaSql::ContaItensSemGrupoIcms(codigo_material != nullptr), base);
    conta.paramByName(QStringLiteral("ID_TRANSFERENCIA")).setAsFloat(id_transferencia);
    if (codigo_material)
        conta.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(*codigo_material);
    conta.open();
    return conta.fieldByName(QStringLiteral("N")).asFloat();
}

// The typed quantity bound as a number, null when nothing was typed.
void ligaQuantidade(db::Query& q, const QVariant& quantidadeDigitada)
{
    // The type is set before the value, so an empty typed quantity is still bound as a numeric
    // null that the server function accepts.
    db::Param& quantidade = q.paramByName(QStringLiteral("quantidade"));
    quantidade.setDataType(db::FieldType::Float);
    quantidade.setValue(quantidadeDigitada);
}

} // namespace

// Keeps only the connection name; every query opens on it.
TransferenciaRegras::TransferenciaRegras(const QString& base) : m_base(base) {}

// --- The header's warehouses -------------------------------------------------------------------

std::optional<TransferenciaRegras::Almoxarifado>
TransferenciaRegras::almoxarifadoDeOrigem(double codigo_almoxarifado) const
{
    // Origin and destination differ only in the source they read: the table for the origin, the
    // V_ALMOXARIFADO view for the destination.
    return almoxarifado(m_base, QStringLiteral("QORTA_MAT.ALMOXARIFADO"), codigo_almoxarifado);
}

// Static, so a caller can refuse with this message after either lookup comes back empty.
TransferenciaRegras::Veredito TransferenciaRegras::almoxarifadoNaoCadastrado()
{
    return Veredito::recusa(QStringLiteral("Almoxarifado não cadastrado no Sistema ou não esta ativo!"));
}

std::optional<TransferenciaRegras::Almoxarifado>
TransferenciaRegras::almoxarifadoDeDestino(double codigo_almoxarifado) const
{
    return almoxarifado(m_base, QStringLiteral("QORTA_MAT.V_ALMOXARIFADO"), codigo_almoxarifado);
}

// --- The item's material -----------------------------------------------------------------------

TransferenciaRegras::Veredito TransferenciaRegras::bloqueioDoMaterial(double codigo_material) const
{
    // Reads the material's most recent history date and looks for a 'B' row on that date. Example:
    // a 'B' row followed by a later row of another type is accepted. If several rows share the
    // latest date, any 'B' among them blocks the material.
    db::TemporaryQuery bloqueio(
        {
            QStringLiteral("select /*PRG #1497*/ h.tipo"),
            QStringLiteral("  from qorta_mat.historico_bloqueio_material h"),
            QStringLiteral(" where h.codigo_material = :codigo_material"),
            QStringLiteral("   and h.data = (select max(u.data)"),
            QStringLiteral("                   from qorta_mat.historico_bloqueio_material u"),
            QStringLiteral("                  where u.codigo_material = :codigo_material)"),
            QStringLiteral("   and h.tipo = 'B'"),
        },
        m_base);
    bloqueio.paramByName(QStringLiteral("codigo_material")).setAsFloat(codigo_material);
    bloqueio.open();
    return bloqueio.isEmpty() ? Veredito::aceito() : Veredito::recusa(MensagemBloqueado);
}

TransferenciaRegras::Veredito TransferenciaRegras::validaAlmoxarifado(double codigo_almoxarifado,
                                                                      double codigo_empresa,
                                                                      double codigo_material,
                                                                      const QString& tipo) const
{
    // Needs a stock row for the material in that warehouse, within the given company. No row gives
    // the first message; a row whose E.ativo is 0 gives the second.
    db::TemporaryQuery q({QStringLiteral("SELECT A.Nome, A.Codigo_Almoxarifado, E.ativo "),
                          QStringLiteral("  FROM QORTA_MAT.Almoxarifado A, qorta_mat.estoque E "),
                          QStringLiteral(" WHERE codigo_empresa = :codigo_empresa "),
                          QStringLiteral("   AND A.codigo_almoxarifado = E.codigo_almoxarifado "),
                          QStringLiteral("   AND E.codigo_material = :codigo_material "),
                          QStringLiteral("   AND A.codigo_almoxarifado = :codigo_almoxarifado ")},
                         m_base);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigo_empresa);
    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(codigo_material);
    q.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(codigo_almoxarifado);
    q.open();
    // The codes are formatted once and used in both messages; tipo is the caller's word for which
    // side of the transfer is meant.
    const QString almoxarifado = db::numberToText(codigo_almoxarifado);
    const QString material = db::numberToText(codigo_material);
    if (q.isEmpty())
        return Veredito::recusa(QStringLiteral("ATENÇÃO: O almoxarifado de ") + tipo + QStringLiteral(" (") +
                                almoxarifado + QStringLiteral(") não pertence a empresa ") +
                                db::numberToText(codigo_empresa) +
                                QStringLiteral(", ou não pertence ao material ") + material +
                                QStringLiteral("! Verifique o cadastro de Materiais! "));
    if (q.fieldByName(QStringLiteral("ativo")).asInteger() == 0)
        return Veredito::recusa(QStringLiteral("Operação não permitida! Almoxarifado de ") + tipo +
                                QStringLiteral(" (") + almoxarifado +
                                QStringLiteral(") desativado para o Material ") + material +
                                QStringLiteral("! Verifique o cadastro de Materiais!"));
    return Veredito::aceito();
}

// Empty when the code has no material row. The unit and the type come back as strings, ready for
// somenteMaterial.
std::optional<TransferenciaRegras::Material> TransferenciaRegras::material(double codigo_material) const
{
    db::TemporaryQuery dados(
        {
            QStringLiteral("select NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL"),
            QStringLiteral("  from qorta_mat.material"),
            QStringLiteral(" where codigo_material = :codigo_material"),
        },
        m_base);
    dados.paramByName(QStringLiteral("codigo_material")).setAsFloat(codigo_material);
    dados.open();
    if (dados.isEmpty())
        return std::nullopt;
    return Material{dados.fieldByName(QStringLiteral("NOME")).value(),
                    dados.fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString(),
                    dados.fieldByName(QStringLiteral("TIPO_MATERIAL")).asString()};
}

// Only an exact "M" passes; an empty string, a lowercase "m" or any other type is refused.
TransferenciaRegras::Veredito TransferenciaRegras::somenteMaterial(const QString& tipoMaterial)
{
    return tipoMaterial == QLatin1String("M") ? Veredito::aceito()
                                              : Veredito::recusa(MensagemSomenteMaterial);
}

std::optional<QString> TransferenciaRegras::unidadeInicial(double codigo_material) const
{
    // The units are ordered by factor, so the first row, the one with the smallest factor, becomes
    // the initial unit. Empty when the material has no units.
    db::TemporaryQuery unidades(
        TransferenciaSql::UnidadesDoMaterial(QStringLiteral("v.codigo_unidade_medida, u.descricao, v.fator"),
                                             QStringLiteral(" order by v.fator")),
        m_base);
    unidades.paramByName(QStringLiteral("codigo_material")).setAsFloat(codigo_material);
    unidades.open();
    if (unidades.isEmpty())
        return std::nullopt;
    return unidades.fieldByName(QStringLiteral("codigo_unidade_medida")).asString();
}

// True when the material is of type 'P' and has at least one product row of type 'T'.
bool TransferenciaRegras::materialEmGrade(double codigo_material) const
{
    db::TemporaryQuery grade(
        {
            QStringLiteral("select count(*) N"),
            QStringLiteral("  from QORTA_MAT.MATERIAL M, QORTA_VEN.PRODUTO P"),
            QStringLiteral(" where M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
            QStringLiteral("   and M.CODIGO_MATERIAL = :codigo_material"),
            QStringLiteral("   and M.TIPO_MATERIAL = 'P'"),
            QStringLiteral("   and P.TIPO = 'T'"),
        },
        m_base);
    grade.paramByName(QStringLiteral("codigo_material")).setAsFloat(codigo_material);
    grade.open();
    return grade.fieldByName(QStringLiteral("N")).asFloat() > 0;
}

TransferenciaRegras::Veredito TransferenciaRegras::materialDoItem(double codigo_material) const
{
    db::TemporaryQuery q({QStringLiteral("select aplicacao_direta, tipo_material   "),
                          QStringLiteral("  from qorta_mat.material                "),
                          QStringLiteral(" where codigo_material = :codigo_material")},
                         m_base);
    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(codigo_material);
    q.open();
    // Direct application is checked first, so a material that is both direct-application and not
    // of type 'M' gets the direct-application message.
    if (q.fieldByName(QStringLiteral("aplicacao_direta")).asInteger() == 1)
        return Veredito::recusa(
            QStringLiteral("Operação não permitida! O Material informado está configurado como Aplicação "
                           "Direta. Por favor verifique!"));
    if (q.fieldByName(QStringLiteral("tipo_material")).asString() != QLatin1String("M"))
        return Veredito::recusa(QStringLiteral(
            "Operação não permitida! O Material informado não é do tipo Material. Por favor verifique!"));
    return Veredito::aceito();
}

// --- Quantities --------------------------------------------------------------------------------

TransferenciaRegras::Veredito TransferenciaRegras::quantidadeDigitada(const QString& texto)
{
    // Blank input counts as nothing typed and is accepted. Examples: "abc" fails the parse; "-1"
    // parses but is negative; "0" is accepted.
    const QString limpo = texto.trimmed();
    if (limpo.isEmpty())
        return Veredito::aceito();
    double valor = 0;
    if (!db::textToNumber(limpo, &valor))
        return Veredito::recusa(MensagemQuantidadeNaoNumero);
    if (valor < 0)
        return Veredito::recusa(MensagemQuantidadeNegativa);
    return Veredito::aceito();
}

TransferenciaRegras::Veredito TransferenciaRegras::quantidadesDoTamanho(double quantidade,
                                                                        double quantidadeEtiqueta)
{
    // Either value below zero refuses; zero is allowed for both.
    if (quantidade < 0 || quantidadeEtiqueta < 0)
        return Veredito::recusa(MensagemQuantidadeNegativa);
    return Veredito::aceito();
}

bool TransferenciaRegras::conversaoRecusada(const QVariant& convertida, const QVariant& digitada)
{
    // Refuses only when something was typed and nothing came back. Example: typed 5 with result
    // null gives true; nothing typed with result null gives false.
    return (convertida.isNull() || !convertida.isValid()) && !digitada.isNull() && digitada.isValid();
}

TransferenciaRegras::Conversao
TransferenciaRegras::converteQuantidade(double codigo_material, const QVariant& quantidadeDigitada,
                                        const QString& codigoUnidadeDigitada) const
{
    // A select from dual returns a single row, so an empty result is treated like a refused
    // conversion.
    db::TemporaryQuery conversao(
        {
            QStringLiteral("select /*PRG# 2093*/ qorta_mat.pkg_conta_corrente_estoque.quantidade_convertida("
                           ":codigo_material,:quantidade,:codigo_unidade_medida) quantidade_convertida"),
            QStringLiteral("  from dual"),
        },
        m_base);
    conversao.paramByName(QStringLiteral("codigo_material")).setAsFloat(codigo_material);
    ligaQuantidade(conversao, quantidadeDigitada);
    conversao.paramByName(QStringLiteral("codigo_unidade_medida")).setAsString(codigoUnidadeDigitada);
    conversao.open();
    const QVariant convertida = conversao.isEmpty()
                                    ? QVariant()
                                    : conversao.fieldByName(QStringLiteral("quantidade_convertida")).value();
    // The conversion routine answers a unit the material does not have (or none) with a null, as
    // Oracle does when a function called from a query finds no data: a typed quantity that cannot
    // be converted means the unit is wrong.
    if (conversao.isEmpty() || conversaoRecusada(convertida, quantidadeDigitada))
        return {Veredito::recusa(MensagemUnidadeInvalida), QVariant()};
    // When nothing was typed, the null result becomes 0.0, so the caller always receives a number
    // on acceptance.
    return {Veredito::aceito(), convertida.isNull() ? QVariant(0.0) : convertida};
}

TransferenciaRegras::Valorizacao TransferenciaRegras::valorizaItem(double codigo_material,
                                                                   const QVariant& quantidadeDigitada,
                                                                   const QString& codigoUnidadeDigitada,
                                                                   const QDateTime& data,
                                                                   double codigo_empresa) const
{
    // Converts and costs in a single round trip. The conversion follows the same rule as
    // converteQuantidade; the average cost uses the given date and company.
    db::TemporaryQuery valor(
        {QStringLiteral("select /*PRG# 2093*/ qorta_mat.pkg_conta_corrente_estoque.quantidade_convertida("
                        ":codigo_material,:quantidade,:codigo_unidade_medida) quantidade_convertida, "),
         QStringLiteral("       qorta_mat.custo_medio(:codigo_material, :data, :codigo_empresa) custo_medio"),
         QStringLiteral("from dual")},
        m_base);
    valor.paramByName(QStringLiteral("codigo_material")).setAsFloat(codigo_material);
    ligaQuantidade(valor, quantidadeDigitada);
    valor.paramByName(QStringLiteral("codigo_unidade_medida")).setAsString(codigoUnidadeDigitada);
    valor.paramByName(QStringLiteral("data")).setAsDateTime(data);
    valor.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigo_empresa);
    valor.open();
    const QVariant convertida =
        valor.isEmpty() ? QVariant() : valor.fieldByName(QStringLiteral("quantidade_convertida")).value();
    // A quantity the save cannot convert is refused as the item editor refuses it, rather than
    // stored as nothing.
    if (valor.isEmpty() || conversaoRecusada(convertida, quantidadeDigitada))
        return {Veredito::recusa(MensagemUnidadeInvalida), QVariant(), QVariant()};
    // The average cost is passed on as read, a null included; only the quantity is defaulted to
    // 0.0.
    return {Veredito::aceito(), convertida.isNull() ? QVariant(0.0) : convertida,
            valor.fieldByName(QStringLiteral("custo_medio")).value()};
}

// --- The output invoice ------------------------------------------------------------------------

TransferenciaRegras::Veredito TransferenciaRegras::grupoIcmsDoMaterial(double id_transferencia,
                                                                       double codigo_material) const
{
    // Counts only this material's items in the transfer; any count above zero refuses.
    if (itensSemGrupoIcms(m_base, id_transferencia, &codigo_material) > 0)
        return Veredito::recusa(QStringLiteral("O material selecionado para gerar o ítem da tranferência não "
                                               "possui \"Grupo de ICMS\" informado no cadastro. Verifique!"));
    return Veredito::aceito();
}

TransferenciaRegras::Veredito TransferenciaRegras::grupoIcmsDaTransferencia(double id_transferencia) const
{
    // Null means no material filter, so any item of the transfer lacking an ICMS group refuses the
    // whole transfer.
    if (itensSemGrupoIcms(m_base, id_transferencia, nullptr) > 0)
        return Veredito::recusa(
            QStringLiteral("Há materiais nessa transferência que não possuem \"Grupo de ICMS\" informado no "
                           "cadastro, é necessário informá-lo."));
    return Veredito::aceito();
}

TransferenciaRegras::DbLink TransferenciaRegras::dbLinkDaEmpresa(double codigo_empresa) const
{
    // The inner block ends the query before the link is checked. The name is trimmed, so
    // surrounding spaces in the stored value do not make it invalid.
    QString link;
    {
        db::TemporaryQuery q({QStringLiteral("select /*PRG# 2093*/ dblink from qorta_fis.empresa "),
                              QStringLiteral(" where codigo_empresa = :empresa ")},
                             m_base);
        q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
        q.open();
        if (!q.isEmpty())
            link = q.fieldByName(QStringLiteral("dblink")).asString().trimmed();
    }
    // The link name is written into the statement: only a plain database-link name goes there;
    // anything else is treated as no link at all.
    if (link.isEmpty() || !nomeDbLinkValido(link))
        return {Veredito::recusa(QStringLiteral("DataBase Link não configurado para a empresa ") +
                                 db::numberToText(codigo_empresa) + QStringLiteral("!")),
                QString()};
    return {Veredito::aceito(), link};
}

bool TransferenciaRegras::nomeDbLinkValido(const QString& nome)
{
    // Compiled once and anchored at both ends, so the whole name must be letters, digits,
    // underscore, dollar, hash or dot. Example: "LINK.EMP" passes, while a name containing a space
    // or a quote fails. An empty name also fails because of the plus.
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z0-9_$#.]+$"));
    return simples.match(nome).hasMatch();
}
