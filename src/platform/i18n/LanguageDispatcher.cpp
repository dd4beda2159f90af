#include "platform/i18n/LanguageDispatcher.h"

namespace i18n {

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent), names_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                              QStringLiteral("English")}
{
}

QString LanguageDispatcher::languageName(int number) const
{
    return number >= 1 && number <= languageCount() ? names_.at(number - 1) : QString();
}

void LanguageDispatcher::setActiveLanguage(int number)
{
    const int language = number >= 1 && number <= languageCount() ? number : 1;
    if (language == active_)
        return;
    active_ = language;
    emit languageChanged(active_);
}

} // namespace i18n
