/*
 * Checks ScriptedPrompter, a ui::Prompter that installs itself as ui::prompter() while alive and
 * puts back the one before it when destroyed, so nested ones stack. Answers queued with answer and
 * answerText are taken in order by the calls that fit them, and each call is recorded with its
 * kind, texts, icon, buttons and default. A call with no fitting answer gets the escape answer of
 * its buttons, or an empty cancelled input, and counts as unexpected. A queued answer that does
 * not fit stays for the next call.
 */
#include "platform/ui/ScriptedPrompter.h"

#include <QTest>

using Button = ui::Prompter::Button;
using Buttons = ui::Prompter::Buttons;
using Icon = ui::Prompter::Icon;

class tst_ScriptedPrompter final : public QObject
{
    Q_OBJECT

private slots:
    void installsItselfAndRestoresPrevious();
    void answersInOrderAndRecordsEveryCall();
    void inputAnswers_data();
    void inputAnswers();
    void unexpectedCallsGetEscapeAnswer_data();
    void unexpectedCallsGetEscapeAnswer();
    void mismatchedAnswerIsKeptForTheNextCall();
    void clearForgetsCallsAndAnswers();
};

void tst_ScriptedPrompter::installsItselfAndRestoresPrevious()
{
    // The prompter current before any scripted one, which must be current again after both are
    // gone.
    ui::Prompter* real = &ui::prompter();
    {
        ui::ScriptedPrompter outer;
        QCOMPARE(&ui::prompter(), &outer);
        {
            ui::ScriptedPrompter inner;
            QCOMPARE(&ui::prompter(), &inner);
        }
        QCOMPARE(&ui::prompter(), &outer);
    }
    QCOMPARE(&ui::prompter(), real);
}

void tst_ScriptedPrompter::answersInOrderAndRecordsEveryCall()
{
    ui::ScriptedPrompter prompter;
    // A button answer serves the next message and a text answer serves the next input, each in
    // queue order.
    prompter.answer(Button::Yes);
    prompter.answerText(QStringLiteral("10"));
    prompter.answer(Button::Cancel);

    QCOMPARE(ui::prompter().message(QStringLiteral("Deseja excluir registro?"), Icon::Confirmation,
                                    Buttons::YesNo),
             Button::Yes);
    bool ok = false;
    QCOMPARE(ui::prompter().input(QStringLiteral("Valor igual a"), QString(), QString(), &ok),
             QStringLiteral("10"));
    QVERIFY(ok);
    QCOMPARE(ui::prompter().message(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                    Icon::Question, Buttons::YesNoCancel, Button::No),
             Button::Cancel);

    QCOMPARE(prompter.calls().size(), 3);
    // texts lists only message texts, and inputTitles lists only input titles.
    QCOMPARE(prompter.texts(), (QStringList{QStringLiteral("Deseja excluir registro?"),
                                            QStringLiteral("Dados alterados. Deseja gravar o registro?")}));
    QCOMPARE(prompter.inputTitles(), QStringList{QStringLiteral("Valor igual a")});
    const auto& first = prompter.calls().at(0);
    QCOMPARE(first.kind, ui::ScriptedPrompter::Kind::Message);
    // The test expects a call made with Icon::Confirmation to be recorded with Icon::Question.
    QCOMPARE(first.icon, Icon::Question);
    QCOMPARE(first.buttons, Buttons::YesNo);
    // No default button given leaves the optional empty; the third call records No.
    QVERIFY(!first.defaultButton.has_value());
    QCOMPARE(prompter.calls().at(1).kind, ui::ScriptedPrompter::Kind::Input);
    QCOMPARE(prompter.calls().at(2).defaultButton, std::optional<Button>(Button::No));
    // All three answers fitted, so none is unexpected and none is left queued.
    QCOMPARE(prompter.unexpectedCount(), 0);
    QCOMPARE(prompter.pendingAnswers(), 0);
}

void tst_ScriptedPrompter::inputAnswers_data()
{
    QTest::addColumn<int>("answer"); // 0 text, 1 Ok, 2 Cancel
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("expectedOk");
    QTest::newRow("typed text") << 0 << QStringLiteral("O'Brien") << true;
    // An Ok answer returns the input's default text with ok true; Cancel returns a null string
    // with ok false.
    QTest::newRow("Ok keeps the default") << 1 << QStringLiteral("padrão") << true;
    QTest::newRow("Cancel gives empty") << 2 << QString() << false;
}

void tst_ScriptedPrompter::inputAnswers()
{
    QFETCH(int, answer);
    QFETCH(QString, expected);
    QFETCH(bool, expectedOk);
    ui::ScriptedPrompter prompter;
    if (answer == 0)
        prompter.answerText(QStringLiteral("O'Brien"));
    else
        prompter.answer(answer == 1 ? Button::Ok : Button::Cancel);

    // ok starts at the opposite value, so the test proves that input writes it.
    bool ok = !expectedOk;
    const QString text = prompter.input(QStringLiteral("Contendo"), QString(), QStringLiteral("padrão"), &ok);

    QCOMPARE(text, expected);
    QCOMPARE(ok, expectedOk);
    QCOMPARE(prompter.calls().first().defaultText, QStringLiteral("padrão"));
    QCOMPARE(prompter.unexpectedCount(), 0);
}

void tst_ScriptedPrompter::unexpectedCallsGetEscapeAnswer_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Button>("expected");
    // The escape answer is Cancel when the set has it, otherwise No, and Ok for an Ok-only box.
    QTest::newRow("Ok") << Buttons::Ok << Button::Ok;
    QTest::newRow("OkCancel") << Buttons::OkCancel << Button::Cancel;
    QTest::newRow("YesNo") << Buttons::YesNo << Button::No;
    QTest::newRow("YesNoCancel") << Buttons::YesNoCancel << Button::Cancel;
}

void tst_ScriptedPrompter::unexpectedCallsGetEscapeAnswer()
{
    QFETCH(Buttons, buttons);
    QFETCH(Button, expected);
    ui::ScriptedPrompter prompter;
    QCOMPARE(prompter.message(QStringLiteral("?"), Icon::Question, buttons), expected);
    bool ok = true;
    // With no answers an input returns empty and sets ok to false; both calls count as unexpected.
    QVERIFY(prompter.input(QStringLiteral("t"), QString(), QStringLiteral("d"), &ok).isEmpty());
    QVERIFY(!ok);
    QCOMPARE(prompter.unexpectedCount(), 2);
}

void tst_ScriptedPrompter::mismatchedAnswerIsKeptForTheNextCall()
{
    ui::ScriptedPrompter prompter;
    prompter.answerText(QStringLiteral("5"));

    // The queued text answer does not fit a message, so the message gets its escape answer Ok and
    // is marked unexpected, and "5" stays queued for the input.
    QCOMPARE(prompter.message(QStringLiteral("Atenção"), Icon::Warning), Button::Ok);
    QCOMPARE(prompter.input(QStringLiteral("Valor"), QString()), QStringLiteral("5"));

    QCOMPARE(prompter.unexpectedCount(), 1);
    QVERIFY(prompter.calls().at(0).unexpected);
    QVERIFY(!prompter.calls().at(1).unexpected);
}

void tst_ScriptedPrompter::clearForgetsCallsAndAnswers()
{
    ui::ScriptedPrompter prompter;
    prompter.answer(Button::Yes);
    // The message takes Yes and No stays queued; clear drops both the call record and the pending
    // answer.
    prompter.message(QStringLiteral("a"));
    prompter.answer(Button::No);
    prompter.clear();
    QVERIFY(prompter.calls().isEmpty());
    QCOMPARE(prompter.pendingAnswers(), 0);
}

QTEST_MAIN(tst_ScriptedPrompter)
#include "tst_ScriptedPrompter.moc"
