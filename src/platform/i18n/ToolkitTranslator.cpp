/*
 * Translates toolkit texts from an INI-like file. A [Languages] section gives Count and NameN
 * keys, and [LanguageN] sections map "context/source" keys to texts. loadFile clears everything,
 * parses the file, and keeps the names and the selected language's texts only. activate loads from
 * the application folder or a given one, then installs the translator. translate returns empty
 * text for a missing key, which the toolkit takes as no translation.
 */
#include "platform/i18n/ToolkitTranslator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace i18n {

namespace {

// "\n" becomes a newline and any other escaped character stands for itself, so "\=" gives "=". A
// backslash at the very end is kept.
QString unescape(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            result.append(next == u'n' ? QChar(u'\n') : next);
        } else {
            result.append(c);
        }
    }
    return result;
}

// The first '=' that is not escaped with a backslash, or -1.
qsizetype separatorOf(QStringView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        // The character after a backslash is skipped, so "a\=b=c" splits at index 4, the second
        // '='.
        if (line.at(i) == u'\\')
            ++i;
        else if (line.at(i) == u'=')
            return i;
    }
    return -1;
}

QString lookupKey(QStringView context, QStringView source)
{
    // The file's key is split at its first '/' into context and source, so a context cannot
    // contain '/'.
    return context.toString() + u'/' + source.toString();
}

} // namespace

ToolkitTranslator::ToolkitTranslator(QObject* parent) : QTranslator(parent) {}

void ToolkitTranslator::clear()
{
    m_names.clear();
    m_selected = -1;
    m_texts.clear();
}

bool ToolkitTranslator::loadFromFolder(const QString& folder, int languageIndex)
{
    return loadFile(QDir(folder).filePath(QString::fromLatin1(fileName)), languageIndex);
}

bool ToolkitTranslator::loadFile(const QString& path, int languageIndex)
{
    clear();
    QFile file(path);
    // isFile rejects directories and missing paths. The translator is already cleared either way.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QString content = QString::fromUtf8(file.readAll());

    int declaredCount = -1;
    std::map<int, QString> names;
    std::map<int, QHash<QString, QString>> sections;
    QString section;
    for (QStringView line : QStringView(content).split(u'\n')) {
        line = line.trimmed();
        // Drops a byte-order mark at the start of the first line.
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed().toString();
            continue;
        }
        const qsizetype equals = separatorOf(line);
        // Skips lines with no unescaped '=' and lines whose key would be empty.
        if (equals <= 0)
            continue;
        const QStringView key = line.left(equals).trimmed();
        const QString value = unescape(line.mid(equals + 1).trimmed());

        if (section.compare(u"Languages", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            if (key.compare(u"Count", Qt::CaseInsensitive) == 0) {
                const int count = value.toInt(&ok);
                if (ok && count >= 0)
                    declaredCount = count;
            } else if (key.startsWith(u"Name", Qt::CaseInsensitive)) {
                // The number follows "Name", as in Name0 giving 0. A key such as "Names" fails
                // toInt and is ignored.
                const int index = key.mid(4).toInt(&ok);
                if (ok && index >= 0)
                    names[index] = value;
            }
            continue;
        }
        if (!section.startsWith(u"Language", Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // The number follows "Language"; the "Languages" section has already been handled above.
        const int index = QStringView(section).mid(8).toInt(&ok);
        const qsizetype slash = key.indexOf(u'/');
        if (!ok || index < 0 || slash <= 0)
            continue;
        // The context is kept as written while the source is unescaped, and the value was
        // unescaped already.
        sections[index].insert(lookupKey(key.left(slash), unescape(key.mid(slash + 1))), value);
    }

    // Without a valid Count, names are counted consecutively from 0: Name0, Name1 and Name3 give
    // 2.
    int count = declaredCount;
    if (count < 0) {
        count = 0;
        while (names.count(count))
            ++count;
    }
    // A file that declares no languages fails, leaving the translator empty.
    if (count == 0)
        return false;
    for (int i = 0; i < count; ++i)
        m_names.append(names.count(i) ? names[i] : QString());
    // The index is clamped: 5 with three languages selects 2, and a negative index selects 0.
    m_selected = std::clamp(languageIndex, 0, count - 1);
    // A selected language without its own section loads successfully, with no texts.
    if (auto found = sections.find(m_selected); found != sections.end())
        m_texts = std::move(found->second);
    return true;
}

bool ToolkitTranslator::activate(const QString& folder)
{
    const QString where = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    // Loads with loadFromFolder's default language index.
    if (!loadFromFolder(where))
        return false;
    QCoreApplication::installTranslator(this);
    return true;
}

QString ToolkitTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                     int n) const
{
    // Lookups use only the context and the source text.
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    if (m_texts.isEmpty() || !context || !sourceText)
        return {};
    return m_texts.value(lookupKey(QString::fromUtf8(context), QString::fromUtf8(sourceText)));
}

} // namespace i18n
