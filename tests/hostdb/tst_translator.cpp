/*
 * Tests Translator, which turns an Oracle statement into a Translation for SQLite (its sql text,
 * kind, parameters, links, block steps and role) or throws. The translator is built from the
 * RoutineCatalog of makeCatalog. Most tests compare translated text with an exact expected string.
 * Others run the output in a MemoryDb: an in-memory SQLite connection with the Oracle functions
 * registered for a Session, a DUAL table, and schemas attached as QORTA and QORTA_MAT. Refusals
 * are checked either as TranslationError with code 900 for constructs it cannot translate, or as
 * OracleError carrying the code Oracle itself reports.
 */
#include "hostdb/OracleError.h"
#include "hostdb/OracleFunctions.h"
#include "hostdb/RoutineCatalog.h"
#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"
#include "hostdb/Translator.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace hostdb;

// Lets QTest::addColumn and QFETCH carry Translation::Kind in a data table.
Q_DECLARE_METATYPE(hostdb::Translation::Kind)

namespace {

// The routines that the library's statements name, as the embedded server declares them.
RoutineCatalog makeCatalog()
{
    // Each routine is registered under its full dotted name with two argument counts, and the
    // tests show these bound the call. CUSTO_MEDIO, registered with 3 and 3, refuses a call with 2
    // arguments. MENSAGEM_ERRO, registered with 1 and 1, refuses being named without parentheses.
    RoutineCatalog c;
    c.addFunction(QStringLiteral("QORTA.PKG_QORTA.GET_EMPRESA"), 0, 0);
    c.addFunction(QStringLiteral("QORTA.PKG_QORTA.GET_NO_INSERT"), 0, 0);
    c.addFunction(QStringLiteral("QORTA.PKG_QORTA.GET_NO_UPDATE"), 0, 0);
    c.addFunction(QStringLiteral("QORTA.PKG_QORTA.GET_NO_DELETE"), 0, 0);
    c.addFunction(QStringLiteral("QORTA.PKG_ERRO.MENSAGEM_ERRO"), 1, 1);
    c.addFunction(QStringLiteral("QORTA_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA"), 3, 3);
    c.addFunction(QStringLiteral("QORTA_MAT.CUSTO_MEDIO"), 3, 3);
    c.addProcedure(QStringLiteral("QORTA.PKG_QORTA.SET_EMPRESA"), 1, 1);
    c.addProcedure(QStringLiteral("QORTA.SET_NLS_PARAMETERS"), 0, 0);
    c.addProcedure(QStringLiteral("QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"), 0, 0);
    c.addProcedure(QStringLiteral("QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"), 0, 0);
    c.addProcedure(QStringLiteral("QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA"), 1, 1);
    c.addProcedure(QStringLiteral("QORTA_MAT.PKG_TRANSFERENCIA.ATUALIZA_NOTA_SAIDA"), 1, 1);
    c.addProcedure(QStringLiteral("QORTA_MAT.PKG_TRANSFERENCIA.EXCLUI_NOTA_SAIDA"), 1, 1);
    c.addProcedure(QStringLiteral("QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA"), 2, 2);
    return c;
}

// The transfer list's statement, line by line as the list screen holds it.
const QString listStatement = QStringLiteral(
    " SELECT /*PRG# 2091*/ TRANSFERENCIA.ID_TRANSFERENCIA ,\n"
    "        TRANSFERENCIA.CODIGO_ALMOXARIFADO ,\n"
    "        ALMOXARIFADO.NOME NOME_ALMOXARIFADO ,\n"
    "        ALMOXARIFADO.CODIGO_EMPRESA ,\n"
    "        ALMOXARIFADO.TERCEIROS TERCEIROS_ORIGEM ,\n"
    "        TRANSFERENCIA.CODIGO_ALMOXARIFADO_DESTINO ,\n"
    "        ALMOXARIFADO_DESTINO.NOME NOME_ALMOXARIFADO_DESTINO ,\n"
    "        ALMOXARIFADO_DESTINO.CODIGO_EMPRESA CODIGO_EMPRESA_DESTINO ,\n"
    "        ALMOXARIFADO_DESTINO.TERCEIROS TERCEIROS_DESTINO ,\n"
    "        TRANSFERENCIA.DATA ,\n"
    "        TRANSFERENCIA.SEQUENCIAL_NOTA_ENTRADA ,\n"
    "        TRANSFERENCIA.SEQUENCIAL_NOTA_SAIDA ,\n"
    "        TRANSFERENCIA.USUARIO_ALTERACAO ,\n"
    "        TRANSFERENCIA.DATA_ALTERACAO ,\n"
    "        NVL(NOTA_SAIDA.SITUACAO,'X') SITUACAO_NOTA_SAIDA ,\n"
    "        TRANSFERENCIA.SITUACAO\n"
    "FROM QORTA_MAT.TRANSFERENCIA,\n"
    "     QORTA_MAT.NOTA_SAIDA,\n"
    "     QORTA_MAT.ALMOXARIFADO ALMOXARIFADO_DESTINO,\n"
    "     QORTA_MAT.ALMOXARIFADO\n"
    "WHERE TRANSFERENCIA.CODIGO_ALMOXARIFADO         = ALMOXARIFADO.CODIGO_ALMOXARIFADO\n"
    "AND TRANSFERENCIA.CODIGO_ALMOXARIFADO_DESTINO = ALMOXARIFADO_DESTINO.CODIGO_ALMOXARIFADO\n"
    "AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA (+)      = TRANSFERENCIA.SEQUENCIAL_NOTA_SAIDA\n"
    "AND TRANSFERENCIA.SITUACAO IN (SELECT CARACTER FROM QORTA.CLAUSULA_IN WHERE CHAVE = 0)\n"
    "ORDER BY TRANSFERENCIA.DATA DESC");

// The same statement as SQLite receives it: the invoice table joined on the left after the
// comma list, its condition gone from WHERE, the IN-list the connection's own, everything else
// as written.
const QString listTranslated = QStringLiteral(
    "SELECT /*PRG# 2091*/ TRANSFERENCIA.ID_TRANSFERENCIA AS ID_TRANSFERENCIA ,\n"
    "        TRANSFERENCIA.CODIGO_ALMOXARIFADO AS CODIGO_ALMOXARIFADO ,\n"
    "        ALMOXARIFADO.NOME NOME_ALMOXARIFADO ,\n"
    "        ALMOXARIFADO.CODIGO_EMPRESA AS CODIGO_EMPRESA ,\n"
    "        ALMOXARIFADO.TERCEIROS TERCEIROS_ORIGEM ,\n"
    "        TRANSFERENCIA.CODIGO_ALMOXARIFADO_DESTINO AS CODIGO_ALMOXARIFADO_DESTINO ,\n"
    "        ALMOXARIFADO_DESTINO.NOME NOME_ALMOXARIFADO_DESTINO ,\n"
    "        ALMOXARIFADO_DESTINO.CODIGO_EMPRESA CODIGO_EMPRESA_DESTINO ,\n"
    "        ALMOXARIFADO_DESTINO.TERCEIROS TERCEIROS_DESTINO ,\n"
    "        TRANSFERENCIA.DATA AS DATA ,\n"
    "        TRANSFERENCIA.SEQUENCIAL_NOTA_ENTRADA AS SEQUENCIAL_NOTA_ENTRADA ,\n"
    "        TRANSFERENCIA.SEQUENCIAL_NOTA_SAIDA AS SEQUENCIAL_NOTA_SAIDA ,\n"
    "        TRANSFERENCIA.USUARIO_ALTERACAO AS USUARIO_ALTERACAO ,\n"
    "        TRANSFERENCIA.DATA_ALTERACAO AS DATA_ALTERACAO ,\n"
    "        NVL(NOTA_SAIDA.SITUACAO,'X') SITUACAO_NOTA_SAIDA ,\n"
    "        TRANSFERENCIA.SITUACAO AS SITUACAO\n"
    "FROM QORTA_MAT.TRANSFERENCIA,\n"
    "     QORTA_MAT.ALMOXARIFADO ALMOXARIFADO_DESTINO,\n"
    "     QORTA_MAT.ALMOXARIFADO"
    " LEFT JOIN QORTA_MAT.NOTA_SAIDA ON NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA      = "
    "TRANSFERENCIA.SEQUENCIAL_NOTA_SAIDA\n"
    "WHERE TRANSFERENCIA.CODIGO_ALMOXARIFADO         = ALMOXARIFADO.CODIGO_ALMOXARIFADO\n"
    "AND TRANSFERENCIA.CODIGO_ALMOXARIFADO_DESTINO = ALMOXARIFADO_DESTINO.CODIGO_ALMOXARIFADO\n"
    "AND TRANSFERENCIA.SITUACAO IN (SELECT CARACTER FROM TEMP.CLAUSULA_IN WHERE CHAVE = 0)\n"
    "ORDER BY TRANSFERENCIA.DATA DESC");

// Steps of a block in one line: CALL name(args) / SQL[text] / COMMIT / ROLLBACK / NULL / IF{...}.
QString describe(const QList<BlockStep>& steps)
{
    // Walks the steps in order, giving one text per step, and recurses into an IfNoRows body so
    // that nesting shows as braces. For example, an UPDATE followed by IF SQL%NOTFOUND THEN INSERT
    // gives "SQL[UPDATE ...]; IF{SQL[INSERT ...]}".
    QStringList out;
    for (const BlockStep& s : steps) {
        switch (s.kind) {
        case BlockStep::Kind::Call:
            // argsSql is printed as held. The block tests show it beginning with SELECT when there
            // are arguments and empty when there are none, giving "()".
            out << QStringLiteral("CALL %1(%2)").arg(s.routine, s.argsSql);
            break;
        case BlockStep::Kind::Sql:
            out << QStringLiteral("SQL[%1]").arg(s.sql);
            break;
        case BlockStep::Kind::Commit:
            out << QStringLiteral("COMMIT");
            break;
        case BlockStep::Kind::Rollback:
            out << QStringLiteral("ROLLBACK");
            break;
        case BlockStep::Kind::Null:
            out << QStringLiteral("NULL");
            break;
        case BlockStep::Kind::IfNoRows:
            out << QStringLiteral("IF{%1}").arg(describe(s.body));
            break;
        }
    }
    return out.join(QStringLiteral("; "));
}

// A small in-memory host database: the main file with DUAL, two schemas attached.
class MemoryDb
{
public:
    // The Session pointer goes to registerOracleFunctions, and the concatenation test shows
    // ORA_USER() returning its user. Each ATTACH of ':memory:' adds a separate empty database
    // under the schema's name, so QORTA.X and QORTA_MAT.X resolve as they would on the host.
    explicit MemoryDb(Session* session)
    {
        sqlite3_open(":memory:", &m_db);
        registerOracleFunctions(m_db, session);
        execute(m_db, QStringLiteral("CREATE TABLE DUAL (DUMMY TEXT)"));
        execute(m_db, QStringLiteral("INSERT INTO DUAL VALUES ('X')"));
        execute(m_db, QStringLiteral("ATTACH DATABASE ':memory:' AS QORTA"));
        execute(m_db, QStringLiteral("ATTACH DATABASE ':memory:' AS QORTA_MAT"));
    }
    ~MemoryDb() { sqlite3_close(m_db); }
    // Copying is deleted because two copies would close the one handle twice.
    MemoryDb(const MemoryDb&) = delete;
    MemoryDb& operator=(const MemoryDb&) = delete;
    sqlite3* handle() const { return m_db; }

    void run(const QStringList& statements)
    {
        for (const QString& s : statements)
            execute(m_db, s);
    }

    // Every row of a query, each row as its values joined by '|' (NULL as "<null>").
    QStringList rows(const QString& sql, QStringList* columns = nullptr)
    {
        // Column names are read from the prepared statement before the first step, which SQLite
        // allows, and are handed back only when the caller passes a list.
        Statement st(m_db, sql);
        if (columns) {
            columns->clear();
            for (int c = 0; c < st.columnCount(); ++c)
                columns->append(QString::fromUtf8(sqlite3_column_name(st.handle(), c)));
        }
        QStringList out;
        while (st.next()) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c) {
                const QVariant v = st.value(c);
                // NULL is written as "<null>" so it stays distinct from empty text; the test of ''
                // || '' expects exactly that marker.
                row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out << row.join(u'|');
        }
        return out;
    }

private:
    // Opened in the constructor and closed in the destructor.
    sqlite3* m_db = nullptr;
};

} // namespace

class TestTranslator : public QObject
{
    Q_OBJECT

private:
    // Declared before m_translator, so it is initialised first and complete when the translator is
    // built from it.
    RoutineCatalog m_catalog = makeCatalog();
    Translator m_translator{m_catalog};

    // Creates the list screen's tables in the attached schemas, then the session copies, then
    // data. Transfer 1 has status P and invoice 10, transfer 2 has status E and no invoice, and
    // transfer 3 has status C and no invoice; they are dated 1, 5 and 9 March.
    void seedTransfers(MemoryDb& db)
    {
        db.run({
            QStringLiteral(
                "CREATE TABLE QORTA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO INTEGER PRIMARY KEY, NOME TEXT, "
                "CODIGO_EMPRESA INTEGER, TERCEIROS INTEGER)"),
            QStringLiteral("CREATE TABLE QORTA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA INTEGER PRIMARY KEY, "
                           "SITUACAO TEXT)"),
            QStringLiteral(
                "CREATE TABLE QORTA_MAT.TRANSFERENCIA (ID_TRANSFERENCIA INTEGER PRIMARY KEY, "
                "CODIGO_ALMOXARIFADO INTEGER, CODIGO_ALMOXARIFADO_DESTINO INTEGER, DATA TEXT, "
                "SEQUENCIAL_NOTA_ENTRADA INTEGER, SEQUENCIAL_NOTA_SAIDA INTEGER, USUARIO_ALTERACAO TEXT, "
                "DATA_ALTERACAO TEXT, SITUACAO TEXT)"),
            QStringLiteral(
                "CREATE TABLE QORTA.CLAUSULA_IN (CHAVE INTEGER, NUMERO REAL, DATA TEXT, CARACTER TEXT)"),
            QStringLiteral("CREATE TABLE QORTA.QORTA_SESSION (NAME TEXT, C_VALUE TEXT, N_VALUE REAL)"),
        });
        // Runs only after CLAUSULA_IN and QORTA_SESSION exist in QORTA, since the session tables
        // are copied from the declared ones.
        Translator::createSessionTables(db.handle());
        // The IN-list rows go through the translator so they land in TEMP.CLAUSULA_IN, where the
        // translated list reads them. Only P and E are ticked.
        db.run({
            QStringLiteral(
                "INSERT INTO QORTA_MAT.ALMOXARIFADO VALUES (1, 'Central', 1, 0), (2, 'Filial', 2, 0)"),
            QStringLiteral("INSERT INTO QORTA_MAT.NOTA_SAIDA VALUES (10, 'G')"),
            QStringLiteral("INSERT INTO QORTA_MAT.TRANSFERENCIA VALUES "
                           "(1, 1, 2, '2024-03-01 00:00:00', NULL, 10, 'ANA', '2024-03-01 00:00:00', 'P'), "
                           "(2, 2, 1, '2024-03-05 00:00:00', NULL, NULL, 'RUI', '2024-03-05 00:00:00', 'E'), "
                           "(3, 1, 2, '2024-03-09 00:00:00', NULL, NULL, 'RUI', '2024-03-09 00:00:00', 'C')"),
            m_translator
                .translate(QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (0, 'P')"))
                .sql,
            m_translator
                .translate(QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (0, 'E')"))
                .sql,
        });
    }

private slots:
    // Each row pairs an Oracle statement with the exact SQLite text expected. Keywords and bare
    // names are upper-cased, while quoted names, literals and comments keep their text. A
    // qualified select-list column without an alias gains AS and its last name part, as "B.C AS C"
    // shows.
    void translatesStatements_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("sqlite");

        QTest::newRow("keywords and names upper case")
            << "select a, b.c from qorta_mat.material b where b.x = 1"
            << "SELECT A, B.C AS C FROM QORTA_MAT.MATERIAL B WHERE B.X = 1";
        QTest::newRow("quoted names as written")
            << "select codigo_almoxarifado \"Código\", nome \"Nome\" from t"
            << "SELECT CODIGO_ALMOXARIFADO \"Código\", NOME \"Nome\" FROM T";
        QTest::newRow("literal untouched") << "select 'abc || x (+) @link sysdate '' :p' from dual"
                                           << "SELECT 'abc || x (+) @link sysdate '' :p' FROM DUAL";
        QTest::newRow("comments untouched")
            << "select /*PRG# 2091*/ a -- sysdate || b (+)\n from t /* user '' */"
            << "SELECT /*PRG# 2091*/ A -- sysdate || b (+)\n FROM T /* user '' */";
        // Each empty literal becomes NULL, while '''' is a one-quote literal and stays.
        QTest::newRow("empty literal is NULL") << "select nvl(a, '') from t where b = '' and c = ''''"
                                               << "SELECT NVL(A, NULL) FROM T WHERE B = NULL AND C = ''''";
        // Alternative-quoted literals become ordinary ones. The closing pair is the bracket
        // followed by a quote, so "a}b" keeps its inner brace and "it's" has its quote doubled.
        QTest::newRow("alternative quoting") << "select q'[it's]', Q'{a}b}' from dual"
                                             << "SELECT 'it''s', 'a}b' FROM DUAL";
        QTest::newRow("national literal") << "select N'ação' from dual"
                                          << "SELECT 'ação' FROM DUAL";
        // Bare SYSDATE and USER become calls to functions registered on the connection.
        QTest::newRow("SYSDATE") << "SELECT SYSDATE \"Data\" FROM DUAL"
                                 << "SELECT ORA_SYSDATE() \"Data\" FROM DUAL";
        QTest::newRow("USER") << "select user \"USER\" from dual"
                              << "SELECT ORA_USER() \"USER\" FROM DUAL";
        // A qualified or quoted pseudo-column is a column name and stays a name.
        QTest::newRow("qualified pseudo-columns are columns")
            << "select t.user, t.sysdate, \"SYSDATE\" from t"
            << "SELECT T.USER AS USER, T.SYSDATE AS SYSDATE, \"SYSDATE\" FROM T";
        QTest::newRow("pseudo-column name before a parenthesis") << "select user (1) from dual"
                                                                 << "SELECT USER (1) FROM DUAL";
        // NEXTVAL and CURRVAL become calls that take the sequence name, with its schema when
        // written, as upper-case text.
        QTest::newRow("NEXTVAL with schema")
            << "SELECT QORTA_MAT.SQ_TRANSFERENCIA.NEXTVAL SEQUENCIAL FROM DUAL"
            << "SELECT ORA_NEXTVAL('QORTA_MAT.SQ_TRANSFERENCIA') SEQUENCIAL FROM DUAL";
        QTest::newRow("CURRVAL without schema") << "select sq_item.currval from dual"
                                                << "SELECT ORA_CURRVAL('SQ_ITEM') FROM DUAL";
        // A catalog function named without parentheses gains "()", and its dots become double
        // underscores: QORTA.PKG_QORTA.Get_Empresa turns into QORTA__PKG_QORTA__GET_EMPRESA().
        QTest::newRow("function without parentheses")
            << "select QORTA.PKG_QORTA.Get_Empresa EMPRESA from dual"
            << "SELECT QORTA__PKG_QORTA__GET_EMPRESA() EMPRESA FROM DUAL";
        QTest::newRow("permission flags")
            << "SELECT NVL(qorta.pkg_qorta.get_NO_INSERT,0) NO_INSERT, NVL(qorta.pkg_qorta.get_NO_UPDATE,0) "
               "NO_UPDATE, "
               "NVL(qorta.pkg_qorta.get_NO_DELETE,0) NO_DELETE from DUAL"
            << "SELECT NVL(QORTA__PKG_QORTA__GET_NO_INSERT(),0) NO_INSERT, "
               "NVL(QORTA__PKG_QORTA__GET_NO_UPDATE(),0) "
               "NO_UPDATE, NVL(QORTA__PKG_QORTA__GET_NO_DELETE(),0) NO_DELETE FROM DUAL";
        // A function called with arguments keeps them, with each argument translated like any
        // other expression.
        QTest::newRow("error message function")
            << "select qorta.pkg_erro.mensagem_erro(:1) mensagem from dual"
            << "SELECT QORTA__PKG_ERRO__MENSAGEM_ERRO(:1) MENSAGEM FROM DUAL";
        QTest::newRow("valuation")
            << "select /*PRG# 2093*/ "
               "qorta_mat.pkg_conta_corrente_estoque.quantidade_convertida(:codigo_material,"
               ":quantidade,:codigo_unidade_medida) quantidade_convertida, \n"
               "       qorta_mat.custo_medio(:codigo_material, :data, :codigo_empresa) custo_medio\nfrom dual"
            << "SELECT /*PRG# 2093*/ "
               "QORTA_MAT__PKG_CONTA_CORRENTE_ESTOQUE__QUANTIDADE_CONVERTIDA(:CODIGO_MATERIAL,"
               ":QUANTIDADE,:CODIGO_UNIDADE_MEDIDA) QUANTIDADE_CONVERTIDA, \n"
               "       QORTA_MAT__CUSTO_MEDIO(:CODIGO_MATERIAL, :DATA, :CODIGO_EMPRESA) CUSTO_MEDIO\nFROM "
               "DUAL";
        QTest::newRow("function in WHERE")
            << "SELECT LOGOTIPO FROM QORTA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = QORTA.PKG_QORTA.GET_EMPRESA"
            << "SELECT LOGOTIPO FROM QORTA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = "
               "QORTA__PKG_QORTA__GET_EMPRESA()";
        // A parenthesis after a dotted table in INSERT opens its column list, so the table is not
        // taken for a routine call.
        QTest::newRow("insert column list after a dotted table")
            << "insert into /*PRG# 2091*/ QORTA_MAT.TRANSFERENCIA (ID_TRANSFERENCIA, DATA) values "
               "(:ID_TRANSFERENCIA, :DATA)"
            << "INSERT INTO /*PRG# 2091*/ QORTA_MAT.TRANSFERENCIA (ID_TRANSFERENCIA, DATA) VALUES "
               "(:ID_TRANSFERENCIA, :DATA)";
        // Each chain of || becomes one ORA_CONCAT over all its operands.
        QTest::newRow("concatenation chain") << "select 'a' || b || :c x from t"
                                             << "SELECT ORA_CONCAT('a', B, :C) X FROM T";
        // Operators group from the left at the precedence these rows show, with * binding tighter
        // than ||. So "a * 2 || b.c" keeps A * 2 as one operand, "a || b + 1" gives ORA_CONCAT(A,
        // B) + 1, and "a + b || c" gives ORA_CONCAT(A + B, C).
        QTest::newRow("concatenation after a product") << "select a * 2 || b.c from t"
                                                       << "SELECT ORA_CONCAT(A * 2, B.C) FROM T";
        QTest::newRow("concatenation then a sum") << "select a || b + 1 from t"
                                                  << "SELECT ORA_CONCAT(A, B) + 1 FROM T";
        QTest::newRow("sum then concatenation") << "select a + b || c from t"
                                                << "SELECT ORA_CONCAT(A + B, C) FROM T";
        QTest::newRow("signed operand and nested call")
            << "select -a || f(x, y || z) from t"
            << "SELECT ORA_CONCAT(-A, F(X, ORA_CONCAT(Y, Z))) FROM T";
        // A CASE expression is a single operand up to its END, and its own concatenations are
        // translated inside it.
        QTest::newRow("CASE operand")
            << "select case when a = 1 then 'x' || b end || 'y' from t"
            << "SELECT ORA_CONCAT(CASE WHEN A = 1 THEN ORA_CONCAT('x', B) END, 'y') FROM T";
        QTest::newRow("parenthesised operand") << "select (a || b) || c from t"
                                               << "SELECT ORA_CONCAT((ORA_CONCAT(A, B)), C) FROM T";
        QTest::newRow("concatenation in LIKE")
            << "select a from t where nome like '%' || :w || '%' and b = 1"
            << "SELECT A FROM T WHERE NOME LIKE ORA_CONCAT('%', :W, '%') AND B = 1";
        QTest::newRow("concatenation with a sequence and SYSDATE")
            << "select sq.nextval || '-' || sysdate from dual"
            << "SELECT ORA_CONCAT(ORA_NEXTVAL('SQ'), '-', ORA_SYSDATE()) FROM DUAL";
        // MINUS becomes EXCEPT.
        QTest::newRow("MINUS") << "select a from t minus select a from u"
                               << "SELECT A FROM T EXCEPT SELECT A FROM U";
        // A DELETE without FROM gains it, after any comment. QORTA.QORTA_SESSION and
        // QORTA.CLAUSULA_IN are redirected to the connection's TEMP copies.
        QTest::newRow("DELETE without FROM") << "delete qorta.qorta_session where name like '*BDE*%'"
                                             << "DELETE FROM TEMP.QORTA_SESSION WHERE NAME LIKE '*BDE*%'";
        QTest::newRow("DELETE without FROM after a comment")
            << "DELETE /*PRG# 2091*/ QORTA.CLAUSULA_IN WHERE CHAVE = :Chave"
            << "DELETE /*PRG# 2091*/ FROM TEMP.CLAUSULA_IN WHERE CHAVE = :CHAVE";
        QTest::newRow("DELETE of a whole table") << "DELETE QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO"
                                                 << "DELETE FROM QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO";
        QTest::newRow("DELETE with FROM")
            << "delete /*PRG# 2093*/ from QORTA_MAT.ITEM_TRANSFERENCIA where ID_ITEM_TRANSFERENCIA = "
               ":OLD_ID_ITEM_TRANSFERENCIA"
            << "DELETE /*PRG# 2093*/ FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_ITEM_TRANSFERENCIA = "
               ":OLD_ID_ITEM_TRANSFERENCIA";
        // A table written with @link takes a schema alias made of LNK_, the link with '.' as '_',
        // and the schema, while its alias and columns are translated as usual.
        QTest::newRow("database link with alias")
            << "SELECT /*PRG# 2093*/ n.Data_Entrada, \n       n.usuario\n  FROM "
               "qorta_mat.nota_entrada@EMPRESA2.WORLD n\n"
               " WHERE n.nota_entrada = :nota_entrada"
            << "SELECT /*PRG# 2093*/ N.DATA_ENTRADA AS DATA_ENTRADA, \n       N.USUARIO AS USUARIO\n  FROM "
               "LNK_EMPRESA2_WORLD_QORTA_MAT.NOTA_ENTRADA N\n"
               " WHERE N.NOTA_ENTRADA = :NOTA_ENTRADA";
        // A statement with nothing to rewrite comes back unchanged.
        QTest::newRow("no-op update") << "UPDATE DUAL SET DUMMY = DUMMY"
                                      << "UPDATE DUAL SET DUMMY = DUMMY";
        QTest::newRow("date criterion of the filter")
            << "SELECT * FROM ( select data from t) X where ( \"DATA\" = TO_DATE('05/03/2024', 'DD-MM-YYYY'))"
            << "SELECT * FROM ( SELECT DATA FROM T) X WHERE ( \"DATA\" = TO_DATE('05/03/2024', "
               "'DD-MM-YYYY'))";
        QTest::newRow("lookup wrapper")
            << "SELECT T.*  FROM (\nselect codigo_almoxarifado \"Código\", nome \"Nome\", ativo from "
               "QORTA_MAT.ALMOXARIFADO\n) T \n"
               "/* Clausula WHERE */\nWHERE Upper(\"Nome\") like '%CENTRAL%'\n/* Clausula ORDER BY */"
            << "SELECT T.*  FROM (\nSELECT CODIGO_ALMOXARIFADO \"Código\", NOME \"Nome\", ATIVO FROM "
               "QORTA_MAT.ALMOXARIFADO\n) T \n"
               "/* Clausula WHERE */\nWHERE UPPER(\"Nome\") LIKE '%CENTRAL%'\n/* Clausula ORDER BY */";
        // Each table marked with (+) leaves the comma list and is joined after it with LEFT JOIN,
        // its (+) conditions moving into ON, constants included. Here B is joined before C because
        // C's condition names B.
        QTest::newRow("outer join on a constant and a chain of tables")
            << "select a.x, b.y, c.z from a, b, c where c.k (+) = b.k and b.j(+) = a.j and c.t (+) = 'X'"
            << "SELECT A.X AS X, B.Y AS Y, C.Z AS Z FROM A LEFT JOIN B ON B.J = A.J LEFT JOIN C ON C.K = B.K "
               "AND C.T = 'X'";
        // When the marked table is first in FROM, the next table takes its place, giving B LEFT
        // JOIN A. The remaining condition stays in WHERE.
        QTest::newRow("outer join on the first table")
            << "select a.x from a, b where a.k (+) = b.k and b.z = 1"
            << "SELECT A.X AS X FROM B LEFT JOIN A ON A.K = B.K WHERE B.Z = 1";
        // The AND inside BETWEEN belongs to BETWEEN, so WHERE is not split there when the (+)
        // condition is pulled out.
        QTest::newRow("outer join with BETWEEN kept whole")
            << "select a.x from a, b where b.d between 1 and 2 and b.k (+) = a.k"
            << "SELECT A.X AS X FROM A LEFT JOIN B ON B.K = A.K WHERE B.D BETWEEN 1 AND 2";
        // A sub-query is rewritten on its own, leaving the outer query's WHERE in place.
        QTest::newRow("outer join in a sub-query")
            << "select * from (select a.x from a, b where b.k (+) = a.k) q where q.x > 0"
            << "SELECT * FROM (SELECT A.X AS X FROM A LEFT JOIN B ON B.K = A.K) Q WHERE Q.X > 0";
        QTest::newRow("line comment before an operand of ||") << "select a || -- fim\n b from t"
                                                              << "SELECT ORA_CONCAT(A, -- fim\n B) FROM T";
        QTest::newRow("line comment before ||") << "select a -- fim\n|| b, c from t"
                                                << "SELECT ORA_CONCAT(A, -- fim\n B), C FROM T";
        // A line comment ended by a carriage return is written back ending in a newline, so the
        // text after it is not pulled into the comment when moved.
        QTest::newRow("line comment ended by a carriage return") << "select a || -- fim\r b from t"
                                                                 << "SELECT ORA_CONCAT(A, -- fim\n B) FROM T";
        QTest::newRow("line comment before (+)")
            << "select a.x from a, b where b.k -- fim\n(+) = a.k and a.x > 1"
            << "SELECT A.X AS X FROM A LEFT JOIN B ON B.K -- fim\n = A.K WHERE A.X > 1";
        // A line comment that ends a moved condition goes away with it, as the expected text
        // shows.
        QTest::newRow("line comment ending a moved condition")
            << "select a.x from a, b where b.k (+) = a.k -- fim\nand a.x > 1"
            << "SELECT A.X AS X FROM A LEFT JOIN B ON B.K = A.K WHERE A.X > 1";
        // Comments between the parentheses and the plus still form one (+) mark and disappear with
        // it.
        QTest::newRow("comments inside the (+) mark")
            << "select a.x from a, b where b.k (/* opcional */ + -- b\n) = a.k"
            << "SELECT A.X AS X FROM A LEFT JOIN B ON B.K = A.K";
        // ^= becomes <>, with or without surrounding blanks.
        QTest::newRow("^= is not equal") << "select a from t where a ^= 1 and b^=c"
                                         << "SELECT A FROM T WHERE A <> 1 AND B<>C";
        // In UPDATE, DELETE and INSERT a table alias gains AS, the form SQLite's statements take;
        // without an alias nothing is added.
        QTest::newRow("UPDATE with an alias")
            << "UPDATE qorta_mat.transferencia t SET situacao = 'C' WHERE t.id_transferencia = :id"
            << "UPDATE QORTA_MAT.TRANSFERENCIA AS T SET SITUACAO = 'C' WHERE T.ID_TRANSFERENCIA = :ID";
        QTest::newRow("DELETE with an alias, without FROM")
            << "delete qorta_mat.transferencia t where t.situacao = 'C'"
            << "DELETE FROM QORTA_MAT.TRANSFERENCIA AS T WHERE T.SITUACAO = 'C'";
        QTest::newRow("DELETE with a quoted alias after a comment") << "delete from t /* alvo */ \"Alvo\""
                                                                    << "DELETE FROM T /* alvo */ AS \"Alvo\"";
        QTest::newRow("INSERT with an alias") << "insert into qorta_mat.t x (a) values (1)"
                                              << "INSERT INTO QORTA_MAT.T AS X (A) VALUES (1)";
        QTest::newRow("DML without an alias") << "update t set a = 1 returning a into :a"
                                              << "UPDATE T SET A = 1 RETURNING A INTO :A";
        // Characters that SQLite gives meaning to pass through untouched inside literals, quoted
        // names and comments.
        QTest::newRow("SQLite's quotes inside literals, quoted names and comments")
            << "select '`a` [b] ? $c #d', \"e[f]?\" from t /* `g` [h] */ -- ? $i\n"
            << "SELECT '`a` [b] ? $c #d', \"e[f]?\" FROM T /* `g` [h] */ -- ? $i";
        // Names containing # are quoted for SQLite, while $ stays bare; the table t#1 becomes
        // "T#1".
        QTest::newRow("names with $ and #") << "select a$b, t.c#d from t#1 t"
                                            << "SELECT A$B, T.\"C#D\" AS \"C#D\" FROM \"T#1\" T";
        // Only CLAUSULA_IN under QORTA, written bare or quoted in upper case, is redirected to
        // TEMP, including in a qualified column.
        QTest::newRow("global temporary table")
            << "select chave from qorta.clausula_in where qorta.clausula_in.chave = 0"
            << "SELECT CHAVE FROM TEMP.CLAUSULA_IN WHERE TEMP.CLAUSULA_IN.CHAVE = 0";
        QTest::newRow("global temporary table quoted")
            << "insert into \"QORTA\".\"CLAUSULA_IN\" (chave) values (1)"
            << "INSERT INTO TEMP.\"CLAUSULA_IN\" (CHAVE) VALUES (1)";
        // Other QORTA tables stay, and "qorta" quoted in lower case is a different name, so its
        // CLAUSULA_IN stays too.
        QTest::newRow("other tables of its schema")
            << "select comprA_grade from qorta.config_qorta, \"qorta\".clausula_in"
            << "SELECT COMPRA_GRADE FROM QORTA.CONFIG_QORTA, \"qorta\".CLAUSULA_IN";
        // Through a link the table is remote, so it takes the link alias rather than TEMP.
        QTest::newRow("global temporary table of a link") << "select chave from qorta.clausula_in@filial"
                                                          << "SELECT CHAVE FROM LNK_FILIAL_QORTA.CLAUSULA_IN";
    }

    // Only the sql member is compared here; kinds, parameters and links have their own tests.
    void translatesStatements()
    {
        QFETCH(QString, oracle);
        QFETCH(QString, sqlite);
        QCOMPARE(m_translator.translate(oracle).sql, sqlite);
    }

    // Leading comments and an opening parenthesis are skipped before the first word picks the
    // kind. WITH counts as a query and COMMIT WORK as a commit.
    void recognisesKinds_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<Translation::Kind>("kind");
        QTest::newRow("select") << " /* x */ select 1 from dual" << Translation::Kind::Query;
        QTest::newRow("with") << "with q as (select 1 x from dual) select x from q"
                              << Translation::Kind::Query;
        QTest::newRow("parenthesised select") << "(select 1 from dual)" << Translation::Kind::Query;
        QTest::newRow("insert") << "insert into t (a) values (1)" << Translation::Kind::Dml;
        QTest::newRow("update") << "update t set a = 1" << Translation::Kind::Dml;
        QTest::newRow("delete") << "delete t" << Translation::Kind::Dml;
        QTest::newRow("block") << "BEGIN NULL; END;" << Translation::Kind::Block;
        QTest::newRow("set role") << "SET ROLE QORTA_USER IDENTIFIED BY X1" << Translation::Kind::SetRole;
        QTest::newRow("commit") << "commit" << Translation::Kind::Commit;
        QTest::newRow("commit work") << "COMMIT WORK" << Translation::Kind::Commit;
        QTest::newRow("rollback") << " rollback  " << Translation::Kind::Rollback;
    }

    void recognisesKinds()
    {
        QFETCH(QString, oracle);
        QFETCH(Translation::Kind, kind);
        QCOMPARE(m_translator.translate(oracle).kind, kind);
    }

    // Parameter names are upper-cased, and :empresa and :Empresa count once, at their first place.
    // A numbered :1 keeps its number, and ':literal' or a name inside a comment is not a
    // parameter.
    void listsParametersInFirstUseOrder()
    {
        const Translation t =
            m_translator.translate(QStringLiteral("SELECT :empresa, :1 FROM T WHERE A = :Empresa AND B = "
                                                  "':literal' /* :comment */ AND C = :other_1"));
        QCOMPARE(t.sql, QStringLiteral(
                            "SELECT :EMPRESA, :1 FROM T WHERE A = :EMPRESA AND B = ':literal' /* :comment */ "
                            "AND C = :OTHER_1"));
        QCOMPARE(t.parameters,
                 QStringList({QStringLiteral("EMPRESA"), QStringLiteral("1"), QStringLiteral("OTHER_1")}));
    }

    // Links are upper-cased and listed once each, in order of first appearance and whatever their
    // case. Each remote table takes the alias of its own link and schema.
    void listsLinks()
    {
        const Translation t = m_translator.translate(QStringLiteral(
            "select a.x from qorta_mat.nota_entrada@master.world a, qorta_fis.empresa@MASTER.WORLD e, "
            "qorta_mat.fornecedor@Filial f"));
        QCOMPARE(t.links, QStringList({QStringLiteral("MASTER.WORLD"), QStringLiteral("FILIAL")}));
        QCOMPARE(t.sql,
                 QStringLiteral("SELECT A.X AS X FROM LNK_MASTER_WORLD_QORTA_MAT.NOTA_ENTRADA A, "
                                "LNK_MASTER_WORLD_QORTA_FIS.EMPRESA E, LNK_FILIAL_QORTA_MAT.FORNECEDOR F"));
        // linkSchemaAlias upper-cases both parts and turns '-' and '.' into '_': db-2.world with
        // qorta_mat gives LNK_DB_2_WORLD_QORTA_MAT.
        QCOMPARE(Translator::linkSchemaAlias(QStringLiteral("db-2.world"), QStringLiteral("qorta_mat")),
                 QStringLiteral("LNK_DB_2_WORLD_QORTA_MAT"));
    }

    // Each row pairs a statement with a text the TranslationError message must contain. The rows
    // cover Oracle constructs with no translation, routines the catalog lacks or calls it rejects,
    // and (+) placements the join rewrite does not take.
    void refusesWhatItCannotTranslate_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("construct");
        // Hierarchical queries, ROWNUM, FOR UPDATE and MERGE have no translation.
        QTest::newRow("connect by") << "select a from t connect by prior a = b"
                                    << "CONNECT BY";
        QTest::newRow("start with") << "select a from t start with a = 1 connect by a = b"
                                    << "START WITH";
        QTest::newRow("prior") << "select prior a from t"
                               << "PRIOR";
        QTest::newRow("rownum") << "select a from t where rownum < 2"
                                << "ROWNUM";
        QTest::newRow("for update") << "select a from t for update"
                                    << "FOR UPDATE";
        QTest::newRow("merge") << "merge into t using u on (t.a = u.a) when matched then update set b = 1"
                               << "MERGE";
        // Routine names are checked against the catalog and reported upper-cased with their full
        // path. A function with the wrong argument count and a procedure inside an expression are
        // refused.
        QTest::newRow("unknown routine") << "select qorta.pkg_x.nao_existe(1) from dual"
                                         << "unknown routine QORTA.PKG_X.NAO_EXISTE";
        QTest::newRow("argument count") << "select qorta_mat.custo_medio(1, 2) from dual"
                                        << "wrong number of arguments (2) in call to QORTA_MAT.CUSTO_MEDIO";
        QTest::newRow("argument count without parentheses") << "select qorta.pkg_erro.mensagem_erro from dual"
                                                            << "wrong number of arguments (0)";
        QTest::newRow("procedure in an expression") << "select qorta.pkg_qorta.set_empresa(1) from dual"
                                                    << "procedure QORTA.PKG_QORTA.SET_EMPRESA";
        // (+) is refused under OR, between two tables, on an unqualified column, on a table not in
        // FROM, in a select list, inside parentheses, in an UPDATE, and next to an ANSI JOIN.
        QTest::newRow("outer join inside OR") << "select a.x from a, b where a.x = b.x (+) or a.y = 1"
                                              << "outer join (+) inside OR";
        QTest::newRow("outer join on two tables") << "select a.x from a, b, c where b.x (+) = c.x (+)"
                                                  << "outer join (+) on two tables";
        QTest::newRow("outer join unqualified") << "select x from a, b where y (+) = a.x"
                                                << "outer join (+) on an unqualified";
        QTest::newRow("outer join outside FROM") << "select a.x from a where z.x (+) = a.x"
                                                 << "outer join (+) on Z";
        QTest::newRow("outer join in the select list") << "select a.x (+) from a, b"
                                                       << "outer join (+)";
        QTest::newRow("outer join in parentheses") << "select a.x from a, b where (a.x = b.x (+))"
                                                   << "outer join (+)";
        QTest::newRow("outer join in an update") << "update a set x = 1 where a.x (+) = 1"
                                                 << "outer join (+)";
        QTest::newRow("outer join with ANSI join")
            << "select a.x from a join c on c.k = a.k, b where d.x (+) = a.x"
            << "outer join (+) mixed with JOIN";
        // A second statement after a semicolon is refused.
        QTest::newRow("two statements") << "select a from t; select b from u"
                                        << "more than one statement";
        QTest::newRow("|| first") << "select || a from t"
                                  << "operator || without a left operand";
        QTest::newRow("case without end") << "select case when a = 1 then b from t"
                                          << "CASE without END";
        QTest::newRow("link without schema") << "select x from nota@MASTER"
                                             << "database link @MASTER";
        QTest::newRow("other statement") << "grant select on t to u"
                                         << "GRANT statement";
        // A statement holding only a comment counts as empty.
        QTest::newRow("empty") << "  /* nada */ "
                               << "empty statement";
        QTest::newRow("other SET") << "set transaction read only"
                                   << "SET TRANSACTION";
    }

    // If translate returns, QFAIL reports the produced SQL. A refusal must carry code 900 and
    // mention its construct.
    void refusesWhatItCannotTranslate()
    {
        QFETCH(QString, oracle);
        QFETCH(QString, construct);
        try {
            const Translation t = m_translator.translate(oracle);
            QFAIL(qPrintable(QStringLiteral("translated to: ") + t.sql));
        } catch (const TranslationError& e) {
            QVERIFY2(e.message().contains(construct), qPrintable(e.message()));
            QCOMPARE(e.code(), 900);
        }
    }

    // The full list statement must come out character for character as listTranslated.
    void translatesTheTransferList() { QCOMPARE(m_translator.translate(listStatement).sql, listTranslated); }

    // The list statement alone and inside the two wrappers the list screen adds for filtering and
    // for sorting by title. Each version must keep transfers that have no invoice.
    void transferListKeepsTransfersWithoutInvoice_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("alone") << listStatement;
        QTest::newRow("wrapped by the filter")
            << QStringLiteral("SELECT * FROM ( ") + listStatement +
                   QStringLiteral(") X where ( \"CODIGO_ALMOXARIFADO\" > 0)/* Clausula ORDER BY */ order by "
                                  "\"DATA\" desc");
        QTest::newRow("wrapped by a title sort")
            << QStringLiteral("SELECT * FROM (") + listStatement +
                   QStringLiteral(") X\n/* Clausula ORDER BY */\nORDER BY \"DATA\" DESC /* ORDER DESC */");
    }

    // Transfer 2, dated 5 March, precedes transfer 1, dated 1 March. It goes from warehouse 2
    // (Filial) to warehouse 1 (Central) and has no invoice, so column 11 is NULL and NVL puts 'X'
    // in column 14. Transfer 1 carries invoice 10, whose situation is G.
    void transferListKeepsTransfersWithoutInvoice()
    {
        QFETCH(QString, statement);
        Session session;
        MemoryDb db(&session);
        seedTransfers(db);
        QStringList columns;
        const QStringList rows = db.rows(m_translator.translate(statement).sql, &columns);
        // Columns follow select order, each named by its alias or by the AS the translator added.
        // The wrappers' quoted "DATA" and "CODIGO_ALMOXARIFADO" refer to these names.
        QCOMPARE(columns.size(), 16);
        QCOMPARE(columns.at(0), QStringLiteral("ID_TRANSFERENCIA"));
        QCOMPARE(columns.at(6), QStringLiteral("NOME_ALMOXARIFADO_DESTINO"));
        QCOMPARE(columns.at(14), QStringLiteral("SITUACAO_NOTA_SAIDA"));
        // Newest first; the cancelled transfer is not among the ticked status codes.
        QCOMPARE(rows.size(), 2);
        const QStringList withoutInvoice = rows.at(0).split(u'|');
        const QStringList withInvoice = rows.at(1).split(u'|');
        QCOMPARE(withoutInvoice.at(0), QStringLiteral("2"));
        QCOMPARE(withoutInvoice.at(2), QStringLiteral("Filial"));
        QCOMPARE(withoutInvoice.at(6), QStringLiteral("Central"));
        QCOMPARE(withoutInvoice.at(11), QStringLiteral("<null>"));
        QCOMPARE(withoutInvoice.at(14), QStringLiteral("X"));
        QCOMPARE(withInvoice.at(0), QStringLiteral("1"));
        QCOMPARE(withInvoice.at(11), QStringLiteral("10"));
        QCOMPARE(withInvoice.at(14), QStringLiteral("G"));
    }

    // || treats NULL as empty text and gives NULL only when every operand is empty. Numbers are
    // written with no leading zero, so 1, 2 and 0.5 give "12.5" and not "120.5".
    void concatenationTreatsNullAsEmptyText_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text and NULL") << "select 'a' || NULL from dual"
                                       << "a";
        QTest::newRow("empty literal inside") << "select 'a' || '' || 'b' from dual"
                                              << "ab";
        QTest::newRow("all empty is NULL") << "select '' || '' from dual"
                                           << "<null>";
        // The last two rows check that || is found with no blank after SELECT or WHERE.
        QTest::newRow("numbers") << "select 1 || 2 || 0.5 from dual"
                                 << "12.5";
        QTest::newRow("column and pseudo-column") << "select dummy || '-' || user from dual"
                                                  << "X-QORTA";
        QTest::newRow("no blank after SELECT") << "select'a'||'b' from dual"
                                               << "ab";
        QTest::newRow("no blank after WHERE") << "select dummy from dual where'a'||'b'='ab'"
                                              << "X";
    }

    void concatenationTreatsNullAsEmptyText()
    {
        QFETCH(QString, oracle);
        QFETCH(QString, expected);
        // The session's user is set so that USER resolves to it through ORA_USER; with DUAL's 'X'
        // this gives "X-QORTA".
        Session session;
        session.user = QStringLiteral("QORTA");
        MemoryDb db(&session);
        QCOMPARE(db.rows(m_translator.translate(oracle).sql), QStringList{expected});
    }

    // A comment changes nothing of what a statement returns, wherever the translator moves it.
    void commentsChangeNoResult_data()
    {
        // Each commented statement has a plain twin. The comments sit where the translator moves
        // or rewrites text: a (+) condition pulled into ON, a || chain, a comment ended by a
        // carriage return, and one between an UPDATE's table and its alias.
        QTest::addColumn<QString>("commented");
        QTest::addColumn<QString>("plain");
        QTest::newRow("line comment inside an outer join condition")
            << "select a.x, b.y from qorta.a, qorta.b where b.k -- (+) marca a tabela opcional\n(+) = a.x\n"
               "order by a.x"
            << "select a.x, b.y from qorta.a, qorta.b where b.k (+) = a.x order by a.x";
        QTest::newRow("line comments around ||")
            << "select 'a' -- um\n|| -- dois\n'b' || a.x r\n, 'c' from qorta.a where a.x = 1"
            << "select 'a' || 'b' || a.x r, 'c' from qorta.a where a.x = 1";
        QTest::newRow("line comment ended by a carriage return")
            << "select a.x from qorta.a where a.x = 1 || -- um\r'' or a.x = 2 order by a.x"
            << "select a.x from qorta.a where a.x = 1 || '' or a.x = 2 order by a.x";
        QTest::newRow("comments in an aliased update")
            << "update qorta.b -- alvo\nalvo set y = y || -- fim\n'!' where alvo.k = 1"
            << "update qorta.b alvo set y = y || '!' where alvo.k = 1";
    }

    // Both versions run on identical fresh data. An UPDATE is judged by the table it leaves and a
    // query by its rows. The final non-empty check keeps two equally empty results from passing.
    void commentsChangeNoResult()
    {
        QFETCH(QString, commented);
        QFETCH(QString, plain);
        QStringList results;
        for (const QString& oracle : {commented, plain}) {
            Session session;
            MemoryDb db(&session);
            db.run({QStringLiteral("CREATE TABLE QORTA.A (X INTEGER)"),
                    QStringLiteral("CREATE TABLE QORTA.B (K INTEGER, Y TEXT)"),
                    QStringLiteral("INSERT INTO QORTA.A VALUES (1), (2)"),
                    QStringLiteral("INSERT INTO QORTA.B VALUES (1, 'um')")});
            const QString sql = m_translator.translate(oracle).sql;
            if (sql.startsWith(QStringLiteral("UPDATE"))) {
                db.run({sql});
                results << db.rows(QStringLiteral("SELECT K, Y FROM QORTA.B")).join(u';');
            } else {
                results << db.rows(sql).join(u';');
            }
        }
        QCOMPARE(results.at(0), results.at(1));
        QVERIFY(!results.at(0).isEmpty());
    }

    // Names in `...` or [...] and parameters written ?, $name or #name are SQLite's, not Oracle's.
    void refusesCharactersOracleRefuses_data()
    {
        // Every row must fail with 911 and exactly "ORA-00911: invalid character". In the rows
        // where one character hides another, the quote inside backquotes and the -- inside
        // brackets must not start a literal or a comment.
        QTest::addColumn<QString>("oracle");
        QTest::newRow("backquoted name") << "select `a` from t";
        QTest::newRow("backquote hiding ||") << "select `'` || 'x' from t";
        QTest::newRow("bracketed name") << "select [a b] from t";
        QTest::newRow("bracket hiding a comment") << "select a from t where [--] = 1";
        QTest::newRow("closing bracket") << "select a] from t";
        QTest::newRow("question mark") << "select a from t where b = ?";
        QTest::newRow("numbered question mark") << "select a from t where b = ?1";
        QTest::newRow("dollar parameter") << "select $a from dual";
        QTest::newRow("hash parameter") << "select a from t where b = #c";
        QTest::newRow("in a block") << "BEGIN DELETE t WHERE a = ?; END;";
    }

    void refusesCharactersOracleRefuses()
    {
        QFETCH(QString, oracle);
        try {
            const Translation t = m_translator.translate(oracle);
            QFAIL(qPrintable(QStringLiteral("translated to: ") + t.sql));
        } catch (const OracleError& e) {
            QCOMPARE(e.code(), 911);
            QCOMPARE(e.message(), QStringLiteral("ORA-00911: invalid character"));
        }
    }

    // The session's own IN-list: a copy of the declared table, its conversion trigger included,
    // that another connection to the same files does not see.
    void globalTemporaryTableIsTheConnectionsOwn()
    {
        // The two MemoryDb share one Session but are separate SQLite connections. Each swaps its
        // in-memory QORTA for the same file, bound as ?1. The file receives the declared table,
        // index, trigger and QORTA_SESSION, and only then does each connection make its session
        // copies.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("qorta.db"));
        Session session;
        MemoryDb first(&session);
        MemoryDb second(&session);
        for (MemoryDb* db : {&first, &second}) {
            db->run({QStringLiteral("DETACH DATABASE QORTA")});
            execute(db->handle(), QStringLiteral("ATTACH DATABASE ?1 AS QORTA"), {file});
        }
        first.run(
            {QStringLiteral(
                 "CREATE TABLE QORTA.CLAUSULA_IN (CHAVE INTEGER NOT NULL, DATA TEXT, CARACTER TEXT)"),
             QStringLiteral("CREATE INDEX QORTA.IX_CHAVE ON CLAUSULA_IN (CHAVE)"),
             QStringLiteral("CREATE TRIGGER QORTA.TR_DATA AFTER INSERT ON CLAUSULA_IN WHEN NEW.DATA = 'hoje' "
                            "BEGIN UPDATE CLAUSULA_IN SET DATA = 'convertida' WHERE rowid = NEW.rowid; END"),
             QStringLiteral("CREATE TABLE QORTA.QORTA_SESSION (NAME TEXT, C_VALUE TEXT, N_VALUE REAL)")});
        for (MemoryDb* db : {&first, &second})
            Translator::createSessionTables(db->handle());
        const auto run = [this](MemoryDb& db, const char* oracle) {
            db.run({m_translator.translate(QString::fromLatin1(oracle)).sql});
        };
        run(first, "INSERT INTO QORTA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (0, 'P')");
        // A DATA of 'hoje' fires the copied trigger, so reading back 'convertida' shows that the
        // trigger came along with the table.
        run(first, "INSERT INTO QORTA.CLAUSULA_IN (CHAVE, DATA) VALUES (1, 'hoje')");
        run(second, "INSERT INTO QORTA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (0, 'E')");
        const QString read = m_translator
                                 .translate(QStringLiteral(
                                     "SELECT CHAVE, DATA, CARACTER FROM QORTA.CLAUSULA_IN ORDER BY CHAVE"))
                                 .sql;
        // Each connection reads only its own rows through the translated SELECT.
        QCOMPARE(first.rows(read), QStringList({"0|<null>|P", "1|convertida|<null>"}));
        QCOMPARE(second.rows(read), QStringList({"0|<null>|E"}));
        // This SELECT is not translated, so it reads the file's table, which stayed empty.
        // temp.sqlite_master then lists the four copied objects.
        QCOMPARE(first.rows(QStringLiteral("SELECT COUNT(*) FROM QORTA.CLAUSULA_IN")), QStringList{"0"});
        QCOMPARE(first.rows(QStringLiteral("SELECT name FROM temp.sqlite_master ORDER BY name")),
                 QStringList({"CLAUSULA_IN", "IX_CHAVE", "QORTA_SESSION", "TR_DATA"}));
    }

    // A procedure call becomes a step whose arguments are a SELECT list, translated like any
    // expression, with "()" when there are none. A statement becomes an SQL step, and COMMIT,
    // ROLLBACK (WORK dropped) and NULL stay as written. IF SQL%NOTFOUND and IF SQL%ROWCOUNT = 0
    // become an IfNoRows step that holds its body. Comments outside BEGIN...END are dropped.
    void translatesBlocks_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("steps");
        QTest::newRow("company") << "BEGIN QORTA.PKG_QORTA.SET_EMPRESA(:empresa); END;"
                                 << "CALL QORTA.PKG_QORTA.SET_EMPRESA(SELECT :EMPRESA)";
        QTest::newRow("language settings") << "BEGIN QORTA.SET_NLS_PARAMETERS; END;"
                                           << "CALL QORTA.SET_NLS_PARAMETERS()";
        QTest::newRow("joined without separators")
            << "BEGIN  QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"
            << "CALL QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA()";
        QTest::newRow("procedure and delete")
            << "BEGIN  QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
               "DELETE QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"
            << "CALL QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA(); "
               "SQL[DELETE FROM QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO]";
        QTest::newRow("item generation")
            << "BEGIN\n  QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA(:CODIGO_ALMOXARIFADO, "
               ":ID_TRANSFERENCIA);\n"
               "  COMMIT; \nEND;"
            << "CALL QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA(SELECT :CODIGO_ALMOXARIFADO, "
               ":ID_TRANSFERENCIA); COMMIT";
        QTest::newRow("invoice deletion")
            << " BEGIN    \n   QORTA_MAT.PKG_TRANSFERENCIA.EXCLUI_NOTA_SAIDA(:P_ID_TRANSFERENCIA ); \n "
               "COMMIT; \n END;     "
            << "CALL QORTA_MAT.PKG_TRANSFERENCIA.EXCLUI_NOTA_SAIDA(SELECT :P_ID_TRANSFERENCIA); COMMIT";
        QTest::newRow("invoice check without commit")
            << "BEGIN\n   QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA(:P_ID_TRANSFERENCIA ); "
               "\nEND;"
            << "CALL QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA(SELECT :P_ID_TRANSFERENCIA)";
        QTest::newRow("size row, NOTFOUND")
            << "BEGIN\n  UPDATE QORTA_MAT.ITEM_TRANSFERENCIA_GRADE SET QUANTIDADE = :QUANTIDADE,\n"
               "         QUANTIDADE_ETIQUETA = NVL(:QUANTIDADE_ETIQUETA, 0)\n"
               "   WHERE ID_ITEM_TRANSFERENCIA = :ID_ITEM_TRANSFERENCIA AND SEQUENCIAL_PRODUTO = "
               ":SEQUENCIAL_PRODUTO;\n"
               "  IF SQL%NOTFOUND THEN\n"
               "    INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA_GRADE (ID_ITEM_TRANSFERENCIA_GRADE, "
               "QUANTIDADE)\n"
               "    VALUES (QORTA_MAT.SQ_ITEM_TRANSFERENCIA_GRADE.NEXTVAL, :QUANTIDADE);\n"
               "  END IF;\nEND;"
            << "SQL[UPDATE QORTA_MAT.ITEM_TRANSFERENCIA_GRADE SET QUANTIDADE = :QUANTIDADE,\n"
               "         QUANTIDADE_ETIQUETA = NVL(:QUANTIDADE_ETIQUETA, 0)\n"
               "   WHERE ID_ITEM_TRANSFERENCIA = :ID_ITEM_TRANSFERENCIA AND SEQUENCIAL_PRODUTO = "
               ":SEQUENCIAL_PRODUTO]; "
               "IF{SQL[INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA_GRADE (ID_ITEM_TRANSFERENCIA_GRADE, "
               "QUANTIDADE)\n"
               "    VALUES (ORA_NEXTVAL('QORTA_MAT.SQ_ITEM_TRANSFERENCIA_GRADE'), :QUANTIDADE)]}";
        QTest::newRow("size row, ROWCOUNT")
            << "begin update t set a = 1; if sql%rowcount = 0 then insert into t (a) values (1); commit; end "
               "if; end;"
            << "SQL[UPDATE T SET A = 1]; IF{SQL[INSERT INTO T (A) VALUES (1)]; COMMIT}";
        QTest::newRow("rollback, null, comments") << "-- desfaz\nBEGIN NULL; ROLLBACK WORK; END; -- fim\n"
                                                  << "NULL; ROLLBACK";
        // Arguments are translated as expressions: the function without parentheses gains "()", ||
        // becomes ORA_CONCAT and '' becomes NULL.
        QTest::newRow("argument expressions")
            << "BEGIN QORTA.PKG_QORTA.SET_EMPRESA(NVL(:empresa, qorta.pkg_qorta.get_empresa) || ''); END;"
            << "CALL QORTA.PKG_QORTA.SET_EMPRESA(SELECT ORA_CONCAT(NVL(:EMPRESA, "
               "QORTA__PKG_QORTA__GET_EMPRESA()), NULL))";
    }

    void translatesBlocks()
    {
        QFETCH(QString, oracle);
        QFETCH(QString, steps);
        const Translation t = m_translator.translate(oracle);
        QCOMPARE(t.kind, Translation::Kind::Block);
        QCOMPARE(describe(t.steps), steps);
    }

    // Parameters are gathered across every step of the block, upper-cased and listed once, so
    // :empresa and :EMPRESA give one entry at their first place.
    void listsBlockParameters()
    {
        const Translation t = m_translator.translate(
            QStringLiteral("BEGIN QORTA.PKG_QORTA.SET_EMPRESA(:empresa); DELETE qorta_mat.x@filial WHERE a = "
                           ":Outro AND b = :EMPRESA; END;"));
        QCOMPARE(t.parameters, QStringList({QStringLiteral("EMPRESA"), QStringLiteral("OUTRO")}));
    }

    // Only the message text is checked for these refusals.
    void refusesOtherBlocks_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("construct");
        QTest::newRow("declare") << "DECLARE x NUMBER; BEGIN NULL; END;"
                                 << "DECLARE";
        QTest::newRow("assignment") << "BEGIN x := 1; END;"
                                    << "assignment";
        QTest::newRow("select into") << "BEGIN SELECT a INTO x FROM t; END;"
                                     << "SELECT INTO";
        QTest::newRow("loop") << "BEGIN FOR r IN (SELECT 1 FROM dual) LOOP NULL; END LOOP; END;"
                              << "FOR loop";
        QTest::newRow("exception") << "BEGIN NULL; EXCEPTION WHEN OTHERS THEN NULL; END;"
                                   << "EXCEPTION";
        QTest::newRow("nested") << "BEGIN BEGIN NULL; END; END;"
                                << "nested block";
        QTest::newRow("unknown procedure") << "BEGIN QORTA.PKG_X.FAZ(1); END;"
                                           << "unknown routine QORTA.PKG_X.FAZ";
        QTest::newRow("function as procedure") << "BEGIN QORTA.PKG_QORTA.GET_EMPRESA; END;"
                                               << "function QORTA.PKG_QORTA.GET_EMPRESA";
        QTest::newRow("argument count") << "BEGIN QORTA.PKG_QORTA.SET_EMPRESA; END;"
                                        << "wrong number of arguments (0)";
        QTest::newRow("named argument") << "BEGIN QORTA.PKG_QORTA.SET_EMPRESA(p => 1); END;"
                                        << "named argument";
        QTest::newRow("other IF") << "BEGIN IF x = 1 THEN NULL; END IF; END;"
                                  << "IF condition";
        QTest::newRow("ELSE")
            << "BEGIN update t set a = 1; IF SQL%NOTFOUND THEN NULL; ELSE NULL; END IF; END;"
            << "ELSE";
        // A statement inside a block is checked like a standalone one, so ROWNUM is refused there
        // too.
        QTest::newRow("bad statement inside") << "BEGIN DELETE t WHERE rownum = 1; END;"
                                              << "ROWNUM";
    }

    void refusesOtherBlocks()
    {
        QFETCH(QString, oracle);
        QFETCH(QString, construct);
        try {
            m_translator.translate(oracle);
            QFAIL("translated");
        } catch (const TranslationError& e) {
            QVERIFY2(e.message().contains(construct), qPrintable(e.message()));
        }
    }

    // What Oracle refuses for its syntax, refused with Oracle's own error: the statements that
    // the Oracle grammar checker's table refuses, and the shapes of SQLite and of scripts.
    void refusesWhatOracleRefuses_data()
    {
        // Each row is named by its own statement text.
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<int>("code");
        // Each pair is a statement and the code the test expects. A trailing semicolon after a
        // plain statement gives 911. A block without its closing "END;", or followed by a "/"
        // line, gives 6550. Unterminated literals, quoted names and comments each have their own
        // code.
        const QList<std::pair<const char*, int>> cases = {
            {"SELECT * FROM T LIMIT 5", 933},
            {"SELECT * FROM T WHERE NOME ILIKE 'a%'", 920},
            {"SELECT 1", 923},
            {"SELECT SYSDATE", 923},
            {"SELECT A FROM T WHERE X == 1", 936},
            {"SELECT NVL(A, 0 FROM T", 907},
            {"select (a from t", 907},
            {"DELETE qorta_mat.t WHERE", 936},
            {"BEGIN pkg.proc(:a) END;", 6550},
            {"INSERT OR REPLACE INTO T (A) VALUES (1)", 925},
            {"REPLACE INTO T (A) VALUES (1)", 900},
            {"SELECT A FROM T;", 911},
            {"select 1 from dual ;  ", 911},
            {"SELECT A FROM T LIMIT 5;", 911},
            {"COMMIT WORK;", 911},
            {" rollback ; ", 911},
            {"BEGIN pkg.proc(:a); END", 6550},
            {"BEGIN pkg.proc(:a); END;\n/", 6550},
            {"-- desfaz\nBEGIN NULL; ROLLBACK WORK; END;\n/\n", 6550},
            {"BEGIN NULL;", 6550},
            {"BEGIN NULL; END; SELECT 1 FROM DUAL", 6550},
            {"BEGIN END;", 6550},
            {"BEGIN", 6550},
            {"SELECT A FROM T\n/", 933},
            {"SET ECHO ON", 922},
            {"SET", 922},
            {"SELECT A FROM T WHERE ID = ?", 911},
            {"SELECT A AS \"x\" FROM T AS U", 933},
            {"SELECT TOP 5 * FROM T", 923},
            {"UPDATE T SET A = 1 FROM U WHERE T.ID = U.ID", 933},
            {"DELETE FROM T USING U WHERE T.ID = U.ID", 933},
            {"INSERT INTO T (A) VALUES (1), (2)", 933},
            {"INSERT INTO T (A) VALUES (1) RETURNING ID", 925},
            {"SELECT `A` FROM T", 911},
            {"SELECT A::INT FROM T", 911},
            {"SELECT A FROM T WHERE X IS TRUE", 908},
            {"SELECT 'abc FROM DUAL", 1756},
            {"select q'[abc' from dual", 1756},
            {"select \"abc from dual", 1740},
            {"select a /* x from dual", 1742},
            {"SELECT A, FROM T", 936},
            {"select a || from t", 936},
            {"SELECT * FROM T WHERE A IN ()", 936},
            {"SELECT a FROM :t", 903},
            {"SELECT date FROM t", 936},
            {"CREATE TABLE IF NOT EXISTS T (A NUMBER)", 922},
            {"SET ROLE QORTA_USER IDENTIFIED BY 7KQPZ2M9XW4RT8LB3NF6HD1YC5VJ0", 988},
            {"set role QORTA_USER identified by 9K2M7Q;", 988},
            {"SET ROLE QORTA_USER IDENTIFIED BY Ab12CD34 ;", 911},
            {"SET ROLE QORTA_USER IDENTIFIED BY \"Ab12CD34\"\n/", 933},
            {"SELECT * FROM ( SELECT A FROM T ) X where ( \"D\" BETWEEN  AND ) and 1 = 0", 936},
            {" ORDER BY DATA DESC", 900},
            {"-- a comment and nothing else", 900},
            {"QORTA.PKG_QORTA.SET_EMPRESA(:empresa)", 900},
            {"CALL QORTA.PKG.PROC", 6576},
            {"EXEC QORTA.PKG.PROC(:a)", 900},
            {"SELECT a FROM table", 903},
            {"SELECT * FROM x.session", 903},
            {"SELECT a number FROM t", 923},
            {"SELECT a AS number FROM t", 923},
            {"SELECT a FROM t WHERE b = :date", 1745},
        };
        for (const auto& [oracle, code] : cases)
            QTest::newRow(oracle) << QString::fromUtf8(oracle) << code;
    }

    // The code must match, and the message must begin with ORA- and the code padded to five
    // digits: 911 gives "ORA-00911: " and 6550 gives "ORA-06550: ".
    void refusesWhatOracleRefuses()
    {
        QFETCH(QString, oracle);
        QFETCH(int, code);
        try {
            const Translation t = m_translator.translate(oracle);
            QFAIL(qPrintable(QStringLiteral("translated to: ") + t.sql));
        } catch (const OracleError& e) {
            QVERIFY2(e.code() == code, qPrintable(e.message()));
            QVERIFY(e.message().startsWith(QStringLiteral("ORA-%1: ").arg(code, 5, 10, QLatin1Char('0'))));
        }
    }

    // What Oracle takes is never refused for its syntax: it translates, or the stand-in says it
    // cannot run the construct (ORA-00900).
    void acceptsWhatOracleAccepts_data()
    {
        // Some of these rows, such as ROWNUM, FOR UPDATE and CONNECT BY, are refused elsewhere as
        // untranslatable. Here a TranslationError with code 900 still passes; only an OracleError
        // fails.
        QTest::addColumn<QString>("oracle");
        for (const char* oracle : {
                 "SELECT /*PRG# 2091*/ T.ID_TRANSFERENCIA, T.DATA FROM QORTA_MAT.TRANSFERENCIA T WHERE "
                 "T.ID_TRANSFERENCIA = :ID",
                 "select /*+ INDEX(t ix_t) */ t.a from t",
                 "SELECT NVL(A, 0) N, DECODE(S, 'G', 'Gerada', 'I', 'Impressa', 'Outra') X FROM T",
                 "SELECT * FROM T WHERE D >= TO_DATE(:D, 'DD/MM/YYYY') AND D < SYSDATE - 1",
                 "SELECT N.DATA_ENTRADA FROM QORTA_MAT.NOTA_ENTRADA@MASTER N WHERE N.NOTA_ENTRADA = :NOTA",
                 "SELECT A.X, B.Y FROM A, B WHERE A.ID = B.ID(+)",
                 "SELECT A.X FROM A, B WHERE B.ID (+)      = A.ID",
                 "SELECT QORTA_MAT.SQ_TRANSFERENCIA.NEXTVAL SEQUENCIAL FROM DUAL",
                 "SELECT SYSDATE \"Data\" FROM DUAL",
                 "select user \"USER\" from dual",
                 "SELECT :1 FROM DUAL",
                 "INSERT INTO QORTA_MAT.T (ID, A, D) VALUES (QORTA_MAT.SQ_T.NEXTVAL, :A, SYSDATE)",
                 "INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )",
                 "UPDATE QORTA_MAT.T SET A = :A, B = NVL(:B, B) WHERE ID = :OLD_ID",
                 "UPDATE DUAL SET DUMMY = DUMMY",
                 "DELETE QORTA_MAT.T WHERE ID = :ID",
                 "delete /*PRG# 2091*/ from QORTA_MAT.T where ID = :OLD_ID",
                 "BEGIN QORTA.PKG_QORTA.SET_EMPRESA(:empresa); END;",
                 "BEGIN QORTA.SET_NLS_PARAMETERS; END;",
                 "SET ROLE QORTA_USER IDENTIFIED BY K7QPZ2M9XW4RT8LB3NF6HD1YC5VJ0",
                 "SET ROLE QORTA_USER IDENTIFIED BY \"7KQPZ2M9XW4RT8LB3NF6HD1YC5VJ0\"",
                 "SELECT * FROM ( SELECT A FROM T ORDER BY A ) X where ( \"A\" = 10) and 1 = 0/* Clausula "
                 "ORDER "
                 "BY */ order by A,\"B\" desc",
                 "SELECT T.*  FROM (\nSELECT CODIGO \"Código\", NOME \"Nome\", ativo FROM X.ALMOX\n) T \n/* "
                 "Clausula WHERE */\nWHERE Upper(\"Nome\") LIKE '%D''AGUA%'\n/* Clausula ORDER BY */\nAND "
                 "ATIVO = 1",
                 "select 'O''Brien', q'[it's]', N'x' from dual",
                 "select i.*,\n       substr(i.d, 1, 250) descricao\n  from x.t i\norder by i.data,\n        "
                 " i.especie",
                 "SELECT a FROM t WHERE d BETWEEN TO_DATE('01/03/2024', 'DD-MM-YYYY') AND SYSDATE",
                 "SELECT COUNT(*) FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.id = t.id) AND ROWNUM <= 10",
                 "SELECT a FROM t FOR UPDATE NOWAIT",
                 "WITH x AS (SELECT 1 a FROM DUAL) SELECT a FROM x",
                 "SELECT a FROM t ORDER BY a NULLS FIRST OFFSET 5 ROWS FETCH NEXT 5 ROWS ONLY",
                 "SELECT a FROM t1 MINUS SELECT a FROM t2",
                 "COMMIT",
                 "CALL QORTA.PKG.PROC(:a, :b)",
                 "SELECT a \"NUMBER\", ROWID, ROWNUM, USER, UID, LEVEL FROM DUAL CONNECT BY LEVEL <= 2",
                 "SELECT CAST(a AS NUMBER(10)), CAST(b AS VARCHAR2(10)) FROM t",
                 "SELECT CASE WHEN a IS NOT NULL THEN 1 ELSE 0 END status, DATE '2024-01-02' d FROM t",
                 "SELECT ROW_NUMBER() OVER (ORDER BY a) rn, EXTRACT(YEAR FROM SYSDATE) ano FROM t",
             })
            QTest::newRow(oracle) << QString::fromUtf8(oracle);
    }

    // Either translate returns, or it throws a TranslationError with code 900; any OracleError
    // fails the row with its message.
    void acceptsWhatOracleAccepts()
    {
        QFETCH(QString, oracle);
        try {
            m_translator.translate(oracle);
        } catch (const TranslationError& e) {
            QCOMPARE(e.code(), 900);
        } catch (const OracleError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // The role name is upper-cased and the password kept as written. A quoted password loses its
    // quotes, a doubled quote inside it becomes one, and blanks, semicolons and single quotes
    // inside it stay. Comments between the words are skipped.
    void readsSetRole_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "SET ROLE qorta_user IDENTIFIED BY Ab12CD34"
                               << "Ab12CD34";
        QTest::newRow("quoted") << "SET ROLE QORTA_USER IDENTIFIED BY \"Pw'x\" "
                                << "Pw'x";
        QTest::newRow("comments between the words")
            << "SET /* papel */ ROLE QORTA_USER -- do sistema\nIDENTIFIED BY -- senha\n Ab12CD34 /* fim */ "
            << "Ab12CD34";
        QTest::newRow("quoted, not a plain name") << "SET ROLE QORTA_USER IDENTIFIED BY \"7K\"\"Q z;\""
                                                  << "7K\"Q z;";
    }

    void readsSetRole()
    {
        QFETCH(QString, oracle);
        QFETCH(QString, password);
        const Translation t = m_translator.translate(oracle);
        QCOMPARE(t.kind, Translation::Kind::SetRole);
        QCOMPARE(t.role, QStringLiteral("QORTA_USER"));
        QCOMPARE(t.rolePassword, password);
    }

    // Each row is a malformed SET ROLE that still contains a password.
    void keepsTheRolePasswordOutOfErrors_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::newRow("text after the password") << "SET ROLE QORTA_USER IDENTIFIED BY S3CRETPW extra";
        QTest::newRow("misspelt keyword") << "SET ROLE QORTA_USER IDENTIFED BY S3CRETPW";
        QTest::newRow("BY missing") << "SET ROLE QORTA_USER IDENTIFIED S3CRETPW";
        QTest::newRow("role missing") << "SET ROLE 'S3CRETPW";
        QTest::newRow("unterminated quoted password") << "SET ROLE QORTA_USER IDENTIFIED BY \"S3CRETPW";
        QTest::newRow("text after a comment") << "SET ROLE QORTA_USER IDENTIFIED BY S3CRETPW /* x */ extra";
    }

    // Whatever goes wrong, neither message() nor what() may contain the password, compared without
    // regard to case.
    void keepsTheRolePasswordOutOfErrors()
    {
        QFETCH(QString, oracle);
        try {
            m_translator.translate(oracle);
            QFAIL("translated");
        } catch (const OracleError& e) {
            QVERIFY(!e.message().contains(QStringLiteral("S3CRETPW"), Qt::CaseInsensitive));
            QVERIFY(!QString::fromUtf8(e.what()).contains(QStringLiteral("S3CRETPW"), Qt::CaseInsensitive));
        }
    }
};

// Supplies main, which runs every private slot, with each _data slot feeding its test.
QTEST_GUILESS_MAIN(TestTranslator)
#include "tst_translator.moc"
