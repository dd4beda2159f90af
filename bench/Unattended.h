#pragma once

#include "platform/ui/ScriptedPrompter.h"

#include <QStringList>

namespace bench {

// While it lives, no message box and no error dialog waits for a user: a message the screens
// show and an error that reaches the application-wide handler are recorded instead, and check()
// fails the scenario with them. A measured run that needed a user would measure nothing.
class Unattended final
{
public:
    Unattended();
    ~Unattended();
    Unattended(const Unattended&) = delete;
    Unattended& operator=(const Unattended&) = delete;

    // Throws, naming what was shown, when a message or an error came up.
    void check() const;

private:
    ui::ScriptedPrompter m_prompter;
    QStringList m_errors;
};

} // namespace bench
