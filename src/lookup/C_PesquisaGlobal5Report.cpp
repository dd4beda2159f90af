/*
 * Runs a lookup over a caller's SELECT that adds an active/inactive filter and, optionally,
 * multiple selection through a column named SEL. The caller fills parametrosPesquisa and calls
 * Open. Open wraps the statement in an outer SELECT with marker lines, opens it, builds the grid
 * columns and the filter bar's column list, and runs the modal loop. Each search reopens the
 * wrapped statement with the filter line and the active condition, and a single row found confirms
 * at once. Ticks on SEL are edited and posted on the query's rows, and Open reads them back to
 * build the list it returns.
 */
#include "lookup/C_PesquisaGlobal5Report.h"

#include "lookup/ComandosPesquisa.h"
#include "lookup/GradeNegrito.h"

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ShowModal.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// Column name, compared with upper-cased field names, that marks the selection column;
// LarguraSelecao is that column's width in pixels, held fixed by ajustaGrade.
const QString Sel = QStringLiteral("SEL");
constexpr int LarguraSelecao = 41;

// marcada, desmarcada and invertida fit the function pointer of marcaLinhas; each receives a tick
// already reduced to 0 or 1 and returns the new tick.
int marcada(int)
{
    return 1;
}

int desmarcada(int)
{
    return 0;
}

int invertida(int atual)
{
    return atual != 0 ? 0 : 1;
}

// Clears a flag when the scope ends, also when an exception passes.
class Sinalizador final
{
public:
    explicit Sinalizador(bool& sinal) : m_sinal(sinal) { m_sinal = true; }
    ~Sinalizador() { m_sinal = false; }
    Sinalizador(const Sinalizador&) = delete;
    Sinalizador& operator=(const Sinalizador&) = delete;

private:
    bool& m_sinal;
};

} // namespace

// The same fixed colour serves as the current row's cell brush and as its palette highlight.
QColor CorFundoSelecao()
{
    return QColor(10, 36, 106);
}

// With the active panel shown, a row whose active text is "1" is black, while "0" or an empty
// value is red. With the panel hidden, every row that isn't current is black. The current row is
// always white.
QColor CorTextoLinha(bool selecionada, const QString& textoAtivo, bool filtroAtivo)
{
    if (selecionada)
        return QColor(Qt::white);
    if (!filtroAtivo || textoAtivo == QLatin1String("1"))
        return QColor(Qt::black);
    return QColor(Qt::red);
}

// Order matters: montaDataset creates Query before the grid binds to it, and montaPainelFiltro
// copies the bar's controls, Word_Search among them, before montaMenus and ligaEventos use them.
TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(526, 380);
    montaDataset();

    auto* principal = new QVBoxLayout(this);
    principal->addLayout(montaBarraFerramentas());
    principal->addWidget(montaPainelFiltro());
    principal->addWidget(montaPainelAtivo());
    principal->addWidget(montaGrade(), 1);
    principal->addWidget(montaPainelSelecao());
    montaMenus();
    ligaEventos();

    LimpaParametros();
}

void TF_PesquisaGlobal5Report::montaDataset()
{
    // Cached updates with UpdateSQL1 as the update object let the SEL ticks be edited and posted
    // on the query's rows.
    Query = criaConsultaPesquisa(this);
    UpdateSQL1 = new db::UpdateSql(this);
    Query->setCachedUpdates(true);
    Query->setUpdateObject(UpdateSQL1);
}

QHBoxLayout* TF_PesquisaGlobal5Report::montaBarraFerramentas()
{
    QHBoxLayout* barra = criaBarraOKCancela(this);
    B_Localizar = botaoDaBarra(this, QStringLiteral("&Localizar"));
    B_Localizar->setToolTip(QStringLiteral("Localiza um registro"));
    B_Localizar->setEnabled(false);
    barra->addWidget(B_Localizar);
    barra->addStretch();
    return barra;
}

QWidget* TF_PesquisaGlobal5Report::montaPainelFiltro()
{
    Panel_Filtro = new BarraPesquisa(operadores(), this);
    // The bar's controls under the dialog's own names.
    static_cast<ControlesPesquisa&>(*this) = *Panel_Filtro;
    return Panel_Filtro;
}

QWidget* TF_PesquisaGlobal5Report::montaPainelAtivo()
{
    Panel_Ativo = new QWidget(this);
    Panel_Ativo->setObjectName(QStringLiteral("Panel_Ativo"));
    auto* ativo = new QHBoxLayout(Panel_Ativo);
    ativo->setContentsMargins(0, 0, 0, 0);
    CB_Ativos = new QCheckBox(QStringLiteral("Ativos"), Panel_Ativo);
    CB_Ativos->setChecked(true);
    CB_Inativos = new QCheckBox(QStringLiteral("Inativos"), Panel_Ativo);
    ativo->addWidget(CB_Ativos);
    ativo->addWidget(CB_Inativos);
    ativo->addStretch();
    return Panel_Ativo;
}

QWidget* TF_PesquisaGlobal5Report::montaGrade()
{
    DBGrid1 = criaGradeNegrito(this, Query);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDrawColumnCell([this](int row, int column, bool, QStyleOptionViewItem& option) {
        DBGrid1DrawColumnCell(row, column, option);
    });
    return DBGrid1;
}

QWidget* TF_PesquisaGlobal5Report::montaPainelSelecao()
{
    Panel_Selecao = new QWidget(this);
    Panel_Selecao->setObjectName(QStringLiteral("Panel_Selecao"));
    auto* selecao = new QHBoxLayout(Panel_Selecao);
    selecao->setContentsMargins(0, 0, 0, 0);
    const auto botao = [this, selecao](const QString& legenda) {
        auto* novo = new QToolButton(Panel_Selecao);
        novo->setText(legenda);
        novo->setToolTip(legenda);
        novo->setFocusPolicy(Qt::NoFocus);
        selecao->addWidget(novo);
        return novo;
    };
    B_SelecionarTodos = botao(QStringLiteral("Selecionar Todos"));
    B_DesmarcarTodos = botao(QStringLiteral("Desmarcar Todos"));
    B_InverterSelecao = botao(QStringLiteral("Inverter Seleção"));
    selecao->addStretch();
    return Panel_Selecao;
}

void TF_PesquisaGlobal5Report::montaMenus()
{
    // Enter has one meaning per place, so that no two shortcuts compete for it: it searches in
    // the search edit and confirms everywhere else.
    M_Localizar =
        criaAcao(this, QStringLiteral("&Localizar"), {QKeySequence(Qt::Key_F3)}, Qt::WindowShortcut);
    M_OK = criaAcao(this, QStringLiteral("OK"), teclasEnter(), Qt::WidgetWithChildrenShortcut);
    M_Cancela = criaAcao(this, QStringLiteral("Cancela"), {QKeySequence(Qt::Key_Escape)}, Qt::WindowShortcut);
    M_LocalizarPalavra = criaAcao(this, QStringLiteral("Localizar"), teclasEnter(), Qt::WidgetShortcut);
    Word_Search->addAction(M_LocalizarPalavra);
    poeMenu(DBGrid1, {M_Localizar, M_OK, M_Cancela});
    // M_OK also goes to each choice control of the filter bar and to both boxes.
    for (QWidget* controle : Panel_Filtro->controlesDeEscolha() + QList<QWidget*>{CB_Ativos, CB_Inativos})
        controle->addAction(M_OK);
}

void TF_PesquisaGlobal5Report::ligaEventos()
{
    ligaOKCancela(this);
    ui::connect(B_Localizar, &QToolButton::clicked, this, &TF_PesquisaGlobal5Report::B_LocalizarClick);
    ui::connect(M_Localizar, &QAction::triggered, this, &TF_PesquisaGlobal5Report::B_LocalizarClick);
    ui::connect(M_LocalizarPalavra, &QAction::triggered, this, &TF_PesquisaGlobal5Report::Word_SearchEnter);
    // Toggling either box reruns the search at once, even with Word_Search empty, which the button
    // itself does not allow.
    ui::connect(CB_Ativos, &QCheckBox::toggled, this, &TF_PesquisaGlobal5Report::B_LocalizarClick);
    ui::connect(CB_Inativos, &QCheckBox::toggled, this, &TF_PesquisaGlobal5Report::B_LocalizarClick);
    ui::connect(B_SelecionarTodos, &QToolButton::clicked, this,
                &TF_PesquisaGlobal5Report::B_SelecionarTodosClick);
    ui::connect(B_DesmarcarTodos, &QToolButton::clicked, this,
                &TF_PesquisaGlobal5Report::B_DesmarcarTodosClick);
    ui::connect(B_InverterSelecao, &QToolButton::clicked, this,
                &TF_PesquisaGlobal5Report::B_InverterSelecaoClick);
    ui::connect(DBGrid1, &ui::DBGrid::dblClick, this, &TF_PesquisaGlobal5Report::DBGrid1DblClick);
    ui::connect(DBGrid1, &ui::DBGrid::clicked, this, &TF_PesquisaGlobal5Report::DBGrid1CellClick);
    ui::connect(DBGrid1->gridModel(), &QAbstractItemModel::modelReset, this,
                &TF_PesquisaGlobal5Report::ajustaGrade);
    ui::connect(Word_Search, &QLineEdit::textChanged, this,
                [this](const QString& texto) { B_Localizar->setEnabled(!texto.isEmpty()); });
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report()
{
    // The global is cleared only when it points at this instance, so another registered dialog
    // stays registered.
    if (F_PesquisaGlobal5Report == this)
        F_PesquisaGlobal5Report = nullptr;
}

QStringList TF_PesquisaGlobal5Report::operadores()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

RegraCaixa TF_PesquisaGlobal5Report::regraCaixa() const
{
    return Panel_Filtro->regraCaixa();
}

void TF_PesquisaGlobal5Report::LimpaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

void TF_PesquisaGlobal5Report::MontaConsulta()
{
    // Reopens the caller's statement as the derived table T with no filter; the two marker lines
    // are the ones SubstituiFiltro later works on.
    Query->close();
    Query->setSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                   MarcadorWhere, MarcadorOrderBy});
    Query->open();
}

bool TF_PesquisaGlobal5Report::filtroAtivo() const
{
    // isHidden follows the panel's own setVisible from Open even before the dialog is shown, when
    // isVisible would still be false.
    return !Panel_Ativo->isHidden();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::optional<QStringList> resultado;
    // Whatever fails here (the statement, a null value) ends like a cancel, without a message.
    try {
        const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
        Panel_Selecao->setVisible(multipla);
        // A statement that mentions ATIVO anywhere, in any case and also inside a longer word,
        // turns on the filter on a column named ATIVO when the caller named none.
        if (parametrosPesquisa.nomeCampoAtivo.isEmpty() &&
            parametrosPesquisa.Sql.toUpper().contains(QLatin1String("ATIVO")))
            parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        Panel_Ativo->setVisible(!parametrosPesquisa.nomeCampoAtivo.isEmpty());
        // Columns and both indexes are cleared so that nothing from an earlier call applies while
        // the new statement opens; configuraColunas then sets them from it.
        DBGrid1->setColumns({});
        m_colunaSel = -1;
        m_colunaAtivo = -1;
        MontaConsulta();
        Panel_Filtro->show();
        B_Localizar->show();
        M_Localizar->setEnabled(true);
        configuraColunas();

        // Only an accept with rows gives a list; a cancel, or a query that is inactive or empty,
        // leaves the result as nullopt.
        if (ui::showModal(this) == QDialog::Accepted && Query->isActive() && !Query->isEmpty()) {
            QStringList lista;
            const int coluna = parametrosPesquisa.ResultField.toInt();
            if (!multipla) {
                // ResultField counts from 1, so ResultField 2 reads field index 1 of the current
                // row.
                lista.append(textoResultado(coluna - 1));
            } else {
                // A single row is returned whether ticked or not. With several rows only those
                // whose SEL is 1 are returned, so a confirm with no tick gives an empty list
                // rather than nullopt.
                Query->first();
                if (Query->recordCount() == 1) {
                    lista.append(textoResultado(coluna));
                } else {
                    db::Field& sel = Query->fieldByName(Sel);
                    for (Query->first(); !Query->eof(); Query->next()) {
                        if (sel.asInteger() == 1)
                            lista.append(textoResultado(coluna));
                    }
                }
            }
            resultado = lista;
        }
    } catch (...) {
        resultado.reset();
    }
    // Parameters are cleared on every exit, so each Open needs parametrosPesquisa set again.
    LimpaParametros();
    Query->close();
    return resultado;
}

QString TF_PesquisaGlobal5Report::textoResultado(int indice) const
{
    const db::Field* field = Query->field(indice);
    if (field->isNull())
        throw std::runtime_error("valor nulo");
    return field->asString();
}

void TF_PesquisaGlobal5Report::configuraColunas()
{
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    const QString nomeAtivo = parametrosPesquisa.nomeCampoAtivo;
    QStringList colunas = Query->fieldNames();
    m_colunaAtivo = -1;
    m_colunaSel = -1;
    // nomeCampoAtivo is compared unchanged with the upper-cased name, so it matches only when
    // given in upper case, as the ATIVO default is.
    for (int i = 0; i < colunas.size(); ++i) {
        const QString nome = colunas.at(i).toUpper();
        if (!nomeAtivo.isEmpty() && nome == nomeAtivo)
            m_colunaAtivo = i;
        if (multipla && nome == Sel)
            m_colunaSel = i;
    }

    // The grid's columns are those of this call's statement, however many: the selection
    // column as a tick box without a caption, the data columns with centred titles, the
    // active flag hidden.
    QList<ui::GridColumn> grade;
    for (int i = 0; i < colunas.size(); ++i) {
        ui::GridColumn coluna;
        coluna.fieldName = colunas.at(i);
        if (i == m_colunaSel) {
            coluna.title = QStringLiteral(" ");
            coluna.width = LarguraSelecao;
        } else {
            coluna.titleAlignment = Qt::AlignCenter;
            coluna.readOnly = true;
        }
        coluna.visible = i != m_colunaAtivo;
        grade.append(coluna);
    }
    DBGrid1->setColumns(grade);

    // Example: SEL, CODIGO, NOME, ATIVO leaves three names once ATIVO is removed, so the columns
    // stretch; one more data column switches to sizing by contents. SEL still counts here.
    if (m_colunaAtivo >= 0)
        colunas.removeAt(m_colunaAtivo);
    // A wide list sizes its columns to their contents; a narrow one shares the grid's width.
    DBGrid1->horizontalHeader()->setSectionResizeMode(colunas.size() > 3 ? QHeaderView::ResizeToContents
                                                                         : QHeaderView::Stretch);
    ajustaGrade();

    // SEL is removed from the filter choices in every mode. Walking backwards keeps the indexes
    // still to visit valid after a removal.
    for (int i = int(colunas.size()) - 1; i >= 0; --i) {
        if (colunas.at(i).toUpper() == Sel)
            colunas.removeAt(i);
    }
    Panel_Filtro->ofereceColunas(colunas, parametrosPesquisa.DefaultField.toInt(),
                                 parametrosPesquisa.DefaultOperator.toInt());
}

void TF_PesquisaGlobal5Report::ajustaGrade()
{
    // Resetting the grid's model gives every section the header's common resize mode again.
    if (m_colunaSel < 0 || m_colunaSel >= DBGrid1->model()->columnCount())
        return;
    DBGrid1->horizontalHeader()->setSectionResizeMode(m_colunaSel, QHeaderView::Fixed);
    DBGrid1->horizontalHeader()->resizeSection(m_colunaSel, LarguraSelecao);
}

void TF_PesquisaGlobal5Report::DBGrid1DrawColumnCell(int row, int column, QStyleOptionViewItem& option) const
{
    if (!Query->isActive() || row < 0 || row >= Query->fetchedCount())
        return;
    const bool selecionada = row == Query->currentRow();
    QString ativo;
    if (m_colunaAtivo >= 0 && m_colunaAtivo < Query->fieldCount())
        ativo = Query->field(m_colunaAtivo)->textFor(Query->valueAt(row, m_colunaAtivo));
    option.palette.setColor(QPalette::Text, CorTextoLinha(selecionada, ativo, filtroAtivo()));
    if (selecionada) {
        option.backgroundBrush = CorFundoSelecao();
        option.palette.setColor(QPalette::Highlight, CorFundoSelecao());
    }
    if (column == m_colunaSel && m_colunaSel < Query->fieldCount()) {
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        // Any non-zero SEL shows as ticked, and the number itself is hidden by clearing the text.
        option.checkState = Query->valueAt(row, m_colunaSel).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        option.text.clear();
    }
}

void TF_PesquisaGlobal5Report::DBGrid1CellClick(const QModelIndex& index)
{
    // Only a click in the SEL column acts: it flips the tick of the query's current row, so 0
    // becomes 1 and any non-zero value becomes 0.
    if (m_colunaSel < 0 || index.column() != m_colunaSel || !Query->isActive() || Query->isEmpty())
        return;
    db::Field& sel = Query->fieldByName(Sel);
    Query->edit();
    sel.setValue(invertida(sel.asInteger()));
    Query->post();
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A restore of the window keeps the rows and the user's ticks.
    if (event->spontaneous())
        return;
    ui::runGuarded(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal5Report::FormShow()
{
    // A search that finds one row confirms the dialog, but not while it is being shown: the
    // modal loop has not started, and the dialog stays open on that row.
    Sinalizador mostrando(m_mostrando);
    // Each box change below fires toggled and so runs a search, all while m_mostrando is set. The
    // explicit search at the end covers the case where neither box changes.
    Word_Search->setFocus();
    Word_Search->selectAll();
    CB_Inativos->setChecked(false);
    CB_Ativos->setChecked(true);
    B_LocalizarClick();
}

void TF_PesquisaGlobal5Report::B_LocalizarClick()
{
    // Both boxes are required only while the active panel is shown.
    if (filtroAtivo() && !CB_Ativos->isChecked() && !CB_Inativos->isChecked()) {
        ui::prompter().message(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                               ui::Prompter::Icon::Information);
        return;
    }
    {
        ui::WaitCursor espera;
        // The base statement is opened first so that Query->lines() holds the marker lines for
        // SubstituiFiltro to replace.
        MontaConsulta();
        QStringList linhas = SubstituiFiltro(Query->lines(), Panel_Filtro->linhaFiltro());
        if (filtroAtivo()) {
            const QString campo = parametrosPesquisa.nomeCampoAtivo;
            // A single ticked box adds a condition, such as "AND ATIVO = 1" with only Ativos
            // ticked; both boxes ticked add an empty line and so keep every row.
            if (CB_Ativos->isChecked() && !CB_Inativos->isChecked())
                linhas.append(QStringLiteral("AND ") + campo + QStringLiteral(" = 1"));
            else if (CB_Inativos->isChecked() && !CB_Ativos->isChecked())
                linhas.append(QStringLiteral("AND ") + campo + QStringLiteral(" = 0"));
            else
                linhas.append(QString());
        }
        Query->setSql(linhas);
        Query->open();
    }
    if (Query->isEmpty())
        return;
    // A second row is looked for instead of counting: after first and next, eof means exactly one
    // row.
    Query->first();
    Query->next();
    const bool variasLinhas = !Query->eof();
    Query->first();
    // Several rows end the handler with ui::Abort and leave the dialog open on the first row; a
    // single row confirms, except during FormShow.
    if (variasLinhas)
        throw ui::Abort();
    if (!m_mostrando)
        accept();
}

void TF_PesquisaGlobal5Report::Word_SearchEnter()
{
    B_LocalizarClick();
    DBGrid1->setFocus();
}

// Rewrites SEL on every row through novo. The stored value is first reduced to 0 or 1, so
// invertida turns a stored 5 into 0.
void TF_PesquisaGlobal5Report::marcaLinhas(int (*novo)(int atual))
{
    if (!Query->isActive() || Query->isEmpty())
        return;
    db::Field& sel = Query->fieldByName(Sel);
    const int atual = Query->recNo();
    // Controls stay disabled so the grid doesn't follow each step; the former row is restored, and
    // the controls are re-enabled also when an edit throws.
    Query->disableControls();
    try {
        for (Query->first(); !Query->eof(); Query->next()) {
            Query->edit();
            sel.setValue(novo(sel.asInteger() != 0 ? 1 : 0));
            Query->post();
        }
        Query->setRecNo(atual);
    } catch (...) {
        Query->enableControls();
        throw;
    }
    Query->enableControls();
}

void TF_PesquisaGlobal5Report::B_SelecionarTodosClick()
{
    marcaLinhas(&marcada);
}

void TF_PesquisaGlobal5Report::B_DesmarcarTodosClick()
{
    marcaLinhas(&desmarcada);
}

void TF_PesquisaGlobal5Report::B_InverterSelecaoClick()
{
    marcaLinhas(&invertida);
}

void TF_PesquisaGlobal5Report::DBGrid1DblClick()
{
    if (!Query->isActive() || Query->isEmpty())
        return;
    // In multiple mode the double-clicked row is ticked before confirming, so Open returns it
    // along with any other ticked rows.
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        Query->edit();
        Query->fieldByName(Sel).setValue(1);
        Query->post();
    }
    accept();
}

void TF_PesquisaGlobal5Report::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal5Report::B_CancelaClick()
{
    reject();
}
