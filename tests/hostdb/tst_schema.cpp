/*
 * Qt Test cases that build the demo schema in a fresh temporary directory and check its objects
 * and rules through plain SQL. The database is opened as system.db, with the schemas attached
 * through demofiles::attachSchemas and foreign keys on. Qt Test calls init and cleanup around
 * every test function and every data row, so m_db and m_dir are shared only within one run and
 * nothing carries over between rows. Most rule tests seed rows with insertWarehouses and
 * insertTransfer, run one statement through error, and match the returned message against an
 * expected ORA- prefix. They then count rows to confirm what was or was not changed.
 */
#include "hostdb/DemoDatabase.h"
#include "hostdb/DemoFiles.h"
#include "hostdb/OracleError.h"
#include "hostdb/Sqlite.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using hostdb::execute;
using hostdb::scalar;

// The embedded database's objects, read back from an empty database created from the schema.
class tst_Schema : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void objectHasColumns_data();
    void objectHasColumns();
    void sequencesExist_data();
    void sequencesExist();
    void dualHasOneRow();
    void filesUseTheWriteAheadLog();
    void newTransferIsPending();
    void transferNeedsTwoDifferentWarehouses_data();
    void transferNeedsTwoDifferentWarehouses();
    void deletingATransfer_data();
    void deletingATransfer();
    void deletingTheInvoiceClearsTheTransfer();
    void itemNeedsItsConvertedQuantity();
    void generatedItemCannotBeDeleted();
    void numbersKeepTheirColumnsPrecision_data();
    void numbersKeepTheirColumnsPrecision();
    void warehouseViewShowsActiveWarehouses();
    void inListConvertsSessionTexts();

private:
    void insertWarehouses();
    // A transfer from warehouse 1 to 2 with two items, one with size rows; invoice optional.
    void insertTransfer(qint64 id, const QString& situacao, const QString& situacaoNota);
    QString error(const QString& sql);

    // Owns the directory holding the database files; resetting it in cleanup removes the directory
    // along with them.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Connection to system.db, opened in init and closed and nulled in cleanup.
    sqlite3* m_db = nullptr;
};

void tst_Schema::init()
{
    // A new directory for each run gives every test function and data row an empty database.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The schema files must exist before the open below, or sqlite3_open would create an empty
    // system.db instead.
    hostdb::DemoDatabase::createSchema(m_dir->path());
    QVERIFY(hostdb::DemoDatabase::exists(m_dir->path()));
    QCOMPARE(sqlite3_open(QDir(m_dir->path()).absoluteFilePath("system.db").toUtf8().constData(), &m_db),
             SQLITE_OK);
    // Turns on extended result codes for this connection, so a failing statement carries the
    // detailed code rather than only the primary one.
    sqlite3_extended_result_codes(m_db, 1);
    hostdb::demofiles::attachSchemas(m_db, m_dir->path());
    execute(m_db, "PRAGMA foreign_keys = ON");
}

void tst_Schema::cleanup()
{
    // Closes the connection before the directory is removed, so the database files are no longer
    // held open when they are deleted.
    sqlite3_close(m_db);
    m_db = nullptr;
    m_dir.reset();
}

// Runs sql and returns the OracleError's message, or an empty string when the statement succeeds.
// Callers treat an empty expected code as "must succeed". Exceptions of any other type are not
// caught here.
QString tst_Schema::error(const QString& sql)
{
    try {
        execute(m_db, sql);
    } catch (const hostdb::OracleError& e) {
        return e.message();
    }
    return QString();
}

// Seeds active warehouses 1 and 2, inactive warehouse 3 (ATIVO 0), unit 'UN' and materials 1 and 2
// in that unit. Every transfer, item and equivalence inserted later refers to these rows.
void tst_Schema::insertWarehouses()
{
    execute(m_db, "INSERT INTO QORTA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, ATIVO) "
                  "VALUES (1, 'Central', 1, 1), (2, 'Manutenção', 1, 1), (3, 'Antigo', 1, 0)");
    execute(m_db, "INSERT INTO QORTA_MAT.UNIDADE_MEDIDA VALUES ('UN', 'Unidade')");
    execute(m_db, "INSERT INTO QORTA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) "
                  "VALUES (1, 'Parafuso', 'UN'), (2, 'Bota', 'UN')");
}

// All ids are derived from id so that several transfers can coexist. For id 7, the items are 71
// (material 1, quantity 5) and 72 (material 2, quantity 3). Both size rows, 71 and 72, hang off
// item 72. The invoice has sequence 507 and number 7.
void tst_Schema::insertTransfer(qint64 id, const QString& situacao, const QString& situacaoNota)
{
    execute(m_db,
            "INSERT INTO QORTA_MAT.TRANSFERENCIA (ID_TRANSFERENCIA, CODIGO_ALMOXARIFADO, "
            "CODIGO_ALMOXARIFADO_DESTINO, DATA, SITUACAO) VALUES (?1, 1, 2, '2024-03-05 00:00:00', ?2)",
            {id, situacao});
    execute(m_db,
            "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, "
            "CODIGO_MATERIAL, QUANTIDADE) VALUES (?1 * 10 + 1, ?1, 1, 5), (?1 * 10 + 2, ?1, 2, 3)",
            {id});
    execute(m_db,
            "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA_GRADE (ID_ITEM_TRANSFERENCIA_GRADE, "
            "ID_ITEM_TRANSFERENCIA, SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (?1 * 10 + 1, ?1 * 10 + 2, 7, 1), "
            "(?1 * 10 + 2, ?1 * 10 + 2, 8, 2)",
            {id});
    // An empty situacaoNota stops here, so the transfer is left without an invoice.
    if (situacaoNota.isEmpty())
        return;
    execute(m_db,
            "INSERT INTO QORTA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, "
            "DATA_EMISSAO, SITUACAO, CODIGO_CLIENTE, ID_TRANSFERENCIA) "
            "VALUES (?1 + 500, 1, ?1, '2024-03-05 00:00:00', ?2, 501, ?1)",
            {id, situacaoNota});
    // The link runs both ways: NOTA_SAIDA carries ID_TRANSFERENCIA, and the transfer then receives
    // the invoice's sequence, for example 507 for id 7.
    execute(m_db,
            "UPDATE QORTA_MAT.TRANSFERENCIA SET SEQUENCIAL_NOTA_SAIDA = ?1 + 500 WHERE ID_TRANSFERENCIA = ?1",
            {id});
}

// One row per object, named schema.object. The columns string is split on single spaces, so the
// names in it must be separated by exactly one space.
void tst_Schema::objectHasColumns_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("columns");
    const auto row = [](const char* schema, const char* object, const char* type, const char* columns) {
        QTest::addRow("%s.%s", schema, object)
            << QString(schema) << QString(object) << QString(type) << QString(columns).split(' ');
    };
    row("main", "DUAL", "table", "DUMMY");
    row("main", "USERS", "table", "USERNAME SALT HASH LOCKED");
    row("main", "ROLES", "table", "ROLE SALT HASH");
    row("main", "DB_LINKS", "table", "NAME PATH");
    row("QORTA", "QORTA_SESSION", "table", "NAME C_VALUE N_VALUE");
    row("QORTA", "CLAUSULA_IN", "table", "CHAVE NUMERO DATA CARACTER");
    row("QORTA", "CONFIG_QORTA", "table", "COMPRA_GRADE UTILIZA_QUANTIDADE_ETIQUETA");
    row("QORTA", "USUARIO_PERMISSAO", "table", "USERNAME NO_INSERT NO_UPDATE NO_DELETE");
    row("QORTA_FIS", "EMPRESA", "table", "CODIGO_EMPRESA RAZAO_SOCIAL LOGOTIPO DBLINK ID_ENTIDADE");
    row("QORTA_FIS", "INCONSISTENCIA_CONTABILIZACAO", "table",
        "CODIGO_EMPRESA DATA CHAVE ESPECIE DOCUMENTO DESCRICAO_ERRO");
    row("QORTA_FIS", "CONFIG_CONTABIL", "table", "CODIGO_EMPRESA CONTABILIZACAO_ONLINE CONTA_TRANSFERENCIA");
    row("QORTA_RH", "FUNCIONARIO", "table", "USERNAME PERMITE_CLIENTE_DEV_ROMANEIO");
    row("QORTA_FIN", "CLIENTE", "table", "CODIGO_CLIENTE ID_ENTIDADE");
    row("QORTA_VEN", "PRODUTO", "table",
        "CODIGO_MATERIAL CODIGO_UNIDADE_MEDIDA QUANTIDADE_CAIXA TIPO ID_TAMANHO SEQUENCIAL_PRODUTO "
        "CODIGO_PRODUTO "
        "CODIGO_GRUPO_ICMS");
    row("QORTA_VEN", "V_PRODUTO", "view", "CODIGO_MATERIAL CODIGO_GRUPO_ICMS");
    row("QORTA_VEN", "TAMANHO", "table", "ID_TAMANHO SIGLA");
    row("QORTA_MAT", "TRANSFERENCIA", "table",
        "ID_TRANSFERENCIA CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_DESTINO DATA USUARIO_ALTERACAO "
        "DATA_ALTERACAO "
        "SEQUENCIAL_NOTA_SAIDA SEQUENCIAL_NOTA_ENTRADA SITUACAO");
    row("QORTA_MAT", "ITEM_TRANSFERENCIA", "table",
        "ID_ITEM_TRANSFERENCIA ID_TRANSFERENCIA CODIGO_MATERIAL QUANTIDADE_DIGITADA CODIGO_UNIDADE_DIGITADA "
        "QUANTIDADE CODIGO_UNIDADE_MEDIDA VALOR_UNITARIO VALOR_TOTAL SEQUENCIAL_MATERIAL "
        "SEQUENCIAL_MATERIAL_DESTINO ID_LOTE");
    row("QORTA_MAT", "ITEM_TRANSFERENCIA_GRADE", "table",
        "ID_ITEM_TRANSFERENCIA_GRADE ID_ITEM_TRANSFERENCIA SEQUENCIAL_PRODUTO QUANTIDADE "
        "QUANTIDADE_ETIQUETA");
    row("QORTA_MAT", "ITEM_ENTRADA_GRADE", "table", "ID_ITEM_TRANSFERENCIA");
    row("QORTA_MAT", "ALMOXARIFADO", "table", "CODIGO_ALMOXARIFADO NOME CODIGO_EMPRESA TERCEIROS ATIVO");
    row("QORTA_MAT", "V_ALMOXARIFADO", "view", "CODIGO_ALMOXARIFADO NOME CODIGO_EMPRESA TERCEIROS");
    row("QORTA_MAT", "ESTOQUE", "table", "CODIGO_ALMOXARIFADO CODIGO_MATERIAL ATIVO");
    row("QORTA_MAT", "MATERIAL", "table",
        "CODIGO_MATERIAL NOME CODIGO_UNIDADE_MEDIDA TIPO_MATERIAL APLICACAO_DIRETA CODIGO_MARCA "
        "CODIGO_FAMILIA "
        "CODIGO_GRUPO");
    row("QORTA_MAT", "NOTA_SAIDA", "table",
        "SEQUENCIAL_NOTA_SAIDA NOTA_SAIDA DATA_EMISSAO DATA_SAIDA SITUACAO CODIGO_CLIENTE");
    row("QORTA_MAT", "NOTA_ENTRADA", "table",
        "NOTA_ENTRADA CODIGO_FORNECEDOR DATA_EMISSAO DATA_ENTRADA USUARIO");
    row("QORTA_MAT", "FORNECEDOR", "table", "CODIGO_FORNECEDOR ID_ENTIDADE");
    row("QORTA_MAT", "HISTORICO_BLOQUEIO_MATERIAL", "table", "CODIGO_MATERIAL DATA TIPO");
    row("QORTA_MAT", "MARCA", "table", "CODIGO_MARCA DESCRICAO");
    row("QORTA_MAT", "FAMILIA", "table", "CODIGO_FAMILIA NOME");
    row("QORTA_MAT", "GRUPO", "table", "CODIGO_FAMILIA CODIGO_GRUPO NOME");
    row("QORTA_MAT", "UNIDADE_EQUIVALENTE", "table", "CODIGO_MATERIAL CODIGO_UNIDADE_MEDIDA FATOR_CONVERSAO");
    row("QORTA_MAT", "UNIDADE_MEDIDA", "table", "CODIGO_UNIDADE_MEDIDA DESCRICAO");
    row("QORTA_MAT", "MOVIMENTO_ESTOQUE", "table",
        "CODIGO_EMPRESA CODIGO_MATERIAL DATA TIPO QUANTIDADE VALOR_TOTAL");
}

// Checks the object's type in its own schema's sqlite_master, then checks that each listed column
// is declared. Columns that are not listed are allowed, so each list is a minimum rather than the
// full set.
void tst_Schema::objectHasColumns()
{
    QFETCH(QString, schema);
    QFETCH(QString, object);
    QFETCH(QString, type);
    QFETCH(QStringList, columns);
    QCOMPARE(scalar(m_db, QString("SELECT type FROM %1.sqlite_master WHERE name = ?1").arg(schema), {object})
                 .toString(),
             type);
    QStringList declared;
    // table_info yields one row per column, with the column name in field 1; it answers for views
    // as well as tables.
    hostdb::Statement st(m_db, QString("PRAGMA %1.table_info(%2)").arg(schema, object));
    while (st.next())
        declared.append(st.value(1).toString());
    // On failure, QVERIFY2 reports the missing column as object.column.
    for (const QString& column : columns)
        QVERIFY2(declared.contains(column), qPrintable(object + "." + column));
}

// Each sequence is a row keyed by its qualified name in the separate sequences.db file.
void tst_Schema::sequencesExist_data()
{
    QTest::addColumn<QString>("sequence");
    for (const char* name : {"QORTA_MAT.SQ_TRANSFERENCIA", "QORTA_MAT.SQ_ITEM_TRANSFERENCIA",
                             "QORTA_MAT.SQ_ITEM_TRANSFERENCIA_GRADE", "QORTA_MAT.SQ_NOTA_SAIDA"})
        QTest::newRow(name) << QString(name);
}

void tst_Schema::sequencesExist()
{
    QFETCH(QString, sequence);
    // Opens sequences.db on its own connection, apart from m_db.
    sqlite3* sequences = nullptr;
    QCOMPARE(
        sqlite3_open(QDir(m_dir->path()).absoluteFilePath("sequences.db").toUtf8().constData(), &sequences),
        SQLITE_OK);
    const QVariant value = scalar(sequences, "SELECT VALUE FROM SEQUENCES WHERE NAME = ?1", {sequence});
    // Closed before the checks, because a failing QVERIFY2 or QCOMPARE returns from the function
    // and would otherwise leave this connection open.
    sqlite3_close(sequences);
    // An invalid QVariant means no row matched the sequence name.
    QVERIFY2(value.isValid(), qPrintable(sequence));
    QCOMPARE(value.toLongLong(), 0); // an empty database hands out 1 first
}

// DUAL must hold exactly one row, with DUMMY 'X'. Inserts and deletes are refused with ORA-01031,
// while an update that keeps the single row is allowed, and the comparison expects one changed
// row.
void tst_Schema::dualHasOneRow()
{
    QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM DUAL").toInt(), 1);
    QCOMPARE(scalar(m_db, "SELECT DUMMY FROM DUAL").toString(), QString("X"));
    QVERIFY(error("INSERT INTO DUAL VALUES ('Y')").startsWith("ORA-01031"));
    QVERIFY(error("DELETE FROM DUAL").startsWith("ORA-01031"));
    QCOMPARE(execute(m_db, "UPDATE DUAL SET DUMMY = DUMMY"), 1);
}

void tst_Schema::filesUseTheWriteAheadLog()
{
    // Every name from schemaNames, plus main, must report wal as its journal mode.
    for (const QString& schema : hostdb::DemoDatabase::schemaNames() + QStringList{"main"})
        QCOMPARE(scalar(m_db, QString("PRAGMA %1.journal_mode").arg(schema)).toString(), QString("wal"));
}

// SITUACAO and both invoice sequences are left out of the insert, so the values read back are the
// schema's defaults: 'P' and two nulls.
void tst_Schema::newTransferIsPending()
{
    insertWarehouses();
    execute(m_db, "INSERT INTO QORTA_MAT.TRANSFERENCIA (ID_TRANSFERENCIA, CODIGO_ALMOXARIFADO, "
                  "CODIGO_ALMOXARIFADO_DESTINO, DATA, USUARIO_ALTERACAO, DATA_ALTERACAO) "
                  "VALUES (1, 1, 2, '2024-03-05 00:00:00', 'ALMOX', '2024-03-05 10:00:00')");
    hostdb::Statement st(m_db, "SELECT SITUACAO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_NOTA_ENTRADA "
                               "FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 1");
    QVERIFY(st.next());
    QCOMPARE(st.value(0).toString(), QString("P"));
    QVERIFY(st.value(1).isNull());
    QVERIFY(st.value(2).isNull());
}

// The values are pasted into the SQL as text, so "NULL" becomes the NULL literal and 99 names a
// warehouse that insertWarehouses never creates. An empty code means the insert must succeed, and
// warehouse 3 is accepted even though it is inactive.
void tst_Schema::transferNeedsTwoDifferentWarehouses_data()
{
    QTest::addColumn<QString>("origem");
    QTest::addColumn<QString>("destino");
    QTest::addColumn<QString>("code");
    QTest::newRow("unknown origin") << "99"
                                    << "2"
                                    << "ORA-20101";
    QTest::newRow("no origin") << "NULL"
                               << "2"
                               << "ORA-20101";
    QTest::newRow("unknown destination") << "1"
                                         << "99"
                                         << "ORA-20102";
    QTest::newRow("same warehouse") << "1"
                                    << "1"
                                    << "ORA-20103";
    QTest::newRow("inactive destination is a warehouse") << "1"
                                                         << "3"
                                                         << "";
}

void tst_Schema::transferNeedsTwoDifferentWarehouses()
{
    QFETCH(QString, origem);
    QFETCH(QString, destino);
    QFETCH(QString, code);
    insertWarehouses();
    const QString insert =
        QString("INSERT INTO QORTA_MAT.TRANSFERENCIA (ID_TRANSFERENCIA, CODIGO_ALMOXARIFADO, "
                "CODIGO_ALMOXARIFADO_DESTINO, DATA) VALUES (1, %1, %2, '2024-03-05 00:00:00')")
            .arg(origem, destino);
    const QString message = error(insert);
    // A failure must start with the code followed by ": ", so an expected ORA-20101 cannot also
    // match a longer code that merely begins the same way.
    QVERIFY2(code.isEmpty() ? message.isEmpty() : message.startsWith(code + ": "), qPrintable(message));
    if (!code.isEmpty()) {
        // A refused insert must leave no transfer behind.
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA").toInt(), 0);
        return;
    }
    // The same rule holds when a transfer's warehouses change.
    QVERIFY(
        error("UPDATE QORTA_MAT.TRANSFERENCIA SET CODIGO_ALMOXARIFADO_DESTINO = 1").startsWith("ORA-20103"));
    QVERIFY(error("UPDATE QORTA_MAT.TRANSFERENCIA SET CODIGO_ALMOXARIFADO = 98").startsWith("ORA-20101"));
}

// Each row sets the transfer's SITUACAO and its invoice's SITUACAO, where an empty invoice state
// means there is no invoice. An empty code means the delete must be allowed.
void tst_Schema::deletingATransfer_data()
{
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<QString>("situacaoNota");
    QTest::addColumn<QString>("code");
    QTest::newRow("pending without invoice") << "P"
                                             << ""
                                             << "";
    QTest::newRow("pending, invoice generated") << "P"
                                                << "G"
                                                << "";
    QTest::newRow("cancelled without invoice") << "C"
                                               << ""
                                               << "";
    QTest::newRow("invoice printed") << "P"
                                     << "I"
                                     << "ORA-20105";
    QTest::newRow("invoice cancelled") << "C"
                                       << "C"
                                       << "ORA-20106";
    QTest::newRow("invoice denied") << "R"
                                    << "R"
                                    << "ORA-20107";
    QTest::newRow("carried out") << "E"
                                 << ""
                                 << "ORA-20104";
}

void tst_Schema::deletingATransfer()
{
    QFETCH(QString, situacao);
    QFETCH(QString, situacaoNota);
    QFETCH(QString, code);
    insertWarehouses();
    insertTransfer(7, situacao, situacaoNota);
    insertTransfer(8, "P", "G"); // a neighbour that must never be touched

    // Only transfer 7 is targeted; transfer 8 serves to show that the delete and anything it
    // cascades stay within transfer 7.
    const QString message = error("DELETE FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 7");
    QVERIFY2(code.isEmpty() ? message.isEmpty() : message.startsWith(code + ": "), qPrintable(message));
    // An allowed delete must take the transfer's two items, the two size rows under item 72 and
    // any invoice along with it. A refused delete must leave all of them in place.
    const bool deleted = code.isEmpty();
    QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 7").toInt(),
             deleted ? 0 : 1);
    QCOMPARE(
        scalar(m_db, "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = 7").toInt(),
        deleted ? 0 : 2);
    // 72 is 7 * 10 + 2, the item that both size rows of transfer 7 belong to.
    QCOMPARE(
        scalar(m_db,
               "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE WHERE ID_ITEM_TRANSFERENCIA = 72")
            .toInt(),
        deleted ? 0 : 2);
    QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA WHERE ID_TRANSFERENCIA = 7").toInt(),
             deleted || situacaoNota.isEmpty() ? 0 : 1);
    // Transfer 8 must keep its two items and its invoice whatever happened to transfer 7.
    QCOMPARE(
        scalar(m_db, "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = 8").toInt(),
        2);
    QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA WHERE ID_TRANSFERENCIA = 8").toInt(), 1);
}

// Transfer 7 has invoice 507 in state G. Transfer 8 is in state E, with invoice 508 in state I.
void tst_Schema::deletingTheInvoiceClearsTheTransfer()
{
    insertWarehouses();
    insertTransfer(7, "P", "G");
    insertTransfer(8, "E", "I");
    // Removing invoice 507 must clear the invoice link on transfer 7, leaving it null.
    QCOMPARE(execute(m_db, "DELETE FROM QORTA_MAT.NOTA_SAIDA WHERE ID_TRANSFERENCIA = 7"), 1);
    QVERIFY(
        scalar(m_db, "SELECT SEQUENCIAL_NOTA_SAIDA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 7")
            .isNull());
    // Transfer 8's invoice deletion is refused with ORA-20301, and the transfer still points to
    // 508, which is 8 + 500.
    QVERIFY(error("DELETE FROM QORTA_MAT.NOTA_SAIDA WHERE ID_TRANSFERENCIA = 8").startsWith("ORA-20301"));
    QCOMPARE(
        scalar(m_db, "SELECT SEQUENCIAL_NOTA_SAIDA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 8")
            .toInt(),
        508);
}

// Item 99 gives a typed quantity and unit 'XX' but no QUANTIDADE, and the update removes item 71's
// QUANTIDADE; both must fail with ORA-20121.
void tst_Schema::itemNeedsItsConvertedQuantity()
{
    insertWarehouses();
    insertTransfer(7, "P", "");
    QVERIFY(error("INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, "
                  "CODIGO_MATERIAL, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA) VALUES (99, 7, 1, 3, 'XX')")
                .startsWith("ORA-20121"));
    QVERIFY(
        error("UPDATE QORTA_MAT.ITEM_TRANSFERENCIA SET QUANTIDADE = NULL WHERE ID_ITEM_TRANSFERENCIA = 71")
            .startsWith("ORA-20121"));
    // Items belong to a stored transfer.
    QVERIFY(error("INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, "
                  "CODIGO_MATERIAL, QUANTIDADE) VALUES (99, 123, 1, 3)")
                .startsWith("ORA-02291"));
}

// The ITEM_ENTRADA_GRADE row points at item 72. Deleting that item, or transfer 7 which holds it,
// is therefore refused with ORA-20122. Item 71 has no such row, so it deletes and one row changes.
void tst_Schema::generatedItemCannotBeDeleted()
{
    insertWarehouses();
    insertTransfer(7, "P", "");
    execute(m_db, "INSERT INTO QORTA_MAT.ITEM_ENTRADA_GRADE (ID_ITEM_ENTRADA_GRADE, ID_ITEM_TRANSFERENCIA, "
                  "SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (1, 72, 7, 1)");
    QVERIFY(error("DELETE FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_ITEM_TRANSFERENCIA = 72")
                .startsWith("ORA-20122"));
    QVERIFY(error("DELETE FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 7").startsWith("ORA-20122"));
    QCOMPARE(execute(m_db, "DELETE FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_ITEM_TRANSFERENCIA = 71"), 1);
}

void tst_Schema::numbersKeepTheirColumnsPrecision_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("stored");
    // In ITEM_TRANSFERENCIA: QUANTIDADE is NUMBER(15,5), ten integer digits; VALOR_UNITARIO is
    // NUMBER(15,6), nine; ID_LOTE is NUMBER(10). Oracle rounds to the scale before it counts.
    QTest::newRow("ten integer digits") << "QUANTIDADE" << QVariant(9999999999.99999) << true;
    QTest::newRow("eleven integer digits") << "QUANTIDADE" << QVariant(10000000000.0) << false;
    // At scale 5, 9999999999.999996 rounds to 10000000000.00000, which has eleven integer digits.
    // It is refused even though its unrounded integer part has only ten.
    QTest::newRow("rounds up to eleven digits") << "QUANTIDADE" << QVariant(9999999999.999996) << false;
    QTest::newRow("huge") << "QUANTIDADE" << QVariant(1e20) << false;
    QTest::newRow("huge negative") << "QUANTIDADE" << QVariant(-1e20) << false;
    // Extra decimals beyond the scale are rounded, not refused.
    QTest::newRow("more decimals than the scale") << "QUANTIDADE" << QVariant(0.123456789) << true;
    // A null value is stored without a precision check.
    QTest::newRow("null") << "QUANTIDADE_DIGITADA" << QVariant() << true;
    QTest::newRow("nine digits, scale 6") << "VALOR_UNITARIO" << QVariant(999999999.5) << true;
    // 1000000000.0 has ten integer digits, one more than the nine that NUMBER(15,6) leaves.
    QTest::newRow("ten digits, scale 6") << "VALOR_UNITARIO" << QVariant(1000000000.0) << false;
    QTest::newRow("ten digits, scale 0") << "ID_LOTE" << QVariant(qint64(9999999999)) << true;
    QTest::newRow("eleven digits, scale 0") << "ID_LOTE" << QVariant(qint64(99999999999)) << false;
    // At scale 0, 9999999999.4 rounds to 9999999999, which has ten digits and fits NUMBER(10).
    QTest::newRow("decimals rounded away, scale 0") << "ID_LOTE" << QVariant(9999999999.4) << true;
}

// Updates item 11, the first item of transfer 1. The test expects either no error with the value
// stored (null only when the value was null), or exactly the ORA-01438 message.
void tst_Schema::numbersKeepTheirColumnsPrecision()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, stored);
    insertWarehouses();
    insertTransfer(1, "P", QString());
    const QString sql =
        QString("UPDATE QORTA_MAT.ITEM_TRANSFERENCIA SET %1 = ?1 WHERE ID_ITEM_TRANSFERENCIA = 11")
            .arg(column);
    QString message;
    try {
        execute(m_db, sql, {value});
    } catch (const hostdb::OracleError& e) {
        message = e.message();
    }
    if (stored) {
        QCOMPARE(message, QString());
        // Only nullness is compared, because the stored value may have been rounded to the
        // column's scale.
        QCOMPARE(scalar(m_db, QString("SELECT %1 IS NULL FROM QORTA_MAT.ITEM_TRANSFERENCIA "
                                      "WHERE ID_ITEM_TRANSFERENCIA = 11")
                                  .arg(column))
                     .toInt(),
                 value.isNull() ? 1 : 0);
    } else {
        QCOMPARE(message,
                 QString("ORA-01438: value larger than specified precision allowed for this column"));
    }
    // A check of the schema's own on the same column keeps its own error.
    const QString fator = error("INSERT INTO QORTA_MAT.UNIDADE_EQUIVALENTE VALUES (1, 'UN', -1)");
    QVERIFY2(fator.startsWith("ORA-02290"), qPrintable(fator));
}

// Warehouse 3 has ATIVO 0 and must be left out, leaving codes 1 and 2 in order.
void tst_Schema::warehouseViewShowsActiveWarehouses()
{
    insertWarehouses();
    hostdb::Statement st(m_db, "SELECT CODIGO_ALMOXARIFADO FROM QORTA_MAT.V_ALMOXARIFADO ORDER BY 1");
    QList<int> codes;
    while (st.next())
        codes.append(st.value(0).toInt());
    QCOMPARE(codes, (QList<int>{1, 2}));
}

// Texts written into CLAUSULA_IN are converted by column. Day-first dates, with or without a time,
// become date-times in DATA. In NUMERO, '1,5' with its comma decimal becomes 1.5 and '12' becomes
// an integer. CARACTER keeps the text exactly as given.
void tst_Schema::inListConvertsSessionTexts()
{
    execute(
        m_db,
        "INSERT INTO QORTA.CLAUSULA_IN (CHAVE, DATA) VALUES (0, '05/03/2024'), (1, '05/03/2024 17:45:09')");
    execute(m_db, "INSERT INTO QORTA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, '1,5'), (3, '12')");
    execute(m_db, "INSERT INTO QORTA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (4, '05/03/2024')");
    QCOMPARE(scalar(m_db, "SELECT DATA FROM QORTA.CLAUSULA_IN WHERE CHAVE = 0").toDateTime(),
             QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QCOMPARE(scalar(m_db, "SELECT DATA FROM QORTA.CLAUSULA_IN WHERE CHAVE = 1").toDateTime(),
             QDateTime(QDate(2024, 3, 5), QTime(17, 45, 9)));
    QCOMPARE(scalar(m_db, "SELECT NUMERO FROM QORTA.CLAUSULA_IN WHERE CHAVE = 2").toDouble(), 1.5);
    // typeof reports the stored class, so '12' must actually be converted rather than kept as text
    // that only reads back as 12.
    QCOMPARE(scalar(m_db, "SELECT typeof(NUMERO) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 3").toString(),
             QString("integer"));
    // The same date text stays unchanged in CARACTER, so the conversion depends on the column, not
    // on the shape of the text.
    QCOMPARE(scalar(m_db, "SELECT CARACTER FROM QORTA.CLAUSULA_IN WHERE CHAVE = 4").toString(),
             QString("05/03/2024"));
}

// Builds main around a QCoreApplication, since these tests need no GUI.
QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
