/*
 * Lists the transfers in a grid, filtered by the ticked status boxes and coloured by status, and
 * opens the transfer editor to create, change or delete one. Q_Transferencia is a cached query
 * written through Upd_Transferencia and paged in windows of rows; it is both the grid's dataset
 * and the record handed to the editor. Its insert, edit and scroll handlers keep the editor's
 * field state and the "&Exclui" command in step with the current row. Creating and deleting first
 * ask for a login confirmation; changing a transfer skips it only when its output invoice is in
 * situation "I". The global pointer names the list only after construction has finished.
 */
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ShowModal.h"
#include "platform/ui/WaitCursor.h"
#include "shell/DatabaseRoutines.h"
#include "shell/ToolBarStrip.h"
#include "shell/U_Login_Confirmacao.h"
#include "transfer/TransferenciaSql.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// Read by the editors; set only at the end of the constructor and cleared by the destructor of the
// instance it points to.
TF_Transferencia_Material_Almoxarifado* F_Transferencia_Material_Almoxarifado = nullptr;

const QColor TF_Transferencia_Material_Almoxarifado::CorDenegada = QColor(29, 158, 165);

namespace {

// The login confirmation for one command; freed when the command ends, also on failure.
struct LoginConfirmacao
{
    // The global confirmation form lives for the life of this object, so the insert handler can
    // read the confirmed user from it while the editor call runs inside the command.
    LoginConfirmacao() { F_Login_Confirmacao = new TF_Login_Confirmacao(); }
    ~LoginConfirmacao() { delete F_Login_Confirmacao; }
    bool confirma() const
    {
        ui::showModal(F_Login_Confirmacao);
        // The form is checked again after the modal run; only a confirmed connection lets the
        // command go on.
        return F_Login_Confirmacao && F_Login_Confirmacao->conectou;
    }
};

// A bold 8-point status box whose caption is drawn in the colour the grid uses for rows of that
// status.
QCheckBox* caixa(QWidget* parent, const char* name, const QString& caption, const QColor& color, bool ticked)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setBold(true);
    box->setFont(font);
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText, color);
    box->setPalette(p);
    box->setChecked(ticked);
    return box;
}

} // namespace

TF_Transferencia_Material_Almoxarifado::TF_Transferencia_Material_Almoxarifado(QWidget* parent)
    : TF_EntryGrid2(parent)
{
    setObjectName(QStringLiteral("F_Transferencia_Material_Almoxarifado"));
    setWindowTitle(QStringLiteral("Transferência Material Almoxarifado"));
    resize(759, 387);
    B_Print->setEnabled(true);
    Panel_ToolBar->addSeparator(QStringLiteral("ToolButton3"));

    Q_Transferencia = new db::Query(this);
    Q_Transferencia->setObjectName(QStringLiteral("Q_Transferencia"));
    Q_Transferencia->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Transferencia->setSql(TransferenciaSql::Q_Transferencia());
    Upd_Transferencia = new db::UpdateSql(this);
    Upd_Transferencia->setObjectName(QStringLiteral("Upd_Transferencia"));
    Upd_Transferencia->setInsertSql(TransferenciaSql::Upd_Transferencia_Insert());
    Upd_Transferencia->setModifySql(TransferenciaSql::Upd_Transferencia_Modify());
    Upd_Transferencia->setDeleteSql(TransferenciaSql::Upd_Transferencia_Delete());
    Q_Transferencia->setCachedUpdates(true);
    // A million transfers are paged through a window of rows, not all held once passed.
    Q_Transferencia->setWindowSize(1000);
    Q_Transferencia->setUpdateObject(Upd_Transferencia);
    // These handlers keep the open editor and the delete command in step with the current header
    // row.
    Q_Transferencia->afterInsert = [this](db::Query&) { Q_TransferenciaAfterInsert(); };
    Q_Transferencia->afterEdit = [this](db::Query&) { Q_TransferenciaAfterEdit(); };
    Q_Transferencia->afterScroll = [this](db::Query&) { Q_TransferenciaAfterScroll(); };
    DS_Transferencia = new db::DataSource(this);
    DS_Transferencia->setObjectName(QStringLiteral("DS_Transferencia"));
    DS_Transferencia->setDataSet(Q_Transferencia);

    Q_NotaSaida = new db::Query(this);
    Q_NotaSaida->setObjectName(QStringLiteral("Q_NotaSaida"));
    Q_NotaSaida->setDatabaseName(QStringLiteral("Data_Base"));
    Q_NotaSaida->setSql(TransferenciaSql::Q_NotaSaida());

    auto* client = new QVBoxLayout(Client);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    Panel1 = new QFrame(Client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(26);
    auto* strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(8, 0, 8, 0);
    // Pending and done transfers show at first; cancelled and denied ones appear only once ticked.
    CheckBox1 = caixa(Panel1, "CheckBox1", QStringLiteral("Pendente"), Qt::black, true);
    CheckBox2 = caixa(Panel1, "CheckBox2", QStringLiteral("Efetuada"), Qt::blue, true);
    CheckBox3 = caixa(Panel1, "CheckBox3", QStringLiteral("Cancelada"), Qt::red, false);
    cbDenegada = caixa(Panel1, "cbDenegada", QStringLiteral("Denegada"), CorDenegada, false);
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, cbDenegada})
        strip->addWidget(box);
    strip->addStretch();
    client->addWidget(Panel1);

    DBGrid1 = new ui::DBGrid(Client);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_Transferencia);
    auto coluna = [](const char* field, const char* title, int width) {
        ui::GridColumn c;
        c.fieldName = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.titleAlignment = Qt::AlignHCenter;
        return c;
    };
    DBGrid1->setColumns({coluna("ID_TRANSFERENCIA", "Código", 69), coluna("DATA", "Data", 77),
                         coluna("NOME_ALMOXARIFADO", "Almoxarifado", 280),
                         coluna("NOME_ALMOXARIFADO_DESTINO", "Destino", 280)});
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setMultiSelect(true);
    // The row's text colour comes from its SITUACAO; see DBGrid1DrawColumnCell.
    DBGrid1->setDrawColumnCell([this](int row, int column, bool selected, QStyleOptionViewItem& option) {
        DBGrid1DrawColumnCell(row, column, selected, option);
    });
    client->addWidget(DBGrid1, 1);

    // "&Novo" passes itself as sender, which makes B_NovoClick call NovoRegistro rather than
    // ExcluiRegistro.
    ui::connect(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(B_Novo); });
    ui::connect(DBGrid1, &ui::DBGrid::dblClick, this,
                &TF_Transferencia_Material_Almoxarifado::DBGrid1DblClick);
    ui::connect(DBGrid1, &ui::DBGrid::titleClick, this,
                &TF_Transferencia_Material_Almoxarifado::DBGrid1TitleClick);
    ui::connect(CheckBox1, &QCheckBox::clicked, this,
                &TF_Transferencia_Material_Almoxarifado::CheckBox1Click);
    ui::connect(CheckBox2, &QCheckBox::clicked, this,
                &TF_Transferencia_Material_Almoxarifado::CheckBox2Click);
    ui::connect(CheckBox3, &QCheckBox::clicked, this,
                &TF_Transferencia_Material_Almoxarifado::CheckBox3Click);
    ui::connect(cbDenegada, &QCheckBox::clicked, this,
                &TF_Transferencia_Material_Almoxarifado::cbDenegadaClick);

    // FormCreate gives the base form its main table and opens the filtered list before the pointer
    // is published.
    FormCreate();
    // Only a list that was built whole becomes the list: filling it may fail, and then no
    // destructor runs to take a half-built list back from the editors that read it.
    F_Transferencia_Material_Almoxarifado = this;
}

TF_Transferencia_Material_Almoxarifado::~TF_Transferencia_Material_Almoxarifado()
{
    // Cleared only while it still points at this form, so a newer list is not forgotten.
    if (F_Transferencia_Material_Almoxarifado == this)
        F_Transferencia_Material_Almoxarifado = nullptr;
}

void TF_Transferencia_Material_Almoxarifado::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    // The base form gets Q_Transferencia as its main table before the list is first opened.
    MainTable = Q_Transferencia;
    AtualizaGrid();
}

void TF_Transferencia_Material_Almoxarifado::FormShow()
{
    TF_EntryGrid2::FormShow();
    // The base sets "&Exclui" from the permission alone; the row shown first follows the same
    // rule as every row the user moves to.
    Q_TransferenciaAfterScroll();
}

void TF_Transferencia_Material_Almoxarifado::AtualizaGrid()
{
    // Key 0 of the IN-list is emptied and refilled with the code of each ticked box; with
    // "Pendente" and "Cancelada" ticked it holds P and C. The close and open then run the
    // statement with that list.
    LimpaClausulaIn(0);
    const std::pair<QCheckBox*, const char*> status[] = {
        {CheckBox1, "P"}, {CheckBox2, "E"}, {CheckBox3, "C"}, {cbDenegada, "R"}};
    for (const auto& [box, code] : status) {
        if (box->isChecked())
            InsereClausulaIn(0, QString::fromLatin1(code));
    }
    Q_Transferencia->close();
    Q_Transferencia->open();
}

void TF_Transferencia_Material_Almoxarifado::CheckBox1Click()
{
    AtualizaGrid();
}

void TF_Transferencia_Material_Almoxarifado::CheckBox2Click()
{
    AtualizaGrid();
}

void TF_Transferencia_Material_Almoxarifado::CheckBox3Click()
{
    AtualizaGrid();
}

void TF_Transferencia_Material_Almoxarifado::cbDenegadaClick()
{
    AtualizaGrid();
}

void TF_Transferencia_Material_Almoxarifado::B_ExcluiClick()
{
    // Deleting goes through B_NovoClick so it gets the same login confirmation; the sender picks
    // ExcluiRegistro.
    B_NovoClick(B_Exclui);
}

void TF_Transferencia_Material_Almoxarifado::B_NovoClick(QObject* sender)
{
    // Declared before the editor so it is destroyed after it: inserts made through the editor
    // still read the confirmed user from the login form.
    LoginConfirmacao login;
    if (!login.confirma())
        return;
    // The editor is freed when this method returns or throws.
    std::unique_ptr<TF_Transferencia_Material_Almoxarifado_Detalhe> editor(
        new TF_Transferencia_Material_Almoxarifado_Detalhe(this));
    if (sender == B_Exclui)
        editor->ExcluiRegistro(Q_Transferencia);
    else
        editor->NovoRegistro(Q_Transferencia);
}

void TF_Transferencia_Material_Almoxarifado::B_AlteraClick()
{
    // The base step runs first; an empty list then has no transfer to open.
    TF_EntryGrid2::B_AlteraClick();
    if (Q_Transferencia->isEmpty())
        return;
    Q_NotaSaida->close();
    // Q_NotaSaida is reopened for the current transfer's ID to read its output invoice's
    // situation.
    Q_NotaSaida->paramByName(QStringLiteral("id_transferencia"))
        .setValue(Q_Transferencia->fieldByName(QStringLiteral("ID_TRANSFERENCIA")).value());
    Q_NotaSaida->open();
    std::unique_ptr<TF_Transferencia_Material_Almoxarifado_Detalhe> editor(
        new TF_Transferencia_Material_Almoxarifado_Detalhe(this));
    // The login is asked when the transfer has no output invoice row or its situation is anything
    // other than "I"; no row at all gives true.
    const bool precisaLogin =
        Q_NotaSaida->isEmpty() ||
        Q_NotaSaida->fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("I");
    if (precisaLogin) {
        LoginConfirmacao login;
        if (login.confirma())
            editor->AlteraRegistro(Q_Transferencia);
        return;
    }
    // No confirmed user stands behind a transfer opened without the login, so no new transfer
    // can be started from this editor.
    editor->B_Novo->setEnabled(false);
    editor->Novo1->setEnabled(false);
    editor->AlteraRegistro(Q_Transferencia);
}

void TF_Transferencia_Material_Almoxarifado::DBGrid1DblClick()
{
    // Going through the button means a disabled "&Altera" ignores double clicks too, since a
    // disabled button's click does nothing.
    B_Altera->click();
}

void TF_Transferencia_Material_Almoxarifado::Q_TransferenciaAfterInsert()
{
    db::Query& q = *Q_Transferencia;
    // The ID comes from the database sequence; DATA takes the server's date at midnight while
    // DATA_ALTERACAO uses the workstation's date.
    q.fieldByName(QStringLiteral("ID_TRANSFERENCIA"))
        .setAsFloat(ProximoSequencial(QStringLiteral("QORTA_MAT.SQ_TRANSFERENCIA")));
    q.fieldByName(QStringLiteral("DATA")).setAsDateTime(DataHoraServidor().date().startOfDay());
    q.fieldByName(QStringLiteral("SITUACAO_NOTA_SAIDA")).setAsString(QStringLiteral("X"));
    // The user is filled only when a login confirmation form exists.
    if (F_Login_Confirmacao)
        q.fieldByName(QStringLiteral("USUARIO_ALTERACAO")).setAsString(F_Login_Confirmacao->Usuario->text());
    q.fieldByName(QStringLiteral("DATA_ALTERACAO")).setAsDateTime(QDate::currentDate().startOfDay());
    // The editor, if one is open, unlocks its header fields for the new transfer.
    if (F_Transferencia_Material_Almoxarifado_Detalhe)
        F_Transferencia_Material_Almoxarifado_Detalhe->EstadoNovaTransferencia();
}

void TF_Transferencia_Material_Almoxarifado::Q_TransferenciaAfterEdit()
{
    if (!F_Transferencia_Material_Almoxarifado_Detalhe)
        return;
    // A failed first save puts the new header back in edit while it is still only in the
    // cache: it stays a new transfer, whose warehouses the user can still correct.
    if (Q_Transferencia->updateStatus() == db::UpdateStatus::Inserted)
        F_Transferencia_Material_Almoxarifado_Detalhe->EstadoNovaTransferencia();
    else
        F_Transferencia_Material_Almoxarifado_Detalhe->EstadoTransferenciaExistente();
}

void TF_Transferencia_Material_Almoxarifado::Q_TransferenciaAfterScroll()
{
    // An empty list reads as an empty situation.
    const QString s = Q_Transferencia->isEmpty()
                          ? QString()
                          : Q_Transferencia->fieldByName(QStringLiteral("SITUACAO_NOTA_SAIDA")).asString();
    const bool permitido = !NO_Delete && (s.isEmpty() || !QStringLiteral("CIR").contains(s.at(0)));
    B_Exclui->setEnabled(permitido);
    Exclui1->setEnabled(permitido);
}

void TF_Transferencia_Material_Almoxarifado::DBGrid1DrawColumnCell(int row, int, bool selectedAndFocused,
                                                                   QStyleOptionViewItem& option)
{
    // Rows whose SITUACAO is none of P, C or R stay blue, the colour of the "Efetuada" box; the
    // selected, focused cell is white.
    QColor cor = Qt::blue;
    if (selectedAndFocused) {
        cor = Qt::white;
    } else {
        const QString situacao = DBGrid1->valueAt(row, QStringLiteral("SITUACAO")).toString();
        if (situacao == QLatin1String("P"))
            cor = Qt::black;
        else if (situacao == QLatin1String("C"))
            cor = Qt::red;
        else if (situacao == QLatin1String("R"))
            cor = CorDenegada;
    }
    // Both roles get the colour so it holds whether or not the cell is drawn highlighted.
    option.palette.setColor(QPalette::Text, cor);
    option.palette.setColor(QPalette::HighlightedText, cor);
}

QStringList TF_Transferencia_Material_Almoxarifado::ordenaPorTitulo(const QStringList& lines,
                                                                    const QString& field)
{
    // Example: for field ID and a line "ORDER BY DATA DESC", the line becomes " ORDER BY ID"
    // because the old clause held " DESC"; a second click on that title finds no " DESC" and gives
    // " ORDER BY ID DESC", so a title toggles between ascending and descending.
    const QString built = QStringLiteral(" ORDER BY ") + field;
    QStringList result = lines;
    bool found = false;
    for (QString& line : result) {
        // The last ORDER BY on the line is taken, in any letter case.
        const qsizetype at = line.lastIndexOf(QStringLiteral("ORDER BY"), -1, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        // The clause stands on its own line when nothing but spaces comes before it.
        const bool ownLine = line.left(at).trimmed().isEmpty();
        const QString clause = line.mid(at);
        // Example: in "... (SELECT ... ORDER BY A) X" the clause "ORDER BY A) X" has one ')' and
        // no '(', so it belongs to the sub-select and is passed over.
        if (!ownLine && clause.count(QLatin1Char(')')) > clause.count(QLatin1Char('(')))
            continue; // the sort of a sub-select, not the statement's own
        found = true;
        // A line holding only the sort clause is replaced whole; in a statement kept on one line
        // (a filter's), only the outermost clause, the last one, is rewritten.
        const QString head = ownLine ? QString() : line.left(at);
        // On a shared line the head keeps its own spacing, so the leading space of built is
        // dropped.
        line = head + (ownLine ? built : built.mid(1)) +
               (clause.contains(QStringLiteral(" DESC")) ? QString() : QStringLiteral(" DESC"));
        // Own-line clauses do not stop the loop, so every such line is rewritten.
        if (!ownLine)
            break;
    }
    // A statement without any sort gets one appended, ascending.
    if (!found)
        result.append(built);
    return result;
}

void TF_Transferencia_Material_Almoxarifado::DBGrid1TitleClick(int column)
{
    // The wait cursor and the re-enabling of the controls both undo themselves when the method
    // ends, also when the reopen throws.
    ui::WaitCursor wait;
    const QString field = DBGrid1->columnFieldName(column);
    Q_Transferencia->disableControls();
    struct Reabilita
    {
        db::Query* q;
        ~Reabilita() { q->enableControls(); }
    } reabilita{Q_Transferencia};
    Q_Transferencia->close();
    // The query is closed before its SQL text changes and reopened with the new sort.
    Q_Transferencia->setSql(ordenaPorTitulo(Q_Transferencia->lines(), field));
    Q_Transferencia->open();
}

void TF_Transferencia_Material_Almoxarifado::B_PrintClick()
{
    // The base print works on Grid, which is pointed at this form's list first.
    Grid = DBGrid1;
    TF_EntryGrid2::B_PrintClick();
}

void TF_Transferencia_Material_Almoxarifado::closeEvent(QCloseEvent* event)
{
    TF_EntryGrid2::closeEvent(event);
    // The query is closed only when the base accepted the close.
    if (event->isAccepted())
        ui::runGuarded(this, [this] { Q_Transferencia->close(); });
}
