#include "platform/ui/ExceptionHandler.h"

#include "platform/ui/Abort.h"
#include "platform/ui/Prompter.h"

namespace ui {

namespace {

ExceptionHandler::Function& handlerSlot()
{
    static ExceptionHandler::Function handler;
    return handler;
}

void showFallback(const QString& first, const QString& second) noexcept
{
    try {
        prompter().message(first + QStringLiteral("\n\n") + second, Prompter::Icon::Error,
                           Prompter::Buttons::Ok);
    } catch (...) {
        // Nothing is left that could show anything; the event loop must still not see it.
    }
}

} // namespace

void ExceptionHandler::install(Function handler)
{
    handlerSlot() = std::move(handler);
}

bool ExceptionHandler::isInstalled()
{
    return static_cast<bool>(handlerSlot());
}

void ExceptionHandler::handle(QObject* sender, const std::exception& error) noexcept
{
    try {
        // A copy, so that a handler which replaces the handler while it runs stays alive.
        const Function handler = handlerSlot();
        if (handler)
            handler(sender, error);
        else
            showDefault(error);
    } catch (const Abort&) {
        // The handler has shown what it wanted to show.
    } catch (const std::exception& second) {
        showFallback(textOf(error), textOf(second));
    } catch (...) {
        showFallback(textOf(error), QStringLiteral("Erro desconhecido."));
    }
}

void ExceptionHandler::showDefault(const std::exception& error)
{
    prompter().message(textOf(error), Prompter::Icon::Error, Prompter::Buttons::Ok);
}

QString ExceptionHandler::textOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace ui
