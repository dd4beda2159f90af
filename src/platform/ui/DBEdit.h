#pragma once

#include <QLineEdit>

#include <functional>

namespace db {
class DataSource;
class Field;
} // namespace db

namespace ui {

class FieldLink;

// A one-line edit bound to a field of a data source.
//
// It shows the field's display text (its plain text while it has the focus). Typing puts a
// browsing query into Edit state first; a key is refused when the query cannot be edited or the
// field is read-only. The typed text is written into the field when the edit loses the focus,
// when the query is about to post, and on demand (updateRecord). A value the field cannot take
// keeps the focus in the edit and goes to the exception handler.
//
// The exit handler runs, guarded, each time the focus leaves the edit for another control of
// the same window (after the text was written). A save that must run it for the focused edit
// detaches it, takes the focus away (which writes the text), runs it once and attaches it again;
// calling updateRecord() first lets a value the field cannot take stop the save:
//
//     auto handler = edit->detachOnExit();
//     edit->updateRecord();
//     edit->clearFocus();
//     if (handler) handler(edit);
//     edit->setOnExit(handler);
class DBEdit : public QLineEdit
{
    Q_OBJECT

public:
    using ExitHandler = std::function<void(DBEdit*)>;

    explicit DBEdit(QWidget* parent = nullptr);
    ~DBEdit() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    QString dataField() const;
    // The bound field while its query is open, else nullptr.
    db::Field* field() const;

    // Letters typed or pasted are turned into capitals (the field receives them so).
    void setUpperCase(bool upperCase);
    bool upperCase() const { return m_upperCase; }

    // Background colour of the edit.
    void setColor(const QColor& color);
    QColor color() const;
    // Read-only on a button-face background, or editable on a white one.
    void setLocked(bool locked);

    void setOnExit(ExitHandler handler) { m_onExit = std::move(handler); }
    // Removes the exit handler and returns it.
    ExitHandler detachOnExit() { return std::exchange(m_onExit, ExitHandler()); }
    bool hasOnExit() const { return static_cast<bool>(m_onExit); }

    // Writes the typed text into the field now (nothing when nothing was typed). Throws when the
    // field cannot take the text.
    void updateRecord();
    // Shows the field's value again, dropping typed text.
    void reset();

protected:
    // The text shown for the field; focused: while the user edits it.
    virtual QString fieldText(const db::Field& field, bool focused) const;
    // Writes the typed text into the field; throws when the text is not a valid value.
    virtual void writeFieldText(db::Field& field, const QString& text);

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    bool beginEdit();
    void onTextEdited(const QString& text);

    FieldLink* m_link;
    bool m_upperCase = false;
    bool m_writing = false;
    ExitHandler m_onExit;
};

} // namespace ui
