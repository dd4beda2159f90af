/*
 * Tests i18n::FormTranslation, which keeps, for each object name, a list of captions by language
 * and sets the text of the form's child with that name. As the data rows name them, language 1 is
 * Portuguese, 2 Spanish and 3 English. A LanguageDispatcher holds the active language. A
 * translation attached to it sets captions as they are registered and again each time the language
 * changes; objects created after registration wait for apply(). EditorForm builds a form with a
 * named pop-up menu, three actions and a button, and fillTable registers captions for them, some
 * with languages missing.
 */
#include "platform/i18n/FormTranslation.h"
#include "platform/i18n/LanguageDispatcher.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace {

// An editor-like form: a pop-up menu with the record commands and a toolbar button.
struct EditorForm
{
    EditorForm()
    {
        // The menu belongs to the form, so findChild from the form reaches the menu and its
        // actions.
        menu = new QMenu(&form);
        menu->setObjectName(QStringLiteral("PopupMenu1"));
        for (const char* name : {"Novo1", "Grava1", "Sair1"}) {
            // The "?" placeholder stays visible wherever no caption was applied.
            QAction* action = menu->addAction(QStringLiteral("?"));
            // Object names are the keys that captions are registered under.
            action->setObjectName(QString::fromLatin1(name));
        }
        button = new QPushButton(QStringLiteral("?"), &form);
        button->setObjectName(QStringLiteral("B_Novo"));
    }

    QString text(const char* name) const
    {
        return form.findChild<QAction*>(QString::fromLatin1(name))->text();
    }

    QWidget form;
    QMenu* menu = nullptr;
    QPushButton* button = nullptr;
};

void fillTable(i18n::FormTranslation& translation)
{
    translation.add(QStringLiteral("Novo1"),
                    {QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")});
    translation.add(QStringLiteral("Sair1"),
                    {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    // Grava1 has only the Portuguese caption; the rows expect it in every language.
    translation.add(QStringLiteral("Grava1"), {QStringLiteral("&Grava")});
    // An empty Spanish entry: the Spanish row expects the Portuguese &Novo on the button.
    translation.add(QStringLiteral("B_Novo"), {QStringLiteral("&Novo"), QString(), QStringLiteral("&New")});
}

} // namespace

class tst_FormTranslation final : public QObject
{
    Q_OBJECT

private slots:
    void captionsFollowTheLanguage_data();
    void captionsFollowTheLanguage();
    void registeringAppliesTheActiveLanguage();
    void switchingBackRestoresPortuguese();
    void objectsCreatedLaterNeedApply();
    void withoutDispatcherPortuguese();
    void menuTitleTranslated();
};

void tst_FormTranslation::captionsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("novo");
    QTest::addColumn<QString>("sair");
    QTest::addColumn<QString>("grava");
    QTest::addColumn<QString>("button");
    // Columns: the language, then the expected texts of Novo1, Sair1, Grava1 and the button.
    QTest::newRow("Portuguese") << 1 << "&Novo"
                                << "&Sair"
                                << "&Grava"
                                << "&Novo";
    QTest::newRow("Spanish") << 2 << "&Nuevo"
                             << "&Salir"
                             << "&Grava"
                             << "&Novo";
    QTest::newRow("English") << 3 << "&New"
                             << "E&xit"
                             << "&Grava"
                             << "&New";
}

void tst_FormTranslation::captionsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, novo);
    QFETCH(QString, sair);
    QFETCH(QString, grava);
    QFETCH(QString, button);
    i18n::LanguageDispatcher dispatcher;
    EditorForm editor;
    i18n::FormTranslation translation(&editor.form, &dispatcher);
    fillTable(translation);

    // Changing the active language sets every registered caption again.
    dispatcher.setActiveLanguage(language);

    QCOMPARE(editor.text("Novo1"), novo);
    QCOMPARE(editor.text("Sair1"), sair);
    QCOMPARE(editor.text("Grava1"), grava);
    QCOMPARE(editor.button->text(), button);
}

void tst_FormTranslation::registeringAppliesTheActiveLanguage()
{
    i18n::LanguageDispatcher dispatcher;
    // The language is set before the form exists, and registering applies it.
    dispatcher.setActiveLanguage(3);
    EditorForm editor;
    i18n::FormTranslation translation(&editor.form, &dispatcher);
    fillTable(translation);
    QCOMPARE(editor.text("Novo1"), QStringLiteral("&New"));
    // caption reads the table directly; an unknown name gives a null QString.
    QCOMPARE(translation.caption(QStringLiteral("Sair1"), 2), QStringLiteral("&Salir"));
    QCOMPARE(translation.caption(QStringLiteral("Unknown"), 2), QString());
}

void tst_FormTranslation::switchingBackRestoresPortuguese()
{
    i18n::LanguageDispatcher dispatcher;
    EditorForm editor;
    i18n::FormTranslation translation(&editor.form, &dispatcher);
    fillTable(translation);
    dispatcher.setActiveLanguage(2);
    // Going back to 1 writes the Portuguese captions from the table over the Spanish ones.
    dispatcher.setActiveLanguage(1);
    QCOMPARE(editor.text("Novo1"), QStringLiteral("&Novo"));
    QCOMPARE(editor.text("Sair1"), QStringLiteral("&Sair"));
}

void tst_FormTranslation::objectsCreatedLaterNeedApply()
{
    i18n::LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(2);
    EditorForm editor;
    i18n::FormTranslation translation(&editor.form, &dispatcher);
    fillTable(translation);
    translation.add(QStringLiteral("Exclui1"),
                    {QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")});
    // Created after its caption was registered, this action keeps "?" until apply.
    QAction* exclui = editor.menu->addAction(QStringLiteral("?"));
    exclui->setObjectName(QStringLiteral("Exclui1"));

    // apply uses the dispatcher's language, 2.
    translation.apply();

    QCOMPARE(exclui->text(), QStringLiteral("&Borra"));
}

void tst_FormTranslation::withoutDispatcherPortuguese()
{
    EditorForm editor;
    i18n::FormTranslation translation(&editor.form);
    fillTable(translation);
    // Without a dispatcher, the language is 1.
    QCOMPARE(translation.language(), 1);
    QCOMPARE(editor.text("Sair1"), QStringLiteral("&Sair"));

    i18n::LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(3);
    // Attaching a dispatcher applies its active language at once.
    translation.setDispatcher(&dispatcher);
    QCOMPARE(editor.text("Sair1"), QStringLiteral("E&xit"));
}

void tst_FormTranslation::menuTitleTranslated()
{
    i18n::LanguageDispatcher dispatcher;
    EditorForm editor;
    i18n::FormTranslation translation(&editor.form, &dispatcher);
    // Registered under the menu's own object name; for a QMenu, the caption becomes its title.
    translation.add(QStringLiteral("PopupMenu1"),
                    {QStringLiteral("Registro"), QStringLiteral("Registro"), QStringLiteral("Record")});
    dispatcher.setActiveLanguage(3);
    QCOMPARE(editor.menu->title(), QStringLiteral("Record"));
}

QTEST_MAIN(tst_FormTranslation)
#include "tst_FormTranslation.moc"
