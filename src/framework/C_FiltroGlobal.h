#pragma once

#include "shell/C_Filter.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace db {
class Query;
}

// The filter dialog behind the "&Filtro" command of the list screens. The user picks columns,
// presses operator buttons that append SQL text to a free criterion and chooses sort columns;
// OK wraps the screen's base statement as a sub-select, adds the criterion and the ordering,
// test-runs the result and hands it back.
//
// Calling order of a list screen:
//     TF_FiltroGlobal filtro;
//     filtro.SQL_MAINTABLE = base statement;
//     filtro.MemoWhere->setPlainText(last criterion);
//     filtro.CONDICAO_EXTRA = extra condition;
//     filtro.SetClassificacao(last ordering, as comma text);
//     const QString statement = filtro.Filtro(query, false);
//     ... read ParametersCount / ParametersValues, MemoWhere, Classificacao(), CONDICAO_EXTRA.
// A cancelled dialog returns the query's own statement text (Query::text()).
class TF_FiltroGlobal final : public TFilter
{
    Q_OBJECT
public:
    // Columns of a row of ParametersValues.
    enum ParameterColumn
    {
        ParamValue = 0,
        ParamName = 1,
        ParamDataType = 2
    };
    // Value, name, and data type (the int of a db::FieldType) of one parameter.
    using ParameterRow = std::array<QVariant, 3>;

    explicit TF_FiltroGlobal(QWidget* parent = nullptr);
    ~TF_FiltroGlobal() override;

    QString SQL_MAINTABLE;
    QString CONDICAO_EXTRA;
    QString ResultCommand;
    int ParametersCount = 0;
    QList<ParameterRow> ParametersValues;

    // Prepares the dialog for MainTable and shows it unless Oculto; returns the new statement
    // (ResultCommand), or, when the dialog is cancelled, MainTable's own statement text. In hidden
    // mode a failing test run shows its message and throws ui::Abort.
    QString Filtro(db::Query* MainTable, bool Oculto);

    // Asks for a value and returns the comparison of the selected field with it ("" for nothing).
    QString Expressao(const QString& titulo, const QString& operador);
    // Asks for a value and returns the LIKE comparison of the selected field: opcao 1 starts with,
    // 2 contains, 3 ends with. Throws LibraryError when no field is selected.
    QString ExpressaoLike(int opcao);
    // The value typed for the selected field as an SQL literal (see the source for each type).
    // Shows its own message and throws ui::Abort for a value the field cannot take.
    QString FormataValor(const QString& valor);

    // The "Classificar por" list as comma text, and loading it from comma text.
    QString Classificacao() const;
    void SetClassificacao(const QString& commaText);

    void B_OKClick() override;
    void B_CancelaClick() override;
    void B_IgualClick();
    void B_DiferenteClick();
    void B_MenorClick();
    void B_MaiorClick();
    void B_MenorIgualClick();
    void B_MaiorIgualClick();
    void B_EClick();
    void B_OUClick();
    void B_AbreParentesesClick();
    void B_FechaParentesesClick();
    void B_IniciadoPorClick();
    void B_ContendoClick();
    void B_FinalizadoPorClick();
    void B_PeriodoClick();
    void B_LimparClick();
    void B_RestaurarClick();
    void B_AdicionaClick();
    void B_RemoveClick();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr; // "Critério de Seleção"
    QWidget* TabSheet2 = nullptr; // "Classificação"
    QListWidget* ListFieldWhere = nullptr;
    QGroupBox* GroupBox_Operadores = nullptr;
    QPushButton* B_Igual = nullptr;
    QPushButton* B_Diferente = nullptr;
    QPushButton* B_Menor = nullptr;
    QPushButton* B_Maior = nullptr;
    QPushButton* B_MenorIgual = nullptr;
    QPushButton* B_MaiorIgual = nullptr;
    QPushButton* B_E = nullptr;
    QPushButton* B_OU = nullptr;
    QPushButton* B_AbreParenteses = nullptr;
    QPushButton* B_FechaParenteses = nullptr;
    QPushButton* B_IniciadoPor = nullptr;
    QPushButton* B_Contendo = nullptr;
    QPushButton* B_FinalizadoPor = nullptr;
    QPushButton* B_Periodo = nullptr;
    QPushButton* B_Limpar = nullptr;
    QPushButton* B_Restaurar = nullptr;
    QPlainTextEdit* MemoWhere = nullptr;
    QListWidget* ListFieldOrder = nullptr;
    QPushButton* B_Adiciona = nullptr;
    QPushButton* B_Remove = nullptr;
    QCheckBox* CB_Decrescente = nullptr;
    QListWidget* ListFieldOrderSelect = nullptr;
    db::Query* Query1 = nullptr;

private:
    struct Coluna
    {
        QString nome;
        int tipo = 0; // db::FieldType
    };

    void montaAbaCriterio();
    void montaAbaClassificacao();
    QPushButton* criaOperador(const QString& objectName, const QString& caption, const QString& hint,
                              void (TF_FiltroGlobal::*handler)());
    void leColunas();
    void acrescentaAoCriterio(const QString& text);
    QString campoSelecionado() const;
    QString campoEntreAspas(const QString& field) const;

    QPointer<db::Query> MTable;
    QString StrWhere;
    QList<Coluna> m_colunas; // MTable's fields when Filtro was called
};
