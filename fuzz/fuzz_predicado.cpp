// The predicate lookups' filter text (Predicado, LinhaFiltro, SubstituiOrdem): whatever word is
// typed, the value reaches SQL as one string literal that stands for exactly the trimmed word, so
// SQLite reads the filter line as a single condition on the column; re-sorting is idempotent.

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "lookup/C_PesquisaPredicado.h"

#include <sqlite3.h>

#include <optional>

using fuzz::require;

namespace {

const QStringList Operadores{
    QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
    QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};

sqlite3* database()
{
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        sqlite3_open(":memory:", &opened);
        // As on the host database: a double-quoted name is never a string.
        sqlite3_db_config(opened, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int*>(nullptr));
        return opened;
    }();
    return db;
}

// Runs a one-row statement with ?1 bound to value; the first column of its row, or nullopt when
// the text is not exactly one statement that SQLite accepts.
std::optional<qint64> evaluate(const QString& sql, const QString& value)
{
    const QByteArray text = sql.toUtf8();
    const QByteArray bound = value.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(database(), text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK)
        return std::nullopt;
    std::optional<qint64> result;
    const bool whole = QByteArray(tail).trimmed().isEmpty();
    sqlite3_bind_text(stmt, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    if (whole && rc == SQLITE_ROW)
        result = sqlite3_column_int64(stmt, 0);
    else if (whole && rc == SQLITE_DONE)
        result = 0;
    sqlite3_finalize(stmt);
    return result;
}

// What the comparison of the trimmed word with itself gives for each operator.
qint64 selfComparison(const QString& operador)
{
    return operador == QLatin1String("<") || operador == QLatin1String(">") || operador == QLatin1String("<>")
               ? 0
               : 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const QString operador = Operadores.at(input.pick(int(Operadores.size())));
    const RegraCaixa regra = RegraCaixa(input.pick(3));
    const QString palavra = input.text();
    const QString coluna = input.text();
    const QString trimmed = palavra.trimmed();

    const QString predicado = Predicado(operador, palavra);
    const bool like = operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") ||
                      operador == QLatin1String("Finalizado");
    require(predicado.startsWith(like ? QStringLiteral("LIKE '") : operador + QStringLiteral(" '")),
            "the operator and then one string literal");

    // SQLite decides whether the literal is exactly the word: a NUL ends SQL text early, so such
    // words are checked by their shape only.
    const bool sqlSafe = !palavra.contains(QChar(0)) && !coluna.contains(QChar(0));
    if (sqlSafe) {
        const std::optional<qint64> self = evaluate(QStringLiteral("SELECT ?1 ") + predicado, trimmed);
        require(self.has_value(), "the predicate is one condition SQLite accepts");
        require(*self == (like ? 1 : selfComparison(operador)),
                "the literal stands for exactly the trimmed word");
    }

    const QString linha = LinhaFiltro(coluna, operador, palavra, regra);
    require(linha.startsWith(QStringLiteral("WHERE ")), "the filter line is a WHERE clause");
    if (sqlSafe) {
        const QString query =
            QStringLiteral("SELECT COUNT(*) FROM (SELECT ?1 AS %1) %2").arg(NomeEntreAspas(coluna), linha);
        const std::optional<qint64> rows = evaluate(query, trimmed);
        require(rows.has_value(), "the filter line is one condition on the column");
        if (regra == RegraCaixa::Identico)
            require(*rows == (like ? 1 : selfComparison(operador)),
                    "the filter compares the column with the word");
    }

    const QStringList linhas = input.texts();
    if (!coluna.contains(MarcadorOrderBy)) {
        const QStringList ordenadas = SubstituiOrdem(linhas, coluna);
        require(ordenadas.size() >= 2 && ordenadas.at(ordenadas.size() - 2) == MarcadorOrderBy &&
                    ordenadas.last() == QStringLiteral("ORDER BY ") + NomeEntreAspas(coluna),
                "a sort ends with the marker and the column's ORDER BY");
        require(SubstituiOrdem(ordenadas, coluna) == ordenadas,
                "sorting twice by one column is sorting once");
    }
    return 0;
}
