/*
 * Tests a date entry bound to the DATA column of the fixture query: its static parse of
 * day/month/year text, what it shows for a dated and an undated row, and what it writes back when
 * the focus leaves it. Each test gets a fresh fixture in init() and an installed exception handler
 * that collects error texts, so a refused date turns up in errors_ instead of escaping as an
 * exception.
 */
#include "DataFixture.h"

#include "platform/db/Field.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/ExceptionHandler.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

// Window with the bound date edit followed by a plain line edit that exists only to take the focus
// away from it.
struct Form
{
    explicit Form(db::DataSource& source)
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new ui::DBDateEdit(&window);
        edit->setDataSource(&source);
        edit->setDataField(QStringLiteral("DATA"));
        layout->addWidget(edit);
        next = new QLineEdit(&window);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Types over the whole entry, as a user who selects everything first.
    void type(const QString& digits)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // The cursor is put back at the start so the typed digits fill the entry from its first
        // position, and the edit supplies the separators: '10042024' shows as '10/04/2024'.
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, digits);
    }

    QWidget window;
    ui::DBDateEdit* edit = nullptr;
    QLineEdit* next = nullptr;
};

} // namespace

class tst_DBDateEdit final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parse_data();
    void parse();
    void parseRefuses_data();
    void parseRefuses();
    void showsTheDateWithoutTime();
    void typedDateIsWrittenAtMidnight();
    void clearedEntryClearsTheField();
    void invalidDateIsReportedAndKeepsFocus();

private:
    std::unique_ptr<uitest::DataFixture> data_;
    QStringList errors_;
};

void tst_DBDateEdit::init()
{
    // A new fixture per test means each one starts from the three inserted rows with the query on
    // NUMERO 1.
    data_ = std::make_unique<uitest::DataFixture>();
    errors_.clear();
    ui::ExceptionHandler::install(
        [this](QObject*, const std::exception& error) { errors_ << ui::ExceptionHandler::textOf(error); });
}

void tst_DBDateEdit::cleanup()
{
    // The collecting handler is removed so it no longer appends to errors_ once this test object's
    // run is over.
    ui::ExceptionHandler::reset();
    data_.reset();
}

void tst_DBDateEdit::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("full") << "05/03/2024" << QDate(2024, 3, 5);
    QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29);
    // Two-digit years pivot at 50: 24 becomes 2024, while 99 becomes 1999.
    QTest::newRow("two-digit year below 50") << "05/03/24" << QDate(2024, 3, 5);
    QTest::newRow("two-digit year from 50") << "31/12/99" << QDate(1999, 12, 31);
    // An entry holding only the separators or blanks parses to a null QDate, meaning no date
    // rather than an error.
    QTest::newRow("empty mask") << "//" << QDate();
    QTest::newRow("blanks") << "  /  /    " << QDate();
}

void tst_DBDateEdit::parse()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(ui::DBDateEdit::parse(text), date);
}

void tst_DBDateEdit::parseRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no such day") << "31/02/2024";
    QTest::newRow("month 13") << "01/13/2024";
    // A year must not be three digits long and every part must be present; each refusal throws
    // std::invalid_argument whose message embeds the text exactly as given.
    QTest::newRow("three-digit year") << "01/01/202";
    QTest::newRow("missing day") << "/03/2024";
}

void tst_DBDateEdit::parseRefuses()
{
    QFETCH(QString, text);
    try {
        ui::DBDateEdit::parse(text);
        QFAIL("accepted");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("'%1' não é uma data válida.").arg(text));
    }
}

void tst_DBDateEdit::showsTheDateWithoutTime()
{
    Form form(data_->source());
    QCOMPARE(form.edit->text(), QStringLiteral("05/03/2024"));
    data_->query().last();
    // The third row has no DATA, so the edit shows the bare separators and date() is null.
    QCOMPARE(form.edit->text(), QStringLiteral("//"));
    QCOMPARE(form.edit->date(), QDate());
}

void tst_DBDateEdit::typedDateIsWrittenAtMidnight()
{
    Form form(data_->source());
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.type(QStringLiteral("10042024"));
    QCOMPARE(form.edit->text(), QStringLiteral("10/04/2024"));
    form.next->setFocus();

    // The typed date reaches the field as soon as the focus moves, with its time part set to
    // 00:00.
    QCOMPARE(data_->query().fieldByName(QStringLiteral("DATA")).asDateTime(),
             QDateTime(QDate(2024, 4, 10), QTime(0, 0)));
    data_->save();
    // TO_CHAR reads the stored time as well, showing that midnight survives the save and not just
    // the date.
    QCOMPARE(data_->stored(QStringLiteral("TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS')"), 1).toString(),
             QStringLiteral("10/04/2024 00:00:00"));
    QVERIFY(errors_.isEmpty());
}

void tst_DBDateEdit::clearedEntryClearsTheField()
{
    Form form(data_->source());
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.type(QString());
    form.next->setFocus();
    // Deleting every digit writes null to the field, not an empty or zero date.
    QVERIFY(data_->query().fieldByName(QStringLiteral("DATA")).isNull());
    data_->save();
    QVERIFY(data_->stored(QStringLiteral("DATA"), 1).isNull());
}

void tst_DBDateEdit::invalidDateIsReportedAndKeepsFocus()
{
    Form form(data_->source());
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.type(QStringLiteral("31022024"));
    form.next->setFocus();

    QCOMPARE(errors_, QStringList{QStringLiteral("'31/02/2024' não é uma data válida.")});
    // After the refusal the edit keeps the focus, and the field still holds the row's original
    // 05/03/2024.
    QCOMPARE(QApplication::focusWidget(), form.edit);
    QCOMPARE(data_->query().fieldByName(QStringLiteral("DATA")).asDateTime().date(), QDate(2024, 3, 5));
}

QTEST_MAIN(tst_DBDateEdit)
#include "tst_DBDateEdit.moc"
