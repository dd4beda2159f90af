/*
 * Tests that the four lookup dialogs follow the library's lifecycle, using a LibrarySession wired
 * to criaPesquisas and liberaPesquisas. Loading creates all four globals with their object names,
 * hidden and with inactive queries. libExit destroys three of them in a fixed order, and each
 * global is already null when its destroyed signal fires. The multi-select lookup survives libExit
 * and goes only when the session itself ends.
 */
#include "lookup/LookupDialogs.h"

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/Query.h"
#include "support/LibrarySession.h"

#include <QPointer>
#include <QtTest>

// The four library-wide lookup dialogs through the library's lifecycle.
class tst_LookupDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void loadCreatesTheFourWithoutOpeningQueries();
    void libExitFreesThreeInOrderClearingEachGlobalFirst();
    void unloadDestroysTheMultiSelectLookup();
};

namespace {

// The session options point the lookup parts at criaPesquisas and liberaPesquisas, so each session
// creates and frees the dialogs through them.
testsupport::LibrarySession::Options opcoes()
{
    testsupport::LibrarySession::Options options;
    options.parts.createLookups = &criaPesquisas;
    options.parts.freeLookups = &liberaPesquisas;
    return options;
}

} // namespace

void tst_LookupDialogs::loadCreatesTheFourWithoutOpeningQueries()
{
    testsupport::LibrarySession sessao(opcoes());
    QVERIFY(F_PesquisaGlobal);
    QVERIFY(F_PesquisaGlobal2);
    QVERIFY(F_PesquisaGlobal5);
    QVERIFY(F_PesquisaGlobal5Report);
    QCOMPARE(F_PesquisaGlobal->objectName(), QString("F_PesquisaGlobal"));
    QCOMPARE(F_PesquisaGlobal2->objectName(), QString("F_PesquisaGlobal2"));
    QCOMPARE(F_PesquisaGlobal5->objectName(), QString("F_PesquisaGlobal5"));
    QCOMPARE(F_PesquisaGlobal5Report->objectName(), QString("F_PesquisaGlobal5Report"));
    QVERIFY(!F_PesquisaGlobal->Query->isActive());
    QVERIFY(!F_PesquisaGlobal2->Query->isActive());
    QVERIFY(!F_PesquisaGlobal5->Query->isActive());
    QVERIFY(!F_PesquisaGlobal5Report->Query->isActive());
    // The title ends with a blank after "Pesquisa".
    QCOMPARE(F_PesquisaGlobal->windowTitle(), QString("Pesquisa "));
    QVERIFY(!F_PesquisaGlobal->isVisible());
}

void tst_LookupDialogs::libExitFreesThreeInOrderClearingEachGlobalFirst()
{
    testsupport::LibrarySession sessao(opcoes());
    QStringList ordem;
    QList<bool> globalLimpo;
    // On destruction this records the dialog's name and whether its global already reads null. The
    // name is copied beforehand because the object is being torn down, and the lists are captured
    // by reference since they outlive every connection.
    const auto observa = [&](QObject* dialogo, auto leGlobal) {
        const QString nome = dialogo->objectName();
        QObject::connect(dialogo, &QObject::destroyed, [&, nome, leGlobal] {
            ordem << nome;
            globalLimpo << (leGlobal() == nullptr);
        });
    };
    observa(F_PesquisaGlobal, [] { return static_cast<QObject*>(F_PesquisaGlobal); });
    observa(F_PesquisaGlobal2, [] { return static_cast<QObject*>(F_PesquisaGlobal2); });
    observa(F_PesquisaGlobal5, [] { return static_cast<QObject*>(F_PesquisaGlobal5); });
    // A QPointer goes null when its object is destroyed, so it shows whether the multi-select
    // lookup survived libExit.
    QPointer<TF_PesquisaGlobal5Report> multipla = F_PesquisaGlobal5Report;

    sessao.libExit();

    QCOMPARE(ordem, (QStringList{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5"}));
    // Each true means that global was cleared before its dialog's destroyed signal.
    QCOMPARE(globalLimpo, (QList<bool>{true, true, true}));
    QVERIFY(!F_PesquisaGlobal);
    QVERIFY(!F_PesquisaGlobal2);
    QVERIFY(!F_PesquisaGlobal5);
    QVERIFY(multipla);
    // The global still points at the same surviving object.
    QCOMPARE(F_PesquisaGlobal5Report, multipla.data());
}

void tst_LookupDialogs::unloadDestroysTheMultiSelectLookup()
{
    QPointer<TF_PesquisaGlobal5Report> multipla;
    {
        testsupport::LibrarySession sessao(opcoes());
        multipla = F_PesquisaGlobal5Report;
        sessao.libExit();
        QVERIFY(multipla);
    }
    // Once the session is gone, both the QPointer and the global read null.
    QVERIFY(multipla.isNull());
    QVERIFY(!F_PesquisaGlobal5Report);
}

// QTEST_MAIN builds a full application object, which the widget dialogs need.
QTEST_MAIN(tst_LookupDialogs)
#include "tst_LookupDialogs.moc"
