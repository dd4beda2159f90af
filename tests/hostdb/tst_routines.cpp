/*
 * Runs the server routines of the demo database against raw SQLite. Functions are called as SQL
 * functions, named by the dotted name with each dot turned into a double underscore and selected
 * FROM DUAL. Procedures are called through call(), which returns an empty string on success or the
 * OracleError message. initTestCase builds the demo database once as a template and fixes the
 * server clock. Before every test function and every data row, init copies the template into a
 * fresh folder, opens system.db and sequences.db, and builds the Session whose user and nextValue
 * the routines read. cleanup closes both connections and deletes the copy, so no row sees another
 * row's writes.
 */
#include "hostdb/DemoDatabase.h"
#include "hostdb/DemoFiles.h"
#include "hostdb/OracleError.h"
#include "hostdb/RoutineCatalog.h"
#include "hostdb/Routines.h"
#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"
#include "support/HostDb.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using hostdb::execute;
using hostdb::OracleError;
using hostdb::Routines;
using hostdb::scalar;

namespace {

// The fixed time the routines see as now, so written dates compare exactly: an invoice gets
// DATA_EMISSAO 2024-07-01 00:00 and DATA_SAIDA 2024-07-01 10:20:30.
const QDateTime ServerNow(QDate(2024, 7, 1), QTime(10, 20, 30));

} // namespace

// The server routines on the demo database, through raw SQLite: functions as SQL functions,
// procedures through Routines::callProcedure, as the embedded driver runs them.
class tst_Routines : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before any test and cleanupTestCase once after all of them;
    // it calls init and cleanup around each test function and around each row of its _data table.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Each slot with a _data partner runs once per row that the partner adds, reading the row
    // through QFETCH.
    void catalogNamesEveryRoutine();
    void currentCompany();
    void languageSettings();
    void permissionsPerUser_data();
    void permissionsPerUser();
    void errorMessage_data();
    void errorMessage();
    void convertedQuantity_data();
    void convertedQuantity();
    void averageCost_data();
    void averageCost();
    void functionErrorsCarryTheOracleCode();
    void validation_data();
    void validation();
    void refusalReadsWellForTheUser();
    void invoiceIsCreated();
    void generatedInvoiceIsRefreshed();
    void invoiceThatLeftCannotChange_data();
    void invoiceThatLeftCannotChange();
    void onlineAccountingRejects_data();
    void onlineAccountingRejects();
    void invoiceIsDeleted();
    void printedInvoiceIsNotDeleted();
    void itemsAreGenerated_data();
    void itemsAreGenerated();
    void itemGenerationRefusals_data();
    void itemGenerationRefusals();
    void failedProcedureLeavesNothingBehind();
    void unknownProcedure_data();
    void unknownProcedure();

private:
    // Runs a one-value query on the system connection; an error raised inside a registered
    // function reaches the caller as an exception, as functionErrorsCarryTheOracleCode expects.
    QVariant value(const QString& sql, const QVariantList& args = {});
    // Turns a procedure's OracleError into its message and success into an empty string, so tests
    // can compare refusals by their code prefix; other exception types are not caught.
    QString call(const QString& procedure, const QVariantList& args);
    // Reads a sequence's current value without advancing it, so a test can tell which key the next
    // call to nextValue will hand out.
    qint64 lastSequenceValue(const QString& name);

    // Holds the demo database built once; it is only read, as the source of each test's copy.
    QTemporaryDir m_template;
    // Recreated in init and reset in cleanup, which deletes the copied folder with everything the
    // test wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Connection to the copied system.db with the schema databases attached; the registered
    // functions live on this connection.
    sqlite3* m_db = nullptr;
    // A separate connection for the sequence counters, so their increments are outside any
    // transaction opened on m_db.
    sqlite3* m_sequences = nullptr;
    // The state shared with the routines: connection, folder, user, sequence source and the
    // language flag. The registered functions read it when they run, so changing user after
    // registration still takes effect.
    hostdb::Session m_session;
};

void tst_Routines::initTestCase()
{
    // Without a usable temporary folder no template can be built and every later copy would fail.
    QVERIFY(m_template.isValid());
    hostdb::DemoOptions options;
    options.transfers = 40;
    // The template is built once because every test copies it instead of rebuilding, and it needs
    // the option set just above.
    hostdb::DemoDatabase::create(m_template.path(), options);
    // Installs a clock that always answers ServerNow, so dates written by the routines are
    // predictable.
    hostdb::setServerClock([] { return ServerNow; });
}

void tst_Routines::cleanupTestCase()
{
    // Hands an empty clock back so the fixed time does not outlive this test class.
    hostdb::setServerClock({});
}

void tst_Routines::init()
{
    // A new folder per test or data row; the previous one was removed in cleanup.
    m_dir = std::make_unique<QTemporaryDir>();
    // Working on a copy keeps the template untouched, so rows that break data on purpose, as in
    // validation_data, affect only themselves.
    testsupport::copyFolder(m_template.path(), m_dir->path());
    const QDir dir(m_dir->path());
    QCOMPARE(sqlite3_open(dir.absoluteFilePath("system.db").toUtf8().constData(), &m_db), SQLITE_OK);
    // Extended result codes give the wrappers finer SQLite error codes than the primary ones.
    sqlite3_extended_result_codes(m_db, 1);
    // The queries below name tables as QORTA_MAT.NOTA_SAIDA or QORTA_FIN.CLIENTE, which resolve
    // through the databases attached here.
    hostdb::demofiles::attachSchemas(m_db, m_dir->path());
    // SQLite leaves foreign keys off for each new connection; turning them on makes the routines
    // meet the same parent and child checks the server applies.
    execute(m_db, "PRAGMA foreign_keys = ON");
    // The sequence counters live in their own file and are reached only through nextValue and
    // lastSequenceValue.
    QCOMPARE(sqlite3_open(dir.absoluteFilePath("sequences.db").toUtf8().constData(), &m_sequences),
             SQLITE_OK);

    // A fresh Session drops the state of the previous test; languageSettings relies on nlsSet
    // starting false.
    m_session = hostdb::Session();
    m_session.db = m_db;
    m_session.folder = m_dir->path();
    // The default user; invoiceIsCreated expects ALMOX in the invoice's USUARIO column, and
    // permissionsPerUser overrides it per row.
    m_session.user = "ALMOX";
    // Advances the named counter and returns its new value: a row holding 41 becomes 42 and 42 is
    // returned. invoiceIsCreated relies on this by expecting lastKey + 1.
    m_session.nextValue = [this](const QString& name) {
        hostdb::Statement st(m_sequences,
                             "UPDATE SEQUENCES SET VALUE = VALUE + 1 WHERE NAME = ?1 RETURNING VALUE");
        // The name is upper-cased before the lookup, so a routine may ask for a sequence in any
        // case.
        st.bind(1, name.toUpper());
        // No row updated means no such sequence, reported with code 2289 like the server's own
        // error.
        if (!st.next())
            throw OracleError(2289, "sequence does not exist");
        const qint64 next = st.value(0).toLongLong();
        // Steps the statement to its end so the UPDATE completes before the Statement is
        // destroyed.
        while (st.next()) {
        }
        return next;
    };
    // Registration comes last, once the session holds the connection, folder, user and sequence
    // source the functions will use.
    Routines::registerFunctions(m_session);
}

void tst_Routines::cleanup()
{
    // Both connections are closed before the folder is deleted, so no open handle points into
    // removed files.
    sqlite3_close(m_db);
    sqlite3_close(m_sequences);
    m_db = nullptr;
    m_sequences = nullptr;
    m_dir.reset();
}

QVariant tst_Routines::value(const QString& sql, const QVariantList& args)
{
    // Thin helper so tests can write value("SELECT ...") on the system connection.
    return scalar(m_db, sql, args);
}

QString tst_Routines::call(const QString& procedure, const QVariantList& args)
{
    try {
        Routines::callProcedure(m_session, procedure, args);
    } catch (const OracleError& e) {
        return e.message();
    }
    return QString();
}

qint64 tst_Routines::lastSequenceValue(const QString& name)
{
    // Takes the name exactly as given; callers pass the upper-case form stored in SEQUENCES.
    return scalar(m_sequences, "SELECT VALUE FROM SEQUENCES WHERE NAME = ?1", {name}).toLongLong();
}

// Checks that the catalogue lists every routine with its kind, and that names are found whatever
// their case.
void tst_Routines::catalogNamesEveryRoutine()
{
    const hostdb::RoutineCatalog& catalog = Routines::catalog();
    using Kind = hostdb::RoutineCatalog::Kind;
    // Several names are given in mixed or lower case on purpose, so each lookup below also shows
    // that find ignores case.
    const QList<QPair<const char*, Kind>> expected = {
        {"QORTA.SET_NLS_PARAMETERS", Kind::Procedure},
        {"QORTA.PKG_QORTA.SET_EMPRESA", Kind::Procedure},
        {"qorta.pkg_qorta.Get_Empresa", Kind::Function},
        {"qorta.pkg_qorta.get_NO_INSERT", Kind::Function},
        {"qorta.pkg_qorta.get_NO_UPDATE", Kind::Function},
        {"qorta.pkg_qorta.get_NO_DELETE", Kind::Function},
        {"qorta.pkg_erro.mensagem_erro", Kind::Function},
        {"QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia", Kind::Procedure},
        {"QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia", Kind::Procedure},
        {"QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA", Kind::Procedure},
        {"QORTA_MAT.PKG_TRANSFERENCIA.ATUALIZA_NOTA_SAIDA", Kind::Procedure},
        {"QORTA_MAT.PKG_TRANSFERENCIA.EXCLUI_NOTA_SAIDA", Kind::Procedure},
        {"QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA", Kind::Procedure},
        {"qorta_mat.pkg_conta_corrente_estoque.quantidade_convertida", Kind::Function},
        {"qorta_mat.custo_medio", Kind::Function},
    };
    for (const auto& [name, kind] : expected) {
        const auto* entry = catalog.find(name);
        QVERIFY2(entry, name);
        QVERIFY2(entry->kind == kind, name);
    }
    // Argument bounds the procedures enforce; unknownProcedure depends on them for its too few and
    // too many argument rows.
    QCOMPARE(catalog.find("QORTA_MAT.PKG_TRANSFERENCIA.ATUALIZA_NOTA_SAIDA")->minArgs, 1);
    QCOMPARE(catalog.find("QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA")->maxArgs, 2);
    QCOMPARE(catalog.find("qorta_mat.custo_medio")->minArgs, 3);
}

void tst_Routines::currentCompany()
{
    // Before SET_EMPRESA is called the current company is null.
    QVERIFY(value("SELECT QORTA__PKG_QORTA__GET_EMPRESA() FROM DUAL").isNull());
    // The company is passed as the double 2.0.
    QCOMPARE(call("QORTA.PKG_QORTA.SET_EMPRESA", {2.0}), QString());
    const QVariant company = value("SELECT QORTA__PKG_QORTA__GET_EMPRESA() FROM DUAL");
    // The company comes back as a 64-bit integer, not as the double that was passed in.
    QCOMPARE(company.typeId(), int(QMetaType::LongLong));
    QCOMPARE(company.toInt(), 2);
    // Passing null clears the company again, in either case of the name.
    QCOMPARE(call("qorta.pkg_qorta.set_empresa", {QVariant()}), QString());
    QVERIFY(value("SELECT QORTA__PKG_QORTA__GET_EMPRESA() FROM DUAL").isNull());
}

void tst_Routines::languageSettings()
{
    // The flag starts false because init builds a new Session; SET_NLS_PARAMETERS takes no
    // arguments and sets it.
    QVERIFY(!m_session.nlsSet);
    QCOMPARE(call("QORTA.SET_NLS_PARAMETERS", {}), QString());
    QVERIFY(m_session.nlsSet);
}

// Per-user flags for insert, update and delete: 0 allows, 1 forbids, and a user without a row gets
// null in every column.
void tst_Routines::permissionsPerUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QVariantList>("flags");
    const QVariant null;
    QTest::newRow("ALMOX, all allowed") << "ALMOX" << QVariantList{0, 0, 0};
    QTest::newRow("SUPERVISOR, no row") << "SUPERVISOR" << QVariantList{null, null, null};
    QTest::newRow("CONSULTA, read only") << "CONSULTA" << QVariantList{1, 1, 1};
    QTest::newRow("OPERADOR, no delete") << "OPERADOR" << QVariantList{null, null, 1};
    QTest::newRow("unknown user") << "NINGUEM" << QVariantList{null, null, null};
}

void tst_Routines::permissionsPerUser()
{
    QFETCH(QString, user);
    QFETCH(QVariantList, flags);
    // Changed after the functions were registered, which only works because they read the
    // session's user at call time.
    m_session.user = user;
    hostdb::Statement st(m_db, "SELECT QORTA__PKG_QORTA__GET_NO_INSERT(), QORTA__PKG_QORTA__GET_NO_UPDATE(), "
                               "QORTA__PKG_QORTA__GET_NO_DELETE() FROM DUAL");
    QVERIFY(st.next());
    // Nullness is compared first, because toInt() turns null into 0 and would hide the difference
    // between no row and allowed.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(st.value(i).isNull(), flags.at(i).isNull());
        if (!flags.at(i).isNull())
            QCOMPARE(st.value(i).toInt(), flags.at(i).toInt());
    }
}

// Raw error texts and what MENSAGEM_ERRO shows to the user. Known codes get a fixed text,
// sometimes naming the column; business codes from 20000 up keep only their own message; anything
// else passes through unchanged, and null stays null.
void tst_Routines::errorMessage_data()
{
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<QVariant>("shown");
    const auto row = [](const char* name, const QString& raw, const QString& shown) {
        QTest::newRow(name) << QVariant(raw) << QVariant(shown);
    };
    row("unique constraint", "ORA-00001: unique constraint (QORTA_MAT.PK_TRANSFERENCIA) violated",
        QString::fromUtf8("Registro já cadastrado: já existe um registro com esta chave."));
    // Both forms of the not null error, the server's quoted path and SQLite's TABLE.COLUMN, end up
    // naming only the column.
    row("not null, Oracle's form",
        "ORA-01400: cannot insert NULL into (\"QORTA_MAT\".\"TRANSFERENCIA\".\"DATA\")",
        QString::fromUtf8("Campo obrigatório não informado: DATA."));
    row("not null, embedded form", "ORA-01400: NOT NULL constraint failed: TRANSFERENCIA.CODIGO_ALMOXARIFADO",
        QString::fromUtf8("Campo obrigatório não informado: CODIGO_ALMOXARIFADO."));
    row("parent key not found",
        "ORA-02291: integrity constraint (QORTA_MAT.FK_ITEM) violated - parent key not found",
        QString::fromUtf8("Registro relacionado não encontrado: verifique os códigos informados."));
    row("child record found", "ORA-02292: integrity constraint violated - child record found",
        QString::fromUtf8("O registro não pode ser excluído: existem registros que dependem dele."));
    row("resource busy", "ORA-00054: resource busy and acquire with NOWAIT specified",
        QString::fromUtf8(
            "O registro está em uso por outro usuário. Aguarde alguns instantes e tente novamente."));
    row("connection lost", "ORA-03113: end-of-file on communication channel",
        QString::fromUtf8(
            "A conexão com o banco de dados foi perdida. Feche o sistema e conecte-se novamente."));
    row("not connected", "ORA-03114: not connected to ORACLE",
        QString::fromUtf8("Não há conexão com o banco de dados. Feche o sistema e conecte-se novamente."));
    row("table does not exist", "ORA-00942: table or view does not exist",
        QString::fromUtf8("Tabela ou visão inexistente no banco de dados. Informe o suporte."));
    row("invalid identifier", "ORA-00904: \"NOME_X\": invalid identifier",
        QString::fromUtf8(
            "Comando SQL com identificador inválido (coluna ou rotina inexistente). Informe o suporte."));
    // The ORA-20207 prefix and every ORA-06512 stack line are cut away, leaving only the first
    // message text.
    row("business refusal with its stack",
        QString::fromUtf8(
            "ORA-20207: A transferência 11 não possui itens.\nORA-06512: at \"QORTA_MAT.PKG_TRANSFERENCIA\", "
            "line 42\nORA-06512: at line 2"),
        QString::fromUtf8("A transferência 11 não possui itens."));
    // The business code is found even after a leading driver text, and the trailing ORA-06512 part
    // is dropped.
    row("business refusal inside a driver text",
        QString::fromUtf8(
            "Erro ao executar: ORA-20105: Transferência com nota de saída impressa não pode ser "
            "excluída. ORA-06512: at line 1"),
        QString::fromUtf8("Transferência com nota de saída impressa não pode ser excluída."));
    row("storage full", "ORA-01653: unable to extend table: database or disk is full",
        QString::fromUtf8("Espaço em disco insuficiente no servidor de banco de dados: nada foi gravado. "
                          "Libere espaço em disco e tente novamente."));
    row("invalid character", "ORA-00911: invalid character",
        QString::fromUtf8("Caractere inválido no comando SQL. Informe o suporte."));
    row("number beyond its column",
        "ORA-01438: value larger than specified precision allowed for this column",
        QString::fromUtf8("Valor numérico maior que o permitido para o campo."));
    // A code missing from the table is returned whole, prefix and all.
    row("unknown code passes unchanged", "ORA-12345: something the table does not know",
        "ORA-12345: something the table does not know");
    row("library text passes unchanged", QString::fromUtf8("Sequence QORTA_MAT.SQ_X não existe!"),
        QString::fromUtf8("Sequence QORTA_MAT.SQ_X não existe!"));
    // A null argument returns null, not an empty string; errorMessage checks nullness separately
    // for this row.
    QTest::newRow("null") << QVariant() << QVariant();
}

// Each row passes its raw text through the SQL function, as a screen would before showing an
// error.
void tst_Routines::errorMessage()
{
    QFETCH(QVariant, raw);
    QFETCH(QVariant, shown);
    hostdb::Statement st(m_db, "SELECT QORTA__PKG_ERRO__MENSAGEM_ERRO(?1) MENSAGEM FROM DUAL");
    st.bind(1, raw);
    QVERIFY(st.next());
    const QVariant result = st.value(0);
    // Null-ness is checked on its own because an empty string and null have the same toString().
    QCOMPARE(result.isNull(), shown.isNull());
    QCOMPARE(result.toString(), shown.toString());
}

// Converts a quantity typed in some unit into the material's own unit. For material 1, 2 CX gives
// 200, so one CX counts 100; 3 ct gives 36, so CT counts 12 whatever its case. For material 4, 100
// KG gives 2, a factor of 0.02. An unknown unit or material, or a null argument, gives null.
void tst_Routines::convertedQuantity_data()
{
    QTest::addColumn<QVariant>("material");
    QTest::addColumn<QVariant>("quantity");
    QTest::addColumn<QVariant>("unit");
    QTest::addColumn<QVariant>("expected");
    const QVariant null;
    QTest::newRow("own unit") << QVariant(1) << QVariant(10) << QVariant("UN") << QVariant(10.0);
    QTest::newRow("equivalent unit") << QVariant(1) << QVariant(2) << QVariant("CX") << QVariant(200.0);
    QTest::newRow("equivalent unit in lower case")
        << QVariant(1) << QVariant(3) << QVariant("ct") << QVariant(36.0);
    QTest::newRow("fraction") << QVariant(1) << QVariant(2.5) << QVariant("CX") << QVariant(250.0);
    QTest::newRow("sales product unit") << QVariant(2) << QVariant(2) << QVariant("CX") << QVariant(24.0);
    QTest::newRow("factor below one") << QVariant(4) << QVariant(100) << QVariant("KG") << QVariant(2.0);
    // 15 KG at factor 0.02 is expected as exactly 0.3.
    QTest::newRow("floating point noise rounded")
        << QVariant(4) << QVariant(15) << QVariant("KG") << QVariant(0.3);
    QTest::newRow("unit the material lacks") << QVariant(1) << QVariant(1) << QVariant("KG") << null;
    QTest::newRow("unknown material") << QVariant(9999) << QVariant(1) << QVariant("UN") << null;
    QTest::newRow("no quantity") << QVariant(1) << null << QVariant("UN") << null;
    QTest::newRow("no unit") << QVariant(1) << QVariant(1) << null << null;
}

void tst_Routines::convertedQuantity()
{
    QFETCH(QVariant, material);
    QFETCH(QVariant, quantity);
    QFETCH(QVariant, unit);
    QFETCH(QVariant, expected);
    hostdb::Statement st(m_db,
                         "SELECT QORTA_MAT__PKG_CONTA_CORRENTE_ESTOQUE__QUANTIDADE_CONVERTIDA(?1, ?2, ?3) "
                         "FROM DUAL");
    st.bind(1, material).bind(2, quantity).bind(3, unit);
    // A null result is a null column in the row, not a missing row.
    QVERIFY2(st.next(), "a select from dual always returns its row");
    QCOMPARE(st.value(0).isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(st.value(0).toDouble(), expected.toDouble());
}

// The average cost of a material per company as of a date. Entries up to and including that date
// are weighted by quantity, so (100×0.50 + 300×0.70) / 400 = 0.65.
void tst_Routines::averageCost_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QVariant>("company");
    QTest::addColumn<double>("expected");
    const auto day = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); };
    // Material 1 in company 1: entries of 100 at 0.50 (2021-03-10), 300 at 0.70 (2021-09-20) and
    // 100 at 1.05 (2024-07-15); an exit in between.
    QTest::newRow("weighted average") << 1 << day(2024, 6, 28) << QVariant(1) << 0.65;
    // Before the first entry, when no value is known, the result is 0, not null.
    QTest::newRow("before any entry") << 1 << day(2021, 3, 9) << QVariant(1) << 0.0;
    // An entry dated on the day asked for already counts.
    QTest::newRow("entry of that very day") << 1 << day(2021, 3, 10) << QVariant(1) << 0.5;
    QTest::newRow("exits do not change the cost") << 1 << day(2022, 2, 1) << QVariant(1) << 0.65;
    // One second before midnight the 2024-07-15 entry is still excluded.
    QTest::newRow("the day before a new entry")
        << 1 << QDateTime(QDate(2024, 7, 14), QTime(23, 59, 59)) << QVariant(1) << 0.65;
    // (50 + 210 + 105) / 500 = 0.73, so the exit in between takes no part in the weights.
    QTest::newRow("a new entry") << 1 << day(2024, 7, 15) << QVariant(1) << 0.73;
    QTest::newRow("another company") << 1 << day(2024, 6, 28) << QVariant(2) << 0.55;
    QTest::newRow("no movements") << 9 << day(2024, 6, 28) << QVariant(1) << 0.0;
    QTest::newRow("unknown company") << 1 << day(2024, 6, 28) << QVariant(99) << 0.0;
    // A null company gives 0, the same as a company with no movements.
    QTest::newRow("no company") << 1 << day(2024, 6, 28) << QVariant() << 0.0;
}

void tst_Routines::averageCost()
{
    QFETCH(int, material);
    QFETCH(QDateTime, date);
    QFETCH(QVariant, company);
    QFETCH(double, expected);
    const QVariant cost =
        value("SELECT QORTA_MAT__CUSTO_MEDIO(?1, ?2, ?3) FROM DUAL", {material, date, company});
    QCOMPARE(cost.toDouble(), expected);
}

// A bad argument inside a function and a wrong argument count both reach the SQL caller as
// OracleError.
void tst_Routines::functionErrorsCarryTheOracleCode()
{
    try {
        // A material of 'abc' is refused with code 1722, the server's invalid number error.
        value("SELECT QORTA_MAT__CUSTO_MEDIO('abc', ?1, 1) FROM DUAL", {ServerNow});
        QFAIL("a material that is not a number is refused");
    } catch (const OracleError& e) {
        QCOMPARE(e.code(), 1722);
    }
    try {
        // GET_EMPRESA takes no argument; the error names the SQL function that was called.
        value("SELECT QORTA__PKG_QORTA__GET_EMPRESA(1) FROM DUAL");
        QFAIL("the argument count is checked");
    } catch (const OracleError& e) {
        QVERIFY2(e.message().contains("QORTA__PKG_QORTA__GET_EMPRESA"), qPrintable(e.message()));
    }
}

// Rows whose code is empty must pass validation; every other row expects the refusal code at the
// start of the message. setup runs first to break transfer 2 in one specific way, which is safe
// because each row works on its own copy.
void tst_Routines::validation_data()
{
    QTest::addColumn<QVariant>("transfer");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("code");
    QTest::newRow("inter-company with items") << QVariant(2) << ""
                                              << "";
    QTest::newRow("to a third party of the same company") << QVariant(8) << ""
                                                          << "";
    QTest::newRow("to a company without link") << QVariant(10) << ""
                                               << "";
    // A null transfer gives ORA-20200, while a key that does not exist gives ORA-20201.
    QTest::newRow("no transfer given") << QVariant() << ""
                                       << "ORA-20200";
    QTest::newRow("unknown transfer") << QVariant(99999) << ""
                                      << "ORA-20201";
    // Carried out and cancelled transfers share ORA-20202.
    QTest::newRow("carried out") << QVariant(4) << ""
                                 << "ORA-20202";
    QTest::newRow("cancelled") << QVariant(6) << ""
                               << "ORA-20202";
    QTest::newRow("already invoiced") << QVariant(3) << ""
                                      << "ORA-20203";
    QTest::newRow("same company, own warehouses") << QVariant(1) << ""
                                                  << "ORA-20204";
    QTest::newRow("origin inactive")
        << QVariant(2) << "UPDATE QORTA_MAT.ALMOXARIFADO SET ATIVO = 0 WHERE CODIGO_ALMOXARIFADO = 1"
        << "ORA-20205";
    QTest::newRow("destination inactive")
        << QVariant(2) << "UPDATE QORTA_MAT.ALMOXARIFADO SET ATIVO = 0 WHERE CODIGO_ALMOXARIFADO = 10"
        << "ORA-20206";
    QTest::newRow("no items") << QVariant(11) << ""
                              << "ORA-20207";
    QTest::newRow("item without value") << QVariant(2)
                                        << "UPDATE QORTA_MAT.ITEM_TRANSFERENCIA SET VALOR_UNITARIO = 0 WHERE "
                                           "ID_TRANSFERENCIA = 2 AND CODIGO_MATERIAL = 4"
                                        << "ORA-20208";
    // Zero quantity and zero unit value are refused with the same code, ORA-20208.
    QTest::newRow("item without quantity")
        << QVariant(2) << "UPDATE QORTA_MAT.ITEM_TRANSFERENCIA SET QUANTIDADE = 0 WHERE ID_TRANSFERENCIA = 2"
        << "ORA-20208";
    QTest::newRow("material without ICMS tax group") << QVariant(12) << ""
                                                     << "ORA-20209";
    // Removing the destination company's customer row yields ORA-20210.
    QTest::newRow("destination company is no customer")
        << QVariant(2) << "DELETE FROM QORTA_FIN.CLIENTE WHERE ID_ENTIDADE = 1002"
        << "ORA-20210";
}

void tst_Routines::validation()
{
    QFETCH(QVariant, transfer);
    QFETCH(QString, setup);
    QFETCH(QString, code);
    if (!setup.isEmpty())
        execute(m_db, setup);
    const QString message = call("QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA", {transfer});
    // Refusals must start with their code followed by ": ", the form MENSAGEM_ERRO later strips.
    QVERIFY2(code.isEmpty() ? message.isEmpty() : message.startsWith(code + ": "), qPrintable(message));
    // Validation never reports the online accounting check; that refusal comes only from
    // ATUALIZA_NOTA_SAIDA, as onlineAccountingRejects shows.
    QVERIFY(!message.contains("CTB_ONLINE"));
}

void tst_Routines::refusalReadsWellForTheUser()
{
    // Transfer 12 is refused for a material without an ICMS tax group, the ORA-20209 case of
    // validation_data.
    const QString message = call("QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA", {12});
    // Passed through MENSAGEM_ERRO, the refusal keeps only its text, which names the material by
    // code and description.
    QCOMPARE(value("SELECT QORTA__PKG_ERRO__MENSAGEM_ERRO(?1) FROM DUAL", {message}).toString(),
             QString::fromUtf8(
                 "O material 3 - Fita Isolante 19mm x 20m não possui Grupo de ICMS informado no cadastro."));
}

// Invoices transfer 2 and checks every field the procedure fills, then that the same transfer can
// no longer be validated.
void tst_Routines::invoiceIsCreated()
{
    const qint64 lastKey = lastSequenceValue("QORTA_MAT.SQ_NOTA_SAIDA");
    const qint64 lastNumber =
        value("SELECT MAX(NOTA_SAIDA) FROM QORTA_MAT.NOTA_SAIDA WHERE CODIGO_EMPRESA = 1").toLongLong();
    // The sequence must not lag behind the stored keys, or the next value could collide with an
    // existing invoice.
    QVERIFY(lastKey >= value("SELECT MAX(SEQUENCIAL_NOTA_SAIDA) FROM QORTA_MAT.NOTA_SAIDA").toLongLong());

    // The transfer key is passed as a double; an empty result means success.
    QCOMPARE(call("QORTA_MAT.PKG_TRANSFERENCIA.ATUALIZA_NOTA_SAIDA", {2.0}), QString());

    const qint64 key =
        value("SELECT SEQUENCIAL_NOTA_SAIDA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 2")
            .toLongLong();
    // The invoice key is the next sequence value, written back onto the transfer.
    QCOMPARE(key, lastKey + 1);
    hostdb::Statement st(m_db, "SELECT NOTA_SAIDA, SITUACAO, DATA_EMISSAO, DATA_SAIDA, CODIGO_CLIENTE, "
                               "QUANTIDADE_ITENS, VALOR_TOTAL, ID_TRANSFERENCIA, USUARIO, CODIGO_EMPRESA "
                               "FROM QORTA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = ?1");
    st.bind(1, key);
    QVERIFY(st.next());
    // The invoice number is the company's highest number plus one, independent of the sequence
    // key.
    QCOMPARE(st.value(0).toLongLong(), lastNumber + 1);
    QCOMPARE(st.value(1).toString(), QString("G"));
    // DATA_EMISSAO is the day of ServerNow at midnight, while DATA_SAIDA keeps the full time.
    QCOMPARE(st.value(2).toDateTime(), ServerNow.date().startOfDay());
    QCOMPARE(st.value(3).toDateTime(), ServerNow);
    QCOMPARE(st.value(4).toInt(), 501);
    // The item count of transfer 2, and its total, the sum of item totals rounded to 2 decimals.
    QCOMPARE(st.value(5).toInt(), 3);
    QCOMPARE(
        st.value(6).toDouble(),
        value(
            "SELECT ROUND(SUM(VALOR_TOTAL), 2) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = 2")
            .toDouble());
    QCOMPARE(st.value(7).toInt(), 2);
    QCOMPARE(st.value(8).toString(), QString("ALMOX"));
    QCOMPARE(st.value(9).toInt(), 1);

    // The editor reads the invoice with its party as a supplier: the same entity.
    QCOMPARE(value("SELECT (SELECT F.CODIGO_FORNECEDOR FROM QORTA_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = "
                   "C.ID_ENTIDADE) "
                   "  FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.NOTA_SAIDA N, QORTA_FIN.CLIENTE C "
                   " WHERE T.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND N.CODIGO_CLIENTE = "
                   "C.CODIGO_CLIENTE "
                   "   AND T.ID_TRANSFERENCIA = 2")
                 .toInt(),
             801);
    // Once invoiced, validation refuses the transfer with ORA-20203, already invoiced.
    QCOMPARE(call("QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA", {2}).left(9),
             QString("ORA-20203"));
}

// Transfer 3 already has an invoice with 2 items. After an item is added, the update refreshes
// that same invoice in place instead of creating a new one.
void tst_Routines::generatedInvoiceIsRefreshed()
{
    hostdb::Statement before(
        m_db, "SELECT N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA, N.QUANTIDADE_ITENS, N.VALOR_TOTAL "
              "  FROM QORTA_MAT.NOTA_SAIDA N JOIN QORTA_MAT.TRANSFERENCIA T "
              "    ON T.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA "
              " WHERE T.ID_TRANSFERENCIA = 3");
    QVERIFY(before.next());
    const qint64 key = before.value(0).toLongLong();
    const qint64 number = before.value(1).toLongLong();
    QCOMPARE(before.value(2).toInt(), 2);
    const double total = before.value(3).toDouble();
    const int invoices = value("SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA").toInt();

    // Adds 10 PR at 1.5 with a total of 15, giving a third item.
    execute(
        m_db,
        "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, CODIGO_MATERIAL, "
        "QUANTIDADE, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, VALOR_UNITARIO, "
        "VALOR_TOTAL) VALUES (900001, 3, 2, 10, 'PR', 10, 'PR', 1.5, 15)");
    QCOMPARE(call("QORTA_MAT.PKG_TRANSFERENCIA.ATUALIZA_NOTA_SAIDA", {3}), QString());

    hostdb::Statement after(m_db, "SELECT NOTA_SAIDA, QUANTIDADE_ITENS, VALOR_TOTAL, SITUACAO "
                                  "FROM QORTA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = ?1");
    after.bind(1, key);
    QVERIFY(after.next());
    // The invoice keeps its number and key; only its count, total and status are refreshed.
    QCOMPARE(after.value(0).toLongLong(), number);
    QCOMPARE(after.value(1).toInt(), 3);
    // The total grows by 15 and is rounded to cents; a prior total of 30.10 would give round(4510)
    // / 100 = 45.10.
    QCOMPARE(after.value(2).toDouble(), std::round((total + 15) * 100) / 100);
    QCOMPARE(after.value(3).toString(), QString("G"));
    // No invoice was added, and the transfer still points to the same key.
    QCOMPARE(value("SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA").toInt(), invoices);
    QCOMPARE(value("SELECT SEQUENCIAL_NOTA_SAIDA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 3")
                 .toLongLong(),
             key);
}

// Invoices that were printed, cancelled or denied are refused with ORA-20211, and the message
// names which of the three applies.
void tst_Routines::invoiceThatLeftCannotChange_data()
{
    QTest::addColumn<int>("transfer");
    QTest::addColumn<QString>("word");
    QTest::newRow("printed") << 4 << "impressa";
    QTest::newRow("cancelled") << 6 << "cancelada";
    QTest::newRow("denied") << 7 << "denegada";
}

void tst_Routines::invoiceThatLeftCannotChange()
{
    QFETCH(int, transfer);
    QFETCH(QString, word);
    const QString before = value("SELECT QUANTIDADE_ITENS || '/' || VALOR_TOTAL FROM QORTA_MAT.NOTA_SAIDA "
                                 "WHERE ID_TRANSFERENCIA = ?1",
                                 {transfer})
                               .toString();
    // Deleting the items first means any refresh would change the count and total, so an unchanged
    // before string proves nothing was written.
    execute(m_db, "DELETE FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = ?1", {transfer});
    const QString message = call("QORTA_MAT.PKG_TRANSFERENCIA.ATUALIZA_NOTA_SAIDA", {transfer});
    QVERIFY2(message.startsWith("ORA-20211: ") && message.contains(word), qPrintable(message));
    QCOMPARE(value("SELECT QUANTIDADE_ITENS || '/' || VALOR_TOTAL FROM QORTA_MAT.NOTA_SAIDA WHERE "
                   "ID_TRANSFERENCIA = ?1",
                   {transfer})
                 .toString(),
             before);
}

// Transfers that pass validation but fail the online accounting check, together with the reason
// the inconsistency must record.
void tst_Routines::onlineAccountingRejects_data()
{
    QTest::addColumn<int>("transfer");
    QTest::addColumn<int>("company");
    QTest::addColumn<QString>("reason");
    QTest::newRow("material without stock account") << 13 << 1 << "Material 12 - Estopa Branca para Limpeza";
    QTest::newRow("company without transfer account")
        << 16 << 3 << QString::fromUtf8("Conta contábil de transferência");
}

void tst_Routines::onlineAccountingRejects()
{
    QFETCH(int, transfer);
    QFETCH(int, company);
    QFETCH(QString, reason);
    const int invoices = value("SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA").toInt();
    // Validation accepts these transfers; only the invoice update runs the accounting check.
    QCOMPARE(call("QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA", {transfer}), QString());

    const QString message = call("QORTA_MAT.PKG_TRANSFERENCIA.ATUALIZA_NOTA_SAIDA", {transfer});
    // The refusal names CTB_ONLINE, and no invoice or key is left on the transfer.
    QVERIFY2(message.contains("CTB_ONLINE"), qPrintable(message));
    QCOMPARE(value("SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA").toInt(), invoices);
    QVERIFY(value("SELECT SEQUENCIAL_NOTA_SAIDA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = ?1",
                  {transfer})
                .isNull());
    // The inconsistency is not in the table yet; it is held until grava_inconsistencia writes it.
    QCOMPARE(value("SELECT COUNT(*) FROM QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt(), 0);

    // Writes exactly one row, checked field by field, with ServerNow as its date and the transfer
    // key as CHAVE.
    QCOMPARE(call("QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia", {}), QString());
    hostdb::Statement st(m_db, "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
                               "FROM QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO");
    QVERIFY(st.next());
    QCOMPARE(st.value(0).toInt(), company);
    QCOMPARE(st.value(1).toDateTime(), ServerNow);
    QCOMPARE(st.value(2).toInt(), transfer);
    QCOMPARE(st.value(3).toString(), QString("NOTA SAIDA"));
    QVERIFY(!st.value(4).toString().isEmpty());
    QVERIFY2(st.value(5).toString().contains(reason), qPrintable(st.value(5).toString()));
    QVERIFY(!st.next());

    // zera_inconsistencia forgets them: nothing more is written.
    QCOMPARE(call("QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia", {}), QString());
    // Empties the table so the next count measures only what grava_inconsistencia writes after
    // zera_inconsistencia.
    execute(m_db, "DELETE FROM QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO");
    QCOMPARE(call("QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia", {}), QString());
    QCOMPARE(value("SELECT COUNT(*) FROM QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt(), 0);
}

// Deleting transfer 3's invoice clears the key on the transfer and removes the invoice row.
void tst_Routines::invoiceIsDeleted()
{
    QVERIFY(!value("SELECT SEQUENCIAL_NOTA_SAIDA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 3")
                 .isNull());
    QCOMPARE(call("QORTA_MAT.PKG_TRANSFERENCIA.EXCLUI_NOTA_SAIDA", {3}), QString());
    QVERIFY(value("SELECT SEQUENCIAL_NOTA_SAIDA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 3")
                .isNull());
    QCOMPARE(value("SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA WHERE ID_TRANSFERENCIA = 3").toInt(), 0);
    // Nothing left to delete is no error; the transfer can be invoiced again.
    QCOMPARE(call("QORTA_MAT.PKG_TRANSFERENCIA.EXCLUI_NOTA_SAIDA", {3}), QString());
    // With no invoice left, validation accepts transfer 3 again.
    QCOMPARE(call("QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA", {3}), QString());
}

// The printed invoice of transfer 4 is refused with ORA-20221 naming it printed, and both the
// transfer's key and the invoice row stay.
void tst_Routines::printedInvoiceIsNotDeleted()
{
    const QVariant key =
        value("SELECT SEQUENCIAL_NOTA_SAIDA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 4");
    const QString message = call("QORTA_MAT.PKG_TRANSFERENCIA.EXCLUI_NOTA_SAIDA", {4});
    QVERIFY2(message.startsWith("ORA-20221: ") && message.contains("impressa"), qPrintable(message));
    QCOMPARE(value("SELECT SEQUENCIAL_NOTA_SAIDA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 4"),
             key);
    QCOMPARE(
        value("SELECT COUNT(*) FROM QORTA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = ?1", {key}).toInt(),
        1);
}

void tst_Routines::itemsAreGenerated_data()
{
    // Transfer 11 goes from warehouse 1 (company 1) to warehouse 10 (company 2) and has no item.
    QTest::addColumn<int>("material");
    // Each row expects one material's generated quantity after generating into transfer 11 from
    // warehouse 10; the rows with 0 are materials that must be skipped.
    QTest::addColumn<double>("quantity"); // 0 = no item
    // Material 1 is capped at the origin's balance of 120, while material 2 gets the full 133 the
    // destination lacks.
    QTest::newRow("what the destination lacks, up to the origin's balance") << 1 << 120.0;
    QTest::newRow("what the destination lacks") << 2 << 133.0;
    QTest::newRow("released after a block") << 8 << 190.0;
    QTest::newRow("without ICMS tax group") << 3 << 0.0;
    QTest::newRow("deactivated in the origin") << 5 << 0.0;
    QTest::newRow("not registered in the destination") << 6 << 0.0;
    QTest::newRow("blocked") << 7 << 0.0;
    QTest::newRow("direct application") << 9 << 0.0;
    QTest::newRow("not of type material") << 10 << 0.0;
}

void tst_Routines::itemsAreGenerated()
{
    QFETCH(int, material);
    QFETCH(double, quantity);
    const qint64 lastKey = lastSequenceValue("QORTA_MAT.SQ_ITEM_TRANSFERENCIA");
    // Arguments are the warehouse, then the transfer; every data row runs the whole generation on
    // a fresh copy.
    QCOMPARE(call("QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA", {10, 11}), QString());

    hostdb::Statement st(
        m_db, "SELECT ID_ITEM_TRANSFERENCIA, QUANTIDADE, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_MEDIDA, "
              "       CODIGO_UNIDADE_DIGITADA, VALOR_UNITARIO, VALOR_TOTAL "
              "  FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = 11 AND CODIGO_MATERIAL = ?1");
    st.bind(1, material);
    // A row exists exactly when the data row expects a quantity.
    QCOMPARE(st.next(), quantity > 0);
    if (quantity > 0) {
        // The item key comes from SQ_ITEM_TRANSFERENCIA, so it lies above the value read before
        // the call.
        QVERIFY(st.value(0).toLongLong() > lastKey);
        QCOMPARE(st.value(1).toDouble(), quantity);
        QCOMPARE(st.value(2).toDouble(), quantity);
        // Both units are the material's own unit, so the typed quantity equals the stored one.
        const QString unit =
            value("SELECT CODIGO_UNIDADE_MEDIDA FROM QORTA_MAT.MATERIAL WHERE CODIGO_MATERIAL = ?1",
                  {material})
                .toString();
        QCOMPARE(st.value(3).toString(), unit);
        QCOMPARE(st.value(4).toString(), unit);
        // The expected unit value is the average cost on the transfer's date in company 1, worked
        // out by the same SQL function.
        const double cost = value("SELECT QORTA_MAT__CUSTO_MEDIO(?1, DATA, 1) FROM QORTA_MAT.TRANSFERENCIA "
                                  "WHERE ID_TRANSFERENCIA = 11",
                                  {material})
                                .toDouble();
        QVERIFY(cost > 0);
        QCOMPARE(st.value(5).toDouble(), cost);
        // The item total is quantity times unit value, for example 120 × cost for material 1.
        QCOMPARE(st.value(6).toDouble(), quantity * cost);
    }
    // Generating again adds nothing: every material already has its item.
    const int items =
        value("SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = 11").toInt();
    QVERIFY(items > 0);
    // A second run must find every eligible material already present and add nothing.
    QCOMPARE(call("QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA", {10, 11}), QString());
    QCOMPARE(value("SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = 11").toInt(),
             items);
}

// Refusals of item generation and their codes; an unknown transfer reuses validation's ORA-20201.
void tst_Routines::itemGenerationRefusals_data()
{
    QTest::addColumn<QVariant>("warehouse");
    QTest::addColumn<QVariant>("transfer");
    QTest::addColumn<QString>("code");
    QTest::newRow("unknown transfer") << QVariant(10) << QVariant(99999) << "ORA-20201";
    QTest::newRow("carried out") << QVariant(10) << QVariant(4) << "ORA-20231";
    QTest::newRow("with an invoice") << QVariant(10) << QVariant(3) << "ORA-20232";
    // A warehouse that does not belong to the transfer and a null warehouse both give ORA-20233.
    QTest::newRow("warehouse of another transfer") << QVariant(11) << QVariant(11) << "ORA-20233";
    QTest::newRow("no warehouse") << QVariant() << QVariant(11) << "ORA-20233";
}

void tst_Routines::itemGenerationRefusals()
{
    QFETCH(QVariant, warehouse);
    QFETCH(QVariant, transfer);
    QFETCH(QString, code);
    const int items = value("SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA").toInt();
    const QString message =
        call("QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA", {warehouse, transfer});
    QVERIFY2(message.startsWith(code + ": "), qPrintable(message));
    // The item count across all transfers is unchanged, so a refusal writes nothing.
    QCOMPARE(value("SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA").toInt(), items);
}

// The caller opens a transaction and inserts its own row. Generation then fails on its third
// sequence call; its items must vanish while the caller's row and open transaction stay.
void tst_Routines::failedProcedureLeavesNothingBehind()
{
    execute(m_db, "BEGIN");
    execute(m_db, "INSERT INTO QORTA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (5, 'antes')");
    int calls = 0;
    // Keeps the real sequence, both to pass calls through and to restore it afterwards.
    const auto sequence = m_session.nextValue;
    // The first two calls get real values; the third throws code 3113 as if the connection dropped
    // midway.
    m_session.nextValue = [&calls, sequence](const QString& name) {
        if (++calls == 3)
            throw OracleError(3113, "end-of-file on communication channel");
        return sequence(name);
    };
    const QString message = call("QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA", {10, 11});
    // Restored right after the call, because the wrapper refers to the local counter, which must
    // not be reached once this function returns.
    m_session.nextValue = sequence;
    QVERIFY2(message.startsWith("ORA-03113"), qPrintable(message));
    // No item of transfer 11 is left behind, even those already written before the failure.
    QCOMPARE(value("SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = 11").toInt(),
             0);
    QCOMPARE(value("SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 5").toInt(), 1);
    // The transaction opened above is still active; the procedure did not commit or end it.
    QVERIFY(!sqlite3_get_autocommit(m_db));
    execute(m_db, "COMMIT");
    // After COMMIT the caller's row is kept.
    QCOMPARE(value("SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 5").toInt(), 1);
}

// Procedure calls the catalogue rejects: an unknown name or a function called as a procedure gives
// PLS-00201, and a wrong argument count gives PLS-00306, each wrapped in ORA-06550.
void tst_Routines::unknownProcedure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("not in the catalogue")
        << "QORTA_MAT.PKG_TRANSFERENCIA.NAO_EXISTE" << QVariantList{1} << "PLS-00201";
    QTest::newRow("a function is no procedure")
        << "QORTA.PKG_QORTA.GET_EMPRESA" << QVariantList{} << "PLS-00201";
    // SET_EMPRESA takes one argument, so two are too many; GERA_ITEM_TRANSFERENCIA needs two, so
    // one is too few.
    QTest::newRow("too many arguments") << "QORTA.PKG_QORTA.SET_EMPRESA" << QVariantList{1, 2} << "PLS-00306";
    QTest::newRow("too few arguments")
        << "QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA" << QVariantList{10} << "PLS-00306";
}

void tst_Routines::unknownProcedure()
{
    QFETCH(QString, name);
    QFETCH(QVariantList, args);
    QFETCH(QString, error);
    const QString message = call(name, args);
    // The outer code comes first and the PLS code must appear further in the message.
    QVERIFY2(message.startsWith("ORA-06550: ") && message.contains(error), qPrintable(message));
}

// Runs the tests with a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(tst_Routines)
#include "tst_routines.moc"
