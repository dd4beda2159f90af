#include "platform/ui/ShowModal.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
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

// Dialogs that the platform may show with a window of its own: their modal loop is the platform's.
bool mayBeNative(const QDialog* dialog)
{
    return qobject_cast<const QFileDialog*>(dialog) || qobject_cast<const QMessageBox*>(dialog) ||
           qobject_cast<const QColorDialog*>(dialog) || qobject_cast<const QFontDialog*>(dialog);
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
            if (target && target->isVisible())
                action(target.data());
        });
    }
    if (mayBeNative(dialog))
        return dialog->exec();
    // Shown before its modal loop starts, as exec() would show it: a form closed by its own show
    // step has no loop to end, so it returns here instead of leaving a loop that waits forever.
    QPointer<QDialog> guard(dialog);
    const bool wasModal = dialog->testAttribute(Qt::WA_ShowModal);
    dialog->setAttribute(Qt::WA_ShowModal, true);
    dialog->setResult(0);
    dialog->show();
    if (!guard)
        return QDialog::Rejected;
    if (!dialog->isVisible()) {
        dialog->setAttribute(Qt::WA_ShowModal, wasModal);
        return dialog->result();
    }
    const int result = dialog->exec();
    if (guard)
        dialog->setAttribute(Qt::WA_ShowModal, wasModal);
    return result;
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
