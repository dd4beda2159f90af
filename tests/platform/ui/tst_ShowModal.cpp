/*
 * Checks the modal test hook. ui::onNextModal queues actions, and each ui::showModal takes the
 * oldest one and runs it once the dialog is shown and modal, then returns the dialog's result
 * code. cleanup calls clearModalActions so that an unused action cannot reach the next test.
 */
#include "platform/ui/ShowModal.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

class tst_ShowModal final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void actionRunsWhileDialogIsModalAndSetsResult();
    void actionsAreUsedOnePerDialogInOrder();
    void dialogDeletingItselfIsSafe();
};

void tst_ShowModal::cleanup()
{
    ui::clearModalActions();
}

void tst_ShowModal::actionRunsWhileDialogIsModalAndSetsResult()
{
    QDialog dialog;
    bool wasVisible = false;
    QWidget* modal = nullptr;
    // The action sees the dialog visible and as the active modal widget; done(7) ends its loop, so
    // showModal returns 7 and the dialog is hidden.
    ui::onNextModal([&](QDialog* shown) {
        wasVisible = shown->isVisible();
        modal = QApplication::activeModalWidget();
        shown->done(7);
    });
    QCOMPARE(ui::pendingModalActions(), 1);

    QCOMPARE(ui::showModal(&dialog), 7);

    QVERIFY(wasVisible);
    QCOMPARE(modal, &dialog);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(ui::pendingModalActions(), 0);
}

void tst_ShowModal::actionsAreUsedOnePerDialogInOrder()
{
    QStringList order;
    // Actions run first in, first out, one per dialog.
    ui::onNextModal([&](QDialog* d) {
        order << d->objectName();
        d->accept();
    });
    ui::onNextModal([&](QDialog* d) {
        order << d->objectName();
        d->reject();
    });
    QDialog first;
    first.setObjectName(QStringLiteral("first"));
    QDialog second;
    second.setObjectName(QStringLiteral("second"));

    QCOMPARE(ui::showModal(&first), int(QDialog::Accepted));
    QCOMPARE(ui::showModal(&second), int(QDialog::Rejected));
    QCOMPARE(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

void tst_ShowModal::dialogDeletingItselfIsSafe()
{
    // With WA_DeleteOnClose, accept schedules deletion; showModal must still return the result,
    // and the dialog is gone once DeferredDelete events are delivered.
    auto* dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QDialog> watch(dialog);
    ui::onNextModal([](QDialog* d) { d->accept(); });
    QCOMPARE(ui::showModal(dialog), int(QDialog::Accepted));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch.isNull());
}

QTEST_MAIN(tst_ShowModal)
#include "tst_ShowModal.moc"
