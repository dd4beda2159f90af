#pragma once

// Shared by the reliability tests: a demo database folder prepared once per process and copied
// for every run, the library loaded over each copy as the host does, snapshots of every table
// read straight from the SQLite files, and a script that answers every message box and every
// modal window a run opens (the error dialog included) so that no run can hang on a dialog.

#include "framework/C_DetailGrid2.h"
#include "hostdb/Driver.h"
#include "hostdb/Session.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/Library.h"
#include "shell/U_Datamodule_Library.h"
#include "shell/U_Erro.h"
#include "shell/U_Login_Confirmacao.h"
#include "support/HostDb.h"
#include "transfer/PluginParts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

namespace reliability {

// --- snapshots -------------------------------------------------------------------------------

// Every row of every table of the host schemas (sequences aside: like Oracle's, they are not
// rolled back), keyed "SCHEMA.TABLE", rows in storage order, all columns.
using Snapshot = QMap<QString, QList<QVariantList>>;

inline Snapshot snapshot(const QString& folder)
{
    static int serial = 0;
    const QString name = QStringLiteral("reliability_snapshot_%1").arg(++serial);
    Snapshot result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        const QStringList files =
            QDir(folder).entryList({QStringLiteral("qorta*.db")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const QString schema = file.chopped(3).toUpper();
            db.setDatabaseName(QDir(folder).absoluteFilePath(file));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open())
                throw std::runtime_error(db.lastError().text().toStdString());
            QStringList tables;
            {
                QSqlQuery q(db);
                q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                      "'sqlite_%' ORDER BY name"));
                while (q.next())
                    tables << q.value(0).toString();
            }
            for (const QString& table : std::as_const(tables)) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (!q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)))
                    throw std::runtime_error(q.lastError().text().toStdString());
                QList<QVariantList>& rows = result[schema + QLatin1Char('.') + table];
                const int columns = q.record().count();
                while (q.next()) {
                    QVariantList row;
                    row.reserve(columns);
                    for (int i = 0; i < columns; ++i)
                        row.append(q.value(i));
                    rows.append(row);
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// The tables whose rows differ, for messages.
inline QStringList differingTables(const Snapshot& a, const Snapshot& b)
{
    QStringList tables;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (b.value(it.key()) != it.value())
            tables << it.key();
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        if (!a.contains(it.key()) && !it.value().isEmpty())
            tables << it.key();
    }
    return tables;
}

// --- database folders ------------------------------------------------------------------------

// The demo the reliability tests run on: the fixed scenarios (transfers 1-18, materials 1-12) and
// few ordinary rows, so that copying a folder and reading every table back stay cheap.
// Size-grade purchasing on, and item 900 of product 10 (sizes P to GG) in transfer 1 with its
// first two sizes stored (1 and 2) and generated into an input invoice: the road on which a size
// row is stored, its label quantity.
inline void prepareSizeGridItem(const QSqlDatabase& db)
{
    testsupport::exec(db, "UPDATE QORTA.CONFIG_QORTA SET COMPRA_GRADE = 1, UTILIZA_QUANTIDADE_ETIQUETA = 1");
    testsupport::exec(db,
                      "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, "
                      "CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_DIGITADA, "
                      "CODIGO_UNIDADE_DIGITADA, "
                      "VALOR_UNITARIO, VALOR_TOTAL) VALUES (900, 1, 10, 3, 'UN', 3, 'UN', 1, 3)");
    const QList<QVariantList> produtos =
        testsupport::rows(db, "SELECT SEQUENCIAL_PRODUTO FROM QORTA_VEN.PRODUTO "
                              "WHERE CODIGO_MATERIAL = 10 AND TIPO = 'T' "
                              "ORDER BY CODIGO_PRODUTO");
    for (int i = 0; i < 2; ++i) {
        testsupport::exec(db,
                          "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA_GRADE (ID_ITEM_TRANSFERENCIA_GRADE, "
                          "ID_ITEM_TRANSFERENCIA, SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_ETIQUETA) "
                          "VALUES (:g, 900, :p, :q, 0)",
                          {{"g", 900 + i}, {"p", produtos.at(i).at(0)}, {"q", i + 1}});
        testsupport::exec(
            db,
            "INSERT INTO QORTA_MAT.ITEM_ENTRADA_GRADE (ID_ITEM_ENTRADA_GRADE, ID_ITEM_TRANSFERENCIA, "
            "SEQUENCIAL_PRODUTO, QUANTIDADE) "
            "VALUES ((SELECT NVL(MAX(ID_ITEM_ENTRADA_GRADE), 0) + 1 FROM QORTA_MAT.ITEM_ENTRADA_GRADE), "
            "900, :p, :q)",
            {{"p", produtos.at(i).at(0)}, {"q", i + 1}});
    }
}

inline hostdb::DemoOptions smallDemo()
{
    hostdb::DemoOptions options;
    options.transfers = 24;
    options.itemsPerTransfer = 2;
    options.materials = 16;
    return options;
}

// A demo database folder changed once by prepare (run on a connection of the embedded driver)
// and then copied for every run, which is much cheaper than seeding or preparing again.
class PreparedFolder final
{
public:
    explicit PreparedFolder(const std::function<void(const QSqlDatabase&)>& prepare = {})
        : m_host(smallDemo())
    {
        if (prepare) {
            const QString name = QStringLiteral("reliability_prepare");
            prepare(m_host.open(name));
            QSqlDatabase::database(name, false).close();
        }
    }
    QString folder() const { return m_host.folder(); }

private:
    testsupport::HostDb m_host;
};

// --- one run ---------------------------------------------------------------------------------

// A fresh copy of a prepared folder with the library loaded over it as the host loads it: the
// host's connection "erp" (user ALMOX, company 1), the session rows, then DBSync. The server
// clock stands still, so that what a run writes does not depend on when it ran.
class Run final
{
public:
    static constexpr const char* Connection = "erp";

    explicit Run(const QString& preparedFolder) : m_dir(runFolderTemplate())
    {
        hostdb::setServerClock([] { return QDateTime(QDate(2024, 6, 28), QTime(10, 30)); });
        testsupport::copyFolder(preparedFolder, m_dir.path());
        QSqlDatabase erp = QSqlDatabase::addDatabase(QString::fromLatin1(hostdb::Driver::Name),
                                                     QString::fromLatin1(Connection));
        erp.setDatabaseName(m_dir.path());
        erp.setUserName(QStringLiteral("ALMOX"));
        erp.setPassword(testsupport::HostDb::password(QStringLiteral("ALMOX")));
        if (!erp.open())
            throw std::runtime_error(erp.lastError().text().toStdString());
        testsupport::exec(erp, QStringLiteral("BEGIN QORTA.SET_NLS_PARAMETERS; END;"));
        testsupport::exec(erp, QStringLiteral("BEGIN QORTA.PKG_QORTA.SET_EMPRESA(1); END;"));
        Library::load(partesDoPlugin());
        // The host's hand-over in one transaction: one commit instead of four.
        erp.transaction();
        const QList<QPair<QString, QString>> rows{{QStringLiteral("SERVER NAME"), m_dir.path()},
                                                  {QStringLiteral("USER NAME"), QStringLiteral("ALMOX")},
                                                  {QStringLiteral("LANGUAGE"), QStringLiteral("1")},
                                                  {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")}};
        int position = 1;
        for (const auto& [name, value] : rows)
            testsupport::exec(erp,
                              QStringLiteral("INSERT INTO qorta.qorta_session (name, c_value, n_value) "
                                             "VALUES (:n, :v, :p)"),
                              {{"n", QStringLiteral("*BDE*") + name}, {"v", value}, {"p", position++}});
        erp.commit();
        Library::DBSync(QString::fromLatin1(Connection));
    }

    ~Run()
    {
        hostdb::instruments::failStatement(0);
        hostdb::instruments::setRecordStatements(false);
        ui::clearModalActions();
        Library::LibExit();
        Library::unload();
        {
            QSqlDatabase erp = QSqlDatabase::database(QString::fromLatin1(Connection), false);
            erp.close();
        }
        QSqlDatabase::removeDatabase(QString::fromLatin1(Connection));
        hostdb::setServerClock({});
    }

    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    QString folder() const { return m_dir.path(); }
    QSqlDatabase db() const { return QSqlDatabase::database(QString::fromLatin1(Connection), false); }
    Snapshot snapshot() const { return reliability::snapshot(m_dir.path()); }

private:
    // Runs commit often and every commit waits for the disk; in memory (tmpfs) it does not, and
    // what a run checks (what a transaction leaves, not what survives a power cut) is the same.
    static QString runFolderTemplate()
    {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        const QString base = shm.isDir() && shm.isWritable() ? shm.absoluteFilePath() : QDir::tempPath();
        return base + QStringLiteral("/qorta-reliability-XXXXXX");
    }

    QTemporaryDir m_dir;
};

// --- the user ----------------------------------------------------------------------------------

// Answers every message box from rules by text (anything else gets its escape answer) and every
// modal window through one dispatcher, of which a reserve is kept queued so that nested windows
// are answered too: the error dialog is read and closed (and the window under it activated again,
// as a window manager does), the login confirmation is filled in with a demo user, and any other
// window runs the script a test gives it, then is left with "&Sair".
class User final : public ui::Prompter
{
public:
    using Button = ui::Prompter::Button;

    User() { m_previous = ui::setPrompter(this); }
    ~User() override
    {
        ui::setPrompter(m_previous);
        ui::clearModalActions();
    }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // The answer to a message box showing text.
    void answer(const QString& text, Button button) { m_rules.insert(text, button); }
    // What the next input boxes get typed into them, in order; without one an input box is cancelled.
    QStringList typedInInputBoxes;

    // Called with every modal window but the error dialog and the login; the window is closed
    // afterwards if the script left it open.
    std::function<void(QDialog*)> onWindow;
    QString loginUser = QStringLiteral("SUPERVISOR");

    // Starts answering modal windows; until the destructor every showModal is answered. A window
    // takes its answer when it is shown, but the answer runs only once the window is the top
    // modal one: a window shown from another's show event (an error while it opens) is answered
    // first, and none is closed before its own modal loop runs.
    void arm()
    {
        while (ui::pendingModalActions() < Reserve)
            ui::onNextModal([this](QDialog* dialog) { whenOnTop(dialog); });
    }

    // What the user was told: message boxes and error dialogs, in order.
    QStringList messages;
    QStringList errors;
    // Both, in the order they were shown.
    QStringList told;
    QStringList inputBoxes;
    int refusedLogins = 0;
    // The error dialog kept coming back as soon as it was closed: the window it returned to
    // failed again on being activated.
    bool errorLoop = false;

    void forget()
    {
        messages.clear();
        errors.clear();
        told.clear();
        inputBoxes.clear();
        refusedLogins = 0;
        errorLoop = false;
        m_activationsGivenBack = 0;
    }

    Button message(const QString& text, Icon, Buttons buttons, std::optional<Button>) override
    {
        messages << text;
        told << text;
        const auto it = m_rules.constFind(text);
        return it != m_rules.cend() ? it.value() : escapeAnswer(buttons);
    }

    QString input(const QString& title, const QString&, const QString&, bool* ok) override
    {
        inputBoxes << title;
        const bool typed = !typedInInputBoxes.isEmpty();
        if (ok)
            *ok = typed;
        return typed ? typedInInputBoxes.takeFirst() : QString();
    }

    static void activate(QWidget* window)
    {
        // The offscreen platform leaves a closed window active; the window asks for it itself.
        window->activateWindow();
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowActive(window))
            qWarning("window %s did not become active", qPrintable(window->objectName()));
    }

private:
    static constexpr int Reserve = 16;

    void whenOnTop(QDialog* dialog)
    {
        arm();
        if (!dialog->isVisible())
            return;
        if (QApplication::activeModalWidget() != dialog) {
            QPointer<QDialog> target(dialog);
            QTimer::singleShot(0, dialog, [this, target] {
                if (target)
                    whenOnTop(target);
            });
            return;
        }
        dispatch(dialog);
    }

    void dispatch(QDialog* dialog)
    {
        if (auto* erro = qobject_cast<TF_Erro*>(dialog)) {
            errors << erro->Memo1->toPlainText();
            told << erro->Memo1->toPlainText();
            erro->SpeedButton1Click();
            giveActivationBack(erro);
            return;
        }
        if (auto* login = qobject_cast<TF_Login_Confirmacao*>(dialog)) {
            // Shown, it was activated once (its user field refilled); the texts go in directly.
            login->Usuario->setText(loginUser);
            login->Senha->setText(testsupport::HostDb::password(loginUser));
            login->B_OK->click();
            if (login->isVisible()) {
                ++refusedLogins;
                login->B_Cancela->click();
            }
            return;
        }
        if (onWindow) {
            activate(dialog);
            onWindow(dialog);
        }
        // As the user leaves: "&Sair" (its question answered by the rules), and if the window
        // still refuses to close (its database is gone), it is dismissed.
        if (auto* editor = qobject_cast<TF_DetailGrid2*>(dialog); editor && editor->isVisible())
            editor->B_Sair->click();
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }

    // A window manager hands the activation back to the modal window under a closed dialog; the
    // offscreen platform does not, so it is done here.
    void giveActivationBack(QDialog* closed)
    {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || top == closed || errorLoop)
            return;
        if (++m_activationsGivenBack > MaxActivationsGivenBack) {
            errorLoop = true;
            return;
        }
        top->activateWindow();
        QApplication::setActiveWindow(top);
        if (!QTest::qWaitForWindowActive(top, 1000))
            qWarning("window %s did not become active again", qPrintable(top->objectName()));
    }

    static constexpr int MaxActivationsGivenBack = 20;
    int m_activationsGivenBack = 0;
    QHash<QString, Button> m_rules;
    ui::Prompter* m_previous = nullptr;
};

} // namespace reliability
