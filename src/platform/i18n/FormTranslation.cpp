/*
 * Keeps captions for each object name and language and puts them on a form's children. add stores
 * an entry, records its first-insertion order in m_order, and applies it at once. apply walks
 * m_order again on each languageChanged from the dispatcher. The form and dispatcher are held
 * through QPointer, so either one reads as null once destroyed.
 */
#include "platform/i18n/FormTranslation.h"

#include "platform/i18n/LanguageDispatcher.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace i18n {

// Parented to the form, so it is destroyed together with it.
FormTranslation::FormTranslation(QWidget* form, LanguageDispatcher* dispatcher) : QObject(form), m_form(form)
{
    setDispatcher(dispatcher);
}

void FormTranslation::setDispatcher(LanguageDispatcher* dispatcher)
{
    // The old dispatcher's connection is dropped first, so a replaced dispatcher no longer drives
    // the captions.
    QObject::disconnect(m_connection);
    m_dispatcher = dispatcher;
    if (dispatcher)
        m_connection =
            connect(dispatcher, &LanguageDispatcher::languageChanged, this, &FormTranslation::apply);
    // Applied at once, so the captions match the new dispatcher's language, or language 1 without
    // one.
    apply();
}

int FormTranslation::language() const
{
    return m_dispatcher ? m_dispatcher->activeLanguage() : 1;
}

void FormTranslation::add(const QString& objectName, const QStringList& captions)
{
    // Adding a name again replaces its captions but keeps its place in the order.
    if (!m_table.contains(objectName))
        m_order.append(objectName);
    m_table.insert(objectName, captions);
    applyEntry(objectName, caption(objectName, language()));
}

QString FormTranslation::caption(const QString& objectName, int number) const
{
    const auto entry = m_table.constFind(objectName);
    if (entry == m_table.constEnd() || entry->isEmpty())
        return {};
    // value() yields empty for an index out of range. So language 3 with only two captions falls
    // back to the first.
    const QString translated = entry->value(number - 1);
    return translated.isEmpty() ? entry->first() : translated;
}

void FormTranslation::apply()
{
    const int number = language();
    for (const QString& name : std::as_const(m_order))
        applyEntry(name, caption(name, number));
}

void FormTranslation::applyEntry(const QString& objectName, const QString& text)
{
    // An empty caption leaves the objects as they are.
    if (!m_form || text.isEmpty())
        return;
    // findChildren searches recursively, so every object of that name gets the text. The type
    // tried first that matches decides which setter is used.
    for (QObject* object : m_form->findChildren<QObject*>(objectName)) {
        if (auto* action = qobject_cast<QAction*>(object))
            action->setText(text);
        else if (auto* menu = qobject_cast<QMenu*>(object))
            menu->setTitle(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(object))
            button->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(object))
            group->setTitle(text);
        else if (auto* label = qobject_cast<QLabel*>(object))
            label->setText(text);
    }
}

} // namespace i18n
