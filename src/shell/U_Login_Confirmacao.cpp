#include "shell/U_Login_Confirmacao.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/TemporaryQuery.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompter.h"
#include "shell/DatabaseRoutines.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QToolButton>
#include <QValidator>
#include <QWindow>

#include <stdexcept>

TF_Login_Confirmacao* F_Login_Confirmacao = nullptr;

namespace {

// Turns the letters of an edit's text into one letter case as they are typed, pasted or set.
class LetterCaseValidator final : public QValidator
{
public:
    LetterCaseValidator(bool upper, QObject* parent) : QValidator(parent), m_upper(upper) {}

    State validate(QString& input, int&) const override
    {
        for (QChar& c : input)
            c = m_upper ? c.toUpper() : c.toLower();
        return Acceptable;
    }

private:
    bool m_upper;
};

QString nextConnectionName()
{
    static int serial = 0;
    return QStringLiteral("Database_Senha.%1").arg(++serial);
}

bool isParam(const QString& line, const QString& name)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals >= 0 && QString::compare(line.left(equals).trimmed(), name, Qt::CaseInsensitive) == 0;
}

// The copied parameter list as the connection's options. The connection ignores the ones its
// driver does not know; the three that name the server and the credentials have their own
// setters, and a line the options' format cannot carry (a ';' in it) is left out.
QString connectOptions(const QStringList& params)
{
    QStringList options;
    for (const QString& line : params) {
        if (!line.contains(u'=') || line.contains(u';') || isParam(line, QStringLiteral("SERVER NAME")) ||
            isParam(line, QStringLiteral("USER NAME")) || isParam(line, QStringLiteral("PASSWORD")))
            continue;
        options << line;
    }
    return options.join(u';');
}

} // namespace

TF_Login_Confirmacao::TF_Login_Confirmacao(QWidget* parent)
    : TFilter(parent), m_loginConnection(nextConnectionName())
{
    setObjectName(QStringLiteral("F_Login_Confirmacao"));
    setWindowTitle(QStringLiteral("Login"));
    setClientSize(356, 151);
    B_OK->setFixedHeight(26);
    B_Cancela->setFixedHeight(26);
    // Enter in the user field does nothing; in the password field it confirms (eventFilter).
    EnterAsTab->setEnabled(false);

    Label1 = new QLabel(QStringLiteral("Digite o nome do usuário e a senha"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(62, 57);
    Label1->adjustSize();
    Label2 = new QLabel(QStringLiteral("Usuário"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(40, 86, 86, 15);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3 = new QLabel(QStringLiteral("Senha"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(40, 111, 87, 15);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Usuario = new QLineEdit(this);
    Usuario->setObjectName(QStringLiteral("Usuario"));
    Usuario->setGeometry(132, 83, 159, 21);
    Usuario->setValidator(new LetterCaseValidator(true, Usuario));
    Label2->setBuddy(Usuario);

    Senha = new QLineEdit(this);
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setGeometry(133, 108, 159, 21);
    Senha->setEchoMode(QLineEdit::Password);
    Senha->setStyleSheet(QStringLiteral("QLineEdit { color: black; lineedit-password-character: 42; }"));
    Senha->setValidator(new LetterCaseValidator(false, Senha));
    Label3->setBuddy(Senha);

    setTabOrder(Usuario, Senha);
    Usuario->installEventFilter(this);
    Senha->installEventFilter(this);

    Query1 = new db::Query(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    Query1->setDatabaseName(QStringLiteral("Data_Base"));
    Query1->setSql({QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL")});

    // Coming back from another application is not an activation within the program: the user
    // may have gone to look up a password and keeps what was typed (see changeEvent).
    ui::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && isVisible())
            m_returningFromOtherApp = true;
    });
    ui::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && window != windowHandle())
            m_returningFromOtherApp = false;
    });
}

TF_Login_Confirmacao::~TF_Login_Confirmacao()
{
    disconnectLogin();
    if (F_Login_Confirmacao == this)
        F_Login_Confirmacao = nullptr;
}

bool TF_Login_Confirmacao::loginConnected() const
{
    return QSqlDatabase::contains(m_loginConnection) &&
           QSqlDatabase::database(m_loginConnection, false).isOpen();
}

void TF_Login_Confirmacao::FormShow()
{
    Query1->open();
}

void TF_Login_Confirmacao::FormActivate()
{
    Usuario->setText(UsuarioBanco());
}

void TF_Login_Confirmacao::FormClose()
{
    disconnectLogin();
    Senha->clear();
}

void TF_Login_Confirmacao::UsuarioExit()
{
    QString text = Usuario->text();
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = c.toUpper();
    }
    Usuario->setText(text);
}

void TF_Login_Confirmacao::B_OKClick()
{
    bool connected = false;
    // A real second login through the Qt driver of Database1's connection, on the server of "SERVER NAME",
    // with the rest of Database1's parameter list as options. The password goes from its edit straight into
    // the connection and is kept nowhere else. Every failure means the same to the user; the database's text
    // is not shown.
    try {
        Query1->open();
        disconnectLogin();
        db::Database* database1 = Query1->database();
        if (!database1)
            throw std::runtime_error("no database");
        QStringList params = database1->params();
        const QString server = database1->paramValue(QStringLiteral("SERVER NAME"));
        params.removeIf([](const QString& line) {
            return isParam(line, QStringLiteral("SERVER NAME")) ||
                   isParam(line, QStringLiteral("USER NAME")) || isParam(line, QStringLiteral("PASSWORD"));
        });
        // The same driver as the connection Database1 runs on: the host's when attached.
        const QString driver = database1->connection().driverName();
        QSqlDatabase login = QSqlDatabase::addDatabase(driver, m_loginConnection);
        login.setDatabaseName(server);
        login.setUserName(Usuario->text());
        login.setPassword(Senha->text());
        login.setConnectOptions(connectOptions(params));
        connected = login.open();
    } catch (...) {
        connected = false;
    }

    if (connected) {
        current_user = Usuario->text();
        conectou = true;
        close();
        return;
    }
    disconnectLogin();
    conectou = false;
    ui::prompter().message(QStringLiteral("Senha e usuário não combinam !"), ui::Prompter::Icon::Error);
    Senha->setFocus();
    // The message box took the activation away; coming back runs the activation handler, which
    // is run here too so that the refill does not depend on the window system handing it back.
    FormActivate();
}

void TF_Login_Confirmacao::B_CancelaClick()
{
    close();
    conectou = false;
}

bool TF_Login_Confirmacao::permiteClienteDevRomaneio() const
{
    const TF_Login_Confirmacao* dialog = F_Login_Confirmacao ? F_Login_Confirmacao : this;
    db::TemporaryQuery q({QStringLiteral("SELECT PERMITE_CLIENTE_DEV_ROMANEIO"),
                          QStringLiteral("  FROM QORTA_RH.FUNCIONARIO"),
                          QStringLiteral(" WHERE USERNAME = :USUARIO")});
    q.paramByName(QStringLiteral("USUARIO")).setAsString(dialog->Usuario->text());
    q.open();
    return !q.isEmpty() && q.fieldByName(QStringLiteral("PERMITE_CLIENTE_DEV_ROMANEIO")).asInteger() == 1;
}

void TF_Login_Confirmacao::done(int result)
{
    FormClose();
    TFilter::done(result);
}

void TF_Login_Confirmacao::disconnectLogin()
{
    if (!QSqlDatabase::contains(m_loginConnection))
        return;
    QSqlDatabase::database(m_loginConnection, false).close();
    QSqlDatabase::removeDatabase(m_loginConnection);
}

bool TF_Login_Confirmacao::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == Usuario) {
        // The user field does not select its text on entry; the edit selects it after this filter.
        QMetaObject::invokeMethod(Usuario, &QLineEdit::deselect, Qt::QueuedConnection);
        return false;
    }
    if (event->type() == QEvent::FocusOut && watched == Usuario) {
        ui::runGuarded(this, [this] { UsuarioExit(); });
        return false;
    }
    if (event->type() != QEvent::KeyPress || (watched != Usuario && watched != Senha))
        return TFilter::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        ui::runGuarded(this, [this] { B_CancelaClick(); });
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (watched == Senha)
            ui::runGuarded(this, [this] { B_OKClick(); });
        return true;
    }
    return TFilter::eventFilter(watched, event);
}

void TF_Login_Confirmacao::showEvent(QShowEvent* event)
{
    TFilter::showEvent(event);
    ui::runGuarded(this, [this] { FormShow(); });
}

void TF_Login_Confirmacao::changeEvent(QEvent* event)
{
    TFilter::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // Closing the error dialog of a failed refill activates this dialog again: refilling then
    // would fail the same way (the connection is gone) and bring the error back for ever. The
    // user has been told once; the next activation refills again.
    if (m_refilling)
        return;
    if (m_returningFromOtherApp) {
        m_returningFromOtherApp = false;
        return;
    }
    if (m_refillFailed) {
        m_refillFailed = false;
        return;
    }
    m_refilling = true;
    m_refillFailed = !ui::runGuarded(this, [this] { FormActivate(); });
    m_refilling = false;
}
