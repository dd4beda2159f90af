/*
 * Checks that ui::WaitCursor sets an application override cursor for its lifetime, WaitCursor by
 * default or the shape it is given, and removes it in its destructor. The override is also removed
 * during exception unwinding, and nested objects restore the outer shape in order.
 */
#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <stdexcept>

class tst_WaitCursor final : public QObject
{
    Q_OBJECT

private slots:
    void showsWaitCursorWhileAlive();
    void restoredWhenExceptionPasses();
    void nestedCursorsRestoreInOrder();
};

namespace {

// Reports ArrowCursor when no override is set, so the checks also work with none active.
Qt::CursorShape overrideShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

} // namespace

void tst_WaitCursor::showsWaitCursorWhileAlive()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        ui::WaitCursor wait;
        QCOMPARE(overrideShape(), Qt::WaitCursor);
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_WaitCursor::restoredWhenExceptionPasses()
{
    try {
        ui::WaitCursor wait;
        // Thrown while wait is alive, so its destructor runs during unwinding and must remove the
        // override.
        throw std::runtime_error("ORA-03113");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_WaitCursor::nestedCursorsRestoreInOrder()
{
    {
        ui::WaitCursor outer;
        {
            // Stacks above outer; leaving its scope brings back outer's WaitCursor, and leaving
            // outer's scope leaves no override.
            ui::WaitCursor inner(Qt::BusyCursor);
            QCOMPARE(overrideShape(), Qt::BusyCursor);
        }
        QCOMPARE(overrideShape(), Qt::WaitCursor);
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(tst_WaitCursor)
#include "tst_WaitCursor.moc"
