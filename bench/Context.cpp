/*
 * Builds, on demand, the demo database folders the scenarios run against and keeps each path in
 * the Context, so each folder is asked of demoDatabase at most once per Context. addItems is the
 * extra step that gives transfer ItemTransfer its ItemCount items; bigList and items pass it, and
 * their extra name puts the item count into the cache key. serve points the host session at a
 * folder before opening a raw database on it.
 */
#include "BenchCommon.h"
#include "HostSession.h"
#include "RawDatabase.h"
#include "Scenarios.h"

#include <QDir>
#include <QVector>

#include <sqlite3.h>

namespace bench {

namespace {

// Gives the first ordinary transfer (pending, without invoice) its items, over the materials
// that may be transferred, each in its own unit.
void addItems(const QString& folder)
{
    RawDatabase raw(folder);
    // All the inserts go in one transaction, so the items are written in one commit rather than
    // one per row.
    raw.exec("BEGIN");
    sqlite3_stmt* check = raw.prepare("SELECT SITUACAO, SEQUENCIAL_NOTA_SAIDA FROM QORTA_MAT.TRANSFERENCIA "
                                      "WHERE ID_TRANSFERENCIA = ?1");
    sqlite3_bind_int(check, 1, Context::ItemTransfer);
    // Items are added only to a transfer in status "P" with no output invoice; anything else stops
    // the build, leaving the folder unmarked.
    const bool pending = sqlite3_step(check) == SQLITE_ROW &&
                         QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "P" &&
                         sqlite3_column_type(check, 1) == SQLITE_NULL;
    raw.finalize(check);
    if (!pending)
        fail(QStringLiteral("transfer %1 of the demo data is not pending without invoice")
                 .arg(Context::ItemTransfer));

    struct Material
    {
        qint64 code;
        QByteArray unit;
    };
    // Materials the editor accepts for this transfer: of type 'M', not of direct application,
    // registered and active in both of its warehouses.
    QVector<Material> materials;
    // A material must have an ESTOQUE row with ATIVO nonzero in both the origin and the
    // destination warehouse; ordering by code gives the same items on every build.
    sqlite3_stmt* list = raw.prepare(
        "SELECT M.CODIGO_MATERIAL, M.CODIGO_UNIDADE_MEDIDA FROM QORTA_MAT.MATERIAL M, "
        "QORTA_MAT.TRANSFERENCIA T"
        " WHERE T.ID_TRANSFERENCIA = ?1 AND M.CODIGO_MATERIAL > 12 AND M.TIPO_MATERIAL = 'M'"
        " AND M.APLICACAO_DIRETA = 0"
        " AND EXISTS (SELECT 1 FROM QORTA_MAT.ESTOQUE E WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
        "             AND E.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO AND E.ATIVO <> 0)"
        " AND EXISTS (SELECT 1 FROM QORTA_MAT.ESTOQUE E WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
        "             AND E.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO_DESTINO AND E.ATIVO <> 0)"
        " ORDER BY M.CODIGO_MATERIAL");
    sqlite3_bind_int(list, 1, Context::ItemTransfer);
    while (sqlite3_step(list) == SQLITE_ROW)
        materials.append({sqlite3_column_int64(list, 0),
                          QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(list, 1)))});
    raw.finalize(list);
    if (materials.isEmpty())
        fail(QStringLiteral("no material of the demo data may go into transfer %1")
                 .arg(Context::ItemTransfer));

    sqlite3_stmt* last =
        raw.prepare("SELECT IFNULL(MAX(ID_ITEM_TRANSFERENCIA), 0) FROM QORTA_MAT.ITEM_TRANSFERENCIA");
    sqlite3_step(last);
    // New ids continue after the largest existing one: with 500 as the maximum the items get 501,
    // 502 and so on; an empty table starts them at 1.
    qint64 id = sqlite3_column_int64(last, 0);
    raw.finalize(last);

    // ?4 and ?5 fill both the stored and the typed quantity and unit, and the total is computed in
    // SQL: quantity 4 gives 6.
    sqlite3_stmt* insert = raw.prepare(
        "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, CODIGO_MATERIAL, "
        "QUANTIDADE, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, VALOR_UNITARIO, "
        "VALOR_TOTAL) VALUES (?1, ?2, ?3, ?4, ?5, ?4, ?5, 1.5, ?4 * 1.5)");
    for (int i = 0; i < Context::ItemCount; ++i) {
        // Materials are reused in turn when there are fewer than ItemCount: with 3 materials, item
        // 4 takes the second; quantities cycle from 1 to 9.
        const Material& m = materials.at(i % materials.size());
        sqlite3_bind_int64(insert, 1, ++id);
        sqlite3_bind_int(insert, 2, Context::ItemTransfer);
        sqlite3_bind_int64(insert, 3, m.code);
        sqlite3_bind_int(insert, 4, 1 + i % 9);
        sqlite3_bind_text(insert, 5, m.unit.constData(), int(m.unit.size()), SQLITE_TRANSIENT);
        raw.run(insert);
        // Reset lets the same statement run again; its bindings stay until the next pass
        // overwrites them.
        sqlite3_reset(insert);
    }
    raw.finalize(insert);
    raw.exec("COMMIT");

    // The key sequence goes past the new items, as if they had been entered one by one.
    sqlite3* sequences = nullptr;
    // The sequences live in their own sequences.db file, so they are moved through a separate
    // connection after the items are committed.
    sqlite3_open(QDir(folder).absoluteFilePath(QStringLiteral("sequences.db")).toUtf8().constData(),
                 &sequences);
    // MAX leaves a sequence that is already further along where it is; id is the last id given
    // out.
    const QByteArray update = QStringLiteral("UPDATE SEQUENCES SET VALUE = MAX(VALUE, %1) "
                                             "WHERE NAME = 'QORTA_MAT.SQ_ITEM_TRANSFERENCIA'")
                                  .arg(id)
                                  .toUtf8();
    const int rc = sqlite3_exec(sequences, update.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(sequences);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("cannot move the item sequence"));
}

} // namespace

// The transfer count comes from m_scale, so this folder differs from items() even though the extra
// step is the same.
QString Context::bigList()
{
    // Transfer ItemTransfer has its items here too, for the item save on the big database; the
    // list scenarios read no items.
    if (m_big.isEmpty())
        m_big = demoDatabase({m_scale, 0, QStringLiteral("items%1-stocked").arg(ItemCount), addItems});
    return m_big;
}

QString Context::smallList()
{
    // Same size as items() but a different cache folder, since the extra name is part of the key.
    if (m_small.isEmpty())
        m_small = demoDatabase({1000, 0, {}, {}});
    return m_small;
}

QString Context::items()
{
    if (m_items.isEmpty())
        m_items = demoDatabase({1000, 0, QStringLiteral("items%1-stocked").arg(ItemCount), addItems});
    return m_items;
}

QString Context::listing(int transfers)
{
    // One folder per transfer count, each asked of demoDatabase once.
    if (!m_listings.contains(transfers))
        m_listings.insert(transfers, demoDatabase({transfers, 0, {}, {}}));
    return m_listings.value(transfers);
}

RawDatabase Context::serve(const QString& folder, const QStringList& statuses)
{
    // The host session is switched first, then the raw database is opened with the statuses and
    // returned by value.
    m_host.use(folder);
    return RawDatabase(folder, statuses);
}

} // namespace bench
