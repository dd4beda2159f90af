// Saving an item through the editors' save path, and small statements through the embedded
// driver, each against the same statements run straight on the raw sqlite3 API.
//
// item-save: the list screen (executa_transferencia) on a transfer with 2,000 items, the transfer
// editor opened on it as the list's "&Modifica" opens it once the login is confirmed, the item
// editor opened on the first item by "&Modifica"; the user types a new quantity and presses
// "&Grava" with the cursor still in the quantity. The transfer goes to a warehouse of the branch,
// another company reached through a database link. What that save must send,
// statement by statement:
//   1. leaving the quantity: its conversion into the material's unit;
//   2. before the post: the material's application and type;
//   3. and 4. the origin and the destination warehouse checks (ValidaAlmoxarifado, twice);
//   5. the valuation (converted quantity and average cost);
//   6. to 8. after the post (VisualizaTransferencia): the output invoice of the transfer
//      (Q_Origem), the destination company's database link and the receipt in its database
//      (Q_Destino);
//   9. the applied update of the item.
// The transaction's BEGIN and COMMIT are the connection's own, not statements. The editor then closes,
// and the reference closes a plain dialog likewise.

#include "BenchCommon.h"
#include "HostSession.h"
#include "ListScreen.h"
#include "RawDatabase.h"
#include "Scenarios.h"
#include "Unattended.h"

#include "hostdb/Driver.h"
#include "hostdb/Routines.h"
#include "hostdb/Translator.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/ShowModal.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe_Item.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

#include <exception>
#include <memory>

#include <sqlite3.h>

namespace bench {

namespace {

volatile qint64 g_sink = 0;

constexpr int RequiredStatements = 9;

// The same statements, hand-written for SQLite.
const char* const RawConversion =
    "SELECT QORTA_MAT__PKG_CONTA_CORRENTE_ESTOQUE__QUANTIDADE_CONVERTIDA(?1, ?2, ?3)";
const char* const RawMaterial =
    "SELECT APLICACAO_DIRETA, TIPO_MATERIAL FROM QORTA_MAT.MATERIAL WHERE CODIGO_MATERIAL = ?1";
const char* const RawWarehouse =
    "SELECT A.NOME, A.CODIGO_ALMOXARIFADO, E.ATIVO FROM QORTA_MAT.ALMOXARIFADO A, QORTA_MAT.ESTOQUE E"
    " WHERE A.CODIGO_EMPRESA = ?1 AND A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"
    " AND E.CODIGO_MATERIAL = ?2 AND A.CODIGO_ALMOXARIFADO = ?3";
const char* const RawValuation =
    "SELECT QORTA_MAT__PKG_CONTA_CORRENTE_ESTOQUE__QUANTIDADE_CONVERTIDA(?1, ?2, ?3),"
    " QORTA_MAT__CUSTO_MEDIO(?1, ?4, ?5)";
const char* const RawInvoice =
    "SELECT N.NOTA_SAIDA, N.DATA_EMISSAO, CASE N.SITUACAO WHEN 'G' THEN 'Gerada' WHEN 'I' THEN 'Impressa'"
    " WHEN 'C' THEN 'Cancelada' WHEN 'R' THEN 'Denegada' END SITUACAO, N.DATA_SAIDA,"
    " (SELECT F.CODIGO_FORNECEDOR FROM QORTA_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = C.ID_ENTIDADE)"
    " CODIGO_FORNECEDOR, N.SITUACAO SITUACAO_1"
    " FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.NOTA_SAIDA N, QORTA_FIN.CLIENTE C"
    " WHERE T.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND N.CODIGO_CLIENTE = C.CODIGO_CLIENTE"
    " AND T.ID_TRANSFERENCIA = ?1";
const char* const RawLink = "SELECT DBLINK FROM QORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = ?1";
// %1: the destination company's schema, attached under its link's alias.
const char* const RawReceipt =
    "SELECT N.DATA_ENTRADA, N.USUARIO FROM %1.NOTA_ENTRADA N WHERE N.NOTA_ENTRADA = ?1"
    " AND N.CODIGO_FORNECEDOR = ?2 AND N.DATA_EMISSAO = ?3";
const char* const RawUpdate =
    "UPDATE QORTA_MAT.ITEM_TRANSFERENCIA SET ID_ITEM_TRANSFERENCIA = ?1, ID_TRANSFERENCIA = ?2,"
    " CODIGO_MATERIAL = ?3, QUANTIDADE = ?4, CODIGO_UNIDADE_MEDIDA = ?5, QUANTIDADE_DIGITADA = ?6,"
    " CODIGO_UNIDADE_DIGITADA = ?7, VALOR_UNITARIO = ?8, VALOR_TOTAL = ?9 WHERE ID_ITEM_TRANSFERENCIA = ?10";

const QStringList SmallStatements = {
    QStringLiteral("SELECT SYSDATE FROM DUAL"),
    QStringLiteral(
        "SELECT NVL(qorta.pkg_qorta.get_NO_INSERT,0) NO_INSERT, NVL(qorta.pkg_qorta.get_NO_UPDATE,0) "
        "NO_UPDATE, NVL(qorta.pkg_qorta.get_NO_DELETE,0) NO_DELETE from DUAL")};

void bindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Steps a one-row select and reads its columns; returns the first.
QVariant readRow(RawDatabase& raw, sqlite3_stmt* statement, bool rowWanted = true)
{
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && (rowWanted || rc != SQLITE_DONE))
        fail(QStringLiteral("raw statement: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw.handle()))));
    QVariant first;
    if (rc == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        for (int i = 0; i < columns; ++i) {
            const QVariant value = RawDatabase::column(statement, i);
            g_sink = g_sink + (value.isNull() ? 0 : 1);
            if (i == 0)
                first = value;
        }
    }
    return first;
}

// What the raw side needs to know of the transfer and the item, read once.
struct Saved
{
    qint64 item = 0;
    qint64 material = 0;
    QByteArray unidadeDigitada;
    QByteArray unidadeMedida;
    QByteArray data;
    qint64 empresa = 0, empresaDestino = 0;
    qint64 almoxarifado = 0, almoxarifadoDestino = 0;
    QByteArray receipt; // RawReceipt on the destination company's schema
};

Saved readSaved(RawDatabase& raw, const QString& folder, qint64 item)
{
    Saved s;
    s.item = item;
    sqlite3_stmt* st = raw.prepare(
        "SELECT I.CODIGO_MATERIAL, I.CODIGO_UNIDADE_DIGITADA, I.CODIGO_UNIDADE_MEDIDA, T.DATA, "
        "A.CODIGO_EMPRESA,"
        " D.CODIGO_EMPRESA, T.CODIGO_ALMOXARIFADO, T.CODIGO_ALMOXARIFADO_DESTINO"
        " FROM QORTA_MAT.ITEM_TRANSFERENCIA I, QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.ALMOXARIFADO A,"
        " QORTA_MAT.ALMOXARIFADO D WHERE I.ID_ITEM_TRANSFERENCIA = ?1 AND T.ID_TRANSFERENCIA = "
        "I.ID_TRANSFERENCIA"
        " AND A.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO AND D.CODIGO_ALMOXARIFADO = "
        "T.CODIGO_ALMOXARIFADO_DESTINO");
    sqlite3_bind_int64(st, 1, item);
    if (sqlite3_step(st) != SQLITE_ROW)
        fail(QStringLiteral("item %1 not found").arg(item));
    auto text = [&](int i) { return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
    s.material = sqlite3_column_int64(st, 0);
    s.unidadeDigitada = text(1);
    s.unidadeMedida = text(2);
    s.data = text(3);
    s.empresa = sqlite3_column_int64(st, 4);
    s.empresaDestino = sqlite3_column_int64(st, 5);
    s.almoxarifado = sqlite3_column_int64(st, 6);
    s.almoxarifadoDestino = sqlite3_column_int64(st, 7);
    raw.finalize(st);

    // The destination company's schema, attached once as the driver attaches it.
    sqlite3_stmt* link = raw.prepare("SELECT E.DBLINK, L.PATH FROM QORTA_FIS.EMPRESA E, main.DB_LINKS L"
                                     " WHERE E.CODIGO_EMPRESA = ?1 AND L.NAME = UPPER(E.DBLINK)");
    sqlite3_bind_int64(link, 1, s.empresaDestino);
    if (sqlite3_step(link) != SQLITE_ROW)
        fail(QStringLiteral("company %1 has no database link").arg(s.empresaDestino));
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(link, 0)));
    const QString path = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(link, 1)));
    raw.finalize(link);
    const QString alias = hostdb::Translator::linkSchemaAlias(name, QStringLiteral("QORTA_MAT"));
    const QString file =
        QDir(QDir(folder).absoluteFilePath(path)).absoluteFilePath(QStringLiteral("qorta_mat.db"));
    // Attached already with the links' schemas, unless SQLite's limit left it out.
    if (!raw.attachedSchemas().contains(alias, Qt::CaseInsensitive))
        raw.exec(QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(file, alias).toUtf8().constData());
    s.receipt = QString::fromLatin1(RawReceipt).arg(alias).toUtf8();
    return s;
}

// The same statements on the raw API, in one transaction as the save runs them.
void rawSave(RawDatabase& raw, const Saved& s, int quantidade)
{
    sqlite3_stmt* conversion = raw.prepare(RawConversion);
    sqlite3_bind_int64(conversion, 1, s.material);
    sqlite3_bind_int(conversion, 2, quantidade);
    bindText(conversion, 3, s.unidadeDigitada);
    readRow(raw, conversion);
    raw.finalize(conversion);

    // A transaction that reads before it writes takes the write lock at its start, as SQLite advises
    // for one that will write (and as the driver does): it never reads on a snapshot it could not
    // write on.
    raw.exec("BEGIN IMMEDIATE");
    sqlite3_stmt* material = raw.prepare(RawMaterial);
    sqlite3_bind_int64(material, 1, s.material);
    readRow(raw, material);
    raw.finalize(material);
    for (const auto& [empresa, almoxarifado] :
         {std::pair{s.empresa, s.almoxarifado}, std::pair{s.empresaDestino, s.almoxarifadoDestino}}) {
        sqlite3_stmt* warehouse = raw.prepare(RawWarehouse);
        sqlite3_bind_int64(warehouse, 1, empresa);
        sqlite3_bind_int64(warehouse, 2, s.material);
        sqlite3_bind_int64(warehouse, 3, almoxarifado);
        readRow(raw, warehouse);
        raw.finalize(warehouse);
    }
    sqlite3_stmt* valuation = raw.prepare(RawValuation);
    sqlite3_bind_int64(valuation, 1, s.material);
    sqlite3_bind_int(valuation, 2, quantidade);
    bindText(valuation, 3, s.unidadeDigitada);
    bindText(valuation, 4, s.data);
    sqlite3_bind_int64(valuation, 5, s.empresa);
    if (sqlite3_step(valuation) != SQLITE_ROW)
        fail(QString::fromUtf8(sqlite3_errmsg(raw.handle())));
    const double convertida = RawDatabase::column(valuation, 0).toDouble();
    const double custo = RawDatabase::column(valuation, 1).toDouble();
    raw.finalize(valuation);

    sqlite3_stmt* invoice = raw.prepare(RawInvoice);
    sqlite3_bind_int(invoice, 1, Context::ItemTransfer);
    // No invoice yet: the receipt is looked for with null keys, as the editor does.
    const QVariant nota = readRow(raw, invoice, false);
    raw.finalize(invoice);
    if (!nota.isNull())
        fail(QStringLiteral("transfer %1 has an invoice").arg(Context::ItemTransfer));
    sqlite3_stmt* link = raw.prepare(RawLink);
    sqlite3_bind_int64(link, 1, s.empresaDestino);
    readRow(raw, link);
    raw.finalize(link);
    sqlite3_stmt* receipt = raw.prepare(s.receipt.constData());
    readRow(raw, receipt, false);
    raw.finalize(receipt);

    sqlite3_stmt* write = raw.prepare(RawUpdate);
    sqlite3_bind_int64(write, 1, s.item);
    sqlite3_bind_int(write, 2, Context::ItemTransfer);
    sqlite3_bind_int64(write, 3, s.material);
    sqlite3_bind_double(write, 4, convertida);
    bindText(write, 5, s.unidadeMedida);
    sqlite3_bind_int(write, 6, quantidade);
    bindText(write, 7, s.unidadeDigitada);
    sqlite3_bind_double(write, 8, custo);
    sqlite3_bind_double(write, 9, convertida * custo);
    sqlite3_bind_int64(write, 10, s.item);
    raw.run(write);
    if (sqlite3_changes(raw.handle()) != 1)
        fail(QStringLiteral("the raw update changed no row"));
    raw.finalize(write);
    raw.exec("COMMIT");
}

// One save through the item editor: "&Modifica" on the item, a quantity typed, "&Grava".
struct ItemSave
{
    qint64 nanoseconds = 0;
    qint64 statements = 0;
};

ItemSave saveItem(TF_Transferencia_Material_Almoxarifado_Detalhe& editor, qint64 item, int quantidade,
                  QStringList* statements = nullptr)
{
    db::Query& items = *editor.Q_Item_Transferencia;
    if (!items.locate(QStringLiteral("ID_ITEM_TRANSFERENCIA"), item))
        fail(QStringLiteral("item %1 is not in the editor").arg(item));
    ItemSave result;
    bool shown = false, saved = false;
    ui::onNextModal([&](QDialog* dialog) {
        shown = true;
        TF_Transferencia_Material_Almoxarifado_Detalhe_Item* editorItem =
            F_Transferencia_Material_Almoxarifado_Detalhe_Item;
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog)) {
            dialog->done(QDialog::Rejected);
            return;
        }
        ui::DBEdit* edit = editorItem->DBEdit_Quantidade;
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::number(quantidade));
        if (statements) {
            hostdb::instruments::clearReceivedStatements();
            hostdb::instruments::setRecordStatements(true);
        }
        const qint64 before = hostdb::instruments::statementCount();
        result.nanoseconds = timed([&] { editorItem->B_Grava->click(); });
        result.statements = hostdb::instruments::statementCount() - before;
        if (statements) {
            hostdb::instruments::setRecordStatements(false);
            *statements = hostdb::instruments::receivedStatements();
            hostdb::instruments::clearReceivedStatements();
        }
        saved = !dialog->isVisible();
        if (!saved)
            dialog->done(QDialog::Rejected);
    });
    editor.b_modifica->click();
    if (!shown) {
        ui::clearModalActions();
        fail(QStringLiteral("the item editor did not open"));
    }
    if (!saved)
        fail(QStringLiteral("the item was not saved"));
    return result;
}

// Statements that came more than once with the same text, beyond the two warehouse checks.
QStringList repeated(const QStringList& statements)
{
    QStringList twice;
    for (const QString& text : statements) {
        const bool warehouseCheck = text.contains(QLatin1String("qorta_mat.estoque E"));
        if (statements.count(text) > (warehouseCheck ? 2 : 1) && !twice.contains(text))
            twice.append(text.simplified().left(60));
    }
    return twice;
}

} // namespace

namespace {

Outcome itemSaveOn(Context& context, const QString& folder)
{
    context.host().use(folder);
    RawDatabase raw(folder);
    ListScreen list;
    db::Query& header = *list->Q_Transferencia;
    if (!header.locate(QStringLiteral("ID_TRANSFERENCIA"), Context::ItemTransfer))
        fail(QStringLiteral("transfer %1 is not in the list").arg(Context::ItemTransfer));

    Unattended unattended;
    auto editor = std::make_unique<TF_Transferencia_Material_Almoxarifado_Detalhe>(&list.screen());
    Outcome outcome;
    std::exception_ptr failure;
    bool shown = false;
    ui::onNextModal([&](QDialog* dialog) {
        shown = true;
        try {
            db::Query& items = *editor->Q_Item_Transferencia;
            if (items.recordCount() != Context::ItemCount)
                fail(QStringLiteral("transfer %1 has %2 items")
                         .arg(Context::ItemTransfer)
                         .arg(items.recordCount()));
            items.first();
            const qint64 item =
                items.fieldByName(QStringLiteral("ID_ITEM_TRANSFERENCIA")).value().toLongLong();
            const Saved saved = readSaved(raw, folder, item);

            // One save with every statement recorded, to see what the save sends.
            QStringList statements;
            const ItemSave counted = saveItem(*editor, item, 3, &statements);
            for (const QString& statement : statements)
                note(QStringLiteral("  sent by the save: ") + statement.simplified().left(110));
            unattended.check();

            // The item editor closes once it has saved; the reference closes a dialog of its own
            // after its statements too: a plain one holding the quantity's line edit, modal, opened
            // and active before the run as the item editor is.
            QDialog rawEditor(dialog);
            rawEditor.setWindowModality(Qt::ApplicationModal);
            auto* rawQuantity = new QLineEdit(&rawEditor);
            auto openRawEditor = [&] {
                rawEditor.show();
                QApplication::setActiveWindow(&rawEditor);
                if (!QTest::qWaitForWindowActive(&rawEditor))
                    fail(QStringLiteral("the reference's dialog did not become active"));
                rawQuantity->setFocus(Qt::OtherFocusReason);
            };

            int run = 0;
            const double r = ratio(
                context.quickRuns(), [&] { return saveItem(*editor, item, 1 + ++run % 7).nanoseconds; },
                [&] {
                    const int quantidade = 1 + ++run % 7;
                    openRawEditor();
                    rawQuantity->setText(QString::number(quantidade));
                    return timed([&] {
                        rawSave(raw, saved, quantidade);
                        rawEditor.done(QDialog::Accepted);
                    });
                });
            unattended.check();
            const QStringList twice = repeated(statements);
            outcome.ratio = r;
            outcome.details = QStringLiteral("%1 statements counted by the driver per save (required %2)")
                                  .arg(counted.statements)
                                  .arg(RequiredStatements);
            if (!twice.isEmpty())
                outcome.details +=
                    QStringLiteral("; sent more than once: ") + twice.join(QStringLiteral(" | "));
            if (counted.statements != RequiredStatements || !twice.isEmpty())
                outcome.ratio = -1;
        } catch (...) {
            failure = std::current_exception();
        }
        editor->B_Sair->click();
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
    editor->AlteraRegistro(&header);
    if (!shown) {
        ui::clearModalActions();
        fail(QStringLiteral("the transfer editor did not open"));
    }
    if (failure)
        std::rethrow_exception(failure);
    if (outcome.ratio < 0)
        fail(outcome.details);
    return outcome;
}

} // namespace

Outcome itemSave(Context& context)
{
    return itemSaveOn(context, context.items());
}

Outcome itemSaveBig(Context& context)
{
    return itemSaveOn(context, context.bigList());
}

Outcome translateOverhead(Context& context)
{
    const QString folder = context.smallList();
    QSqlDatabase db = context.host().use(folder);
    RawDatabase raw(folder);
    const hostdb::Translator translator(hostdb::Routines::catalog());
    QList<QByteArray> translated;
    for (const QString& text : SmallStatements)
        translated.append(translator.translate(text).sql.toUtf8());

    // Both sides keep each statement prepared, as the program's data layer keeps its cursors
    // (a prepared query per text, finished after its row is read and run again the next time) and
    // as the reference keeps its SQLite statements.
    std::vector<std::unique_ptr<QSqlQuery>> prepared;
    for (const QString& text : SmallStatements) {
        auto q = std::make_unique<QSqlQuery>(db);
        q->setForwardOnly(true);
        if (!q->prepare(text))
            fail(q->lastError().text());
        prepared.push_back(std::move(q));
    }

    // One run of the statement on our side: its row and record read, the query finished.
    auto readOurs = [](QSqlQuery& q) {
        if (!q.exec() || !q.next())
            fail(q.lastError().text());
        const int columns = q.record().count();
        for (int i = 0; i < columns; ++i)
            g_sink = g_sink + (q.value(i).isNull() ? 0 : 1);
        q.finish();
    };
    // Each timed run repeats the pair, so that a run lasts long enough to be measured well.
    constexpr int Repeats = 500;
    const auto reference = [&] {
        for (int n = 0; n < Repeats; ++n) {
            for (const QByteArray& sql : std::as_const(translated)) {
                sqlite3_stmt* statement = raw.prepare(sql.constData());
                if (sqlite3_step(statement) != SQLITE_ROW)
                    fail(QString::fromUtf8(sqlite3_errmsg(raw.handle())));
                const int columns = sqlite3_column_count(statement);
                for (int i = 0; i < columns; ++i)
                    g_sink = g_sink + (RawDatabase::column(statement, i).isNull() ? 0 : 1);
                raw.finalize(statement);
            }
        }
    };
    // Not judged, and measured first so that the result line gives the judged pair's figures: a
    // new QSqlQuery built and prepared for every statement, which the program does only for a
    // text its data layer has no cursor of.
    const double fresh = ratioOfCalls(
        context.quickRuns(),
        [&] {
            for (int n = 0; n < Repeats; ++n) {
                for (const QString& text : SmallStatements) {
                    QSqlQuery q(db);
                    q.setForwardOnly(true);
                    if (!q.prepare(text))
                        fail(q.lastError().text());
                    readOurs(q);
                }
            }
        },
        reference);
    const double r = ratioOfCalls(
        context.quickRuns(),
        [&] {
            for (int n = 0; n < Repeats; ++n) {
                for (const std::unique_ptr<QSqlQuery>& query : prepared)
                    readOurs(*query);
            }
        },
        reference);
    return {r, QStringLiteral("a new QSqlQuery prepared for every statement (not judged): %1")
                   .arg(fresh, 0, 'f', 2)};
}

} // namespace bench
