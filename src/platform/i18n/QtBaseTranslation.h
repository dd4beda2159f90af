#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>

namespace i18n {

// The toolkit's own translation of its standard buttons and dialogs (message box buttons, the
// file and print dialogs, the input box), read from Qt's translations folder (qtbase_pt_BR.qm,
// qtbase_es.qm, qtbase_en.qm), in the library's language: 1 Portuguese (Brazil), 2 Spanish,
// 3 English.
//
// A translator acts on the whole application, the host's windows included. So a host that has
// installed a translation of the toolkit before the library loads keeps it: then this one is
// never installed. The translation is removed when the object is destroyed.
class QtBaseTranslation final : public QObject
{
    Q_OBJECT

public:
    // Looks at the application's translators now: whether the host translates the toolkit.
    explicit QtBaseTranslation(QObject* parent = nullptr);
    ~QtBaseTranslation() override;

    // Loads and installs the translation of language number (1, 2, 3; any other number is 1).
    // Returns whether a translation of this object is installed afterwards: false when the host
    // translates the toolkit or when the file is missing (the toolkit then keeps its own texts).
    bool setLanguage(int number);
    bool isInstalled() const { return m_installed; }
    bool hostTranslatesToolkit() const { return m_hostTranslates; }

    // The folder of the toolkit's translations; tests point it elsewhere.
    void setFolder(const QString& folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // "qtbase_pt_BR", "qtbase_es" or "qtbase_en".
    static QString fileBaseName(int number);
    // Whether any installed translator translates the toolkit's standard texts.
    static bool toolkitIsTranslated();

private:
    QTranslator m_translator;
    QString m_folder;
    int m_language = 0;
    bool m_installed = false;
    bool m_hostTranslates = false;
};

} // namespace i18n
