// A report reading the rows of a screen's dataset: the rows the user sees, in their order, with
// the kinds the dataset's fields give them, while the dataset stays as the user left it (its
// current row, the rows it has read, no notification to its controls, no scroll event).
#include "framework/U_Listagem.h"
#include "hostdb/Driver.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/report/Band.h"
#include "platform/report/DataText.h"
#include "platform/report/PdfProbe.h"
#include "platform/report/Report.h"
#include "platform/ui/DBGrid.h"
#include "shell/QueryDataSource.h"
#include "support/LibrarySession.h"
#include "transfer/PluginParts.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace testsupport;

namespace {

// Columns compared in every reading, in the order the statement selects them.
const QStringList Campos = {QStringLiteral("ID_TRANSFERENCIA"), QStringLiteral("DATA"),
                            QStringLiteral("SITUACAO"), QStringLiteral("NOME")};

// Transfers of one status from an id on, newest first: more rows than a screen reads at once.
const QStringList Transferencias = {
    QStringLiteral("SELECT T.ID_TRANSFERENCIA, T.DATA, T.SITUACAO, A.NOME"),
    QStringLiteral("  FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.ALMOXARIFADO A"),
    QStringLiteral(" WHERE A.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO"),
    QStringLiteral("   AND T.SITUACAO = :SITUACAO AND T.ID_TRANSFERENCIA >= :DESDE"),
    QStringLiteral(" ORDER BY T.DATA DESC, T.ID_TRANSFERENCIA")};

// Every notification a dataset sends its controls, by name, and its scroll events (the screen's
// own scroll handler still runs, and is the only one again afterwards).
class Notifications final : public QObject
{
public:
    // Keeps the screen's afterScroll handler in m_screens and installs a wrapper that counts each
    // scroll before calling it. The destructor puts the saved handler back, so the wrapper, which
    // captures this, cannot outlive the object.
    explicit Notifications(db::Query& q) : m_query(q), m_screens(q.afterScroll)
    {
        q.afterScroll = [this](db::Query& query) {
            ++scrolls;
            if (m_screens)
                m_screens(query);
        };
        // note(name) builds a slot that appends name to seen. With this as the context object, Qt
        // disconnects the slots when Notifications is destroyed.
        auto note = [this](const char* name) { return [this, name] { seen << QString::fromLatin1(name); }; };
        connect(&q, &db::Query::activeChanged, this, note("activeChanged"));
        connect(&q, &db::Query::stateChanged, this, note("stateChanged"));
        connect(&q, &db::Query::recordChanged, this, note("recordChanged"));
        connect(&q, &db::Query::fieldChanged, this, note("fieldChanged"));
        connect(&q, &db::Query::updateRecordRequested, this, note("updateRecordRequested"));
        connect(&q, &db::Query::rowsAboutToBeInserted, this, note("rowsAboutToBeInserted"));
        connect(&q, &db::Query::rowsInserted, this, note("rowsInserted"));
        connect(&q, &db::Query::rowsAboutToBeRemoved, this, note("rowsAboutToBeRemoved"));
        connect(&q, &db::Query::rowsRemoved, this, note("rowsRemoved"));
        connect(&q, &db::Query::rowsChanged, this, note("rowsChanged"));
        connect(&q, &db::Query::aboutToReset, this, note("aboutToReset"));
        connect(&q, &db::Query::resetDone, this, note("resetDone"));
        connect(&q, &db::Query::currentRowChanged, this, note("currentRowChanged"));
    }
    // Only what tells a control that the current row moved or changed.
    QStringList moves() const
    {
        // Tests whose dataset may fetch rows or hold pending changes compare only these,
        // tolerating the other notifications.
        QStringList result;
        for (const QString& s : seen)
            if (s == QLatin1String("currentRowChanged") || s == QLatin1String("recordChanged"))
                result << s;
        return result;
    }

    ~Notifications() override { m_query.afterScroll = m_screens; }

    QStringList seen;
    // Count of afterScroll calls while installed; the tests expect 0.
    int scrolls = 0;

private:
    db::Query& m_query;
    // The screen's own handler, possibly empty, which is why it is checked before being called.
    db::Query::Event m_screens;
};

// Every row a source gives, the named fields of each.
QList<QVariantList> readAll(report::DataSource& source, const QStringList& fields)
{
    // When first() returns false the loop gives an empty list. finish() ends the reading after the
    // last row, so a second readAll starts again from first().
    QList<QVariantList> result;
    for (bool row = source.first(); row; row = source.next()) {
        QVariantList values;
        for (const QString& field : fields)
            values << source.value(field);
        result << values;
    }
    source.finish();
    return result;
}

// The dataset's rows as it holds them, edit buffer included.
QList<QVariantList> datasetRows(db::Query& q, const QStringList& fields)
{
    QList<QVariantList> result;
    // Covers only rows already fetched, so callers compare against it after the dataset has been
    // read to the end.
    for (int row = 0; row < q.fetchedCount(); ++row) {
        QVariantList values;
        for (const QString& field : fields)
            values << q.valueAt(row, q.fieldByName(field).index());
        result << values;
    }
    return result;
}

// The transfer numbers of a listing, page after page, from the detail lines ("12  05/03/2024 ...").
QStringList printedNumbers(const QString& pdf)
{
    // Anchored at line start: digits, whitespace, then a dd/mm/yyyy date and more whitespace;
    // lines without that shape, such as headers, are skipped. For "12  05/03/2024 ...", capture 1
    // is 12.
    static const QRegularExpression detail(QStringLiteral("^\\s*(\\d+)\\s+\\d\\d/\\d\\d/\\d{4}\\s"));
    QStringList numbers;
    // Pages in order, each split into lines, so numbers come out in printed order across pages.
    for (const QString& page : pdfprobe::pages(pdf)) {
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = detail.match(line);
            if (m.hasMatch())
                numbers << m.captured(1);
        }
    }
    return numbers;
}

// The kind of unsaved change unsavedRowsPrintAsShown makes before printing; every kind except
// EditInProgress turns cached updates on.
enum class Pendencia
{
    CachedEdit,
    CachedInsert,
    CachedDelete,
    EditInProgress
};

} // namespace

// Registered so the enums can be used as QTest data columns and with QFETCH.
Q_DECLARE_METATYPE(Pendencia)
Q_DECLARE_METATYPE(report::FieldKind)

class tst_QueryDataSource final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsTheStatementAgainLeavingTheDataset_data();
    void readsTheStatementAgainLeavingTheDataset();
    void kindsAndValuesAreTheDatasets_data();
    void kindsAndValuesAreTheDatasets();
    void listingOfTheTransferList();
    void unsavedRowsPrintAsShown_data();
    void unsavedRowsPrintAsShown();
    void statementThatCannotRunAgain_data();
    void statementThatCannotRunAgain();
    void failureWhilePrintingLeavesTheDataset_data();
    void failureWhilePrintingLeavesTheDataset();

private:
    // Opens the transfers of a status and puts the user on a row (1-based), through a grid.
    void abre(const QString& situacao, int desde, int linha);
    QList<QVariantList> esperadas(const QString& situacao, int desde);

    // Holds the PDFs the tests render; it is removed when the test object goes.
    QTemporaryDir m_dir;
    std::unique_ptr<LibrarySession> m_session;
    // The dataset abre and statementThatCannotRunAgain open; the grid in m_grid points at it.
    std::unique_ptr<db::Query> m_dados;
    std::unique_ptr<ui::DBGrid> m_grid;
};

void tst_QueryDataSource::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "pdftotext is needed");
}

void tst_QueryDataSource::init()
{
    LibrarySession::Options options;
    options.parts = partesDoPlugin();
    m_session = std::make_unique<LibrarySession>(options);
}

void tst_QueryDataSource::cleanup()
{
    // Clears any statement failure armed by a test that stopped early, so the next test's
    // statements run.
    hostdb::instruments::failStatement(0);
    // The grid goes before the dataset it points at, and both before the session.
    m_grid.reset();
    m_dados.reset();
    m_session.reset();
}

void tst_QueryDataSource::abre(const QString& situacao, int desde, int linha)
{
    m_dados = std::make_unique<db::Query>();
    m_dados->setDatabaseName(QStringLiteral("Data_Base"));
    m_dados->setSql(Transferencias);
    m_dados->paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
    m_dados->paramByName(QStringLiteral("DESDE")).setAsInteger(desde);
    // Opening reads only part of the rows; the grid below then reads more in batches of ten as the
    // dataset is scrolled.
    m_dados->open();
    // A grid of ten rows: the dataset reads ten at a time as it is scrolled.
    m_grid = std::make_unique<ui::DBGrid>();
    // The batch size is set before setQuery, so the grid's reads use it from the start.
    m_grid->datasetModel()->setBatchSize(10);
    m_grid->setQuery(m_dados.get());
    // linha 0 leaves the dataset where open put it; in the "no row matches" row, recNo is then
    // expected to be 0.
    if (linha > 0)
        m_dados->setRecNo(linha);
}

QList<QVariantList> tst_QueryDataSource::esperadas(const QString& situacao, int desde)
{
    // The same statement run directly with its parameters bound by name: the full result the
    // source should give.
    return rows(m_session->db(), Transferencias.join(QLatin1Char('\n')),
                {{QStringLiteral("SITUACAO"), situacao}, {QStringLiteral("DESDE"), desde}});
}

void tst_QueryDataSource::readsTheStatementAgainLeavingTheDataset_data()
{
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<int>("desde");
    QTest::addColumn<int>("linha");

    QTest::newRow("pending, user on the first row") << "P" << 1 << 1;
    QTest::newRow("carried out from 100, user on row 7") << "E" << 100 << 7;
    // Row 25 needs more than the first batches of ten, yet the check below still requires rows
    // left unread.
    QTest::newRow("carried out, user on row 25") << "E" << 1 << 25;
    QTest::newRow("no row matches") << "X" << 1 << 0;
}

void tst_QueryDataSource::readsTheStatementAgainLeavingTheDataset()
{
    QFETCH(QString, situacao);
    QFETCH(int, desde);
    QFETCH(int, linha);

    abre(situacao, desde, linha);
    const QList<QVariantList> esperado = esperadas(situacao, desde);
    const int lidas = m_dados->fetchedCount();
    // Requiring unread rows means the source cannot pass by walking only what the dataset holds;
    // the check is skipped when no row matches.
    if (!esperado.isEmpty())
        QVERIFY2(esperado.size() > lidas,
                 qPrintable(QStringLiteral("%1 rows, %2 read").arg(esperado.size()).arg(lidas)));
    const QVariant atual = m_dados->fieldByName(QStringLiteral("ID_TRANSFERENCIA")).value();
    // Installed after abre, so opening and positioning are not counted.
    Notifications notifications(*m_dados);

    QueryDataSource source(*m_dados);
    // Twice, as a preview and then a print read them.
    QCOMPARE(readAll(source, Campos), esperado);
    QCOMPARE(readAll(source, Campos), esperado);

    // The readings fetched nothing into the dataset, did not move it, sent no notification and
    // caused no scroll.
    QCOMPARE(m_dados->fetchedCount(), lidas);
    QCOMPARE(m_dados->recNo(), linha);
    QCOMPARE(notifications.seen, QStringList());
    QCOMPARE(notifications.scrolls, 0);
    // Outside a reading the source shows the row the user is on.
    QCOMPARE(source.value(QStringLiteral("id_transferencia")), atual);
    // Names match regardless of case, as id_transferencia shows; an unknown name gives a null
    // value.
    QVERIFY(source.value(QStringLiteral("NAO_EXISTE")).isNull());
}

void tst_QueryDataSource::kindsAndValuesAreTheDatasets_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<report::FieldKind>("kind");

    QTest::newRow("number") << "ID_TRANSFERENCIA" << report::FieldKind::Number;
    QTest::newRow("date") << "DATA" << report::FieldKind::DateTime;
    QTest::newRow("text") << "SITUACAO" << report::FieldKind::Text;
    // A column from the joined table, looked up in lower case.
    QTest::newRow("joined text, lower case") << "nome" << report::FieldKind::Text;
    // A name the dataset lacks gives Other, not an error.
    QTest::newRow("unknown field") << "NAO_EXISTE" << report::FieldKind::Other;
}

void tst_QueryDataSource::kindsAndValuesAreTheDatasets()
{
    QFETCH(QString, field);
    QFETCH(report::FieldKind, kind);

    abre(QStringLiteral("P"), 1, 1);
    QueryDataSource source(*m_dados);
    // first() starts a reading, so value() below gives the reading's first row.
    QVERIFY(source.first());
    QCOMPARE(source.kind(field), kind);
    // The first row read again is the dataset's first row, value for value, type for type.
    const db::Field* f = m_dados->findField(field);
    // For the unknown field the expected value is an empty QVariant, and its type must match too.
    const QVariant shown = f ? m_dados->valueAt(0, f->index()) : QVariant();
    QCOMPARE(source.value(field), shown);
    QCOMPARE(source.value(field).metaType(), shown.metaType());
    source.finish();
}

void tst_QueryDataSource::listingOfTheTransferList()
{
    TF_Transferencia_Material_Almoxarifado list;
    list.show();
    // With all four status boxes checked, AtualizaGrid loads a list longer than the screen has
    // read.
    for (QCheckBox* box : {list.CheckBox1, list.CheckBox2, list.CheckBox3, list.cbDenegada})
        box->setChecked(true);
    list.AtualizaGrid();
    db::Query& q = *list.Q_Transferencia;
    q.setRecNo(5);
    const QVariant atual = q.fieldByName(QStringLiteral("ID_TRANSFERENCIA")).value();
    const int lidas = q.fetchedCount();
    // Installed after positioning on row 5, so only what printing does is recorded.
    Notifications notifications(q);

    // "&Imprime": the listing built from the list's grid, previewed then printed.
    TF_Listagem listagem;
    listagem.CriaRelatorio(list.DBGrid1);
    listagem.setTitulo(QStringLiteral("Listagem ") + list.windowTitle());
    const QString previa = m_dir.filePath(QStringLiteral("previa.pdf"));
    const QString impressa = m_dir.filePath(QStringLiteral("impressa.pdf"));
    QVERIFY(listagem.relatorio().renderToPdf(previa) > 1);
    QVERIFY(listagem.relatorio().renderToPdf(impressa) > 1);

    // Previewing and printing fetched nothing into the list, moved nothing and notified nothing.
    QCOMPARE(q.fetchedCount(), lidas);
    QCOMPARE(q.recNo(), 5);
    QCOMPARE(q.fieldByName(QStringLiteral("ID_TRANSFERENCIA")).value(), atual);
    QCOMPARE(notifications.seen, QStringList());
    QCOMPARE(notifications.scrolls, 0);
    // The grid's model still has exactly the rows the dataset had read.
    QCOMPARE(list.DBGrid1->model()->rowCount(), lidas);

    // The rows the list holds once every one is read, in its order.
    QStringList lista;
    const int id = q.fieldByName(QStringLiteral("ID_TRANSFERENCIA")).index();
    // Used only after the checks above, since the rows it counts go beyond those the dataset had
    // read.
    const int total = q.recordCount();
    QVERIFY2(total > lidas, "the list must have rows it has not read");
    for (int row = 0; row < total; ++row)
        lista << QString::number(q.valueAt(row, id).toLongLong());
    // Both PDFs must list every row of the list, in its order, across all pages.
    QCOMPARE(printedNumbers(previa), lista);
    QCOMPARE(printedNumbers(impressa), lista);
}

void tst_QueryDataSource::unsavedRowsPrintAsShown_data()
{
    QTest::addColumn<Pendencia>("pendencia");
    QTest::newRow("a row changed in the cache") << Pendencia::CachedEdit;
    QTest::newRow("a row inserted in the cache") << Pendencia::CachedInsert;
    QTest::newRow("a row deleted in the cache") << Pendencia::CachedDelete;
    QTest::newRow("an edit in progress, not cached") << Pendencia::EditInProgress;
}

void tst_QueryDataSource::unsavedRowsPrintAsShown()
{
    QFETCH(Pendencia, pendencia);

    abre(QStringLiteral("P"), 1, 2);
    QList<QVariantList> esperado = esperadas(QStringLiteral("P"), 1);
    // At least four rows, so index 1 exists and rows remain on both sides of it after an insert or
    // a delete.
    QVERIFY(esperado.size() > 3);
    // esperado[1][2] is row 2's SITUACAO, as SITUACAO is the third of Campos; it is kept to check
    // the stored row afterwards.
    const QVariant original = esperado[1][2];
    const QVariant idLinha2 = esperado[1][0];
    // Cached updates are on for the three cached kinds, so post keeps the change in the dataset
    // without writing; the edit-in-progress case leaves them off and never posts.
    m_dados->setCachedUpdates(pendencia != Pendencia::EditInProgress);
    db::Field& situacao = m_dados->fieldByName(QStringLiteral("SITUACAO"));
    switch (pendencia) {
    case Pendencia::CachedEdit:
        m_dados->edit();
        situacao.setAsString(QStringLiteral("Z"));
        m_dados->post();
        esperado[1][2] = QStringLiteral("Z");
        // Moving to row 3 after the post leaves the cached change on a row other than the current
        // one.
        m_dados->setRecNo(3);
        break;
    case Pendencia::CachedInsert: {
        m_dados->insert();
        // The inserted row goes in at the current position, index 1, before the old row 2, which
        // is why esperado gets it at index 1.
        m_dados->fieldByName(QStringLiteral("ID_TRANSFERENCIA")).setAsFloat(9999);
        situacao.setAsString(QStringLiteral("P"));
        m_dados->post();
        QVariantList novo;
        for (const QString& field : Campos)
            novo << m_dados->fieldByName(field).value();
        esperado.insert(1, novo);
        break;
    }
    case Pendencia::CachedDelete:
        m_dados->deleteRecord();
        esperado.removeAt(1);
        break;
    case Pendencia::EditInProgress:
        m_dados->edit();
        situacao.setAsString(QStringLiteral("Z"));
        // Only the edit buffer holds the change; the expected rows still show it, since the source
        // reads the buffer.
        esperado[1][2] = QStringLiteral("Z");
        break;
    }
    const int linha = m_dados->recNo();
    const db::DatasetState estado = m_dados->state();
    Notifications notifications(*m_dados);

    QueryDataSource source(*m_dados);
    QCOMPARE(readAll(source, Campos), esperado);
    QCOMPARE(readAll(source, Campos), esperado);

    QCOMPARE(m_dados->recNo(), linha);
    QCOMPARE(m_dados->state(), estado);
    // Only moves are compared, since pending rows may bring other notifications.
    QCOMPARE(notifications.moves(), QStringList());
    QCOMPARE(notifications.scrolls, 0);
    // The pending change survives both readings: still pending in the cache, or the dataset still
    // editing.
    QVERIFY(m_dados->cachedUpdates() ? m_dados->updatesPending() : m_dados->isEditing());
    // Nothing was written for the user: the stored row is as it was.
    QCOMPARE(
        scalar(m_session->db(),
               QStringLiteral("SELECT SITUACAO FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = :ID"),
               {{QStringLiteral("ID"), idLinha2}}),
        original);
    // The grid was told of the rows read into the dataset.
    QCOMPARE(m_grid->model()->rowCount(), m_dados->fetchedCount());
}

void tst_QueryDataSource::statementThatCannotRunAgain_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<bool>("failNext");

    // Here the re-run itself is made to fail.
    QTest::newRow("running it again fails") << Transferencias << true;
    // Running this again would draw new NEXTVAL values, so a re-read could not match the rows
    // shown.
    QTest::newRow("it draws sequence values")
        << QStringList{QStringLiteral(
                           "SELECT T.ID_TRANSFERENCIA, QORTA_MAT.SQ_TRANSFERENCIA.NEXTVAL SEQUENCIAL"),
                       QStringLiteral("  FROM QORTA_MAT.TRANSFERENCIA T"),
                       QStringLiteral(" WHERE T.SITUACAO = :SITUACAO AND T.ID_TRANSFERENCIA >= :DESDE"),
                       QStringLiteral(" ORDER BY T.ID_TRANSFERENCIA")}
        << false;
}

void tst_QueryDataSource::statementThatCannotRunAgain()
{
    QFETCH(QStringList, sql);
    QFETCH(bool, failNext);

    m_dados = std::make_unique<db::Query>();
    m_dados->setDatabaseName(QStringLiteral("Data_Base"));
    m_dados->setSql(sql);
    m_dados->paramByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("P"));
    m_dados->paramByName(QStringLiteral("DESDE")).setAsInteger(1);
    m_dados->open();
    m_dados->setRecNo(2);
    const QStringList fields = m_dados->fieldNames();
    Notifications notifications(*m_dados);

    QueryDataSource source(*m_dados);
    // The failure is armed only for this row and is cleared right after the reading.
    if (failNext)
        hostdb::instruments::failStatement(1);
    const QList<QVariantList> impressas = readAll(source, fields);
    hostdb::instruments::failStatement(0);
    // Whatever the statement would give now, the rows printed are the ones the dataset holds.
    QVERIFY(!m_dados->canFetchMore());
    QCOMPARE(impressas, datasetRows(*m_dados, fields));
    // The statement run directly gives the same number of rows as was printed.
    QCOMPARE(impressas.size(), esperadas(QStringLiteral("P"), 1).size());
    QCOMPARE(m_dados->recNo(), 2);
    QCOMPARE(notifications.moves(), QStringList());
}

void tst_QueryDataSource::failureWhilePrintingLeavesTheDataset_data()
{
    QTest::addColumn<bool>("pendente");
    QTest::newRow("rows read again") << false;
    QTest::newRow("unsaved rows read from the dataset") << true;
}

void tst_QueryDataSource::failureWhilePrintingLeavesTheDataset()
{
    QFETCH(bool, pendente);

    abre(QStringLiteral("E"), 1, 4);
    if (pendente) {
        m_dados->setCachedUpdates(true);
        m_dados->edit();
        m_dados->fieldByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("Z"));
        m_dados->post();
    }
    const QVariant atual = m_dados->fieldByName(QStringLiteral("ID_TRANSFERENCIA")).value();
    const int lidas = m_dados->fetchedCount();
    Notifications notifications(*m_dados);

    QueryDataSource source(*m_dados);
    report::Report report;
    report.setDataSource(&source);
    report.detail().setHeight(20);
    report.detail().add<report::DataText>(QStringLiteral("ID_TRANSFERENCIA")).setGeometry(0, 0, 40, 5);
    int impressas = 0;
    // Throws at the third detail band, so printing stops partway through a reading.
    report.detail().setBeforePrint([&impressas](report::Band&, bool&) {
        if (++impressas == 3)
            throw std::runtime_error("falha ao imprimir");
    });
    const QString pdf = m_dir.filePath(QStringLiteral("falha.pdf"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, report.renderToPdf(pdf));

    QCOMPARE(impressas, 3);
    // After the failure the dataset is still on row 4 with the same values, and the source,
    // outside a reading, shows that row.
    QCOMPARE(m_dados->recNo(), 4);
    QCOMPARE(m_dados->fieldByName(QStringLiteral("ID_TRANSFERENCIA")).value(), atual);
    QCOMPARE(source.value(QStringLiteral("ID_TRANSFERENCIA")), atual);
    QCOMPARE(notifications.moves(), QStringList());
    // The fetched count is only checked without pending changes; with them, the source reads the
    // dataset's own rows.
    if (!pendente)
        QCOMPARE(m_dados->fetchedCount(), lidas);

    // The next printing starts from the first row again and reaches the last.
    report.detail().setBeforePrint({});
    QVERIFY(report.renderToPdf(pdf) > 0);
    // After a full render, a plain reading also reaches every row of the statement.
    QCOMPARE(readAll(source, {QStringLiteral("ID_TRANSFERENCIA")}).size(),
             esperadas(QStringLiteral("E"), 1).size());
}

QTEST_MAIN(tst_QueryDataSource)
#include "tst_querydatasource.moc"
