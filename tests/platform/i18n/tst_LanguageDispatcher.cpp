/*
 * Checks the language dispatcher: a fresh one lists three languages with number 1 active, numbers
 * outside 1 to 3 fall back to 1, and languageChanged fires only when the active number really
 * changes.
 */
#include "platform/i18n/LanguageDispatcher.h"

#include <QSignalSpy>
#include <QTest>

class tst_LanguageDispatcher final : public QObject
{
    Q_OBJECT

private slots:
    void threeLanguagesPortugueseActive();
    void setActiveLanguage_data();
    void setActiveLanguage();
    void signalOnlyOnChange();
};

void tst_LanguageDispatcher::threeLanguagesPortugueseActive()
{
    i18n::LanguageDispatcher dispatcher;
    QCOMPARE(dispatcher.languageCount(), 3);
    QCOMPARE(dispatcher.languageName(1), QStringLiteral("Portuguese"));
    QCOMPARE(dispatcher.languageName(2), QStringLiteral("Spanish"));
    QCOMPARE(dispatcher.languageName(3), QStringLiteral("English"));
    // Numbers are 1-based, so one past the count gives an empty name instead of a fourth language.
    QCOMPARE(dispatcher.languageName(4), QString());
    QCOMPARE(dispatcher.activeLanguage(), 1);
}

void tst_LanguageDispatcher::setActiveLanguage_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("expected");
    QTest::newRow("Spanish") << 2 << 2;
    QTest::newRow("English") << 3 << 3;
    QTest::newRow("zero selects Portuguese") << 0 << 1;
    QTest::newRow("beyond the list selects Portuguese") << 4 << 1;
    QTest::newRow("negative selects Portuguese") << -2 << 1;
}

void tst_LanguageDispatcher::setActiveLanguage()
{
    QFETCH(int, number);
    QFETCH(int, expected);
    i18n::LanguageDispatcher dispatcher;
    // Starting from 3 makes the fallback rows meaningful: falling back to 1 must change the value,
    // so a setter that ignored bad input would keep 3 and fail the row.
    dispatcher.setActiveLanguage(3);
    dispatcher.setActiveLanguage(number);
    QCOMPARE(dispatcher.activeLanguage(), expected);
}

void tst_LanguageDispatcher::signalOnlyOnChange()
{
    i18n::LanguageDispatcher dispatcher;
    QSignalSpy changed(&dispatcher, &i18n::LanguageDispatcher::languageChanged);
    // Setting the already active 1 emits nothing, 3 emits once, 3 again emits nothing, and 9 falls
    // back to 1, a second change; so two signals arrive, carrying 3 and then 1.
    dispatcher.setActiveLanguage(1);
    dispatcher.setActiveLanguage(3);
    dispatcher.setActiveLanguage(3);
    dispatcher.setActiveLanguage(9);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toInt(), 3);
    QCOMPARE(changed.at(1).at(0).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_LanguageDispatcher)
#include "tst_LanguageDispatcher.moc"
