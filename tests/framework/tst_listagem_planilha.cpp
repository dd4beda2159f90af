/*
 * Exports listings built by TF_Listagem and TF_Listagem5 to XLSX and CSV through
 * report::SheetExport and SheetExportDialog, reads the files back with readSheet and compares
 * every cell with rows fetched straight from the database. init writes transfers 9101 to 9106 from
 * Linhas and builds a grid whose seven columns cover the query's fields; listagem builds the
 * report from that grid, and confereLinhas walks the data rows. Other tests drive the preview's
 * export command and the file dialog through queued modal handlers. They also check that a cancel,
 * a failed write or a refused overwrite leaves the target folder as it was, running the failing
 * write under ComoOutroUsuario and, for a full disk, inside DiscoCheio.
 */
#include "framework/U_Listagem.h"
#include "framework/U_Listagem5.h"
#include "platform/db/Query.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/SheetExport.h"
#include "platform/report/SheetExportDialog.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ShowModal.h"
#include "support/LibrarySession.h"
#include "support/SheetReader.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/mount.h>
#include <unistd.h>

using namespace testsupport;

// A listing exported to a spreadsheet and read back by independent readers (openpyxl, Python's
// csv module), every cell against the rows in the database. Transfers 9101 to 9106 carry one item
// each, of a material whose name holds accents, quotes, a semicolon, a line break or a formula;
// quantities negative, large and null; dates with and without a time, and null.
namespace {

// Only transfers above 9100 are read, the ones init and cursorProprio insert; each has one item,
// so there is one row per transfer, in number order.
const QString Sql = QStringLiteral(
    "SELECT T.ID_TRANSFERENCIA, M.NOME, I.QUANTIDADE_DIGITADA, I.VALOR_TOTAL, T.DATA, T.DATA_ALTERACAO, "
    "T.USUARIO_ALTERACAO FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.ITEM_TRANSFERENCIA I, QORTA_MAT.MATERIAL "
    "M "
    "WHERE I.ID_TRANSFERENCIA = T.ID_TRANSFERENCIA AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL "
    "AND T.ID_TRANSFERENCIA > 9100 ORDER BY T.ID_TRANSFERENCIA");
// The fields in SELECT order; column c of a written row is compared with field c of the database
// row.
const QStringList Campos = {"ID_TRANSFERENCIA", "NOME", "QUANTIDADE_DIGITADA",
                            "VALOR_TOTAL",      "DATA", "DATA_ALTERACAO",
                            "USUARIO_ALTERACAO"};
// The header row of each sheet must equal these titles, by index.
const QStringList Titulos = {"Número", "Material",  "Quantidade", "Valor Total",
                             "Data",   "Alteração", "Usuário"};
// Widths are in report units, and the XLSX check expects width / 7 characters, so 60 becomes about
// 8.57.
const QList<int> Larguras = {60, 250, 100, 110, 80, 130, 90};
// The title is written as the first cell of the first row of every sheet and of the CSV.
const QString Titulo = QStringLiteral("Listagem de Itens Transferidos");

// One seeded transfer with its single item.
struct Linha
{
    // The material name, as UTF-8.
    const char* nome;
    QVariant quantidade;
    QVariant valor;
    // Parsed with the 'DD/MM/YYYY HH24:MI:SS' mask when inserted.
    const char* data;
    const char* alteracao; // null: no date
    // A null usuario inserts NULL, like alteracao.
    const char* usuario;
};

// Row n goes to transfer 9100 + n, item 991000 + n and material n, counting from 1.
const Linha Linhas[] = {
    {"Válvula de Pressão Ç ãõ — nº 5", 1500, 975, "20/06/2024 00:00:00", "20/06/2024 14:30:15", "ALMOX"},
    {"Tubo 1/2\" \"curvo\"; 'aço' inox", -1234.56789, -987654321.5, "31/12/2024 23:59:58", nullptr, nullptr},
    {"=SOMA(A1:A9)", 9999999999.99999, 123456789.123456, "01/01/1999 00:00:00", "02/01/1999 08:00:00",
     "=1+1"},
    {"+55 11 9999-0000", QVariant(), QVariant(), "29/02/2024 12:00:00", nullptr, "@admin"},
    {"-10% de desconto", -0.00001, 0, "15/08/2030 00:00:00", "15/08/2030 00:00:00", "-"},
    {"@usuario\nsegunda linha", 0.5, 0.000001, "05/03/2024 07:05:09", nullptr, "O'Brien \"Jr\""},
};

// Picks the class the listing is built with; both are read through CriaRelatorio.
enum class Forma
{
    Listagem,
    Listagem5
};

// Builds the one-based position used in failure messages.
QString onde(int linha, int coluna)
{
    return QStringLiteral("row %1, column %2").arg(linha).arg(coluna);
}

// Every file of a folder with its contents.
QMap<QString, QByteArray> conteudo(const QString& pasta)
{
    QMap<QString, QByteArray> arquivos;
    const QDir dir(pasta);
    // Hidden and system entries are included, so no leftover file escapes the comparison.
    for (const QString& nome : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(dir.filePath(nome));
        // A file that cannot be read is still recorded, under a fixed marker, so its presence
        // counts.
        if (f.open(QIODevice::ReadOnly))
            arquivos.insert(nome, f.readAll());
        else
            arquivos.insert(nome, "(unreadable)");
    }
    return arquivos;
}

// Runs as another user while it lives, where the test runs as root (who may write anywhere).
class ComoOutroUsuario final
{
public:
    // Only the effective uid changes, and only when it is 0; otherwise the process already meets
    // permission checks.
    ComoOutroUsuario()
    {
        // m_trocou records success, so the destructor switches back only after a real switch.
        if (::geteuid() == 0)
            m_trocou = ::seteuid(65534) == 0;
    }
    ~ComoOutroUsuario()
    {
        // Failing to regain root would leave the rest of the run under the other user, so the run
        // stops.
        if (m_trocou && ::seteuid(0) != 0)
            qFatal("could not become root again");
    }

private:
    bool m_trocou = false;
};

// A file system of 256 KB mounted on a folder and filled up, for as long as it lives.
class DiscoCheio final
{
public:
    // Mounting needs the right to mount; montado reports whether it took place, and mode 0777 lets
    // the other user write into it.
    explicit DiscoCheio(const QString& pasta) : m_pasta(QFile::encodeName(pasta))
    {
        m_montado = ::mount("tmpfs", m_pasta.constData(), "tmpfs", 0, "size=256k,mode=0777") == 0;
    }
    // Unmounts only what this object mounted; a failure is reported as a warning, not a stop.
    ~DiscoCheio()
    {
        if (m_montado && ::umount(m_pasta.constData()) != 0)
            qWarning("could not unmount %s: %s", m_pasta.constData(), strerror(errno));
    }
    // Unmounts now: fails while a file of it is still open.
    bool desmonta()
    {
        // If it was mounted and umount succeeds, the flag drops to false and the method returns
        // true; if umount fails, the flag stays true and it returns false.
        m_montado = m_montado && ::umount(m_pasta.constData()) != 0;
        return !m_montado;
    }
    bool montado() const { return m_montado; }
    // Writes 4096-byte blocks until a write or a flush comes up short, leaving the 256 KB file
    // system full; the file is closed when f goes out of scope.
    void enche()
    {
        QFile f(QString::fromLocal8Bit(m_pasta) + "/enchimento");
        if (!f.open(QIODevice::WriteOnly))
            return;
        const QByteArray bloco(4096, 'x');
        // Flushing each block pushes it to the file system, so a full disk shows up at that block.
        while (f.write(bloco) == bloco.size() && f.flush()) {
        }
    }

private:
    QByteArray m_pasta;
    bool m_montado = false;
};

} // namespace

// Both types are data columns of these tests, so the meta-type system must know them.
Q_DECLARE_METATYPE(Forma)
Q_DECLARE_METATYPE(report::SheetExport::Format)

class tst_ListagemPlanilha final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void celulasIguaisAoBanco_data();
    void celulasIguaisAoBanco();
    void cursorProprio_data();
    void cursorProprio();
    void comandoDaPrevia();
    void planilhaCheiaContinuaNaSeguinte();
    void cancelarNaoDeixaArquivo_data();
    void cancelarNaoDeixaArquivo();
    void falhaNaoDeixaArquivo_data();
    void falhaNaoDeixaArquivo();
    void substituiSoComConfirmacao_data();
    void substituiSoComConfirmacao();

private:
    // The database of the current session, one per test function and data row.
    QSqlDatabase db() const { return m_session->db(); }
    // Builds the listing with CriaRelatorio over m_grid and sets Titulo, which becomes the first
    // row of every export.
    std::unique_ptr<TF_Relatorio_Default> listagem(Forma forma = Forma::Listagem);
    // Checks the rows of a read workbook against the database, from `primeira` on.
    void confereLinhas(const QJsonArray& linhas, int primeira, const QList<QVariantList>& banco, int desde);

    std::unique_ptr<LibrarySession> m_session;
    std::unique_ptr<db::Query> m_dados;
    std::unique_ptr<ui::DBGrid> m_grid;
    QTemporaryDir m_dir;
};

void tst_ListagemPlanilha::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Only the interpreter's presence is checked here.
    QVERIFY2(QFile::exists("/usr/bin/python3"), "Debian's python3 (with python3-openpyxl) is needed");
}

void tst_ListagemPlanilha::init()
{
    m_session = std::make_unique<LibrarySession>();
    // The delay is reset for every test function because it is a shared setting and
    // cancelarNaoDeixaArquivo sets it to 0.
    report::SheetExportDialog::setProgressDelay(500);
    int n = 0;
    for (const Linha& l : Linhas) {
        ++n;
        // Material n gets its name from Linhas, so names with quotes, accents, a line break or a
        // formula-like start reach the export.
        exec(db(), "UPDATE QORTA_MAT.MATERIAL SET NOME = :n WHERE CODIGO_MATERIAL = :c",
             {{"n", QString::fromUtf8(l.nome)}, {"c", n}});
        // A null usuario or alteracao is bound as an empty QVariant, which the column stores as
        // NULL.
        exec(db(),
             "INSERT INTO QORTA_MAT.TRANSFERENCIA (ID_TRANSFERENCIA, CODIGO_ALMOXARIFADO, "
             "CODIGO_ALMOXARIFADO_DESTINO, DATA, USUARIO_ALTERACAO, DATA_ALTERACAO, SITUACAO) VALUES (:id, "
             "1, 10, "
             "TO_DATE(:d, 'DD/MM/YYYY HH24:MI:SS'), :u, TO_DATE(:a, 'DD/MM/YYYY HH24:MI:SS'), 'P')",
             {{"id", 9100 + n},
              {"d", QString::fromLatin1(l.data)},
              {"u", l.usuario ? QVariant(QString::fromUtf8(l.usuario)) : QVariant()},
              {"a", l.alteracao ? QVariant(QString::fromLatin1(l.alteracao)) : QVariant()}});
        // Quantity and value are bound as given, so an empty QVariant inserts NULL; QUANTIDADE is
        // always 1.
        exec(db(),
             "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, "
             "CODIGO_MATERIAL, "
             "QUANTIDADE_DIGITADA, QUANTIDADE, VALOR_TOTAL) VALUES (:k, :id, :m, :q, 1, :v)",
             {{"k", 991000 + n}, {"id", 9100 + n}, {"m", n}, {"q", l.quantidade}, {"v", l.valor}});
    }
    m_dados = std::make_unique<db::Query>();
    m_dados->setDatabaseName("Data_Base");
    m_dados->setSql({Sql});
    m_dados->open();
    m_grid = std::make_unique<ui::DBGrid>();
    m_grid->setQuery(m_dados.get());
    // Seven columns in field order, with the widths of Larguras.
    QList<ui::GridColumn> colunas;
    for (int i = 0; i < Campos.size(); ++i) {
        ui::GridColumn c;
        c.fieldName = Campos.at(i);
        c.title = Titulos.at(i);
        c.width = Larguras.at(i);
        colunas << c;
    }
    m_grid->setColumns(colunas);
}

void tst_ListagemPlanilha::cleanup()
{
    // Drops handlers a failed test left unused, so they cannot catch the next test's dialogs.
    ui::clearModalActions();
    // Objects are destroyed in reverse order of creation, so the grid never outlives its query.
    m_grid.reset();
    m_dados.reset();
    m_session.reset();
}

std::unique_ptr<TF_Relatorio_Default> tst_ListagemPlanilha::listagem(Forma forma)
{
    std::unique_ptr<TF_Relatorio_Default> r;
    if (forma == Forma::Listagem) {
        auto l = std::make_unique<TF_Listagem>();
        l->CriaRelatorio(m_grid.get());
        r = std::move(l);
    } else {
        auto l = std::make_unique<TF_Listagem5>();
        l->CriaRelatorio(m_grid.get());
        r = std::move(l);
    }
    r->setTitulo(Titulo);
    return r;
}

void tst_ListagemPlanilha::confereLinhas(const QJsonArray& linhas, int primeira,
                                         const QList<QVariantList>& banco, int desde)
{
    // Read row i pairs with database row desde + i - primeira, so with primeira 2 and desde 4 the
    // third read row (index 2) is compared with database row 4.
    for (int i = primeira; i < linhas.size(); ++i) {
        const QJsonArray celulas = linhas.at(i).toArray();
        const QVariantList& esperado = banco.at(desde + i - primeira);
        // Each cell must hold the database value under the "General" number format; failures
        // report a one-based row and column.
        for (int c = 0; c < esperado.size(); ++c) {
            QString erro;
            QVERIFY2(xlsxCellHolds(celulas.at(c), esperado.at(c), QStringLiteral("General"), erro),
                     qPrintable(onde(i + 1, c + 1) + ": " + erro));
        }
    }
}

void tst_ListagemPlanilha::celulasIguaisAoBanco_data()
{
    QTest::addColumn<Forma>("forma");
    QTest::addColumn<report::SheetExport::Format>("formato");
    QTest::newRow("TF_Listagem, XLSX") << Forma::Listagem << report::SheetExport::Format::Xlsx;
    QTest::newRow("TF_Listagem, CSV") << Forma::Listagem << report::SheetExport::Format::Csv;
    QTest::newRow("TF_Listagem5, XLSX") << Forma::Listagem5 << report::SheetExport::Format::Xlsx;
    QTest::newRow("TF_Listagem5, CSV") << Forma::Listagem5 << report::SheetExport::Format::Csv;
}

void tst_ListagemPlanilha::celulasIguaisAoBanco()
{
    QFETCH(Forma, forma);
    QFETCH(report::SheetExport::Format, formato);

    // The database's own view of the rows, whose count must equal the six seeded in init.
    const QList<QVariantList> banco = rows(db(), Sql);
    QCOMPARE(banco.size(), int(std::size(Linhas)));
    auto r = listagem(forma);
    const bool csv = formato == report::SheetExport::Format::Csv;
    const QString caminho = m_dir.filePath(csv ? "lista.csv" : "lista.xlsx");
    report::SheetExport exportacao(r->relatorio());
    QVERIFY(exportacao.write(caminho));
    // rows() counts only the data rows, not the title and header rows.
    QCOMPARE(exportacao.rows(), banco.size());
    const QJsonObject lido = readSheet(caminho);

    if (csv) {
        // The CSV must start with a byte order mark and end its lines with CRLF.
        QVERIFY(lido.value("bom").toBool());
        QVERIFY(lido.value("crlf").toBool());
        const QJsonArray linhas = lido.value("rows").toArray();
        // A title row and a header row come first, then one row per database row, so data starts
        // at index 2 and is reported as row i + 3.
        QCOMPARE(linhas.size(), 2 + banco.size());
        QCOMPARE(linhas.at(0).toArray().at(0).toString(), Titulo);
        QStringList titulos;
        for (const QJsonValue& t : linhas.at(1).toArray())
            titulos << t.toString();
        QCOMPARE(titulos, Titulos);
        for (int i = 0; i < banco.size(); ++i) {
            const QJsonArray campos = linhas.at(2 + i).toArray();
            // Fields holding separators, quotes or line breaks must still come back as exactly
            // seven fields.
            QCOMPARE(campos.size(), Campos.size());
            for (int c = 0; c < Campos.size(); ++c) {
                QString erro;
                QVERIFY2(csvFieldHolds(campos.at(c).toString(), banco.at(i).at(c), erro),
                         qPrintable(onde(i + 3, c + 1) + ": " + erro));
            }
        }
        return;
    }

    const QJsonArray planilhas = lido.value("sheets").toArray();
    QCOMPARE(planilhas.size(), 1);
    const QJsonObject planilha = planilhas.at(0).toObject();
    QCOMPARE(planilha.value("name").toString(), QStringLiteral("Planilha1"));
    // "A3" freezes the title and header rows above the data.
    QCOMPARE(planilha.value("freeze").toString(), QStringLiteral("A3"));
    const QJsonArray linhas = planilha.value("rows").toArray();
    QCOMPARE(linhas.size(), 2 + banco.size());
    const QJsonObject titulo = linhas.at(0).toArray().at(0).toObject();
    QCOMPARE(titulo.value("v").toString(), Titulo);
    for (int c = 0; c < Titulos.size(); ++c) {
        const QJsonObject t = linhas.at(1).toArray().at(c).toObject();
        QCOMPARE(t.value("v").toString(), Titulos.at(c));
        // Header cells must be bold.
        QVERIFY(t.value("b").toBool());
        // The spreadsheet keeps a width in characters of 7 pixels.
        const double largura = planilha.value("widths").toArray().at(c).toDouble();
        QVERIFY2(qAbs(largura * 7 - Larguras.at(c)) < 1.0, qPrintable(QString::number(largura)));
    }
    confereLinhas(linhas, 2, banco, 0);
}

void tst_ListagemPlanilha::cursorProprio_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("XLSX") << "longa.xlsx";
    QTest::newRow("CSV") << "longa.csv";
}

void tst_ListagemPlanilha::cursorProprio()
{
    QFETCH(QString, nome);
    // More rows than the grid reads at once: the export reads them through a cursor of its own,
    // and the list keeps the rows it had read.
    for (int id = 9200; id < 9500; ++id) {
        // Adds 300 transfers, 9200 to 9499, each with one item of material 7, whose values are the
        // ids' negatives.
        exec(db(),
             "INSERT INTO QORTA_MAT.TRANSFERENCIA (ID_TRANSFERENCIA, CODIGO_ALMOXARIFADO, "
             "CODIGO_ALMOXARIFADO_DESTINO, DATA, SITUACAO) VALUES (:id, 1, 10, SYSDATE - :id / 24, 'P')",
             {{"id", id}});
        exec(db(),
             "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, "
             "CODIGO_MATERIAL, "
             "QUANTIDADE_DIGITADA, QUANTIDADE, VALOR_TOTAL) VALUES (:id, :id, 7, :id / 7, 1, -:id)",
             {{"id", id}});
    }
    m_dados->close();
    m_dados->open();
    // canFetchMore confirms that the grid's query has not yet read every row.
    QVERIFY(m_dados->canFetchMore());
    const int lidas = m_dados->fetchedCount();
    auto r = listagem();
    const QString caminho = m_dir.filePath(nome);
    QVERIFY(report::SheetExport(r->relatorio()).write(caminho));
    // The export leaves the grid's fetched row count unchanged.
    QCOMPARE(m_dados->fetchedCount(), lidas);

    const QList<QVariantList> banco = rows(db(), Sql);
    // 300 added rows plus the six seeded ones.
    QCOMPARE(banco.size(), 300 + int(std::size(Linhas)));
    const QJsonObject lido = readSheet(caminho);
    if (nome.endsWith(".xlsx")) {
        const QJsonArray linhas = lido.value("sheets").toArray().at(0).toObject().value("rows").toArray();
        QCOMPARE(linhas.size(), 2 + banco.size());
        confereLinhas(linhas, 2, banco, 0);
        return;
    }
    const QJsonArray linhas = lido.value("rows").toArray();
    QCOMPARE(linhas.size(), 2 + banco.size());
    for (int i = 0; i < banco.size(); ++i) {
        for (int c = 0; c < Campos.size(); ++c) {
            QString erro;
            QVERIFY2(csvFieldHolds(linhas.at(2 + i).toArray().at(c).toString(), banco.at(i).at(c), erro),
                     qPrintable(onde(i + 3, c + 1) + ": " + erro));
        }
    }
}

void tst_ListagemPlanilha::comandoDaPrevia()
{
    auto r = listagem();
    QStringList filtros;
    QString atalho;
    // Handlers run in the order queued: first the preview, then the file dialog its export action
    // opens.
    ui::onNextModal([&](QDialog* dialog) {
        auto* previa = qobject_cast<report::PreviewWindow*>(dialog);
        QVERIFY(previa);
        QVERIFY(previa->exportAction());
        QCOMPARE(previa->exportAction()->text(), QStringLiteral("Exportar &planilha..."));
        atalho = previa->exportAction()->shortcut().toString();
        // trigger opens the file dialog inside this call, where the second handler takes it; close
        // then ends the preview.
        previa->exportAction()->trigger();
        previa->close();
    });
    ui::onNextModal([&](QDialog* dialog) {
        auto* arquivo = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(arquivo);
        // The offered filters are kept and checked after Preview returns.
        filtros = arquivo->nameFilters();
        // A name without extension takes the kind of file chosen: an XLSX workbook.
        arquivo->selectFile(m_dir.filePath("previa"));
        static_cast<QDialog*>(arquivo)->accept();
    });
    r->Preview();
    // Zero pending actions means both dialogs appeared and were handled.
    QCOMPARE(ui::pendingModalActions(), 0);
    QCOMPARE(atalho, QStringLiteral("Ctrl+E"));
    QCOMPARE(filtros,
             (QStringList{report::SheetExportDialog::XlsxFilter, report::SheetExportDialog::CsvFilter}));
    // The name given without an extension was saved as previa.xlsx.
    const QJsonArray planilhas = readSheet(m_dir.filePath("previa.xlsx")).value("sheets").toArray();
    QCOMPARE(planilhas.size(), 1);
    confereLinhas(planilhas.at(0).toObject().value("rows").toArray(), 2, rows(db(), Sql), 0);
}

void tst_ListagemPlanilha::planilhaCheiaContinuaNaSeguinte()
{
    auto r = listagem();
    const QList<QVariantList> banco = rows(db(), Sql);
    const QString caminho = m_dir.filePath("folhas.xlsx");
    report::SheetExport exportacao(r->relatorio());
    exportacao.setRowsPerSheet(4); // two header rows and two rows of the listing
    QVERIFY(exportacao.write(caminho));
    const QJsonArray planilhas = readSheet(caminho).value("sheets").toArray();
    // Six rows at two per sheet make three sheets.
    QCOMPARE(planilhas.size(), 3);
    for (int p = 0; p < planilhas.size(); ++p) {
        const QJsonObject planilha = planilhas.at(p).toObject();
        // The sheets are named Planilha1 to Planilha3, and each is frozen under its own title and
        // header.
        QCOMPARE(planilha.value("name").toString(), QStringLiteral("Planilha%1").arg(p + 1));
        QCOMPARE(planilha.value("freeze").toString(), QStringLiteral("A3"));
        const QJsonArray linhas = planilha.value("rows").toArray();
        QCOMPARE(linhas.size(), 4);
        QCOMPARE(linhas.at(0).toArray().at(0).toObject().value("v").toString(), Titulo);
        QCOMPARE(linhas.at(1).toArray().at(1).toObject().value("v").toString(), Titulos.at(1));
        QVERIFY(linhas.at(1).toArray().at(1).toObject().value("b").toBool());
        // Sheet p holds database rows 2p and 2p + 1.
        confereLinhas(linhas, 2, banco, 2 * p);
    }
}

void tst_ListagemPlanilha::cancelarNaoDeixaArquivo_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("existe");
    // existe says whether a file of that name is already there before the export.
    QTest::newRow("XLSX, a new file") << "cancelada.xlsx" << false;
    QTest::newRow("CSV, a new file") << "cancelada.csv" << false;
    QTest::newRow("XLSX over an existing file") << "existente.xlsx" << true;
    QTest::newRow("CSV over an existing file") << "existente.csv" << true;
}

void tst_ListagemPlanilha::cancelarNaoDeixaArquivo()
{
    QFETCH(QString, nome);
    QFETCH(bool, existe);

    QTemporaryDir pasta;
    if (existe) {
        QFile f(pasta.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An existing file must survive a cancel unchanged.
        f.write("o arquivo de antes");
    }
    // Snapshot of the folder, compared after the cancel.
    const auto antes = conteudo(pasta.path());
    auto r = listagem();
    // With no delay the progress dialog appears as soon as the first row is exported.
    report::SheetExportDialog::setProgressDelay(0);
    QString texto;
    // The zero timer fires once the export lets events through; it records the label of the
    // visible progress dialog and cancels it.
    QTimer::singleShot(0, qApp, [&texto] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progresso = qobject_cast<QProgressDialog*>(w);
            if (progresso && progresso->isVisible()) {
                texto = progresso->labelText();
                progresso->cancel();
            }
        }
    });
    report::SheetExportDialog exportacao(r->relatorio(), nullptr);
    // A cancelled export returns false.
    QVERIFY(!exportacao.exportTo(pasta.filePath(nome)));
    // Exactly one row had been exported when the cancel arrived.
    QCOMPARE(texto, QStringLiteral("Exportando \"%1\"...\nLinhas exportadas: 1").arg(nome));
    // The folder holds just what it held before: no new file, no partial file, and the old one
    // unchanged.
    QCOMPARE(conteudo(pasta.path()), antes);
}

void tst_ListagemPlanilha::falhaNaoDeixaArquivo_data()
{
    // caso selects how the write fails, and motivo is the reason expected at the end of the error
    // message.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("motivo");
    for (const char* nome : {"falha.xlsx", "falha.csv"}) {
        // Each of the three failures is run for both formats.
        QTest::addRow("the folder gone, %s", nome) << "pasta" << nome << "a pasta não existe";
        QTest::addRow("no permission, %s", nome)
            << "permissao" << nome << "não há permissão para gravar na pasta";
        QTest::addRow("disk full, %s", nome) << "disco" << nome << "não há espaço livre no disco";
    }
}

void tst_ListagemPlanilha::falhaNaoDeixaArquivo()
{
    QFETCH(QString, caso);
    QFETCH(QString, nome);
    QFETCH(QString, motivo);

    QTemporaryDir raiz;
    // Lets group and others enter and read raiz, so the process under the other user can reach
    // destino.
    QVERIFY(QFile::setPermissions(raiz.path(), QFile::permissions(raiz.path()) | QFile::ReadOther |
                                                   QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    const QString pasta = raiz.filePath("destino");
    QVERIFY(QDir().mkdir(pasta));
    std::unique_ptr<DiscoCheio> disco;
    if (caso == "disco") {
        // The file system is mounted on destino before the old file is written, so that file lives
        // inside it.
        disco = std::make_unique<DiscoCheio>(pasta);
        // QSKIP ends this data row when the mount did not take place.
        if (!disco->montado())
            QSKIP("mounting a small file system needs root");
    }
    const QString caminho = QDir(pasta).filePath(nome);
    // Every case except a missing folder starts with an old file that the failure must leave
    // intact.
    if (caso != "pasta") {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("o arquivo de antes");
    }
    // Removes destino itself, so the write finds no folder.
    if (caso == "pasta")
        QVERIFY(QDir(pasta).removeRecursively());
    // Read and enter only, for the owner, group and others: the folder can be listed but not
    // written to.
    if (caso == "permissao")
        QVERIFY(QFile::setPermissions(pasta, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                 QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    // Filling comes last, after the old file is in place.
    if (disco)
        disco->enche();
    // The snapshot is taken before the switch of user.
    const auto antes = conteudo(pasta);

    auto r = listagem();
    QString mensagem;
    {
        // The switch lasts only for this block, so the comparison below and the removal of raiz
        // run under the original user.
        ComoOutroUsuario outro;
        try {
            // The failure is expected as a report::ReportError, so write's return value is not
            // used.
            report::SheetExport(r->relatorio()).write(caminho);
        } catch (const report::ReportError& e) {
            mensagem = QString::fromUtf8(e.what());
        }
    }
    // The message must name the full path and the expected reason.
    QCOMPARE(mensagem, QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(caminho, motivo));
    QCOMPARE(conteudo(pasta), antes);
    // Nor does the export keep a file there open: its room on the disk is free again.
    if (disco)
        QVERIFY(disco->desmonta());
}

void tst_ListagemPlanilha::substituiSoComConfirmacao_data()
{
    QTest::addColumn<bool>("confirma");
    QTest::newRow("replaced when confirmed") << true;
    QTest::newRow("kept when not confirmed") << false;
}

void tst_ListagemPlanilha::substituiSoComConfirmacao()
{
    QFETCH(bool, confirma);

    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("lista.csv");
    {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("o arquivo de antes");
    }
    auto r = listagem();
    QString pergunta;
    // Handles the file dialog that run opens.
    ui::onNextModal([&](QDialog* dialog) {
        auto* arquivo = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(arquivo);
        // Chooses CSV as the kind of file, matching lista.csv.
        arquivo->selectNameFilter(report::SheetExportDialog::CsvFilter);
        // The file dialog asks before it accepts a file that exists.
        QTimer::singleShot(0, qApp, [&pergunta, confirma, arquivo] {
            // The confirmation box is the active modal widget while accept asks; without one,
            // nothing is recorded and pergunta stays empty.
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa)
                return;
            pergunta = caixa->text();
            caixa->button(confirma ? QMessageBox::Yes : QMessageBox::No)->click();
            // After a refusal the file dialog stays open, so it is rejected on the next turn of
            // the event loop to let run end.
            if (!confirma)
                QTimer::singleShot(0, arquivo, &QDialog::reject);
        });
        arquivo->selectFile(caminho);
        static_cast<QDialog*>(arquivo)->accept();
    });
    // run returns true only when a file was written.
    const bool gravou = report::SheetExportDialog(r->relatorio(), nullptr).run();
    QVERIFY2(pergunta.contains("lista.csv"), qPrintable(pergunta));
    QCOMPARE(gravou, confirma);
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray agora = f.readAll();
    // On a refusal the old bytes stay; on a confirm they are replaced by the title, the header and
    // six rows.
    QCOMPARE(agora == "o arquivo de antes", !confirma);
    if (confirma)
        QCOMPARE(readSheet(caminho).value("rows").toArray().size(), 2 + int(std::size(Linhas)));
}

QTEST_MAIN(tst_ListagemPlanilha)
#include "tst_listagem_planilha.moc"
