#pragma once

#include "platform/ui/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <variant>

namespace ui {

// A prompter for tests. It installs itself on construction (and puts the previous one back on
// destruction), records every call and answers from a queue of scripted answers:
//
//     ui::ScriptedPrompter prompter;
//     prompter.answer(ui::Prompter::Button::Yes);   // for the next message box
//     prompter.answerText("10");                     // for the next input box
//     ... run the code under test ...
//     QCOMPARE(prompter.texts(), QStringList{"Deseja excluir registro?"});
//     QCOMPARE(prompter.unexpectedCount(), 0);
//
// A call that finds no fitting answer is answered as if the user had closed the box (the box's
// escape answer; an input box is cancelled) and is recorded as unexpected.
class ScriptedPrompter final : public Prompter
{
public:
    enum class Kind
    {
        Message,
        Input
    };

    struct Call
    {
        Kind kind = Kind::Message;
        QString text;  // message text, or the input box's prompt
        QString title; // input box title (message boxes have the application's title)
        QString defaultText;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        std::optional<Button> defaultButton;
        bool unexpected = false;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    // Queue answers, consumed in order. For an input box, Button::Ok accepts the default text
    // and Button::Cancel cancels it.
    void answer(Button button);
    void answerText(const QString& text);

    Button message(const QString& text, Icon icon = Icon::Information, Buttons buttons = Buttons::Ok,
                   std::optional<Button> defaultButton = std::nullopt) override;
    QString input(const QString& title, const QString& prompt, const QString& defaultText = {},
                  bool* ok = nullptr) override;

    const QList<Call>& calls() const { return m_calls; }
    // The texts of the message boxes shown, in order (input boxes excluded).
    QStringList texts() const;
    // The titles of the input boxes shown, in order.
    QStringList inputTitles() const;
    int unexpectedCount() const;
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }
    // Forgets the recorded calls and the queued answers.
    void clear();

private:
    using Answer = std::variant<Button, QString>;

    std::deque<Answer> m_answers;
    QList<Call> m_calls;
    Prompter* m_previous = nullptr;
};

} // namespace ui
