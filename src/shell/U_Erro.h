#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <exception>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QAction;

// The error dialog and the application-wide exception handler. Every failure that escapes an
// event handler reaches Translate, which shows the text that the server's translation function
// gives for it, or, for a failure of the online accounting (the marker CTB_ONLINE), the list of
// the inconsistencies the server recorded.
class TF_Erro final : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The exception handler. Never throws: when its own database work fails, the user still
    // gets a readable message, with both technical texts behind "Copiar informações técnicas".
    // A failure that arrives while the dialog is open is shown after it, never lost.
    void Translate(QObject* sender, const std::exception& error);
    void Translate(QObject* sender, const QString& message);

    // The copy command: both messages to the clipboard.
    void Copiarinformaestcnicas1Click();
    // "&OK" and "Fechar".
    void SpeedButton1Click();
    // The clipboard text the copy command writes.
    QString technicalDetails() const;

    QString sMensagemTecnica;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;

    // Shown when the server cannot translate a message (its connection failed, say).
    static QString untranslatedMessage();
    // Shown instead when the failure itself was the loss of the connection: no server can
    // translate it then, and the user has to know that the session is gone.
    static QString connectionLostMessage();

private:
    struct Pending
    {
        QString shown;
        QString technical;
    };
    void translationRoad(const QString& message);
    void accountingRoad();
    void display(const Pending& message);

    bool m_showing = false;
    QList<Pending> m_pending;
};

extern TF_Erro* F_Erro;
