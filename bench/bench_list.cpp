// The transfer list statement through the embedded driver (translation, binding, fetching into
// QVariants) against the same query hand-written for SQLite through the raw sqlite3 API,
// producing the same QVariants. On a demo database with 200,000 transfers.

#include "BenchCommon.h"

#include "hostdb/Sqlite.h"
#include "transfer/TransferenciaSql.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sqlite3.h>

namespace {

// The list statement written by hand for SQLite. Tables are schema-qualified through the attached
// databases, and the status filter reads the QORTA.CLAUSULA_IN rows with CHAVE 0 that main fills
// before timing.
const char* RawList =
    "SELECT T.ID_TRANSFERENCIA, T.CODIGO_ALMOXARIFADO, A.NOME, A.CODIGO_EMPRESA, A.TERCEIROS,"
    " T.CODIGO_ALMOXARIFADO_DESTINO, D.NOME, D.CODIGO_EMPRESA, D.TERCEIROS, T.DATA,"
    " T.SEQUENCIAL_NOTA_ENTRADA, T.SEQUENCIAL_NOTA_SAIDA, T.USUARIO_ALTERACAO, T.DATA_ALTERACAO,"
    " IFNULL(N.SITUACAO,'X'), T.SITUACAO"
    " FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.ALMOXARIFADO D, QORTA_MAT.ALMOXARIFADO A"
    " LEFT JOIN QORTA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA"
    " WHERE T.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"
    " AND T.CODIGO_ALMOXARIFADO_DESTINO = D.CODIGO_ALMOXARIFADO"
    " AND T.SITUACAO IN (SELECT CARACTER FROM QORTA.CLAUSULA_IN WHERE CHAVE = 0)"
    " ORDER BY T.DATA DESC";

// Every value read adds to this global, so the reads have an effect that cannot be dropped and
// their cost stays inside the timed loops.
qint64 g_sink = 0;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = bench::demoDatabase(200000);

    hostdb::Driver::registerDriver();
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(hostdb::Driver::Name), QStringLiteral("bench"));
    db.setDatabaseName(folder);
    db.setUserName(QStringLiteral("ALMOX"));
    db.setPassword(bench::seedPassword(QStringLiteral("ALMOX")));
    if (!db.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    {
        QSqlQuery q(db);
        // Both sides' status filters read key 0 of this table, so it is emptied and then filled
        // with P and E before either side runs.
        q.exec(QStringLiteral("DELETE QORTA.CLAUSULA_IN WHERE CHAVE = 0"));
        q.exec(QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (0, 'P')"));
        q.exec(QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (0, 'E')"));
    }

    sqlite3* raw = nullptr;
    // The raw side opens system.db directly and attaches each schema's file under its schema name,
    // so the qualified names in RawList resolve.
    sqlite3_open_v2(QDir(folder).absoluteFilePath(QStringLiteral("system.db")).toUtf8().constData(), &raw,
                    SQLITE_OPEN_READWRITE, nullptr);
    for (const QString& schema : hostdb::DemoDatabase::schemaNames())
        hostdb::execute(raw, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(schema),
                        {QDir(folder).absoluteFilePath(schema.toLower() + QStringLiteral(".db"))});

    const QString listText = TransferenciaSql::Q_Transferencia().join(QStringLiteral("\r\n"));
    QSqlQuery ours(db);
    // Forward-only lets the query keep no rows for moving backwards.
    ours.setForwardOnly(true);
    qint64 rowsOurs = 0, rowsRaw = 0;

    const double r = bench::ratio(
        5,
        [&] {
            // Prepares again on every run, so translation and binding are measured each time
            // rather than once.
            ours.prepare(listText);
            ours.exec();
            const int columns = ours.record().count();
            rowsOurs = 0;
            while (ours.next()) {
                // Each value is fetched as a QVariant and only its nullness counted, the same work
                // per value as the raw side.
                for (int i = 0; i < columns; ++i)
                    g_sink += ours.value(i).isNull() ? 0 : 1;
                ++rowsOurs;
            }
        },
        [&] {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(raw, RawList, -1, &stmt, nullptr);
            const int columns = sqlite3_column_count(stmt);
            rowsRaw = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int i = 0; i < columns; ++i)
                    g_sink += hostdb::sqlvalue::column(stmt, i).isNull() ? 0 : 1;
                ++rowsRaw;
            }
            sqlite3_finalize(stmt);
        });
    std::printf("rows: %lld through the driver, %lld raw\n", rowsOurs, rowsRaw);
    bench::report("list-statement", r, 1.10);
    sqlite3_close(raw);
    // The exit status depends only on the row counts: both sides must agree on a count above zero.
    return rowsOurs == rowsRaw && rowsOurs > 0 ? 0 : 1;
}
