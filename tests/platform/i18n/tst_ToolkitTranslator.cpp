/*
 * Exercises the toolkit translator against an INI-style file written into a fresh temporary folder
 * for each test. A [Languages] section gives the count and names, and each [LanguageN] section
 * maps "context/source" keys to texts. Loading picks a language index, 1 when none is given and
 * clamped into range. translate answers with an empty string for anything unknown, so the next
 * installed translator can answer. activate installs the translator in the running application
 * until the object is destroyed, and the last test loads the sample file kept in the source tree.
 */
#include "platform/i18n/ToolkitTranslator.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Language 1 holds the cases the parser must handle: spaces around the '=' ("&No = &Não" is found
// under "&No"), a '#' comment line, an escaped '=' inside a key with a "\n" escape in the value,
// and a line without '=' that is skipped.
const char* const twoLanguages = R"(; sample
[Languages]
Count=2
Name0=English
Name1=Português

[Language0]
QPlatformTheme/&Yes=&Yes!

[Language1]
QPlatformTheme/&Yes=&Sim
QPlatformTheme/&No = &Não
QPlatformTheme/OK=OK
# a comment
QMessageBox/a\=b=x\ny
QPrintPreviewDialog/Print Preview=Visualizar Impressão
this line is ignored
)";

} // namespace

class tst_ToolkitTranslator final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void selectsLanguageIndexOne();
    void languageIndexClamps_data();
    void languageIndexClamps();
    void missingFileIsSilent();
    void escapesAndComments();
    void messageBoxButtonsTranslated();
    void sampleFileTranslatesToPortuguese();

private:
    QString writeFile(const QByteArray& content);
    // init replaces this before every test, so each test writes into an empty folder and the
    // previous folder goes away with the old object.
    std::unique_ptr<QTemporaryDir> dir_;
};

void tst_ToolkitTranslator::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

QString tst_ToolkitTranslator::writeFile(const QByteArray& content)
{
    // The file gets the name the translator looks for, so loadFromFolder finds it; an empty path
    // comes back if the file cannot be opened.
    const QString path = dir_->filePath(QString::fromLatin1(i18n::ToolkitTranslator::fileName));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return path;
}

void tst_ToolkitTranslator::selectsLanguageIndexOne()
{
    writeFile(twoLanguages);
    i18n::ToolkitTranslator translator;
    QVERIFY(translator.loadFromFolder(dir_->path()));
    QCOMPARE(translator.languageNames(),
             (QStringList{QStringLiteral("English"), QStringLiteral("Português")}));
    // With no index given, the second language is the one chosen.
    QCOMPARE(translator.selectedIndex(), 1);
    QCOMPARE(translator.selectedLanguage(), QStringLiteral("Português"));
    QCOMPARE(translator.translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sim"));
    QCOMPARE(translator.translate("QPlatformTheme", "&No"), QStringLiteral("&Não"));
    QCOMPARE(translator.translate("QPrintPreviewDialog", "Print Preview"),
             QStringLiteral("Visualizar Impressão"));
    // Unknown texts are left to the next translator (empty answer).
    QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), QString());
    // The key must match the context as well as the text: "&Yes" exists only under QPlatformTheme.
    QCOMPARE(translator.translate("QDialogButtonBox", "&Yes"), QString());
}

void tst_ToolkitTranslator::languageIndexClamps_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("yes");
    // Clamping traced: Count=1 turns index 1 into 0; with two languages index 5 becomes the last,
    // 1; without Count, the names Name0 to Name2 give three languages, so 7 clamps to 2; Count=2
    // with no language sections still loads, keeps index 1 and translates nothing.
    QTest::newRow("one language: index 1 is clamped to 0")
        << QByteArray("[Languages]\nCount=1\nName0=Português\n[Language0]\nQPlatformTheme/&Yes=&Sim\n") << 1
        << 0 << QStringLiteral("&Sim");
    QTest::newRow("index beyond: the last") << QByteArray(twoLanguages) << 5 << 1 << QStringLiteral("&Sim");
    QTest::newRow("index 0") << QByteArray(twoLanguages) << 0 << 0 << QStringLiteral("&Yes!");
    QTest::newRow("count from names")
        << QByteArray("[Languages]\nName0=A\nName1=B\nName2=C\n[Language2]\nQPlatformTheme/&Yes=C\n") << 7
        << 2 << QStringLiteral("C");
    QTest::newRow("language without section") << QByteArray("[Languages]\nCount=2\n") << 1 << 1 << QString();
}

void tst_ToolkitTranslator::languageIndexClamps()
{
    QFETCH(QByteArray, content);
    QFETCH(int, index);
    QFETCH(int, selected);
    QFETCH(QString, yes);
    writeFile(content);
    i18n::ToolkitTranslator translator;
    QVERIFY(translator.loadFromFolder(dir_->path(), index));
    QCOMPARE(translator.selectedIndex(), selected);
    QCOMPARE(translator.translate("QPlatformTheme", "&Yes"), yes);
}

void tst_ToolkitTranslator::missingFileIsSilent()
{
    i18n::ToolkitTranslator translator;
    // Neither a missing file nor one declaring zero languages is a successful load, and both leave
    // the translator empty; activate fails in the same way.
    QVERIFY(!translator.loadFromFolder(dir_->path()));
    QVERIFY(!translator.isLoaded());
    QVERIFY(translator.isEmpty());
    QVERIFY(!translator.activate(dir_->path()));

    writeFile("[Languages]\nCount=0\n");
    QVERIFY(!translator.loadFromFolder(dir_->path()));
    QVERIFY(translator.isEmpty());
}

void tst_ToolkitTranslator::escapesAndComments()
{
    writeFile(twoLanguages);
    i18n::ToolkitTranslator translator;
    QVERIFY(translator.loadFromFolder(dir_->path()));
    QCOMPARE(translator.translate("QMessageBox", "a=b"), QStringLiteral("x\ny"));
}

void tst_ToolkitTranslator::messageBoxButtonsTranslated()
{
    writeFile(twoLanguages);
    {
        i18n::ToolkitTranslator translator;
        // Activation installs the translator, so a message box built after it takes its standard
        // button texts from language 1.
        QVERIFY(translator.activate(dir_->path()));
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        // The theme may add its own accelerator, so compare without it.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Sim"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Não"));
    }
    // Destroying the translator uninstalls it.
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"), QMessageBox::Yes);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Yes"));
}

void tst_ToolkitTranslator::sampleFileTranslatesToPortuguese()
{
    // The macro has to expand to a string literal at build time; it is joined with the relative
    // path, so the test reads the real sample file instead of writing a copy.
    const QString sample =
        QStringLiteral(QORTA_SOURCE_DIR "/src/platform/i18n/traducaodevexpress.sample.ini");
    QVERIFY(QFileInfo::exists(sample));
    i18n::ToolkitTranslator translator;
    // loadFile takes the file path itself instead of a folder, and still selects index 1 by
    // default.
    QVERIFY(translator.loadFile(sample));
    QCOMPARE(translator.selectedIndex(), 1);
    QCOMPARE(translator.translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sim"));
    QCOMPARE(translator.translate("QPlatformTheme", "&No"), QStringLiteral("&Não"));
    QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    QCOMPARE(translator.translate("QPrintPreviewDialog", "Print"), QStringLiteral("Imprimir"));
}

QTEST_MAIN(tst_ToolkitTranslator)
#include "tst_ToolkitTranslator.moc"
