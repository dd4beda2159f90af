#pragma once

#include "framework/C_DetailGrid2.h"

#include <QFont>
#include <QString>
#include <QStringList>

class QAction;
class QEvent;
class QGroupBox;
class QLabel;
class QStyleOptionViewItem;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace db {
class DataSource;
class Field;
class Query;
class UpdateSql;
} // namespace db
namespace ui {
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBText;
} // namespace ui

// "Detalhes Transferência Material Almoxarifado": one transfer, its origin and destination
// warehouses, its date and its items. The header is the list screen's current row: the list hands
// its Q_Transferencia over through NovoRegistro or AlteraRegistro, and its insert and edit events
// put the header controls into EstadoNovaTransferencia or EstadoTransferenciaExistente. Items are
// checked against both warehouses and valued at the origin company's average cost before they
// are posted. Between companies, or with a warehouse of third parties, the group box "Origem"
// generates and deletes the output invoice and "Destino" shows its receipt in the destination
// company's database.
//
// The item editor F_Transferencia_Material_Almoxarifado_Detalhe_Item is created with this editor
// and released with it. It is bound once, when it is created: it edits Q_Item_Transferencia
// through DS_Item_Transferencia, reads this editor's header record and checks the warehouses
// with ValidaAlmoxarifado. The editor switches its material code through TravaMaterial.
class TF_Transferencia_Material_Almoxarifado_Detalhe final : public TF_DetailGrid2
{
    Q_OBJECT
public:
    explicit TF_Transferencia_Material_Almoxarifado_Detalhe(QWidget* parent = nullptr);
    ~TF_Transferencia_Material_Almoxarifado_Detalhe() override;

    // --- Header states, entered from the list's insert and edit events -------------------
    // Header inserted: warehouses and date editable, lookups and item commands on.
    void EstadoNovaTransferencia();
    // Header put in edit: warehouses and date locked, item commands on while the transfer has
    // not been received (SEQUENCIAL_NOTA_ENTRADA null).
    void EstadoTransferenciaExistente();

    // Returns when the warehouse belongs to the company, stocks the material and is active for
    // it (TransferenciaRegras::validaAlmoxarifado); otherwise shows the error and throws
    // ui::Abort. tipo is "Origem" or "Destino".
    void ValidaAlmoxarifado(double codigo_almoxarifado, double codigo_empresa, double codigo_material,
                            const QString& tipo);
    // Refreshes the group boxes "Origem" and "Destino", the invoice button and the editor's
    // commands from the transfer's output invoice and its receipt.
    void VisualizaTransferencia(double codigo_empresa, double codigo_empresa_destino, double id_transferencia,
                                int terceiros);

    // --- Event handlers -------------------------------------------------------------------
    void FormCreate() override;
    void FormShow() override;
    bool FormClose() override;
    void FormDestroy();
    void DBEdit1Exit();
    void DBEdit2Exit();
    void b_almoxarifadoClick();
    void b_almoxarifado_destinoClick();
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void DBGrid1DblClick();
    void DBGrid1DrawColumnCell(int row, int column, bool selectedAndFocused, QStyleOptionViewItem& option);
    void DBGrid1TitleClick(int column);
    void B_GerarClick();
    void B_PrintClick();
    // "&Gerar Nota" or "&Excluir Nota", by the button's caption.
    void SpeedButton1Click();
    void Q_Item_TransferenciaAfterOpen();
    void Q_Item_TransferenciaAfterInsert();
    void Q_Item_TransferenciaBeforePost();
    void Q_Item_TransferenciaAfterPost();

    // --- Header panel ---------------------------------------------------------------------
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr; // "Transferência"
    ui::DBText* DBText1 = nullptr;
    QLabel* Label2 = nullptr; // "Almoxarifado"
    ui::DBEdit* DBEdit1 = nullptr;
    QToolButton* b_almoxarifado = nullptr;
    ui::DBText* DBText3 = nullptr;
    QLabel* Label3 = nullptr; // "Destino"
    ui::DBEdit* DBEdit2 = nullptr;
    QToolButton* b_almoxarifado_destino = nullptr;
    ui::DBText* DBText2 = nullptr;
    QLabel* Label4 = nullptr; // "Data"
    ui::DBDateEdit* DBDateEdit1 = nullptr;

    // --- Output invoice ("Origem") and its receipt ("Destino") ----------------------------
    QGroupBox* GroupBox1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    ui::DBText* DBText4 = nullptr; // situation text
    ui::DBText* DBText8 = nullptr; // invoice number
    ui::DBText* DBText5 = nullptr; // billing date
    QGroupBox* GroupBox2 = nullptr;
    ui::DBText* DBText6 = nullptr; // receipt date
    ui::DBText* DBText7 = nullptr; // receiving user

    // --- Items ----------------------------------------------------------------------------
    QWidget* Panel2 = nullptr;
    QToolButton* b_adiciona = nullptr;
    QToolButton* b_modifica = nullptr;
    QToolButton* b_exclui = nullptr;
    QToolButton* B_Gerar = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    QToolButton* B_Print = nullptr;

    // --- Datasets -------------------------------------------------------------------------
    // Follows the header dataset the editor was given (the list's Q_Transferencia).
    db::DataSource* DS_Transferencia = nullptr;
    db::Query* Q_Item_Transferencia = nullptr;
    db::UpdateSql* Upd_Item_Transferencia = nullptr;
    db::DataSource* DS_Item_Transferencia = nullptr;
    db::Query* Q_Origem = nullptr;
    db::DataSource* DS_Origem = nullptr;
    db::Query* Q_Destino = nullptr;
    db::DataSource* DS_Destino = nullptr;

    // The database link of the destination company last looked up.
    QString dblink;
    // Q_Destino's statement as stored, with "@MASTER" where the link goes.
    QStringList sql_Destino;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's parts, in their order.
    void montaBarra();
    void montaDatasets();
    QFont fonteOitoPontos();
    QVBoxLayout* montaCabecalho();
    void montaCaixasDaNota(const QFont& oitoPontos);
    void montaItens(QVBoxLayout* clientLayout);
    void ligaEventos();

    db::Query& cabecalho() const;
    db::Field& campo(const QString& nome) const;
    void atribui(const QString& nome, const QVariant& valor);
    void visualizaCabecalho();
    void disponibilidadeGerar();
    void habilita(QWidget* controle, bool habilitado);
    void habilita(QAction* item, bool habilitado);
    void comandosItem(bool habilitados);
    void abreItens();
    void abreOrigem(double id_transferencia);
    void atualizaNotaAoFechar(double codigo_empresa, double codigo_empresa_destino, double id_transferencia,
                              int terceiros);
    void executaBloco(const QStringList& linhas, double id_transferencia);
    void travaMaterialDoItem(bool travado);
    void ligaCabecalho();
    bool teclaDaGrade(const QEvent* event) const;
};

extern TF_Transferencia_Material_Almoxarifado_Detalhe* F_Transferencia_Material_Almoxarifado_Detalhe;
