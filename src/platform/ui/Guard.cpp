/*
 * Runs one piece of work and returns whether it finished. Abort is swallowed, and every other
 * exception, standard or not, goes to the ExceptionHandler.
 */
#include "platform/ui/Guard.h"

#include "platform/ui/Abort.h"
#include "platform/ui/ExceptionHandler.h"

#include <stdexcept>

namespace ui {

bool runGuarded(QObject* sender, const std::function<void()>& work) noexcept
{
    try {
        work();
        return true;
    } catch (const Abort&) {
    } catch (const std::exception& error) {
        ExceptionHandler::handle(sender, error);
    } catch (...) {
        ExceptionHandler::handle(sender, std::runtime_error("Erro desconhecido."));
    }
    return false;
}

} // namespace ui
