#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace i18n {

// Translates Qt's own texts (message box and dialog buttons, input box, print preview) from the
// optional file "traducaodevexpress.ini" beside the host's executable.
//
// File format (UTF-8 text; lines starting with ';' or '#' are comments; blank lines ignored):
//
//     [Languages]
//     Count=2
//     Name0=English
//     Name1=Português (Brasil)
//
//     [Language1]
//     QPlatformTheme/&Yes=&Sim
//     QPrintPreviewDialog/Print Preview=Visualizar Impressão
//
// [Languages] declares how many languages the file holds (Count; without it, the number of
// NameN entries) and their names. Each language N, counted from 0, has its section [LanguageN]:
// one line per text, "Context/Source text=Translation", split at the first '/' and at the first
// '=' not preceded by a backslash. In the source and translation "\=" stands for '=', "\n" for a
// line break and "\\" for a backslash; blanks around keys and values are ignored. A language
// without a section translates nothing; lines that do not have this shape are ignored.
class ToolkitTranslator final : public QTranslator
{
    Q_OBJECT

public:
    static constexpr const char* fileName = "traducaodevexpress.ini";
    static constexpr int defaultLanguageIndex = 1;

    explicit ToolkitTranslator(QObject* parent = nullptr);

    // Loads folder/traducaodevexpress.ini and selects the language at languageIndex (clamped to
    // the file's last language). A missing file (or one without languages) is not an error:
    // returns false and translates nothing.
    bool loadFromFolder(const QString& folder, int languageIndex = defaultLanguageIndex);
    bool loadFile(const QString& path, int languageIndex = defaultLanguageIndex);

    // Loads the file at the default language index from folder (empty: the folder of the
    // running executable) and installs the translator in the application when the file exists.
    // Returns whether it is active.
    bool activate(const QString& folder = QString());

    QStringList languageNames() const { return m_names; }
    int selectedIndex() const { return m_selected; }
    QString selectedLanguage() const { return m_names.value(m_selected); }
    bool isLoaded() const { return m_selected >= 0; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return m_texts.isEmpty(); }

private:
    void clear();

    QStringList m_names;
    int m_selected = -1;
    QHash<QString, QString> m_texts; // "context/source" -> translation
};

} // namespace i18n
