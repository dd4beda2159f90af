/*
 * Holds the three language names and the active number. setActiveLanguage turns an out-of-range
 * number into 1 and emits languageChanged only on a real change, so setActiveLanguage(7) while 1
 * is active emits nothing.
 */
#include "platform/i18n/LanguageDispatcher.h"

namespace i18n {

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent), m_names{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                               QStringLiteral("English")}
{
}

QString LanguageDispatcher::languageName(int number) const
{
    return number >= 1 && number <= languageCount() ? m_names.at(number - 1) : QString();
}

void LanguageDispatcher::setActiveLanguage(int number)
{
    const int language = number >= 1 && number <= languageCount() ? number : 1;
    if (language == m_active)
        return;
    m_active = language;
    emit languageChanged(m_active);
}

} // namespace i18n
