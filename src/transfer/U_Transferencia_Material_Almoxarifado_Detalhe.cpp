/*
 * Edits one warehouse transfer: its header, its items and the output invoice and destination
 * receipt they give rise to. The header is the base form's MainTable, which ligaCabecalho binds to
 * DS_Transferencia; the items live in the cached Q_Item_Transferencia and are edited through the
 * item form made in FormCreate, which calls back here for the header and for warehouse checks.
 * Field exits, item posts and the invoice button call visualizaCabecalho, which reopens Q_Origem
 * and, between two companies, Q_Destino over the destination company's database link, then turns
 * commands on or off. Rule checks come from TransferenciaRegras: a refusal shows its message and
 * throws ui::Abort.
 */
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"

#include "framework/C_EntryGrid2.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/TemporaryQuery.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/ValueText.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "shell/DatabaseRoutines.h"
#include "transfer/TransferenciaPesquisas.h"
#include "transfer/TransferenciaRegras.h"
#include "transfer/TransferenciaSql.h"
#include "transfer/U_Imprime_Transferencia_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe_Item.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

// Set as the constructor's first step and cleared by the destructor, so the list's AfterInsert and
// AfterEdit handlers can reach the open editor.
TF_Transferencia_Material_Almoxarifado_Detalhe* F_Transferencia_Material_Almoxarifado_Detalhe = nullptr;

namespace {

// The invoice button's caption doubles as its state: SpeedButton1Click compares it with GerarNota
// to choose between generating and deleting the output invoice.
const QString GerarNota = QStringLiteral("&Gerar Nota");
const QString ExcluirNota = QStringLiteral("&Excluir Nota");

// Always a single "Ok" button; the callers decide whether to abort afterwards.
void mensagem(const QString& texto, ui::Prompter::Icon icone)
{
    ui::prompter().message(texto, icone, ui::Prompter::Buttons::Ok);
}

// Positioned at fixed coordinates; adjustSize fits the label to its text.
QLabel* rotulo(QWidget* parent, const QString& objectName, const QString& texto, int x, int y)
{
    auto* label = new QLabel(texto, parent);
    label->setObjectName(objectName);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// Bold navy text bound to one field of the source.
ui::DBText* textoNegrito(QWidget* parent, const QString& objectName, db::DataSource* source,
                         const QString& field, const QRect& geometry)
{
    auto* text = new ui::DBText(parent);
    text->setObjectName(objectName);
    text->setDataSource(source);
    text->setDataField(field);
    QFont font = text->font();
    font.setBold(true);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, ui::colors::navy());
    text->setPalette(palette);
    text->setGeometry(geometry);
    return text;
}

QToolButton* botao(QWidget* parent, const QString& objectName, const QString& caption, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    // Like the tool bar's buttons they take no focus, so the field being typed in keeps it and a
    // save still runs its exit check.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The hint names F3, which eventFilter turns into a click on the matching button while its code
// field has the focus.
QToolButton* botaoPesquisa(QWidget* parent, const QString& objectName, const QRect& geometry)
{
    QToolButton* button = botao(parent, objectName, QStringLiteral("..."), QStringLiteral("Pesquisa (F3)"));
    button->setGeometry(geometry);
    return button;
}

ui::DBEdit* campoCodigo(QWidget* parent, const QString& objectName, db::DataSource* source,
                        const QString& field, const QRect& geometry)
{
    auto* edit = new ui::DBEdit(parent);
    edit->setObjectName(objectName);
    edit->setDataSource(source);
    edit->setDataField(field);
    edit->setGeometry(geometry);
    return edit;
}

} // namespace

TF_Transferencia_Material_Almoxarifado_Detalhe::TF_Transferencia_Material_Almoxarifado_Detalhe(
    QWidget* parent)
    : TF_DetailGrid2(parent)
{
    // Published before the widgets and datasets are built, so any handler reached during
    // construction already finds this editor.
    F_Transferencia_Material_Almoxarifado_Detalhe = this;
    setObjectName(QStringLiteral("F_Transferencia_Material_Almoxarifado_Detalhe"));
    setWindowTitle(QStringLiteral("Detalhes Transferência Material Almoxarifado"));
    resize(810, 409);

    // The data sources exist before the header widgets bind to them, Panel1 exists before the
    // group boxes go into it, every widget exists before ligaEventos connects it, and FormCreate
    // comes last because the item form needs DS_Item_Transferencia.
    montaBarra();
    montaDatasets();
    const QFont oitoPontos = fonteOitoPontos();
    QVBoxLayout* clientLayout = montaCabecalho();
    montaCaixasDaNota(oitoPontos);
    montaItens(clientLayout);
    ligaEventos();

    FormCreate();
}

// "&Imprime" on the tool bar, between separators.
void TF_Transferencia_Material_Almoxarifado_Detalhe::montaBarra()
{
    adicionaSeparador(QStringLiteral("ToolSeparator1"));
    B_Print = adicionaBotao(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprime Documento"));
    adicionaSeparador(QStringLiteral("ToolSeparator2"));
}

// The header record's data source, the items with their update statements, the output invoice
// ("Origem") and its receipt in the destination company ("Destino").
void TF_Transferencia_Material_Almoxarifado_Detalhe::montaDatasets()
{
    // Left without a dataset here; ligaCabecalho binds it to MainTable once there is one.
    DS_Transferencia = new db::DataSource(this);
    DS_Transferencia->setObjectName(QStringLiteral("DS_Transferencia"));

    Upd_Item_Transferencia = new db::UpdateSql(this);
    Upd_Item_Transferencia->setObjectName(QStringLiteral("Upd_Item_Transferencia"));
    Upd_Item_Transferencia->setInsertSql(TransferenciaSql::Upd_Item_Transferencia_Insert());
    Upd_Item_Transferencia->setModifySql(TransferenciaSql::Upd_Item_Transferencia_Modify());
    Upd_Item_Transferencia->setDeleteSql(TransferenciaSql::Upd_Item_Transferencia_Delete());
    Q_Item_Transferencia = new db::Query(this);
    Q_Item_Transferencia->setObjectName(QStringLiteral("Q_Item_Transferencia"));
    Q_Item_Transferencia->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Item_Transferencia->setSql(TransferenciaSql::Q_Item_Transferencia());
    // The ID parameter is typed Float; abreItens fills it with the header's ID as a number.
    Q_Item_Transferencia->paramByName(QStringLiteral("ID_TRANSFERENCIA")).setDataType(db::FieldType::Float);
    // Item changes stay in the cache and are written through Upd_Item_Transferencia.
    Q_Item_Transferencia->setCachedUpdates(true);
    Q_Item_Transferencia->setUpdateObject(Upd_Item_Transferencia);
    Q_Item_Transferencia->afterOpen = [this](db::Query&) { Q_Item_TransferenciaAfterOpen(); };
    Q_Item_Transferencia->afterInsert = [this](db::Query&) { Q_Item_TransferenciaAfterInsert(); };
    Q_Item_Transferencia->beforePost = [this](db::Query&) { Q_Item_TransferenciaBeforePost(); };
    Q_Item_Transferencia->afterPost = [this](db::Query&) { Q_Item_TransferenciaAfterPost(); };
    DS_Item_Transferencia = new db::DataSource(this);
    DS_Item_Transferencia->setObjectName(QStringLiteral("DS_Item_Transferencia"));
    DS_Item_Transferencia->setDataSet(Q_Item_Transferencia);

    Q_Origem = new db::Query(this);
    Q_Origem->setObjectName(QStringLiteral("Q_Origem"));
    Q_Origem->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Origem->setSql(TransferenciaSql::Q_Origem());
    Q_Origem->paramByName(QStringLiteral("Id_Transferencia")).setDataType(db::FieldType::Float);
    // The billing date, without the time the invoice was issued at.
    Q_Origem->afterOpen = [](db::Query& q) {
        q.fieldByName(QStringLiteral("DATA_SAIDA")).setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // The controls were shown the row before the format was set: a full refresh.
        q.disableControls();
        q.enableControls();
    };
    DS_Origem = new db::DataSource(this);
    DS_Origem->setObjectName(QStringLiteral("DS_Origem"));
    DS_Origem->setDataSet(Q_Origem);

    // The original text is kept so VisualizaTransferencia can restore it before each substitution
    // of "@MASTER"; after one substitution the marker would be gone from the query's own text.
    sql_Destino = TransferenciaSql::Q_Destino();
    Q_Destino = new db::Query(this);
    Q_Destino->setObjectName(QStringLiteral("Q_Destino"));
    Q_Destino->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Destino->setSql(sql_Destino);
    Q_Destino->paramByName(QStringLiteral("nota_entrada")).setDataType(db::FieldType::Float);
    Q_Destino->paramByName(QStringLiteral("codigo_fornecedor")).setDataType(db::FieldType::Float);
    Q_Destino->paramByName(QStringLiteral("data_emissao")).setDataType(db::FieldType::DateTime);
    DS_Destino = new db::DataSource(this);
    DS_Destino->setObjectName(QStringLiteral("DS_Destino"));
    DS_Destino->setDataSet(Q_Destino);
}

// The 8-point text the positions and column widths are measured for, set on the client area.
QFont TF_Transferencia_Material_Almoxarifado_Detalhe::fonteOitoPontos()
{
    QFont oitoPontos = Client->font();
    oitoPontos.setPointSize(8);
    // The client area takes the font, so widgets made under it afterwards inherit eight points.
    Client->setFont(oitoPontos);
    return oitoPontos;
}

// The header panel: the transfer's number, its warehouses with their lookups and its date.
// Returns the client area's layout, which the items go into below the panel.
QVBoxLayout* TF_Transferencia_Material_Almoxarifado_Detalhe::montaCabecalho()
{
    auto* clientLayout = new QVBoxLayout(Client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    Panel1 = new QWidget(Client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // 131 pixels hold the four header rows and the two group boxes, which end at 65 and 124.
    Panel1->setFixedHeight(131);
    clientLayout->addWidget(Panel1);

    Label1 = rotulo(Panel1, QStringLiteral("Label1"), QStringLiteral("Transferência"), 8, 12);
    DBText1 = textoNegrito(Panel1, QStringLiteral("DBText1"), DS_Transferencia,
                           QStringLiteral("ID_TRANSFERENCIA"), QRect(100, 12, 120, 17));
    Label2 = rotulo(Panel1, QStringLiteral("Label2"), QStringLiteral("Almoxarifado"), 8, 40);
    DBEdit1 = campoCodigo(Panel1, QStringLiteral("DBEdit1"), DS_Transferencia,
                          QStringLiteral("CODIGO_ALMOXARIFADO"), QRect(100, 36, 64, 22));
    b_almoxarifado = botaoPesquisa(Panel1, QStringLiteral("b_almoxarifado"), QRect(166, 36, 22, 22));
    DBText3 = textoNegrito(Panel1, QStringLiteral("DBText3"), DS_Transferencia,
                           QStringLiteral("NOME_ALMOXARIFADO"), QRect(194, 40, 318, 17));
    Label3 = rotulo(Panel1, QStringLiteral("Label3"), QStringLiteral("Destino"), 8, 68);
    DBEdit2 = campoCodigo(Panel1, QStringLiteral("DBEdit2"), DS_Transferencia,
                          QStringLiteral("CODIGO_ALMOXARIFADO_DESTINO"), QRect(100, 64, 64, 22));
    b_almoxarifado_destino =
        botaoPesquisa(Panel1, QStringLiteral("b_almoxarifado_destino"), QRect(166, 64, 22, 22));
    DBText2 = textoNegrito(Panel1, QStringLiteral("DBText2"), DS_Transferencia,
                           QStringLiteral("NOME_ALMOXARIFADO_DESTINO"), QRect(194, 68, 318, 17));
    Label4 = rotulo(Panel1, QStringLiteral("Label4"), QStringLiteral("Data"), 8, 96);
    DBDateEdit1 = new ui::DBDateEdit(Panel1);
    DBDateEdit1->setObjectName(QStringLiteral("DBDateEdit1"));
    DBDateEdit1->setDataSource(DS_Transferencia);
    DBDateEdit1->setDataField(QStringLiteral("DATA"));
    DBDateEdit1->setGeometry(100, 92, 106, 22);
    // Tab goes from the origin code to the destination code and then to the date; the lookup
    // buttons take no focus.
    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, DBDateEdit1);
    return clientLayout;
}

// The group boxes "Origem" (the output invoice and its command) and "Destino" (its receipt),
// beside the header; hidden until a refresh finds an inter-company transfer or one with third
// parties.
void TF_Transferencia_Material_Almoxarifado_Detalhe::montaCaixasDaNota(const QFont& oitoPontos)
{
    GroupBox1 = new QGroupBox(QStringLiteral("Origem"), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(518, 2, 284, 63);
    // The box's bold font is inherited by its children until the loop below resets them.
    QFont negrito = GroupBox1->font();
    negrito.setBold(true);
    GroupBox1->setFont(negrito);
    SpeedButton1 = botao(GroupBox1, QStringLiteral("SpeedButton1"), GerarNota, QString());
    // Its mnemonic is also that of "&Grava" ("&Exclui" for "&Excluir Nota"): a repeated Alt+G or
    // Alt+E moves the focus to it, and Space presses it. The mouse leaves the focus where it is.
    SpeedButton1->setFocusPolicy(Qt::TabFocus);
    SpeedButton1->setGeometry(6, 22, 84, 25);
    rotulo(GroupBox1, QStringLiteral("Label5"), QStringLiteral("Situação"), 94, 16);
    // "Faturamento" and the billing date end clear of the box's right edge.
    DBText4 = textoNegrito(GroupBox1, QStringLiteral("DBText4"), DS_Origem, QStringLiteral("SITUACAO"),
                           QRect(94, 34, 64, 17));
    rotulo(GroupBox1, QStringLiteral("Label6"), QStringLiteral("Nota"), 160, 16);
    DBText8 = textoNegrito(GroupBox1, QStringLiteral("DBText8"), DS_Origem, QStringLiteral("NOTA_SAIDA"),
                           QRect(160, 34, 38, 17));
    rotulo(GroupBox1, QStringLiteral("Label7"), QStringLiteral("Faturamento"), 200, 16);
    DBText5 = textoNegrito(GroupBox1, QStringLiteral("DBText5"), DS_Origem, QStringLiteral("DATA_SAIDA"),
                           QRect(200, 34, 78, 17));
    // Every child, labels included, goes back to plain eight points; the data texts are made bold
    // again further down.
    for (QWidget* w : GroupBox1->findChildren<QWidget*>())
        w->setFont(oitoPontos);

    GroupBox2 = new QGroupBox(QStringLiteral("Destino"), Panel1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(518, 68, 283, 56);
    GroupBox2->setFont(negrito);
    rotulo(GroupBox2, QStringLiteral("Label8"), QStringLiteral("Recebimento"), 8, 18);
    DBText6 = textoNegrito(GroupBox2, QStringLiteral("DBText6"), DS_Destino, QStringLiteral("DATA_ENTRADA"),
                           QRect(8, 34, 142, 17));
    rotulo(GroupBox2, QStringLiteral("Label9"), QStringLiteral("Usuário"), 152, 18);
    DBText7 = textoNegrito(GroupBox2, QStringLiteral("DBText7"), DS_Destino, QStringLiteral("USUARIO"),
                           QRect(152, 34, 126, 17));
    for (QWidget* w : GroupBox2->findChildren<QWidget*>())
        w->setFont(oitoPontos);
    // negrito is the box's own font made bold, so the data texts end up bold at the client's eight
    // points.
    for (ui::DBText* t : {DBText4, DBText8, DBText5, DBText6, DBText7})
        t->setFont(negrito);
    // Shown once a refresh finds an inter-company transfer or one with third parties.
    GroupBox1->setVisible(false);
    GroupBox2->setVisible(false);
}

// The item grid and the command column beside it.
void TF_Transferencia_Material_Almoxarifado_Detalhe::montaItens(QVBoxLayout* clientLayout)
{
    auto* itens = new QHBoxLayout;
    itens->setContentsMargins(0, 0, 0, 0);
    itens->setSpacing(0);
    clientLayout->addLayout(itens, 1);
    DBGrid1 = new ui::DBGrid(Client);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_Item_Transferencia);
    DBGrid1->setReadOnly(true);
    const Qt::Alignment centro = Qt::AlignHCenter | Qt::AlignVCenter;
    // 72 pixels, or what a total of six decimals up to 999.999 needs in the grid's font.
    const int larguraValor =
        std::max(72, DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("000.000,000000")) + 8);
    DBGrid1->setColumns({
        {QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Material"), 53, centro, {}, {}},
        {QStringLiteral("NOME_MATERIAL"), QStringLiteral("Nome"), 337, centro, {}, {}},
        {QStringLiteral("QUANTIDADE_DIGITADA"),
         QStringLiteral("Quantidade"),
         76,
         centro,
         {},
         ui::colors::infoBackground()},
        {QStringLiteral("CODIGO_UNIDADE_DIGITADA"),
         QStringLiteral("Und."),
         33,
         centro,
         {},
         ui::colors::infoBackground()},
        {QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Valor Unitário"), -1, centro, {}, {}},
        {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"), larguraValor, centro, {}, {}},
    });
    DBGrid1->setDrawColumnCell(
        [this](int row, int column, bool selectedAndFocused, QStyleOptionViewItem& option) {
            DBGrid1DrawColumnCell(row, column, selectedAndFocused, option);
        });
    // The request signal is wired in ligaEventos to pop PopupMenu2 at the click.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter claim Ins, Alt+Enter and Ctrl+Del before the form's shortcuts.
    DBGrid1->installEventFilter(this);
    itens->addWidget(DBGrid1, 1);

    Panel2 = new QWidget(Client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(86);
    auto* comandos = new QVBoxLayout(Panel2);
    comandos->setContentsMargins(5, 5, 5, 5);
    comandos->setSpacing(4);
    b_adiciona = botao(Panel2, QStringLiteral("b_adiciona"), QStringLiteral("A&diciona"),
                       QStringLiteral("Adiciona registro "));
    b_modifica = botao(Panel2, QStringLiteral("b_modifica"), QStringLiteral("&Modifica"),
                       QStringLiteral("Modifica registro "));
    b_exclui = botao(Panel2, QStringLiteral("b_exclui"), QStringLiteral("&Exclui   "),
                     QStringLiteral("Exclui registro "));
    B_Gerar = botao(Panel2, QStringLiteral("B_Gerar"), QStringLiteral("Ge&rar"),
                    QStringLiteral("Gera Itens de Transferência"));
    // Same size, stacked in this order; the stretch keeps them at the top of the column.
    for (QToolButton* b : {b_adiciona, b_modifica, b_exclui, B_Gerar}) {
        b->setFixedSize(76, 26);
        comandos->addWidget(b);
    }
    comandos->addStretch(1);
    itens->addWidget(Panel2);
}

// The handlers of the fields, buttons, menu items and grid.
void TF_Transferencia_Material_Almoxarifado_Detalhe::ligaEventos()
{
    // The exit checks run through setOnExit; the event filters add F3 for the lookups.
    DBEdit1->setOnExit([this](ui::DBEdit*) { DBEdit1Exit(); });
    DBEdit2->setOnExit([this](ui::DBEdit*) { DBEdit2Exit(); });
    DBEdit1->installEventFilter(this);
    DBEdit2->installEventFilter(this);
    ui::connect(b_almoxarifado, &QToolButton::clicked, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::b_almoxarifadoClick);
    ui::connect(b_almoxarifado_destino, &QToolButton::clicked, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::b_almoxarifado_destinoClick);
    ui::connect(b_adiciona, &QToolButton::clicked, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::b_adicionaClick);
    ui::connect(b_modifica, &QToolButton::clicked, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::b_modificaClick);
    ui::connect(b_exclui, &QToolButton::clicked, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::b_excluiClick);
    ui::connect(B_Gerar, &QToolButton::clicked, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::B_GerarClick);
    ui::connect(B_Print, &QToolButton::clicked, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::B_PrintClick);
    ui::connect(SpeedButton1, &QToolButton::clicked, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::SpeedButton1Click);
    ui::connect(Adiciona1, &QAction::triggered, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::b_adicionaClick);
    ui::connect(Modifica1, &QAction::triggered, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::b_modificaClick);
    ui::connect(Exclui1, &QAction::triggered, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::b_excluiClick);
    ui::connect(DBGrid1, &ui::DBGrid::dblClick, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::DBGrid1DblClick);
    ui::connect(DBGrid1, &ui::DBGrid::titleClick, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe::DBGrid1TitleClick);
    // The position arrives in viewport coordinates and is mapped to the screen for the popup.
    ui::connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu2->popup(DBGrid1->viewport()->mapToGlobal(at)); });
}

TF_Transferencia_Material_Almoxarifado_Detalhe::~TF_Transferencia_Material_Almoxarifado_Detalhe()
{
    // FormDestroy closes the items and frees the item form while this form's members are still
    // whole.
    FormDestroy();
    // The children outlive this part of the form: none of them may call back into it as they go.
    DS_Transferencia->setDataSet(nullptr);
    for (ui::DBEdit* edit : {DBEdit1, DBEdit2}) {
        edit->setOnExit({});
        edit->removeEventFilter(this);
    }
    DBGrid1->removeEventFilter(this);
    DBGrid1->setDrawColumnCell({});
    Q_Item_Transferencia->afterOpen = {};
    Q_Item_Transferencia->afterInsert = {};
    Q_Item_Transferencia->beforePost = {};
    Q_Item_Transferencia->afterPost = {};
    // Signals of every child widget are blocked so none reaches a handler of this object while the
    // rest is torn down.
    for (QWidget* filho : findChildren<QWidget*>())
        filho->blockSignals(true);
    if (F_Transferencia_Material_Almoxarifado_Detalhe == this)
        F_Transferencia_Material_Almoxarifado_Detalhe = nullptr;
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    // The item form gets the items' source, a getter that reads MainTable at each call rather than
    // now, and the warehouse check, so its own checks raise the same messages.
    F_Transferencia_Material_Almoxarifado_Detalhe_Item =
        new TF_Transferencia_Material_Almoxarifado_Detalhe_Item(this);
    F_Transferencia_Material_Almoxarifado_Detalhe_Item->LigaItem(
        DS_Item_Transferencia, [this]() -> db::Query* { return MainTable; },
        [this](double codigo_almoxarifado, double codigo_empresa, double codigo_material,
               const QString& tipo) {
            ValidaAlmoxarifado(codigo_almoxarifado, codigo_empresa, codigo_material, tipo);
        });
    // The origin code is the first field to take the focus.
    FirstTabField = DBEdit1;
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::FormDestroy()
{
    // Closed before the item form goes, since that form is bound to DS_Item_Transferencia.
    Q_Item_Transferencia->close();
    delete F_Transferencia_Material_Almoxarifado_Detalhe_Item;
    F_Transferencia_Material_Almoxarifado_Detalhe_Item = nullptr;
}

// --- Header ------------------------------------------------------------------------------------

db::Query& TF_Transferencia_Material_Almoxarifado_Detalhe::cabecalho() const
{
    // Every header accessor goes through here; without a header dataset it throws instead of
    // dereferencing null.
    if (!MainTable)
        throw std::logic_error("The transfer editor has no header dataset");
    return *MainTable;
}

db::Field& TF_Transferencia_Material_Almoxarifado_Detalhe::campo(const QString& nome) const
{
    return cabecalho().fieldByName(nome);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::atribui(const QString& nome, const QVariant& valor)
{
    db::Field& f = campo(nome);
    // Nothing is written when the value would not change: same nullness (an invalid QVariant
    // counts as null) and the same text. Writing the code already there thus leaves the header out
    // of edit mode.
    if (f.isNull() == (valor.isNull() || !valor.isValid()) &&
        db::valueToText(f.value()) == db::valueToText(valor))
        return;
    // Edit mode is entered only for a real change and only if the header is not editing already.
    if (!cabecalho().isEditing())
        cabecalho().edit();
    f.setValue(valor);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::ligaCabecalho()
{
    // Once bound, later calls do nothing; with no MainTable yet the binding waits for a later
    // call.
    if (!MainTable || DS_Transferencia->dataSet() == MainTable)
        return;
    // A value a field cannot take is reported with the caption the user reads beside it.
    MainTable->setDisplayLabel(QStringLiteral("CODIGO_ALMOXARIFADO"), Label2->text());
    MainTable->setDisplayLabel(QStringLiteral("CODIGO_ALMOXARIFADO_DESTINO"), Label3->text());
    MainTable->setDisplayLabel(QStringLiteral("DATA"), Label4->text());
    DS_Transferencia->setDataSet(MainTable);
}

// Both overloads combine the wish with objetosSalvos() == 0, so a caller passing true can still
// get a disabled control.
void TF_Transferencia_Material_Almoxarifado_Detalhe::habilita(QWidget* controle, bool habilitado)
{
    // The read-only mode of a user without update permission has the last word.
    controle->setEnabled(habilitado && objetosSalvos() == 0);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::habilita(QAction* item, bool habilitado)
{
    item->setEnabled(habilitado && objetosSalvos() == 0);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::comandosItem(bool habilitados)
{
    // The four item buttons and the three menu actions always share one state.
    for (QToolButton* b : {b_adiciona, b_modifica, b_exclui, B_Gerar})
        habilita(b, habilitados);
    for (QAction* a : {Adiciona1, Modifica1, Exclui1})
        habilita(a, habilitados);
}

// A new header: codes, date and lookups open, item commands on, all subject to habilita.
void TF_Transferencia_Material_Almoxarifado_Detalhe::EstadoNovaTransferencia()
{
    ligaCabecalho();
    DBEdit1->setLocked(false);
    DBEdit2->setLocked(false);
    DBDateEdit1->setLocked(false);
    habilita(b_almoxarifado, true);
    habilita(b_almoxarifado_destino, true);
    comandosItem(true);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::EstadoTransferenciaExistente()
{
    ligaCabecalho();
    // An existing transfer keeps its warehouses and date fixed; the lookups are turned off
    // directly, not through habilita.
    DBEdit1->setLocked(true);
    DBEdit2->setLocked(true);
    DBDateEdit1->setLocked(true);
    b_almoxarifado->setEnabled(false);
    b_almoxarifado_destino->setEnabled(false);
    // Item commands stay on only while no entry invoice sequence is stored; without MainTable the
    // first test short-circuits so campo is not reached.
    comandosItem(!MainTable || campo(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).isNull());
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::visualizaCabecalho()
{
    // 1 when either side is a third party, else 0.
    const int terceiros = campo(QStringLiteral("TERCEIROS_ORIGEM")).asInteger() == 1 ||
                                  campo(QStringLiteral("TERCEIROS_DESTINO")).asInteger() == 1
                              ? 1
                              : 0;
    VisualizaTransferencia(campo(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                           campo(QStringLiteral("CODIGO_EMPRESA_DESTINO")).asFloat(),
                           campo(QStringLiteral("ID_TRANSFERENCIA")).asFloat(), terceiros);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::disponibilidadeGerar()
{
    // Three cases: an output invoice exists, off; the same company on both sides and no third
    // party (companies 3 and 3, both flags 0), off; otherwise on only while no entry invoice is
    // stored, subject to habilita.
    if (!campo(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).isNull()) {
        B_Gerar->setEnabled(false);
    } else if (campo(QStringLiteral("CODIGO_EMPRESA")).asFloat() ==
                   campo(QStringLiteral("CODIGO_EMPRESA_DESTINO")).asFloat() &&
               campo(QStringLiteral("TERCEIROS_ORIGEM")).asInteger() != 1 &&
               campo(QStringLiteral("TERCEIROS_DESTINO")).asInteger() != 1) {
        B_Gerar->setEnabled(false);
    } else {
        habilita(B_Gerar, campo(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).isNull());
    }
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::abreItens()
{
    Q_Item_Transferencia->close();
    // The items follow the header's current ID; the query is closed first so the parameter can
    // change.
    Q_Item_Transferencia->paramByName(QStringLiteral("ID_TRANSFERENCIA"))
        .setAsFloat(campo(QStringLiteral("ID_TRANSFERENCIA")).asFloat());
    Q_Item_Transferencia->open();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::abreOrigem(double id_transferencia)
{
    Q_Origem->close();
    Q_Origem->paramByName(QStringLiteral("Id_Transferencia")).setAsFloat(id_transferencia);
    Q_Origem->open();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::FormShow()
{
    // Binding first lets the base FormShow find the header controls attached; the items open after
    // it.
    ligaCabecalho();
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
    abreItens();
    // "Ge&rar" is shown only when the COMPRA_GRADE setting equals 1.
    B_Gerar->setVisible(ValorConfiguracao(QStringLiteral("COMPRA_GRADE")).toDouble() == 1);
    // Item commands start on only while there is no output invoice; visualizaCabecalho below may
    // change them again, and its decision stands.
    const bool semNota = campo(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).isNull();
    for (QToolButton* b : {b_adiciona, b_modifica, b_exclui, B_Gerar})
        habilita(b, semNota);
    // Only a header in Edit state gets the invoice panel; in any other state both boxes stay
    // hidden.
    if (cabecalho().state() == db::DatasetState::Edit) {
        visualizaCabecalho();
    } else {
        GroupBox1->setVisible(false);
        GroupBox2->setVisible(false);
    }
    // Q_Origem is opened in every case; an output invoice in situation "Impressa" leaves the
    // invoice button on "&Excluir Nota" but disabled.
    abreOrigem(campo(QStringLiteral("ID_TRANSFERENCIA")).asFloat());
    if (!Q_Origem->isEmpty() && !Q_Origem->fieldByName(QStringLiteral("NOTA_SAIDA")).isNull() &&
        Q_Origem->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("Impressa")) {
        SpeedButton1->setText(ExcluirNota);
        SpeedButton1->setEnabled(false);
    }
}

bool TF_Transferencia_Material_Almoxarifado_Detalhe::FormClose()
{
    // Taken before the close step, which may cancel a new header and leave another row current.
    double empresa = 0, empresaDestino = 0, id = 0;
    int terceiros = 0;
    // The values stay 0 when there is no open, non-empty header.
    if (MainTable && MainTable->isActive() && !MainTable->isEmpty()) {
        empresa = campo(QStringLiteral("CODIGO_EMPRESA")).asFloat();
        empresaDestino = campo(QStringLiteral("CODIGO_EMPRESA_DESTINO")).asFloat();
        id = campo(QStringLiteral("ID_TRANSFERENCIA")).asFloat();
        terceiros = campo(QStringLiteral("TERCEIROS_ORIGEM")).asInteger() == 1 ||
                            campo(QStringLiteral("TERCEIROS_DESTINO")).asInteger() == 1
                        ? 1
                        : 0;
    }
    // The base may refuse to close, and then nothing is refreshed.
    if (!TF_DetailGrid2::FormClose())
        return false;
    // The invoice is refreshed only when the "Origem" box was showing.
    if (!GroupBox1->isHidden())
        atualizaNotaAoFechar(empresa, empresaDestino, id, terceiros);
    // Reopening the header dataset makes it show what the database now holds.
    if (MainTable) {
        MainTable->close();
        MainTable->open();
    }
    return true;
}

// --- Warehouses ----------------------------------------------------------------------------------

void TF_Transferencia_Material_Almoxarifado_Detalhe::DBEdit1Exit()
{
    const std::optional<TransferenciaRegras::Almoxarifado> origem =
        TransferenciaRegras().almoxarifadoDeOrigem(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    // Example: a code with no origin warehouse clears code and name, shows the not-registered
    // message, puts the focus back in the field and throws ui::Abort; a found warehouse fills its
    // name, company and third-party flag.
    if (!origem) {
        // atribui leaves the header alone when the field is already empty.
        atribui(QStringLiteral("CODIGO_ALMOXARIFADO"), QVariant());
        atribui(QStringLiteral("NOME_ALMOXARIFADO"), QVariant());
        DBEdit1->reset();
        mensagem(TransferenciaRegras::almoxarifadoNaoCadastrado().mensagem, ui::Prompter::Icon::Error);
        DBEdit1->setFocus(Qt::OtherFocusReason);
        throw ui::Abort();
    }
    atribui(QStringLiteral("NOME_ALMOXARIFADO"), origem->nome);
    atribui(QStringLiteral("CODIGO_EMPRESA"), origem->codigoEmpresa);
    atribui(QStringLiteral("TERCEIROS_ORIGEM"), origem->terceiros);
    // The invoice refresh turns "Ge&rar" on with the other commands; the warehouses decide last.
    visualizaCabecalho();
    disponibilidadeGerar();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::DBEdit2Exit()
{
    const std::optional<TransferenciaRegras::Almoxarifado> destino =
        TransferenciaRegras().almoxarifadoDeDestino(
            campo(QStringLiteral("CODIGO_ALMOXARIFADO_DESTINO")).asFloat());
    // Unlike the origin, an unknown destination shows no message and does not abort.
    if (!destino) {
        // The typed code stays for the database to judge at the save; the name of the warehouse
        // it replaced is not shown beside it. The name is not stored.
        if (cabecalho().isEditing())
            atribui(QStringLiteral("NOME_ALMOXARIFADO_DESTINO"), QVariant());
        return;
    }
    // Fills name, company and third-party flag, then refreshes the invoice panel and "Ge&rar" as
    // the origin does.
    atribui(QStringLiteral("NOME_ALMOXARIFADO_DESTINO"), destino->nome);
    atribui(QStringLiteral("CODIGO_EMPRESA_DESTINO"), destino->codigoEmpresa);
    atribui(QStringLiteral("TERCEIROS_DESTINO"), destino->terceiros);
    visualizaCabecalho();
    disponibilidadeGerar();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::b_almoxarifadoClick()
{
    // The code field takes the focus first, even when the search is unavailable or cancelled.
    DBEdit1->setFocus(Qt::OtherFocusReason);
    if (!F_PesquisaGlobal5Report)
        return;
    // The shared search form is pointed at the origin warehouses; a cancel or an empty choice
    // changes nothing.
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = TransferenciaPesquisas::AlmoxarifadoOrigem();
    const std::optional<QStringList> escolha = F_PesquisaGlobal5Report->Open();
    if (!escolha || escolha->isEmpty())
        return;
    // The first column of the choice is read as the code; codigo starts at 0.
    double codigo = 0;
    db::textToNumber(escolha->first(), &codigo);
    atribui(QStringLiteral("CODIGO_ALMOXARIFADO"), codigo);
    DBEdit1->reset();
    // The exit check is run directly, since the value came in without the user leaving the field.
    DBEdit1Exit();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::b_almoxarifado_destinoClick()
{
    DBEdit2->setFocus(Qt::OtherFocusReason);
    if (!F_PesquisaGlobal5Report)
        return;
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = TransferenciaPesquisas::AlmoxarifadoDestino();
    const std::optional<QStringList> escolha = F_PesquisaGlobal5Report->Open();
    if (!escolha || escolha->isEmpty())
        return;
    double codigo = 0;
    db::textToNumber(escolha->first(), &codigo);
    atribui(QStringLiteral("CODIGO_ALMOXARIFADO_DESTINO"), codigo);
    DBEdit2->reset();
    // Checked by the same exit step as a typed destination code.
    DBEdit2Exit();
}

// --- Items -----------------------------------------------------------------------------------------

void TF_Transferencia_Material_Almoxarifado_Detalhe::b_adicionaClick()
{
    // The menu action and the grid keys also arrive here, so the button's state is checked again.
    if (!b_adiciona->isEnabled())
        return;
    // The header goes through the base Grava and Altera before any item is added to it.
    Grava();
    Altera();
    try {
        F_Transferencia_Material_Almoxarifado_Detalhe_Item->NovoRegistro(Q_Item_Transferencia);
    } catch (...) {
        // A new item whose defaults failed (its key, say) is not left half inserted.
        if (Q_Item_Transferencia->isEditing())
            Q_Item_Transferencia->cancel();
        throw;
    }
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::b_modificaClick()
{
    // An empty item list has nothing to change; editing it would insert an item instead.
    if (!b_modifica->isEnabled() || !Q_Item_Transferencia->isActive() || Q_Item_Transferencia->isEmpty())
        return;
    F_Transferencia_Material_Almoxarifado_Detalhe_Item->AlteraRegistro(Q_Item_Transferencia);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::b_excluiClick()
{
    // Same guards as b_modificaClick.
    if (!b_exclui->isEnabled() || !Q_Item_Transferencia->isActive() || Q_Item_Transferencia->isEmpty())
        return;
    F_Transferencia_Material_Almoxarifado_Detalhe_Item->ExcluiRegistro(Q_Item_Transferencia);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::DBGrid1DblClick()
{
    // A double click meets the same guards as "&Modifica".
    b_modificaClick();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::DBGrid1DrawColumnCell(int row, int,
                                                                           bool selectedAndFocused,
                                                                           QStyleOptionViewItem& option)
{
    QColor cor;
    // Items with a non-zero GERADO are blue; the selected, focused cell uses the highlight text
    // colour.
    if (selectedAndFocused)
        cor = ui::colors::highlightText();
    else if (DBGrid1->valueAt(row, QStringLiteral("GERADO")).toDouble() != 0)
        cor = Qt::blue;
    else
        cor = ui::colors::windowText();
    option.palette.setColor(QPalette::Text, cor);
    option.palette.setColor(QPalette::HighlightedText, cor);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::DBGrid1TitleClick(int column)
{
    ClassificaPorColuna(DBGrid1, column);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::B_GerarClick()
{
    if (!B_Gerar->isEnabled())
        return;
    // The ID is read before Grava and serves both the ICMS check and the block.
    const double id = campo(QStringLiteral("ID_TRANSFERENCIA")).asFloat();
    {
        const bool comItem = Q_Item_Transferencia->isActive() && !Q_Item_Transferencia->isEmpty();
        // The check gets the current item's material, or 0 when there is no item; a refusal stops
        // before anything is saved.
        const TransferenciaRegras::Veredito grupoIcms = TransferenciaRegras().grupoIcmsDoMaterial(
            id, comItem ? Q_Item_Transferencia->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat() : 0);
        if (grupoIcms.recusado) {
            mensagem(grupoIcms.mensagem, ui::Prompter::Icon::Warning);
            throw ui::Abort();
        }
    }
    Grava();
    Altera();
    {
        // The wait cursor covers only the block.
        ui::WaitCursor espera;
        // The block commits by itself; its CODIGO_ALMOXARIFADO parameter receives the destination
        // warehouse code.
        db::TemporaryQuery gera({QStringLiteral("BEGIN"),
                                 QStringLiteral("  QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA("
                                                ":CODIGO_ALMOXARIFADO, :ID_TRANSFERENCIA);"),
                                 QStringLiteral("  COMMIT; "), QStringLiteral("END;")});
        gera.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO"))
            .setAsFloat(campo(QStringLiteral("CODIGO_ALMOXARIFADO_DESTINO")).asFloat());
        gera.paramByName(QStringLiteral("ID_TRANSFERENCIA")).setAsFloat(id);
        gera.execSQL();
    }
    // Reopening brings in the lines the block wrote.
    Q_Item_Transferencia->close();
    Q_Item_Transferencia->open();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::B_PrintClick()
{
    // The report is set up before the empty check; with no items nothing is previewed.
    TF_Imprime_Transferencia_Almoxarifado relatorio(*Q_Item_Transferencia, cabecalho());
    relatorio.setTitulo(QStringLiteral("Transferência : ") +
                        campo(QStringLiteral("ID_TRANSFERENCIA")).asString());
    if (!Q_Item_Transferencia->isActive() || Q_Item_Transferencia->isEmpty())
        return;
    // The report walks the items; the grid keeps its row.
    const int linha = Q_Item_Transferencia->recNo();
    struct Volta
    {
        db::Query* q;
        int linha;
        ~Volta()
        {
            if (q->isActive())
                q->setRecNo(linha);
        }
    } volta{Q_Item_Transferencia, linha};
    relatorio.Preview();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::Q_Item_TransferenciaAfterOpen()
{
    // Quantity with five decimals, money with six and thousands separators.
    Q_Item_Transferencia->fieldByName(QStringLiteral("QUANTIDADE"))
        .setDisplayFormat(QStringLiteral("###,##0.00000"));
    Q_Item_Transferencia->fieldByName(QStringLiteral("VALOR_UNITARIO"))
        .setDisplayFormat(QStringLiteral(",0.000000"));
    Q_Item_Transferencia->fieldByName(QStringLiteral("VALOR_TOTAL"))
        .setDisplayFormat(QStringLiteral(",0.000000"));
    // The controls were shown the first row before the formats were set: a full refresh.
    Q_Item_Transferencia->disableControls();
    Q_Item_Transferencia->enableControls();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::Q_Item_TransferenciaAfterInsert()
{
    db::Query& item = *Q_Item_Transferencia;
    // Each new item gets its own ID from the sequence and the header's ID; both quantities start
    // at 0 and the material is left open for choice.
    item.fieldByName(QStringLiteral("ID_ITEM_TRANSFERENCIA"))
        .setAsFloat(ProximoSequencial(QStringLiteral("QORTA_MAT.SQ_ITEM_TRANSFERENCIA")));
    item.fieldByName(QStringLiteral("ID_TRANSFERENCIA"))
        .setValue(campo(QStringLiteral("ID_TRANSFERENCIA")).value());
    item.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(0);
    item.fieldByName(QStringLiteral("QUANTIDADE_DIGITADA")).setAsFloat(0);
    travaMaterialDoItem(false);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::Q_Item_TransferenciaBeforePost()
{
    db::Query& item = *Q_Item_Transferencia;
    // The checks run in order and the first refusal aborts the post: the material itself, then the
    // origin warehouse, then the destination, then the valuation.
    const double material = item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat();
    const TransferenciaRegras regras;
    const TransferenciaRegras::Veredito doItem = regras.materialDoItem(material);
    if (doItem.recusado) {
        mensagem(doItem.mensagem, ui::Prompter::Icon::Warning);
        throw ui::Abort();
    }
    ValidaAlmoxarifado(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat(),
                       campo(QStringLiteral("CODIGO_EMPRESA")).asFloat(), material, QStringLiteral("Origem"));
    ValidaAlmoxarifado(campo(QStringLiteral("CODIGO_ALMOXARIFADO_DESTINO")).asFloat(),
                       campo(QStringLiteral("CODIGO_EMPRESA_DESTINO")).asFloat(), material,
                       QStringLiteral("Destino"));

    // The typed quantity and unit are converted and valued at the header's date and origin
    // company.
    const TransferenciaRegras::Valorizacao valor = regras.valorizaItem(
        material, item.fieldByName(QStringLiteral("QUANTIDADE_DIGITADA")).value(),
        item.fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).asString(),
        campo(QStringLiteral("DATA")).asDateTime(), campo(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    if (valor.veredito.recusado) {
        mensagem(valor.veredito.mensagem, ui::Prompter::Icon::Error);
        throw ui::Abort();
    }
    db::Field& quantidade = item.fieldByName(QStringLiteral("QUANTIDADE"));
    db::Field& unitario = item.fieldByName(QStringLiteral("VALOR_UNITARIO"));
    quantidade.setValue(valor.quantidade);
    unitario.setValue(valor.custoMedio);
    // The total comes from the stored fields: quantity 2.5 at 4.2 gives 10.5.
    item.fieldByName(QStringLiteral("VALOR_TOTAL")).setAsFloat(quantidade.asFloat() * unitario.asFloat());
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::Q_Item_TransferenciaAfterPost()
{
    // A posted item's material is locked, and the invoice panel is refreshed since the items
    // decide whether the invoice button can be used.
    travaMaterialDoItem(true);
    visualizaCabecalho();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::travaMaterialDoItem(bool travado)
{
    if (F_Transferencia_Material_Almoxarifado_Detalhe_Item)
        F_Transferencia_Material_Almoxarifado_Detalhe_Item->TravaMaterial(travado);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::ValidaAlmoxarifado(double codigo_almoxarifado,
                                                                        double codigo_empresa,
                                                                        double codigo_material,
                                                                        const QString& tipo)
{
    // Shared by the item posts and, through FormCreate, by the item form.
    const TransferenciaRegras::Veredito veredito =
        TransferenciaRegras().validaAlmoxarifado(codigo_almoxarifado, codigo_empresa, codigo_material, tipo);
    if (veredito.recusado) {
        mensagem(veredito.mensagem, ui::Prompter::Icon::Error);
        throw ui::Abort();
    }
}

// --- Output invoice and receipt ---------------------------------------------------------------------

void TF_Transferencia_Material_Almoxarifado_Detalhe::VisualizaTransferencia(double codigo_empresa,
                                                                            double codigo_empresa_destino,
                                                                            double id_transferencia,
                                                                            int terceiros)
{
    const double E = codigo_empresa;
    const double D = codigo_empresa_destino;
    // Nothing changes unless both companies are above 0 or a third party is involved.
    if (!((E > 0 && D > 0) || terceiros == 1))
        return;
    // Example: companies 1 and 2 with no third party show both boxes; companies 1 and 1 with a
    // third party show only "Origem".
    GroupBox1->setVisible(E != D || terceiros == 1);
    GroupBox2->setVisible(E != D && terceiros == 0);

    abreOrigem(id_transferencia);
    const bool semLinha = Q_Origem->isEmpty();
    const QString situacao = Q_Origem->fieldByName(QStringLiteral("SITUACAO")).asString();
    // No row or no invoice number gives "&Gerar Nota", situation "Gerada" gives "&Excluir Nota",
    // any other situation keeps the caption set before.
    if (semLinha || Q_Origem->fieldByName(QStringLiteral("NOTA_SAIDA")).isNull())
        SpeedButton1->setText(GerarNota);
    else if (situacao == QLatin1String("Gerada"))
        SpeedButton1->setText(ExcluirNota);
    const bool comItens = Q_Item_Transferencia->isActive() && !Q_Item_Transferencia->isEmpty();
    // The button works between different companies, or for a third-party transfer that has items
    // and no invoice row yet.
    habilita(SpeedButton1, E != D || (terceiros == 1 && semLinha && comItens));

    // Saving and the item commands stay open only while there is no invoice row or it is still
    // "Gerada".
    const bool livre = semLinha || situacao == QLatin1String("Gerada");
    for (QToolButton* b : {B_Grava, b_adiciona, b_modifica, b_exclui, B_Gerar})
        habilita(b, livre);

    // The receipt is looked up only when the "Destino" box shows.
    if (GroupBox2->isHidden())
        return;
    const TransferenciaRegras::DbLink link = TransferenciaRegras().dbLinkDaEmpresa(D);
    // A company without a link gets an information message; the box keeps whatever Q_Destino held.
    if (link.veredito.recusado) {
        mensagem(link.veredito.mensagem, ui::Prompter::Icon::Information);
        return;
    }
    dblink = link.nome;
    Q_Destino->close();
    // The kept text is restored before "@MASTER" is replaced, so the substitution always works on
    // the original; the receipt is then found by the output invoice's number, supplier and issue
    // date.
    Q_Destino->setSql(sql_Destino);
    SubstituiTextoSQL(*Q_Destino, QStringLiteral("@MASTER"), QStringLiteral("@") + dblink);
    Q_Destino->paramByName(QStringLiteral("nota_entrada"))
        .setValue(Q_Origem->fieldByName(QStringLiteral("nota_saida")).value());
    Q_Destino->paramByName(QStringLiteral("codigo_fornecedor"))
        .setValue(Q_Origem->fieldByName(QStringLiteral("codigo_fornecedor")).value());
    Q_Destino->paramByName(QStringLiteral("data_emissao"))
        .setValue(Q_Origem->fieldByName(QStringLiteral("data_emissao")).value());
    Q_Destino->open();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::executaBloco(const QStringList& linhas,
                                                                  double id_transferencia)
{
    // Each block runs in its own temporary query with the transfer ID bound to P_ID_TRANSFERENCIA.
    ui::WaitCursor espera;
    db::TemporaryQuery bloco(linhas);
    bloco.paramByName(QStringLiteral("P_ID_TRANSFERENCIA")).setAsFloat(id_transferencia);
    bloco.execSQL();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::SpeedButton1Click()
{
    const double id = campo(QStringLiteral("ID_TRANSFERENCIA")).asFloat();
    // The caption decides the action; see GerarNota.
    if (SpeedButton1->text() != GerarNota) {
        if (ui::prompter().message(QStringLiteral("Deseja excluir a Nota de Saída? "),
                                   ui::Prompter::Icon::Question,
                                   ui::Prompter::Buttons::YesNo) != ui::Prompter::Button::Yes)
            return;
        // The delete block commits by itself, and the refresh then resets the caption.
        executaBloco(
            {QStringLiteral(" BEGIN    "),
             QStringLiteral("   QORTA_MAT.PKG_TRANSFERENCIA.EXCLUI_NOTA_SAIDA(:P_ID_TRANSFERENCIA ); "),
             QStringLiteral("   COMMIT; "), QStringLiteral(" END;     ")},
            id);
        visualizaCabecalho();
        return;
    }
    if (ui::prompter().message(QStringLiteral("Deseja gerar a Nota de Saída? "), ui::Prompter::Icon::Question,
                               ui::Prompter::Buttons::YesNo) != ui::Prompter::Button::Yes)
        return;
    // A refusal of the ICMS group stops before any block runs.
    const TransferenciaRegras::Veredito grupoIcms = TransferenciaRegras().grupoIcmsDaTransferencia(id);
    if (grupoIcms.recusado) {
        mensagem(grupoIcms.mensagem, ui::Prompter::Icon::Warning);
        throw ui::Abort();
    }
    // The validation block has no COMMIT; if it throws, the update block is not run.
    executaBloco(
        {QStringLiteral(" BEGIN    "),
         QStringLiteral("   QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA(:P_ID_TRANSFERENCIA ); "),
         QStringLiteral(" END;     ")},
        id);
    executaBloco(
        {QStringLiteral(" BEGIN    "),
         QStringLiteral("   QORTA_MAT.PKG_TRANSFERENCIA.ATUALIZA_NOTA_SAIDA(:P_ID_TRANSFERENCIA ); "),
         QStringLiteral("   COMMIT; "), QStringLiteral(" END;     ")},
        id);
    visualizaCabecalho();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe::atualizaNotaAoFechar(double codigo_empresa,
                                                                          double codigo_empresa_destino,
                                                                          double id_transferencia,
                                                                          int terceiros)
{
    // The caption is set from the current invoice row first, as VisualizaTransferencia does.
    abreOrigem(id_transferencia);
    if (Q_Origem->isEmpty() || Q_Origem->fieldByName(QStringLiteral("NOTA_SAIDA")).isNull())
        SpeedButton1->setText(GerarNota);
    else if (Q_Origem->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("Gerada"))
        SpeedButton1->setText(ExcluirNota);
    // With no invoice row there is nothing to update and the panel is left as it is.
    if (Q_Origem->isEmpty())
        return;
    try {
        executaBloco(
            {QStringLiteral(" BEGIN    "),
             QStringLiteral("   QORTA_MAT.PKG_TRANSFERENCIA.ATUALIZA_NOTA_SAIDA(:P_ID_TRANSFERENCIA ); "),
             QStringLiteral("   COMMIT; "), QStringLiteral(" END;     ")},
            id_transferencia);
    } catch (...) {
        // The editor closes whatever the refresh of the invoice says.
    }
    // The panel is redrawn with the values FormClose took before the base close.
    VisualizaTransferencia(codigo_empresa, codigo_empresa_destino, id_transferencia, terceiros);
}

// --- Keys ------------------------------------------------------------------------------------------

bool TF_Transferencia_Material_Almoxarifado_Detalhe::teclaDaGrade(const QEvent* event) const
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad flag is dropped so the keypad's Enter, Ins and Del count as the main keys; Alt
    // with keypad Enter is Alt+Enter.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Only the exact modifier counts: Shift+Ins or Ctrl+Alt+Enter are not the grid's.
    if (key->key() == Qt::Key_Insert)
        return mods == Qt::NoModifier;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return mods == Qt::AltModifier;
    if (key->key() == Qt::Key_Delete)
        return mods == Qt::ControlModifier;
    return false;
}

bool TF_Transferencia_Material_Almoxarifado_Detalhe::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1) {
        // The grid's own Ins, Alt+Enter and Ctrl+Del win over the form's shortcuts (Ins of "&Novo").
        if (event->type() == QEvent::ShortcutOverride && teclaDaGrade(event)) {
            // Accepting the override makes the key come back as an ordinary KeyPress to the grid.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && teclaDaGrade(event)) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // Ins adds, Ctrl+Del deletes, Alt+Enter modifies.
            QAction* action = key->key() == Qt::Key_Insert   ? Adiciona1
                              : key->key() == Qt::Key_Delete ? Exclui1
                                                             : Modifica1;
            if (action->isEnabled())
                action->trigger();
            // The key is consumed even when the action is disabled.
            return true;
        }
    } else if ((watched == DBEdit1 || watched == DBEdit2) && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        // F3 in either code field presses its lookup button if enabled, and is consumed either
        // way.
        QToolButton* button = watched == DBEdit1 ? b_almoxarifado : b_almoxarifado_destino;
        if (button->isEnabled())
            button->click();
        return true;
    }
    // Every other event goes on to the base filter.
    return TF_DetailGrid2::eventFilter(watched, event);
}
