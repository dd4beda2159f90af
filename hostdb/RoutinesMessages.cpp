/*
 * Turns a raw server error text into the message shown to the user. The first five-digit "ORA-"
 * code decides the result. Business refusals in 20000..20999 keep only their own first line, codes
 * in the table get a fixed Portuguese text, and unknown codes or texts without a code come back
 * unchanged. For codes 1400 and 1407 the missing column is pulled from the text when it can be
 * found.
 */
#include "hostdb/RoutinesMessages.h"

#include <QHash>
#include <QRegularExpression>

namespace hostdb::erro {

namespace {

// A function-local static, built once on first use and shared by every call. Codes 1400 and 1407
// share one text, and so do 3113 and 3135.
const QHash<int, QString>& conhecidos()
{
    static const QHash<int, QString> textos = {
        {1, QStringLiteral("Registro já cadastrado: já existe um registro com esta chave.")},
        {54, QStringLiteral(
                 "O registro está em uso por outro usuário. Aguarde alguns instantes e tente novamente.")},
        {60, QStringLiteral("Conflito de bloqueio com outra sessão. Tente a operação novamente.")},
        {600, QStringLiteral("Erro interno do servidor de banco de dados. Informe o suporte.")},
        {900, QStringLiteral("Comando SQL inválido. Informe o suporte.")},
        {911, QStringLiteral("Caractere inválido no comando SQL. Informe o suporte.")},
        {904,
         QStringLiteral(
             "Comando SQL com identificador inválido (coluna ou rotina inexistente). Informe o suporte.")},
        {942, QStringLiteral("Tabela ou visão inexistente no banco de dados. Informe o suporte.")},
        {1017, QStringLiteral("Usuário ou senha inválidos.")},
        {1031, QStringLiteral("O usuário não tem privilégio para esta operação.")},
        {1400, QStringLiteral("Campo obrigatório não informado.")},
        {1403, QStringLiteral("Nenhum registro encontrado.")},
        {1407, QStringLiteral("Campo obrigatório não informado.")},
        {1438, QStringLiteral("Valor numérico maior que o permitido para o campo.")},
        {1653, QStringLiteral("Espaço em disco insuficiente no servidor de banco de dados: nada foi gravado. "
                              "Libere espaço em disco e tente novamente.")},
        {1722, QStringLiteral("Número inválido.")},
        {1830, QStringLiteral("Data inválida.")},
        {1843, QStringLiteral("Data inválida: mês inválido.")},
        {1847, QStringLiteral("Data inválida: dia do mês inválido.")},
        {1858, QStringLiteral("Data inválida.")},
        {1861, QStringLiteral("Data inválida: o texto não corresponde ao formato de data.")},
        {1979, QStringLiteral("Senha do papel de acesso do sistema inválida. Informe o suporte.")},
        {2019, QStringLiteral("Link de banco de dados não configurado no servidor.")},
        {2289, QStringLiteral("Sequência inexistente no banco de dados. Informe o suporte.")},
        {2290, QStringLiteral("Valor não permitido para o campo.")},
        {2291, QStringLiteral("Registro relacionado não encontrado: verifique os códigos informados.")},
        {2292, QStringLiteral("O registro não pode ser excluído: existem registros que dependem dele.")},
        {3113, QStringLiteral(
                   "A conexão com o banco de dados foi perdida. Feche o sistema e conecte-se novamente.")},
        {3114,
         QStringLiteral("Não há conexão com o banco de dados. Feche o sistema e conecte-se novamente.")},
        {3135, QStringLiteral(
                   "A conexão com o banco de dados foi perdida. Feche o sistema e conecte-se novamente.")},
        {6550, QStringLiteral(
                   "Rotina do servidor inexistente ou chamada com argumentos inválidos. Informe o suporte.")},
        {8002, QStringLiteral("Sequência ainda não utilizada nesta sessão. Informe o suporte.")},
        {12154, QStringLiteral("Banco de dados não encontrado: verifique o nome do servidor.")},
        {12899, QStringLiteral("Valor maior que o tamanho do campo.")},
        {28000, QStringLiteral("Conta de usuário bloqueada. Procure o administrador do sistema.")},
    };
    return textos;
}

// The column that a "cannot insert NULL" names, in Oracle's form ("SCHEMA"."TABLE"."COLUMN") or
// in the embedded engine's form (TABLE.COLUMN).
QString colunaObrigatoria(const QString& linha)
{
    // Captures the last quoted name directly before ")". For example, `("S"."T"."COL")` gives COL.
    static const QRegularExpression oracle(QStringLiteral("\"([^\"]+)\"\\)"));
    // Skips the table name and captures what follows the dot. For example, "NOT NULL constraint
    // failed: T.COL" gives COL.
    static const QRegularExpression embutido(QStringLiteral("constraint failed: [\\w$#]+\\.([\\w$#]+)"));
    // The Oracle form is tried first. The embedded form is only a fallback, and an empty string
    // means neither matched.
    QRegularExpressionMatch m = oracle.match(linha);
    if (m.hasMatch())
        return m.captured(1);
    m = embutido.match(linha);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QVariant mensagemErro(const QVariant& texto)
{
    // Both an invalid variant and a null one return an invalid QVariant, so a null error stays
    // null.
    if (!texto.isValid() || texto.isNull())
        return {};
    const QString original = texto.toString();
    // Finds the first code anywhere in the text, not only at its start. The optional colon and the
    // blanks after it become part of the match, so the rest of the text starts at the message
    // itself.
    static const QRegularExpression codigo(QStringLiteral("ORA-(\\d{5}):?\\s*"));
    const QRegularExpressionMatch m = codigo.match(original);
    if (!m.hasMatch())
        return original;
    // Always five digits, so "ORA-01400" gives 1400.
    const int numero = m.captured(1).toInt();
    // The rest of the line after the code; further lines are the server's error stack.
    QString resto = original.mid(m.capturedEnd());
    // Cuts at the first line break or at a following "ORA-" code on the same line. For example,
    // "ORA-20001: Saldo insuficiente\nORA-06512: ..." leaves "Saldo insuficiente".
    static const QRegularExpression fimDaLinha(QStringLiteral("[\\r\\n]|\\s*ORA-\\d{5}"));
    const qsizetype fim = resto.indexOf(fimDaLinha);
    if (fim >= 0)
        resto.truncate(fim);
    resto = resto.trimmed();

    // A refusal with nothing after its code falls back to the whole original text, so the user
    // never gets an empty message.
    if (numero >= 20000 && numero <= 20999)
        return resto.isEmpty() ? original : resto;
    const auto it = conhecidos().constFind(numero);
    // Codes not in the table are not translated. The user sees the server's own text.
    if (it == conhecidos().cend())
        return original;
    if (numero == 1400 || numero == 1407) {
        // Only the first line is searched, because it was truncated above. A column named only in
        // later lines is not found, and the generic text is used.
        const QString coluna = colunaObrigatoria(resto);
        if (!coluna.isEmpty())
            return QStringLiteral("Campo obrigatório não informado: %1.").arg(coluna);
    }
    return it.value();
}

} // namespace hostdb::erro
