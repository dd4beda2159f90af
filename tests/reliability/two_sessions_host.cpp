// One session of the two-sessions test: a process of the demo host's kind. It opens its own
// connection to a demo database, hands the session over and loads the library in-process as the
// host does, then acts as the user on the transfer screens, one command per line of its standard
// input, and reports on its standard output what the user saw, one line each:
//
//   abre <id>       the transfer editor on transfer <id> ("aberto"); while it is open:
//     grava           the header saved with its date one day later ("gravado" or "erro <text>")
//     item <material> <quantity> <unit>
//                     "&Adiciona": the item typed into the item editor and saved
//     tamanho <material> <quantity>
//                     "&Modifica" on the item of that material, and its first size row given the
//                     quantity and posted, as the size grid posts it ("gravado" or "erro <text>")
//     gera            "Ge&rar": the items generated ("gerado" or "erro <text>")
//     nota            "&Gerar Nota", its question answered Yes ("nota" or "erro <text>")
//     sai             the editor left without saving ("fechado")
//   exclui <id>     transfer <id> deleted, "Deseja excluir registro?" answered Yes ("excluido")
//   pausa           the next save stops inside its transaction ("em-transacao") until "continua"
//   para <n>        the n-th database commit from now stops right before it happens
//                   ("em-transacao") until "continua": a kill there ends the process mid-write
//   fim             LibExit and the end of the process ("fim")
//
// "pronto <user>" comes first, naming the user the session was handed over with.
// "inicio" comes right before a command starts writing. A failure reaches the user through the
// error dialog, whose text is reported as "erro <text>"; a message box as "mensagem <text>".
// Usage: two_sessions_host <database folder> <user>

#include "hostdb/Driver.h"
#include "lookup/LookupDialogs.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/Library.h"
#include "shell/U_Datamodule_Library.h"
#include "shell/U_Erro.h"
#include "support/HostDb.h"
#include "transfer/PluginParts.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe_Item.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

using Editor = TF_Transferencia_Material_Almoxarifado_Detalhe;

void report(const QString& line)
{
    QString text = line;
    text.replace(u'\n', QStringLiteral(" | "));
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QStringList nextCommand()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return {QStringLiteral("fim")};
    return QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
}

[[noreturn]] void fail(const QString& why)
{
    report(QStringLiteral("falha ") + why);
    std::exit(2);
}

// The user's answers: Yes to the deletion, No to saving on leaving, the escape answer otherwise.
class User final : public ui::Prompter
{
public:
    Button message(const QString& text, Icon, Buttons buttons, std::optional<Button>) override
    {
        report(QStringLiteral("mensagem ") + text);
        if (text == QStringLiteral("Deseja excluir registro?"))
            return Button::Yes;
        if (text == QStringLiteral("Dados alterados. Deseja gravar o registro?"))
            return Button::No;
        if (text == QStringLiteral("Deseja gerar a Nota de Saída? "))
            return Button::Yes;
        return escapeAnswer(buttons);
    }
    QString input(const QString&, const QString& prompt, const QString&, bool* ok) override
    {
        report(QStringLiteral("mensagem ") + prompt);
        if (ok)
            *ok = false;
        return {};
    }
};

class Session final
{
public:
    Session(const QString& folder, const QString& user)
    {
        hostdb::Driver::registerDriver();
        QSqlDatabase erp =
            QSqlDatabase::addDatabase(QString::fromLatin1(hostdb::Driver::Name), QStringLiteral("erp"));
        erp.setDatabaseName(folder);
        erp.setUserName(user);
        erp.setPassword(testsupport::HostDb::password(user));
        if (!erp.open())
            fail(erp.lastError().text());
        // Every commit of the session passes here (the driver has no hook of its own on it).
        sqlite3_commit_hook(static_cast<sqlite3*>(erp.driver()->handle().value<void*>()),
                            &Session::beforeCommit, this);
        run(erp, QStringLiteral("BEGIN QORTA.SET_NLS_PARAMETERS; END;"));
        run(erp, QStringLiteral("BEGIN QORTA.PKG_QORTA.SET_EMPRESA(1); END;"));
        const QStringList rows{QStringLiteral("SERVER NAME=") + folder, QStringLiteral("USER NAME=") + user,
                               QStringLiteral("LANGUAGE=1"), QStringLiteral("DEFAULT COMPANY=1")};
        for (int i = 0; i < rows.size(); ++i) {
            QSqlQuery q(erp);
            q.prepare(
                QStringLiteral("INSERT INTO qorta.qorta_session (name, c_value, n_value) VALUES (?, ?, ?)"));
            q.addBindValue(QStringLiteral("*BDE*") + rows[i].section(u'=', 0, 0));
            q.addBindValue(rows[i].section(u'=', 1));
            q.addBindValue(i + 1);
            if (!q.exec())
                fail(q.lastError().text());
        }
        Library::Parts parts = partesDoPlugin();
        parts.createLookups = &criaPesquisas;
        parts.freeLookups = &liberaPesquisas;
        Library::load(parts);
        Library::DBSync(QStringLiteral("erp"));
        ui::setPrompter(&m_user);
        armWindows();
        m_list = std::make_unique<TF_Transferencia_Material_Almoxarifado>();
        m_list->CheckBox3->setChecked(true);
        m_list->cbDenegada->setChecked(true);
        m_list->AtualizaGrid();
    }

    ~Session()
    {
        m_list.reset();
        ui::clearModalActions();
        ui::setPrompter(nullptr);
        Library::LibExit();
        Library::unload();
    }

    void commands()
    {
        // Ready, with the user the hand-over gave the library's session.
        QString user;
        for (const QString& param : DataModule_Library->Database1->params()) {
            if (param.startsWith(QStringLiteral("USER NAME=")))
                user = param.section(u'=', 1);
        }
        report(QStringLiteral("pronto ") + user);
        for (;;) {
            const QStringList command = nextCommand();
            const QString name = command.value(0);
            if (name == QStringLiteral("fim"))
                return;
            if (name == QStringLiteral("pausa"))
                m_pause = true;
            else if (name == QStringLiteral("para"))
                m_commitsToStop = command.value(1).toInt();
            else if (name == QStringLiteral("abre"))
                open(command.value(1).toDouble());
            else if (name == QStringLiteral("exclui"))
                remove(command.value(1).toDouble());
            else
                fail(QStringLiteral("comando desconhecido: ") + command.join(u' '));
        }
    }

private:
    static int beforeCommit(void* self)
    {
        auto* session = static_cast<Session*>(self);
        if (session->m_commitsToStop == 0 || --session->m_commitsToStop > 0)
            return 0;
        report(QStringLiteral("em-transacao"));
        const QStringList command = nextCommand();
        if (command.value(0) != QStringLiteral("continua"))
            fail(QStringLiteral("esperava continua"));
        return 0;
    }

    static void run(const QSqlDatabase& db, const QString& sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql))
            fail(q.lastError().text());
    }

    // Every modal window is answered, nested ones too: the error dialog is read and closed, the
    // editors run the commands that concern them, anything else is dismissed.
    void armWindows()
    {
        ui::onNextModal([this](QDialog* dialog) {
            armWindows();
            if (auto* erro = qobject_cast<TF_Erro*>(dialog)) {
                m_error = erro->Memo1->toPlainText();
                erro->SpeedButton1Click();
            } else if (auto* editor = qobject_cast<Editor*>(dialog)) {
                activate(editor);
                editorCommands(*editor);
            } else if (auto* item =
                           qobject_cast<TF_Transferencia_Material_Almoxarifado_Detalhe_Item*>(dialog)) {
                activate(item);
                if (!m_size.isEmpty())
                    postSize(*item);
                else
                    typeItem(*item);
            }
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
    }

    static void activate(QWidget* window)
    {
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowActive(window))
            fail(QStringLiteral("janela inativa: ") + window->objectName());
    }

    static void type(ui::DBEdit* edit, const QString& text)
    {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // A save stopped between its last statement and its commit when "pausa" asked for it.
    void hold(TF_DetailGrid2& form)
    {
        form.OnCommit = [this](bool) {
            if (!m_pause)
                return;
            m_pause = false;
            report(QStringLiteral("em-transacao"));
            const QStringList command = nextCommand();
            if (command.value(0) != QStringLiteral("continua"))
                fail(QStringLiteral("esperava continua"));
        };
    }

    // Runs work as the screens run a handler, the error dialog showing what it raised; reports
    // success or the error the user read.
    void outcome(QObject* sender, const QString& success, const std::function<void()>& work)
    {
        m_error.clear();
        report(QStringLiteral("inicio"));
        if (ui::runGuarded(sender, work) && m_error.isEmpty())
            report(success);
        else
            report(QStringLiteral("erro ") +
                   (m_error.isEmpty() ? QStringLiteral("(sem mensagem)") : m_error));
    }

    bool locate(double id)
    {
        m_list->AtualizaGrid();
        if (m_list->Q_Transferencia->locate(QStringLiteral("ID_TRANSFERENCIA"), id))
            return true;
        report(QStringLiteral("ausente"));
        return false;
    }

    void open(double id)
    {
        if (!locate(id))
            return;
        Editor editor(m_list.get());
        hold(editor);
        hold(*F_Transferencia_Material_Almoxarifado_Detalhe_Item);
        editor.AlteraRegistro(m_list->Q_Transferencia);
        if (m_list->Q_Transferencia->isEditing())
            m_list->Q_Transferencia->cancel();
    }

    void editorCommands(Editor& editor)
    {
        report(QStringLiteral("aberto"));
        while (editor.isVisible()) {
            const QStringList command = nextCommand();
            const QString name = command.value(0);
            if (name == QStringLiteral("pausa")) {
                m_pause = true;
            } else if (name == QStringLiteral("grava")) {
                db::Field& data = editor.MainTable->fieldByName(QStringLiteral("DATA"));
                data.setValue(data.value().toDateTime().addDays(1));
                outcome(editor.B_Grava, QStringLiteral("gravado"), [&editor] { editor.B_GravaClick(); });
            } else if (name == QStringLiteral("item")) {
                m_item = command.mid(1);
                outcome(editor.b_adiciona, QStringLiteral("gravado"),
                        [&editor] { editor.b_adicionaClick(); });
            } else if (name == QStringLiteral("para")) {
                m_commitsToStop = command.value(1).toInt();
            } else if (name == QStringLiteral("tamanho")) {
                if (!editor.Q_Item_Transferencia->locate(QStringLiteral("CODIGO_MATERIAL"),
                                                         command.value(1).toDouble()))
                    fail(QStringLiteral("item ausente: ") + command.join(u' '));
                m_size = command.value(2);
                ui::runGuarded(editor.b_modifica, [&editor] { editor.b_modificaClick(); });
                m_size.clear();
            } else if (name == QStringLiteral("gera")) {
                outcome(editor.B_Gerar, QStringLiteral("gerado"), [&editor] { editor.B_GerarClick(); });
            } else if (name == QStringLiteral("nota")) {
                outcome(editor.SpeedButton1, QStringLiteral("nota"),
                        [&editor] { editor.SpeedButton1Click(); });
            } else if (name == QStringLiteral("sai")) {
                ui::runGuarded(editor.B_Sair, [&editor] { editor.B_SairClick(); });
                if (editor.isVisible())
                    editor.done(QDialog::Rejected);
                report(QStringLiteral("fechado"));
            } else {
                fail(QStringLiteral("comando desconhecido no editor: ") + command.join(u' '));
            }
        }
    }

    // The item as the user types it and saves it; after a failed save (shown by the error
    // dialog) the item editor is left without saving.
    void typeItem(TF_Transferencia_Material_Almoxarifado_Detalhe_Item& item)
    {
        type(item.DBEdit_Material, m_item.value(0));
        type(item.DBEdit_Quantidade, m_item.value(1));
        type(item.DBEdit_Unidade, m_item.value(2));
        ui::runGuarded(item.B_Grava, [&item] { item.B_GravaClick(); });
        if (item.isVisible())
            ui::runGuarded(item.B_Sair, [&item] { item.B_SairClick(); });
    }

    // The first size row of the item gets the quantity and is posted through the size grid's
    // dataset, as leaving the row in the grid posts it (whichever material opens the grid for
    // typing); then the item editor is left.
    void postSize(TF_Transferencia_Material_Almoxarifado_Detalhe_Item& item)
    {
        db::Query& sizes = *item.Q_Tamanho;
        if (!sizes.isActive() || sizes.isEmpty())
            fail(QStringLiteral("o item não tem tamanhos"));
        sizes.first();
        outcome(item.DBGrid_Tamanho, QStringLiteral("gravado"), [&sizes, this] {
            sizes.edit();
            sizes.fieldByName(QStringLiteral("QUANTIDADE")).setValue(m_size.toDouble());
            sizes.post();
        });
        if (sizes.isEditing())
            sizes.cancel();
        ui::runGuarded(item.B_Sair, [&item] { item.B_SairClick(); });
    }

    void remove(double id)
    {
        if (!locate(id))
            return;
        Editor editor(m_list.get());
        hold(editor);
        outcome(m_list.get(), QStringLiteral("excluido"),
                [this, &editor] { editor.ExcluiRegistro(m_list->Q_Transferencia); });
    }

    User m_user;
    std::unique_ptr<TF_Transferencia_Material_Almoxarifado> m_list;
    QStringList m_item;
    QString m_error;
    QString m_size;
    bool m_pause = false;
    int m_commitsToStop = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        fail(QStringLiteral("uso: two_sessions_host <pasta do banco> <usuário>"));
    {
        Session session(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        session.commands();
    }
    report(QStringLiteral("fim"));
    return 0;
}
