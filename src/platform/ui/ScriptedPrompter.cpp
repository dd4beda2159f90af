#include "platform/ui/ScriptedPrompter.h"

#include <algorithm>

namespace ui {

ScriptedPrompter::ScriptedPrompter() : previous_(setPrompter(this)) {}

ScriptedPrompter::~ScriptedPrompter()
{
    setPrompter(previous_);
}

void ScriptedPrompter::answer(Button button)
{
    answers_.emplace_back(button);
}

void ScriptedPrompter::answerText(const QString& text)
{
    answers_.emplace_back(text);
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

    Button result = escapeAnswer(buttons);
    if (!answers_.empty() && std::holds_alternative<Button>(answers_.front())) {
        result = std::get<Button>(answers_.front());
        answers_.pop_front();
    } else {
        call.unexpected = true;
    }
    calls_.append(call);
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
    if (answers_.empty()) {
        call.unexpected = true;
    } else if (const auto* text = std::get_if<QString>(&answers_.front())) {
        accepted = true;
        result = *text;
        answers_.pop_front();
    } else if (const Button button = std::get<Button>(answers_.front());
               button == Button::Ok || button == Button::Cancel) {
        accepted = button == Button::Ok;
        result = accepted ? defaultText : QString();
        answers_.pop_front();
    } else {
        call.unexpected = true;
    }
    calls_.append(call);
    if (ok)
        *ok = accepted;
    return result;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Call& call : calls_) {
        if (call.kind == Kind::Message)
            result.append(call.text);
    }
    return result;
}

QStringList ScriptedPrompter::inputTitles() const
{
    QStringList result;
    for (const Call& call : calls_) {
        if (call.kind == Kind::Input)
            result.append(call.title);
    }
    return result;
}

int ScriptedPrompter::unexpectedCount() const
{
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.unexpected; }));
}

void ScriptedPrompter::clear()
{
    answers_.clear();
    calls_.clear();
}

} // namespace ui
