/*
 * Stock helpers used by the server routines: unit conversion for a material, weighted average
 * entry cost, and argument-to-number conversion that fails with ORA-01722. quantidadeConvertida
 * finds a unit's factor through fator, which tries three sources in a fixed order. custoMedio sums
 * the entry movements up to the end of a day. numero is also used by the transfer routines to read
 * keys and codes.
 */
#include "hostdb/RoutinesStock.h"

#include "hostdb/OracleError.h"
#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"

#include <QDateTime>
#include <cmath>

namespace hostdb::estoque {

namespace {

double arredonda(double value, int casas)
{
    // For example, casas 5 gives a scale of 100000, and 0.30000000000000004 becomes
    // round(30000.000000000004) / 100000 = 0.3.
    const double escala = std::pow(10.0, casas);
    return std::round(value * escala) / escala;
}

bool nulo(const QVariant& v)
{
    // An empty string counts as null, just like an invalid or null variant.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// The factor that turns one unit of `unidade` into the material's own unit. `unidade` must already
// be trimmed and upper-case. The first match wins, in this order: the material's own unit gives 1,
// then the first sales product in SEQUENCIAL_PRODUTO order with a positive QUANTIDADE_CAIXA, then
// FATOR_CONVERSAO.
QVariant fator(sqlite3* db, qint64 material, const QString& unidade)
{
    const QVariant propria = scalar(
        db, QStringLiteral("SELECT CODIGO_UNIDADE_MEDIDA FROM QORTA_MAT.MATERIAL WHERE CODIGO_MATERIAL = ?1"),
        {material});
    // No value for the material means there is no factor, so the caller returns null.
    if (!propria.isValid())
        return {};
    // The stored unit is normalised the same way as the argument, so " cx " and "CX" match.
    if (propria.toString().trimmed().toUpper() == unidade)
        return 1.0;
    const QVariant caixa =
        scalar(db,
               QStringLiteral("SELECT QUANTIDADE_CAIXA FROM QORTA_VEN.PRODUTO "
                              " WHERE CODIGO_MATERIAL = ?1 AND UPPER(CODIGO_UNIDADE_MEDIDA) = ?2"
                              "   AND QUANTIDADE_CAIXA > 0 "
                              " ORDER BY SEQUENCIAL_PRODUTO LIMIT 1"),
               {material, unidade});
    // A product row whose QUANTIDADE_CAIXA is null does not stop the search. The equivalent units
    // are still tried.
    if (caixa.isValid() && !caixa.isNull())
        return caixa.toDouble();
    const QVariant equivalente =
        scalar(db,
               QStringLiteral("SELECT FATOR_CONVERSAO FROM QORTA_MAT.UNIDADE_EQUIVALENTE "
                              " WHERE CODIGO_MATERIAL = ?1 AND UPPER(CODIGO_UNIDADE_MEDIDA) = ?2"),
               {material, unidade});
    if (equivalente.isValid() && !equivalente.isNull())
        return equivalente.toDouble();
    // The unit is neither the material's own nor one of its products' or equivalents' units.
    return {};
}

} // namespace

double numero(const QVariant& value)
{
    bool ok = false;
    // Numbers and strings with a plain decimal point convert directly.
    double d = value.toDouble(&ok);
    if (!ok && value.typeId() == QMetaType::QString) {
        QString text = value.toString().trimmed();
        // A comma is taken as the decimal separator only when no point is present. "2,5" gives
        // 2.5, but "1.234,5" still fails and raises 1722.
        if (!text.contains(QLatin1Char('.')))
            text.replace(QLatin1Char(','), QLatin1Char('.'));
        d = text.toDouble(&ok);
    }
    if (!ok)
        throw OracleError(1722, QStringLiteral("invalid number"));
    return d;
}

QVariant quantidadeConvertida(sqlite3* db, const QVariant& material, const QVariant& quantidade,
                              const QVariant& unidade)
{
    // Any null or empty argument gives null before the database is touched.
    if (nulo(material) || nulo(quantidade) || nulo(unidade))
        return {};
    // The material code is cut to an integer, so a text code "12" and a number 12.0 both look up
    // material 12.
    const QVariant f = fator(db, qint64(numero(material)), unidade.toString().trimmed().toUpper());
    if (!f.isValid())
        return {};
    // Quantities are kept with five decimals; rounding keeps 3 x 0.1 from reading 0.30000000000000004.
    return arredonda(numero(quantidade) * f.toDouble(), 5);
}

// Returns a plain double, so every "no data" case is reported as 0.0 rather than null.
double custoMedio(sqlite3* db, const QVariant& material, const QVariant& data, const QVariant& empresa)
{
    if (nulo(material) || nulo(empresa))
        return 0.0;
    QDateTime quando = data.toDateTime();
    // The null check runs after toDateTime, so only a non-null value that fails to convert raises
    // 1858.
    if (nulo(data))
        quando = serverNow();
    else if (!quando.isValid())
        throw OracleError(1858,
                          QStringLiteral("a non-numeric character was found where a numeric was expected"));
    // The limit is midnight of the next day, so `DATA < limit` covers every movement of the given
    // day, whatever its time.
    const QString limite = sqlvalue::dateTimeText(quando.date().addDays(1).startOfDay());
    Statement st(db,
                 QStringLiteral("SELECT SUM(VALOR_TOTAL), SUM(QUANTIDADE) FROM QORTA_MAT.MOVIMENTO_ESTOQUE "
                                " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_EMPRESA = ?2 AND TIPO = 'E' "
                                "   AND DATA < ?3"));
    st.bind(1, qint64(numero(material))).bind(2, qint64(numero(empresa))).bind(3, limite);
    // An aggregate always gives one row. The sums are null when nothing matches, and null converts
    // to 0 below.
    if (!st.next())
        return 0.0;
    const double valor = st.value(0).toDouble();
    const double quantidadeTotal = st.value(1).toDouble();
    // Zero or negative total quantity returns 0 instead of dividing. Otherwise, for example, total
    // value 100 over quantity 8 gives 12.5.
    if (quantidadeTotal <= 0.0)
        return 0.0;
    return arredonda(valor / quantidadeTotal, 6);
}

} // namespace hostdb::estoque
