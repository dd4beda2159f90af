#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace i18n {

class LanguageDispatcher;

// The translation table of one form: for each object name the caption in each language
// (index 0 = language 1). When the dispatcher's language changes, and when an entry is added,
// the captions are applied to the form's objects of that name: QAction and QAbstractButton
// (text), QMenu and QGroupBox (title), QLabel (text). A caption missing or empty for a language
// falls back to the caption of language 1.
class FormTranslation final : public QObject
{
    Q_OBJECT

public:
    explicit FormTranslation(QWidget* form, LanguageDispatcher* dispatcher = nullptr);

    void setDispatcher(LanguageDispatcher* dispatcher);
    LanguageDispatcher* dispatcher() const { return m_dispatcher; }

    void add(const QString& objectName, const QStringList& captions);
    // The caption of objectName in language number; empty when the name is not in the table.
    QString caption(const QString& objectName, int number) const;

    // The active language: the dispatcher's, or 1 without a dispatcher.
    int language() const;
    // Applies every entry for the active language (for objects created after the entries).
    void apply();

private:
    void applyEntry(const QString& objectName, const QString& text);

    QPointer<QWidget> m_form;
    QPointer<LanguageDispatcher> m_dispatcher;
    QMetaObject::Connection m_connection;
    QHash<QString, QStringList> m_table;
    QStringList m_order;
};

} // namespace i18n
