/*
 * Checks the SQL texts returned by TransferenciaSql against a demo database reached through a
 * LibrarySession, which init creates fresh for each test and cleanup drops. Each test opens a
 * db::Query on one of these texts and compares what it returns with counts or rows read directly
 * through the scalar, rows and exec helpers. Some tests attach a db::UpdateSql with cached updates
 * to drive the insert, modify and delete statements. The transfer list depends on status codes
 * placed in IN clause slot 0, so tests clear and refill that slot before calling openList.
 */
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "shell/DatabaseRoutines.h"
#include "shell/U_Datamodule_Library.h"
#include "support/LibrarySession.h"
#include "transfer/TransferenciaSql.h"

#include <QtTest>

using namespace testsupport;

// Qt test class whose private slots run once per test, or once per data row, each wrapped by init
// and cleanup.
class tst_TransferenciaSql : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listFollowsTheStatusFilter_data();
    void listFollowsTheStatusFilter();
    void listIsNewestFirstAndHasItsColumns();
    void transferWithoutInvoice();
    void itemsSortByUnitThenName();
    void origemNamesTheSituationText();
    void destinoThroughTheLink();
    void insertModifyDeleteThroughUpdateStatements();
    void itemUpdateByOldKey();
    void noTaxGroupCount();

private:
    // Sets up and opens the transfer list used by several tests. q is given upd's address, so each
    // caller declares both in the same scope.
    void openList(db::Query& q, db::UpdateSql& upd);
    QSqlDatabase db() const { return m_session->db(); }
    // Recreated for every test, so a test never reuses another's session object.
    std::unique_ptr<LibrarySession> m_session;
};

void tst_TransferenciaSql::init()
{
    m_session = std::make_unique<LibrarySession>();
}

void tst_TransferenciaSql::cleanup()
{
    m_session.reset();
}

void tst_TransferenciaSql::openList(db::Query& q, db::UpdateSql& upd)
{
    upd.setInsertSql(TransferenciaSql::Upd_Transferencia_Insert());
    upd.setModifySql(TransferenciaSql::Upd_Transferencia_Modify());
    upd.setDeleteSql(TransferenciaSql::Upd_Transferencia_Delete());
    q.setDatabaseName("Data_Base");
    q.setSql(TransferenciaSql::Q_Transferencia());
    // With cached updates on, the tests post edits and then send them through upd only when they
    // call applyUpdates.
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    q.open();
}

void tst_TransferenciaSql::listFollowsTheStatusFilter_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("pending and carried out") << QStringList{"P", "E"};
    QTest::newRow("cancelled alone") << QStringList{"C"};
    QTest::newRow("denied alone") << QStringList{"R"};
    QTest::newRow("every status") << QStringList{"P", "E", "C", "R"};
    // With no status selected, the list should be empty, matching a count over an IN list that
    // holds only the '#' placeholder.
    QTest::newRow("none") << QStringList{};
}

void tst_TransferenciaSql::listFollowsTheStatusFilter()
{
    QFETCH(QStringList, codes);
    // Clearing slot 0 first keeps codes from an earlier data row out of this row's filter.
    LimpaClausulaIn(0);
    for (const QString& code : codes)
        InsereClausulaIn(0, code);
    db::Query q;
    db::UpdateSql upd;
    openList(q, upd);
    // The leading '#' keeps the IN list valid SQL when codes is empty. For example, {"P","E"}
    // builds '#','P','E'.
    QString in = "'#'";
    for (const QString& code : codes)
        in += ",'" + code + "'";
    const int expected =
        scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE SITUACAO IN (" + in + ")").toInt();
    QCOMPARE(q.recordCount(), expected);
    // Only a non-empty filter must match rows, so a zero count cannot pass by chance.
    if (!codes.isEmpty())
        QVERIFY2(expected > 0, "the demo data has transfers in every status");
    // Every listed row must carry one of the selected statuses.
    for (q.first(); !q.eof(); q.next())
        QVERIFY(codes.contains(q.fieldByName("SITUACAO").asString()));
}

void tst_TransferenciaSql::listIsNewestFirstAndHasItsColumns()
{
    LimpaClausulaIn(0);
    // Selecting all four statuses lists the whole table for the column and order checks.
    for (const QString code : {"P", "E", "C", "R"})
        InsereClausulaIn(0, code);
    db::Query q;
    db::UpdateSql upd;
    openList(q, upd);
    // Both the column names and their exact order are part of the query's contract.
    QCOMPARE(q.fieldNames(),
             QStringList({"ID_TRANSFERENCIA", "CODIGO_ALMOXARIFADO", "NOME_ALMOXARIFADO", "CODIGO_EMPRESA",
                          "TERCEIROS_ORIGEM", "CODIGO_ALMOXARIFADO_DESTINO", "NOME_ALMOXARIFADO_DESTINO",
                          "CODIGO_EMPRESA_DESTINO", "TERCEIROS_DESTINO", "DATA", "SEQUENCIAL_NOTA_ENTRADA",
                          "SEQUENCIAL_NOTA_SAIDA", "USUARIO_ALTERACAO", "DATA_ALTERACAO",
                          "SITUACAO_NOTA_SAIDA", "SITUACAO"}));
    QCOMPARE(q.fieldByName("DATA").dataType(), db::FieldType::DateTime);
    QCOMPARE(q.fieldByName("ID_TRANSFERENCIA").dataType(), db::FieldType::Float);
    // Starting from the first row, each DATA must be no later than the one before it, which means
    // newest first.
    QDateTime previous = q.fieldByName("DATA").asDateTime();
    for (q.next(); !q.eof(); q.next()) {
        const QDateTime date = q.fieldByName("DATA").asDateTime();
        QVERIFY(date <= previous);
        previous = date;
    }
    // The ORDER BY must stay on the last line of the SQL text.
    QCOMPARE(q.lines().last(), QString("ORDER BY TRANSFERENCIA.DATA DESC"));
}

void tst_TransferenciaSql::transferWithoutInvoice()
{
    // MIN picks a fixed transfer that has no outgoing invoice. The test stops at once if the demo
    // data has none.
    const QVariant id = scalar(db(), "SELECT MIN(ID_TRANSFERENCIA) FROM QORTA_MAT.TRANSFERENCIA "
                                     "WHERE SEQUENCIAL_NOTA_SAIDA IS NULL");
    QVERIFY(!id.isNull());
    LimpaClausulaIn(0);
    for (const QString code : {"P", "E", "C", "R"})
        InsereClausulaIn(0, code);
    db::Query q;
    db::UpdateSql upd;
    openList(q, upd);
    QVERIFY(q.locate("ID_TRANSFERENCIA", id));
    // The list reports 'X' as the invoice status when no outgoing invoice exists, and leaves the
    // invoice number null.
    QCOMPARE(q.fieldByName("SITUACAO_NOTA_SAIDA").asString(), QString("X"));
    QVERIFY(q.fieldByName("SEQUENCIAL_NOTA_SAIDA").isNull());

    db::Query nota;
    nota.setDatabaseName("Data_Base");
    nota.setSql(TransferenciaSql::Q_NotaSaida());
    nota.paramByName("id_transferencia").setAsFloat(id.toDouble());
    nota.open();
    // Neither the invoice query nor the origin query finds a row for a transfer without an
    // invoice.
    QVERIFY(nota.isEmpty());

    db::Query origem;
    origem.setDatabaseName("Data_Base");
    origem.setSql(TransferenciaSql::Q_Origem());
    origem.paramByName("Id_Transferencia").setAsFloat(id.toDouble());
    origem.open();
    QVERIFY(origem.isEmpty());
}

void tst_TransferenciaSql::itemsSortByUnitThenName()
{
    const QVariant id = scalar(db(), "SELECT MIN(ID_TRANSFERENCIA) FROM QORTA_MAT.TRANSFERENCIA");
    const QVariant material = scalar(db(), "SELECT MIN(CODIGO_MATERIAL) FROM QORTA_MAT.MATERIAL");
    // Removes the transfer's existing items so only the five rows inserted below are listed.
    exec(db(), "DELETE QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id", {{"id", id}});
    // Keys count up from 900000, one per inserted item.
    int key = 900000;
    // Every item stores 'UN' as its unit but a different typed unit, and the rows are inserted in
    // an order unlike the expected one.
    for (const QString unit : {"KG", "UN", "CX", "AA", "CT"})
        exec(db(),
             "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, "
             "CODIGO_MATERIAL, "
             "QUANTIDADE, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA) "
             "VALUES (:k, :id, :m, 1, 'UN', 1, :u)",
             {{"k", key++}, {"id", id}, {"m", material}, {"u", unit}});
    db::Query q;
    q.setDatabaseName("Data_Base");
    q.setSql(TransferenciaSql::Q_Item_Transferencia());
    q.paramByName("ID_TRANSFERENCIA").setAsFloat(id.toDouble());
    q.open();
    QStringList units;
    for (; !q.eof(); q.next())
        units << q.fieldByName("CODIGO_UNIDADE_DIGITADA").asString();
    // The expected order is neither insertion order nor alphabetical by code, so it can only come
    // from what the query sorts on.
    QCOMPARE(units, QStringList({"CX", "CT", "UN", "AA", "KG"}));
    q.first();
    // A freshly inserted item reads as not generated, and the material name comes back filled.
    QCOMPARE(q.fieldByName("GERADO").asInteger(), 0);
    QVERIFY(!q.fieldByName("NOME_MATERIAL").asString().isEmpty());
}

void tst_TransferenciaSql::origemNamesTheSituationText()
{
    // Picks a transfer whose outgoing invoice has status 'I'.
    const QVariant id =
        scalar(db(), "SELECT MIN(T.ID_TRANSFERENCIA) FROM QORTA_MAT.TRANSFERENCIA T, "
                     "QORTA_MAT.NOTA_SAIDA N WHERE T.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA "
                     "AND N.SITUACAO = 'I'");
    QVERIFY(!id.isNull());
    db::Query origem;
    origem.setDatabaseName("Data_Base");
    origem.setSql(TransferenciaSql::Q_Origem());
    origem.paramByName("Id_Transferencia").setAsFloat(id.toDouble());
    origem.open();
    QVERIFY(!origem.isEmpty());
    // Q_Origem turns the status code 'I' into the text "Impressa".
    QCOMPARE(origem.fieldByName("SITUACAO").asString(), QString("Impressa"));
    QVERIFY(!origem.fieldByName("NOTA_SAIDA").isNull());
}

void tst_TransferenciaSql::destinoThroughTheLink()
{
    // Takes the link of a company that has DBLINK set.
    const QString link =
        scalar(db(), "SELECT DBLINK FROM QORTA_FIS.EMPRESA WHERE DBLINK IS NOT NULL").toString();
    db::Query destino;
    destino.setDatabaseName("Data_Base");
    destino.setSql(TransferenciaSql::Q_Destino());
    // Replacing @MASTER with the link makes the receipt table be read through that link. The next
    // line checks the rewritten text.
    SubstituiTextoSQL(destino, "@MASTER", "@" + link);
    QVERIFY(destino.text().contains("nota_entrada@" + link + " n"));
    // All three parameters are cleared before opening.
    destino.paramByName("nota_entrada").clear();
    destino.paramByName("codigo_fornecedor").clear();
    destino.paramByName("data_emissao").clear();
    destino.open();
    QVERIFY(destino.isEmpty()); // null parameters find no receipt
}

void tst_TransferenciaSql::insertModifyDeleteThroughUpdateStatements()
{
    // Only pending transfers are selected, which matches the status the new row will get.
    LimpaClausulaIn(0);
    InsereClausulaIn(0, QString("P"));
    db::Query q;
    db::UpdateSql upd;
    openList(q, upd);
    const auto warehouses = rows(db(), "SELECT CODIGO_ALMOXARIFADO FROM QORTA_MAT.ALMOXARIFADO ORDER BY 1");
    QVERIFY(warehouses.size() >= 2);
    // The new transfer's key comes from the transfer sequence.
    const double id = ProximoSequencial("QORTA_MAT.SQ_TRANSFERENCIA");
    q.insert();
    q.fieldByName("ID_TRANSFERENCIA").setAsFloat(id);
    q.fieldByName("CODIGO_ALMOXARIFADO").setValue(warehouses[0][0]);
    q.fieldByName("CODIGO_ALMOXARIFADO_DESTINO").setValue(warehouses[1][0]);
    q.fieldByName("DATA").setAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    q.fieldByName("USUARIO_ALTERACAO").setAsString("SUPERVISOR");
    q.fieldByName("DATA_ALTERACAO").setAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)));
    // post keeps the new row in the cache. The insert statement runs only at applyUpdates, here
    // inside an explicit transaction on Database1.
    q.post();
    DataModule_Library->Database1->startTransaction();
    q.applyUpdates();
    DataModule_Library->Database1->commit();
    // commitUpdates is called after the database commit.
    q.commitUpdates();
    auto stored = rows(db(),
                       "SELECT SITUACAO, USUARIO_ALTERACAO, DATA FROM QORTA_MAT.TRANSFERENCIA "
                       "WHERE ID_TRANSFERENCIA = :id",
                       {{"id", id}});
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0][0].toString(), QString("P")); // the status the database gives a new transfer
    QCOMPARE(stored[0][1].toString(), QString("SUPERVISOR"));
    QCOMPARE(stored[0][2].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));

    // Edits the same cached row so the modify statement runs. No explicit transaction is started
    // this time.
    q.edit();
    q.fieldByName("DATA").setAsDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    QCOMPARE(
        scalar(db(), "SELECT DATA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id", {{"id", id}})
            .toDateTime(),
        QDateTime(QDate(2024, 4, 1), QTime(0, 0)));

    // Deleting the cached row runs the delete statement, after which the count by id must be 0.
    q.deleteRecord();
    q.applyUpdates();
    q.commitUpdates();
    QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :id",
                    {{"id", id}})
                 .toInt(),
             0);
}

void tst_TransferenciaSql::itemUpdateByOldKey()
{
    // Uses the lowest item id and reads its transfer so the item query can be opened for it.
    const QVariant item = scalar(db(), "SELECT MIN(ID_ITEM_TRANSFERENCIA) FROM QORTA_MAT.ITEM_TRANSFERENCIA");
    const QVariant transfer = scalar(
        db(), "SELECT ID_TRANSFERENCIA FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_ITEM_TRANSFERENCIA = :i",
        {{"i", item}});
    db::UpdateSql upd;
    upd.setInsertSql(TransferenciaSql::Upd_Item_Transferencia_Insert());
    upd.setModifySql(TransferenciaSql::Upd_Item_Transferencia_Modify());
    upd.setDeleteSql(TransferenciaSql::Upd_Item_Transferencia_Delete());
    db::Query q;
    q.setDatabaseName("Data_Base");
    q.setSql(TransferenciaSql::Q_Item_Transferencia());
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    q.paramByName("ID_TRANSFERENCIA").setValue(transfer);
    q.open();
    QVERIFY(q.locate("ID_ITEM_TRANSFERENCIA", item));
    q.edit();
    // Changing the key itself shows the modify statement finds the row by its old key. For
    // example, item 12 becomes 5000012, the old id disappears, and the new id carries quantity 7.
    q.fieldByName("ID_ITEM_TRANSFERENCIA").setAsFloat(item.toDouble() + 5000000);
    q.fieldByName("QUANTIDADE_DIGITADA").setAsFloat(7);
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    QCOMPARE(scalar(db(),
                    "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_ITEM_TRANSFERENCIA = :i",
                    {{"i", item}})
                 .toInt(),
             0);
    QCOMPARE(scalar(db(),
                    "SELECT QUANTIDADE_DIGITADA FROM QORTA_MAT.ITEM_TRANSFERENCIA "
                    "WHERE ID_ITEM_TRANSFERENCIA = :i",
                    {{"i", item.toDouble() + 5000000}})
                 .toDouble(),
             7.0);
}

void tst_TransferenciaSql::noTaxGroupCount()
{
    // The smallest transfer id that has items.
    const QVariant id = scalar(db(), "SELECT MIN(ID_TRANSFERENCIA) FROM QORTA_MAT.ITEM_TRANSFERENCIA");
    db::Query all;
    all.setDatabaseName("Data_Base");
    // With false, the query counts every item of the transfer with no ICMS group. The direct count
    // treats a null group and a zero group the same through NVL.
    all.setSql(TransferenciaSql::ContaItensSemGrupoIcms(false));
    all.paramByName("ID_TRANSFERENCIA").setValue(id);
    all.open();
    const int expected =
        scalar(db(),
               "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA I, QORTA_VEN.V_PRODUTO P "
               "WHERE P.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND NVL(P.CODIGO_GRUPO_ICMS,0) = 0 "
               "AND I.ID_TRANSFERENCIA = :id",
               {{"id", id}})
            .toInt();
    QCOMPARE(all.fieldByName("N").asInteger(), expected);
    db::Query one;
    one.setDatabaseName("Data_Base");
    // With true, the query also filters on CODIGO_MATERIAL, and the test expects no item with
    // material code 0.
    one.setSql(TransferenciaSql::ContaItensSemGrupoIcms(true));
    one.paramByName("ID_TRANSFERENCIA").setValue(id);
    one.paramByName("CODIGO_MATERIAL").setAsFloat(0);
    one.open();
    QCOMPARE(one.fieldByName("N").asInteger(), 0);
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(tst_TransferenciaSql)
#include "tst_transferenciasql.moc"
