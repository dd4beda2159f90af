/*
 * Drives ui::DialogPrompter's real Qt dialogs without a user. ui::onNextModal queues a callback
 * that receives the next modal dialog, inspects it and clicks or types an answer, so each prompt
 * call returns. The tests check how prompter icons and button sets map to QMessageBox icons and
 * standard buttons, that text is shown as plain text with line breaks normalised, the default and
 * Escape answers, the input dialog and the title. cleanup asserts that every queued action was
 * used, so a test whose dialog never opened fails instead of leaving its action to answer the next
 * test's box.
 */
#include "platform/ui/DialogPrompter.h"
#include "platform/ui/ShowModal.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using Button = ui::Prompter::Button;
using Buttons = ui::Prompter::Buttons;
using Icon = ui::Prompter::Icon;

class tst_DialogPrompter final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void messageBoxShowsTextIconAndButtons_data();
    void messageBoxShowsTextIconAndButtons();
    void zeroDelayTimerCanAnswerTheActiveModalBox();
    void textIsPlainWithLineBreaks_data();
    void textIsPlainWithLineBreaks();
    void defaultButtonIsFirstUnlessGiven_data();
    void defaultButtonIsFirstUnlessGiven();
    void escapeGivesTheEscapeAnswer();
    void inputReturnsTypedText();
    void inputCancelGivesEmpty();
    void titleIsTheApplicationsUnlessSet();
};

void tst_DialogPrompter::initTestCase()
{
    // The prompter falls back to this display name for its title, and several tests compare
    // against it.
    QApplication::setApplicationDisplayName(QStringLiteral("Qorta ERP"));
}

void tst_DialogPrompter::cleanup()
{
    // A non-zero count means a queued action found no dialog; clearing afterwards keeps it from
    // answering a later test's box.
    QCOMPARE(ui::pendingModalActions(), 0);
    ui::clearModalActions();
}

void tst_DialogPrompter::messageBoxShowsTextIconAndButtons_data()
{
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<QMessageBox::Icon>("boxIcon");
    QTest::addColumn<QMessageBox::StandardButtons>("boxButtons");
    QTest::addColumn<Button>("expected");
    // Each row gives the prompter icon and button set, the QMessageBox button the callback
    // presses, the icon and buttons the box must show, and the answer expected. Both Confirmation
    // and Question must show QMessageBox::Question.
    QTest::newRow("error, Ok") << Icon::Error << Buttons::Ok << int(QMessageBox::Ok) << QMessageBox::Critical
                               << QMessageBox::StandardButtons(QMessageBox::Ok) << Button::Ok;
    QTest::newRow("warning, Ok") << Icon::Warning << Buttons::Ok << int(QMessageBox::Ok)
                                 << QMessageBox::Warning << QMessageBox::StandardButtons(QMessageBox::Ok)
                                 << Button::Ok;
    QTest::newRow("confirmation, Yes/No -> No")
        << Icon::Confirmation << Buttons::YesNo << int(QMessageBox::No) << QMessageBox::Question
        << (QMessageBox::Yes | QMessageBox::No) << Button::No;
    QTest::newRow("question, Yes/No/Cancel -> Cancel")
        << Icon::Question << Buttons::YesNoCancel << int(QMessageBox::Cancel) << QMessageBox::Question
        << (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << Button::Cancel;
    QTest::newRow("information, Ok/Cancel -> Ok")
        << Icon::Information << Buttons::OkCancel << int(QMessageBox::Ok) << QMessageBox::Information
        << (QMessageBox::Ok | QMessageBox::Cancel) << Button::Ok;
}

void tst_DialogPrompter::messageBoxShowsTextIconAndButtons()
{
    QFETCH(Icon, icon);
    QFETCH(Buttons, buttons);
    QFETCH(int, press);
    QFETCH(QMessageBox::Icon, boxIcon);
    QFETCH(QMessageBox::StandardButtons, boxButtons);
    QFETCH(Button, expected);

    QString seenText;
    QString seenTitle;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons seenButtons;
    // The callback runs while the box is modal and records what it sees into locals captured by
    // reference. QVERIFY inside it only returns from the lambda, so the real checks come after
    // message returns.
    ui::onNextModal([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        seenText = box->text();
        seenTitle = box->windowTitle();
        seenIcon = box->icon();
        seenButtons = box->standardButtons();
        // The int column is turned back into a standard button; clicking it closes the box and
        // makes message return the mapped Button.
        box->button(QMessageBox::StandardButton(press))->click();
    });

    ui::DialogPrompter prompter;
    const Button answer =
        prompter.message(QStringLiteral("Data/hora do servidor é muito diferente."), icon, buttons);

    QCOMPARE(answer, expected);
    QCOMPARE(seenText, QStringLiteral("Data/hora do servidor é muito diferente."));
    // No title was set on the prompter, so the box carries the application display name.
    QCOMPARE(seenTitle, QStringLiteral("Qorta ERP"));
    QCOMPARE(seenIcon, boxIcon);
    QCOMPARE(seenButtons, boxButtons);
}

void tst_DialogPrompter::zeroDelayTimerCanAnswerTheActiveModalBox()
{
    bool found = false;
    // The zero-delay timer fires only once the prompter's modal loop is running, so the active
    // modal widget is the box. This shows a box can be answered without onNextModal; found proves
    // the timer really saw one.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        found = box != nullptr;
        if (box)
            box->button(QMessageBox::Yes)->click();
    });
    ui::DialogPrompter prompter;
    QCOMPARE(prompter.message(QStringLiteral("Deseja excluir registro?"), Icon::Confirmation, Buttons::YesNo),
             Button::Yes);
    QVERIFY(found);
}

void tst_DialogPrompter::textIsPlainWithLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // A lone CR, an LF CR pair and a CR LF pair must each become one LF, and angle-bracket text
    // must show as typed.
    QTest::newRow("CR") << "Erro no filtro!\rVerifique."
                        << "Erro no filtro!\nVerifique.";
    QTest::newRow("LF CR") << "Data Inválida!\n\rEstilo válido : DD/MM/AAAA"
                           << "Data Inválida!\nEstilo válido : DD/MM/AAAA";
    QTest::newRow("CR LF") << "a\r\nb"
                           << "a\nb";
    QTest::newRow("markup-like text") << "Empresa: <Todas>"
                                      << "Empresa: <Todas>";
}

void tst_DialogPrompter::textIsPlainWithLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QString seen;
    Qt::TextFormat format = Qt::AutoText;
    ui::onNextModal([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        seen = box->text();
        format = box->textFormat();
        box->accept();
    });
    ui::DialogPrompter prompter;
    prompter.message(text, Icon::Error);
    QCOMPARE(seen, shown);
    // Plain text format is what keeps angle-bracket text from being read as markup.
    QCOMPARE(format, Qt::PlainText);
}

void tst_DialogPrompter::defaultButtonIsFirstUnlessGiven_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<std::optional<Button>>("given");
    QTest::addColumn<Button>("expected");
    // With no default given, the first button of the set is the default: Yes for YesNo, Ok for
    // OkCancel. A given No overrides it on YesNoCancel.
    QTest::newRow("Yes/No") << Buttons::YesNo << std::optional<Button>() << Button::Yes;
    QTest::newRow("Ok/Cancel") << Buttons::OkCancel << std::optional<Button>() << Button::Ok;
    QTest::newRow("given No") << Buttons::YesNoCancel << std::optional<Button>(Button::No) << Button::No;
}

void tst_DialogPrompter::defaultButtonIsFirstUnlessGiven()
{
    QFETCH(Buttons, buttons);
    QFETCH(std::optional<Button>, given);
    QFETCH(Button, expected);
    // Enter presses the default button.
    ui::onNextModal([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    ui::DialogPrompter prompter;
    QCOMPARE(prompter.message(QStringLiteral("?"), Icon::Question, buttons, given), expected);
}

void tst_DialogPrompter::escapeGivesTheEscapeAnswer()
{
    ui::onNextModal([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    ui::DialogPrompter prompter;
    // Escape on a Yes/No box answers No, since the box has no Cancel button.
    QCOMPARE(prompter.message(QStringLiteral("?"), Icon::Question, Buttons::YesNo), Button::No);
}

void tst_DialogPrompter::inputReturnsTypedText()
{
    QString seenTitle;
    QString seenLabel;
    QString seenDefault;
    ui::onNextModal([&](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        QVERIFY(input);
        seenTitle = input->windowTitle();
        seenLabel = input->labelText();
        seenDefault = input->textValue();
        input->setTextValue(QStringLiteral("ABC"));
        input->accept();
    });
    ui::DialogPrompter prompter;
    bool ok = false;
    // The first argument becomes the window title, the second (empty here) the label and the third
    // the starting text. ok starts false, so only the call can make it true.
    const QString text = prompter.input(QStringLiteral("Valor igual a"), QString(), QStringLiteral("x"), &ok);
    QCOMPARE(text, QStringLiteral("ABC"));
    QVERIFY(ok);
    QCOMPARE(seenTitle, QStringLiteral("Valor igual a"));
    QCOMPARE(seenLabel, QString());
    QCOMPARE(seenDefault, QStringLiteral("x"));
}

void tst_DialogPrompter::inputCancelGivesEmpty()
{
    ui::onNextModal([](QDialog* dialog) {
        qobject_cast<QInputDialog*>(dialog)->setTextValue(QStringLiteral("typed"));
        // Rejecting drops the typed text: input must return an empty string and clear ok, which
        // starts true so the change shows.
        dialog->reject();
    });
    ui::DialogPrompter prompter;
    bool ok = true;
    QCOMPARE(prompter.input(QStringLiteral("Contendo"), QString(), QString(), &ok), QString());
    QVERIFY(!ok);
}

void tst_DialogPrompter::titleIsTheApplicationsUnlessSet()
{
    ui::DialogPrompter prompter;
    // The title follows the application display name until setTitle replaces it.
    QCOMPARE(prompter.title(), QStringLiteral("Qorta ERP"));
    prompter.setTitle(QStringLiteral("Transferência"));
    QCOMPARE(prompter.title(), QStringLiteral("Transferência"));
}

QTEST_MAIN(tst_DialogPrompter)
#include "tst_DialogPrompter.moc"
