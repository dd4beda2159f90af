/*
 * Tests a single-line edit bound to one field of the fixture query through its data source. It
 * shows the current row's value, puts the query into Edit on the first accepted keystroke, and
 * writes its text to the field only when the focus leaves it or the record is posted. An optional
 * exit handler runs after that write. Refused input, whether from a read-only field, a locked
 * edit, a source without auto edit or an unconvertible value, must either leave the query in
 * Browse or be reported through the installed exception handler while the edit keeps the focus.
 */
#include "DataFixture.h"

#include "platform/db/Field.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/ExceptionHandler.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window with the bound edit and a plain edit after it to move the focus to.
struct Form
{
    explicit Form(db::DataSource& source, const QString& field)
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new ui::DBEdit(&window);
        edit->setDataSource(&source);
        edit->setDataField(field);
        layout->addWidget(edit);
        next = new QLineEdit(&window);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QWidget window;
    ui::DBEdit* edit = nullptr;
    QLineEdit* next = nullptr;
};

} // namespace

class tst_DBEdit final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsFieldAndFollowsTheRow();
    void typingEditsAndLeavingWritesTheField();
    void exitHandlerRunsAfterTheWrite();
    void detachedHandlerAndExplicitWrite();
    void postWritesPendingText();
    void enterMovesOnAndWrites();
    void refusedKeys_data();
    void refusedKeys();
    void lockedLooksButtonFace_data();
    void lockedLooksButtonFace();
    void upperCase();
    void altKeysTypeNothing_data();
    void altKeysTypeNothing();
    void invalidValueKeepsFocusAndReports();
    void closedQueryShowsNothing();

private:
    std::unique_ptr<uitest::DataFixture> data_;
    QStringList errors_;
};

void tst_DBEdit::init()
{
    data_ = std::make_unique<uitest::DataFixture>();
    errors_.clear();
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& error) { errors_ << ui::ExceptionHandler::textOf(error); });
}

void tst_DBEdit::cleanup()
{
    ui::ExceptionHandler::reset();
    data_.reset();
}

void tst_DBEdit::showsFieldAndFollowsTheRow()
{
    // The field name is matched without regard to case, and the text follows both row moves and
    // field changes made directly on the query.
    Form form(data_->source(), QStringLiteral("caracter"));
    QCOMPARE(form.edit->text(), QStringLiteral("P"));
    data_->query().next();
    QCOMPARE(form.edit->text(), QStringLiteral("C"));
    data_->query().edit();
    data_->query().fieldByName(QStringLiteral("CARACTER")).setValue(QStringLiteral("X"));
    QCOMPARE(form.edit->text(), QStringLiteral("X"));
}

void tst_DBEdit::typingEditsAndLeavingWritesTheField()
{
    Form form(data_->source(), QStringLiteral("CARACTER"));
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.edit->setFocus();
    form.edit->selectAll();
    // Focus and selection alone do not start editing; only the first typed key switches the query
    // to Edit.
    QCOMPARE(data_->query().state(), db::DatasetState::Browse);

    QTest::keyClicks(form.edit, QStringLiteral("Novo"));

    QCOMPARE(data_->query().state(), db::DatasetState::Edit);
    // Nothing is written while the user types.
    QCOMPARE(data_->query().fieldByName(QStringLiteral("CARACTER")).asString(), QStringLiteral("P"));
    form.next->setFocus();
    QCOMPARE(data_->query().fieldByName(QStringLiteral("CARACTER")).asString(), QStringLiteral("Novo"));

    data_->save();
    QCOMPARE(data_->stored(QStringLiteral("CARACTER"), 1).toString(), QStringLiteral("Novo"));
    QVERIFY(errors_.isEmpty());
}

void tst_DBEdit::exitHandlerRunsAfterTheWrite()
{
    Form form(data_->source(), QStringLiteral("CARACTER"));
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QStringList seen;
    // The handler reads the field, so the recorded values show it runs after the edit's text has
    // been written.
    form.edit->setOnExit([&seen](ui::DBEdit* edit) { seen << edit->field()->asString(); });

    form.edit->setFocus();
    form.edit->selectAll();
    QTest::keyClicks(form.edit, QStringLiteral("7"));
    form.next->setFocus();
    // Leaving without typing runs it again; leaving the window does not.
    form.edit->setFocus();
    form.next->setFocus();
    form.edit->setFocus();
    QWidget other;
    other.show();
    // Activating another window takes the focus from the edit but adds no third entry, which is
    // why seen ends with two.
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));

    QCOMPARE(seen, (QStringList{QStringLiteral("7"), QStringLiteral("7")}));
}

void tst_DBEdit::detachedHandlerAndExplicitWrite()
{
    Form form(data_->source(), QStringLiteral("CARACTER"));
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    int calls = 0;
    form.edit->setOnExit([&calls](ui::DBEdit*) { ++calls; });
    form.edit->setFocus();
    form.edit->selectAll();
    QTest::keyClicks(form.edit, QStringLiteral("Z"));

    // What a save does for the focused edit.
    ui::DBEdit::ExitHandler handler = form.edit->detachOnExit();
    QVERIFY(!form.edit->hasOnExit());
    // updateRecord writes the pending 'Z' with no focus change, and with the handler detached the
    // clearFocus below runs nothing, so calls stays 0.
    form.edit->updateRecord();
    QCOMPARE(data_->query().fieldByName(QStringLiteral("CARACTER")).asString(), QStringLiteral("Z"));
    form.edit->clearFocus();
    QCOMPARE(calls, 0);
    // Calling the detached handler directly counts once, and putting it back lets the next focus
    // exit count the second.
    handler(form.edit);
    form.edit->setOnExit(handler);
    form.edit->setFocus();
    form.next->setFocus();

    QCOMPARE(calls, 2);
}

void tst_DBEdit::postWritesPendingText()
{
    Form form(data_->source(), QStringLiteral("CARACTER"));
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.edit->setFocus();
    form.edit->selectAll();
    QTest::keyClicks(form.edit, QStringLiteral("Q"));

    // save() posts without any focus change, so posting itself must take the text still pending in
    // the edit.
    data_->save();

    QCOMPARE(data_->stored(QStringLiteral("CARACTER"), 1).toString(), QStringLiteral("Q"));
}

void tst_DBEdit::enterMovesOnAndWrites()
{
    Form form(data_->source(), QStringLiteral("CARACTER"));
    // EnterAsTab on the window makes Return move the focus like Tab, so the one key moves to the
    // next edit and triggers exactly one write and one exit call.
    new ui::EnterAsTab(&form.window);
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QStringList seen;
    form.edit->setOnExit([&seen](ui::DBEdit* edit) { seen << edit->field()->asString(); });
    form.edit->setFocus();
    form.edit->selectAll();
    QTest::keyClicks(form.edit, QStringLiteral("101"));

    QTest::keyClick(form.edit, Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget(), form.next);
    QCOMPARE(seen, QStringList{QStringLiteral("101")});
}

void tst_DBEdit::refusedKeys_data()
{
    QTest::addColumn<bool>("fieldReadOnly");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("autoEdit");
    // Each row blocks editing in a different way; in all three, typing and Backspace change
    // nothing, the query stays in Browse and no error is reported.
    QTest::newRow("read-only field") << true << false << true;
    QTest::newRow("locked edit") << false << true << true;
    QTest::newRow("source without auto edit") << false << false << false;
}

void tst_DBEdit::refusedKeys()
{
    QFETCH(bool, fieldReadOnly);
    QFETCH(bool, locked);
    QFETCH(bool, autoEdit);
    Form form(data_->source(), QStringLiteral("CARACTER"));
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    data_->query().fieldByName(QStringLiteral("CARACTER")).setReadOnly(fieldReadOnly);
    form.edit->setLocked(locked);
    data_->source().setAutoEdit(autoEdit);
    form.edit->setFocus();

    // Backspace is sent as well, so deleting is refused along with inserting.
    QTest::keyClicks(form.edit, QStringLiteral("ab"));
    QTest::keyClick(form.edit, Qt::Key_Backspace);
    form.next->setFocus();

    QCOMPARE(form.edit->text(), QStringLiteral("P"));
    QCOMPARE(data_->query().state(), db::DatasetState::Browse);
    QVERIFY(errors_.isEmpty());
}

void tst_DBEdit::lockedLooksButtonFace_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QColor>("color");
    // A locked edit is read-only and painted with the button-face colour, an editable one with the
    // window colour.
    QTest::newRow("locked") << true << ui::colors::buttonFace();
    QTest::newRow("editable") << false << ui::colors::window();
}

void tst_DBEdit::lockedLooksButtonFace()
{
    QFETCH(bool, locked);
    QFETCH(QColor, color);
    ui::DBEdit edit;
    // Switching to the opposite state first means the check sees an actual change made by
    // setLocked, not the default.
    edit.setLocked(!locked);
    edit.setLocked(locked);
    QCOMPARE(edit.isReadOnly(), locked);
    QCOMPARE(edit.color(), color);
}

void tst_DBEdit::upperCase()
{
    Form form(data_->source(), QStringLiteral("CARACTER"));
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.edit->setUpperCase(true);
    form.edit->setFocus();
    form.edit->selectAll();
    QTest::keyClicks(form.edit, QStringLiteral("kg "));
    // ç is sent with its own key code and text, so upper-casing is checked on a character outside
    // plain ASCII too.
    QTest::sendKeyEvent(QTest::Click, form.edit, Qt::Key_Ccedilla, QStringLiteral("ç"), Qt::NoModifier);
    QCOMPARE(form.edit->text(), QStringLiteral("KG Ç"));
    form.next->setFocus();
    QCOMPARE(data_->query().fieldByName(QStringLiteral("CARACTER")).asString(), QStringLiteral("KG Ç"));
}

void tst_DBEdit::altKeysTypeNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");
    // Alt, with or without Shift, is taken as an unused mnemonic and types nothing, while
    // Ctrl+Alt, as AltGr arrives, still types its character.
    QTest::newRow("Alt+O, a mnemonic no command took")
        << int(Qt::Key_O) << "o" << int(Qt::AltModifier) << "P";
    QTest::newRow("Alt+Shift+O") << int(Qt::Key_O) << "O" << int(Qt::AltModifier | Qt::ShiftModifier) << "P";
    QTest::newRow("o") << int(Qt::Key_O) << "o" << int(Qt::NoModifier) << "Po";
    QTest::newRow("AltGr as Ctrl+Alt")
        << int(Qt::Key_At) << "@" << int(Qt::ControlModifier | Qt::AltModifier) << "P@";
}

void tst_DBEdit::altKeysTypeNothing()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    Form form(data_->source(), QStringLiteral("CARACTER"));
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.edit->setFocus();
    // end(false) puts the cursor after the existing 'P' without selecting it, so an accepted key
    // is appended.
    form.edit->end(false);
    QTest::sendKeyEvent(QTest::Click, form.edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(form.edit->text(), shown);
    form.next->setFocus();
    QCOMPARE(data_->query().fieldByName(QStringLiteral("CARACTER")).asString(), shown);
    QVERIFY(errors_.isEmpty());
}

void tst_DBEdit::invalidValueKeepsFocusAndReports()
{
    Form form(data_->source(), QStringLiteral("NUMERO"));
    // The user reads the field's caption, not its column.
    data_->query().setDisplayLabel(QStringLiteral("numero"), QStringLiteral("Número"));
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    int exits = 0;
    form.edit->setOnExit([&exits](ui::DBEdit*) { ++exits; });
    form.edit->setFocus();
    form.edit->selectAll();
    // Letters cannot be converted for the integer field NUMERO when the focus leaves.
    QTest::keyClicks(form.edit, QStringLiteral("abc"));

    form.next->setFocus();

    // The refusal names the field by the display label set above; the edit keeps the focus and the
    // typed text, the field stays 1 and no exit handler runs.
    QCOMPARE(errors_, QStringList{QStringLiteral("'abc' não é um valor válido para o campo 'Número'")});
    QCOMPARE(QApplication::focusWidget(), form.edit);
    QCOMPARE(form.edit->text(), QStringLiteral("abc"));
    QCOMPARE(data_->query().fieldByName(QStringLiteral("NUMERO")).asInteger(), 1);
    QCOMPARE(exits, 0);
}

void tst_DBEdit::closedQueryShowsNothing()
{
    Form form(data_->source(), QStringLiteral("CARACTER"));
    data_->query().close();
    // With the query closed the edit shows nothing and has no field, and reopening binds it again
    // and shows the first row.
    QVERIFY(form.edit->text().isEmpty());
    QVERIFY(!form.edit->field());
    data_->query().open();
    QCOMPARE(form.edit->text(), QStringLiteral("P"));
}

QTEST_MAIN(tst_DBEdit)
#include "tst_DBEdit.moc"
