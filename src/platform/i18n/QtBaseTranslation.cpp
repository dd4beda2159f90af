#include "platform/i18n/QtBaseTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace i18n {

QtBaseTranslation::QtBaseTranslation(QObject* parent)
    : QObject(parent), m_folder(QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
      m_hostTranslates(toolkitIsTranslated())
{
}

QtBaseTranslation::~QtBaseTranslation()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::removeTranslator(&m_translator);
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
    if (m_hostTranslates || !QCoreApplication::instance())
        return false;
    if (m_installed && number == m_language)
        return true;
    m_language = number;
    // Loading into the installed translator keeps its place among the application's translators
    // and tells the windows that the language changed.
    if (!m_translator.load(fileBaseName(number), m_folder)) {
        if (m_installed)
            QCoreApplication::removeTranslator(&m_translator);
        m_installed = false;
        return false;
    }
    if (!m_installed)
        m_installed = QCoreApplication::installTranslator(&m_translator);
    return m_installed;
}

} // namespace i18n
