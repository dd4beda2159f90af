/*
 * Checks the library's load, DBSync and unload cycle through LibrarySession. DBSync copies the
 * host's *BDE* session rows into Database1's parameters and sets the language, which the toolkit's
 * own buttons follow. Other tests cover the clock check before the transfer list opens, the list's
 * non-modal life, the library's own connection from the settings file named by
 * QORTA_TRANSFERENCIA_CONFIG, the role statement sent after connecting, teardown in LibExit, and
 * display formats. testParts makes every transfer list a ListScreen, and its counters g_created
 * and g_shown, reset in init, show whether a list was built and shown. Tests that need a fresh
 * data module unload and reload the library after setting the environment variable.
 */
#include "hostdb/Credentials.h"
#include "hostdb/Driver.h"
#include "hostdb/Session.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/TemporaryQuery.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/ui/ScriptedPrompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/DatabaseRoutines.h"
#include "shell/Library.h"
#include "shell/U_Datamodule_Library.h"
#include "shell/U_Erro.h"
#include "support/LibrarySession.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryFile>
#include <QTranslator>
#include <QtTest>

#include <sqlite3.h>

using namespace testsupport;

namespace {

// A stand-in for the transfer list: fills itself from the database when it is created.
int g_created = 0;
// Counts showEvent calls, which is the number of times any ListScreen became visible.
int g_shown = 0;

class ListScreen final : public QDialog
{
public:
    ListScreen()
    {
        ++g_created;
        // Building the screen runs a query, so creating the list needs a working connection, and a
        // positive rows value proves the query read the table.
        db::TemporaryQuery q({"SELECT COUNT(*) N FROM QORTA_MAT.TRANSFERENCIA"});
        q.open();
        rows = q.fieldByName("N").asInteger();
    }
    void showEvent(QShowEvent* e) override
    {
        ++g_shown;
        QDialog::showEvent(e);
    }
    int rows = 0;
};

// A host's own translation of the toolkit, installed before the library loads.
class HostTranslation final : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // Returning an empty string for every other text leaves those texts to the other
        // translators or to the toolkit's own source text.
        if (qstrcmp(context, "QPlatformTheme") != 0)
            return {};
        if (qstrcmp(sourceText, "&Yes") == 0)
            return QStringLiteral("&Ja");
        if (qstrcmp(sourceText, "&No") == 0)
            return QStringLiteral("&Nein");
        return {};
    }
    // Reports itself as not empty, because it loads no catalogue and all its texts come from
    // translate.
    bool isEmpty() const override { return false; }
};

// The captions of a Yes/No question's buttons, as the toolkit makes them now.
QStringList yesNoCaptions()
{
    // A new box on every call, so the captions reflect whatever translators are installed at that
    // moment.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Qorta"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text()};
}

Library::Parts testParts()
{
    Library::Parts parts;
    // The factory ignores the parent it is given.
    parts.createTransferList = [](QObject*) -> QWidget* { return new ListScreen; };
    return parts;
}

} // namespace

class tst_Library : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sessionRows_data();
    void sessionRows();
    void dbSyncTwiceEmptiesTheParameters();
    void language_data();
    void language();
    void hostTranslationOfTheToolkitIsKept();
    void clockCheck_data();
    void clockCheck();
    void clockReadFailureLeavesTheScreen();
    void nonModalScreens();
    void databaseAccessBeforeDBSyncOpensOwnConnection();
    void afterConnectEnablesTheRoleWhateverItsPassword_data();
    void afterConnectEnablesTheRoleWhateverItsPassword();
    void libExitFreesInOrder();
    void displayFormatsFromTheLoadOn_data();
    void displayFormatsFromTheLoadOn();

private:
    LibrarySession::Options options(bool dbSync = false) const
    {
        LibrarySession::Options o;
        o.dbSync = dbSync;
        // Each session built from these options gets ListScreen as its transfer list.
        o.parts = testParts();
        o.sessionRows = LibrarySession::Rows{};
        return o;
    }
};

void tst_Library::init()
{
    g_created = 0;
    g_shown = 0;
}

void tst_Library::cleanup()
{
    // Empty functions put the real server and local clocks back.
    hostdb::setServerClock({});
    Library::setLocalClock({});
    ui::clearModalActions();
}

void tst_Library::sessionRows_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<int>("rowsLeft");

    // Each row has the name, value and position to insert into qorta_session, then the parameters
    // Database1 should hold after DBSync and how many rows should remain in the table.
    QTest::newRow("two parameters") << QStringList{"*BDE*SERVER NAME", "*BDE*LANGUAGE"}
                                    << QStringList{"ORCL", "2"} << QList<int>{1, 2}
                                    << QStringList{"SERVER NAME=ORCL", "LANGUAGE=2"} << 0;
    // Parameters follow n_value, not the order of insertion. B is at position 2 and A at position
    // 1, so the result is "A=1", "B=2".
    QTest::newRow("position order") << QStringList{"*BDE*B", "*BDE*A"} << QStringList{"2", "1"}
                                    << QList<int>{2, 1} << QStringList{"A=1", "B=2"} << 0;
    // Every *BDE* is removed, so "*BDE*X*BDE*Y" becomes "XY".
    QTest::newRow("prefix in the middle")
        << QStringList{"*BDE*X*BDE*Y"} << QStringList{"v"} << QList<int>{1} << QStringList{"XY=v"} << 0;
    // The prefix must match in upper case. "*bde*LANGUAGE" is not copied and stays in the table,
    // while the copied row is deleted.
    QTest::newRow("lower-case prefix")
        << QStringList{"*bde*LANGUAGE", "*BDE*USER NAME"} << QStringList{"3", "ALMOX"} << QList<int>{1, 2}
        << QStringList{"USER NAME=ALMOX"} << 1;
    // A name that does not start with the prefix is neither copied nor removed.
    QTest::newRow("other rows") << QStringList{"HOST*BDE*X"} << QStringList{"1"} << QList<int>{1}
                                << QStringList{} << 1;
    // A null value yields the name with nothing after the equals sign.
    QTest::newRow("null value") << QStringList{"*BDE*PASSWORD"} << QStringList{QString()} << QList<int>{1}
                                << QStringList{"PASSWORD="} << 0;
}

void tst_Library::sessionRows()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, params);
    QFETCH(int, rowsLeft);
    LibrarySession session(options());
    for (int i = 0; i < names.size(); ++i)
        exec(session.db(), "INSERT INTO qorta.qorta_session (name, c_value, n_value) VALUES (:n, :v, :p)",
             {{"n", names[i]}, {"v", values[i]}, {"p", positions[i]}});
    session.dbSync();
    QCOMPARE(DataModule_Library->Database1->params(), params);
    QVERIFY(DataModule_Library->Database1->isAttached());
    // DBSync deletes every row it copied and keeps the others.
    QCOMPARE(scalar(session.db(), "SELECT COUNT(*) FROM qorta.qorta_session").toInt(), rowsLeft);
}

void tst_Library::dbSyncTwiceEmptiesTheParameters()
{
    LibrarySession session(options());
    session.writeSessionRows({{"LANGUAGE", "2"}, {"SERVER NAME", session.host().folder()}});
    session.dbSync();
    QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 2);
    // The first DBSync consumed the rows, so the second finds none. The parameters become empty
    // and the language falls back to 1.
    session.dbSync();
    QCOMPARE(DataModule_Library->Database1->params(), QStringList());
    QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
    // Still in the host's session: the helpers run on it.
    QCOMPARE(UsuarioBanco(), QString("ALMOX"));
}

void tst_Library::language_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("yesNo"); // the toolkit's own buttons follow the language
    // Languages 1, 2 and 3 give the Portuguese, Spanish and English captions.
    const QStringList portugues{"&Sim", "&Não"};
    const QStringList espanhol{"&Sí", "&No"};
    const QStringList ingles{"&Yes", "&No"};
    QTest::newRow("Portuguese") << "1" << 1 << portugues;
    QTest::newRow("Spanish") << "2" << 2 << espanhol;
    QTest::newRow("English") << "3" << 3 << ingles;
    // The value is trimmed before parsing. Text that is not a number, an empty value and a missing
    // row all fall back to 1.
    QTest::newRow("blanks") << " 3 " << 3 << ingles;
    QTest::newRow("not a number") << "pt" << 1 << portugues;
    QTest::newRow("empty") << "" << 1 << portugues;
    QTest::newRow("absent") << "-" << 1 << portugues;
}

void tst_Library::language()
{
    QFETCH(QString, value);
    QFETCH(int, language);
    QFETCH(QStringList, yesNo);
    {
        LibrarySession session(options());
        // Portuguese from the moment the library is loaded.
        QCOMPARE(yesNoCaptions(), QStringList({"&Sim", "&Não"}));
        if (value != "-")
            session.writeSessionRows({{"LANGUAGE", value}});
        session.dbSync();
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), language);
        QCOMPARE(yesNoCaptions(), yesNo);
        // libExit keeps the chosen language, and only destroying the session at the end of the
        // block restores the toolkit's English.
        session.libExit();
        QCOMPARE(yesNoCaptions(), yesNo);
    }
    // Unloading the library gives the host back the toolkit as it was.
    QCOMPARE(yesNoCaptions(), QStringList({"&Yes", "&No"}));
}

void tst_Library::hostTranslationOfTheToolkitIsKept()
{
    HostTranslation host;
    QCoreApplication::installTranslator(&host);
    {
        LibrarySession session(options());
        session.writeSessionRows({{"LANGUAGE", "2"}});
        session.dbSync();
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 2);
        // The host's translator still wins for Yes and No while Spanish is active.
        QCOMPARE(yesNoCaptions(), QStringList({"&Ja", "&Nein"}));
        // The toolkit's texts the host does not translate stay as the toolkit has them.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
    }
    // The host's translator outlives the library and is removed only by the host.
    QCOMPARE(yesNoCaptions(), QStringList({"&Ja", "&Nein"}));
    QCoreApplication::removeTranslator(&host);
}

void tst_Library::clockCheck_data()
{
    QTest::addColumn<int>("serverAheadSeconds");
    QTest::addColumn<bool>("opens");
    QTest::newRow("same time") << 0 << true;
    // The limit is three hours either way, inclusive, so one second more refuses to open the list.
    QTest::newRow("exactly three hours ahead") << 3 * 3600 << true;
    QTest::newRow("exactly three hours behind") << -3 * 3600 << true;
    QTest::newRow("three hours and one second ahead") << 3 * 3600 + 1 << false;
    QTest::newRow("three hours and one second behind") << -(3 * 3600 + 1) << false;
}

void tst_Library::clockCheck()
{
    QFETCH(int, serverAheadSeconds);
    QFETCH(bool, opens);
    LibrarySession session(options(true));
    // A fixed local time, with the server clock moved from it by the row's offset.
    const QDateTime local(QDate(2024, 6, 10), QTime(12, 0, 0));
    Library::setLocalClock([local] { return local; });
    hostdb::setServerClock([=] { return local.addSecs(serverAheadSeconds); });
    ui::ScriptedPrompter prompter;
    if (opens)
        ui::onNextModal([](QDialog* dialog) { dialog->accept(); });
    Library::executa_transferencia(true);
    // The list is built even when it is refused, so the clock is checked after creation.
    QCOMPARE(g_created, 1);
    QCOMPARE(g_shown, opens ? 1 : 0);
    QCOMPARE(prompter.texts(),
             opens ? QStringList()
                   : QStringList{"Data/hora do servidor é muito diferente do computador local."});
    if (!opens) {
        // The refusal is a single warning with only an Ok button.
        QCOMPARE(prompter.calls().first().icon, ui::Prompter::Icon::Warning);
        QCOMPARE(prompter.calls().first().buttons, ui::Prompter::Buttons::Ok);
    }
    QCOMPARE(ui::pendingModalActions(), 0);
    QVERIFY(!Library::transferList()); // destroyed before the call returned
}

void tst_Library::clockReadFailureLeavesTheScreen()
{
    LibrarySession session(options(true));
    // The server clock cannot be read: the connection is gone after the list was filled.
    Library::executa_transferencia(false);
    QPointer<QWidget> screen = Library::transferList();
    QVERIFY(screen);
    QVERIFY(screen->isVisible());
    hostdb::instruments::failStatement(2); // the list's own statement runs first, then the clock
    bool failed = false;
    try {
        Library::executa_transferencia(true);
    } catch (const std::exception&) {
        failed = true;
    }
    // Reset before the checks, because cleanup here does not clear injected failures and a failing
    // check would leave it active.
    hostdb::instruments::failStatement(0);
    QVERIFY(failed);
    QVERIFY(Library::transferList()); // neither shown nor destroyed
    QCOMPARE(g_shown, 1);
}

void tst_Library::nonModalScreens()
{
    LibrarySession session(options(true));
    Library::executa_transferencia(false);
    QWidget* first = Library::transferList();
    // Each non-modal call builds a new list and leaves the earlier one open. transferList returns
    // the latest.
    Library::executa_transferencia(false);
    QWidget* second = Library::transferList();
    QVERIFY(first && second && first != second);
    QVERIFY(first->isVisible() && second->isVisible());
    second->close();
    QVERIFY(!second->isVisible());
    QCOMPARE(Library::transferList(), second); // hidden, kept until unload
}

void tst_Library::databaseAccessBeforeDBSyncOpensOwnConnection()
{
    QTemporaryFile config;
    QVERIFY(config.open());
    LibrarySession session(options(false));
    // The settings name the driver, server folder, user and passwords. The role password comes
    // from the host database.
    config.write(QStringLiteral("[database]\ndriver=QORTASQLITE\nserver=%1\nuser=SUPERVISOR\npassword=%2\n"
                                "[role]\npassword=%3\n")
                     .arg(session.host().folder(), HostDb::password("SUPERVISOR"), HostDb::rolePassword())
                     .toUtf8());
    config.flush();
    qputenv("QORTA_TRANSFERENCIA_CONFIG", config.fileName().toLocal8Bit());
    // The data module reads the settings when it is created: make a fresh one.
    Library::LibExit();
    Library::unload();
    Library::load(testParts());
    struct Unset
    {
        // The destructor clears the variable when the test leaves, even after a failed check.
        ~Unset() { qunsetenv("QORTA_TRANSFERENCIA_CONFIG"); }
    } unset;

    Library::executa_transferencia(false);
    auto* screen = static_cast<ListScreen*>(Library::transferList());
    QVERIFY(screen);
    QVERIFY(screen->rows > 0);
    QVERIFY(DataModule_Library->Database1->isConnected());
    // Connected but not attached, because the library opened its own connection instead of taking
    // the host's session.
    QVERIFY(!DataModule_Library->Database1->isAttached());
    // The after-connect step ran on the library's own connection.
    QCOMPARE(UsuarioBanco(), QString("SUPERVISOR"));
    QCOMPARE(EmpresaAtual().toInt(), 1);
}

// Oracle takes a password after IDENTIFIED BY unquoted only when it is a plain name; any other
// goes as a quoted identifier, and the embedded database's SET ROLE reads it so.
void tst_Library::afterConnectEnablesTheRoleWhateverItsPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("statement");
    // A password that is a plain name goes unquoted.
    QTest::newRow("plain") << "K7QPZ2M9XW4RT8LB3NF6HD1YC5VJ0"
                           << "SET ROLE QORTA_USER IDENTIFIED BY K7QPZ2M9XW4RT8LB3NF6HD1YC5VJ0";
    // A leading digit forces quotes.
    QTest::newRow("digit first") << "7KQPZ2M9XW4RT8LB3NF6HD1YC5VJ0"
                                 << "SET ROLE QORTA_USER IDENTIFIED BY \"7KQPZ2M9XW4RT8LB3NF6HD1YC5VJ0\"";
    // A quote inside the password is doubled within the quotes, so Pa"ss w;rd-1 becomes "Pa""ss
    // w;rd-1".
    QTest::newRow("quote, blank, punctuation") << "Pa\"ss w;rd-1"
                                               << "SET ROLE QORTA_USER IDENTIFIED BY \"Pa\"\"ss w;rd-1\"";
}

void tst_Library::afterConnectEnablesTheRoleWhateverItsPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, statement);
    LibrarySession session(options(false));
    {
        sqlite3* system = nullptr;
        const QByteArray path = QDir(session.host().folder()).filePath("system.db").toUtf8();
        QCOMPARE(sqlite3_open_v2(path.constData(), &system, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // The role password is written straight into system.db and closed before the library opens
        // the database.
        hostdb::Credentials::setRolePassword(system, "QORTA_USER", password);
        sqlite3_close(system);
    }
    QTemporaryFile config;
    QVERIFY(config.open());
    // Closed so that QSettings can write the file by name. QSettings saves when it is destroyed at
    // the end of the block, before the library reads the file.
    config.close();
    {
        QSettings settings(config.fileName(), QSettings::IniFormat);
        settings.setValue("database/driver", QString::fromLatin1(hostdb::Driver::Name));
        settings.setValue("database/server", session.host().folder());
        settings.setValue("database/user", "SUPERVISOR");
        settings.setValue("database/password", HostDb::password("SUPERVISOR"));
        settings.setValue("role/password", password);
    }
    qputenv("QORTA_TRANSFERENCIA_CONFIG", config.fileName().toLocal8Bit());
    struct Unset
    {
        ~Unset()
        {
            qunsetenv("QORTA_TRANSFERENCIA_CONFIG");
            hostdb::instruments::setRecordStatements(false);
            hostdb::instruments::clearReceivedStatements();
        }
    } unset;
    Library::LibExit();
    Library::unload();
    Library::load(testParts());
    // Recording starts after the reload, so statement 0 is the first one on the new connection.
    hostdb::instruments::clearReceivedStatements();
    hostdb::instruments::setRecordStatements(true);

    // The list needs the connection, which the after-connect step, SET ROLE first, must open.
    Library::executa_transferencia(false);
    auto* screen = static_cast<ListScreen*>(Library::transferList());
    QVERIFY(screen);
    QVERIFY(screen->rows > 0);
    QVERIFY(DataModule_Library->Database1->isConnected());
    // value(0) gives an empty string if nothing was recorded, so the comparison fails and does not
    // crash.
    QCOMPARE(hostdb::instruments::receivedStatements().value(0), statement + "\r\n");
}

void tst_Library::libExitFreesInOrder()
{
    LibrarySession session(options(true));
    // A QPointer shows that the dialog object itself was deleted, not just the global pointer
    // cleared.
    QPointer<TF_Erro> erro = F_Erro;
    QVERIFY(erro);
    session.libExit();
    QVERIFY(!F_Erro);
    QVERIFY(!DataModule_Library);
    QVERIFY(!erro);
}

void tst_Library::displayFormatsFromTheLoadOn_data()
{
    QTest::addColumn<QString>("expressao");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("texto");
    QTest::newRow("a value, six decimals") << "1234.5"
                                           << ",0.000000"
                                           << "1.234,500000";
    QTest::newRow("a quantity, five decimals") << "2.5"
                                               << "###,##0.00000"
                                               << "2,50000";
    QTest::newRow("a date without its time") << "TO_DATE('02/07/2024 16:05', 'DD/MM/YYYY HH24:MI')"
                                             << "dd/MM/yyyy"
                                             << "02/07/2024";
}

void tst_Library::displayFormatsFromTheLoadOn()
{
    QFETCH(QString, expressao);
    QFETCH(QString, formato);
    QFETCH(QString, texto);
    // The library loaded and handed the session over, and no screen created.
    LibrarySession session;
    QVERIFY(Library::isLoaded());
    QVERIFY(db::Field::displayFormatter());
    db::TemporaryQuery q({QStringLiteral("SELECT ") + expressao + QStringLiteral(" V FROM DUAL")});
    q.open();
    db::Field& campo = q.fieldByName(QStringLiteral("V"));
    campo.setDisplayFormat(formato);
    QCOMPARE(campo.displayText(), texto);
}

QTEST_MAIN(tst_Library)
#include "tst_library.moc"
