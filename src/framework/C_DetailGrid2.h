#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QToolButton;
class ToolBarStrip;

namespace db {
class Database;
class Query;
} // namespace db
namespace i18n {
class FormTranslation;
}
namespace ui {
class EnterAsTab;
}

// What the view-only mode locked: one entry per control, in the form's component order.
struct TSavedObject
{
    QPointer<QObject> SavedObject;
    QString SavedClass; // "TSpeedButton", "TMenuItem" or "TDBGrid"
    bool Enabled = true;
    bool ReadOnly = false;
};

// The base of every record editor: a modal window in which the user fills in or changes one
// record of the caller's own query dataset (cached updates with an update-SQL object). Saving
// posts the row, applies the cached updates, runs OnCommit and commits, in one transaction.
class TF_DetailGrid2 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget* parent = nullptr);
    ~TF_DetailGrid2() override;

    // The caller's dataset, set by each entry point.
    db::Query* MainTable = nullptr;
    // Receives the focus when the editor is shown.
    QPointer<QWidget> FirstTabField;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // Called inside the save (false) and delete (true) transactions, after the dataset's changes
    // were sent and before the commit: where a derived editor sends its other datasets.
    std::function<void(bool)> OnCommit;
    // Second hook; nothing in the base calls it.
    std::function<void()> OnCancel;

    // --- Entry points: each returns when the editor has closed (or the deletion is done) ----
    void NovoRegistro(db::Query* MTable);
    void AlteraRegistro(db::Query* MTable);
    void ExcluiRegistro(db::Query* MTable);
    void ConsultaRegistro(db::Query* MTable);

    // --- Record operations ---------------------------------------------------------------
    virtual void Novo();
    void Altera();
    virtual void Grava();
    void Cancela();
    void ExecutaOnExit();

    // --- Event handlers (a derived editor calls the base handler from its own) ----------
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormActivate();
    // Returns false to keep the window open.
    virtual bool FormClose();
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    void Novo1Click();
    void Grava1Click();
    void Sair1Click();

    // The form's show handler, as the view-only lock detaches and restores it.
    std::function<void()> OnShow;

    // --- Controls -------------------------------------------------------------------------
    ToolBarStrip* Panel_ToolBar = nullptr;
    QToolButton* B_Novo = nullptr;
    QToolButton* B_Grava = nullptr;
    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Grava1 = nullptr;
    QAction* Sair1 = nullptr;
    // Attached by derived editors to their detail grid.
    QMenu* PopupMenu2 = nullptr;
    QAction* Adiciona1 = nullptr;
    QAction* Modifica1 = nullptr;
    QAction* Exclui1 = nullptr;
    // The area under the tool bar where a derived editor puts its controls.
    QWidget* Client = nullptr;
    i18n::FormTranslation* siLang_F_DetailGrid2 = nullptr;
    ui::EnterAsTab* EnterAsTab = nullptr;

    // The view-only lock's record, entry 0 included (its show handler).
    int objetosSalvos() const { return SavedObjectsCount; }
    const QList<TSavedObject>& savedObjects() const { return SavedObjects; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;
    // Adds a tool bar button after the base's three.
    QToolButton* adicionaBotao(const QString& objectName, const QString& caption, const QString& hint);
    QWidget* adicionaSeparador(const QString& objectName);
    // Undoes the running transaction of a failed save. A rollback that fails as well (the
    // connection is gone, and the server undoes the work by itself) must neither hide the failure
    // the user has to read nor skip putting the record back.
    static void desfazTransacao(db::Database* database) noexcept;

private:
    void bloqueia();
    void desbloqueia();
    void lePermissoes();
    void cancelaLinhaPendente();
    bool mostraEditor();

    QList<TSavedObject> SavedObjects;
    std::function<void()> SavedOnShow; // entry 0
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    bool m_fechamentoConferido = false;
};
