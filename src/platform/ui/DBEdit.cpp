#include "platform/ui/DBEdit.h"

#include "platform/db/Field.h"
#include "platform/ui/Colors.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/Guard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScopedValueRollback>

namespace ui {

namespace {

// Keys that change the text of a line edit.
bool changesText(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    for (QKeySequence::StandardKey key :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine}) {
        if (event->matches(key))
            return true;
    }
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
}

} // namespace

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldLink(this))
{
    setColor(colors::window());
    connect(m_link, &FieldLink::fieldDataChanged, this, &DBEdit::refresh);
    connect(m_link, &FieldLink::updateRecord, this, [this] { runGuarded(this, [this] { updateRecord(); }); });
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
}

DBEdit::~DBEdit() = default;

void DBEdit::setDataSource(db::DataSource* source)
{
    m_link->setDataSource(source);
}

db::DataSource* DBEdit::dataSource() const
{
    return m_link->dataSource();
}

void DBEdit::setDataField(const QString& fieldName)
{
    m_link->setFieldName(fieldName);
}

QString DBEdit::dataField() const
{
    return m_link->fieldName();
}

db::Field* DBEdit::field() const
{
    return m_link->field();
}

void DBEdit::setUpperCase(bool upperCase)
{
    m_upperCase = upperCase;
    refresh();
}

void DBEdit::setColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, color);
    setPalette(palette);
}

QColor DBEdit::color() const
{
    return palette().color(QPalette::Base);
}

void DBEdit::setLocked(bool locked)
{
    setReadOnly(locked);
    setColor(locked ? colors::buttonFace() : colors::window());
}

QString DBEdit::fieldText(const db::Field& field, bool focused) const
{
    return focused ? field.asString() : field.displayText();
}

void DBEdit::writeFieldText(db::Field& field, const QString& text)
{
    field.setAsString(text);
}

void DBEdit::refresh()
{
    if (m_writing)
        return;
    const db::Field* f = field();
    QString text = f ? fieldText(*f, hasFocus()) : QString();
    if (m_upperCase)
        text = text.toUpper();
    // Setting the same text again would move the cursor away from where the user is typing.
    if (text != this->text())
        setText(text);
    setModified(false);
}

void DBEdit::reset()
{
    refresh();
}

void DBEdit::updateRecord()
{
    db::Field* f = field();
    if (!isModified() || !f)
        return;
    if (!m_link->isEditing())
        m_link->edit();
    {
        const QScopedValueRollback<bool> writing(m_writing, true);
        writeFieldText(*f, text());
    }
    setModified(false);
}

bool DBEdit::beginEdit()
{
    if (isReadOnly() || !m_link->canModify())
        return false;
    if (m_link->isEditing())
        return true;
    bool editing = false;
    runGuarded(this, [&] { editing = m_link->edit(); });
    return editing;
}

void DBEdit::onTextEdited(const QString& text)
{
    // Text changed other than by a key (the context menu's paste): same rules as typing.
    if (!m_link->isEditing()) {
        if (!beginEdit()) {
            refresh();
            return;
        }
    }
    if ((m_upperCase && text != text.toUpper()) || this->text() != text) {
        const int cursor = cursorPosition();
        setText(m_upperCase ? text.toUpper() : text);
        setCursorPosition(cursor);
    }
    setModified(true);
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    // Alt with a character is a command (a caption's mnemonic, a menu key). One that no command
    // of the window took types nothing: an Alt+O meant for a lookup that has already closed must
    // not put an "o" into the code. AltGr arrives without Alt, or as Ctrl+Alt.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && !event->text().isEmpty() &&
        event->text().at(0).isPrint()) {
        event->ignore();
        return;
    }
    if (!changesText(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!beginEdit()) {
        event->accept();
        return;
    }
    if (m_upperCase && event->text() != event->text().toUpper()) {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), event->text().toUpper(),
                        event->isAutoRepeat(), event->count());
        QLineEdit::keyPressEvent(&upper);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!isModified())
        refresh();
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Menus and other windows borrow the focus without leaving the edit.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (!runGuarded(this, [this] { updateRecord(); })) {
        selectAll();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!isModified())
        refresh();
    if (m_onExit) {
        const ExitHandler handler = m_onExit;
        runGuarded(this, [&] { handler(this); });
    }
}

} // namespace ui
