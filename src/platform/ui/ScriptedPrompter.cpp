/*
 * A test prompter that installs itself when constructed and brings back the previous prompter when
 * destroyed, so instances nest. Answers are queued with answer and answerText and are used from
 * the front in order. Each message or input call is recorded, and the record marks a call
 * unexpected when the queue is empty or the front answer is of the wrong kind. texts, inputTitles
 * and unexpectedCount read that record, and clear empties both the answers and the record.
 */
#include "platform/ui/ScriptedPrompter.h"

#include <algorithm>

namespace ui {

ScriptedPrompter::ScriptedPrompter() : m_previous(setPrompter(this)) {}

ScriptedPrompter::~ScriptedPrompter()
{
    setPrompter(m_previous);
}

void ScriptedPrompter::answer(Button button)
{
    m_answers.emplace_back(button);
}

void ScriptedPrompter::answerText(const QString& text)
{
    m_answers.emplace_back(text);
}

Prompter::Button ScriptedPrompter::message(const QString& text, Icon icon, Buttons buttons,
                                           std::optional<Button> defaultButton)
{
    Call call;
    call.kind = Kind::Message;
    call.text = text;
    call.icon = icon;
    call.buttons = buttons;
    call.defaultButton = defaultButton;

    // When no answer fits, the box's escape answer is returned and any queued answer stays for the
    // next call; for example, a YesNo box with a text queued answers No.
    Button result = escapeAnswer(buttons);
    if (!m_answers.empty() && std::holds_alternative<Button>(m_answers.front())) {
        result = std::get<Button>(m_answers.front());
        m_answers.pop_front();
    } else {
        call.unexpected = true;
    }
    m_calls.append(call);
    return result;
}

QString ScriptedPrompter::input(const QString& title, const QString& prompt, const QString& defaultText,
                                bool* ok)
{
    Call call;
    call.kind = Kind::Input;
    call.text = prompt;
    call.title = title;
    call.defaultText = defaultText;
    call.buttons = Buttons::OkCancel;

    bool accepted = false;
    QString result;
    if (m_answers.empty()) {
        call.unexpected = true;
    } else if (const auto* text = std::get_if<QString>(&m_answers.front())) {
        accepted = true;
        result = *text;
        m_answers.pop_front();
    } else if (const Button button = std::get<Button>(m_answers.front());
               button == Button::Ok || button == Button::Cancel) {
        // A queued Ok accepts the default text unchanged, and Cancel gives empty text. A queued
        // Yes or No stays in the queue, and the call is marked unexpected.
        accepted = button == Button::Ok;
        result = accepted ? defaultText : QString();
        m_answers.pop_front();
    } else {
        call.unexpected = true;
    }
    m_calls.append(call);
    // ok is optional; the text is returned either way, and it is empty when the input was not
    // accepted.
    if (ok)
        *ok = accepted;
    return result;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Call& call : m_calls) {
        if (call.kind == Kind::Message)
            result.append(call.text);
    }
    return result;
}

QStringList ScriptedPrompter::inputTitles() const
{
    QStringList result;
    for (const Call& call : m_calls) {
        if (call.kind == Kind::Input)
            result.append(call.title);
    }
    return result;
}

int ScriptedPrompter::unexpectedCount() const
{
    return static_cast<int>(
        std::count_if(m_calls.begin(), m_calls.end(), [](const Call& c) { return c.unexpected; }));
}

void ScriptedPrompter::clear()
{
    m_answers.clear();
    m_calls.clear();
}

} // namespace ui
