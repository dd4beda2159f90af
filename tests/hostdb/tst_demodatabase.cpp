/*
 * Builds demo host databases and checks their contents, their file format and the hostdb-seed
 * tool. initTestCase builds one demo with default options into m_demo, which most tests only read
 * through Open, a connection that attaches the folder's schema files to system.db; tests needing
 * other options build their own temporary folder. contents reduces every table of every file to a
 * row count and a SHA-1 digest so two builds can be compared for equal rows. The seed tool tests
 * run the built executable and read its exit codes and results, including a rebuild with a stale
 * write-ahead log beside the new file.
 */
#include "hostdb/Credentials.h"
#include "hostdb/DemoDatabase.h"
#include "hostdb/DemoFiles.h"
#include "hostdb/DemoSeed.h"
#include "hostdb/Routines.h"
#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using hostdb::DemoDatabase;
using hostdb::DemoOptions;
using hostdb::scalar;

namespace {

// A connection to a database folder: system.db with the schema files attached.
class Open final
{
public:
    // After attaching, queries name tables by schema, such as QORTA_MAT.TRANSFERENCIA, while
    // system.db's own tables stay under main.
    explicit Open(const QString& folder)
    {
        sqlite3_open(QDir(folder).absoluteFilePath("system.db").toUtf8().constData(), &m_db);
        hostdb::demofiles::attachSchemas(m_db, folder);
    }
    // Closing in the destructor ties each connection to a scope, so tests that write or rebuild
    // files see no connection of their own left open.
    ~Open() { sqlite3_close(m_db); }
    sqlite3* db() const { return m_db; }
    // First column of the first row of the query, with optional bound arguments.
    QVariant value(const QString& sql, const QVariantList& args = {}) const
    {
        return scalar(m_db, sql, args);
    }

private:
    sqlite3* m_db = nullptr;
};

// Every table's rows of every database file under a folder, as a digest per file and table.
// Password salts and hashes are random by design and left out.
QMap<QString, QByteArray> contents(const QString& folder)
{
    QMap<QString, QByteArray> digests;
    const QDir root(folder);
    QStringList files;
    for (const QString& file : hostdb::demofiles::databaseFiles()) {
        files << file;
        // The branch copy under links/FILIAL2 is digested only where it exists, so a folder built
        // without the link yields fewer keys.
        if (QFileInfo::exists(root.absoluteFilePath("links/FILIAL2/" + file)))
            files << "links/FILIAL2/" + file;
    }
    for (const QString& file : std::as_const(files)) {
        sqlite3* db = nullptr;
        // Opened read-only, so digesting cannot change the files being compared.
        sqlite3_open_v2(root.absoluteFilePath(file).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        QStringList tables;
        {
            hostdb::Statement st(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
            while (st.next())
                tables << st.value(0).toString();
        }
        for (const QString& table : std::as_const(tables)) {
            // USERS and ROLES are narrowed to their non-random columns; every other table is
            // digested in full.
            QString columns = "*";
            if (table == "USERS")
                columns = "USERNAME, LOCKED";
            else if (table == "ROLES")
                columns = "ROLE";
            QCryptographicHash hash(QCryptographicHash::Sha1);
            // Ordered by rowid, so equal insertion order gives equal digests; the same rows
            // inserted in another order would differ.
            hostdb::Statement st(db, QString("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, table));
            int rows = 0;
            while (st.next()) {
                ++rows;
                for (int i = 0; i < st.columnCount(); ++i) {
                    const QVariant v = st.value(i);
                    // Null adds a marker of its own, and every non-null value ends in a 0x1F
                    // separator, so null differs from an empty string and "ab","c" from "a","bc";
                    // blob values also add their raw bytes after the text form.
                    hash.addData(v.isNull() ? QByteArray("\x01null") : v.toString().toUtf8() + '\x1f');
                    if (v.typeId() == QMetaType::QByteArray)
                        hash.addData(v.toByteArray());
                }
            }
            // Each entry reads "rows:digest", for example "200:" followed by 40 hex digits for a
            // table of 200 rows.
            digests.insert(file + ":" + table, QByteArray::number(rows) + ":" + hash.result().toHex());
        }
        sqlite3_close(db);
    }
    return digests;
}

// Later pairs with the same key overwrite earlier ones, and the result is sorted by key, so
// comparing two maps ignores the order of the pairs.
QMap<QString, QString> asMap(const QList<QPair<QString, QString>>& pairs)
{
    QMap<QString, QString> map;
    for (const auto& [key, value] : pairs)
        map.insert(key, value);
    return map;
}

} // namespace

class tst_DemoDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void twoBuildsGiveTheSameRows();
    void demoHoldsEveryCase_data();
    void demoHoldsEveryCase();
    void opensWithTheSqliteTool();
    void filesEndInWriteAheadLogMode();
    void sequencesStartAboveTheKeys();
    void itemsAreValuedAsTheServerValuesThem();
    void receiptsAreReachedThroughTheLink();
    void withoutLink();
    void transferCountAndItems_data();
    void transferCountAndItems();
    void builtInSeedEqualsSeedFile();
    void passwordsComeFromTheSeed();
    void existsNeedsEveryFile();
    void neverOverwritesADatabase();
    void seedTool();
    void seedToolForceMeetsNoStaleLog();

private:
    // Built once in initTestCase with default options and shared by the tests, which must not
    // change it.
    QTemporaryDir m_demo; // default options
};

void tst_DemoDatabase::initTestCase()
{
    QVERIFY(m_demo.isValid());
    DemoDatabase::create(m_demo.path());
}

void tst_DemoDatabase::twoBuildsGiveTheSameRows()
{
    // A second build into a fresh folder; equal digests mean the demo data does not depend on time
    // or randomness apart from the left-out salts and hashes.
    QTemporaryDir other;
    DemoDatabase::create(other.path());
    const QMap<QString, QByteArray> first = contents(m_demo.path());
    const QMap<QString, QByteArray> second = contents(other.path());
    // Both an ordinary key and a branch key must be present, so the comparison below cannot pass
    // on two empty or link-less maps.
    QVERIFY(first.contains("qorta_mat.db:TRANSFERENCIA"));
    QVERIFY(first.contains("links/FILIAL2/qorta_mat.db:NOTA_ENTRADA"));
    QCOMPARE(first.keys(), second.keys());
    // Compared key by key so a failure names the file and table that differ.
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        QVERIFY2(second.value(it.key()) == it.value(), qPrintable(it.key()));
}

void tst_DemoDatabase::demoHoldsEveryCase_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("expected"); // -1 = at least one
    // With the default of -1 a row only requires that its count is above zero.
    const auto row = [](const char* name, const char* sql, int expected = -1) {
        QTest::newRow(name) << QString(sql) << expected;
    };
    row("transfers", "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA", 200);
    for (const char* s : {"P", "E", "C", "R"})
        QTest::addRow("transfer status %s", s)
            << QString("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE SITUACAO = '%1'").arg(s) << -1;
    for (const char* s : {"G", "I", "C", "R"})
        QTest::addRow("invoice situation %s", s)
            << QString("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA T JOIN QORTA_MAT.NOTA_SAIDA N "
                       "ON N.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA WHERE N.SITUACAO = '%1'")
                   .arg(s)
            << -1;
    row("transfers without invoice",
        "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE SEQUENCIAL_NOTA_SAIDA IS NULL");
    row("transfers without items",
        "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA T WHERE NOT EXISTS "
        "(SELECT 1 FROM QORTA_MAT.ITEM_TRANSFERENCIA I WHERE I.ID_TRANSFERENCIA = T.ID_TRANSFERENCIA)");
    row("received transfers",
        "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE SEQUENCIAL_NOTA_ENTRADA IS NOT NULL");
    row("items generated into a receipt",
        "SELECT COUNT(DISTINCT ID_ITEM_TRANSFERENCIA) FROM QORTA_MAT.ITEM_ENTRADA_GRADE");
    row("size rows of items", "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE");
    row("items typed in units other than CX, CT and UN",
        "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE CODIGO_UNIDADE_DIGITADA NOT IN ('CX', 'CT', "
        "'UN')");
    row("main company with accented lower-case letters",
        "SELECT COUNT(*) FROM QORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1 AND RAZAO_SOCIAL LIKE '%ú%' "
        "AND RAZAO_SOCIAL LIKE '%é%' AND LOGOTIPO IS NOT NULL",
        1);
    row("branch behind the link",
        "SELECT COUNT(*) FROM QORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 2 AND DBLINK = 'FILIAL2'", 1);
    row("company without link",
        "SELECT COUNT(*) FROM QORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 3 AND DBLINK IS NULL", 1);
    row("link registered",
        "SELECT COUNT(*) FROM main.DB_LINKS WHERE NAME = 'FILIAL2' AND PATH = 'links/FILIAL2'", 1);
    // Eight rows over company, third parties and active; only company 2 with an inactive
    // third-party warehouse is expected to have none.
    for (int company : {1, 2}) {
        for (int terceiros : {0, 1}) {
            for (int ativo : {0, 1})
                QTest::addRow("warehouse of company %d, third parties %d, active %d", company, terceiros,
                              ativo)
                    << QString("SELECT COUNT(*) FROM QORTA_MAT.ALMOXARIFADO WHERE CODIGO_EMPRESA = %1 "
                               "AND TERCEIROS = %2 AND ATIVO = %3")
                           .arg(company)
                           .arg(terceiros)
                           .arg(ativo)
                    << (company == 2 && terceiros == 1 && ativo == 0 ? 0 : -1);
        }
    }
    row("materials", "SELECT COUNT(*) FROM QORTA_MAT.MATERIAL", 60);
    row("equivalent units", "SELECT COUNT(*) FROM QORTA_MAT.UNIDADE_EQUIVALENTE");
    row("sales products in boxes",
        "SELECT COUNT(*) FROM QORTA_VEN.PRODUTO WHERE TIPO = 'N' AND QUANTIDADE_CAIXA > 1");
    row("size products", "SELECT COUNT(*) FROM QORTA_VEN.V_PRODUTO WHERE TIPO = 'T' AND SIGLA IS NOT NULL");
    row("type P with sizes",
        "SELECT COUNT(*) FROM QORTA_MAT.MATERIAL M WHERE TIPO_MATERIAL = 'P' AND EXISTS "
        "(SELECT 1 FROM QORTA_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND P.TIPO = 'T')");
    row("tax group set", "SELECT COUNT(*) FROM QORTA_VEN.V_PRODUTO WHERE CODIGO_GRUPO_ICMS > 0");
    row("tax group missing",
        "SELECT COUNT(*) FROM QORTA_VEN.V_PRODUTO WHERE COALESCE(CODIGO_GRUPO_ICMS, 0) = 0");
    row("stock registration inactive", "SELECT COUNT(*) FROM QORTA_MAT.ESTOQUE WHERE ATIVO = 0");
    row("stock registration active", "SELECT COUNT(*) FROM QORTA_MAT.ESTOQUE WHERE ATIVO = 1");
    row("blocked material",
        "SELECT COUNT(*) FROM QORTA_MAT.HISTORICO_BLOQUEIO_MATERIAL H WHERE TIPO = 'B' AND DATA = "
        "(SELECT MAX(DATA) FROM QORTA_MAT.HISTORICO_BLOQUEIO_MATERIAL U "
        " WHERE U.CODIGO_MATERIAL = H.CODIGO_MATERIAL)");
    row("direct application", "SELECT COUNT(*) FROM QORTA_MAT.MATERIAL WHERE APLICACAO_DIRETA = 1");
    row("stock movements", "SELECT COUNT(*) FROM QORTA_MAT.MOVIMENTO_ESTOQUE WHERE TIPO = 'E'");
    // Expects 59 against the 60 materials counted above, so exactly one material drops out of this
    // type filter or these joins.
    row("materials listed with brand, family and group",
        "SELECT COUNT(*) FROM QORTA_MAT.MATERIAL M, QORTA_MAT.MARCA A, QORTA_MAT.FAMILIA F, QORTA_MAT.GRUPO "
        "G "
        "WHERE M.TIPO_MATERIAL = 'M' AND A.CODIGO_MARCA = M.CODIGO_MARCA AND F.CODIGO_FAMILIA = "
        "M.CODIGO_FAMILIA "
        "AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO",
        59);
    row("units of measure",
        "SELECT COUNT(*) FROM QORTA_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA IN "
        "('UN', 'CX', 'CT', 'KG', 'PC')",
        5);
    row("configuration row",
        "SELECT COUNT(*) FROM QORTA.CONFIG_QORTA WHERE COMPRA_GRADE = 0 "
        "AND UTILIZA_QUANTIDADE_ETIQUETA = 1",
        1);
    row("configuration has one row", "SELECT COUNT(*) FROM QORTA.CONFIG_QORTA", 1);
    row("employees with their users",
        "SELECT COUNT(*) FROM QORTA_RH.FUNCIONARIO WHERE USERNAME IN "
        "('ALMOX', 'SUPERVISOR', 'CONSULTA')",
        3);
    row("database users",
        "SELECT COUNT(*) FROM main.USERS WHERE USERNAME IN ('ALMOX', 'SUPERVISOR', 'CONSULTA') "
        "AND LOCKED = 0",
        3);
    row("read-only user",
        "SELECT COUNT(*) FROM QORTA.USUARIO_PERMISSAO WHERE USERNAME = 'CONSULTA' "
        "AND NO_INSERT = 1 AND NO_UPDATE = 1 AND NO_DELETE = 1",
        1);
    row("role", "SELECT COUNT(*) FROM main.ROLES WHERE ROLE = 'QORTA_USER'", 1);
}

void tst_DemoDatabase::demoHoldsEveryCase()
{
    QFETCH(QString, sql);
    QFETCH(int, expected);
    const Open db(m_demo.path());
    const int count = db.value(sql).toInt();
    // Negative means any positive count passes; otherwise the count must match exactly.
    if (expected < 0)
        QVERIFY2(count > 0, qPrintable(sql));
    else
        QCOMPARE(count, expected);
}

void tst_DemoDatabase::opensWithTheSqliteTool()
{
    QProcess sqlite;
    // Runs the external sqlite3 command-line tool, so the file must be readable outside this code;
    // the table name is given in lower case.
    sqlite.start("sqlite3", {QDir(m_demo.path()).absoluteFilePath("qorta_mat.db"),
                             "select count(*) from transferencia"});
    QVERIFY(sqlite.waitForFinished(60000));
    QCOMPARE(sqlite.exitCode(), 0);
    // Trimmed to drop the newline the tool prints after the result.
    QCOMPARE(sqlite.readAllStandardOutput().trimmed(), QByteArray("200"));
}

void tst_DemoDatabase::filesEndInWriteAheadLogMode()
{
    // Seeding keeps its journal in memory; the files themselves must come back to write-ahead
    // logging, or a reader of one session would hold back the writes of every other.
    for (const QString& folder : {m_demo.path(), QDir(m_demo.path()).absoluteFilePath("links/FILIAL2")}) {
        const Open db(folder);
        // Every schema name plus main, so each file opened by Open must report wal.
        for (const QString& schema : DemoDatabase::schemaNames() + QStringList{"main"})
            QCOMPARE(db.value(QString("PRAGMA %1.journal_mode").arg(schema)).toString(), QString("wal"));
        QVERIFY(!QFileInfo::exists(QDir(folder).absoluteFilePath("qorta_mat.db-journal")));
    }
}

void tst_DemoDatabase::sequencesStartAboveTheKeys()
{
    const Open db(m_demo.path());
    // Open does not attach sequences.db, so it is attached here as SEQ.
    hostdb::execute(db.db(), "ATTACH DATABASE ?1 AS SEQ",
                    {QDir(m_demo.path()).absoluteFilePath("sequences.db")});
    const QList<QPair<const char*, const char*>> keys = {
        {"QORTA_MAT.SQ_TRANSFERENCIA", "SELECT MAX(ID_TRANSFERENCIA) FROM QORTA_MAT.TRANSFERENCIA"},
        {"QORTA_MAT.SQ_ITEM_TRANSFERENCIA",
         "SELECT MAX(ID_ITEM_TRANSFERENCIA) FROM QORTA_MAT.ITEM_TRANSFERENCIA"},
        {"QORTA_MAT.SQ_ITEM_TRANSFERENCIA_GRADE",
         "SELECT MAX(ID_ITEM_TRANSFERENCIA_GRADE) FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE"},
        {"QORTA_MAT.SQ_NOTA_SAIDA", "SELECT MAX(SEQUENCIAL_NOTA_SAIDA) FROM QORTA_MAT.NOTA_SAIDA"},
    };
    for (const auto& [sequence, sql] : keys) {
        const qint64 last =
            db.value("SELECT VALUE FROM SEQ.SEQUENCES WHERE NAME = ?1", {sequence}).toLongLong();
        const qint64 highest = db.value(sql).toLongLong();
        // highest > 0 rules out an empty table; the stored sequence value must be at least the
        // largest key already in use.
        QVERIFY2(highest > 0 && last >= highest, sequence);
    }
}

void tst_DemoDatabase::itemsAreValuedAsTheServerValuesThem()
{
    const Open db(m_demo.path());
    hostdb::Session session;
    session.db = db.db();
    // Registers the server routines as SQL functions on this connection, so the query below can
    // recompute quantities and average costs.
    hostdb::Routines::registerFunctions(session);
    // Counts items whose stored quantity, unit price, total or unit differs from a recomputation;
    // IS NOT makes a null unit on one side count as a mismatch instead of being skipped.
    const QVariant wrong = db.value(
        "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA I "
        "  JOIN QORTA_MAT.TRANSFERENCIA T ON T.ID_TRANSFERENCIA = I.ID_TRANSFERENCIA "
        "  JOIN QORTA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO "
        " WHERE I.QUANTIDADE <> "
        "QORTA_MAT__PKG_CONTA_CORRENTE_ESTOQUE__QUANTIDADE_CONVERTIDA(I.CODIGO_MATERIAL, "
        "       I.QUANTIDADE_DIGITADA, I.CODIGO_UNIDADE_DIGITADA) "
        "    OR I.VALOR_UNITARIO <> QORTA_MAT__CUSTO_MEDIO(I.CODIGO_MATERIAL, T.DATA, A.CODIGO_EMPRESA) "
        "    OR I.VALOR_TOTAL <> I.QUANTIDADE * I.VALOR_UNITARIO "
        "    OR I.CODIGO_UNIDADE_MEDIDA IS NOT (SELECT M.CODIGO_UNIDADE_MEDIDA FROM QORTA_MAT.MATERIAL M "
        "                                       WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL)");
    QCOMPARE(wrong.toInt(), 0);
    // A zero mismatch count alone would also hold if every value were zero, so more than 100
    // priced items are required, and below at least one item whose unit conversion changed its
    // quantity.
    QVERIFY(db.value("SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE VALOR_UNITARIO > 0").toInt() >
            100);
    QVERIFY(
        db.value("SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE QUANTIDADE <> QUANTIDADE_DIGITADA")
            .toInt() > 0);
}

void tst_DemoDatabase::receiptsAreReachedThroughTheLink()
{
    const Open db(m_demo.path());
    // The link path is stored relative to the demo folder and resolved against it here.
    const QString path = db.value("SELECT PATH FROM main.DB_LINKS WHERE NAME = 'FILIAL2'").toString();
    const QString link = QDir(m_demo.path()).absoluteFilePath(path);
    QVERIFY(DemoDatabase::exists(link));
    hostdb::execute(db.db(), "ATTACH DATABASE ?1 AS LNK", {QDir(link).absoluteFilePath("qorta_mat.db")});
    // The receipt of an invoice: same number, the invoice's party as supplier, same issue date.
    const QString received =
        "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.NOTA_SAIDA N, "
        "       QORTA_FIN.CLIENTE C, QORTA_MAT.FORNECEDOR F, LNK.NOTA_ENTRADA E "
        " WHERE N.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA "
        "   AND C.CODIGO_CLIENTE = N.CODIGO_CLIENTE AND F.ID_ENTIDADE = C.ID_ENTIDADE "
        "   AND E.NOTA_ENTRADA = N.NOTA_SAIDA AND E.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR "
        "   AND E.DATA_EMISSAO = N.DATA_EMISSAO "
        "   AND E.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA";
    const int receipts =
        db.value("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE SEQUENCIAL_NOTA_ENTRADA IS NOT NULL")
            .toInt();
    QVERIFY(receipts > 0);
    // Every received transfer matches a receipt of the same number, supplier and issue date, and
    // the next check shows the branch holds no other receipts.
    QCOMPARE(db.value(received).toInt(), receipts);
    QCOMPARE(db.value("SELECT COUNT(*) FROM LNK.NOTA_ENTRADA").toInt(), receipts);
    // Transfer 4 is printed and received, transfer 5 printed and not yet received.
    QVERIFY(
        !db.value("SELECT SEQUENCIAL_NOTA_ENTRADA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 4")
             .isNull());
    QVERIFY(db.value("SELECT SEQUENCIAL_NOTA_ENTRADA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 5")
                .isNull());
}

void tst_DemoDatabase::withoutLink()
{
    QTemporaryDir dir;
    DemoOptions options;
    // Forty transfers and no branch, so the link folder, link rows and received transfers must all
    // be absent.
    options.transfers = 40;
    options.withLink = false;
    DemoDatabase::create(dir.path(), options);
    QVERIFY(!QFileInfo::exists(QDir(dir.path()).absoluteFilePath("links")));
    const Open db(dir.path());
    QCOMPARE(db.value("SELECT COUNT(*) FROM main.DB_LINKS").toInt(), 0);
    QCOMPARE(db.value("SELECT COUNT(*) FROM QORTA_FIS.EMPRESA WHERE DBLINK IS NOT NULL").toInt(), 0);
    QCOMPARE(
        db.value("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE SEQUENCIAL_NOTA_ENTRADA IS NOT NULL")
            .toInt(),
        0);
    QCOMPARE(db.value("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA").toInt(), 40);
}

void tst_DemoDatabase::transferCountAndItems_data()
{
    QTest::addColumn<int>("transfers");
    QTest::addColumn<int>("itemsPerTransfer");
    QTest::addColumn<int>("materials");
    // The rows cover fewer transfers than the built-in scenarios, zero items per transfer, more
    // items than usual over few materials, and no transfers at all.
    QTest::newRow("fewer than the scenarios") << 5 << 3 << 20;
    QTest::newRow("ordinary transfers without items") << 30 << 0 << 20;
    QTest::newRow("many items per transfer") << 25 << 8 << 10;
    QTest::newRow("no transfer at all") << 0 << 3 << 60;
}

void tst_DemoDatabase::transferCountAndItems()
{
    QFETCH(int, transfers);
    QFETCH(int, itemsPerTransfer);
    QFETCH(int, materials);
    QTemporaryDir dir;
    DemoOptions options;
    options.transfers = transfers;
    options.itemsPerTransfer = itemsPerTransfer;
    options.materials = materials;
    DemoDatabase::create(dir.path(), options);
    const Open db(dir.path());
    QCOMPARE(db.value("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA").toInt(), transfers);
    // MAX equal to COUNT means the keys run from 1 to the count with no gap; COALESCE turns the
    // empty table's null into 0.
    QCOMPARE(db.value("SELECT COALESCE(MAX(ID_TRANSFERENCIA), 0) FROM QORTA_MAT.TRANSFERENCIA").toInt(),
             transfers);
    // Ordinary transfers come after the scenarios and have exactly the items asked for, all different.
    QCOMPARE(db.value("SELECT COUNT(*) FROM (SELECT T.ID_TRANSFERENCIA FROM QORTA_MAT.TRANSFERENCIA T "
                      "LEFT JOIN QORTA_MAT.ITEM_TRANSFERENCIA I ON I.ID_TRANSFERENCIA = T.ID_TRANSFERENCIA "
                      "WHERE T.ID_TRANSFERENCIA > 18 GROUP BY T.ID_TRANSFERENCIA "
                      "HAVING COUNT(I.ID_ITEM_TRANSFERENCIA) <> ?1 "
                      "    OR COUNT(DISTINCT I.CODIGO_MATERIAL) <> ?1)",
                      {itemsPerTransfer})
                 .toInt(),
             0);
    // At least the materials asked for; the scenarios may add more.
    QVERIFY(db.value("SELECT COUNT(*) FROM QORTA_MAT.MATERIAL").toInt() >= materials);
}

void tst_DemoDatabase::builtInSeedEqualsSeedFile()
{
    const hostdb::DemoSeed builtIn = hostdb::DemoSeed::builtIn();
    const hostdb::DemoSeed file = hostdb::DemoSeed::fromFile(QORTA_SOURCE_DIR "/hostdb/seed.ini");
    // Compared as maps, so the order of entries in the file and in the built-in seed does not
    // matter.
    QCOMPARE(asMap(file.users), asMap(builtIn.users));
    QCOMPARE(asMap(file.roles), asMap(builtIn.roles));
    QStringList fileLocked = file.lockedUsers;
    QStringList builtInLocked = builtIn.lockedUsers;
    fileLocked.sort();
    builtInLocked.sort();
    QCOMPARE(fileLocked, builtInLocked);
    const QString role = asMap(builtIn.roles).value("QORTA_USER");
    // The role password has 29 characters, all in upper case, while every user password is in
    // lower case.
    QCOMPARE(role.size(), 29);
    QCOMPARE(role, role.toUpper());
    for (const auto& [user, password] : builtIn.users)
        QCOMPARE(password, password.toLower());
}

void tst_DemoDatabase::passwordsComeFromTheSeed()
{
    {
        const Open db(m_demo.path());
        const hostdb::DemoSeed seed = hostdb::DemoSeed::builtIn();
        for (const auto& [user, password] : seed.users)
            QCOMPARE(hostdb::Credentials::verifyUser(db.db(), user, password),
                     !seed.lockedUsers.contains(user));
        for (const auto& [role, password] : seed.roles)
            QVERIFY(hostdb::Credentials::verifyRole(db.db(), role, password));
    }
    QTemporaryDir dir;
    const QString seedFile = QDir(dir.path()).absoluteFilePath("seed.ini");
    QFile file(seedFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A seed file with one user and one role.
    file.write("[users]\nGERENTE=gerente456\n[roles]\nQORTA_USER=OUTRASENHADOPAPEL1234567890ABC\n");
    file.close();
    DemoOptions options;
    options.transfers = 3;
    options.withLink = false;
    options.seedFile = seedFile;
    const QString folder = QDir(dir.path()).absoluteFilePath("db");
    DemoDatabase::create(folder, options);
    const Open db(folder);
    QVERIFY(hostdb::Credentials::verifyUser(db.db(), "GERENTE", "gerente456"));
    // ALMOX from the built-in seed is not accepted once a seed file is given, so the file replaces
    // the built-in seed rather than adding to it.
    QVERIFY(!hostdb::Credentials::verifyUser(db.db(), "ALMOX", "almox123"));
    QVERIFY(hostdb::Credentials::verifyRole(db.db(), "QORTA_USER", "OUTRASENHADOPAPEL1234567890ABC"));

    options.seedFile = QDir(dir.path()).absoluteFilePath("nao-existe.ini");
    // A seed file that does not exist makes create throw std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             DemoDatabase::create(QDir(dir.path()).absoluteFilePath("db2"), options));
}

void tst_DemoDatabase::existsNeedsEveryFile()
{
    QTemporaryDir dir;
    QVERIFY(!DemoDatabase::exists(dir.path()));
    // An empty path is not taken as an existing database.
    QVERIFY(!DemoDatabase::exists(QString()));
    DemoDatabase::createSchema(dir.path());
    QVERIFY(DemoDatabase::exists(dir.path()));
    const Open db(dir.path());
    // A schema without data: no transfers, yet DUAL holds its single row.
    QCOMPARE(db.value("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA").toInt(), 0);
    QCOMPARE(db.value("SELECT COUNT(*) FROM DUAL").toInt(), 1);
    QVERIFY(QFile::remove(QDir(dir.path()).absoluteFilePath("qorta_rh.db")));
    QVERIFY(!DemoDatabase::exists(dir.path()));
    // With one file removed the folder is Incomplete rather than Missing; only after remove does
    // it read as Missing.
    QCOMPARE(DemoDatabase::state(dir.path()), DemoDatabase::State::Incomplete);
    DemoDatabase::remove(dir.path());
    QCOMPARE(DemoDatabase::state(dir.path()), DemoDatabase::State::Missing);
}

void tst_DemoDatabase::neverOverwritesADatabase()
{
    // Both builders throw on a folder that already holds a database, and the count below shows the
    // demo's data untouched.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, DemoDatabase::createSchema(m_demo.path()));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, DemoDatabase::create(m_demo.path()));
    const Open db(m_demo.path());
    QCOMPARE(db.value("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA").toInt(), 200);
}

namespace {
// hostdb-seed run to its end: its exit status, or -1 when it crashed.
int runSeedTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QORTA_BIN_DIR "/hostdb-seed"), args);
    // Waits at most 120 seconds; a crash reports -1 so it cannot pass for an exit code.
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

void tst_DemoDatabase::seedTool()
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).absoluteFilePath("demo");
    QCOMPARE(runSeedTool({"--db", folder, "--transfers", "12", "--items-per-transfer", "1", "--materials",
                          "20", "--no-link"}),
             0);
    QVERIFY(DemoDatabase::exists(folder));
    QCOMPARE(Open(folder).value("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA").toInt(), 12);
    // Without --force an existing database is refused with exit code 3 and left as it was.
    QCOMPARE(runSeedTool({"--db", folder, "--transfers", "5"}), 3);
    QCOMPARE(Open(folder).value("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA").toInt(), 12);
    // --force rebuilds with 5 transfers, and without --no-link the branch folder comes back.
    QCOMPARE(runSeedTool({"--db", folder, "--transfers", "5", "--force"}), 0);
    QCOMPARE(Open(folder).value("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA").toInt(), 5);
    QVERIFY(DemoDatabase::exists(QDir(folder).absoluteFilePath("links/FILIAL2")));
    // A negative transfer count and a missing --db both end with exit code 2.
    QCOMPARE(runSeedTool({"--db", folder, "--transfers=-1", "--force"}), 2);
    QCOMPARE(runSeedTool({"--transfers", "5"}), 2);
}

// A database replaced with --force while the old one's write-ahead log and its index are still
// beside it (a host killed with the log not yet written back, the files then replaced): the new
// database must not take the old log's pages.
void tst_DemoDatabase::seedToolForceMeetsNoStaleLog()
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).absoluteFilePath("demo");
    const QStringList seed{"--db", folder, "--transfers", "12", "--no-link"};
    QCOMPARE(runSeedTool(seed), 0);
    const QString file = QDir(folder).absoluteFilePath("qorta_mat.db");
    {
        // Changes held in the log: every transfer marked. The log and its index are kept aside
        // while the connection is open (closing it writes the log back and removes it).
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        // Automatic checkpoints are turned off, so the update stays in the log instead of being
        // written into the file.
        scalar(db, "PRAGMA wal_autocheckpoint = 0");
        hostdb::execute(db, "UPDATE TRANSFERENCIA SET USUARIO_ALTERACAO = 'LOG VELHO'");
        for (const char* suffix : {"-wal", "-shm"})
            QVERIFY(QFile::copy(file + suffix, dir.path() + "/stale" + suffix));
        sqlite3_close(db);
    }
    QCOMPARE(runSeedTool(seed + QStringList{"--force"}), 0);
    for (const char* suffix : {"-wal", "-shm"}) {
        // The stale log and index are put beside the freshly built file before the next rebuild.
        QFile::remove(file + suffix);
        QVERIFY(QFile::copy(dir.path() + "/stale" + suffix, file + suffix));
    }
    // The second rebuild must succeed with the old log's pages present, and the checks below
    // expect a sound file, 12 transfers and none marked by the old log.
    QCOMPARE(runSeedTool(seed + QStringList{"--force"}), 0);
    const Open db(folder);
    QCOMPARE(db.value("PRAGMA qorta_mat.integrity_check").toString(), QStringLiteral("ok"));
    QCOMPARE(db.value("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA").toInt(), 12);
    QCOMPARE(db.value("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE USUARIO_ALTERACAO = 'LOG VELHO'")
                 .toInt(),
             0);
}

QTEST_GUILESS_MAIN(tst_DemoDatabase)
#include "tst_demodatabase.moc"
