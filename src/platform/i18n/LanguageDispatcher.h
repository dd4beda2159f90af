#pragma once

#include <QObject>
#include <QStringList>

namespace i18n {

// The user-interface language of the library: languages numbered from 1 ("Portuguese",
// "Spanish", "English"), language 1 active at start. Forms follow it through FormTranslation.
class LanguageDispatcher final : public QObject
{
    Q_OBJECT

public:
    explicit LanguageDispatcher(QObject* parent = nullptr);

    int languageCount() const { return static_cast<int>(m_names.size()); }
    // The name of language number (1-based); empty for a number outside the list.
    QString languageName(int number) const;
    int activeLanguage() const { return m_active; }

    // Makes number the active language; a number outside 1..languageCount() selects language 1.
    // Emits languageChanged when the active language changes.
    void setActiveLanguage(int number);

signals:
    void languageChanged(int number);

private:
    QStringList m_names;
    int m_active = 1;
};

} // namespace i18n
