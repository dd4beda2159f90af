#include "platform/ui/ShowModal.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <deque>

namespace ui {

namespace {

std::deque<std::function<void(QDialog*)>>& queuedActions()
{
    static std::deque<std::function<void(QDialog*)>> actions;
    return actions;
}

} // namespace

int showModal(QDialog* dialog)
{
    auto& actions = queuedActions();
    if (!actions.empty()) {
        auto action = std::move(actions.front());
        actions.pop_front();
        QPointer<QDialog> target(dialog);
        QTimer::singleShot(0, dialog, [target, action = std::move(action)] {
            if (target)
                action(target.data());
        });
    }
    return dialog->exec();
}

void onNextModal(std::function<void(QDialog*)> action)
{
    queuedActions().push_back(std::move(action));
}

int pendingModalActions()
{
    return static_cast<int>(queuedActions().size());
}

void clearModalActions()
{
    queuedActions().clear();
}

} // namespace ui
