/*
 * Tests the shell's database routines against a LibrarySession that is built afresh before each
 * test function and dropped after it. Data-driven tests pair inputs with the exact results or
 * error messages expected. Several tests first write to the session's tables through db() with
 * exec, then call the routine under test. Others check what a routine wrote by reading it back
 * with scalar or rows.
 */
#include "hostdb/Session.h"
#include "platform/db/Query.h"
#include "shell/DatabaseRoutines.h"
#include "shell/LibraryError.h"
#include "support/LibrarySession.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace testsupport;

class tst_DatabaseRoutines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dataHoraServidor();
    void proximoSequencial_data();
    void proximoSequencial();
    void empresaAtual();
    void nomeEmpresa_data();
    void nomeEmpresa();
    void nomeEmpresaKeepsAccentedLettersLowerCase();
    void logotipoEmpresa_data();
    void logotipoEmpresa();
    void usuarioBanco();
    void valorConfiguracao();
    void buscaValor_data();
    void buscaValor();
    void registroAlterado_data();
    void registroAlterado();
    void clausulaIn_data();
    void clausulaIn();
    void clausulaInRefusesBeforeExecuting();
    void substituiTexto_data();
    void substituiTexto();
    void substituiTextoSQL();

private:
    // Valid only between init and cleanup, and db() dereferences it, so db() must not be called
    // outside a test function.
    std::unique_ptr<LibrarySession> m_session;
    QSqlDatabase db() const { return m_session->db(); }
};

void tst_DatabaseRoutines::init()
{
    // A new session for every test function, so each one starts from the state LibrarySession sets
    // up rather than from what the previous test changed.
    m_session = std::make_unique<LibrarySession>();
}

void tst_DatabaseRoutines::cleanup()
{
    // The server clock is cleared before the session goes, so a clock fixed by dataHoraServidor
    // never reaches the next test.
    hostdb::setServerClock({});
    m_session.reset();
}

void tst_DatabaseRoutines::dataHoraServidor()
{
    const QDateTime when(QDate(2025, 1, 31), QTime(23, 59, 58));
    // DataHoraServidor must hand back exactly what the clock function returns, here two seconds
    // before midnight on the last day of a month.
    hostdb::setServerClock([when] { return when; });
    QCOMPARE(DataHoraServidor(), when);
}

void tst_DatabaseRoutines::proximoSequencial_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    // An empty error means the call must succeed. Otherwise it must throw LibraryError with that
    // exact text. In "missing" the blanks around the name are gone from the message, so the name
    // is trimmed before it is reported.
    QTest::newRow("plain") << "QORTA_MAT.SQ_TRANSFERENCIA"
                           << "";
    QTest::newRow("blanks around") << "  QORTA_MAT.SQ_ITEM_TRANSFERENCIA  "
                                   << "";
    QTest::newRow("missing") << " QORTA_MAT.SQ_NAO_EXISTE "
                             << "Sequence QORTA_MAT.SQ_NAO_EXISTE não existe!";
    QTest::newRow("not even a name") << "1 + "
                                     << "Sequence 1 + não existe!";
}

void tst_DatabaseRoutines::proximoSequencial()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    if (error.isEmpty()) {
        // Two calls in a row must differ by exactly one, so the value is fetched from the sequence
        // each time.
        const double first = ProximoSequencial(name);
        QCOMPARE(ProximoSequencial(name), first + 1);
        return;
    }
    try {
        ProximoSequencial(name);
        // Reached only when ProximoSequencial returned without throwing.
        QFAIL("no error");
    } catch (const LibraryError& e) {
        QCOMPARE(e.message(), error);
    }
}

void tst_DatabaseRoutines::empresaAtual()
{
    QCOMPARE(EmpresaAtual().toInt(), 1);
    // The value must not only equal 1 but also be held as an Int.
    QCOMPARE(EmpresaAtual().typeId(), int(QMetaType::Int));
    // A session without current company.
    QSqlDatabase other = m_session->host().open("sem_empresa");
    QVERIFY(scalar(other, "select QORTA.PKG_QORTA.Get_Empresa EMPRESA from dual").isNull());
}

void tst_DatabaseRoutines::nomeEmpresa_data()
{
    QTest::addColumn<double>("code");
    QTest::addColumn<QString>("name");
    // A code of zero or below gives "<Todas>", while a positive code with no company row gives an
    // empty name.
    QTest::newRow("zero") << 0.0 << "<Todas>";
    QTest::newRow("negative") << -5.0 << "<Todas>";
    QTest::newRow("unknown company") << 987654.0 << "";
}

void tst_DatabaseRoutines::nomeEmpresa()
{
    QFETCH(double, code);
    QFETCH(QString, name);
    QCOMPARE(NomeEmpresa(code), name);
}

void tst_DatabaseRoutines::nomeEmpresaKeepsAccentedLettersLowerCase()
{
    // Only unaccented letters are raised to capitals. For example, 'Comércio' becomes 'COMéRCIO',
    // and ç and ã likewise stay lower case.
    exec(db(), "UPDATE QORTA_FIS.EMPRESA SET RAZAO_SOCIAL = 'Comércio de Peças São João ltda' WHERE "
               "CODIGO_EMPRESA = 1");
    QCOMPARE(NomeEmpresa(1), QString("COMéRCIO DE PEçAS SãO JOãO LTDA"));
}

void tst_DatabaseRoutines::logotipoEmpresa_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("image");
    // An 8 by 4 picture filled with red and saved as BMP bytes is the one row expected to decode.
    // Bytes that are not an image and a null column must both give a null QImage.
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    QTest::newRow("bitmap") << bmp << true;
    QTest::newRow("not a bitmap") << QByteArray("\x01\x02 not an image", 15) << false;
    QTest::newRow("null") << QByteArray() << false;
}

void tst_DatabaseRoutines::logotipoEmpresa()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, image);
    exec(db(), "UPDATE QORTA_FIS.EMPRESA SET LOGOTIPO = :logo WHERE CODIGO_EMPRESA = 1",
         {{"logo", stored.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(stored)}});
    const QImage logo = LogotipoEmpresa();
    QCOMPARE(!logo.isNull(), image);
    if (image) {
        // Decoding is checked by the size and by the colour of the pixel at the top left.
        QCOMPARE(logo.size(), QSize(8, 4));
        QCOMPARE(QColor(logo.pixel(0, 0)), QColor(Qt::red));
    }
}

void tst_DatabaseRoutines::usuarioBanco()
{
    QCOMPARE(UsuarioBanco(), QString("ALMOX"));
}

void tst_DatabaseRoutines::valorConfiguracao()
{
    exec(db(), "UPDATE QORTA.CONFIG_QORTA SET COMPRA_GRADE = 1");
    // The configuration column name is matched whatever its letter case. After the DELETE there is
    // no row, and the lookup gives null.
    QCOMPARE(ValorConfiguracao("COMPRA_GRADE").toInt(), 1);
    QCOMPARE(ValorConfiguracao("compra_grade").toInt(), 1);
    exec(db(), "DELETE QORTA.CONFIG_QORTA");
    QVERIFY(ValorConfiguracao("COMPRA_GRADE").isNull());
}

void tst_DatabaseRoutines::buscaValor_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QVariant>("expected");
    // The arguments are table, selected expression, key column, extra condition and key value. An
    // aggregate over no rows gives null, while COUNT(*) gives a number.
    QTest::newRow("found") << "CODIGO_EMPRESA"
                           << "" << QVariant(1) << QVariant(1);
    QTest::newRow("no row") << "CODIGO_EMPRESA"
                            << "" << QVariant(987654) << QVariant();
    QTest::newRow("extra condition excludes") << "CODIGO_EMPRESA"
                                              << "1 = 0" << QVariant(1) << QVariant();
    QTest::newRow("aggregate on no rows") << "SUM(CODIGO_EMPRESA)"
                                          << "" << QVariant(987654) << QVariant();
    QTest::newRow("aggregate") << "COUNT(*)"
                               << "" << QVariant(1) << QVariant(1);
    // The quoted key counts 0 rows, so the quote does not turn the condition into one that matches
    // every company.
    QTest::newRow("key with a quote") << "COUNT(*)"
                                      << "" << QVariant("1' OR '1'='1") << QVariant(0);
}

void tst_DatabaseRoutines::buscaValor()
{
    QFETCH(QString, expression);
    QFETCH(QString, extra);
    QFETCH(QVariant, key);
    QFETCH(QVariant, expected);
    const QVariant value = BuscaValor("QORTA_FIS.EMPRESA", expression, "CODIGO_EMPRESA", extra, key);
    // An invalid expected value stands for "must be null". Otherwise both are compared as
    // integers.
    if (!expected.isValid())
        QVERIFY(value.isNull());
    else
        QCOMPARE(value.toInt(), expected.toInt());
}

void tst_DatabaseRoutines::registroAlterado_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("changed");
    QTest::newRow("browse") << "browse" << false;
    QTest::newRow("edit without change") << "edit" << false;
    QTest::newRow("edit null to empty text") << "edit-null-empty" << false;
    QTest::newRow("edit with change") << "edit-change" << true;
    QTest::newRow("insert empty") << "insert" << false;
    QTest::newRow("insert with a value") << "insert-value" << true;
}

void tst_DatabaseRoutines::registroAlterado()
{
    QFETCH(QString, action);
    QFETCH(bool, changed);
    // A null pointer and a query that is not open both count as unchanged.
    QVERIFY(!RegistroAlterado(nullptr));
    db::Query q;
    q.setDatabaseName("Data_Base");
    // Only rows whose DBLINK is null are selected, so "edit-null-empty" turns null into "" and
    // expects that not to count as a change.
    q.setSql({"SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, DBLINK FROM QORTA_FIS.EMPRESA WHERE DBLINK IS NULL"});
    q.setCachedUpdates(true);
    QVERIFY(!RegistroAlterado(&q)); // closed
    q.open();
    // At least one row is needed so that edit has a current record to work on.
    QVERIFY(!q.isEmpty());
    if (action.startsWith("edit")) {
        q.edit();
        if (action == "edit-null-empty")
            q.fieldByName("DBLINK").setValue(QString(""));
        if (action == "edit-change")
            q.fieldByName("RAZAO_SOCIAL").setValue(q.fieldByName("RAZAO_SOCIAL").asString() + "x");
    } else if (action.startsWith("insert")) {
        // An inserted row with no field set counts as unchanged. Setting CODIGO_EMPRESA to 99
        // counts as a change.
        q.insert();
        if (action == "insert-value")
            q.fieldByName("CODIGO_EMPRESA").setValue(99);
    }
    QCOMPARE(RegistroAlterado(&q), changed);
}

void tst_DatabaseRoutines::clausulaIn_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    // Each value type lands in one column: text and 8-bit text in CARACTER, the integers and the
    // double in NUMERO, and date-times in DATA, where midnight is written as the date alone.
    QTest::newRow("text") << QVariant(QString("P")) << "CARACTER"
                          << "P";
    QTest::newRow("8-bit text") << QVariant(QByteArray("E")) << "CARACTER"
                                << "E";
    QTest::newRow("32-bit integer") << QVariant(int(12)) << "NUMERO"
                                    << "12";
    QTest::newRow("16-bit integer") << QVariant::fromValue(short(-3)) << "NUMERO"
                                    << "-3";
    QTest::newRow("unsigned byte") << QVariant::fromValue(uchar(7)) << "NUMERO"
                                   << "7";
    QTest::newRow("double") << QVariant(2.5) << "NUMERO"
                            << "2.5";
    QTest::newRow("date") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << "DATA"
                          << "05/03/2024";
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5))) << "DATA"
                                   << "05/03/2024 14:30:05";
}

void tst_DatabaseRoutines::clausulaIn()
{
    QFETCH(QVariant, value);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    // Key 5 is emptied first, so exactly the one inserted row can be found afterwards.
    LimpaClausulaIn(5);
    InsereClausulaIn(5, value);
    const auto rows =
        testsupport::rows(db(), "SELECT NUMERO, DATA, CARACTER FROM QORTA.CLAUSULA_IN WHERE CHAVE = 5");
    QCOMPARE(rows.size(), 1);
    const int index = QStringList{"NUMERO", "DATA", "CARACTER"}.indexOf(column);
    // Only the column matching the value's type may be non-null. For "double", index is 0, so
    // NUMERO holds 2.5 and the other two columns are null.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rows.first().at(i).isNull(), i != index);
    const QVariant cell = rows.first().at(index);
    // The server converts the text to the column's type: a DATA value comes back as a date.
    if (column == "DATA")
        QCOMPARE(cell.typeId(), int(QMetaType::QDateTime));
    // A date-time is printed as a date alone at midnight and with the time otherwise. For example,
    // 14:30:05 on 5 March 2024 gives "05/03/2024 14:30:05".
    const QString text =
        cell.typeId() == QMetaType::QDateTime
            ? cell.toDateTime().toString(cell.toDateTime().time() == QTime(0, 0) ? "dd/MM/yyyy"
                                                                                 : "dd/MM/yyyy HH:mm:ss")
            : cell.toString();
    QCOMPARE(text, stored);
    // Clearing removes every row for the key, which the count of zero confirms.
    LimpaClausulaIn(5);
    QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 5").toInt(), 0);
}

void tst_DatabaseRoutines::clausulaInRefusesBeforeExecuting()
{
    LimpaClausulaIn(6);
    // bool, invalid, 64-bit integer, string list and unsigned int are all refused with the same
    // message. The final count of zero shows none of them left a row behind.
    const QList<QVariant> refused{QVariant(true), QVariant(), QVariant(qlonglong(1)),
                                  QVariant(QStringList{"a"}), QVariant(uint(3))};
    for (const QVariant& value : refused) {
        try {
            InsereClausulaIn(6, value);
            QFAIL(qPrintable("accepted " +
                             QString::fromLatin1(value.typeName() ? value.typeName() : "invalid")));
        } catch (const LibraryError& e) {
            QCOMPARE(e.message(), QString("Tipo de dado inválido!"));
        }
    }
    QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM QORTA.CLAUSULA_IN WHERE CHAVE = 6").toInt(), 0);
}

void tst_DatabaseRoutines::substituiTexto_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    // Every occurrence is replaced left to right without rescanning the replacement, so "aXbXc"
    // gives "aXXbXXc". Matches do not overlap, so "aaaa" with "aa" gives "bb". An empty search
    // leaves the text as it was, and case must match.
    QTest::newRow("replacement holds the search") << "aXbXc"
                                                  << "X"
                                                  << "XX"
                                                  << "aXXbXXc";
    QTest::newRow("empty search") << "abc"
                                  << ""
                                  << "Z"
                                  << "abc";
    QTest::newRow("no overlap") << "aaaa"
                                << "aa"
                                << "b"
                                << "bb";
    QTest::newRow("case sensitive") << "@master @MASTER"
                                    << "@MASTER"
                                    << "@FILIAL2"
                                    << "@master @FILIAL2";
    QTest::newRow("at both ends") << "XabX"
                                  << "X"
                                  << ""
                                  << "ab";
    QTest::newRow("not found") << "abc"
                               << "d"
                               << "e"
                               << "abc";
}

void tst_DatabaseRoutines::substituiTexto()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QCOMPARE(SubstituiTexto(text, search, replacement), result);
}

void tst_DatabaseRoutines::substituiTextoSQL()
{
    db::Query q;
    q.setDatabaseName("Data_Base");
    // The text is replaced within each SQL line, and the lines keep their split.
    q.setSql({"SELECT /*PRG# 2093*/ n.Data_Entrada, ", "  FROM qorta_mat.nota_entrada@MASTER n",
              " WHERE n.nota_entrada = :nota_entrada"});
    SubstituiTextoSQL(q, "@MASTER", "@FILIAL2");
    QCOMPARE(q.lines(),
             QStringList({"SELECT /*PRG# 2093*/ n.Data_Entrada, ", "  FROM qorta_mat.nota_entrada@FILIAL2 n",
                          " WHERE n.nota_entrada = :nota_entrada"}));
    // The :nota_entrada parameter must still be known to the query after its SQL was rewritten.
    QVERIFY(q.findParam("nota_entrada"));
}

QTEST_MAIN(tst_DatabaseRoutines)
#include "tst_databaseroutines.moc"
