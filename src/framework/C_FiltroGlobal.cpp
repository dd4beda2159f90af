/*
 * Builds and runs the filter dialog that turns a list screen's base statement into a filtered,
 * ordered sub-select. Filtro copies the query's parameters, reads its columns from the open
 * dataset or from an empty probe run, fills the field lists, then either runs OK at once or shows
 * the dialog. The operator buttons append SQL fragments to the end of MemoWhere, each built from
 * the field selected in ListFieldWhere and a prompted value formatted by that field's type from
 * m_colunas. B_OKClick assembles ResultCommand, test-runs a copy with an always-false condition on
 * Query1 with the same parameter values, and accepts only when the server takes it.
 */
#include "framework/C_FiltroGlobal.h"

#include "framework/CommaText.h"
#include "platform/db/FieldType.h"
#include "platform/db/Query.h"
#include "platform/db/TemporaryQuery.h"
#include "platform/ui/Abort.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ShowModal.h"
#include "platform/ui/WaitCursor.h"
#include "shell/LibraryError.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// SQL comment that B_OKClick writes just before every order by it builds; the server ignores it as
// a comment.
const QString MarcadorOrdem = QStringLiteral("/* Clausula ORDER BY */");
// Suffix that marks a descending column in the "Classificar por" list. B_AdicionaClick adds it,
// B_RemoveClick strips it, and Filtro checks both forms of a name when deciding what is already
// chosen.
const QString Desc = QStringLiteral(" desc");

bool ehBranco(QChar c)
{
    // Any code point up to the space counts as blank, so tabs, line breaks and other control
    // characters are trimmed along with spaces.
    return c.unicode() <= u' ';
}

// Without surrounding blanks and control characters.
QString aparaBrancos(const QString& text)
{
    // Two indexes close in from both ends; an empty or all-blank text ends with first equal to
    // last and gives an empty string.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && ehBranco(text[first]))
        ++first;
    while (last > first && ehBranco(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

bool nomeAntes(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    // Orders case-insensitively and falls back to the case-sensitive comparison only for names
    // that differ in case alone, so such names still get a fixed order.
    return c != 0 ? c < 0 : a < b;
}

// Adds name to a list kept in alphabetical order.
void insereEmOrdem(QListWidget* list, const QString& name)
{
    int row = 0;
    // Linear scan for the first item that name sorts before; an equal name goes after the existing
    // one. The list stays sorted only while every item is added through here.
    while (row < list->count() && !nomeAntes(name, list->item(row)->text()))
        ++row;
    list->insertItem(row, name);
}

QString textoSelecionado(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    // The current item counts only while it is also selected; a current but deselected item yields
    // an empty string, which callers treat as no field chosen.
    return item && item->isSelected() ? item->text() : QString();
}

QString literalEntreAspas(const QString& value)
{
    QString doubled = value;
    // Each single quote is doubled, so d'agua becomes 'd''agua'.
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

QString perguntaValor(const QString& titulo)
{
    bool ok = false;
    const QString value = ui::prompter().input(titulo, QString(), QString(), &ok);
    // A cancelled prompt and an empty answer both give an empty string, so callers cannot tell
    // them apart.
    return ok ? value : QString();
}

} // namespace

TF_FiltroGlobal::TF_FiltroGlobal(QWidget* parent) : TFilter(parent)
{
    setObjectName(QStringLiteral("F_FiltroGlobal"));
    setWindowTitle(QStringLiteral("Filtro"));
    setClientSize(477, 348);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tab control starts ToolBarHeight down and takes the rest of the 348-pixel client height.
    PageControl1->setGeometry(0, ToolBarHeight, 477, 348 - ToolBarHeight);
    montaAbaCriterio();
    montaAbaClassificacao();
    PageControl1->setCurrentIndex(0);

    // Query1 is used in this code only for the test runs of B_OKClick; its database name is set
    // here, not taken from MTable.
    Query1 = new db::Query(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    Query1->setDatabaseName(QStringLiteral("Data_Base"));
}

TF_FiltroGlobal::~TF_FiltroGlobal() = default;

void TF_FiltroGlobal::montaAbaCriterio()
{
    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Critério de Seleção"));
    auto* page = new QVBoxLayout(TabSheet1);

    auto* top = new QHBoxLayout();
    auto* fields = new QVBoxLayout();
    fields->addWidget(new QLabel(QStringLiteral("Campos disponíveis"), TabSheet1));
    ListFieldWhere = new QListWidget(TabSheet1);
    ListFieldWhere->setObjectName(QStringLiteral("ListFieldWhere"));
    fields->addWidget(ListFieldWhere);
    top->addLayout(fields, 1);

    GroupBox_Operadores = new QGroupBox(QStringLiteral("Operadores"), TabSheet1);
    GroupBox_Operadores->setObjectName(QStringLiteral("GroupBox_Operadores"));
    auto* grid = new QGridLayout(GroupBox_Operadores);
    grid->setSpacing(3);
    B_Igual = criaOperador(QStringLiteral("B_Igual"), QStringLiteral("="), QStringLiteral("Igual"),
                           &TF_FiltroGlobal::B_IgualClick);
    B_Diferente = criaOperador(QStringLiteral("B_Diferente"), QStringLiteral("<>"),
                               QStringLiteral("Diferente"), &TF_FiltroGlobal::B_DiferenteClick);
    B_Menor = criaOperador(QStringLiteral("B_Menor"), QStringLiteral("<"), QStringLiteral("Menor"),
                           &TF_FiltroGlobal::B_MenorClick);
    B_Maior = criaOperador(QStringLiteral("B_Maior"), QStringLiteral(">"), QStringLiteral("Maior"),
                           &TF_FiltroGlobal::B_MaiorClick);
    B_MenorIgual = criaOperador(QStringLiteral("B_MenorIgual"), QStringLiteral("<="),
                                QStringLiteral("Menor ou Igual"), &TF_FiltroGlobal::B_MenorIgualClick);
    B_MaiorIgual = criaOperador(QStringLiteral("B_MaiorIgual"), QStringLiteral(">="),
                                QStringLiteral("Maior ou Igual"), &TF_FiltroGlobal::B_MaiorIgualClick);
    B_E = criaOperador(QStringLiteral("B_E"), QStringLiteral("E"), QString(), &TF_FiltroGlobal::B_EClick);
    B_OU = criaOperador(QStringLiteral("B_OU"), QStringLiteral("OU"), QString(), &TF_FiltroGlobal::B_OUClick);
    B_AbreParenteses =
        criaOperador(QStringLiteral("B_AbreParenteses"), QStringLiteral("("),
                     QStringLiteral("Abre Parênteses"), &TF_FiltroGlobal::B_AbreParentesesClick);
    B_FechaParenteses =
        criaOperador(QStringLiteral("B_FechaParenteses"), QStringLiteral(")"),
                     QStringLiteral("Fecha Parênteses"), &TF_FiltroGlobal::B_FechaParentesesClick);
    B_IniciadoPor = criaOperador(QStringLiteral("B_IniciadoPor"), QStringLiteral("Iniciado por"), QString(),
                                 &TF_FiltroGlobal::B_IniciadoPorClick);
    B_Contendo = criaOperador(QStringLiteral("B_Contendo"), QStringLiteral("Contendo"), QString(),
                              &TF_FiltroGlobal::B_ContendoClick);
    B_FinalizadoPor = criaOperador(QStringLiteral("B_FinalizadoPor"), QStringLiteral("Finalizado por"),
                                   QString(), &TF_FiltroGlobal::B_FinalizadoPorClick);
    B_Periodo = criaOperador(QStringLiteral("B_Periodo"), QStringLiteral("Período"), QString(),
                             &TF_FiltroGlobal::B_PeriodoClick);
    const QList<QPushButton*> small{B_Igual,      B_Diferente, B_Menor, B_Maior,          B_MenorIgual,
                                    B_MaiorIgual, B_E,         B_OU,    B_AbreParenteses, B_FechaParenteses};
    // The ten one-symbol buttons fill two rows of five: index 7 (OU) lands at row 7 / 5 = 1,
    // column 7 % 5 = 2.
    for (int i = 0; i < small.size(); ++i)
        grid->addWidget(small[i], i / 5, i % 5);
    const QList<QPushButton*> wide{B_IniciadoPor, B_Contendo, B_FinalizadoPor, B_Periodo};
    for (int i = 0; i < wide.size(); ++i) {
        // Drops the 30-pixel minimum set by criaOperador so the column spans decide the width.
        wide[i]->setMinimumWidth(0);
        // The four wide buttons fill rows 2 and 3 in pairs: even indexes start at column 0
        // spanning 3 columns, odd ones at column 3 spanning 2, so each row covers all five
        // columns. B_FinalizadoPor, index 2, lands at row 3, column 0.
        grid->addWidget(wide[i], 2 + i / 2, (i % 2) * 3, 1, i % 2 == 0 ? 3 : 2);
    }
    top->addWidget(GroupBox_Operadores, 1);
    page->addLayout(top, 1);

    auto* criterio = new QHBoxLayout();
    criterio->addWidget(new QLabel(QStringLiteral("Critério"), TabSheet1));
    criterio->addStretch();
    B_Limpar = new QPushButton(QStringLiteral("&Limpar"), TabSheet1);
    B_Limpar->setObjectName(QStringLiteral("B_Limpar"));
    criterio->addWidget(B_Limpar);
    B_Restaurar = new QPushButton(QStringLiteral("&Restaurar"), TabSheet1);
    B_Restaurar->setObjectName(QStringLiteral("B_Restaurar"));
    criterio->addWidget(B_Restaurar);
    page->addLayout(criterio);

    MemoWhere = new QPlainTextEdit(TabSheet1);
    MemoWhere->setObjectName(QStringLiteral("MemoWhere"));
    QPalette navy = MemoWhere->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    MemoWhere->setPalette(navy);
    page->addWidget(MemoWhere, 1);

    ui::connect(B_Limpar, &QPushButton::clicked, this, &TF_FiltroGlobal::B_LimparClick);
    ui::connect(B_Restaurar, &QPushButton::clicked, this, &TF_FiltroGlobal::B_RestaurarClick);
}

void TF_FiltroGlobal::montaAbaClassificacao()
{
    TabSheet2 = new QWidget();
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Classificação"));
    auto* page = new QHBoxLayout(TabSheet2);

    auto* available = new QVBoxLayout();
    available->addWidget(new QLabel(QStringLiteral("Campos disponíveis"), TabSheet2));
    ListFieldOrder = new QListWidget(TabSheet2);
    ListFieldOrder->setObjectName(QStringLiteral("ListFieldOrder"));
    available->addWidget(ListFieldOrder);
    page->addLayout(available, 1);

    auto* middle = new QVBoxLayout();
    middle->addStretch();
    B_Adiciona = new QPushButton(QStringLiteral("&Adiciona >>"), TabSheet2);
    B_Adiciona->setObjectName(QStringLiteral("B_Adiciona"));
    middle->addWidget(B_Adiciona);
    B_Remove = new QPushButton(QStringLiteral("<< &Remove"), TabSheet2);
    B_Remove->setObjectName(QStringLiteral("B_Remove"));
    middle->addWidget(B_Remove);
    CB_Decrescente = new QCheckBox(QStringLiteral("Decrescente"), TabSheet2);
    CB_Decrescente->setObjectName(QStringLiteral("CB_Decrescente"));
    middle->addWidget(CB_Decrescente);
    middle->addStretch();
    page->addLayout(middle);

    auto* chosen = new QVBoxLayout();
    chosen->addWidget(new QLabel(QStringLiteral("Classificar por"), TabSheet2));
    ListFieldOrderSelect = new QListWidget(TabSheet2);
    ListFieldOrderSelect->setObjectName(QStringLiteral("ListFieldOrderSelect"));
    chosen->addWidget(ListFieldOrderSelect);
    page->addLayout(chosen, 1);

    ui::connect(B_Adiciona, &QPushButton::clicked, this, &TF_FiltroGlobal::B_AdicionaClick);
    ui::connect(B_Remove, &QPushButton::clicked, this, &TF_FiltroGlobal::B_RemoveClick);
    // Double-clicking moves a field just as the buttons do; the item argument of the signal is
    // dropped and the handlers read the current item themselves.
    ui::connect(ListFieldOrder, &QListWidget::itemDoubleClicked, this, &TF_FiltroGlobal::B_AdicionaClick);
    ui::connect(ListFieldOrderSelect, &QListWidget::itemDoubleClicked, this, &TF_FiltroGlobal::B_RemoveClick);
}

QPushButton* TF_FiltroGlobal::criaOperador(const QString& objectName, const QString& caption,
                                           const QString& hint, void (TF_FiltroGlobal::*handler)())
{
    auto* button = new QPushButton(caption, GroupBox_Operadores);
    button->setObjectName(objectName);
    button->setToolTip(hint);
    // Like a speed button: the list keeps the focus and its selected field.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(30);
    ui::connect(button, &QPushButton::clicked, this, handler);
    return button;
}

QString TF_FiltroGlobal::Filtro(db::Query* MainTable, bool Oculto)
{
    MTable = MainTable;

    // Parameters are copied first because leColunas and B_OKClick rebind them by name onto their
    // own queries.
    ParametersValues.clear();
    for (const db::Param* param : MainTable->params())
        ParametersValues.append({param->value(), param->name(), int(param->dataType())});
    ParametersCount = int(ParametersValues.size());

    leColunas();
    ListFieldWhere->clear();
    ListFieldOrder->clear();
    // Names already in the sort list, plain or with the desc suffix and compared without case, are
    // kept out of ListFieldOrder, so an ordering loaded through SetClassificacao is not offered
    // again.
    QStringList chosen;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
        chosen << ListFieldOrderSelect->item(i)->text();
    for (const Coluna& coluna : std::as_const(m_colunas)) {
        // Every column goes to ListFieldWhere, whether or not it is used for sorting.
        insereEmOrdem(ListFieldWhere, coluna.nome);
        if (!chosen.contains(coluna.nome, Qt::CaseInsensitive) &&
            !chosen.contains(coluna.nome + Desc, Qt::CaseInsensitive))
            insereEmOrdem(ListFieldOrder, coluna.nome);
    }

    // Snapshot of the criterion as handed in, which B_RestaurarClick puts back.
    StrWhere = MemoWhere->toPlainText();

    // Hidden mode runs OK directly on a dialog never shown; a failing test run throws ui::Abort
    // out of Filtro from inside B_OKClick.
    if (Oculto) {
        B_OKClick();
        return ResultCommand;
    }
    PageControl1->setCurrentIndex(0);
    if (ui::showModal(this) == QDialog::Accepted)
        return ResultCommand;
    // MTable is a QPointer, so if the query was deleted while the dialog was open the cancelled
    // result is an empty string.
    return MTable ? MTable->text() : QString();
}

void TF_FiltroGlobal::leColunas()
{
    m_colunas.clear();
    // An open dataset already knows its fields and their types, so no server call is made.
    if (MTable->isActive()) {
        for (int i = 0; i < MTable->fieldCount(); ++i) {
            const db::Field* field = MTable->field(i);
            m_colunas.append({field->fieldName(), int(field->dataType())});
        }
        return;
    }
    // A closed dataset has no fields: ask the server for the columns of its statement without
    // reading any row. Without an answer the lists simply stay empty.
    try {
        // The statement is wrapped as a sub-select with an always-false condition, so opening it
        // yields the field definitions and no rows.
        db::TemporaryQuery probe({QStringLiteral("SELECT * FROM ( ") + MTable->text() + QStringLiteral(") X"),
                                  QStringLiteral(" where 1 = 0")},
                                 MTable->databaseName());
        for (const ParameterRow& row : std::as_const(ParametersValues)) {
            // Copied parameters the probe statement does not contain are skipped.
            if (db::Param* param = probe.findParam(row[ParamName].toString())) {
                param->setValue(row[ParamValue]);
                param->setDataType(db::FieldType(row[ParamDataType].toInt()));
            }
        }
        probe.open();
        for (int i = 0; i < probe.fieldCount(); ++i)
            m_colunas.append({probe.field(i)->fieldName(), int(probe.field(i)->dataType())});
    } catch (const std::exception&) {
        // Drops any columns already appended, so the lists stay empty rather than partial.
        m_colunas.clear();
    }
}

void TF_FiltroGlobal::B_OKClick()
{
    const QString memo = MemoWhere->toPlainText();
    // A blank criterion or extra condition is ignored. When both exist each is parenthesised and
    // they are joined by AND, so an OR inside the criterion cannot bypass the extra condition:
    // criterion a = 1 OR b = 2 with extra c = 3 gives (a = 1 OR b = 2) AND (c = 3).
    const bool hasMemo = !aparaBrancos(memo).isEmpty();
    const bool hasExtra = !aparaBrancos(CONDICAO_EXTRA).isEmpty();
    QString condicao;
    if (hasMemo && hasExtra)
        condicao =
            QStringLiteral("(") + memo + QStringLiteral(") AND (") + CONDICAO_EXTRA + QStringLiteral(")");
    else if (hasMemo)
        condicao = QStringLiteral("(") + memo + QStringLiteral(")");
    else if (hasExtra)
        condicao = QStringLiteral("(") + CONDICAO_EXTRA + QStringLiteral(")");
    condicao = aparaBrancos(condicao);

    QString ordenacao;
    // An empty sort list leaves the statement without order by; otherwise the trimmed comma text
    // goes through AjustaDesc.
    if (ListFieldOrderSelect->count() > 0)
        ordenacao = AjustaDesc(aparaBrancos(Classificacao()));

    const QString head = QStringLiteral("SELECT * FROM ( ") + SQL_MAINTABLE + QStringLiteral(") X");
    const QString orderBy =
        ordenacao.isEmpty() ? QString() : MarcadorOrdem + QStringLiteral(" order by ") + ordenacao;
    // Because condicao is always parenthesised, the appended and 1 = 0 applies to the whole
    // criterion: the server parses the full criterion and ordering yet returns no row. Without a
    // criterion only where 1 = 0 is added. ResultCommand is the same statement without the false
    // clause.
    const QString teste =
        head +
        (condicao.isEmpty() ? QStringLiteral(" where 1 = 0")
                            : QStringLiteral(" where ") + condicao + QStringLiteral(" and 1 = 0")) +
        orderBy;
    ResultCommand = head + (condicao.isEmpty() ? QString() : QStringLiteral(" where ") + condicao) + orderBy;

    // WHERE 1 = 0 has the server check the statement without returning a row.
    try {
        // The wait cursor stays only until this block ends, including when an exception leaves it.
        ui::WaitCursor wait;
        // Closed before the text changes, since a new statement cannot be set on an open query.
        Query1->close();
        Query1->setText(teste);
        // Same rebinding by name as in leColunas, so the test runs with the screen's real
        // parameter values.
        for (const ParameterRow& row : std::as_const(ParametersValues)) {
            if (db::Param* param = Query1->findParam(row[ParamName].toString())) {
                param->setValue(row[ParamValue]);
                param->setDataType(db::FieldType(row[ParamDataType].toInt()));
            }
        }
        // Opening is the whole test; the empty result is closed at once.
        Query1->open();
        Query1->close();
    } catch (const std::exception& error) {
        // ResultCommand already holds the new statement when this runs; ui::Abort then stops the
        // caller, and accept() is never reached.
        ui::prompter().message(
            QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r") +
                ui::ExceptionHandler::textOf(error),
            ui::Prompter::Icon::Error);
        throw ui::Abort();
    }
    accept();
}

void TF_FiltroGlobal::B_CancelaClick()
{
    reject();
}

QString TF_FiltroGlobal::campoSelecionado() const
{
    return textoSelecionado(ListFieldWhere);
}

QString TF_FiltroGlobal::campoEntreAspas(const QString& field) const
{
    // Makes the name a delimited SQL identifier, doubling inner double quotes, with a leading
    // space so consecutive fragments stay apart: Nome becomes  "Nome".
    QString doubled = field;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral(" \"") + doubled + u'"';
}

void TF_FiltroGlobal::acrescentaAoCriterio(const QString& text)
{
    // An empty fragment, from a missing field or an empty or cancelled value, adds nothing.
    if (text.isEmpty())
        return;
    // Always at the end of the criterion, wherever the user left the cursor.
    QTextCursor end(MemoWhere->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

QString TF_FiltroGlobal::Expressao(const QString& titulo, const QString& operador)
{
    const QString valor = perguntaValor(titulo);
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        ui::prompter().message(QStringLiteral("Selecione um campo disponível!"), ui::Prompter::Icon::Error);
        return QString();
    }
    if (valor.isEmpty())
        return QString();
    // With field Valor, operator >= and 10,5 typed for a numeric field the result is  "Valor" >=
    // 10.5.
    return campoEntreAspas(campo) + u' ' + aparaBrancos(operador) + u' ' + FormataValor(valor);
}

QString TF_FiltroGlobal::ExpressaoLike(int opcao)
{
    const QString campo = campoSelecionado();
    if (campo.isEmpty())
        throw LibraryError(QStringLiteral("Nenhum campo foi selecionado !"));
    static const QStringList titulos{QStringLiteral("Iniciado por"), QStringLiteral("Contendo"),
                                     QStringLiteral("Finalizado por")};
    // The prompt title comes from opcao, clamped so the list lookup stays in range.
    const QString valor = perguntaValor(titulos.value(std::clamp(opcao, 1, 3) - 1));
    if (valor.isEmpty())
        return QString();
    // The typed text is trimmed and its quotes doubled before the wildcards are added; % and _
    // typed by the user are not escaped and keep their LIKE meaning.
    QString v = aparaBrancos(valor);
    v.replace(u'\'', QStringLiteral("''"));
    QString padrao;
    // Every opcao other than 1 and 2 builds the ends-with pattern.
    switch (opcao) {
    case 1:
        padrao = u'\'' + v + QStringLiteral("%'");
        break;
    case 2:
        padrao = QStringLiteral("'%") + v + QStringLiteral("%'");
        break;
    default:
        padrao = QStringLiteral("'%") + v + u'\'';
        break;
    }
    // Contendo with ab typed for field Nome gives  "Nome" like '%ab%'.
    return campoEntreAspas(campo) + QStringLiteral(" like ") + padrao;
}

// Text fields take the value as a quoted literal. A date-and-time field takes a date typed as
// DD/MM/AAAA, written through TO_DATE. A numeric field takes the value only when it is a number
// (digits, an optional sign, one decimal separator '.' or ','), written with '.' as SQL needs:
// anything else is refused, so that no typed text reaches the statement unquoted. Any other
// field type takes the value as typed.
QString TF_FiltroGlobal::FormataValor(const QString& valor)
{
    // The type is looked up without case in m_colunas; a field not found stays Unknown and reaches
    // the as-typed return at the end.
    const QString campo = campoSelecionado();
    auto tipo = db::FieldType::Unknown;
    for (const Coluna& coluna : std::as_const(m_colunas)) {
        if (QString::compare(coluna.nome, campo, Qt::CaseInsensitive) == 0) {
            tipo = db::FieldType(coluna.tipo);
            break;
        }
    }

    if (tipo == db::FieldType::String || tipo == db::FieldType::Memo)
        return literalEntreAspas(valor);

    if (tipo == db::FieldType::DateTime) {
        static const QRegularExpression dateText(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
        const QRegularExpressionMatch match = dateText.match(aparaBrancos(valor));
        // QDate takes year, month and day from the captures; a text that matches but names no real
        // day, such as day 31 of month 2, gives an invalid QDate and the same refusal as a
        // non-match.
        const QDate date = match.hasMatch() ? QDate(match.captured(3).toInt(), match.captured(2).toInt(),
                                                    match.captured(1).toInt())
                                            : QDate();
        if (!date.isValid()) {
            ui::prompter().message(QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"),
                                   ui::Prompter::Icon::Error);
            throw ui::Abort();
        }
        // The date is rewritten with two-digit day and month, so a day typed as 5 becomes 05.
        return QStringLiteral("TO_DATE('") + date.toString(QStringLiteral("dd/MM/yyyy")) +
               QStringLiteral("', 'DD-MM-YYYY')");
    }

    if (db::isNumericType(tipo)) {
        // Accepts forms such as -12, 3., 3,5 and ,5; thousands separators, exponents and inner
        // blanks are refused.
        static const QRegularExpression numberText(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
        const QString number = aparaBrancos(valor);
        if (!numberText.match(number).hasMatch()) {
            ui::prompter().message(QStringLiteral("Valor numérico inválido!"), ui::Prompter::Icon::Error);
            throw ui::Abort();
        }
        // Only the decimal comma changes: 3,5 is returned as 3.5.
        return QString(number).replace(u',', u'.');
    }

    return valor;
}

QString TF_FiltroGlobal::Classificacao() const
{
    QStringList items;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
        items << ListFieldOrderSelect->item(i)->text();
    // Items are joined in list order, so the first chosen column is the primary sort key.
    return commaText(items);
}

void TF_FiltroGlobal::SetClassificacao(const QString& text)
{
    // Clears first; the items are taken as given, any desc suffix included.
    ListFieldOrderSelect->clear();
    ListFieldOrderSelect->addItems(fromCommaText(text));
}

void TF_FiltroGlobal::B_IgualClick()
{
    acrescentaAoCriterio(Expressao(QStringLiteral("Valor igual a"), QStringLiteral("=")));
}

void TF_FiltroGlobal::B_DiferenteClick()
{
    acrescentaAoCriterio(Expressao(QStringLiteral("Diferente de"), QStringLiteral("<>")));
}

void TF_FiltroGlobal::B_MenorClick()
{
    acrescentaAoCriterio(Expressao(QStringLiteral("Menor que"), QStringLiteral("<")));
}

void TF_FiltroGlobal::B_MaiorClick()
{
    acrescentaAoCriterio(Expressao(QStringLiteral("Maior que"), QStringLiteral(">")));
}

void TF_FiltroGlobal::B_MenorIgualClick()
{
    acrescentaAoCriterio(Expressao(QStringLiteral("Menor ou igual a"), QStringLiteral("<=")));
}

void TF_FiltroGlobal::B_MaiorIgualClick()
{
    acrescentaAoCriterio(Expressao(QStringLiteral("Maior ou igual a"), QStringLiteral(">=")));
}

void TF_FiltroGlobal::B_EClick()
{
    // Connectors and parentheses are appended with padding spaces and need no selected field.
    acrescentaAoCriterio(QStringLiteral(" AND "));
}

void TF_FiltroGlobal::B_OUClick()
{
    acrescentaAoCriterio(QStringLiteral(" OR "));
}

void TF_FiltroGlobal::B_AbreParentesesClick()
{
    acrescentaAoCriterio(QStringLiteral(" ( "));
}

void TF_FiltroGlobal::B_FechaParentesesClick()
{
    acrescentaAoCriterio(QStringLiteral(" ) "));
}

void TF_FiltroGlobal::B_IniciadoPorClick()
{
    acrescentaAoCriterio(ExpressaoLike(1));
}

void TF_FiltroGlobal::B_ContendoClick()
{
    acrescentaAoCriterio(ExpressaoLike(2));
}

void TF_FiltroGlobal::B_FinalizadoPorClick()
{
    acrescentaAoCriterio(ExpressaoLike(3));
}

void TF_FiltroGlobal::B_PeriodoClick()
{
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        ui::prompter().message(QStringLiteral("Selecione um campo disponível!"), ui::Prompter::Icon::Error);
        return;
    }
    // Both values are prompted and formatted before anything is appended, so a value refused by
    // FormataValor throws ui::Abort and leaves the criterion unchanged.
    const QString inicial = FormataValor(perguntaValor(QStringLiteral("Valor Inicial")));
    const QString final_ = FormataValor(perguntaValor(QStringLiteral("Valor Final")));
    // With dates for field Data this appends  "Data" BETWEEN TO_DATE(...) AND TO_DATE(...).
    acrescentaAoCriterio(campoEntreAspas(campo) + QStringLiteral(" BETWEEN ") + inicial +
                         QStringLiteral(" AND ") + final_);
}

void TF_FiltroGlobal::B_LimparClick()
{
    MemoWhere->clear();
}

void TF_FiltroGlobal::B_RestaurarClick()
{
    // Puts back the criterion as it was when Filtro was last called, discarding every edit since.
    MemoWhere->setPlainText(StrWhere);
}

void TF_FiltroGlobal::B_AdicionaClick()
{
    QListWidgetItem* item = ListFieldOrder->currentItem();
    // Nothing happens unless a field in the available list is both current and selected.
    if (!item || !item->isSelected())
        return;
    const QString campo = item->text();
    // The Decrescente box is read at the moment of adding, so each column carries its own
    // direction.
    ListFieldOrderSelect->addItem(CB_Decrescente->isChecked() ? campo + Desc : campo);
    // takeItem hands the item over to the caller, so deleting it here frees it.
    delete ListFieldOrder->takeItem(ListFieldOrder->row(item));
}

void TF_FiltroGlobal::B_RemoveClick()
{
    QListWidgetItem* item = ListFieldOrderSelect->currentItem();
    if (!item || !item->isSelected())
        return;
    QString campo = item->text();
    // Only a trailing desc suffix in this exact case is removed before the name returns to its
    // alphabetical place.
    if (campo.endsWith(Desc))
        campo.chop(Desc.size());
    insereEmOrdem(ListFieldOrder, campo);
    delete ListFieldOrderSelect->takeItem(ListFieldOrderSelect->row(item));
}
