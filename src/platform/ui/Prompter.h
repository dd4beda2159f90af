#pragma once

#include <QString>

#include <optional>

namespace ui {

// Every message box and input box of the system goes through one process-wide prompter, so
// that tests can install a scripted one and assert the exact texts shown.
class Prompter
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Error,
        Question,
        Confirmation = Question
    };
    enum class Buttons
    {
        Ok,
        OkCancel,
        YesNo,
        YesNoCancel
    };
    enum class Button
    {
        Ok,
        Cancel,
        Yes,
        No
    };

    virtual ~Prompter() = default;

    // Shows text modally and returns the button pressed. Without a default button the first
    // button (Ok or Yes) is the default. Closing the box without a button answers the box's
    // escape answer (Ok, Cancel or No).
    virtual Button message(const QString& text, Icon icon = Icon::Information, Buttons buttons = Buttons::Ok,
                           std::optional<Button> defaultButton = std::nullopt) = 0;

    // A one-line input box. Cancelling gives empty text and *ok = false.
    virtual QString input(const QString& title, const QString& prompt, const QString& defaultText = {},
                          bool* ok = nullptr) = 0;

    // What a box answers when it is closed without pressing a button.
    static Button escapeAnswer(Buttons buttons);
};

// The installed prompter, or the real one that shows dialogs when none is installed.
Prompter& prompter();

// Installs a prompter (not owned); nullptr brings back the real one. Returns the previous one
// (nullptr when the real one was in use).
Prompter* setPrompter(Prompter* prompter);

} // namespace ui
