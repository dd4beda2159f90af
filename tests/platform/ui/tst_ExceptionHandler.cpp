/*
 * Checks ui::ExceptionHandler's process-wide handler: install sets a callback that receives the
 * sender and the exception, reset goes back to the default, and handle sends each exception to
 * whichever is current. The default shows the exception text in an error box with Ok, which the
 * tests read from a ui::ScriptedPrompter's recorded calls. A handler that throws makes handle show
 * one error box with the original text followed by the thrown one. A handler that throws ui::Abort
 * ends handling with no box. cleanup resets after each test, so a handler installed by one test
 * never catches another's exception.
 */
#include "platform/ui/Abort.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/ScriptedPrompter.h"

#include <QTest>

#include <stdexcept>

class tst_ExceptionHandler final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void installedHandlerGetsSenderAndException();
    void defaultShowsTextInErrorBox();
    void throwingHandlerFallsBackToBothTexts_data();
    void throwingHandlerFallsBackToBothTexts();
    void handlerEndingInAbortShowsNothingMore();
    void handlerMayReplaceItselfWhileRunning();
    void resetRestoresDefault();
};

void tst_ExceptionHandler::cleanup()
{
    ui::ExceptionHandler::reset();
}

void tst_ExceptionHandler::installedHandlerGetsSenderAndException()
{
    ui::ScriptedPrompter prompter;
    QObject* seenSender = nullptr;
    QString seenText;
    ui::ExceptionHandler::install([&](QObject* sender, const std::exception& error) {
        seenSender = sender;
        seenText = ui::ExceptionHandler::textOf(error);
    });
    QVERIFY(ui::ExceptionHandler::isInstalled());

    // textOf must give back the exception's message for the handler to compare.
    ui::ExceptionHandler::handle(this, std::runtime_error("Almoxarifado não encontrado"));

    QCOMPARE(seenSender, this);
    QCOMPARE(seenText, QStringLiteral("Almoxarifado não encontrado"));
    // No prompter call: an installed handler replaces the error box instead of adding one.
    QVERIFY(prompter.calls().isEmpty());
}

void tst_ExceptionHandler::defaultShowsTextInErrorBox()
{
    QVERIFY(!ui::ExceptionHandler::isInstalled());
    ui::ScriptedPrompter prompter;

    ui::ExceptionHandler::handle(nullptr, std::runtime_error("Código inválido"));

    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Código inválido")});
    QCOMPARE(prompter.calls().first().icon, ui::Prompter::Icon::Error);
    QCOMPARE(prompter.calls().first().buttons, ui::Prompter::Buttons::Ok);
}

void tst_ExceptionHandler::throwingHandlerFallsBackToBothTexts_data()
{
    QTest::addColumn<bool>("throwsStdException");
    QTest::addColumn<QString>("secondText");
    // A std::exception adds its own message; any other thrown type, here the int 7, adds fixed
    // text instead.
    QTest::newRow("std::exception") << true << QStringLiteral("Tradução indisponível");
    QTest::newRow("anything else") << false << QStringLiteral("Erro desconhecido.");
}

void tst_ExceptionHandler::throwingHandlerFallsBackToBothTexts()
{
    QFETCH(bool, throwsStdException);
    QFETCH(QString, secondText);
    ui::ScriptedPrompter prompter;
    ui::ExceptionHandler::install([&](QObject*, const std::exception&) {
        if (throwsStdException)
            throw std::runtime_error("Tradução indisponível");
        throw 7;
    });

    ui::ExceptionHandler::handle(this, std::runtime_error("Falha original"));

    // Exactly one box, starting with the original exception's text and ending with the text from
    // the handler's failure.
    QCOMPARE(prompter.calls().size(), 1);
    const auto& call = prompter.calls().first();
    QVERIFY2(call.text.startsWith(QStringLiteral("Falha original")), qPrintable(call.text));
    QVERIFY2(call.text.endsWith(secondText), qPrintable(call.text));
    QCOMPARE(call.icon, ui::Prompter::Icon::Error);
    QCOMPARE(call.buttons, ui::Prompter::Buttons::Ok);
}

void tst_ExceptionHandler::handlerEndingInAbortShowsNothingMore()
{
    ui::ScriptedPrompter prompter;
    int calls = 0;
    ui::ExceptionHandler::install([&](QObject*, const std::exception&) {
        ++calls;
        throw ui::Abort();
    });
    // handle catches the Abort itself: the handler ran once and no box followed.
    ui::ExceptionHandler::handle(this, std::runtime_error("x"));
    QCOMPARE(calls, 1);
    QVERIFY(prompter.calls().isEmpty());
}

void tst_ExceptionHandler::handlerMayReplaceItselfWhileRunning()
{
    // The library's finalisation may remove the handler from inside a handler.
    QString seen;
    ui::ExceptionHandler::install([&seen](QObject*, const std::exception& error) {
        // reset runs while the handler is still executing; the call must finish with error still
        // readable, and afterwards no handler is installed.
        ui::ExceptionHandler::reset();
        seen = ui::ExceptionHandler::textOf(error);
    });
    ui::ExceptionHandler::handle(this, std::runtime_error("ainda visível"));
    QCOMPARE(seen, QStringLiteral("ainda visível"));
    QVERIFY(!ui::ExceptionHandler::isInstalled());
}

void tst_ExceptionHandler::resetRestoresDefault()
{
    ui::ScriptedPrompter prompter;
    int calls = 0;
    ui::ExceptionHandler::install([&](QObject*, const std::exception&) { ++calls; });
    // reset right after install drops the handler, so it is never called and the default box shows
    // instead.
    ui::ExceptionHandler::reset();

    ui::ExceptionHandler::handle(this, std::runtime_error("padrão"));

    QCOMPARE(calls, 0);
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("padrão")});
}

QTEST_MAIN(tst_ExceptionHandler)
#include "tst_ExceptionHandler.moc"
