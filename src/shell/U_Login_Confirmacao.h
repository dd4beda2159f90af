#pragma once

#include "shell/C_Filter.h"

#include <QString>

class QEvent;
class QLabel;
class QLineEdit;

namespace db {
class Query;
}

// The confirmation "Login": a person with a database account types a user name and a password,
// and OK proves them by opening a second, separate connection to the server with them. The
// library compares, keeps and logs no password: the server decides, and the password lives only
// in its edit, which is cleared when the dialog closes.
//
//     F_Login_Confirmacao = new TF_Login_Confirmacao(parent);
//     ui::showModal(F_Login_Confirmacao);
//     if (F_Login_Confirmacao->conectou) ... F_Login_Confirmacao->current_user ...
//     delete F_Login_Confirmacao; // resets the global
class TF_Login_Confirmacao final : public TFilter
{
    Q_OBJECT
public:
    explicit TF_Login_Confirmacao(QWidget* parent = nullptr);
    ~TF_Login_Confirmacao() override;

    // Whether the last confirmation attempt succeeded, and who confirmed (set only on success).
    bool conectou = false;
    QString current_user;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Usuario = nullptr;
    QLineEdit* Senha = nullptr;
    db::Query* Query1 = nullptr;

    // Qt connection name of the credential-checking connection (Database_Login, database name
    // "Database_Senha"); registered only while it is connected.
    QString Database_Login() const { return m_loginConnection; }
    bool loginConnected() const;

    void FormShow();
    void FormActivate();
    void FormClose();
    void UsuarioExit();
    void B_OKClick() override;
    void B_CancelaClick() override;

    // Whether the employee whose user name is in the Usuario field of F_Login_Confirmacao (this
    // dialog when the global is unset) may pick a customer for a packing-list return.
    bool permiteClienteDevRomaneio() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void disconnectLogin();

    const QString m_loginConnection;
    // The refill on activation: running now, and failed last time (see changeEvent).
    bool m_refilling = false;
    bool m_refillFailed = false;
    // The program was left for another application and no other window of it has been
    // active since: the next activation of this dialog is the user's return, not a refill.
    bool m_returningFromOtherApp = false;
};

extern TF_Login_Confirmacao* F_Login_Confirmacao;
