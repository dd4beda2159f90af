/*
 * Checks the listings that TF_Listagem and TF_Listagem5 build from a grid, in the four ways that
 * cria picks from a Forma, both in the report's bands and in what reaches a page. Each test
 * function and data row gets a fresh session, a query over the first three transfers and a grid on
 * that query. init creates them and cleanup destroys them in reverse order. The helpers read the
 * labels of the column header and the data texts of the detail band, and pdfprobe reads back the
 * PDFs that render writes into one temporary folder. Positions are in report units of 1/96 inch
 * and are compared on the page in points, after the 10 mm margin.
 */
#include "framework/U_Listagem.h"
#include "framework/U_Listagem5.h"
#include "hostdb/Driver.h"
#include "platform/db/Query.h"
#include "platform/report/Band.h"
#include "platform/report/DataText.h"
#include "platform/report/Image.h"
#include "platform/report/Label.h"
#include "platform/report/PdfProbe.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/SystemData.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ShowModal.h"
#include "support/LibrarySession.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// The four ways of building a listing from a grid.
enum class Forma
{
    Listagem,   // TF_Listagem::CriaRelatorio
    Grid5,      // TF_Listagem5::CriaRelatorio
    TableView5, // TF_Listagem5::CriaRelatorioTableView
    Banded5     // TF_Listagem5::CriaRelatorioBandedView
};

// There are 96 units per inch against 72 points per inch, so a position of 100 units lands 75
// points past the margin.
constexpr double PointsPerUnit = 0.75;              // 1/96 inch in points
// This is about 28.35 points, and every position read from a PDF is offset by it on the left and
// on the top.
constexpr double Margin = 10 * 72.0 / 25.4;         // 10 mm in points
// The portrait A4 band is 190 mm, about 718.1 units, so a column that starts at 1 may be at most
// 717 wide and still end inside it.
constexpr double BandPortrait = 190 * 96.0 / 25.4;  // units
// The landscape band is 277 mm, about 1046.9 units; its gain over portrait, about 328.8, is close
// to the 328 units the footer is expected to move in widths.
constexpr double BandLandscape = 277 * 96.0 / 25.4; // units

// These are the query's fields in SELECT order; setColumns indexes them, so index 1 is always
// DATA.
const QStringList Campos = {QStringLiteral("ID_TRANSFERENCIA"), QStringLiteral("DATA"),
                            QStringLiteral("SITUACAO"), QStringLiteral("NOME")};
// Titles are matched to Campos by index, and this list is what titulosImpressos must return when
// every column is printed.
const QStringList Titulos = {QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Situação"),
                             QStringLiteral("Almoxarifado de Origem")};

// Returns the listing through its common base so that tests treat all four ways alike; the three
// TF_Listagem5 ways share one type and differ only in which Cria method reads the grid.
std::unique_ptr<TF_Relatorio_Default> cria(Forma forma, ui::DBGrid* grid)
{
    if (forma == Forma::Listagem) {
        auto listagem = std::make_unique<TF_Listagem>();
        listagem->CriaRelatorio(grid);
        return listagem;
    }
    auto listagem = std::make_unique<TF_Listagem5>();
    if (forma == Forma::Grid5)
        listagem->CriaRelatorio(grid);
    else if (forma == Forma::TableView5)
        listagem->CriaRelatorioTableView(grid);
    else
        listagem->CriaRelatorioBandedView(grid);
    return listagem;
}

// Grid5, TableView5 and Banded5 all build a TF_Listagem5, so they share its design footer
// positions.
bool isListagem5(Forma forma)
{
    return forma != Forma::Listagem;
}

// The design positions of QRLabel5, QRSysData1, QRLabel6 and QRSysData2 of each listing.
QList<qreal> rodapeDeProjeto(Forma forma)
{
    // Both designs are built whatever the form and neither gets a Cria call, so their footer lefts
    // are the positions before any column layout; the reference picks the one that matches the
    // form.
    TF_Listagem listagem;
    TF_Listagem5 listagem5;
    TF_Relatorio_Default& r = isListagem5(forma) ? static_cast<TF_Relatorio_Default&>(listagem5) : listagem;
    // The order is QRLabel5, QRSysData1, QRLabel6, QRSysData2, the same as in rodape, so the two
    // lists compare element by element.
    return {r.QRLabel5->left(), r.QRSysData1->left(), r.QRLabel6->left(), r.QRSysData2->left()};
}

// Returns the same four footer positions, read from a listing after Cria has laid it out.
QList<qreal> rodape(const TF_Relatorio_Default& r)
{
    return {r.QRLabel5->left(), r.QRSysData1->left(), r.QRLabel6->left(), r.QRSysData2->left()};
}

// Collects the column-header printables in band order; the reference cast throws std::bad_cast if
// the header holds anything other than labels.
QStringList titulosImpressos(TF_Relatorio_Default& r)
{
    QStringList titles;
    for (const auto& p : r.relatorio().columnHeader().printables())
        titles << dynamic_cast<const report::Label&>(*p).text();
    return titles;
}

// Does the same for the detail band: each printable must be a DataText, and its bound field name
// is collected.
QStringList camposImpressos(TF_Relatorio_Default& r)
{
    QStringList fields;
    for (const auto& p : r.relatorio().detail().printables())
        fields << dynamic_cast<const report::DataText&>(*p).field();
    return fields;
}

// Returns the first DataText of the detail band bound to the field, or nullptr when the listing
// left that column out; the band keeps ownership of it.
report::DataText* dadoDe(TF_Relatorio_Default& r, const QString& field)
{
    for (const auto& p : r.relatorio().detail().printables()) {
        auto* d = dynamic_cast<report::DataText*>(p.get());
        if (d && d->field() == field)
            return d;
    }
    return nullptr;
}

// Runs the same search over the column header, by exact title text.
report::Label* rotuloDe(TF_Relatorio_Default& r, const QString& title)
{
    for (const auto& p : r.relatorio().columnHeader().printables()) {
        auto* l = dynamic_cast<report::Label*>(p.get());
        if (l && l->text() == title)
            return l;
    }
    return nullptr;
}

// Reads pdfprobe's "Page size" value and compares its first word with its third, width against
// height in a value of the form "W x H pts"; a value with fewer than three words counts as
// portrait.
bool paisagem(const QString& pdf)
{
    const QStringList size = pdfprobe::info(pdf, QStringLiteral("Page size")).split(QLatin1Char(' '));
    return size.size() >= 3 && size.at(0).toDouble() > size.at(2).toDouble();
}

// Whether the texts appear on one line of the page, in this order.
bool inOrderOnALine(const QString& page, const QStringList& texts)
{
    // Tries each line on its own, so texts split across lines never match together.
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        qsizetype from = 0;
        bool all = true;
        for (const QString& text : texts) {
            // Searching from the end of the previous match keeps the order: for {"Data", "Número"}
            // the line "Número Data" fails, because no "Número" follows "Data".
            const qsizetype at = line.indexOf(text, from);
            if (at < 0) {
                all = false;
                break;
            }
            from = at + text.size();
        }
        if (all)
            return true;
    }
    return false;
}

// The whole numbers on a page of text (the transfers' numbers and the page number, not the parts
// of dates and times), in order.
QStringList numbersIn(const QString& text)
{
    QStringList result;
    // Matches a run of digits with no digit, slash or colon on either side, so in "28/06/2024
    // 17:45:38 Página: 1" only "1" matches; the expression is static so it is compiled once.
    static const QRegularExpression number(QStringLiteral("(?<![\\d/:])\\d+(?![\\d/:])"));
    for (auto it = number.globalMatch(text); it.hasNext();)
        result << it.next().captured(0);
    return result;
}

// The page a preview shows, drawn on a PDF page and read back.
QString shownText(const report::PreviewWindow& preview, const QString& path)
{
    {
        // The inner block destroys the painter before the writer, which finishes the PDF before
        // pdfprobe reads it; the page is drawn at the preview's resolution, size and orientation,
        // with no margins.
        QPdfWriter writer(path);
        writer.setResolution(report::PreviewPages::DotsPerInch);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(preview.previewWidget()->orientation());
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        painter.drawPicture(0, 0, *preview.previewWidget()->page());
    }
    // Only one page is drawn; value(0) gives an empty string if pdfprobe finds none.
    return pdfprobe::pages(path).value(0);
}

} // namespace

// Registers Forma with the meta-type system, which QTest::addColumn and QFETCH need for a type Qt
// does not know.
Q_DECLARE_METATYPE(Forma)

class tst_Listagem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnsInOrder_data();
    void columnsInOrder();
    void widths_data();
    void widths();
    void hiddenColumns_data();
    void hiddenColumns();
    void alignment_data();
    void alignment();
    void gridWithoutColumnList_data();
    void gridWithoutColumnList();
    void gridWithoutDataset_data();
    void gridWithoutDataset();
    void emptyDataset_data();
    void emptyDataset();
    void issueDateTimePrintedWhole_data();
    void issueDateTimePrintedWhole();
    void logoReadOnce_data();
    void logoReadOnce();
    void longListingPreviewedPageByPage();

private:
    // Adds the "forma" column; every _data function calls it first, so Forma is always the first
    // value of a row.
    void formas();
    // The grid's columns: field index into Campos with its width.
    void setColumns(const QList<QPair<int, int>>& columns);
    // Sets the title, renders the listing to a new numbered PDF in m_dir and returns the path.
    QString render(TF_Relatorio_Default& r);

    std::unique_ptr<LibrarySession> m_session;
    std::unique_ptr<db::Query> m_dados;
    std::unique_ptr<ui::DBGrid> m_grid;
    // One folder serves the whole run; it is checked in initTestCase and removed with its files
    // when the test object is destroyed.
    QTemporaryDir m_dir;
    // This counter gives each render its own file name, so a later data row never reads an earlier
    // row's PDF.
    int m_files = 0;
};

void tst_Listagem::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Stops the run at once when pdftotext is not on the PATH, since the page checks cannot work
    // without it.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "pdftotext is needed");
}

void tst_Listagem::init()
{
    // A new session is made for each test function and data row; the query and grid below depend
    // on it.
    m_session = std::make_unique<LibrarySession>();
    m_dados = std::make_unique<db::Query>();
    m_dados->setDatabaseName(QStringLiteral("Data_Base"));
    // The filter on :ULTIMA keeps the transfers up to the given number, in number order; with 3
    // the listing has at most three rows, which is why columnsInOrder expects a single page.
    m_dados->setSql({QStringLiteral("SELECT T.ID_TRANSFERENCIA, T.DATA, T.SITUACAO, A.NOME"),
                     QStringLiteral("  FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.ALMOXARIFADO A"),
                     QStringLiteral(" WHERE A.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO"),
                     QStringLiteral("   AND T.ID_TRANSFERENCIA <= :ULTIMA"),
                     QStringLiteral(" ORDER BY T.ID_TRANSFERENCIA")});
    m_dados->paramByName(QStringLiteral("ULTIMA")).setAsInteger(3);
    // The query is opened before the grid gets it.
    m_dados->open();
    m_grid = std::make_unique<ui::DBGrid>();
    m_grid->setQuery(m_dados.get());
    m_grid->resize(900, 300);
}

void tst_Listagem::cleanup()
{
    // Recording is switched off and the list emptied even when logoReadOnce failed midway, so its
    // statements never reach the next test.
    hostdb::instruments::setRecordStatements(false);
    hostdb::instruments::clearReceivedStatements();
    // Objects are destroyed in reverse order of creation, so the grid never outlives the query it
    // points at, nor the query its session.
    m_grid.reset();
    m_dados.reset();
    m_session.reset();
}

void tst_Listagem::formas()
{
    QTest::addColumn<Forma>("forma");
}

void tst_Listagem::setColumns(const QList<QPair<int, int>>& columns)
{
    QList<ui::GridColumn> list;
    for (const auto& [field, width] : columns) {
        ui::GridColumn c;
        // Each pair's first value indexes both Campos and Titulos, so the title always matches the
        // field.
        c.fieldName = Campos.at(field);
        c.title = Titulos.at(field);
        c.width = width;
        list << c;
    }
    // Replaces any earlier column list, so the grid shows exactly these columns in this order.
    m_grid->setColumns(list);
}

QString tst_Listagem::render(TF_Relatorio_Default& r)
{
    r.setTitulo(QStringLiteral("Listagem de Teste"));
    // The counter is incremented before use, so the first file is listagem1.pdf.
    const QString path = m_dir.filePath(QStringLiteral("listagem%1.pdf").arg(++m_files));
    r.relatorio().renderToPdf(path);
    return path;
}

void tst_Listagem::columnsInOrder_data()
{
    formas();
    QTest::newRow("TF_Listagem") << Forma::Listagem;
    QTest::newRow("TF_Listagem5, data grid") << Forma::Grid5;
    QTest::newRow("TF_Listagem5, table view") << Forma::TableView5;
    QTest::newRow("TF_Listagem5, banded view") << Forma::Banded5;
}

void tst_Listagem::columnsInOrder()
{
    QFETCH(Forma, forma);

    // The four columns are in field order with four different widths, so a swap of widths or lefts
    // would show.
    setColumns({{0, 60}, {1, 130}, {2, 70}, {3, 260}});
    auto r = cria(forma, m_grid.get());
    QCOMPARE(titulosImpressos(*r), Titulos);
    QCOMPARE(camposImpressos(*r), Campos);
    // Each column 10 units after the previous one, the first at 1; the data under its title.
    const QList<qreal> lefts = {1, 71, 211, 291};
    // Worked through: 1 + 60 + 10 = 71, 71 + 130 + 10 = 211, 211 + 70 + 10 = 291; the last column
    // ends at 551, inside the portrait band of about 718.
    const QList<qreal> widths = {60, 130, 70, 260};
    for (int i = 0; i < 4; ++i) {
        // Label and data are looked up by text rather than by position, so an order fault and a
        // geometry fault fail separately.
        const report::Label& label = *rotuloDe(*r, Titulos.at(i));
        const report::DataText& data = *dadoDe(*r, Campos.at(i));
        QCOMPARE(label.left(), lefts.at(i));
        QCOMPARE(label.width(), widths.at(i));
        QCOMPARE(data.left(), lefts.at(i));
        QCOMPARE(data.width(), widths.at(i));
        QVERIFY(label.font().bold());
        QVERIFY(label.isTransparent());
    }
    // At 551 units the columns fit, so the page stays portrait and the footer keeps its design
    // positions.
    QCOMPARE(r->relatorio().orientation(), QPageLayout::Portrait);
    QCOMPARE(rodape(*r), rodapeDeProjeto(forma));

    // A fixed issue moment makes the footer text known in advance.
    r->relatorio().setIssueDateTime(QDateTime(QDate(2024, 6, 28), QTime(17, 45, 38)));
    const QString pdf = render(*r);
    const QStringList pages = pdfprobe::pages(pdf);
    QCOMPARE(pages.size(), 1);
    QVERIFY(!paisagem(pdf));
    const QString& page = pages.first();
    QVERIFY(page.contains(QStringLiteral("Listagem de Teste")));
    QVERIFY2(inOrderOnALine(page, Titulos), qPrintable(page));
    // Each database row's number, situation and store name must appear in that order on one line
    // of the page; DATA is left out of this check.
    for (const QVariantList& row :
         rows(m_session->db(),
              QStringLiteral("SELECT T.ID_TRANSFERENCIA, T.SITUACAO, A.NOME FROM QORTA_MAT.TRANSFERENCIA T, "
                             "QORTA_MAT.ALMOXARIFADO A WHERE A.CODIGO_ALMOXARIFADO = "
                             "T.CODIGO_ALMOXARIFADO AND T.ID_TRANSFERENCIA <= 3 ORDER BY 1"))) {
        const QStringList values = {row.at(0).toString(), row.at(1).toString(), row.at(2).toString()};
        QVERIFY2(inOrderOnALine(page, values),
                 qPrintable(values.join(QLatin1Char('|')) + QLatin1Char('\n') + page));
    }
    // The footer: the product line, the whole issue date and time, the page number.
    QVERIFY2(inOrderOnALine(page, {TF_Relatorio_Default::ProductLine, QStringLiteral("Emissão:"),
                                   QStringLiteral("28/06/2024 17:45:38"), QStringLiteral("Página:"),
                                   QStringLiteral("1")}),
             qPrintable(page));
}

void tst_Listagem::widths_data()
{
    formas();
    QTest::addColumn<QList<int>>("widths");      // of columns over fields 0, 1, 2 ...
    QTest::addColumn<QList<int>>("kept");        // field indexes printed
    QTest::addColumn<QList<qreal>>("keptLefts"); // their left positions
    QTest::addColumn<bool>("landscape");

    // Only the two grid ways are measured here; each row gives the widths of columns over fields
    // 0, 1, 2 and so on, the fields kept, their lefts and the expected orientation.
    for (Forma forma : {Forma::Listagem, Forma::Grid5}) {
        const char* name = forma == Forma::Listagem ? "TF_Listagem" : "TF_Listagem5";
        // 1 + 300 + 10 = 311, and the second column ends at 611, inside 718.1.
        QTest::addRow("%s: fits in portrait", name)
            << forma << QList<int>{300, 300} << QList<int>{0, 1} << QList<qreal>{1, 311} << false;
        // 1 + 717 = 718, just under the portrait band of about 718.1.
        QTest::addRow("%s: ends on the band's edge", name)
            << forma << QList<int>{717} << QList<int>{0} << QList<qreal>{1} << false;
        // 1 + 718 = 719 passes the portrait band, so the page turns landscape, whose band of about
        // 1046.9 holds the column.
        QTest::addRow("%s: one unit beyond", name)
            << forma << QList<int>{718} << QList<int>{0} << QList<qreal>{1} << true;
        // The lefts are 1, 411 and 821, and the last column ends at 1021, so one turn to landscape
        // is enough for all three.
        QTest::addRow("%s: landscape once for two more columns", name)
            << forma << QList<int>{400, 400, 200} << QList<int>{0, 1, 2} << QList<qreal>{1, 411, 821} << true;
        // The 700-wide column would run from 411 to 1111, past 1046.9 even in landscape, so it is
        // dropped and the 300-wide one takes its place at 411, ending at 711.
        QTest::addRow("%s: too wide column dropped, a later one still fits", name)
            << forma << QList<int>{400, 700, 300} << QList<int>{0, 2} << QList<qreal>{1, 411} << true;
        // 1100 is wider than the landscape band, so the first column is dropped and the next
        // starts at 1 instead, giving lefts 1 and 211.
        QTest::addRow("%s: first column dropped", name)
            << forma << QList<int>{1100, 200, 100} << QList<int>{1, 2} << QList<qreal>{1, 211} << true;
    }
}

void tst_Listagem::widths()
{
    QFETCH(Forma, forma);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, kept);
    QFETCH(QList<qreal>, keptLefts);
    QFETCH(bool, landscape);

    QList<QPair<int, int>> columns;
    // Column i shows field i with the i-th width.
    for (int i = 0; i < widths.size(); ++i)
        columns.append({i, widths.at(i)});
    setColumns(columns);
    auto r = cria(forma, m_grid.get());

    QStringList titles;
    QList<qreal> lefts;
    // The data text of each kept field must share the left of its title.
    for (int field : kept) {
        titles << Titulos.at(field);
        lefts << rotuloDe(*r, Titulos.at(field))->left();
        QCOMPARE(dadoDe(*r, Campos.at(field))->left(), rotuloDe(*r, Titulos.at(field))->left());
    }
    QCOMPARE(titulosImpressos(*r), titles);
    QCOMPARE(lefts, keptLefts);
    QCOMPARE(r->relatorio().orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The band width is compared exactly with the millimetre conversions at the top.
    QCOMPARE(r->relatorio().bandWidth(), landscape ? BandLandscape : BandPortrait);
    // The footer moved once, 328 units, however many columns followed.
    QList<qreal> footer = rodapeDeProjeto(forma);
    // Portrait rows keep the design positions unchanged.
    if (landscape) {
        for (qreal& left : footer)
            left += 328;
    }
    QCOMPARE(rodape(*r), footer);

    const QString pdf = render(*r);
    QCOMPARE(paisagem(pdf), landscape);
    const QList<pdfprobe::Word> words = pdfprobe::words(pdf);
    const pdfprobe::Word* emissao = pdfprobe::findWord(words, QStringLiteral("Emissão:"));
    QVERIFY(emissao);
    // The "Emissão:" word must start where QRLabel5's left, scaled to points past the margin, puts
    // it, within 1.5 points, so the printed footer follows its laid-out position.
    QVERIFY2(qAbs(emissao->box.left() - (Margin + r->QRLabel5->left() * PointsPerUnit)) < 1.5,
             qPrintable(QString::number(emissao->box.left())));
    const QString page = pdfprobe::pages(pdf).value(0);
    // A title shows on the page exactly when its field was kept; a dropped column leaves no title.
    for (int i = 0; i < widths.size(); ++i)
        QCOMPARE(page.contains(Titulos.at(i)), kept.contains(i));
}

void tst_Listagem::hiddenColumns_data()
{
    formas();
    QTest::addColumn<bool>("printed");
    QTest::newRow("TF_Listagem skips them") << Forma::Listagem << false;
    QTest::newRow("TF_Listagem5 data grid prints them") << Forma::Grid5 << true;
    QTest::newRow("TF_Listagem5 table view prints them") << Forma::TableView5 << true;
    QTest::newRow("TF_Listagem5 banded view skips them") << Forma::Banded5 << false;
}

void tst_Listagem::hiddenColumns()
{
    QFETCH(Forma, forma);
    QFETCH(bool, printed);

    // Grid columns 0, 1 and 2 show fields 0, 2 and 3, so hiding grid column 1 hides the Situação
    // field.
    setColumns({{0, 60}, {2, 70}, {3, 260}});
    ui::GridColumn hidden = m_grid->column(1);
    hidden.visible = false;
    m_grid->setColumn(1, hidden);
    QVERIFY(m_grid->isColumnHidden(1));
    auto r = cria(forma, m_grid.get());
    const QStringList expected = printed ? QStringList{Titulos.at(0), Titulos.at(2), Titulos.at(3)}
                                         : QStringList{Titulos.at(0), Titulos.at(3)};
    QCOMPARE(titulosImpressos(*r), expected);
    // When printed, the lefts are 1, 71 and 71 + 70 + 10 = 151 for the store name; when skipped,
    // the store name moves up to 71.
    QCOMPARE(rotuloDe(*r, Titulos.at(3))->left(), printed ? 151 : 71);
    const QString page = pdfprobe::pages(render(*r)).value(0);
    QVERIFY2(inOrderOnALine(page, expected), qPrintable(page));
    // The hidden field's title reaches the page only when it is printed.
    QCOMPARE(page.contains(Titulos.at(2)), printed);
}

void tst_Listagem::alignment_data()
{
    formas();
    QTest::addColumn<int>("field");
    QTest::addColumn<Qt::Alignment>("columnAlignment"); // the grid column's own, for its cells
    QTest::addColumn<Qt::Alignment>("titleAlignment");  // the grid column's own, for its title
    QTest::addColumn<Qt::Alignment>("data");
    QTest::addColumn<Qt::Alignment>("title");

    const Qt::Alignment none;
    const Qt::Alignment L = Qt::AlignLeft;
    const Qt::Alignment R = Qt::AlignRight;
    const Qt::Alignment C = Qt::AlignHCenter;
    // TF_Listagem takes the data side from the field's type (numbers right, dates and text left)
    // and puts titles left; when the column carries its own alignments, as in the last row, both
    // are used as given.
    QTest::newRow("TF_Listagem number") << Forma::Listagem << 0 << none << none << R << L;
    QTest::newRow("TF_Listagem date") << Forma::Listagem << 1 << none << none << L << L;
    QTest::newRow("TF_Listagem text") << Forma::Listagem << 3 << none << none << L << L;
    QTest::newRow("TF_Listagem column's own") << Forma::Listagem << 2 << C << R << C << R;
    // TF_Listagem5 puts title and data on the same side: in the data grid numbers go right and
    // other fields left, in both views everything goes right, and a column's own centring is
    // ignored.
    for (Forma forma : {Forma::Grid5, Forma::TableView5, Forma::Banded5}) {
        const bool view = forma != Forma::Grid5;
        const char* name = view ? (forma == Forma::TableView5 ? "table view" : "banded view") : "data grid";
        QTest::addRow("TF_Listagem5 %s number", name) << forma << 0 << none << none << R << R;
        QTest::addRow("TF_Listagem5 %s date", name)
            << forma << 1 << none << none << (view ? R : L) << (view ? R : L);
        QTest::addRow("TF_Listagem5 %s text", name)
            << forma << 3 << none << none << (view ? R : L) << (view ? R : L);
        QTest::addRow("TF_Listagem5 %s by type only", name)
            << forma << 2 << C << C << (view ? R : L) << (view ? R : L);
    }
}

void tst_Listagem::alignment()
{
    QFETCH(Forma, forma);
    QFETCH(int, field);
    QFETCH(Qt::Alignment, columnAlignment);
    QFETCH(Qt::Alignment, titleAlignment);
    QFETCH(Qt::Alignment, data);
    QFETCH(Qt::Alignment, title);

    // A single column 200 wide starts at 1, so its cells span units 1 to 201.
    ui::GridColumn c;
    c.fieldName = Campos.at(field);
    c.title = Titulos.at(field);
    c.width = 200;
    c.alignment = columnAlignment;
    c.titleAlignment = titleAlignment;
    m_grid->setColumns({c});
    auto r = cria(forma, m_grid.get());
    report::DataText* dado = dadoDe(*r, c.fieldName);
    report::Label* rotulo = rotuloDe(*r, c.title);
    QVERIFY(dado && rotulo);
    // Only the horizontal part is compared, so vertical flags the listing adds do not matter.
    QCOMPARE(dado->alignment() & Qt::AlignHorizontal_Mask, data);
    QCOMPARE(rotulo->alignment() & Qt::AlignHorizontal_Mask, title);

    // On the page: the first row's value against the side of its column.
    const QString pdf = render(*r);
    // The first detail row lies below QRBand2 and the column header, both converted from units to
    // points after the top margin.
    const double top =
        Margin + (r->QRBand2->height() + r->relatorio().columnHeader().height()) * PointsPerUnit;
    const double bottom = top + r->relatorio().detail().height() * PointsPerUnit;
    // The column's left edge at unit 1 and its right edge 200 units later, both in points.
    const double left = Margin + 1 * PointsPerUnit;
    const double right = left + 200 * PointsPerUnit;
    QRectF text;
    // Every word whose centre falls inside that box is merged into one rectangle, which is the
    // printed value of the first row.
    for (const pdfprobe::Word& w : pdfprobe::words(pdf)) {
        if (w.box.center().y() > top && w.box.center().y() < bottom && w.box.center().x() > left &&
            w.box.center().x() < right)
            text = text.isNull() ? w.box : text.united(w.box);
    }
    QVERIFY(!text.isNull());
    // The value must touch the side named by the expected alignment within 4 points, or sit
    // centred within 4 points for AlignHCenter.
    if (data == Qt::AlignRight)
        QVERIFY2(qAbs(text.right() - right) < 4, qPrintable(QString::number(text.right() - right)));
    else if (data == Qt::AlignLeft)
        QVERIFY2(qAbs(text.left() - left) < 4, qPrintable(QString::number(text.left() - left)));
    else
        QVERIFY(qAbs(text.center().x() - (left + right) / 2) < 4);
}

void tst_Listagem::gridWithoutColumnList_data()
{
    formas();
    QTest::newRow("TF_Listagem") << Forma::Listagem;
    QTest::newRow("TF_Listagem5, data grid") << Forma::Grid5;
}

void tst_Listagem::gridWithoutColumnList()
{
    QFETCH(Forma, forma);

    // A grid without a column list shows every field: the listing prints what the user sees.
    m_dados->fieldByName(QStringLiteral("SITUACAO")).setDisplayLabel(QStringLiteral("Situação"));
    // The grid is shown before the listing reads it, and the printed widths are then compared with
    // the column widths the grid reports.
    m_grid->show();
    auto r = cria(forma, m_grid.get());
    QCOMPARE(titulosImpressos(*r), (QStringList{"ID_TRANSFERENCIA", "DATA", "Situação", "NOME"}));
    QCOMPARE(camposImpressos(*r), Campos);
    // The field given a display label prints that label as its title, while the others print their
    // field names.
    for (int i = 0; i < Campos.size(); ++i)
        QCOMPARE(dadoDe(*r, Campos.at(i))->width(), qreal(m_grid->columnWidth(i)));
}

void tst_Listagem::gridWithoutDataset_data()
{
    formas();
    QTest::newRow("TF_Listagem") << Forma::Listagem;
    QTest::newRow("TF_Listagem5, data grid") << Forma::Grid5;
    QTest::newRow("TF_Listagem5, table view") << Forma::TableView5;
    QTest::newRow("TF_Listagem5, banded view") << Forma::Banded5;
}

void tst_Listagem::gridWithoutDataset()
{
    QFETCH(Forma, forma);
    // With a column but no query, the listing builds empty bands and takes no data source.
    ui::DBGrid semDados;
    ui::GridColumn nome;
    nome.fieldName = QStringLiteral("NOME");
    nome.width = 100;
    semDados.setColumns({nome});
    auto r = cria(forma, &semDados);
    QVERIFY(r->relatorio().columnHeader().printables().empty());
    QVERIFY(r->relatorio().detail().printables().empty());
    QVERIFY(!r->relatorio().dataSource());
    // A null grid is accepted too and gives an empty header.
    auto nenhum = cria(forma, nullptr);
    QVERIFY(nenhum->relatorio().columnHeader().printables().empty());
}

void tst_Listagem::emptyDataset_data()
{
    formas();
    QTest::addColumn<int>("pages");
    QTest::newRow("TF_Listagem: no page") << Forma::Listagem << 0;
    QTest::newRow("TF_Listagem5: a framed page") << Forma::Grid5 << 1;
}

void tst_Listagem::emptyDataset()
{
    QFETCH(Forma, forma);
    QFETCH(int, pages);

    // The query is closed first so the new parameter takes effect when it reopens; with ULTIMA at
    // 0 no transfer qualifies.
    m_dados->close();
    m_dados->paramByName(QStringLiteral("ULTIMA")).setAsInteger(0);
    m_dados->open();
    QVERIFY(m_dados->isEmpty());
    setColumns({{0, 60}, {3, 260}});
    auto r = cria(forma, m_grid.get());
    r->setTitulo(QStringLiteral("Listagem Vazia"));
    const QString pdf = m_dir.filePath(QStringLiteral("vazia%1.pdf").arg(++m_files));
    // renderToPdf returns the number of pages written: TF_Listagem writes none and creates no
    // file, while TF_Listagem5 writes one page.
    QCOMPARE(r->relatorio().renderToPdf(pdf), pages);
    QCOMPARE(QFile::exists(pdf), pages > 0);
    // With no pages there is nothing to read back.
    if (pages == 0)
        return;
    const QStringList text = pdfprobe::pages(pdf);
    QCOMPARE(text.size(), 1);
    QVERIFY(text.first().contains(QStringLiteral("Listagem Vazia")));
    // The single page keeps its column titles and footer even without rows.
    QVERIFY(inOrderOnALine(text.first(), {Titulos.at(0), Titulos.at(3)}));
    QVERIFY(inOrderOnALine(text.first(), {QStringLiteral("Emissão:"), QStringLiteral("Página:")}));
}

void tst_Listagem::issueDateTimePrintedWhole_data()
{
    formas();
    QTest::newRow("TF_Listagem") << Forma::Listagem;
    QTest::newRow("TF_Listagem5") << Forma::Grid5;
}

void tst_Listagem::issueDateTimePrintedWhole()
{
    QFETCH(Forma, forma);

    setColumns({{0, 60}, {3, 260}});
    auto r = cria(forma, m_grid.get());
    const QString emissao = QStringLiteral("28/06/2024 17:45:38");
    // The parse format matches the printed format, so the compared string is the exact text
    // expected in the footer.
    r->relatorio().setIssueDateTime(QDateTime::fromString(emissao, QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // At 96 dots per inch a report unit is a pixel: the ink of the footer's date and time, between
    // its left edge and "Página:", must be as wide as the whole text.
    const QImage page = r->relatorio().renderPage(1, 96);
    // Page 1 is rendered as an image at 96 dots per inch.
    QVERIFY(!page.isNull());
    // The 10 mm margin in pixels, about 37.8.
    const qreal margin = 10 / 25.4 * 96;
    const report::Band& rodape = r->relatorio().pageFooter();
    // The footer band sits on the bottom margin, so QRSysData1's top is counted from the page
    // height less the margin and the band height.
    const int top = qRound(page.height() - margin - rodape.height() + r->QRSysData1->top());
    const int from = qRound(margin + r->QRSysData1->left());
    // The scan stops one pixel before QRLabel6, so ink from "Página:" never counts.
    const int to = qRound(margin + r->QRLabel6->left()) - 1;
    int right = -1;
    // Pixels darker than mid grey count as ink, and the rightmost one is kept; right stays -1 when
    // there is none.
    for (int y = top; y < top + qRound(r->QRSysData1->height()); ++y)
        for (int x = from; x < to; ++x)
            if (qGray(page.pixel(x, y)) < 128)
                right = qMax(right, x);
    const QFontMetricsF metrics(r->QRSysData1->font(), &page);
    // The ink must end within 3 pixels of where the full string would end; a cut time would stop
    // earlier.
    QVERIFY2(qAbs(right - (from + metrics.horizontalAdvance(emissao))) <= 3,
             qPrintable(QStringLiteral("ink ends at %1, text %2 wide from %3")
                            .arg(right)
                            .arg(metrics.horizontalAdvance(emissao))
                            .arg(from)));
}

void tst_Listagem::logoReadOnce_data()
{
    formas();
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("reads");
    // reads counts the statements naming LOGOTIPO over two renders of one instance: one when the
    // logo is enabled and none when it is disabled.
    QTest::newRow("TF_Listagem") << Forma::Listagem << true << 1;
    QTest::newRow("TF_Listagem5") << Forma::Grid5 << true << 1;
    QTest::newRow("TF_Listagem, logo disabled") << Forma::Listagem << false << 0;
    QTest::newRow("TF_Listagem5, logo disabled") << Forma::Grid5 << false << 0;
}

void tst_Listagem::logoReadOnce()
{
    QFETCH(Forma, forma);
    QFETCH(bool, enabled);
    QFETCH(int, reads);

    setColumns({{0, 60}, {3, 260}});
    auto r = cria(forma, m_grid.get());
    r->QRImage1->setEnabled(enabled);
    // Only statements sent between these calls are recorded.
    hostdb::instruments::clearReceivedStatements();
    hostdb::instruments::setRecordStatements(true);
    const QString first = render(*r);
    const QString second = render(*r);
    hostdb::instruments::setRecordStatements(false);
    QCOMPARE(hostdb::instruments::receivedStatements().filter(QStringLiteral("LOGOTIPO")).size(), reads);
    // The picture is loaded on QRImage1 after rendering when enabled and never loaded when
    // disabled.
    QCOMPARE(r->QRImage1->picture().isNull(), !enabled);
    QCOMPARE(pdfprobe::pageCount(first), 1);
    QCOMPARE(pdfprobe::pageCount(second), 1);
    if (!enabled)
        return;
    // The logo is on both printouts: the top-left corner of the page is not blank.
    for (const QString& pdf : {first, second}) {
        // The page is rasterised at 48 dots per inch.
        const QImage page = pdfprobe::pageImage(pdf, 1, 48);
        QVERIFY(!page.isNull());
        // The margin of 28.35 points is about 19 pixels at 48 dpi, so the box starts 2 pixels
        // inside it at (21, 21) and spans 60 by 15 pixels.
        const QRect logo(qRound(Margin / 72 * 48) + 2, qRound(Margin / 72 * 48) + 2, 60, 15);
        // Any pixel darker than grey 200 counts, so even a light logo registers.
        int dark = 0;
        for (int y = logo.top(); y <= logo.bottom(); ++y)
            for (int x = logo.left(); x <= logo.right(); ++x)
                dark += qGray(page.pixel(x, y)) < 200;
        QVERIFY2(dark > 0, qPrintable(pdf));
    }
    // Another instance reads it again.
    auto outro = cria(forma, m_grid.get());
    hostdb::instruments::clearReceivedStatements();
    hostdb::instruments::setRecordStatements(true);
    render(*outro);
    hostdb::instruments::setRecordStatements(false);
    // The new instance sends exactly one logo query of its own.
    QCOMPARE(hostdb::instruments::receivedStatements().filter(QStringLiteral("LOGOTIPO")).size(), 1);
}

// A listing of some thirty pages: the preview shows its first page having drawn that page alone
// and read the rows from its own cursor (the grid's dataset keeps the rows it had), its last page
// shows the rows the PDF file ends with, and "Salvar como PDF" then writes every page.
void tst_Listagem::longListingPreviewedPageByPage()
{
    // With no WHERE clause every transfer is paired with every store, ordered by transfer and then
    // by store.
    m_dados->close();
    m_dados->setSql({QStringLiteral("SELECT T.ID_TRANSFERENCIA, T.DATA, T.SITUACAO, A.NOME"),
                     QStringLiteral("  FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.ALMOXARIFADO A"),
                     QStringLiteral(" ORDER BY T.ID_TRANSFERENCIA, A.CODIGO_ALMOXARIFADO")});
    m_dados->open();
    setColumns({{0, 60}, {1, 130}, {2, 70}, {3, 260}});
    // This is the number of rows the grid's query has fetched before the preview, and it must hold
    // the same count afterwards.
    const int shown = m_dados->fetchedCount();
    TF_Listagem listagem;
    listagem.CriaRelatorio(m_grid.get());
    listagem.setTitulo(QStringLiteral("Listagem de Teste"));
    const QString pdf = m_dir.filePath(QStringLiteral("longa.pdf"));

    // The modal handler fills these in while the preview runs; drawnFirst at -1 would mean the
    // handler never ran.
    int drawnFirst = -1, knownFirst = 0, last = 0, kept = 0;
    QString firstText, lastText;
    bool saved = false;
    // The handler runs when Preview opens its modal window; everything is read inside it because
    // the window is gone once Preview returns.
    ui::onNextModal([&](QDialog* dialog) {
        auto* preview = qobject_cast<report::PreviewWindow*>(dialog);
        QVERIFY(preview);
        // Right after opening, only one page has been drawn and the page count is still unknown
        // (-1).
        drawnFirst = preview->pages().drawnPages();
        knownFirst = preview->pages().knownPageCount();
        firstText = shownText(*preview, m_dir.filePath(QStringLiteral("primeira.pdf")));
        // Jumping to the end lays out every page, so the current page number is then the page
        // count.
        preview->showLastPage();
        last = preview->currentPage();
        // The pages held in memory must stay within PreviewPages::Kept even after the walk to the
        // end.
        kept = preview->pages().keptPages();
        lastText = shownText(*preview, m_dir.filePath(QStringLiteral("ultima.pdf")));
        // Saving writes the whole listing, not only the pages kept.
        saved = preview->saveAsPdfAsking(pdf);
        // Rejecting closes the preview so that Preview returns.
        preview->reject();
    });
    listagem.Preview();
    // No pending action left means the handler was used.
    QCOMPARE(ui::pendingModalActions(), 0);

    QCOMPARE(drawnFirst, 1);
    QCOMPARE(knownFirst, -1);
    QCOMPARE(m_dados->fetchedCount(), shown);
    QVERIFY2(last >= 20, qPrintable(QString::number(last)));
    QVERIFY(kept <= report::PreviewPages::Kept);
    QVERIFY(saved);
    const QStringList pages = pdfprobe::pages(pdf);
    // The saved PDF has as many pages as the preview reached.
    QCOMPARE(pages.size(), last);
    // The first and last previewed pages must list the same transfer and page numbers as the saved
    // file's first and last pages.
    QCOMPARE(numbersIn(firstText), numbersIn(pages.constFirst()));
    QCOMPARE(numbersIn(lastText), numbersIn(pages.constLast()));
    // 200 must be among the last page's numbers, and the first page's first number must be 1.
    QVERIFY(numbersIn(pages.constLast()).contains(QStringLiteral("200")));
    QVERIFY(numbersIn(pages.constFirst()).startsWith(QStringLiteral("1")));
}

QTEST_MAIN(tst_Listagem)
#include "tst_listagem.moc"
