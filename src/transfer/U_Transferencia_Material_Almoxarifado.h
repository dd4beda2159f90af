#pragma once

#include "framework/C_EntryGrid2.h"

class QCheckBox;
class QFrame;
class QStyleOptionViewItem;

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db

// "Transferência Material Almoxarifado": the transfers whose status is ticked, newest first,
// coloured by status; the entry to creating, opening, deleting and listing transfers. Its
// Q_Transferencia is also the transfer editor's header record.
class TF_Transferencia_Material_Almoxarifado final : public TF_EntryGrid2
{
    Q_OBJECT
public:
    explicit TF_Transferencia_Material_Almoxarifado(QWidget* parent = nullptr);
    ~TF_Transferencia_Material_Almoxarifado() override;

    // Rebuilds the status filter (key 0 of the IN-list) and reopens Q_Transferencia.
    void AtualizaGrid();

    void FormCreate() override;
    void FormShow() override;
    // "&Novo" and "&Exclui": the login confirmation, then the editor's NovoRegistro or
    // ExcluiRegistro on Q_Transferencia.
    void B_NovoClick(QObject* sender);
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_PrintClick() override;
    void DBGrid1DblClick();
    void DBGrid1DrawColumnCell(int row, int column, bool selectedAndFocused, QStyleOptionViewItem& option);
    void DBGrid1TitleClick(int column);
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void cbDenegadaClick();
    void Q_TransferenciaAfterInsert();
    void Q_TransferenciaAfterEdit();
    void Q_TransferenciaAfterScroll();

    // The title sort of this screen: every line holding ORDER BY is replaced by " ORDER BY " +
    // field, followed by " DESC" when the line held no " DESC". A filtered statement keeps its
    // sort on the last line, after the order marker, and only that outermost clause is rewritten.
    static QStringList ordenaPorTitulo(const QStringList& lines, const QString& field);

    QFrame* Panel1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* cbDenegada = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    db::Query* Q_Transferencia = nullptr;
    db::UpdateSql* Upd_Transferencia = nullptr;
    db::DataSource* DS_Transferencia = nullptr;
    db::Query* Q_NotaSaida = nullptr;

    static const QColor CorDenegada; // the colour value 10853917 (RGB 29, 158, 165)

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TF_Transferencia_Material_Almoxarifado* F_Transferencia_Material_Almoxarifado;
