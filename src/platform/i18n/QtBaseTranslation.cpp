#include "platform/i18n/QtBaseTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace i18n {

QtBaseTranslation::QtBaseTranslation(QObject* parent)
    : QObject(parent), folder_(QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
      hostTranslates_(toolkitIsTranslated())
{
}

QtBaseTranslation::~QtBaseTranslation()
{
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(&translator_);
}

QString QtBaseTranslation::fileBaseName(int number)
{
    switch (number) {
    case 2:
        return QStringLiteral("qtbase_es");
    case 3:
        return QStringLiteral("qtbase_en");
    default:
        return QStringLiteral("qtbase_pt_BR");
    }
}

bool QtBaseTranslation::toolkitIsTranslated()
{
    // Texts every translation of the toolkit has: the standard buttons and the file dialog.
    static const char* const probes[][2] = {
        {"QPlatformTheme", "&Yes"},
        {"QPlatformTheme", "Cancel"},
        {"QPlatformTheme", "Save"},
        {"QFileDialog", "Look in:"},
    };
    for (const auto& probe : probes) {
        if (QCoreApplication::translate(probe[0], probe[1]) != QLatin1String(probe[1]))
            return true;
    }
    return false;
}

bool QtBaseTranslation::setLanguage(int number)
{
    if (number < 1 || number > 3)
        number = 1;
    if (hostTranslates_ || !QCoreApplication::instance())
        return false;
    if (installed_ && number == language_)
        return true;
    language_ = number;
    // Loading into the installed translator keeps its place among the application's translators
    // and tells the windows that the language changed.
    if (!translator_.load(fileBaseName(number), folder_)) {
        if (installed_)
            QCoreApplication::removeTranslator(&translator_);
        installed_ = false;
        return false;
    }
    if (!installed_)
        installed_ = QCoreApplication::installTranslator(&translator_);
    return installed_;
}

} // namespace i18n
