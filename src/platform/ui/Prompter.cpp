/*
 * Keeps the process-wide prompter in a function-local pointer, and falls back to a DialogPrompter
 * built on first use when no prompter is installed.
 */
#include "platform/ui/Prompter.h"

#include "platform/ui/DialogPrompter.h"

namespace ui {

namespace {

Prompter*& installed()
{
    static Prompter* current = nullptr;
    return current;
}

} // namespace

Prompter::Button Prompter::escapeAnswer(Buttons buttons)
{
    // Ok-only boxes answer Ok, YesNo boxes answer No, and boxes with a Cancel button answer
    // Cancel.
    switch (buttons) {
    case Buttons::Ok:
        return Button::Ok;
    case Buttons::YesNo:
        return Button::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        break;
    }
    return Button::Cancel;
}

Prompter& prompter()
{
    if (Prompter* current = installed())
        return *current;
    static DialogPrompter real;
    return real;
}

Prompter* setPrompter(Prompter* prompter)
{
    Prompter* previous = installed();
    installed() = prompter;
    return previous;
}

} // namespace ui
