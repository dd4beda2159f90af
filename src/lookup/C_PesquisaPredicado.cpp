/*
 * Builds the text of a one-condition filter and of a sort, rewrites the lines of a wrapped
 * statement around the two marker lines, and runs the shared predicate lookup dialog. Abre wraps
 * the caller's statement as SELECT * FROM ( ... ), adds the WHERE and ORDER BY markers, and opens
 * Query. A search replaces the filter block through SubstituiFiltro, and a click on a column title
 * replaces the sort block through SubstituiOrdem; each reopens Query on the rewritten lines.
 * Confirming reads the result column of Query's current row, and Abre closes Query afterwards,
 * also when the modal run throws.
 */
#include "lookup/C_PesquisaPredicado.h"

#include "lookup/ComandosPesquisa.h"
#include "lookup/GradeNegrito.h"

#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ShowModal.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

QString NomeEntreAspas(const QString& coluna)
{
    QString nome = coluna;
    // Embedded double quotes are doubled, so the name a"b becomes "a""b".
    nome.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + nome + QLatin1Char('"');
}

namespace {

QString literal(const QString& valor)
{
    QString texto = valor;
    // Single quotes are doubled and nothing else is escaped, so it's becomes 'it''s'.
    texto.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + texto + QLatin1Char('\'');
}

// The search runs from the end. When the caller's statement itself holds a marker text, the marker
// lines Abre appends after it are the ones found. Returns -1 when no line contains the marker.
int ultimaLinhaCom(const QStringList& linhas, const QString& marcador)
{
    for (int i = int(linhas.size()) - 1; i >= 0; --i) {
        if (linhas.at(i).contains(marcador))
            return i;
    }
    return -1;
}

} // namespace

QString Predicado(const QString& operador, const QString& valor)
{
    const QString v = valor.trimmed();
    // For example, "Contendo" with " ab " gives LIKE '%ab%'. The three LIKE operators put the
    // wildcard on the sides their names say.
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + literal(QLatin1Char('%') + v + QLatin1Char('%'));
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + literal(v + QLatin1Char('%'));
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + literal(QLatin1Char('%') + v);
    // Any other operator text is written as it stands before the literal, so ">=" with "10" gives
    // >= '10'.
    return operador + QLatin1Char(' ') + literal(v);
}

QString LinhaFiltro(const QString& coluna, const QString& operador, const QString& palavra, RegraCaixa regra)
{
    QString expressao;
    QString valor;
    // The case rule shapes both the column expression and the word. Column NOME, "Iniciado", "ab"
    // and Maiusculas give WHERE Upper("NOME") LIKE 'AB%'. Identico compares both unchanged.
    switch (regra) {
    case RegraCaixa::Maiusculas:
        expressao = QStringLiteral("Upper(") + NomeEntreAspas(coluna) + QLatin1Char(')');
        valor = palavra.toUpper();
        break;
    case RegraCaixa::Minusculas:
        expressao = QStringLiteral("Lower(") + NomeEntreAspas(coluna) + QLatin1Char(')');
        valor = palavra.toLower();
        break;
    case RegraCaixa::Identico:
        expressao = NomeEntreAspas(coluna);
        valor = palavra;
        break;
    }
    return QStringLiteral("WHERE ") + expressao + QLatin1Char(' ') + Predicado(operador, valor);
}

QStringList SubstituiFiltro(const QStringList& linhas, const QString& linhaFiltro)
{
    QStringList resultado = linhas;
    const int where = ultimaLinhaCom(resultado, MarcadorWhere);
    const int orderBy = ultimaLinhaCom(resultado, MarcadorOrderBy);
    // Without both markers in their order there is no filter place to rewrite: the filter goes
    // right before the ORDER BY marker, or at the end.
    if (where < 0 || orderBy < where) {
        // With no ORDER BY marker, the filter goes after the last line.
        const int posicao = orderBy >= 0 ? orderBy : int(resultado.size());
        resultado.insert(posicao, linhaFiltro);
        resultado.insert(posicao, MarcadorWhere);
        return resultado;
    }
    // The erase drops the WHERE marker and every old filter line, but not the ORDER BY marker
    // line, so the sort survives. On Abre's lines, where is 3 and orderBy is 4. After one search
    // they are 3 and 5, so the marker and the previous filter line both go.
    resultado.erase(resultado.begin() + where, resultado.begin() + orderBy);
    // Both lines are inserted at the same index in reverse order, so the marker ends up above the
    // new filter line.
    resultado.insert(where, linhaFiltro);
    resultado.insert(where, MarcadorWhere);
    return resultado;
}

QStringList SubstituiOrdem(const QStringList& linhas, const QString& coluna)
{
    QStringList resultado = linhas;
    const int orderBy = ultimaLinhaCom(resultado, MarcadorOrderBy);
    // Everything from the marker to the end goes, including a previous ORDER BY line. Lines before
    // it, such as the filter, stay. With no marker, the marker and the sort are appended after all
    // lines.
    if (orderBy >= 0)
        resultado.erase(resultado.begin() + orderBy, resultado.end());
    resultado.append(MarcadorOrderBy);
    resultado.append(QStringLiteral("ORDER BY ") + NomeEntreAspas(coluna));
    return resultado;
}

TF_PesquisaPredicado::TF_PesquisaPredicado(const Variante& variante, QWidget* parent)
    : QDialog(parent), m_variante(variante)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(m_variante.tamanho);
    Query = criaConsultaPesquisa(this);

    // The order matters. The grid binds to Query, so Query comes first. The panel may receive
    // B_Pesquisa, which the toolbar makes. The menus use the grid, the panel and its search edit,
    // and ligaEventos connects the actions that montaMenus creates.
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(montaBarraFerramentas());
    principal->addWidget(montaPainelFiltro());
    DBGrid1 = criaGradeNegrito(this, Query);
    principal->addWidget(DBGrid1, 1);
    montaMenus();
    ligaEventos();
}

QHBoxLayout* TF_PesquisaPredicado::montaBarraFerramentas()
{
    QHBoxLayout* barra = criaBarraOKCancela(this);
    B_Pesquisa = botaoDaBarra(this, m_variante.legendaPesquisa);
    B_Pesquisa->setToolTip(m_variante.dicaPesquisa);
    // The button starts disabled when a word is required, because the edit is empty; the
    // textChanged handler in ligaEventos enables it once text is typed.
    B_Pesquisa->setEnabled(!m_variante.pesquisaSoComPalavra);
    // The button is made in either case. When it is not placed here, montaPainelFiltro adds it to
    // the filter panel.
    if (m_variante.pesquisaNaBarra)
        barra->addWidget(B_Pesquisa);
    barra->addStretch();
    return barra;
}

QWidget* TF_PesquisaPredicado::montaPainelFiltro()
{
    Panel_Filtro = new BarraPesquisa(m_variante.operadores, this);
    // The bar's controls under the dialog's own names.
    static_cast<ControlesPesquisa&>(*this) = *Panel_Filtro;
    if (!m_variante.pesquisaNaBarra)
        Panel_Filtro->acrescentaBotao(B_Pesquisa);
    return Panel_Filtro;
}

void TF_PesquisaPredicado::montaMenus()
{
    // F3 acts anywhere in the window. OK acts only in the widgets it is added to: the grid and,
    // when Enter does not search in the whole panel, the panel's choice controls.
    M_Pesquisa = criaAcao(this, m_variante.legendaPesquisa, {QKeySequence(Qt::Key_F3)}, Qt::WindowShortcut);
    M_OK = criaAcao(this, QStringLiteral("OK"), teclasEnter(), Qt::WidgetWithChildrenShortcut);
    M_Cancela = criaAcao(this, QStringLiteral("Cancela"), {QKeySequence(Qt::Key_Escape)}, Qt::WindowShortcut);
    poeMenu(DBGrid1, {M_Pesquisa, M_OK, M_Cancela});
    // Enter has one meaning per place, so that no two shortcuts compete for it: it confirms in
    // the grid; in the filter panel it searches (dialog 2) or, outside the search edit,
    // confirms (dialog 5).
    if (m_variante.enterNoPainelPesquisa) {
        M_Localizar =
            criaAcao(this, QStringLiteral("Localizar"), teclasEnter(), Qt::WidgetWithChildrenShortcut);
        Panel_Filtro->addAction(M_Localizar);
    } else {
        // WidgetShortcut limits this Enter to the search edit itself, while the other choice
        // controls get M_OK, so Enter confirms there.
        M_Localizar = criaAcao(this, QStringLiteral("Localizar"), teclasEnter(), Qt::WidgetShortcut);
        Word_Search->addAction(M_Localizar);
        for (QWidget* controle : Panel_Filtro->controlesDeEscolha())
            controle->addAction(M_OK);
    }
}

void TF_PesquisaPredicado::ligaEventos()
{
    ligaOKCancela(this);
    ui::connect(B_Pesquisa, &QToolButton::clicked, this, &TF_PesquisaPredicado::B_PesquisaClick);
    ui::connect(M_Pesquisa, &QAction::triggered, this, &TF_PesquisaPredicado::B_PesquisaClick);
    // In both variants, Enter-to-search runs Word_SearchEnter, so searching by Enter also moves
    // the focus to the grid.
    ui::connect(M_Localizar, &QAction::triggered, this, &TF_PesquisaPredicado::Word_SearchEnter);
    ui::connect(DBGrid1, &ui::DBGrid::titleClick, this, &TF_PesquisaPredicado::DBGrid1TitleClick);
    ui::connect(DBGrid1, &ui::DBGrid::dblClick, this, &TF_PesquisaPredicado::DBGrid1DblClick);
    if (m_variante.pesquisaSoComPalavra)
        ui::connect(Word_Search, &QLineEdit::textChanged, this,
                    [this](const QString& texto) { B_Pesquisa->setEnabled(!texto.isEmpty()); });
}

TF_PesquisaPredicado::~TF_PesquisaPredicado() = default;

QVariant TF_PesquisaPredicado::Abre(const QString& sql, int resultField, int defaultField,
                                    int defaultOperator, pgStyle style, const QString& orderField)
{
    // The caller's statement becomes a derived table. The WHERE marker is directly followed by the
    // ORDER BY marker, so the first search fills an empty filter block.
    QStringList linhas{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), MarcadorWhere,
                       MarcadorOrderBy};
    const QString ordem = orderField.trimmed();
    if (!ordem.isEmpty())
        linhas.append(QStringLiteral("ORDER BY ") + NomeEntreAspas(ordem));
    Query->close();
    // Closing Query and clearing the columns first keeps the previous call's statement and columns
    // from carrying over.
    DBGrid1->setColumns({});
    Query->setSql(linhas);
    Query->open();
    if (m_variante.ocultaRowid) {
        // Hidden through the column list, so that every reopening of the query keeps them hidden.
        QList<ui::GridColumn> colunas;
        for (const QString& nome : Query->fieldNames()) {
            ui::GridColumn coluna;
            coluna.fieldName = nome;
            // The name is compared in upper case, so rowid or RowId is hidden as well.
            coluna.visible = nome.toUpper() != QLatin1String("ROWID");
            colunas.append(coluna);
        }
        DBGrid1->setColumns(colunas);
    }

    m_estilo = style;
    // pgSingle hides the panel and the button and disables F3, so no search can run, and FormShow
    // puts the focus in the grid.
    const bool filtro = style == pgWordSearch;
    Panel_Filtro->setVisible(filtro);
    B_Pesquisa->setVisible(filtro);
    M_Pesquisa->setEnabled(filtro);
    if (filtro) {
        Panel_Filtro->ofereceColunas(Query->fieldNames(), defaultField, defaultOperator);
        // Removed after the selection, so that the default column counts a ROWID column too.
        if (m_variante.ocultaRowid) {
            for (int i = ComboBox1->count() - 1; i >= 0; --i) {
                if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID")) {
                    ComboBox1->removeItem(i);
                    break;
                }
            }
        }
    }

    QVariant valor;
    try {
        // resultField is 1-based. The value is read only when the user confirmed and Query is
        // open; otherwise the result is an empty QVariant.
        if (ui::showModal(this) == QDialog::Accepted && Query->isActive())
            valor = Query->field(resultField - 1)->value();
    } catch (...) {
        // Query is closed on every way out; here it is closed before the exception goes on to the
        // caller.
        Query->close();
        throw;
    }
    Query->close();
    return valor;
}

RegraCaixa TF_PesquisaPredicado::regraCaixa() const
{
    return Panel_Filtro->regraCaixa();
}

void TF_PesquisaPredicado::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::runGuarded(this, [this] { FormShow(); });
}

void TF_PesquisaPredicado::FormShow()
{
    if (m_variante.centralizada) {
        // The dialog moves so that its centre meets the centre of the screen's available area.
        // With no screen, it stays where it is.
        if (const QScreen* tela = screen())
            move(tela->availableGeometry().center() - rect().center());
    }
    if (m_estilo == pgWordSearch) {
        Word_Search->setFocus();
        // Selecting the previous word lets typing replace it.
        if (m_variante.confirmaLinhaUnica)
            Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaPredicado::B_PesquisaClick()
{
    ui::WaitCursor espera;
    // The statement is rewritten with the panel's current filter line and reopened; the sort part
    // is kept.
    Query->setSql(SubstituiFiltro(Query->lines(), Panel_Filtro->linhaFiltro()));
    Query->open();
    // Without single-row confirmation, or with no rows, the result simply stays in the grid.
    if (!m_variante.confirmaLinhaUnica || Query->isEmpty())
        return;
    // Stepping to the second row tells one row from several without counting: eof after next means
    // exactly one row. The cursor returns to the first row in either case.
    Query->first();
    Query->next();
    const bool variasLinhas = !Query->eof();
    Query->first();
    // With several rows, ui::Abort leaves the handler without accepting. With one row, the dialog
    // accepts and Abre reads that row.
    if (variasLinhas)
        throw ui::Abort();
    accept();
}

void TF_PesquisaPredicado::Word_SearchEnter()
{
    B_PesquisaClick();
    // This line is reached only when the search did not throw, so an aborted search leaves the
    // focus where it was.
    DBGrid1->setFocus();
}

void TF_PesquisaPredicado::DBGrid1TitleClick(int column)
{
    ui::WaitCursor espera;
    // Sorts by the field name behind the clicked column. SubstituiOrdem keeps the filter lines, so
    // the filtered rows are re-sorted.
    Query->setSql(SubstituiOrdem(Query->lines(), DBGrid1->columnFieldName(column)));
    Query->open();
}

void TF_PesquisaPredicado::DBGrid1DblClick()
{
    // Accepting makes Abre read the result column of the current row.
    accept();
}

void TF_PesquisaPredicado::B_OKClick()
{
    accept();
}

void TF_PesquisaPredicado::B_CancelaClick()
{
    reject();
}
