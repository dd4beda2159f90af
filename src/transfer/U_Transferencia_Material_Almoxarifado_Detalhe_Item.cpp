#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe_Item.h"

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/ValueText.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompter.h"
#include "shell/DatabaseRoutines.h"
#include "transfer/TransferenciaPesquisas.h"
#include "transfer/TransferenciaRegras.h"
#include "transfer/TransferenciaSql.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <algorithm>

TF_Transferencia_Material_Almoxarifado_Detalhe_Item* F_Transferencia_Material_Almoxarifado_Detalhe_Item =
    nullptr;

namespace {

const QString Base = QStringLiteral("Data_Base");

constexpr int AlturaModoUnidade = 160;
constexpr int AlturaModoGrade = 350;
// The size grid's columns (size, quantity, label quantity) at the widths the form was drawn with;
// the grid adds a fixed margin to its columns (159 pixels without the label column, 223 with it).
constexpr int LarguraColunaTamanho = 55;
constexpr int LarguraColunaQuantidade = 70;
constexpr int LarguraColunaEtiqueta = 64;
constexpr int MargemDaGrade = 34;
constexpr int ColunaEtiqueta = 2;

// A column at its drawn width, or wider when its title needs more in the grid's own font.
int larguraDaColuna(const QWidget* grade, const QString& titulo, int desenhada)
{
    return std::max(desenhada, grade->fontMetrics().horizontalAdvance(titulo) + 12);
}

void mensagemErro(const QString& texto)
{
    ui::prompter().message(texto, ui::Prompter::Icon::Error, ui::Prompter::Buttons::Ok);
}

// Whether the text typed as a quantity may go into the field; otherwise says why.
bool quantidadeAceita(const QString& texto)
{
    const TransferenciaRegras::Veredito veredito = TransferenciaRegras::quantidadeDigitada(texto);
    if (veredito.recusado)
        mensagemErro(veredito.mensagem);
    return !veredito.recusado;
}

// A configuration value read as a number; false when it is null or not a number.
bool numeroConfigurado(const QString& coluna, double* valor)
{
    const QVariant lido = ValorConfiguracao(coluna);
    return !lido.isNull() && lido.isValid() && db::textToNumber(db::valueToText(lido), valor);
}

double numero(const db::Field& campo)
{
    return campo.isNull() ? 0.0 : campo.asFloat();
}

QLabel* rotulo(QWidget* parent, const QString& nome, const QString& texto, const QRect& lugar)
{
    auto* label = new QLabel(texto, parent);
    label->setObjectName(nome);
    label->setGeometry(lugar);
    return label;
}

ui::DBText* textoDestacado(QWidget* parent, const QString& nome, const QString& campo, const QRect& lugar)
{
    auto* text = new ui::DBText(parent);
    text->setObjectName(nome);
    text->setDataField(campo);
    QFont fonte = text->font();
    fonte.setBold(true);
    text->setFont(fonte);
    QPalette paleta = text->palette();
    paleta.setColor(QPalette::WindowText, ui::colors::navy());
    text->setPalette(paleta);
    text->setGeometry(lugar);
    return text;
}

QToolButton* botaoPesquisa(QWidget* parent, const QString& nome, const QRect& lugar)
{
    auto* botao = new QToolButton(parent);
    botao->setObjectName(nome);
    botao->setText(QStringLiteral("..."));
    botao->setToolTip(QStringLiteral("Pesquisa (F3)"));
    // Like the other lookup buttons, it leaves the focus in the field being typed in.
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setGeometry(lugar);
    return botao;
}

} // namespace

TF_Transferencia_Material_Almoxarifado_Detalhe_Item::TF_Transferencia_Material_Almoxarifado_Detalhe_Item(
    QWidget* parent)
    : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Transferencia_Material_Almoxarifado_Detalhe_Item"));
    setWindowTitle(QStringLiteral("Detalhes Item Transferencia Material Almoxarifado"));

    montaCampos();
    montaDatasets();
    montaGrade();
    ligaEventos();

    FirstTabField = DBEdit_Material;
    // Wide enough for the longest label and a material name of 50 characters beside the code.
    resize(560, height());
    ajustaModo();
}

// The item's fields: the material with its lookup and name, the quantity and its unit with its
// lookup, the main quantity in the material's own unit, and the caption of the size grid.
void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::montaCampos()
{
    Label_Material =
        rotulo(Client, QStringLiteral("Label_Material"), QStringLiteral("Material"), QRect(8, 14, 134, 16));
    DBEdit_Material = new ui::DBEdit(Client);
    DBEdit_Material->setObjectName(QStringLiteral("DBEdit_Material"));
    DBEdit_Material->setDataField(QStringLiteral("CODIGO_MATERIAL"));
    DBEdit_Material->setGeometry(144, 10, 64, 21);
    b_material = botaoPesquisa(Client, QStringLiteral("b_material"), QRect(210, 10, 23, 21));
    DBText_NomeMaterial = textoDestacado(Client, QStringLiteral("DBText_NomeMaterial"),
                                         QStringLiteral("NOME_MATERIAL"), QRect(238, 14, 310, 16));

    Label_Quantidade = rotulo(Client, QStringLiteral("Label_Quantidade"), QStringLiteral("Quantidade"),
                              QRect(8, 42, 134, 16));
    DBEdit_Quantidade = new ui::DBEdit(Client);
    DBEdit_Quantidade->setObjectName(QStringLiteral("DBEdit_Quantidade"));
    DBEdit_Quantidade->setDataField(QStringLiteral("QUANTIDADE_DIGITADA"));
    DBEdit_Quantidade->setGeometry(144, 38, 89, 21);

    Label_Unidade =
        rotulo(Client, QStringLiteral("Label_Unidade"), QStringLiteral("Unid."), QRect(246, 42, 34, 16));
    DBEdit_Unidade = new ui::DBEdit(Client);
    DBEdit_Unidade->setObjectName(QStringLiteral("DBEdit_Unidade"));
    DBEdit_Unidade->setDataField(QStringLiteral("CODIGO_UNIDADE_DIGITADA"));
    DBEdit_Unidade->setUpperCase(true);
    DBEdit_Unidade->setGeometry(282, 38, 40, 21);
    b_unidade = botaoPesquisa(Client, QStringLiteral("b_unidade"), QRect(324, 38, 23, 21));

    Label_QuantidadePrincipal = rotulo(Client, QStringLiteral("Label_QuantidadePrincipal"),
                                       QStringLiteral("Quantidade Principal"), QRect(8, 70, 134, 16));
    DBText_Quantidade = textoDestacado(Client, QStringLiteral("DBText_Quantidade"),
                                       QStringLiteral("QUANTIDADE"), QRect(144, 70, 89, 16));
    DBText_Quantidade->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBText_UnidadeMedida = textoDestacado(Client, QStringLiteral("DBText_UnidadeMedida"),
                                          QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QRect(246, 70, 40, 16));

    Label_Grade =
        rotulo(Client, QStringLiteral("Label_Grade"), QStringLiteral("Grade"), QRect(8, 98, 134, 16));
}

// The sizes of the item's material with the item's quantities, and the statement that writes a
// size row.
void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::montaDatasets()
{
    Q_Tamanho = new db::Query(this);
    Q_Tamanho->setObjectName(QStringLiteral("Q_Tamanho"));
    Q_Tamanho->setDatabaseName(Base);
    Q_Tamanho->setSql({
        QStringLiteral("SELECT /*PRG# 2093*/ T.SIGLA,"),
        QStringLiteral("       NVL((SELECT G.QUANTIDADE FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE G"),
        QStringLiteral("             WHERE G.ID_ITEM_TRANSFERENCIA = :ID_ITEM_TRANSFERENCIA"),
        QStringLiteral("               AND G.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO), 0) QUANTIDADE,"),
        QStringLiteral("       NVL((SELECT G.QUANTIDADE_ETIQUETA FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE G"),
        QStringLiteral("             WHERE G.ID_ITEM_TRANSFERENCIA = :ID_ITEM_TRANSFERENCIA"),
        QStringLiteral(
            "               AND G.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO), 0) QUANTIDADE_ETIQUETA,"),
        QStringLiteral("       P.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  FROM QORTA_VEN.PRODUTO P, QORTA_VEN.TAMANHO T"),
        QStringLiteral(" WHERE P.ID_TAMANHO = T.ID_TAMANHO"),
        QStringLiteral("   AND P.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
        QStringLiteral("   AND P.TIPO = 'T'"),
        QStringLiteral(" ORDER BY P.CODIGO_PRODUTO"),
    });
    Q_Tamanho->paramByName(QStringLiteral("ID_ITEM_TRANSFERENCIA")).setDataType(db::FieldType::Float);
    Q_Tamanho->paramByName(QStringLiteral("CODIGO_MATERIAL")).setDataType(db::FieldType::Float);
    // Its rows are written one by one by Q_Upd_Tamanho as they are posted, never applied.
    Q_Tamanho->setCachedUpdates(true);
    Q_Tamanho->beforeOpen = [this](db::Query&) { Q_TamanhoBeforeOpen(); };
    Q_Tamanho->afterOpen = [this](db::Query&) { Q_TamanhoAfterOpen(); };
    Q_Tamanho->beforeInsert = [this](db::Query&) { Q_TamanhoBeforeInsert(); };
    Q_Tamanho->beforePost = [this](db::Query&) { Q_TamanhoBeforePost(); };
    Q_Tamanho->afterPost = [this](db::Query&) { Q_TamanhoAfterPost(); };
    DS_Tamanho = new db::DataSource(this);
    DS_Tamanho->setObjectName(QStringLiteral("DS_Tamanho"));
    DS_Tamanho->setDataSet(Q_Tamanho);

    Q_Upd_Tamanho = new db::Query(this);
    Q_Upd_Tamanho->setObjectName(QStringLiteral("Q_Upd_Tamanho"));
    Q_Upd_Tamanho->setDatabaseName(Base);
    Q_Upd_Tamanho->setSql({
        QStringLiteral("BEGIN"),
        QStringLiteral("  UPDATE /*PRG# 2093*/ QORTA_MAT.ITEM_TRANSFERENCIA_GRADE"),
        QStringLiteral("     SET QUANTIDADE          = NVL(:QUANTIDADE, 0),"),
        QStringLiteral("         QUANTIDADE_ETIQUETA = NVL(:QUANTIDADE_ETIQUETA, 0)"),
        QStringLiteral("   WHERE ID_ITEM_TRANSFERENCIA = :ID_ITEM_TRANSFERENCIA"),
        QStringLiteral("     AND SEQUENCIAL_PRODUTO    = :SEQUENCIAL_PRODUTO;"),
        QStringLiteral("  IF SQL%ROWCOUNT = 0 THEN"),
        QStringLiteral("    INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA_GRADE"),
        QStringLiteral("      (ID_ITEM_TRANSFERENCIA_GRADE, ID_ITEM_TRANSFERENCIA, SEQUENCIAL_PRODUTO,"),
        QStringLiteral("       QUANTIDADE, QUANTIDADE_ETIQUETA)"),
        QStringLiteral("    VALUES"),
        QStringLiteral("      (QORTA_MAT.SQ_ITEM_TRANSFERENCIA_GRADE.NEXTVAL, :ID_ITEM_TRANSFERENCIA,"),
        QStringLiteral("       :SEQUENCIAL_PRODUTO, :QUANTIDADE, NVL(:QUANTIDADE_ETIQUETA, 0));"),
        QStringLiteral("  END IF;"),
        QStringLiteral("END;"),
    });
    for (const QString& nome :
         {QStringLiteral("QUANTIDADE"), QStringLiteral("QUANTIDADE_ETIQUETA"),
          QStringLiteral("ID_ITEM_TRANSFERENCIA"), QStringLiteral("SEQUENCIAL_PRODUTO")})
        Q_Upd_Tamanho->paramByName(nome).setDataType(db::FieldType::Float);
}

// The size grid: its columns at their drawn widths (or as wide as their titles), its colours and
// its title sort.
void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::montaGrade()
{
    DBGrid_Tamanho = new ui::DBGrid(Client);
    DBGrid_Tamanho->setObjectName(QStringLiteral("DBGrid_Tamanho"));
    m_larguraTamanho = larguraDaColuna(DBGrid_Tamanho, QStringLiteral("Tamanho"), LarguraColunaTamanho);
    m_larguraQuantidade =
        larguraDaColuna(DBGrid_Tamanho, QStringLiteral("Quantidade"), LarguraColunaQuantidade);
    m_larguraEtiqueta =
        larguraDaColuna(DBGrid_Tamanho, QStringLiteral("Qtd. Etiqueta"), LarguraColunaEtiqueta);
    DBGrid_Tamanho->setGeometry(144, 98, larguraDaGrade(true), 200);
    DBGrid_Tamanho->setColumns({
        ui::GridColumn{
            QStringLiteral("SIGLA"), QStringLiteral("Tamanho"), m_larguraTamanho, {}, {}, {}, true, true},
        ui::GridColumn{QStringLiteral("QUANTIDADE"),
                       QStringLiteral("Quantidade"),
                       m_larguraQuantidade,
                       {},
                       {},
                       ui::colors::infoBackground(),
                       true,
                       false},
        ui::GridColumn{QStringLiteral("QUANTIDADE_ETIQUETA"),
                       QStringLiteral("Qtd. Etiqueta"),
                       m_larguraEtiqueta,
                       {},
                       {},
                       {},
                       true,
                       false},
    });
    // The size rows' values are reported with their column titles.
    for (const ui::GridColumn& coluna : DBGrid_Tamanho->columns())
        Q_Tamanho->setDisplayLabel(coluna.fieldName, coluna.title);
    DBGrid_Tamanho->setDataSource(DS_Tamanho);
    DBGrid_Tamanho->setDrawColumnCell(
        [this](int row, int column, bool selectedAndFocused, QStyleOptionViewItem& option) {
            DBGrid_TamanhoDrawColumnCell(row, column, selectedAndFocused, option);
        });
    ui::connect(DBGrid_Tamanho, &ui::DBGrid::titleClick, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe_Item::DBGrid_TamanhoTitleClick);
}

// The walk through the fields and their handlers: the exit checks, the lookups and the keys.
void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::ligaEventos()
{
    setTabOrder(DBEdit_Material, DBEdit_Quantidade);
    setTabOrder(DBEdit_Quantidade, DBEdit_Unidade);
    setTabOrder(DBEdit_Unidade, DBGrid_Tamanho);

    // A locked code holds nothing typed: leaving it checks nothing (its item is stored, or only
    // viewed), so that a refused material does not hold the focus there.
    DBEdit_Material->setOnExit([this](ui::DBEdit*) {
        if (!DBEdit_Material->isReadOnly())
            DBEdit_MaterialExit();
    });
    DBEdit_Quantidade->setOnExit([this](ui::DBEdit*) { DBEdit_QuantidadeExit(); });
    DBEdit_Unidade->setOnExit([this](ui::DBEdit*) { DBEdit_UnidadeExit(); });
    ui::connect(b_material, &QToolButton::clicked, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe_Item::b_materialClick);
    ui::connect(b_unidade, &QToolButton::clicked, this,
                &TF_Transferencia_Material_Almoxarifado_Detalhe_Item::b_unidadeClick);
    for (QWidget* campo : {static_cast<QWidget*>(DBEdit_Material), static_cast<QWidget*>(DBEdit_Unidade),
                           static_cast<QWidget*>(DBEdit_Quantidade)})
        campo->installEventFilter(this);
}

TF_Transferencia_Material_Almoxarifado_Detalhe_Item::~TF_Transferencia_Material_Almoxarifado_Detalhe_Item()
{
    // The children outlive this part of the form: none of them may call back into it as they go.
    for (ui::DBEdit* edit : {DBEdit_Material, DBEdit_Quantidade, DBEdit_Unidade}) {
        edit->setOnExit({});
        edit->removeEventFilter(this);
    }
    DBGrid_Tamanho->setDrawColumnCell({});
    Q_Tamanho->beforeOpen = {};
    Q_Tamanho->afterOpen = {};
    Q_Tamanho->beforeInsert = {};
    Q_Tamanho->beforePost = {};
    Q_Tamanho->afterPost = {};
    for (QWidget* filho : findChildren<QWidget*>())
        filho->blockSignals(true);
    if (F_Transferencia_Material_Almoxarifado_Detalhe_Item == this)
        F_Transferencia_Material_Almoxarifado_Detalhe_Item = nullptr;
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::LigaItem(db::DataSource* itemSource,
                                                                   Cabecalho cabecalho,
                                                                   ValidacaoAlmoxarifado validaAlmoxarifado)
{
    m_cabecalho = std::move(cabecalho);
    m_validaAlmoxarifado = std::move(validaAlmoxarifado);
    // A value a field cannot take is reported with the caption the user reads beside it.
    if (db::Query* itens = itemSource ? itemSource->dataSet() : nullptr) {
        itens->setDisplayLabel(QStringLiteral("CODIGO_MATERIAL"), Label_Material->text());
        itens->setDisplayLabel(QStringLiteral("QUANTIDADE_DIGITADA"), Label_Quantidade->text());
        itens->setDisplayLabel(QStringLiteral("CODIGO_UNIDADE_DIGITADA"), Label_Unidade->text());
    }
    for (ui::DBEdit* edit : {DBEdit_Material, DBEdit_Quantidade, DBEdit_Unidade})
        edit->setDataSource(itemSource);
    for (ui::DBText* text : {DBText_NomeMaterial, DBText_Quantidade, DBText_UnidadeMedida})
        text->setDataSource(itemSource);
}

db::Query& TF_Transferencia_Material_Almoxarifado_Detalhe_Item::item() const
{
    if (!MainTable)
        throw std::logic_error("the item editor was opened without its item dataset");
    return *MainTable;
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::TravaMaterial(bool travado)
{
    DBEdit_Material->setLocked(travado);
    b_material->setEnabled(!travado);
}

db::Query& TF_Transferencia_Material_Almoxarifado_Detalhe_Item::cabecalho() const
{
    db::Query* registro = m_cabecalho ? m_cabecalho() : nullptr;
    if (!registro)
        throw std::logic_error("the item editor needs the transfer's header record");
    return *registro;
}

// --- showing ---------------------------------------------------------------------------------

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::FormShow()
{
    FirstTabField = DBEdit_Material;
    TF_DetailGrid2::FormShow();

    double compraGrade = 0;
    COMPRA_GRADE = numeroConfigurado(QStringLiteral("COMPRA_GRADE"), &compraGrade) && compraGrade == 1;
    ajustaModo();

    // A generated item's material is in its receipt already and cannot change: its code is locked
    // before the check below, which refuses a product and may end the showing, so that the label
    // quantities of the item's sizes stay within reach.
    const bool editando = item().isEditing();
    const bool gerado = numero(item().fieldByName(QStringLiteral("GERADO"))) != 0;
    DBEdit_Material->setLocked(!editando || gerado);
    b_material->setEnabled(editando && !gerado);

    if (COMPRA_GRADE) {
        Q_Tamanho->close();
        Q_Tamanho->open();
        // A new item has no material yet: checking the empty code would only blame a warehouse
        // for a material nobody chose. The check runs when the code is left.
        if (!item().fieldByName(QStringLiteral("CODIGO_MATERIAL")).isNull())
            DBEdit_MaterialExit();
        ajustaColunaEtiqueta();
    }
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::ajustaModo()
{
    for (QWidget* w : {static_cast<QWidget*>(Label_Unidade), static_cast<QWidget*>(DBEdit_Unidade),
                       static_cast<QWidget*>(b_unidade)})
        w->setVisible(!COMPRA_GRADE);
    for (QWidget* w : {static_cast<QWidget*>(Label_Grade), static_cast<QWidget*>(DBGrid_Tamanho)})
        w->setVisible(COMPRA_GRADE);
    resize(width(), COMPRA_GRADE ? AlturaModoGrade : AlturaModoUnidade);
}

int TF_Transferencia_Material_Almoxarifado_Detalhe_Item::larguraDaGrade(bool comEtiqueta) const
{
    return m_larguraTamanho + m_larguraQuantidade + (comEtiqueta ? m_larguraEtiqueta : 0) + MargemDaGrade;
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::ajustaColunaEtiqueta()
{
    double etiqueta = 1;
    const bool oculta =
        numeroConfigurado(QStringLiteral("utiliza_quantidade_etiqueta"), &etiqueta) && etiqueta == 0;
    ui::GridColumn coluna = DBGrid_Tamanho->column(ColunaEtiqueta);
    coluna.width = oculta ? 0 : m_larguraEtiqueta;
    DBGrid_Tamanho->setColumn(ColunaEtiqueta, coluna);
    DBGrid_Tamanho->setColumnHidden(ColunaEtiqueta, oculta);
    if (!oculta)
        DBGrid_Tamanho->setColumnWidth(ColunaEtiqueta, m_larguraEtiqueta);
    DBGrid_Tamanho->resize(larguraDaGrade(!oculta), DBGrid_Tamanho->height());
}

// --- the material ----------------------------------------------------------------------------

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::DBEdit_MaterialExit()
{
    db::Query& it = item();
    try {
        const double material = numero(it.fieldByName(QStringLiteral("CODIGO_MATERIAL")));
        const TransferenciaRegras regras;

        const TransferenciaRegras::Veredito bloqueio = regras.bloqueioDoMaterial(material);
        if (bloqueio.recusado) {
            mensagemErro(bloqueio.mensagem);
            DBEdit_Material->setFocus(Qt::OtherFocusReason);
            if (it.isEditing())
                it.fieldByName(QStringLiteral("CODIGO_MATERIAL")).clear();
            DBEdit_Material->clear();
            throw ui::Abort();
        }

        if (!m_validaAlmoxarifado)
            throw std::logic_error("the item editor needs the warehouse check");
        db::Query& cab = cabecalho();
        m_validaAlmoxarifado(numero(cab.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"))),
                             numero(cab.fieldByName(QStringLiteral("CODIGO_EMPRESA"))), material,
                             QStringLiteral("Origem"));
        m_validaAlmoxarifado(numero(cab.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO_DESTINO"))),
                             numero(cab.fieldByName(QStringLiteral("CODIGO_EMPRESA_DESTINO"))), material,
                             QStringLiteral("Destino"));

        QString tipoMaterial;
        if (const std::optional<TransferenciaRegras::Material> dados = regras.material(material)) {
            if (it.isEditing()) {
                it.fieldByName(QStringLiteral("NOME_MATERIAL")).setValue(dados->nome);
                it.fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))
                    .setAsString(dados->codigoUnidadeMedida);
            }
            tipoMaterial = dados->tipoMaterial;
        }

        db::Field& unidadeDigitada = it.fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA"));
        if (it.state() == db::DatasetState::Insert && unidadeDigitada.asString().isEmpty()) {
            if (const std::optional<QString> unidade = regras.unidadeInicial(material))
                unidadeDigitada.setAsString(*unidade);
        }

        if (it.fieldByName(QStringLiteral("NOME_MATERIAL")).asString().isEmpty()) {
            DBGrid_Tamanho->setReadOnly(true);
            DBGrid_Tamanho->setColor(ui::colors::buttonFace());
            DBEdit_Quantidade->setLocked(true);
            DBEdit_Material->setFocus(Qt::OtherFocusReason);
        } else if (COMPRA_GRADE) {
            // The grid opens for a product ('P') sold in sizes; the type step below then refuses it
            // as an item of its own, while a generated item of it keeps its label quantities
            // editable.
            if (regras.materialEmGrade(material)) {
                DBGrid_Tamanho->setReadOnly(false);
                DBGrid_Tamanho->setColor(ui::colors::window());
                DBEdit_Quantidade->setLocked(true);
                DBGrid_Tamanho->setFocus(Qt::OtherFocusReason);
            } else {
                DBGrid_Tamanho->setReadOnly(true);
                DBGrid_Tamanho->setColor(ui::colors::buttonFace());
                DBEdit_Quantidade->setLocked(false);
                DBEdit_Quantidade->setFocus(Qt::OtherFocusReason);
            }
            Q_Tamanho->close();
            Q_Tamanho->open();
            // The size column is read-only: typing in the grid goes straight into the quantity.
            if (!DBGrid_Tamanho->isReadOnly())
                DBGrid_Tamanho->setSelectedIndex(1);
        } else {
            DBEdit_Quantidade->setLocked(false);
            DBEdit_Quantidade->setFocus(Qt::OtherFocusReason);
        }

        const TransferenciaRegras::Veredito tipo = TransferenciaRegras::somenteMaterial(tipoMaterial);
        if (tipo.recusado) {
            mensagemErro(tipo.mensagem);
            throw ui::Abort();
        }
    } catch (...) {
        DBEdit_Material->setFocus(Qt::OtherFocusReason);
        throw;
    }
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::b_materialClick()
{
    DBEdit_Material->setFocus(Qt::OtherFocusReason);
    const QVariant codigo =
        F_PesquisaGlobal2->Open(TransferenciaPesquisas::Material(), 2, 1, 1, pgWordSearch);
    if (codigo.isNull() || !codigo.isValid())
        return;
    db::Query& it = item();
    it.edit();
    it.fieldByName(QStringLiteral("CODIGO_MATERIAL")).setValue(codigo);
    DBEdit_MaterialExit();
}

// --- the quantity and its unit ---------------------------------------------------------------

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::b_unidadeClick()
{
    DBEdit_Unidade->setFocus(Qt::OtherFocusReason);
    db::Query& pesquisa = *F_PesquisaGlobal->Query;
    pesquisa.close();
    pesquisa.beginSqlUpdate();
    pesquisa.clearSql();
    for (const QString& linha : TransferenciaSql::UnidadesDoMaterial(
             QStringLiteral("u.descricao \"Descrição\", v.codigo_unidade_medida \"Código\""), {}))
        pesquisa.addLine(linha);
    pesquisa.endSqlUpdate();
    pesquisa.paramByName(QStringLiteral("codigo_material"))
        .setAsFloat(numero(item().fieldByName(QStringLiteral("CODIGO_MATERIAL"))));
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = false;
    const QVariant unidade = F_PesquisaGlobal->Open();
    if (unidade.isNull() || !unidade.isValid())
        return;
    db::Query& it = item();
    it.edit();
    it.fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).setAsString(unidade.toString());
    DBEdit_UnidadeExit();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::DBEdit_QuantidadeExit()
{
    ConverteQuantidade();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::DBEdit_UnidadeExit()
{
    ConverteQuantidade();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::ConverteQuantidade()
{
    db::Query& it = item();
    const db::Field& material = it.fieldByName(QStringLiteral("CODIGO_MATERIAL"));
    if (material.isNull())
        return;
    const TransferenciaRegras::Conversao conversao = TransferenciaRegras().converteQuantidade(
        material.asFloat(), it.fieldByName(QStringLiteral("QUANTIDADE_DIGITADA")).value(),
        it.fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).asString());
    if (conversao.veredito.recusado) {
        // The stored quantity stays, but it is not the typed quantity in this unit: the main
        // quantity is not shown until a conversion gives it again.
        DBText_Quantidade->clear();
        mensagemErro(conversao.veredito.mensagem);
        DBEdit_Unidade->setFocus(Qt::OtherFocusReason);
        throw ui::Abort();
    }
    it.edit();
    db::Field& principal = it.fieldByName(QStringLiteral("QUANTIDADE"));
    principal.setValue(conversao.quantidade);
    // Shown again also when the conversion gives the value the field already held.
    DBText_Quantidade->setText(principal.displayText());
}

// --- the sizes -------------------------------------------------------------------------------

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::Q_TamanhoBeforeOpen()
{
    db::Query& it = item();
    Q_Tamanho->paramByName(QStringLiteral("CODIGO_MATERIAL"))
        .setValue(it.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value());
    Q_Tamanho->paramByName(QStringLiteral("ID_ITEM_TRANSFERENCIA"))
        .setValue(it.fieldByName(QStringLiteral("ID_ITEM_TRANSFERENCIA")).value());
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::Q_TamanhoAfterOpen()
{
    const bool gerado = numero(item().fieldByName(QStringLiteral("GERADO"))) != 0;
    Q_Tamanho->fieldByName(QStringLiteral("QUANTIDADE")).setReadOnly(gerado);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::Q_TamanhoBeforeInsert()
{
    // The grid edits the sizes listed, it does not add any.
    throw ui::Abort();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::Q_TamanhoBeforePost()
{
    if (m_restaurandoTamanho)
        return;
    const db::Field& quantidade = Q_Tamanho->fieldByName(QStringLiteral("QUANTIDADE"));
    const db::Field& etiqueta = Q_Tamanho->fieldByName(QStringLiteral("QUANTIDADE_ETIQUETA"));
    const TransferenciaRegras::Veredito tamanho =
        TransferenciaRegras::quantidadesDoTamanho(numero(quantidade), numero(etiqueta));
    if (tamanho.recusado) {
        mensagemErro(tamanho.mensagem);
        throw ui::Abort();
    }

    db::Query& it = item();
    m_tamanhoGravado = {quantidade.oldValue(), etiqueta.oldValue()};
    m_itemComTamanhoGravado = false;
    // An item never stored (being inserted, or inserted by a save that failed) is stored with
    // this size in one transaction: the size is written in the item's own save, after the item
    // and before the commit, so that it can refer to the item.
    if (it.state() == db::DatasetState::Insert || it.updateStatus() == db::UpdateStatus::Inserted) {
        it.edit();
        it.fieldByName(QStringLiteral("QUANTIDADE")).setValue(quantidade.value());
        it.fieldByName(QStringLiteral("QUANTIDADE_DIGITADA")).setValue(quantidade.value());
        it.fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA"))
            .setAsString(it.fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString());
        struct DesligaAoSair
        {
            std::function<void(bool)>& aoConfirmar;
            ~DesligaAoSair() { aoConfirmar = nullptr; }
        } desliga{OnCommit};
        OnCommit = [this](bool) { gravaTamanho(); };
        gravaItemEContinua();
        m_itemComTamanhoGravado = true;
        return;
    }

    // The size and the item's new total (saved after the post) are one change: the transaction
    // opened here is committed by the item's save, or undone with the size when anything fails.
    db::Database* database = it.database();
    if (!database->inTransaction())
        database->startTransaction();
    try {
        gravaTamanho();
    } catch (...) {
        desfazTransacao(database);
        throw;
    }
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::gravaTamanho()
{
    Q_Upd_Tamanho->paramByName(QStringLiteral("ID_ITEM_TRANSFERENCIA"))
        .setValue(item().fieldByName(QStringLiteral("ID_ITEM_TRANSFERENCIA")).value());
    Q_Upd_Tamanho->paramByName(QStringLiteral("SEQUENCIAL_PRODUTO"))
        .setValue(Q_Tamanho->fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).value());
    Q_Upd_Tamanho->paramByName(QStringLiteral("QUANTIDADE"))
        .setValue(Q_Tamanho->fieldByName(QStringLiteral("QUANTIDADE")).value());
    Q_Upd_Tamanho->paramByName(QStringLiteral("QUANTIDADE_ETIQUETA"))
        .setValue(Q_Tamanho->fieldByName(QStringLiteral("QUANTIDADE_ETIQUETA")).value());
    if (!Q_Upd_Tamanho->isPrepared())
        Q_Upd_Tamanho->prepare();
    Q_Upd_Tamanho->execSQL();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::Q_TamanhoAfterPost()
{
    if (m_restaurandoTamanho)
        return;
    db::Query& it = item();
    bool tamanhoConfirmado = false;
    try {
        const QVariant soma =
            BuscaValor(QStringLiteral("QORTA_MAT.ITEM_TRANSFERENCIA_GRADE"),
                       QStringLiteral("SUM(QUANTIDADE)"), QStringLiteral("ID_ITEM_TRANSFERENCIA"), QString(),
                       it.fieldByName(QStringLiteral("ID_ITEM_TRANSFERENCIA")).value());
        const QVariant total = soma.isNull() ? QVariant(0.0) : soma;
        // A size row that leaves the stored item's total as it is (a label quantity, the only
        // change a generated item takes) is a whole change by itself: it is committed before the
        // item's save, which may still refuse the item (a product, say) with its own message.
        if (!m_itemComTamanhoGravado && totalGuardado(it, total.toDouble())) {
            db::Database* database = it.database();
            if (database->inTransaction())
                database->commit();
            tamanhoConfirmado = true;
        }
        it.edit();
        it.fieldByName(QStringLiteral("QUANTIDADE")).setValue(total);
        it.fieldByName(QStringLiteral("QUANTIDADE_DIGITADA")).setValue(total);
        gravaItemEContinua();
    } catch (...) {
        if (tamanhoConfirmado)
            throw; // the size is stored; the item stays in edit as its failed save left it
        desfazTransacao(it.database());
        if (m_itemComTamanhoGravado) {
            // The new item is stored with this size, its quantity being the size's: the total
            // that failed to be saved again is the one stored, so the item shows it unchanged.
            try {
                it.cancelUpdates();
                it.edit();
            } catch (...) {
            }
        } else {
            reabreTamanhoDigitado();
        }
        throw;
    }
}

bool TF_Transferencia_Material_Almoxarifado_Detalhe_Item::totalGuardado(const db::Query& it, double total)
{
    for (const char* nome : {"QUANTIDADE", "QUANTIDADE_DIGITADA"}) {
        const QVariant guardado = it.fieldByName(QString::fromLatin1(nome)).oldValue();
        if (guardado.isNull() || !guardado.isValid() || guardado.toDouble() != total)
            return false;
    }
    return true;
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::reabreTamanhoDigitado() noexcept
{
    // The size was not stored: its row shows the stored quantities again and goes back to edit
    // with what was typed, so that leaving the row saves it again and cancelling shows the truth.
    const QStringList campos = {QStringLiteral("QUANTIDADE"), QStringLiteral("QUANTIDADE_ETIQUETA")};
    QVariantList digitado;
    for (const QString& campo : campos)
        digitado.append(Q_Tamanho->fieldByName(campo).value());
    m_restaurandoTamanho = true;
    try {
        Q_Tamanho->edit();
        for (int i = 0; i < campos.size(); ++i)
            Q_Tamanho->fieldByName(campos[i]).setValue(m_tamanhoGravado.value(i));
        Q_Tamanho->post();
        Q_Tamanho->edit();
        for (int i = 0; i < campos.size(); ++i)
            Q_Tamanho->fieldByName(campos[i]).setValue(digitado[i]);
    } catch (...) {
        // The row only shows what was typed; the database was already put back.
    }
    m_restaurandoTamanho = false;
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::gravaItemEContinua()
{
    Grava();
    Altera();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::DBGrid_TamanhoDrawColumnCell(
    int, int, bool selectedAndFocused, QStyleOptionViewItem& option)
{
    QColor cor = ui::colors::windowText();
    if (selectedAndFocused)
        cor = ui::colors::highlightText();
    else if (MainTable && MainTable->isActive() &&
             numero(MainTable->fieldByName(QStringLiteral("GERADO"))) != 0)
        cor = QColor(Qt::blue);
    option.palette.setColor(QPalette::Text, cor);
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::DBGrid_TamanhoTitleClick(int column)
{
    OrdenaGridPorColuna(DBGrid_Tamanho, column);
}

// --- saving ----------------------------------------------------------------------------------

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::B_GravaClick()
{
    verificaQuantidadeDigitada();
    // A size being typed in the grid reaches its row before the row is posted.
    QWidget* foco = QApplication::focusWidget();
    if (foco && foco != DBGrid_Tamanho && DBGrid_Tamanho->isAncestorOf(foco))
        foco->clearFocus();
    if (Q_Tamanho->isActive() && Q_Tamanho->isEditing())
        Q_Tamanho->post();
    TF_DetailGrid2::B_GravaClick();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::B_NovoClick()
{
    verificaQuantidadeDigitada();
    TF_DetailGrid2::B_NovoClick();
}

void TF_Transferencia_Material_Almoxarifado_Detalhe_Item::verificaQuantidadeDigitada()
{
    if (QApplication::focusWidget() == DBEdit_Quantidade && DBEdit_Quantidade->isModified() &&
        !quantidadeAceita(DBEdit_Quantidade->text()))
        throw ui::Abort();
}

bool TF_Transferencia_Material_Almoxarifado_Detalhe_Item::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        m_comFoco = qobject_cast<QWidget*>(watched);
    } else if (event->type() == QEvent::FocusOut) {
        // A check that sends the focus back while it is moving on takes it from a field that never
        // got it: that field was not left, so its exit check does not run.
        if (m_comFoco != watched)
            return true;
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        // Menus and message boxes borrow the focus without leaving the field.
        const bool emprestado = motivo == Qt::PopupFocusReason || motivo == Qt::ActiveWindowFocusReason;
        if (!emprestado && watched == DBEdit_Quantidade && DBEdit_Quantidade->isModified()) {
            bool aceita = true;
            ui::runGuarded(this, [&] { aceita = quantidadeAceita(DBEdit_Quantidade->text()); });
            if (!aceita) {
                DBEdit_Quantidade->setFocus(Qt::OtherFocusReason);
                DBEdit_Quantidade->selectAll();
                return true;
            }
        }
        m_comFoco = nullptr;
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 &&
               static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        QToolButton* botao = watched == DBEdit_Material  ? b_material
                             : watched == DBEdit_Unidade ? b_unidade
                                                         : nullptr;
        if (botao) {
            if (botao->isEnabled())
                botao->click();
            return true;
        }
    }
    return TF_DetailGrid2::eventFilter(watched, event);
}
