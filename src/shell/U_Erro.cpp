/*
 * Implements the error dialog and its handler. Translate takes the accounting road when the
 * message contains CTB_ONLINE and the translation road otherwise; each road ends in display, which
 * shows the dialog modally. A message that arrives while the dialog is already showing, through a
 * nested event loop, is queued. The same display call then shows queued messages one after another
 * before returning. sMensagemTecnica holds the technical text of the message on screen, and the
 * copy command joins it with the memo's text.
 */
#include "shell/U_Erro.h"

#include "platform/db/TemporaryQuery.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ShowModal.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

TF_Erro* F_Erro = nullptr;

namespace {

// Draws a white canvas with a navy-to-blue gradient band 150 pixels wide on the left and a
// one-pixel navy border.
QPixmap backgroundArtwork(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    QLinearGradient band(0, 0, 150, 0);
    band.setColorAt(0, QColor(0, 0, 128));
    band.setColorAt(1, QColor(90, 120, 200));
    painter.fillRect(QRect(0, 0, 150, size.height()), band);
    painter.setPen(QColor(0, 0, 128));
    painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    return pixmap;
}

} // namespace

// With a title bar, as every message window: the user can move it off what the message is about.
TF_Erro::TF_Erro(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    // size() is already the fixed 479 by 208, so the artwork covers the whole label.
    Image1->setPixmap(backgroundArtwork(size()));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    Image2->setAlignment(Qt::AlignCenter);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; background: white; }"));
    // With CustomContextMenu the memo emits customContextMenuRequested instead of showing its own
    // menu, and PopupMenu1 appears in its place.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setAutoRaise(true);
    // The button never takes focus, so Return and Enter reach the dialog and close it through
    // Fechar1's shortcut.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Fechar1); // the shortcut works while the dialog is active, the menu closed

    ui::connect(SpeedButton1, &QToolButton::clicked, this, &TF_Erro::SpeedButton1Click);
    ui::connect(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    ui::connect(Copiarinformaestcnicas1, &QAction::triggered, this, &TF_Erro::Copiarinformaestcnicas1Click);
    ui::connect(Memo1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
}

QString TF_Erro::untranslatedMessage()
{
    return QStringLiteral("Não foi possível obter do servidor a mensagem deste erro.\n"
                          "Use \"Copiar informações técnicas\" para obter os detalhes.");
}

QString TF_Erro::connectionLostMessage()
{
    return QStringLiteral(
        "A conexão com o banco de dados foi perdida. Feche o sistema e conecte-se novamente.");
}

void TF_Erro::Translate(QObject* sender, const std::exception& error)
{
    // The exception is reduced to its text by ExceptionHandler and then handled as a plain
    // message.
    Translate(sender, ui::ExceptionHandler::textOf(error));
}

void TF_Erro::Translate(QObject*, const QString& message)
{
    try {
        // The marker is matched case-sensitively anywhere in the message.
        if (message.contains(QStringLiteral("CTB_ONLINE"), Qt::CaseSensitive))
            accountingRoad();
        else
            translationRoad(message);
    } catch (const std::exception& own) {
        // The handler's own database work failed: the user still reads something, and both
        // technical texts stay available for the copy command.
        static const QRegularExpression conexaoPerdida(QStringLiteral("ORA-(03113|03114|03135)\\b"));
        // If the original message contains one of the codes in conexaoPerdida, the connection-lost
        // text is shown; otherwise the generic untranslated text is.
        const QString shown =
            conexaoPerdida.match(message).hasMatch() ? connectionLostMessage() : untranslatedMessage();
        // The technical text puts the original message and the handler's own failure on separate
        // lines.
        display({shown, message + QLatin1Char('\n') + ui::ExceptionHandler::textOf(own)});
    }
}

void TF_Erro::translationRoad(const QString& message)
{
    QString translated;
    {
        // The inner block destroys the temporary query before display opens the modal dialog, so
        // no query of the handler is still alive while the dialog runs.
        db::TemporaryQuery q({QStringLiteral("select qorta.pkg_erro.mensagem_erro(:1) mensagem from dual")});
        q.paramByName(QStringLiteral("1")).setAsString(message);
        q.open();
        translated = q.fieldByName(QStringLiteral("mensagem")).asString();
    }
    display({translated, message});
}

void TF_Erro::accountingRoad()
{
    {
        // Records the inconsistencies on the server before the dialog lists them.
        db::TemporaryQuery q(
            {QStringLiteral("BEGIN") +
             QStringLiteral("  QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
             QStringLiteral("END;")});
        q.execSQL();
    }
    // A failure while listing is held instead of thrown, so the clearing block below still runs.
    // It is rethrown afterwards and ends in Translate's catch.
    std::exception_ptr listingFailure;
    TF_ProcessarContabilizacaoInconsistencia* dialog = nullptr;
    try {
        dialog = new TF_ProcessarContabilizacaoInconsistencia;
        // Closing first makes open run the query again, so the list shows the rows just recorded
        // even if the query was already open.
        dialog->Q_Inconsistencia->close();
        dialog->Q_Inconsistencia->open();
        // With no inconsistencies, the dialog is never shown.
        if (!dialog->Q_Inconsistencia->isEmpty())
            ui::showModal(dialog);
    } catch (...) {
        listingFailure = std::current_exception();
    }
    if (dialog)
        dialog->deleteLater();
    {
        db::TemporaryQuery q({QStringLiteral("BEGIN") +
                              QStringLiteral("  QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
                              QStringLiteral("  DELETE QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
                              QStringLiteral("END;")});
        // Runs whether the listing failed or not. A failure here propagates out of accountingRoad
        // to Translate's catch.
        q.execSQL();
    }
    if (listingFailure)
        std::rethrow_exception(listingFailure);
}

void TF_Erro::display(const Pending& message)
{
    // A call made while the modal loop is running only queues the message; the outer call shows it
    // once the current message is closed.
    if (m_showing) {
        m_pending.append(message);
        return;
    }
    m_showing = true;
    Pending current = message;
    for (;;) {
        sMensagemTecnica = current.technical;
        Memo1->setPlainText(current.shown);
        Memo1->setFocus();
        // The dialog is centred again on the primary screen's available area before each message.
        // With no screen, it keeps its previous position.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        ui::showModal(this);
        // Queued messages are shown in arrival order. For example, two messages queued during the
        // first give three showings from one call.
        if (m_pending.isEmpty())
            break;
        current = m_pending.takeFirst();
    }
    m_showing = false;
}

QString TF_Erro::technicalDetails() const
{
    // Memo1's lines as a text end with a line break when there is any text.
    const QString memo = Memo1->toPlainText();
    // An example with memo "Erro X" gives "****** Mensagem Exibida ******\nErro X\n\n\n******
    // Mensagem Técnica ******\n" followed by the technical text and a line break. The empty entry
    // adds one of those blank lines.
    const QStringList entries{QStringLiteral("****** Mensagem Exibida ******"),
                              memo.isEmpty() ? QString() : memo + QLatin1Char('\n'), QString(),
                              QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString text;
    for (const QString& entry : entries)
        text += entry + QLatin1Char('\n');
    return text;
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    QGuiApplication::clipboard()->setText(technicalDetails());
}

void TF_Erro::SpeedButton1Click()
{
    // Both OK and Fechar end the modal loop with Accepted, the only result the dialog returns.
    done(QDialog::Accepted);
}
