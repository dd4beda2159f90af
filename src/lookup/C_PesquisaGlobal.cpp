/*
 * Runs a lookup dialog over a query bound to a grid and returns fields of the row the user picks.
 * The search word becomes a % pattern in the query's WordSearch parameter, FormShow reopens the
 * query each time the dialog is shown by program, and Open runs the dialog modally, keeps the
 * current row in Results and closes the query whatever happens. A title click rebuilds the
 * statement with its where part kept and a new ordering, copying the parameters' values and types
 * around the text change and falling back to the old statement on failure.
 */
#include "lookup/C_PesquisaGlobal.h"

#include "lookup/C_PesquisaPredicado.h"
#include "lookup/ComandosPesquisa.h"
#include "lookup/GradeNegrito.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ShowModal.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Cleared by the destructor when it points at the instance being destroyed.
TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

QString ValorPesquisa(const QString& palavra, ModoPesquisa modo)
{
    // Example: "  abc " gives %ABC% for Conteudo and ABC% for IniciadoPor; an empty word gives %%
    // or %.
    const QString texto = palavra.toUpper().trimmed();
    switch (modo) {
    case ModoPesquisa::Conteudo:
        return QLatin1Char('%') + texto + QLatin1Char('%');
    case ModoPesquisa::IniciadoPor:
        return texto + QLatin1Char('%');
    case ModoPesquisa::FinalizadoPor:
        return QLatin1Char('%') + texto;
    }
    // Reached only by a value outside the three modes: the bare text.
    return texto;
}

QString ComandoOrdenadoPorColuna(const QString& texto, const QString& fieldName)
{
    const QString q = NomeEntreAspas(fieldName);
    const QString minusculo = texto.toLower();
    // The first occurrence counts, also one inside a sub-select.
    const qsizetype w = minusculo.indexOf(QLatin1String("where"));
    // Searched in a lower-cased copy, so any letter case of the keywords matches.
    const qsizetype o = minusculo.indexOf(QLatin1String("order by"));

    // A part starts one character after its keyword (normally a blank); the text's final line
    // break is not part of it.
    const auto ateOFim = [&texto](qsizetype inicio) {
        // Example: in select * from t where a=1 followed by CR LF, where sits at 16, the part
        // starts at 22 and takes 27 - 2 - 22 = 3 characters: a=1.
        return texto.mid(inicio, std::max<qsizetype>(0, texto.size() - 2 - inicio));
    };
    QString base = texto;
    QString parteWhere;
    if (w >= 0 && o < 0) {
        parteWhere = ateOFim(w + 6);
        base = texto.left(w);
    } else if (w < 0 && o >= 0) {
        base = texto.left(o);
    } else if (w >= 0 && o >= 0) {
        // Both present: the where part runs up to order by and the base ends before where; an
        // order by that comes before the where part gives an empty part.
        parteWhere = texto.mid(w + 6, std::max<qsizetype>(0, o - (w + 6)));
        base = texto.left(w);
    }

    // The old ordering is never carried over. When it was exactly the clicked column with no
    // direction, the result is simply that column ascending, and the next click toggles it.
    QString comando = base;
    parteWhere = parteWhere.trimmed();
    if (!parteWhere.isEmpty())
        comando += QStringLiteral(" where ") + parteWhere;
    // The check is against the text as it was, so the column goes DESC only after the previous
    // click left it ascending; any other column or a DESC one gives ASC.
    const bool jaAscendente =
        texto.contains(QStringLiteral(" order by ") + q + QStringLiteral(" ASC /* ORDER ASC */"));
    comando +=
        QStringLiteral(" order by ") + q +
        (jaAscendente ? QStringLiteral(" DESC /* ORDER DESC */") : QStringLiteral(" ASC /* ORDER ASC */"));
    return comando;
}

namespace {

struct ValorParametro
{
    QString nome;
    db::FieldType tipo;
    QVariant valor;
};

QList<ValorParametro> copiaParametros(db::Query& query)
{
    QList<ValorParametro> copia;
    // Name, type and value of every parameter, taken before the text changes.
    for (db::Param* param : query.params())
        copia.append({param->name(), param->dataType(), param->value()});
    return copia;
}

void restauraParametros(db::Query& query, const QList<ValorParametro>& copia)
{
    for (const ValorParametro& valor : copia) {
        // A parameter that the new statement lacks is skipped.
        if (db::Param* param = query.findParam(valor.nome)) {
            param->setDataType(valor.tipo);
            param->setValue(valor.valor);
        }
    }
}

} // namespace

void OrdenaGridPorColuna(ui::DBGrid* grid, int column)
{
    ui::WaitCursor espera;
    db::Query* query = grid ? grid->query() : nullptr;
    const QString campo = grid ? grid->columnFieldName(column) : QString();
    // Nothing happens without a query or when the column has no field name.
    if (!query || campo.isEmpty())
        return;

    const QString texto = query->text();
    const QList<ValorParametro> parametros = copiaParametros(*query);
    const QString comando = ComandoOrdenadoPorColuna(texto, campo);
    try {
        query->close();
        query->setSql({comando});
        restauraParametros(*query, parametros);
        query->open();
    } catch (const std::exception&) {
        // Only std::exception is caught: the original text and parameters come back and the query
        // reopens before ui::Abort is thrown; a failure in that reopen propagates in its place.
        ui::prompter().message(QStringLiteral("Erro no filtro!"), ui::Prompter::Icon::Error);
        query->setText(texto);
        restauraParametros(*query, parametros);
        query->close();
        query->open();
        throw ui::Abort();
    }
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(426, 336);
    // The query comes first because the grid is bound to it; menus follow the grid and panel they
    // attach to, and the connections come last, after every action exists.
    Query = criaConsultaPesquisa(this);

    auto* principal = new QVBoxLayout(this);
    principal->addLayout(montaBarraFerramentas());
    principal->addWidget(montaPainelPesquisa());
    DBGrid1 = criaGradeNegrito(this, Query);
    principal->addWidget(DBGrid1, 1);
    montaMenus();
    ligaEventos();
}

QHBoxLayout* TF_PesquisaGlobal::montaBarraFerramentas()
{
    QHBoxLayout* barra = criaBarraOKCancela(this);
    barra->addStretch();
    return barra;
}

QWidget* TF_PesquisaGlobal::montaPainelPesquisa()
{
    Panel_Pesquisa = new QWidget(this);
    Panel_Pesquisa->setObjectName(QStringLiteral("Panel_Pesquisa"));
    auto* painel = new QVBoxLayout(Panel_Pesquisa);
    painel->setContentsMargins(0, 0, 0, 0);
    auto* modos = new QHBoxLayout;
    modos->addWidget(new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel_Pesquisa));
    RB_Conteudo = new QRadioButton(QStringLiteral("Conteúdo"), Panel_Pesquisa);
    RB_Conteudo->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RB_Conteudo->setChecked(true);
    RB_IniciadoPor = new QRadioButton(QStringLiteral("Iniciado por"), Panel_Pesquisa);
    RB_IniciadoPor->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RB_FinalizadoPor = new QRadioButton(QStringLiteral("Finalizado por"), Panel_Pesquisa);
    RB_FinalizadoPor->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    modos->addWidget(RB_Conteudo);
    modos->addWidget(RB_IniciadoPor);
    modos->addWidget(RB_FinalizadoPor);
    modos->addStretch();
    auto* palavra = new QHBoxLayout;
    Word_Search = new QLineEdit(Panel_Pesquisa);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setText(QStringLiteral("%"));
    B_Pesquisar = new QToolButton(Panel_Pesquisa);
    B_Pesquisar->setText(QStringLiteral("&Pesquisar"));
    B_Pesquisar->setFocusPolicy(Qt::NoFocus);
    palavra->addWidget(Word_Search, 1);
    palavra->addWidget(B_Pesquisar);
    painel->addLayout(modos);
    painel->addLayout(palavra);
    return Panel_Pesquisa;
}

void TF_PesquisaGlobal::montaMenus()
{
    // The grid's menu: its keys act while the focus is in the grid.
    const Qt::ShortcutContext naGrade = Qt::WidgetWithChildrenShortcut;
    // Enter means OK in the grid and Localizar in the search panel; each shortcut acts only while
    // the focus is inside its widget, so the focus decides which one fires.
    M_Pesquisar = criaAcao(this, QStringLiteral("&Pesquisar"), {QKeySequence(Qt::Key_F3)}, naGrade);
    M_OK = criaAcao(this, QStringLiteral("OK"), teclasEnter(), naGrade);
    M_Cancela = criaAcao(this, QStringLiteral("Cancela"), {QKeySequence(Qt::Key_Escape)}, naGrade);
    auto* separador = new QAction(this);
    separador->setSeparator(true);
    poeMenu(DBGrid1, {M_Pesquisar, separador, M_OK, M_Cancela});
    // The search panel's menu: Enter there searches and moves on to the grid.
    M_Localizar = criaAcao(this, QStringLiteral("&Localizar"), teclasEnter(), Qt::WidgetWithChildrenShortcut);
    poeMenu(Panel_Pesquisa, {M_Localizar});
}

void TF_PesquisaGlobal::ligaEventos()
{
    ligaOKCancela(this);
    ui::connect(B_Pesquisar, &QToolButton::clicked, this, &TF_PesquisaGlobal::B_PesquisarClick);
    ui::connect(M_Pesquisar, &QAction::triggered, this, &TF_PesquisaGlobal::B_PesquisarClick);
    ui::connect(M_Localizar, &QAction::triggered, this, &TF_PesquisaGlobal::LocalizarClick);
    ui::connect(DBGrid1, &ui::DBGrid::titleClick, this, &TF_PesquisaGlobal::DBGrid1TitleClick);
    ui::connect(DBGrid1, &ui::DBGrid::dblClick, this, &TF_PesquisaGlobal::DBGrid1DblClick);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    if (F_PesquisaGlobal == this)
        F_PesquisaGlobal = nullptr;
}

QVariant TF_PesquisaGlobal::Open()
{
    QVariant valor;
    try {
        // The value is read only when accepted with the query open; ResultField is 1-based, and
        // Results gets every field of the current row.
        if (ui::showModal(this) == QDialog::Accepted && Query->isActive()) {
            valor = Query->field(ResultField - 1)->value();
            QVariantList linha;
            for (int i = 0; i < Query->fieldCount(); ++i)
                linha.append(Query->field(i)->value());
            Results = linha;
        }
    } catch (...) {
        // The query is closed on both paths, and the exception goes on to the caller.
        Query->close();
        throw;
    }
    Query->close();
    return valor;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // Indices are 1-based, from 1 to the number of fields saved by Open.
    if (index < 1 || index > Results.size())
        throw std::out_of_range("GetResults: índice fora dos limites");
    return Results.at(index - 1);
}

ModoPesquisa TF_PesquisaGlobal::modoPesquisa() const
{
    if (RB_IniciadoPor->isChecked())
        return ModoPesquisa::IniciadoPor;
    if (RB_FinalizadoPor->isChecked())
        return ModoPesquisa::FinalizadoPor;
    return ModoPesquisa::Conteudo;
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A restore of the window keeps the search, the rows and the position the user left.
    if (event->spontaneous())
        return;
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    ui::runGuarded(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal::FormShow()
{
    // FormShow clears the word, so the initial % never reaches a search: with WordSearch an empty
    // word is set, giving %% in Conteudo mode.
    M_Pesquisar->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel_Pesquisa->show();
        Word_Search->setFocus();
        defineParametro();
    } else {
        Panel_Pesquisa->hide();
        DBGrid1->setFocus();
    }
    // Reopened on every show, with the parameter just set when WordSearch is on.
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::defineParametro()
{
    Query->paramByName(QStringLiteral("WordSearch"))
        .setAsString(ValorPesquisa(Word_Search->text(), modoPesquisa()));
}

void TF_PesquisaGlobal::B_PesquisarClick()
{
    // Without WordSearch the click does nothing; F3's action is disabled in that case too.
    if (!WordSearch)
        return;
    defineParametro();
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::LocalizarClick()
{
    // After the search the focus goes to the grid, where Enter then means OK.
    B_PesquisarClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal::DBGrid1DblClick()
{
    accept();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column)
{
    // May throw ui::Abort after reporting a failed reorder.
    OrdenaGridPorColuna(DBGrid1, column);
}
