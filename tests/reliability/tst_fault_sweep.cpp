#include "ReliabilityFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe_Item.h"

#include <QAbstractItemView>
#include <QtTest>

#include <functional>
#include <map>

using namespace reliability;
using namespace testsupport;
using Lista = TF_Transferencia_Material_Almoxarifado;
using Editor = TF_Transferencia_Material_Almoxarifado_Detalhe;
using EditorItem = TF_Transferencia_Material_Almoxarifado_Detalhe_Item;
using Button = ui::Prompter::Button;

namespace {

// Every writing action of the transfer function is run once through the real screens to count
// its statements, then once per statement with that statement failing (ORA-20999 from the
// embedded driver's fault switch), and once per statement with the connection dropping there
// (ORA-03113; everything after it fails too). After each run the database must be exactly as
// before the action or exactly as after it, the user must have been told, and the screen must
// be in the state the failure leaves it in (the typed values kept while nothing was stored).

enum class Mode
{
    Fail,
    Drop
};

enum class Outcome
{
    Before,
    After,
    Between
};

const char* nameOf(Outcome o)
{
    switch (o) {
    case Outcome::Before:
        return "before";
    case Outcome::After:
        return "after";
    case Outcome::Between:
        return "in between";
    }
    return "";
}

// What one run saw around the action's gesture.
struct Observation
{
    bool reached = false;
    qint64 statements = 0;
    QStringList received;
    Snapshot before;
    Snapshot database;
    Outcome outcome = Outcome::After;
    QString screen; // empty when the screen was as it should be
    bool transactionLeft = false;
    bool errorLoop = false;
    QStringList errors;
    QStringList messages;
    // After a failure that stored nothing, the user tries again, the fault gone: that must store
    // the action exactly once and tell of no error.
    bool retried = false;
    Outcome retryOutcome = Outcome::Before;
    QStringList retryErrors;
};

// The reference of an action: its statements and the database before and after it.
struct Reference
{
    QStringList statements;
    Snapshot before;
    Snapshot after;
    bool reached = false;
    QStringList errors; // error dialogs of the run without a fault: there must be none
};

// Handed to an action: the action brings the screens to the gesture, then calls act().
class Probe final
{
public:
    Probe(Run& run, User& user, qint64 point, Mode mode, const Reference* reference)
        : m_run(run), m_user(user), m_point(point), m_mode(mode), m_reference(reference)
    {
    }

    // Runs the gesture with the fault armed, then observes the database and the screen; screen
    // returns what is wrong with the screen for the outcome (empty when nothing is).
    void act(const std::function<void()>& gesture, const std::function<QString(Outcome)>& screen)
    {
        if (!m_reference)
            m_seen.before = m_run.snapshot();
        m_user.forget();
        hostdb::instruments::clearReceivedStatements();
        hostdb::instruments::setRecordStatements(true);
        hostdb::instruments::resetStatementCount();
        hostdb::instruments::failStatement(m_point, m_mode == Mode::Drop);
        gesture();
        hostdb::instruments::failStatement(0);
        hostdb::instruments::setRecordStatements(false);
        m_seen.statements = hostdb::instruments::statementCount();
        m_seen.received = hostdb::instruments::receivedStatements();
        m_seen.errors = m_user.errors;
        m_seen.messages = m_user.messages;
        m_seen.errorLoop = m_user.errorLoop;
        m_seen.transactionLeft = DataModule_Library && DataModule_Library->Database1->inTransaction();
        m_seen.database = m_run.snapshot();
        m_seen.outcome = m_reference ? classify(m_seen.database) : Outcome::After;
        if (m_seen.outcome != Outcome::Between)
            m_seen.screen = screen(m_seen.outcome);
        m_seen.reached = true;
        if (m_reference && m_mode == Mode::Fail && m_seen.outcome == Outcome::Before) {
            m_user.forget();
            gesture();
            m_seen.retried = true;
            m_seen.retryErrors = m_user.errors;
            const Snapshot again = m_run.snapshot();
            m_seen.retryOutcome = classify(again);
            if (m_seen.retryOutcome != Outcome::After)
                m_seen.retryErrors
                    << QStringLiteral("differs from the action's result in ") +
                           differingTables(m_reference->after, again).join(QStringLiteral(", "));
        }
    }

    const Observation& seen() const { return m_seen; }

private:
    Outcome classify(const Snapshot& database) const
    {
        if (database == m_reference->before)
            return Outcome::Before;
        if (database == m_reference->after)
            return Outcome::After;
        return Outcome::Between;
    }

    Run& m_run;
    User& m_user;
    qint64 m_point;
    Mode m_mode;
    const Reference* m_reference;
    Observation m_seen;
};

// The screens of one run: the list, and the script for the windows it opens.
struct Screens
{
    Run& run;
    User& user;
    Probe& probe;
    Lista& lista;
};

struct Action
{
    QString name;
    bool sizeGrid = false; // runs on the folder with size-grade purchasing on
    std::function<void(Screens&)> play;
};

void digita(QWidget* edit, const QString& texto, bool sai = true)
{
    edit->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, texto);
    if (sai)
        QTest::keyClick(edit, Qt::Key_Tab);
}

QString esperado(bool ok, const QString& problema)
{
    return ok ? QString() : problema;
}

// Types 4 into the label quantity of the first size of the item editor's grid and confirms the
// cell: the row is left in edit, to be posted by moving to the next size.
void digitaPrimeiroTamanho(EditorItem& item)
{
    ui::DBGrid* grade = item.DBGrid_Tamanho;
    grade->setFocus(Qt::OtherFocusReason);
    grade->setCurrentIndex(grade->model()->index(0, 2));
    QTest::keyClicks(grade, QStringLiteral("4"));
    if (QWidget* celula = QApplication::focusWidget(); celula && celula != grade)
        QTest::keyClick(celula, Qt::Key_Return);
}

// Moving to the next size posts the typed one. Saved, nothing is left pending; otherwise the row
// is back in edit with the typed 4 over what the database holds (what cancelling shows again).
// The size leaves the item's total as it was, so it is stored before the item's save, which
// refuses the product with its message and stores nothing more.
void postaTamanho(Screens& s, EditorItem& item, db::Query& itens)
{
    ui::DBGrid* grade = item.DBGrid_Tamanho;
    db::Query& tamanhos = *item.Q_Tamanho;
    const QVariant gravado = tamanhos.fieldByName("QUANTIDADE_ETIQUETA").oldValue();
    s.probe.act([grade] { QTest::keyClick(grade, Qt::Key_Down); },
                [&item, &tamanhos, &itens, gravado](Outcome o) {
                    if (o == Outcome::After)
                        return esperado(!itens.updatesPending() && !tamanhos.isEditing(),
                                        "the size or the item left unsaved");
                    const db::Field& quantidade = tamanhos.fieldByName("QUANTIDADE_ETIQUETA");
                    if (!item.isVisible() || !tamanhos.isEditing() || quantidade.asFloat() != 4)
                        return QStringLiteral("the typed size quantity is lost");
                    return esperado(quantidade.oldValue() == gravado,
                                    "the size row no longer holds the stored quantity");
                });
}

// Opens the transfer id through "&Altera" (the login is answered by the user), and runs script in
// the editor.
void abre(Screens& s, double id, const std::function<void(Editor&)>& script)
{
    s.user.onWindow = [script](QDialog* dialog) {
        if (auto* editor = qobject_cast<Editor*>(dialog))
            script(*editor);
    };
    if (!s.lista.Q_Transferencia->locate(QStringLiteral("ID_TRANSFERENCIA"), id))
        QFAIL("the demo transfer is not in the list");
    s.lista.B_Altera->click();
}

QList<Action> actions()
{
    QList<Action> list;

    // A new transfer between companies 1 and 2; the cursor is still in the destination code
    // when "&Grava" is pressed, so the save runs its check first.
    list.append({QStringLiteral("save the transfer header"), false, [](Screens& s) {
                     s.user.onWindow = [&s](QDialog* dialog) {
                         auto* e = qobject_cast<Editor*>(dialog);
                         if (!e)
                             return;
                         digita(e->DBEdit1, QStringLiteral("1"));
                         digita(e->DBEdit2, QStringLiteral("10"), false);
                         db::Query& q = *s.lista.Q_Transferencia;
                         s.probe.act([e] { e->B_Grava->click(); },
                                     [e, &q](Outcome o) {
                                         if (o == Outcome::After)
                                             return esperado(!q.isActive() || !q.updatesPending(),
                                                             "updates left pending after the save");
                                         return esperado(
                                             e->isVisible() && q.isEditing() &&
                                                 q.fieldByName("CODIGO_ALMOXARIFADO").asInteger() == 1 &&
                                                 q.fieldByName("CODIGO_ALMOXARIFADO_DESTINO").asInteger() ==
                                                     10 &&
                                                 e->DBEdit2->text() == QLatin1String("10"),
                                             "the header is not back in edit with the typed codes");
                                     });
                     };
                     s.lista.B_Novo->click();
                 }});

    // A new item of 3 UN of material 1 in transfer 2; the cursor is in the quantity.
    list.append({QStringLiteral("save an item"), false, [](Screens& s) {
                     abre(s, 2, [&s](Editor& e) {
                         s.user.onWindow = [&s, &e](QDialog* dialog) {
                             auto* item = qobject_cast<EditorItem*>(dialog);
                             if (!item)
                                 return;
                             digita(item->DBEdit_Material, QStringLiteral("1"));
                             digita(item->DBEdit_Quantidade, QStringLiteral("3"), false);
                             db::Query& q = *e.Q_Item_Transferencia;
                             s.probe.act([item] { item->B_Grava->click(); },
                                         [item, &q](Outcome o) {
                                             if (o == Outcome::After)
                                                 return esperado(!q.updatesPending(),
                                                                 "updates left pending after the save");
                                             return esperado(
                                                 item->isVisible() && q.isEditing() &&
                                                     q.fieldByName("CODIGO_MATERIAL").asInteger() == 1 &&
                                                     q.fieldByName("QUANTIDADE_DIGITADA").asFloat() == 3,
                                                 "the item is not back in edit with the typed values");
                                         });
                         };
                         e.b_adiciona->click();
                     });
                 }});

    // The first item of transfer 2.
    list.append(
        {QStringLiteral("delete an item"), false, [](Screens& s) {
             s.user.answer(QStringLiteral("Deseja excluir registro?"), Button::Yes);
             abre(s, 2, [&s](Editor& e) {
                 db::Query& q = *e.Q_Item_Transferencia;
                 const int antes = q.recordCount();
                 const QVariant item = q.fieldByName("ID_ITEM_TRANSFERENCIA").value();
                 s.probe.act(
                     [&e] { e.b_exclui->click(); },
                     [&q, antes, item](Outcome o) {
                         if (o == Outcome::Before && q.fieldByName("ID_ITEM_TRANSFERENCIA").value() != item)
                             return QStringLiteral(
                                        "the item that was not deleted is no longer the current one (now %1)")
                                 .arg(q.fieldByName("ID_ITEM_TRANSFERENCIA").asString());
                         return esperado(!q.updatesPending() && !q.isEditing() &&
                                             q.recordCount() == (o == Outcome::Before ? antes : antes - 1),
                                         "the item list does not show what is stored");
                     });
             });
         }});

    // Transfer 1, pending and without invoice, through "&Exclui" and the login.
    list.append({QStringLiteral("delete a transfer"), false, [](Screens& s) {
                     s.user.answer(QStringLiteral("Deseja excluir registro?"), Button::Yes);
                     db::Query& q = *s.lista.Q_Transferencia;
                     QVERIFY(q.locate(QStringLiteral("ID_TRANSFERENCIA"), 1));
                     s.probe.act([&s] { s.lista.B_Exclui->click(); },
                                 [&q](Outcome o) {
                                     const bool naLista = q.locate(QStringLiteral("ID_TRANSFERENCIA"), 1);
                                     return esperado(!q.updatesPending() && naLista == (o == Outcome::Before),
                                                     "the list does not show what is stored");
                                 });
                 }});

    // Transfer 11, between companies and without items, with size-grade purchasing.
    list.append({QStringLiteral("generate items"), true, [](Screens& s) {
                     abre(s, 11, [&s](Editor& e) {
                         db::Query& q = *e.Q_Item_Transferencia;
                         s.probe.act([&e] { e.B_Gerar->click(); },
                                     [&q](Outcome o) {
                                         return esperado(o == Outcome::After || (q.isActive() && q.isEmpty()),
                                                         "items shown that were not stored");
                                     });
                     });
                 }});

    // The first size (P) of the generated item of product 10 in transfer 1: 4 is typed into its
    // label quantity and the cursor moves to the next size, which posts the row.
    list.append({QStringLiteral("post a size row"), true, [](Screens& s) {
                     abre(s, 1, [&s](Editor& e) {
                         s.user.onWindow = [&s, &e](QDialog* dialog) {
                             auto* item = qobject_cast<EditorItem*>(dialog);
                             if (!item)
                                 return;
                             digitaPrimeiroTamanho(*item);
                             postaTamanho(s, *item, *e.Q_Item_Transferencia);
                         };
                         QVERIFY(e.Q_Item_Transferencia->locate(QStringLiteral("CODIGO_MATERIAL"), 10));
                         e.b_modifica->click();
                     });
                 }});

    // Transfer 2, between companies, with items and no invoice yet.
    list.append({QStringLiteral("generate the output invoice"), false, [](Screens& s) {
                     s.user.answer(QStringLiteral("Deseja gerar a Nota de Saída? "), Button::Yes);
                     abre(s, 2, [&s](Editor& e) {
                         s.probe.act([&e] { e.SpeedButton1->click(); },
                                     [&e](Outcome o) {
                                         return esperado(
                                             o == Outcome::After ||
                                                 e.SpeedButton1->text() == QLatin1String("&Gerar Nota"),
                                             "the button offers to delete an invoice that is not there");
                                     });
                     });
                 }});

    // Transfer 3, whose invoice is generated, not printed.
    list.append({QStringLiteral("delete the output invoice"), false, [](Screens& s) {
                     s.user.answer(QStringLiteral("Deseja excluir a Nota de Saída? "), Button::Yes);
                     abre(s, 3, [&s](Editor& e) {
                         s.probe.act([&e] { e.SpeedButton1->click(); },
                                     [&e](Outcome o) {
                                         return esperado(
                                             o == Outcome::After ||
                                                 e.SpeedButton1->text() == QLatin1String("&Excluir Nota"),
                                             "the button offers to generate an invoice that is there");
                                     });
                     });
                 }});
    return list;
}

// One line of the table printed at the end.
struct Row
{
    QString action;
    qint64 points = 0;
    int runs = 0;
    int held = 0;
};

} // namespace

Q_DECLARE_METATYPE(Mode)

class tst_FaultSweep final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sweep_data();
    void sweep();

private:
    Observation play(const Action& action, qint64 point, Mode mode, const Reference* reference);
    const Reference& reference(const Action& action);

    std::unique_ptr<PreparedFolder> m_normal;
    std::unique_ptr<PreparedFolder> m_sizeGrid;
    std::map<QString, Reference> m_references;
    std::map<int, Row> m_table; // by the action's place in the list
};

void tst_FaultSweep::initTestCase()
{
    m_normal = std::make_unique<PreparedFolder>();
    // Size-grade purchasing on, and a generated item of product 10 (sizes P to GG) in transfer 1
    // with its first two sizes stored.
    m_sizeGrid = std::make_unique<PreparedFolder>(&prepareSizeGridItem);
}

void tst_FaultSweep::cleanupTestCase()
{
    qInfo("%-30s %8s %6s %s", "action", "points", "runs", "all held");
    qint64 points = 0;
    int runs = 0, held = 0;
    for (const auto& [index, row] : m_table) {
        qInfo("%-30s %8lld %6d %s", qPrintable(row.action), row.points, row.runs,
              row.held == row.runs ? "yes" : qPrintable(QStringLiteral("no (%1 held)").arg(row.held)));
        points += row.points;
        runs += row.runs;
        held += row.held;
    }
    qInfo("%-30s %8lld %6d %s", "total", points, runs,
          held == runs ? "yes" : qPrintable(QStringLiteral("no (%1 held)").arg(held)));
}

Observation tst_FaultSweep::play(const Action& action, qint64 point, Mode mode, const Reference* reference)
{
    Run run((action.sizeGrid ? m_sizeGrid : m_normal)->folder());
    User user;
    user.answer(QStringLiteral("Dados alterados. Deseja gravar o registro?"), Button::No);
    Probe probe(run, user, point, mode, reference);
    Lista lista;
    lista.show();
    Screens screens{run, user, probe, lista};
    user.arm();
    action.play(screens);
    return probe.seen();
}

const Reference& tst_FaultSweep::reference(const Action& action)
{
    auto it = m_references.find(action.name);
    if (it != m_references.end())
        return it->second;
    const Observation seen = play(action, 0, Mode::Fail, nullptr);
    Reference r;
    r.statements = seen.received;
    r.before = seen.before;
    r.after = seen.database;
    r.reached = seen.reached;
    r.errors = seen.errors;
    return m_references.emplace(action.name, r).first->second;
}

void tst_FaultSweep::sweep_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Mode>("mode");
    const QList<Action> list = actions();
    for (int i = 0; i < list.size(); ++i) {
        QTest::newRow(qPrintable(list[i].name + QStringLiteral(", failing"))) << i << Mode::Fail;
        QTest::newRow(qPrintable(list[i].name + QStringLiteral(", dropping"))) << i << Mode::Drop;
    }
}

void tst_FaultSweep::sweep()
{
    QFETCH(int, index);
    QFETCH(Mode, mode);
    const Action action = actions().at(index);
    const Reference& ref = reference(action);
    QVERIFY2(!ref.statements.isEmpty(), "the action ran no statement");
    QVERIFY2(ref.reached, "the action's gesture was not reached");
    QVERIFY2(ref.errors.isEmpty(), qPrintable(QStringLiteral("without a fault the action told: ") +
                                              ref.errors.join(QStringLiteral(" | "))));
    QVERIFY2(ref.before != ref.after, "the action changed nothing");

    const QString expected =
        mode == Mode::Fail ? QStringLiteral("falha injetada") : TF_Erro::connectionLostMessage();
    QStringList failures;
    int held = 0;
    for (qint64 point = 1; point <= ref.statements.size(); ++point) {
        const Observation seen = play(action, point, mode, &ref);
        const QString where = QStringLiteral("point %1 (%2)")
                                  .arg(point)
                                  .arg(ref.statements.at(point - 1).simplified().left(70));
        QStringList wrong;
        if (!seen.reached)
            wrong << QStringLiteral("the gesture was not reached");
        else if (seen.received.value(int(point) - 1) != ref.statements.at(point - 1))
            wrong << QStringLiteral("another statement came at this point: %1")
                         .arg(seen.received.value(int(point) - 1));
        if (seen.outcome == Outcome::Between)
            wrong << QStringLiteral("database in between (%1)")
                         .arg(differingTables(ref.before, seen.database).join(QStringLiteral(", ")));
        if (seen.transactionLeft)
            wrong << QStringLiteral("a transaction was left open");
        if (seen.errorLoop)
            wrong << QStringLiteral("the error dialog keeps coming back");
        if (!seen.errors.contains(expected) &&
            !seen.messages.contains(QStringLiteral("Senha e usuário não combinam !")))
            wrong << QStringLiteral("the user was not told (errors: %1; messages: %2)")
                         .arg(seen.errors.join(QStringLiteral(" | ")),
                              seen.messages.join(QStringLiteral(" | ")));
        if (!seen.screen.isEmpty())
            wrong << seen.screen;
        if (seen.retried && (seen.retryOutcome != Outcome::After || !seen.retryErrors.isEmpty()))
            wrong << QStringLiteral("trying again left the database %1 (errors: %2)")
                         .arg(QString::fromLatin1(nameOf(seen.retryOutcome)),
                              seen.retryErrors.join(QStringLiteral(" | ")));
        const QString line = where + QStringLiteral(" [") + nameOf(seen.outcome) + QStringLiteral("]: ") +
                             wrong.join(QStringLiteral("; "));
        if (wrong.isEmpty())
            ++held;
        else
            failures << line;
    }
    Row& row = m_table[index];
    row.action = action.name;
    row.points = ref.statements.size();
    row.runs += int(ref.statements.size());
    row.held += held;
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("\n"))));
}

QTEST_MAIN(tst_FaultSweep)
#include "tst_fault_sweep.moc"
