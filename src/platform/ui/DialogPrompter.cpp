/*
 * Implements Prompter with Qt's standard dialogs. message maps the Prompter icon, button set and
 * default button onto a QMessageBox, shows it through showModal and maps the clicked button back.
 * input runs a text QInputDialog the same way. Both dialogs are parented to the active modal
 * widget when there is one, else to the active window, so they stack above any dialog already
 * open.
 */
#include "platform/ui/DialogPrompter.h"

#include "platform/ui/ShowModal.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace ui {

namespace {

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::None:
        return QMessageBox::NoIcon;
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Error:
        return QMessageBox::Critical;
    case Prompter::Icon::Question:
        break;
    }
    // Question is also what a value outside the enum gives.
    return QMessageBox::Question;
}

QMessageBox::StandardButtons boxButtons(Prompter::Buttons buttons)
{
    switch (buttons) {
    case Prompter::Buttons::Ok:
        return QMessageBox::Ok;
    case Prompter::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompter::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Prompter::Buttons::YesNoCancel:
        break;
    }
    // Yes, No and Cancel are also what a value outside the enum gives.
    return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
}

QMessageBox::StandardButton boxButton(Prompter::Button button)
{
    switch (button) {
    case Prompter::Button::Ok:
        return QMessageBox::Ok;
    case Prompter::Button::Cancel:
        return QMessageBox::Cancel;
    case Prompter::Button::Yes:
        return QMessageBox::Yes;
    case Prompter::Button::No:
        break;
    }
    // No is also what a value outside the enum gives.
    return QMessageBox::No;
}

// The first button of the set, as the message dialogs of the original platform default to it.
Prompter::Button firstButton(Prompter::Buttons buttons)
{
    // Example: YesNo and YesNoCancel default to Yes.
    return buttons == Prompter::Buttons::Ok || buttons == Prompter::Buttons::OkCancel ? Prompter::Button::Ok
                                                                                      : Prompter::Button::Yes;
}

// The system's texts break lines with CR, LF, CR LF or LF CR; the box shows each as one break.
QString displayText(QString text)
{
    // The pairs are replaced before single CRs, so each pair becomes one break rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

Prompter::Button DialogPrompter::message(const QString& text, Icon icon, Buttons buttons,
                                         std::optional<Button> defaultButton)
{
    QMessageBox box(boxIcon(icon), title(), displayText(text), boxButtons(buttons), dialogParent());
    // Texts such as "<Todas>" are not markup.
    box.setTextFormat(Qt::PlainText);
    // An explicit default button wins; otherwise the first button of the set.
    box.setDefaultButton(boxButton(defaultButton.value_or(firstButton(buttons))));
    switch (showModal(&box)) {
    case QMessageBox::Ok:
        return Button::Ok;
    case QMessageBox::Cancel:
        return Button::Cancel;
    case QMessageBox::Yes:
        return Button::Yes;
    case QMessageBox::No:
        return Button::No;
    default:
        // Any other result is turned into an answer by escapeAnswer for this button set.
        return escapeAnswer(buttons);
    }
}

QString DialogPrompter::input(const QString& title, const QString& prompt, const QString& defaultText,
                              bool* ok)
{
    QInputDialog dialog(dialogParent());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    const bool accepted = showModal(&dialog) == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    // A cancel returns an empty string; ok, when given, tells it apart from an accepted empty
    // text.
    return accepted ? dialog.textValue() : QString();
}

QString DialogPrompter::title() const
{
    if (!m_title.isEmpty())
        return m_title;
    const QString name = QGuiApplication::applicationDisplayName();
    // Falls back to a fixed name when the application has no display name.
    return name.isEmpty() ? QStringLiteral("Qorta") : name;
}

} // namespace ui
