#pragma once

#include <QString>

#include <exception>
#include <functional>

class QObject;

namespace ui {

// The application-wide exception handler: every exception that escapes an event handler (other
// than ui::Abort) ends up here. Until the library installs its own (the error dialog's Translate),
// the exception's text is shown in an error message box through the prompter.
class ExceptionHandler final
{
public:
    using Function = std::function<void(QObject* sender, const std::exception& error)>;

    ExceptionHandler() = delete;

    // Replaces the process-wide handler; an empty function restores the default one.
    static void install(Function handler);
    static void reset() { install({}); }
    static bool isInstalled();

    // Hands one exception to the handler. Never throws: a handler that fails itself is answered
    // with a plain error message box that carries both texts, so the first error is never lost.
    static void handle(QObject* sender, const std::exception& error) noexcept;

    // The default handler: the exception's text in an error message box.
    static void showDefault(const std::exception& error);

    // The readable text of an exception (what() read as UTF-8).
    static QString textOf(const std::exception& error);
};

} // namespace ui
