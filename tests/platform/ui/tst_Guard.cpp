/*
 * Checks how ui::runGuarded and ui::connect route exceptions. init installs an ExceptionHandler
 * that records each report's sender and text in received_, and cleanup removes it. Work or slots
 * that throw std::exception, or anything else, reach the handler once, and ui::Abort reaches
 * neither the handler nor the prompter. If the handler throws as well, one message shows both
 * texts. Signal arguments pass to slots, and slots that take fewer parameters get the first ones.
 * Handlers of a form whose destructor has run are not called.
 */
#include "platform/ui/Abort.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ScriptedPrompter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <stdexcept>

namespace {

// One handler call: the object it was reported for and the text ExceptionHandler::textOf gave for
// the exception.
struct Received
{
    QObject* sender = nullptr;
    QString text;
};

// A QObject whose slots throw, to be connected through the guard.
class Handlers final : public QObject
{
    Q_OBJECT

public:
    // Changed only by takeText, so they count deliveries of the signal's argument.
    int calls = 0;
    QString lastText;

    void fail() { throw std::runtime_error("Falha ao gravar"); }
    void abort() { throw ui::Abort(); }
    void takeText(const QString& text)
    {
        ++calls;
        lastText = text;
    }
};

// Derives from std::exception alone, to show that any what() text passes through textOf unchanged.
class CustomError final : public std::exception
{
public:
    const char* what() const noexcept override { return "Operação inválida: código 10"; }
};

// A child that announces its own end, as a grid's model does when the grid goes with its form.
class Announcer final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // When the parent is a Form this runs from ~QWidget, after ~Form's body has set destroyed_.
    ~Announcer() override { emit ending(); }

signals:
    void ending();
};

// A form with a child whose signal reaches the form's own handlers. The child outlives the
// form's destructor: ~QWidget deletes it.
class Form final : public QWidget
{
    Q_OBJECT

public:
    explicit Form(int* lateCalls) : calls_(lateCalls)
    {
        auto* child = new Announcer(this);
        // One connection to a member function and one to a lambda with this as context, so both
        // forms of ui::connect are covered at the child's deletion.
        ui::connect(child, &Announcer::ending, this, &Form::onEnding);
        ui::connect(child, &Announcer::ending, this, [this] { onEnding(); });
    }
    // Set in the destructor body so onEnding can tell calls made on a half-destroyed form.
    ~Form() override { destroyed_ = true; }

    // Counts the calls that reach the form after its destructor ran (a half-destroyed form).
    void onEnding()
    {
        if (destroyed_)
            ++*calls_;
    }

private:
    int* calls_;
    bool destroyed_ = false;
};

} // namespace

class tst_Guard final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void completedWorkReportsSuccess();
    void abortIsDroppedSilently();
    void exceptionReachesHandlerOnceWithItsText_data();
    void exceptionReachesHandlerOnceWithItsText();
    void unknownExceptionGetsReadableText();
    void throwingHandlerDoesNotEscapeGuard();
    void connectMemberHandlerGuardsRealClick();
    void connectPassesSignalArgumentsAndTruncates();
    void connectLambdaSeesSignalSender();
    void handlersOfADestroyedFormAreNotCalled();

private:
    QList<Received> received_;
};

void tst_Guard::init()
{
    received_.clear();
    // Each report is recorded with its text as textOf gives it, and init clears the record first,
    // so each test sees only its own reports.
    ui::ExceptionHandler::install([this](QObject* sender, const std::exception& error) {
        received_.append({sender, ui::ExceptionHandler::textOf(error)});
    });
}

void tst_Guard::cleanup()
{
    ui::ExceptionHandler::reset();
}

void tst_Guard::completedWorkReportsSuccess()
{
    bool ran = false;
    // runGuarded returns true when the work finishes without throwing; a null sender is accepted.
    QVERIFY(ui::runGuarded(nullptr, [&] { ran = true; }));
    QVERIFY(ran);
    QVERIFY(received_.isEmpty());
}

void tst_Guard::abortIsDroppedSilently()
{
    // Installed so that any message shown would be recorded: Abort must reach neither the handler
    // nor the prompter, and runGuarded still returns false.
    ui::ScriptedPrompter prompter;
    QVERIFY(!ui::runGuarded(this, [] { throw ui::Abort(); }));
    QVERIFY(received_.isEmpty());
    QVERIFY(prompter.calls().isEmpty());
}

void tst_Guard::exceptionReachesHandlerOnceWithItsText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("runtime_error") << 0 << QStringLiteral("Falha de conexão");
    QTest::newRow("logic_error") << 1 << QStringLiteral("ORA-00001: unique constraint violated");
    QTest::newRow("own exception class") << 2 << QStringLiteral("Operação inválida: código 10");
}

void tst_Guard::exceptionReachesHandlerOnceWithItsText()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    // kind picks the exception type; each one must give exactly one report with this as sender and
    // the exact what() text.
    const bool completed = ui::runGuarded(this, [&] {
        if (kind == 0)
            throw std::runtime_error(text.toStdString());
        if (kind == 1)
            throw std::logic_error(text.toStdString());
        throw CustomError();
    });
    QVERIFY(!completed);
    QCOMPARE(received_.size(), 1);
    QCOMPARE(received_.first().sender, this);
    QCOMPARE(received_.first().text, text);
}

void tst_Guard::unknownExceptionGetsReadableText()
{
    // A thrown int is not a std::exception, yet it still reaches the handler, with the fixed text
    // "Erro desconhecido.".
    QVERIFY(!ui::runGuarded(this, [] { throw 42; }));
    QCOMPARE(received_.size(), 1);
    QCOMPARE(received_.first().text, QStringLiteral("Erro desconhecido."));
}

void tst_Guard::throwingHandlerDoesNotEscapeGuard()
{
    ui::ScriptedPrompter prompter;
    // Replaces the handler from init with one that throws, so the second failure has to be shown
    // through the prompter.
    ui::ExceptionHandler::install(
        [](QObject*, const std::exception&) { throw std::runtime_error("segunda"); });
    QPushButton button;
    QObject context;
    ui::connect(&button, &QPushButton::clicked, &context, [] { throw std::runtime_error("primeira"); });

    // A real click, so the exception leaves the slot during signal emission; one prompter call
    // must carry both texts.
    QTest::mouseClick(&button, Qt::LeftButton);

    QCOMPARE(prompter.calls().size(), 1);
    QVERIFY(prompter.calls().first().text.contains(QStringLiteral("primeira")));
    QVERIFY(prompter.calls().first().text.contains(QStringLiteral("segunda")));
}

void tst_Guard::connectMemberHandlerGuardsRealClick()
{
    QPushButton button;
    Handlers handlers;
    ui::connect(&button, &QPushButton::clicked, &handlers, &Handlers::fail);
    QPushButton abortButton;
    ui::connect(&abortButton, &QPushButton::clicked, &handlers, &Handlers::abort);

    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&abortButton, Qt::LeftButton);

    // The abort click adds nothing, so there is exactly one report; its sender is the button that
    // emitted the signal, not the receiving object.
    QCOMPARE(received_.size(), 1);
    QCOMPARE(received_.first().sender, &button);
    QCOMPARE(received_.first().text, QStringLiteral("Falha ao gravar"));
}

void tst_Guard::connectPassesSignalArgumentsAndTruncates()
{
    QLineEdit edit;
    Handlers handlers;
    int bareCalls = 0;
    // textEdited's QString goes to takeText, and the lambda with no parameters still runs, so the
    // argument it does not take is dropped.
    ui::connect(&edit, &QLineEdit::textEdited, &handlers, &Handlers::takeText);
    ui::connect(&edit, &QLineEdit::textEdited, &handlers, [&] { ++bareCalls; });

    // Two keystrokes give two textEdited emissions, the last with "ab".
    QTest::keyClicks(&edit, QStringLiteral("ab"));

    QCOMPARE(handlers.calls, 2);
    QCOMPARE(handlers.lastText, QStringLiteral("ab"));
    QCOMPARE(bareCalls, 2);
    QVERIFY(received_.isEmpty());
}

void tst_Guard::connectLambdaSeesSignalSender()
{
    QLineEdit edit;
    QObject context;
    // With a context object the reported sender is still the emitting line edit.
    ui::connect(&edit, &QLineEdit::textChanged, &context,
                [](const QString& text) { throw std::runtime_error(("Texto: " + text).toStdString()); });
    edit.setText(QStringLiteral("x"));
    QCOMPARE(received_.size(), 1);
    QCOMPARE(received_.first().sender, &edit);
    QCOMPARE(received_.first().text, QStringLiteral("Texto: x"));
}

// At the end of the scope ~Form runs, then ~QWidget deletes the Announcer, which emits ending;
// lateCalls counts any handler call after that point.
void tst_Guard::handlersOfADestroyedFormAreNotCalled()
{
    int lateCalls = 0;
    {
        Form form(&lateCalls);
        QVERIFY(form.findChild<Announcer*>());
    }
    // ~QWidget deleted the child, which emitted ending(): neither handler ran on what was left.
    QCOMPARE(lateCalls, 0);
    QVERIFY(received_.isEmpty());
}

QTEST_MAIN(tst_Guard)
#include "tst_Guard.moc"
