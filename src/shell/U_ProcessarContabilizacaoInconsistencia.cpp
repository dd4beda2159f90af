/*
 * Shows the server's accounting-inconsistency rows in a read-only grid and turns the same query
 * into a printable, exportable report. The constructor builds the print button, the Ctrl+E export
 * action, the query, its model and the grid, then runs FormCreate before opening the query, so the
 * company and period strings exist before any report needs them. Every model reset lays out the
 * grid's columns again from Colunas and refreshes the row count below the grid. relatorio builds
 * the report on the first print or export, and the report reads the same query through m_data. The
 * destructor releases the report before the query's model lets go of the query.
 */
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/db/ValueText.h"
#include "platform/report/DataText.h"
#include "platform/report/Label.h"
#include "platform/report/Mask.h"
#include "platform/report/Memo.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/Shape.h"
#include "platform/report/SheetExportDialog.h"
#include "platform/report/SystemData.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ShowModal.h"
#include "shell/DatabaseRoutines.h"
#include "shell/QueryDataSource.h"
#include "shell/ToolBarStrip.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One grid column: the query field it shows, the header text that replaces the field's name, and
// the width in pixels.
struct Coluna
{
    const char* campo;
    // UTF-8 text, since titles such as "Espécie" carry accented letters; both users decode it with
    // fromUtf8.
    const char* titulo;
    // Zero leaves the width unset, and because the grid stretches its last section, that column
    // takes the leftover space as long as it is placed last.
    int largura; // 0: the rest of the width
};

// The order here is the grid's visual order. updateFooter moves each found column to the next
// position, so DESCRICAO, listed last, ends up as the stretched section.
const Coluna Colunas[] = {
    {"CODIGO_EMPRESA", "Empresa", 76},
    {"DATA", "Data", 74},
    {"CHAVE", "Chave", 69},
    {"ESPECIE", "Espécie", 126},
    {"DOCUMENTO", "Documento", 146},
    {"DESCRICAO", "Descrição", 0},
};

// Builds the report fonts; the family is always Arial, and only size, bold and italic vary.
QFont arial(int points, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Arial"), points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);
    // Panel_ToolBar, PopupMenu3, Client and ClientLayout come from TF_Single_Form5; this class
    // only adds to them.
    Panel_ToolBar->addSeparator(QStringLiteral("ToolButton1"), 8);
    B_Imprime = Panel_ToolBar->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprimir o relatório"), 65);
    ui::connect(B_Imprime, &QToolButton::clicked, this,
                &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);
    // The action goes into the pop-up menu and is also added to the form itself, so with the
    // window shortcut context Ctrl+E works even while the menu is closed.
    Exporta1 = PopupMenu3->addAction(report::PreviewWindow::ExportCommand);
    Exporta1->setObjectName(QStringLiteral("Exporta1"));
    Exporta1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    Exporta1->setShortcutContext(Qt::WindowShortcut);
    addAction(Exporta1);
    ui::connect(Exporta1, &QAction::triggered, this,
                &TF_ProcessarContabilizacaoInconsistencia::Exporta1Click);

    Q_Inconsistencia = new db::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    // Runs on the connection registered as "Data_Base", not on a connection of this form's own.
    Q_Inconsistencia->setDatabaseName(QStringLiteral("Data_Base"));
    // The grid's DESCRICAO is the error text cut to 250 characters; the report prints the full
    // DESCRICAO_ERRO instead.
    Q_Inconsistencia->setSql({QStringLiteral("select i.*,"),
                              QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                              QStringLiteral("  from qorta_fis.inconsistencia_contabilizacao i"),
                              QStringLiteral("order by i.data,"), QStringLiteral("         i.especie")});
    // After each open, the listed fields get their header titles; a field the statement does not
    // return is skipped rather than failing.
    Q_Inconsistencia->afterOpen = [](db::Query& q) {
        for (const Coluna& c : Colunas) {
            if (db::Field* f = q.findField(QString::fromLatin1(c.campo)))
                f->setDisplayLabel(QString::fromUtf8(c.titulo));
        }
    };
    DS_Inconsistencia = new db::DatasetModel(this);
    DS_Inconsistencia->setQuery(Q_Inconsistencia);

    cxGrid1 = new QTableView(Client);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DS_Inconsistencia);
    // The grid is view-only: no edit triggers and whole-row selection.
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->verticalHeader()->setDefaultSectionSize(20);
    ClientLayout->addWidget(cxGrid1, 1);
    Rodape = new QLabel(Client);
    Rodape->setObjectName(QStringLiteral("Rodape"));
    Rodape->setContentsMargins(6, 2, 6, 2);
    ClientLayout->addWidget(Rodape);

    // Connected before the query opens, so a reset caused by that first open already lays out the
    // columns and the count.
    ui::connect(DS_Inconsistencia, &QAbstractItemModel::modelReset, this,
                &TF_ProcessarContabilizacaoInconsistencia::updateFooter);

    // Called before open so sEmpresaContabil and sPeriodoContabil are set before any print or
    // export can read them.
    FormCreate();
    Q_Inconsistencia->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The report, its data source and the grid's model read the query: they let go of it first.
    m_report.reset();
    // The report holds a raw pointer to m_data, so the report goes first; m_data in turn reads the
    // query.
    m_data.reset();
    // Disconnecting first keeps a model reset caused by detaching the query from running
    // updateFooter while the form is being torn down.
    DS_Inconsistencia->disconnect(this);
    DS_Inconsistencia->setQuery(nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    // The company name comes from the current company's code, converted to an integer.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toInt());
    // Each end of the period takes the first ten characters of the server's date-time text; both
    // ends are read from the server's current time.
    const QString inicio = db::dateTimeToText(DataHoraServidor()).left(10);
    const QString fim = db::dateTimeToText(DataHoraServidor()).left(10);
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
}

// Runs on every model reset, because a reset can bring back hidden or reordered sections.
void TF_ProcessarContabilizacaoInconsistencia::updateFooter()
{
    // Only the listed columns show; the grid keeps the order of the list.
    for (int c = 0; c < DS_Inconsistencia->columnCount(); ++c)
        cxGrid1->setColumnHidden(c, true);
    // The next visual slot. Example: if CHAVE were missing from the result, ESPECIE would take
    // slot 2 and DESCRICAO would take slot 4.
    int visual = 0;
    for (const Coluna& coluna : Colunas) {
        const int c = DS_Inconsistencia->columnOf(QString::fromLatin1(coluna.campo));
        if (c < 0)
            continue;
        cxGrid1->setColumnHidden(c, false);
        // The section is moved from where it currently sits, so the loop works whatever order the
        // query returned the fields in.
        cxGrid1->horizontalHeader()->moveSection(cxGrid1->horizontalHeader()->visualIndex(c), visual++);
        if (coluna.largura > 0)
            cxGrid1->setColumnWidth(c, coluna.largura);
    }
    // A closed query counts as zero rows rather than being asked for a count.
    const int linhas = Q_Inconsistencia->isActive() ? Q_Inconsistencia->recordCount() : 0;
    Rodape->setText(report::Mask(u"Total:,0").format(linhas));
}

// Built once and cached. Later calls return the same report, so its data source, bands and sheet
// columns are never rebuilt or duplicated.
report::Report& TF_ProcessarContabilizacaoInconsistencia::relatorio()
{
    if (m_report)
        return *m_report;
    // The data source wraps the form's own query, so the report prints exactly the rows the grid
    // shows, in the same order.
    m_data = std::make_unique<QueryDataSource>(*Q_Inconsistencia);
    m_report = std::make_unique<report::Report>();
    report::Report& r = *m_report;
    r.setUnit(report::Report::Unit::Millimetre);
    // All geometry below is in millimetres on an exact A4 page. The bottom margin is larger than
    // the other three.
    r.setPageSize(QPageSize(QSizeF(210.079, 296.863), QPageSize::Millimeter, QStringLiteral("A4"),
                            QPageSize::ExactMatch));
    r.setMargins(QMarginsF(6.35, 6.35, 6.35, 19.05));
    r.setFont(arial(8));
    r.setTitle(QStringLiteral("Relação Inconsistências Contabilização"));
    r.setDataSource(m_data.get());
    // Registered only here, and pplbEmpresa and pplbPeriodo are set further down in this same
    // build, so the callback never runs before the labels exist.
    r.setBeforePrint([this](report::Report&, bool&) { RelatorioBeforePrint(); });

    // The printable width between the margins; every horizontal line spans the whole of it.
    const qreal largura = r.bandWidth();
    // Makes an auto-sized label: the width starts at zero and grows to fit the text. The label is
    // returned so that callers can keep a pointer to it, as pplbEmpresa and pplbPeriodo do.
    auto texto = [](report::Band& band, const QString& text, qreal left, qreal top, const QFont& font) {
        report::Label& l = band.add<report::Label>(text);
        l.setGeometry(left, top, 0, 4.2);
        l.setAutoSize(true);
        l.setFont(font);
        return &l;
    };
    auto linha = [largura](report::Band& band, qreal top) {
        band.add<report::Shape>(report::Shape::Kind::HorizontalLine).setGeometry(0, top, largura, 0);
    };

    report::Band& cabecalho = r.pageHeader();
    cabecalho.setHeight(38.1);
    // The title text is read from the report title set above, so both always match.
    report::Label& titulo = cabecalho.add<report::Label>(r.title(), QStringLiteral("Titulo"));
    titulo.setGeometry(99.748, 11.377, 97.102, 6);
    titulo.setAlignment(Qt::AlignRight);
    titulo.setFont(arial(14, true));
    linha(cabecalho, 18.256);
    texto(cabecalho, QStringLiteral("Empresa:"), 0.794, 20.638, arial(9, false, true));
    pplbEmpresa = texto(cabecalho, QStringLiteral("-"), 15.61, 20.638, arial(9));
    texto(cabecalho, QStringLiteral("Período:"), 2.117, 25.4, arial(9, false, true));
    pplbPeriodo = texto(cabecalho, QStringLiteral("-"), 15.61, 25.4, arial(9));
    linha(cabecalho, 32.808);
    // The column headings. Their left edges roughly line up with the detail fields below, and
    // their texts are reused as the sheet's column titles.
    const struct
    {
        const char* texto;
        qreal esquerda;
    } titulos[] = {{"Empresa", 0.794},  {"Data", 13.229},      {"Chave", 40.217},
                   {"Espécie", 49.477}, {"Documento", 86.519}, {"Descrição", 107.95}};
    for (const auto& t : titulos)
        texto(cabecalho, QString::fromUtf8(t.texto), t.esquerda, 33.3, arial(8));
    linha(cabecalho, 37.306);

    report::Band& detalhe = r.detail();
    detalhe.setHeight(3.704);
    const struct
    {
        const char* campo;
        qreal esquerda;
        qreal largura;
    } campos[] = {{"CODIGO_EMPRESA", 0.529, 11.113},
                  {"DATA", 13.229, 16.933},
                  {"CHAVE", 30.956, 17.463},
                  {"ESPECIE", 49.213, 35.983},
                  {"DOCUMENTO", 86.519, 20.638}};
    // Five data fields; the description is handled separately as a Memo.
    for (const auto& c : campos) {
        report::DataText& d = detalhe.add<report::DataText>(QString::fromLatin1(c.campo));
        d.setGeometry(c.esquerda, 0, c.largura, 3.704);
    }
    // A Memo bound to DESCRICAO_ERRO, so the whole error text prints rather than the grid's
    // 250-character cut.
    report::Memo& descricao = detalhe.add<report::Memo>(QStringLiteral("DESCRICAO_ERRO"));
    descricao.setGeometry(107.95, 0, 85.461, 3.704);

    report::Band& rodape = r.pageFooter();
    rodape.setHeight(5.027);
    rodape.setFont(arial(9));
    linha(rodape, 0);
    texto(rodape, QStringLiteral("Qorta ERP - Transferência Material Almoxarifado"), 0, 0.8, arial(9));
    texto(rodape, QStringLiteral("Emissão:"), 138.377, 0.8, arial(9));
    // The emission date and the page number are filled in by the report at print time, not by this
    // form.
    report::SystemData& emissao = rodape.add<report::SystemData>(report::SystemData::Kind::Date);
    emissao.setGeometry(153.723, 0.8, 22, 4.2);
    emissao.setFont(arial(9));
    texto(rodape, QStringLiteral("Pag.:"), 178.859, 0.8, arial(9));
    report::SystemData& pagina = rodape.add<report::SystemData>(report::SystemData::Kind::PageNumber);
    pagina.setGeometry(194.998, 0.8, 8, 4.2);
    pagina.setFont(arial(9));

    // Exported, the company and the period come first, then the columns of the report (the whole
    // description, as it prints).
    r.sheet().facts = {{QStringLiteral("Empresa:"), nullptr, {}, {}, sEmpresaContabil},
                       {QStringLiteral("Período:"), nullptr, {}, {}, sPeriodoContabil}};
    // The five detail fields become sheet columns in the same order and with the same widths.
    for (const auto& c : campos)
        r.sheet().columns.push_back({QString(), QString::fromLatin1(c.campo), {}, c.largura});
    // Sixth column: the full description, with the width of the Memo.
    r.sheet().columns.push_back({QString(), QStringLiteral("DESCRICAO_ERRO"), {}, 85.461});
    // Five fields plus the description give six columns, and titulos has six entries, so index i
    // stays in range and each column takes the heading printed above it.
    for (size_t i = 0; i < r.sheet().columns.size(); ++i)
        r.sheet().columns[i].title = QString::fromUtf8(titulos[i].texto);
    return r;
}

// Copies the strings computed in FormCreate into the header labels just before printing.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    pplbEmpresa->setText(sEmpresaContabil);
    pplbPeriodo->setText(sPeriodoContabil);
}

// Builds the report if needed, then lets the export dialog write out its sheet facts and columns.
void TF_ProcessarContabilizacaoInconsistencia::Exporta1Click()
{
    report::SheetExportDialog(relatorio(), this).run();
}

// The report is built before the dialog opens, and it prints only when the dialog is accepted;
// cancelling prints nothing.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    report::Report& r = relatorio();
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (ui::showModal(&dialog) == QDialog::Accepted)
        r.print(&printer);
}
