#pragma once

#include "platform/ui/Prompter.h"

namespace ui {

// The real prompter: QMessageBox and QInputDialog, shown through ui::showModal, with the
// application's title as their caption. Message texts are plain text; CR, LF, CR LF and LF CR
// each break the line once.
class DialogPrompter final : public Prompter
{
public:
    Button message(const QString& text, Icon icon = Icon::Information, Buttons buttons = Buttons::Ok,
                   std::optional<Button> defaultButton = std::nullopt) override;
    QString input(const QString& title, const QString& prompt, const QString& defaultText = {},
                  bool* ok = nullptr) override;

    // The caption of message boxes: the one set here, else the application's display name,
    // else "Qorta".
    void setTitle(const QString& title) { m_title = title; }
    QString title() const;

private:
    QString m_title;
};

} // namespace ui
