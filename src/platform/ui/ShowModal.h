#pragma once

#include <functional>

class QDialog;

namespace ui {

// The one function through which forms and boxes are shown modally; returns the dialog's result.
int showModal(QDialog* dialog);

// Queues an action for the next dialog shown through showModal: it runs from a zero-delay timer
// once the dialog is on screen, inside its modal loop, so a test can inspect the dialog and close
// it. Actions are used one per showModal call, in the order queued.
//
//     ui::onNextModal([](QDialog* dialog) {
//         auto* box = qobject_cast<QMessageBox*>(dialog);
//         box->button(QMessageBox::Yes)->click();
//     });
//     form.B_ExcluiClick();   // shows the box; the action answers it
//
// Without a queued action a zero-delay timer set before the call works too: find the window with
// QApplication::activeModalWidget() and click its button.
void onNextModal(std::function<void(QDialog*)> action);

// Number of queued actions not used yet; a test asserts 0 to show that every dialog appeared.
int pendingModalActions();
void clearModalActions();

} // namespace ui
