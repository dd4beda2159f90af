/*
 * Records the text of each exception the application-wide handler reports while the object lives,
 * and check() fails when any such text or any of the prompter's texts exist.
 */
#include "Unattended.h"

#include "BenchCommon.h"

#include "platform/ui/ExceptionHandler.h"

namespace bench {

Unattended::Unattended()
{
    ui::ExceptionHandler::install([this](QObject*, const std::exception& error) {
        m_errors.append(ui::ExceptionHandler::textOf(error));
    });
}

Unattended::~Unattended()
{
    // Runs on destruction because the installed handler captures this and appends to m_errors.
    ui::ExceptionHandler::reset();
}

void Unattended::check() const
{
    const QStringList shown = m_prompter.texts() + m_errors;
    if (!shown.isEmpty())
        fail(QStringLiteral("the screens asked for a user: %1").arg(shown.join(QStringLiteral(" | "))));
}

} // namespace bench
