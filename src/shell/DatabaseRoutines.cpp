/*
 * Wraps small database lookups and updates. Each routine builds a TemporaryQuery from statement
 * lines, binds parameters by name, then either opens it and reads fields by name or runs execSQL.
 * Missing rows, null values and unreadable data become empty results in some routines and
 * LibraryError in others, as marked.
 */
#include "shell/DatabaseRoutines.h"

#include "platform/db/Query.h"
#include "platform/db/TemporaryQuery.h"
#include "platform/db/ValueText.h"
#include "shell/LibraryError.h"

#include <QBuffer>
#include <QImageReader>

namespace {

using db::TemporaryQuery;

// Only the letters a to z change; accented letters keep their case.
QString upperAsciiOnly(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        // Only the ASCII range changes; for example "José ltda" becomes "JOSé LTDA".
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

} // namespace

QDateTime DataHoraServidor()
{
    // The quoted alias keeps its case, so fieldByName("Data") finds it.
    TemporaryQuery q({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

double ProximoSequencial(const QString& sequencia)
{
    // Trimmed once so that the same name goes into both the statement and the error message.
    const QString nome = sequencia.trimmed();
    try {
        TemporaryQuery q(
            {QStringLiteral("SELECT ") + nome + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL")});
        q.open();
        return q.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception&) {
        // Any std::exception, not only a missing sequence, ends up as this message.
        throw LibraryError(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

QVariant EmpresaAtual()
{
    TemporaryQuery q({QStringLiteral("select QORTA.PKG_QORTA.Get_Empresa EMPRESA from dual")});
    q.open();
    return QVariant(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QString NomeEmpresa(double codigoEmpresa)
{
    // A code of zero or less returns without querying.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    TemporaryQuery q(
        {QStringLiteral("select RAZAO_SOCIAL NOME from QORTA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.open();
    return upperAsciiOnly(q.fieldByName(QStringLiteral("NOME")).asString());
}

QImage LogotipoEmpresa()
{
    try {
        TemporaryQuery q({QStringLiteral("SELECT LOGOTIPO FROM QORTA_FIS.EMPRESA"),
                          QStringLiteral(" WHERE CODIGO_EMPRESA = QORTA.PKG_QORTA.GET_EMPRESA")});
        q.open();
        // No row, a null column and an unreadable image all give a null QImage.
        if (q.isEmpty())
            return {};
        const db::Field& logo = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return {};
        QByteArray bytes = logo.asBytes();
        QBuffer buffer(&bytes);
        // The bytes are read only as BMP; other formats are not detected.
        QImageReader reader(&buffer, "BMP");
        return reader.read(); // a value that is not a readable bitmap gives a null image
    } catch (const std::exception&) {
        return {};
    }
}

QString UsuarioBanco()
{
    TemporaryQuery q({QStringLiteral("select user \"USER\" from dual")});
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

QVariant ValorConfiguracao(const QString& coluna)
{
    TemporaryQuery q({QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM QORTA.CONFIG_QORTA")});
    q.open();
    // fieldByName uses coluna exactly as given, so it must match the name the database returns.
    if (q.isEmpty())
        return QVariant();
    return q.fieldByName(coluna).value();
}

QVariant BuscaValor(const QString& tabela, const QString& expressao, const QString& chave,
                    const QString& condicaoExtra, const QVariant& valorChave)
{
    // For example, BuscaValor("T","NOME","COD","ATIVO='S'",5) gives "SELECT NOME FROM T WHERE COD
    // = :1" plus the line "AND (ATIVO='S')", with 5 bound as text.
    QStringList lines{QStringLiteral("SELECT ") + expressao + QStringLiteral(" FROM ") + tabela +
                      QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1")};
    if (!condicaoExtra.isEmpty())
        lines.append(QStringLiteral("AND (") + condicaoExtra + QStringLiteral(")"));
    TemporaryQuery q(lines);
    q.paramByName(QStringLiteral("1")).setAsString(db::valueToText(valorChave));
    q.open();
    if (q.isEmpty())
        return QVariant();
    return q.field(0)->value();
}

bool RegistroAlterado(const db::Query* query)
{
    // Without an active, non-empty query positioned on a record, nothing counts as changed.
    if (!query || !query->isActive() || query->isEmpty() || query->recNo() == 0)
        return false;
    const db::DatasetState state = query->state();
    for (int i = 0; i < query->fieldCount(); ++i) {
        const db::Field* field = query->field(i);
        // Blobs are judged by their modified flag. Other fields are compared as text against their
        // old value in Edit, count when not null in Insert, and never count in any other state.
        if (field->isBlob()) {
            if (field->modified())
                return true;
            continue;
        }
        if (state == db::DatasetState::Edit) {
            if (db::valueToText(field->value()) != db::valueToText(field->oldValue()))
                return true;
        } else if (state == db::DatasetState::Insert) {
            if (!field->isNull())
                return true;
        }
    }
    return false;
}

void LimpaClausulaIn(int chave)
{
    TemporaryQuery q({QStringLiteral("DELETE QORTA.CLAUSULA_IN WHERE CHAVE = :Chave")});
    q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.execSQL();
}

void InsereClausulaIn(int chave, const QVariant& valor)
{
    QString coluna;
    // Types not listed, such as 64-bit integers or booleans, reach the default and throw.
    switch (valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw LibraryError(QStringLiteral("Tipo de dado inválido!"));
    }
    // Null numbers and dates are rejected, while null strings and byte arrays are allowed through.
    if (valor.isNull() && valor.typeId() != QMetaType::QString && valor.typeId() != QMetaType::QByteArray)
        throw LibraryError(QStringLiteral("Tipo de dado inválido!"));
    const QVariant asDateTime =
        valor.typeId() == QMetaType::QDate ? QVariant(valor.toDate().startOfDay()) : valor;
    // The column fragment also closes the column list's parenthesis.
    TemporaryQuery q({QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , "), coluna,
                      QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    const bool numero = coluna.startsWith(QLatin1String("NUMERO"));
    q.paramByName(QStringLiteral("DADOS"))
        .setAsString(numero ? db::numberToText(valor.toDouble()) : db::valueToText(asDateTime));
    q.execSQL();
}

QString SubstituiTexto(const QString& texto, const QString& busca, const QString& troca)
{
    // Required: indexOf with an empty search matches at every position, so the loop would never
    // end.
    if (busca.isEmpty())
        return texto;
    QString result;
    result.reserve(texto.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = texto.indexOf(busca, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        result += QStringView(texto).mid(from, at - from);
        result += troca;
        // Searching resumes after the match, so "aaa" with "aa" replaced by "b" gives "ba".
        from = at + busca.size();
    }
    result += QStringView(texto).mid(from);
    return result;
}

void SubstituiTextoSQL(db::Query& query, const QString& busca, const QString& troca)
{
    // The replacement works line by line, so text that spans two lines is not matched.
    QStringList lines = query.lines();
    for (QString& line : lines)
        line = SubstituiTexto(line, busca, troca);
    query.setSql(lines);
}
