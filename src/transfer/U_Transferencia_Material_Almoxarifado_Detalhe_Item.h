#pragma once

#include "framework/C_DetailGrid2.h"

#include <QPointer>
#include <QVariantList>
#include <functional>

class QLabel;
class QStyleOptionViewItem;
class QToolButton;

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class DBEdit;
class DBGrid;
class DBText;
} // namespace ui

// "Detalhes Item Transferencia Material Almoxarifado": one item of a transfer. The material is
// checked (not blocked, stocked and active in both warehouses of the transfer, of type 'M'), the
// quantity typed in a unit of the material is converted into its own unit, and, with size-grade
// purchasing (COMPRA_GRADE), the quantities are entered per size in a grid whose rows are written
// to the database the moment they are posted.
//
// The transfer editor creates one instance, binds it once with LigaItem (its items' data source,
// its header record and its warehouse check), opens it with NovoRegistro, AlteraRegistro and
// ExcluiRegistro on its Q_Item_Transferencia, and switches the material code through
// TravaMaterial (editable while an item is inserted, locked once it is saved). The item editor
// knows no other screen: everything it reads of the transfer comes through what it was bound with.
class TF_Transferencia_Material_Almoxarifado_Detalhe_Item final : public TF_DetailGrid2
{
    Q_OBJECT
public:
    explicit TF_Transferencia_Material_Almoxarifado_Detalhe_Item(QWidget* parent = nullptr);
    ~TF_Transferencia_Material_Almoxarifado_Detalhe_Item() override;

    // Size-grid mode: the configuration value COMPRA_GRADE equals 1, re-read at every showing.
    bool COMPRA_GRADE = false;

    // The warehouse check of the transfer editor: returns when the warehouse of the company
    // stocks the material and is active for it, otherwise shows why and throws ui::Abort.
    // tipo is "Origem" or "Destino".
    using ValidacaoAlmoxarifado = std::function<void(double codigo_almoxarifado, double codigo_empresa,
                                                     double codigo_material, const QString& tipo)>;
    // The transfer header the item belongs to, as its editor holds it now (nullptr: none yet).
    using Cabecalho = std::function<db::Query*()>;

    // Binds the item editor to what it works on: the data-aware controls to the item dataset's
    // data source, the header record the material checks read, and the warehouse check.
    void LigaItem(db::DataSource* itemSource, Cabecalho cabecalho, ValidacaoAlmoxarifado validaAlmoxarifado);
    // Locks the material code and turns its lookup button off (an item stored), or opens both
    // (an item being inserted).
    void TravaMaterial(bool travado);

    // --- Event handlers -------------------------------------------------------------------
    void FormShow() override;
    // "&Grava": a size row being edited is posted first, then the base saves and closes.
    void B_GravaClick() override;
    // "&Novo": the base's save and new record, after the typed quantity was found acceptable.
    void B_NovoClick() override;
    // The material check: leaving the material code, after the material lookup, and on showing
    // in size-grid mode. A failed step shows its message and ends with a silent abort.
    void DBEdit_MaterialExit();
    // The material lookup (the button, or F3 in the material code).
    void b_materialClick();
    // Leaving the quantity or the unit: the quantity conversion.
    void DBEdit_QuantidadeExit();
    void DBEdit_UnidadeExit();
    // The unit lookup (the button, or F3 in the unit).
    void b_unidadeClick();
    // QUANTIDADE := the typed quantity in the typed unit, converted into the material's own unit.
    void ConverteQuantidade();

    void Q_TamanhoBeforeOpen();
    void Q_TamanhoAfterOpen();
    void Q_TamanhoBeforeInsert();
    void Q_TamanhoBeforePost();
    void Q_TamanhoAfterPost();
    void DBGrid_TamanhoDrawColumnCell(int row, int column, bool selectedAndFocused,
                                      QStyleOptionViewItem& option);
    void DBGrid_TamanhoTitleClick(int column);

    // --- Controls -------------------------------------------------------------------------
    QLabel* Label_Material = nullptr;
    // The material code (CODIGO_MATERIAL) and its lookup button, switched by the transfer editor.
    ui::DBEdit* DBEdit_Material = nullptr;
    QToolButton* b_material = nullptr;
    ui::DBText* DBText_NomeMaterial = nullptr; // NOME_MATERIAL
    QLabel* Label_Quantidade = nullptr;
    ui::DBEdit* DBEdit_Quantidade = nullptr; // QUANTIDADE_DIGITADA
    QLabel* Label_Unidade = nullptr;
    ui::DBEdit* DBEdit_Unidade = nullptr; // CODIGO_UNIDADE_DIGITADA
    QToolButton* b_unidade = nullptr;
    QLabel* Label_QuantidadePrincipal = nullptr;
    ui::DBText* DBText_Quantidade = nullptr;    // QUANTIDADE
    ui::DBText* DBText_UnidadeMedida = nullptr; // CODIGO_UNIDADE_MEDIDA
    QLabel* Label_Grade = nullptr;
    ui::DBGrid* DBGrid_Tamanho = nullptr;

    // The sizes of the item's material with the item's quantities (cached updates, never applied).
    db::Query* Q_Tamanho = nullptr;
    db::DataSource* DS_Tamanho = nullptr;
    // Writes one size row: updates it, or inserts it when there is none.
    db::Query* Q_Upd_Tamanho = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's parts, in their order.
    void montaCampos();
    void montaDatasets();
    void montaGrade();
    void ligaEventos();

    db::Query& item() const;
    db::Query& cabecalho() const;
    void ajustaModo();
    void ajustaColunaEtiqueta();
    // The size grid's width: its columns and its margin, with or without the label column.
    int larguraDaGrade(bool comEtiqueta) const;
    void gravaItemEContinua();
    void reabreTamanhoDigitado() noexcept;
    // Whether the item as stored already holds total as its quantity and typed quantity.
    static bool totalGuardado(const db::Query& it, double total);
    // Writes the size row being posted (Q_Upd_Tamanho) for the item's current row.
    void gravaTamanho();
    // A quantity typed with letters or a minus sign is refused with a message of its own.
    void verificaQuantidadeDigitada();
    Cabecalho m_cabecalho;
    ValidacaoAlmoxarifado m_validaAlmoxarifado;
    int m_larguraTamanho = 0;
    int m_larguraQuantidade = 0;
    int m_larguraEtiqueta = 0;
    // The watched field that really has the focus (it got FocusIn and has not been left yet).
    QPointer<QWidget> m_comFoco;
    // The size row's stored quantities while it is being posted, and the putting back of them.
    QVariantList m_tamanhoGravado;
    bool m_restaurandoTamanho = false;
    // The size being posted was stored with its new item, in the item's own save.
    bool m_itemComTamanhoGravado = false;
};

extern TF_Transferencia_Material_Almoxarifado_Detalhe_Item*
    F_Transferencia_Material_Almoxarifado_Detalhe_Item;
