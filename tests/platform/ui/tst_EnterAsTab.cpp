/*
 * Checks ui::EnterAsTab, which makes Enter and keypad Enter on a form move focus to the next
 * control in tab order, wrapping from the last to the first, instead of firing a line edit's
 * returnPressed or the dialog's default button. Multi-line text keeps Enter as a newline, and
 * Enter with Alt or Ctrl passes through untouched. In a grid, Enter walks to the next visible
 * column in visual order on the same row, committing an open cell editor first. setEnabled(false)
 * turns the handling off, and forms without an EnterAsTab are not touched. init builds a fresh,
 * shown and active Form for each test.
 */
#include "platform/ui/EnterAsTab.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A form laid out in tab order: two line edits, a memo, a grid, a line edit and a default button.
class Form final : public QDialog
{
public:
    // Controls are added in the order they are tabbed through; all are children of the dialog and
    // are deleted with it.
    Form()
    {
        auto* layout = new QVBoxLayout(this);
        for (const char* name : {"first", "second"})
            layout->addWidget(makeEdit(name));
        memo = new QPlainTextEdit(this);
        memo->setObjectName(QStringLiteral("memo"));
        layout->addWidget(memo);
        // Three rows and four columns give the grid tests columns 0 to 3 to walk and wrap over.
        model.setColumnCount(4);
        model.setRowCount(3);
        grid = new QTableView(this);
        grid->setObjectName(QStringLiteral("grid"));
        grid->setModel(&model);
        layout->addWidget(grid);
        layout->addWidget(makeEdit("last"));
        ok = new QPushButton(QStringLiteral("&OK"), this);
        // As default button, OK would accept the dialog on Enter unless EnterAsTab takes the key.
        // NoFocus keeps Tab off it, so focus wraps from last straight to first.
        ok->setDefault(true);
        ok->setFocusPolicy(Qt::NoFocus);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(ok);
        // Parented to the form, so it is deleted with it and acts only on this form.
        enter = new ui::EnterAsTab(this);
    }

    QLineEdit* edit(const QString& name) const { return findChild<QLineEdit*>(name); }

    QStandardItemModel model;
    QPlainTextEdit* memo = nullptr;
    QTableView* grid = nullptr;
    QPushButton* ok = nullptr;
    ui::EnterAsTab* enter = nullptr;

private:
    QLineEdit* makeEdit(const char* name)
    {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    }
};

} // namespace

class tst_EnterAsTab final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void enterMovesFocus_data();
    void enterMovesFocus();
    void enterInLineEditIsSwallowed();
    void otherModifiersAreLeftAlone_data();
    void otherModifiersAreLeftAlone();
    void multiLineTextKeepsEnter();
    void gridWalksColumnsAndWraps();
    void gridSkipsHiddenColumnsAndFollowsVisualOrder();
    void gridPassesKeyOnButNotToTheForm();
    void gridEditorCommitsAndMovesColumn();
    void switchedOffLeavesEnterAlone();
    void otherFormsAreNotAffected();

private:
    void showAndFocus(QWidget* widget);
    Form* form_ = nullptr;
};

void tst_EnterAsTab::init()
{
    form_ = new Form;
    form_->show();
    // Key clicks and focus checks need an active window; the wait fails the test if the form never
    // becomes active.
    QApplication::setActiveWindow(form_);
    QVERIFY(QTest::qWaitForWindowActive(form_));
}

void tst_EnterAsTab::cleanup()
{
    delete form_;
    form_ = nullptr;
}

// Fails at once if the widget could not take focus, so each key check starts from a known widget.
void tst_EnterAsTab::showAndFocus(QWidget* widget)
{
    widget->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), widget);
}

void tst_EnterAsTab::enterMovesFocus_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("key");
    QTest::newRow("line edit -> line edit") << "first"
                                            << "second" << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << "first"
                                  << "second" << int(Qt::Key_Enter);
    QTest::newRow("line edit -> memo") << "second"
                                       << "memo" << int(Qt::Key_Return);
    // last is the final control that can take focus, since OK has NoFocus, so Enter wraps round to
    // first.
    QTest::newRow("last control wraps to the first") << "last"
                                                     << "first" << int(Qt::Key_Return);
}

void tst_EnterAsTab::enterMovesFocus()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, key);
    auto* start = form_->findChild<QWidget*>(from);
    showAndFocus(start);
    QTest::keyClick(start, Qt::Key(key));
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    // The form is still visible, so the default button never accepted it.
    QVERIFY(form_->isVisible());
}

void tst_EnterAsTab::enterInLineEditIsSwallowed()
{
    QLineEdit* first = form_->edit(QStringLiteral("first"));
    QSignalSpy returnPressed(first, &QLineEdit::returnPressed);
    QSignalSpy accepted(form_, &QDialog::accepted);
    showAndFocus(first);
    QTest::keyClick(first, Qt::Key_Return);
    // Both counts stay zero: the key is taken before the line edit or the dialog can act on it.
    QCOMPARE(returnPressed.count(), 0);
    QCOMPARE(accepted.count(), 0);
}

void tst_EnterAsTab::otherModifiersAreLeftAlone_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Alt+Enter") << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Ctrl+Enter") << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void tst_EnterAsTab::otherModifiersAreLeftAlone()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QLineEdit* first = form_->edit(QStringLiteral("first"));
    showAndFocus(first);
    QTest::keyClick(first, Qt::Key_Return, modifiers);
    // Focus stays on first, so the modified Enter is not treated as navigation.
    QCOMPARE(QApplication::focusWidget(), first);
}

void tst_EnterAsTab::multiLineTextKeepsEnter()
{
    showAndFocus(form_->memo);
    QTest::keyClicks(form_->memo, QStringLiteral("a"));
    QTest::keyClick(form_->memo, Qt::Key_Return);
    QTest::keyClicks(form_->memo, QStringLiteral("b"));
    QCOMPARE(QApplication::focusWidget(), form_->memo);
    // Enter reached the memo as a newline between a and b, and focus did not move.
    QCOMPARE(form_->memo->toPlainText(), QStringLiteral("a\nb"));
}

void tst_EnterAsTab::gridWalksColumnsAndWraps()
{
    QTableView* grid = form_->grid;
    showAndFocus(grid);
    grid->setCurrentIndex(form_->model.index(1, 0));
    QList<int> columns;
    // From row 1, column 0, five Enters give columns 1, 2, 3, then wrap to 0, then 1; the row
    // stays 1 and focus stays on the grid.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(grid, Qt::Key_Return);
        columns << grid->currentIndex().column();
        QCOMPARE(grid->currentIndex().row(), 1);
    }
    QCOMPARE(columns, (QList<int>{1, 2, 3, 0, 1}));
    QCOMPARE(QApplication::focusWidget(), grid);
}

void tst_EnterAsTab::gridSkipsHiddenColumnsAndFollowsVisualOrder()
{
    QTableView* grid = form_->grid;
    grid->setColumnHidden(1, true);
    // selectNextColumn is called directly, with no focus or key event. From column 3 it must skip
    // hidden column 1 and go 0, 2, then wrap back to 3.
    grid->horizontalHeader()->moveSection(3, 0); // visual order: 3, 0, (1), 2
    grid->setCurrentIndex(form_->model.index(0, 3));
    QList<int> columns;
    for (int i = 0; i < 3; ++i) {
        ui::EnterAsTab::selectNextColumn(grid);
        columns << grid->currentIndex().column();
    }
    QCOMPARE(columns, (QList<int>{0, 2, 3}));
}

void tst_EnterAsTab::gridPassesKeyOnButNotToTheForm()
{
    QTableView* grid = form_->grid;
    // activated firing shows the grid itself received the key; accepted staying zero shows the
    // form did not.
    QSignalSpy activated(grid, &QAbstractItemView::activated);
    QSignalSpy accepted(form_, &QDialog::accepted);
    showAndFocus(grid);
    grid->setCurrentIndex(form_->model.index(0, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    // The grid had the key (it activates its current cell); the form's default button did not.
    QCOMPARE(activated.count(), 1);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(form_->isVisible());
}

void tst_EnterAsTab::gridEditorCommitsAndMovesColumn()
{
    QTableView* grid = form_->grid;
    showAndFocus(grid);
    const QModelIndex cell = form_->model.index(2, 1);
    grid->setCurrentIndex(cell);
    // Opening the editor moves focus into a QLineEdit inside the grid, which the next two checks
    // confirm.
    grid->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QVERIFY(grid->isAncestorOf(editor));
    QTest::keyClicks(editor, QStringLiteral("12"));

    // Enter in the editor must commit 12 to the model, move to column 2 of the same row and give
    // focus back to the grid.
    QTest::keyClick(editor, Qt::Key_Return);

    QCOMPARE(form_->model.data(cell).toString(), QStringLiteral("12"));
    QCOMPARE(grid->currentIndex(), form_->model.index(2, 2));
    QCOMPARE(QApplication::focusWidget(), grid);
}

void tst_EnterAsTab::switchedOffLeavesEnterAlone()
{
    // With the handling off, the line edit fires returnPressed and the dialog's default button
    // accepts the form.
    form_->enter->setEnabled(false);
    QLineEdit* first = form_->edit(QStringLiteral("first"));
    QSignalSpy returnPressed(first, &QLineEdit::returnPressed);
    QSignalSpy accepted(form_, &QDialog::accepted);
    showAndFocus(first);
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(returnPressed.count(), 1);
    // Without the Enter handling a dialog's default button takes the key.
    QCOMPARE(accepted.count(), 1);
}

void tst_EnterAsTab::otherFormsAreNotAffected()
{
    // This window has no EnterAsTab; Enter must fire returnPressed and keep focus on edit while
    // the Form with its EnterAsTab still exists.
    QWidget other;
    auto* edit = new QLineEdit(&other);
    auto* next = new QLineEdit(&other);
    // The layout is made after the edits, then given them through addWidget.
    new QVBoxLayout(&other);
    other.layout()->addWidget(edit);
    other.layout()->addWidget(next);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QSignalSpy returnPressed(edit, &QLineEdit::returnPressed);
    showAndFocus(edit);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(returnPressed.count(), 1);
    QCOMPARE(QApplication::focusWidget(), edit);
}

QTEST_MAIN(tst_EnterAsTab)
#include "tst_EnterAsTab.moc"
