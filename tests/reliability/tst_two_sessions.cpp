#include "hostdb/DemoFiles.h"
#include "hostdb/Sqlite.h"
#include "support/HostDb.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <sqlite3.h>

#include <memory>

using namespace testsupport;

namespace {

// A waiting process gets this long to say something: the longest wait a session has is the
// driver's 10-second lock wait.
constexpr int ReplyTimeoutMs = 60000;

// One session in a process of its own (two_sessions_host, next to this test): commands go to its
// standard input, what its user saw comes back one line each on its standard output.
class SessionProcess final
{
public:
    SessionProcess(const QString& name, const QString& folder, const QString& user) : m_name(name)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/two_sessions_host"),
                        {folder, user});
    }

    ~SessionProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(ReplyTimeoutMs);
        }
    }

    void send(const QString& command)
    {
        m_process.write(command.toUtf8() + '\n');
        m_process.waitForBytesWritten(ReplyTimeoutMs);
    }

    // The next line the session reports that is not a message box text (those are kept too).
    QString next()
    {
        for (;;) {
            while (!m_process.canReadLine()) {
                if (!m_process.waitForReadyRead(ReplyTimeoutMs))
                    return QStringLiteral("<sem resposta: %1>").arg(diagnostics());
            }
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            m_lines << line;
            if (!line.startsWith(QStringLiteral("mensagem ")))
                return line;
        }
    }

    // Waits for the reply that ends a step; the lines on the way ("inicio") are kept.
    QString reply()
    {
        QString line = next();
        while (line == QStringLiteral("inicio"))
            line = next();
        return line;
    }

    bool expect(const QString& line)
    {
        const QString got = next();
        if (got == line)
            return true;
        qWarning("%s: expected \"%s\", got \"%s\"", qPrintable(m_name), qPrintable(line), qPrintable(got));
        return false;
    }

    // SIGKILL, as a crash or a power cut ends a process: no handler of its own runs.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(ReplyTimeoutMs);
    }

    bool finish()
    {
        send(QStringLiteral("fim"));
        const bool said = expect(QStringLiteral("fim"));
        return m_process.waitForFinished(ReplyTimeoutMs) && said &&
               m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    QString diagnostics()
    {
        return QStringLiteral("%1 state %2, lines [%3], stderr [%4]")
            .arg(m_name)
            .arg(int(m_process.state()))
            .arg(m_lines.join(QStringLiteral("; ")), QString::fromUtf8(m_process.readAllStandardError()));
    }

private:
    QString m_name;
    QProcess m_process;
    QStringList m_lines;
};

// A raw connection to the database files, every schema attached, outside the embedded driver.
class Files final
{
public:
    explicit Files(const QString& folder)
    {
        sqlite3_open(QDir(folder).absoluteFilePath(QStringLiteral("system.db")).toUtf8().constData(), &m_db);
        hostdb::demofiles::attachSchemas(m_db, folder);
    }
    ~Files() { sqlite3_close(m_db); }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    QStringList rows(const QString& sql) const
    {
        hostdb::Statement st(m_db, sql);
        QStringList out;
        while (st.next()) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.value(c).toString();
            out << row.join(u'|');
        }
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

// PRAGMA integrity_check of every file of the database, each on a connection of its own (which
// also rolls back what a killed process left in a hot journal); the files that are not "ok".
QStringList damagedFiles(const QString& folder)
{
    QStringList damaged;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files)) {
        sqlite3* db = nullptr;
        sqlite3_open(QDir(folder).absoluteFilePath(file).toUtf8().constData(), &db);
        QString result;
        try {
            result = hostdb::scalar(db, QStringLiteral("PRAGMA integrity_check")).toString();
        } catch (const std::exception& e) {
            result = QString::fromUtf8(e.what());
        }
        sqlite3_close(db);
        if (result != QStringLiteral("ok"))
            damaged << file + QStringLiteral(": ") + result;
    }
    return damaged;
}

// Every row of every table of the host schemas, in storage order.
QStringList everyRow(const QString& folder)
{
    Files files(folder);
    QStringList out;
    for (const QString& schema : hostdb::DemoDatabase::schemaNames()) {
        const QStringList tables =
            files.rows(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name")
                           .arg(schema));
        for (const QString& table : tables) {
            for (const QString& row :
                 files.rows(QStringLiteral("SELECT * FROM %1.%2 ORDER BY rowid").arg(schema, table)))
                out << schema + u'.' + table + u':' + row;
        }
    }
    return out;
}

} // namespace

// Two sessions of the demo host's kind on one demo database, each a process with the library
// loaded over its own connection (the first as ALMOX, the second as SUPERVISOR). Transfer 1 is
// pending, within company 1, with two items (hostdb/DemoSeeder.cpp).
class tst_TwoSessions final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_host = std::make_unique<HostDb>();
        m_lastDemoItem =
            Files(m_host->folder())
                .rows(QStringLiteral("SELECT MAX(ID_ITEM_TRANSFERENCIA) FROM QORTA_MAT.ITEM_TRANSFERENCIA"))
                .value(0)
                .toInt();
        // Both hand over at the same moment: each session's library gets its own user.
        m_first = std::make_unique<SessionProcess>(QStringLiteral("primeira"), m_host->folder(),
                                                   QStringLiteral("ALMOX"));
        m_second = std::make_unique<SessionProcess>(QStringLiteral("segunda"), m_host->folder(),
                                                    QStringLiteral("SUPERVISOR"));
        QVERIFY2(m_first->expect(QStringLiteral("pronto ALMOX")), qPrintable(m_first->diagnostics()));
        QVERIFY2(m_second->expect(QStringLiteral("pronto SUPERVISOR")), qPrintable(m_second->diagnostics()));
    }

    void cleanup()
    {
        m_first.reset();
        m_second.reset();
        m_host.reset();
    }

    // The deletion waits for the lock of the save under way, for the driver's lock wait, and is
    // then told that the record is in use; the save then ends as if nobody had waited.
    void exclusaoEsperaPelaGravacao()
    {
        const QString date = transferDate(1);
        QVERIFY(open(*m_first, 1));
        m_first->send(QStringLiteral("pausa"));
        m_first->send(QStringLiteral("grava"));
        QCOMPARE(m_first->reply(), QStringLiteral("em-transacao"));

        m_second->send(QStringLiteral("exclui 1"));
        const QString deletion = m_second->reply();
        m_first->send(QStringLiteral("continua"));
        const QString save = m_first->reply();
        qInfo("deletion while the save held its lock: %s", qPrintable(deletion));
        qInfo("the save, after it: %s", qPrintable(save));

        QVERIFY2(isBusy(deletion), qPrintable(deletion));
        QCOMPARE(save, QStringLiteral("gravado"));
        QCOMPARE(transferCount(1), 1);
        QCOMPARE(itemCount(1), 2);
        QVERIFY(transferDate(1) > date);
        finishBoth();
    }

    // The transfer on screen in one session is deleted by the other (the screen's open list
    // holds nobody back): once it is gone, the save finds nothing to update and says so; the
    // editor stays open until the user leaves it.
    void gravacaoDepoisDaExclusao()
    {
        QVERIFY(open(*m_first, 1));
        m_second->send(QStringLiteral("exclui 1"));
        const QString deletion = m_second->reply();
        m_first->send(QStringLiteral("grava"));
        const QString save = m_first->reply();
        qInfo("deletion of a transfer open in the other session: %s", qPrintable(deletion));
        qInfo("the save in that session, after it: %s", qPrintable(save));
        m_first->send(QStringLiteral("sai"));
        QCOMPARE(m_first->reply(), QStringLiteral("fechado"));

        QCOMPARE(deletion, QStringLiteral("excluido"));
        QCOMPARE(save,
                 QStringLiteral("erro Q_Transferencia: o registro não foi encontrado para atualização"));
        QCOMPARE(transferCount(1), 0);
        QCOMPARE(itemCount(1), 0);
        finishBoth();
    }

    // Both sessions add an item to one transfer. The second saves while the first holds its
    // transaction: it waits and is told the record is in use. Then the first commits and the
    // second tries again: both items are there, whole, and no other.
    void ambosGravamItens()
    {
        QVERIFY(open(*m_first, 1));
        QVERIFY(open(*m_second, 1));
        m_first->send(QStringLiteral("pausa"));
        m_first->send(QStringLiteral("item 4 3 SC"));
        QCOMPARE(m_first->reply(), QStringLiteral("em-transacao"));

        m_second->send(QStringLiteral("item 1 5 UN"));
        const QString waited = m_second->reply();
        m_first->send(QStringLiteral("continua"));
        const QString first = m_first->reply();
        m_second->send(QStringLiteral("item 1 5 UN"));
        const QString second = m_second->reply();
        qInfo("item saved while the other session held its lock: %s", qPrintable(waited));
        qInfo("the held item, committed after it: %s", qPrintable(first));
        qInfo("the second item, saved again: %s", qPrintable(second));

        QVERIFY2(isBusy(waited), qPrintable(waited));
        bothItemsSaved(first, second);
    }

    // Both save at the same moment, nobody paused: whichever goes second waits for the other's
    // lock, and both items are there whole.
    void itensAoMesmoTempo()
    {
        QVERIFY(open(*m_first, 1));
        QVERIFY(open(*m_second, 1));
        m_first->send(QStringLiteral("item 4 3 SC"));
        m_second->send(QStringLiteral("item 1 5 UN"));
        const QString first = m_first->reply();
        const QString second = m_second->reply();
        qInfo("items saved at once: %s / %s", qPrintable(first), qPrintable(second));
        bothItemsSaved(first, second);
    }

    // A session killed between the statements of a save and its commit leaves every file whole
    // and the data exactly as before; the other session then saves as usual.
    void processoMortoNoMeioDaGravacao_data()
    {
        QTest::addColumn<QStringList>("comandos");
        QTest::newRow("header") << QStringList{"abre 1", "pausa", "grava"};
        QTest::newRow("new item") << QStringList{"abre 1", "pausa", "item 4 3 SC"};
        QTest::newRow("deletion of the transfer and its items") << QStringList{"pausa", "exclui 1"};
    }

    void processoMortoNoMeioDaGravacao()
    {
        QFETCH(QStringList, comandos);
        const QStringList before = everyRow(m_host->folder());
        for (const QString& command : comandos)
            m_first->send(command);
        QString line;
        do
            line = m_first->reply();
        while (line == QStringLiteral("aberto"));
        QCOMPARE(line, QStringLiteral("em-transacao"));
        m_first->kill();

        QCOMPARE(damagedFiles(m_host->folder()), QStringList());
        const QStringList after = everyRow(m_host->folder());
        QCOMPARE(after.size(), before.size());
        QVERIFY(after == before);

        QVERIFY(open(*m_second, 1));
        m_second->send(QStringLiteral("item 1 5 UN"));
        QCOMPARE(m_second->reply(), QStringLiteral("gravado"));
        m_second->send(QStringLiteral("sai"));
        QCOMPARE(m_second->reply(), QStringLiteral("fechado"));
        QCOMPARE(itemCount(1), 3);
        QVERIFY(m_second->finish());
        QCOMPARE(damagedFiles(m_host->folder()), QStringList());
    }

    // A session killed right before each commit of an action, one kill per run on a fresh copy of
    // the database (size-grade purchasing on, item 900 of material 11 in transfer 1 with two sizes):
    // every file passes the integrity check, and what is stored still agrees with itself. The
    // commits are counted by running until the action ends before the commit it was told to
    // stop at, which is then checked the same way.
    void processoMortoEmCadaEscrita_data()
    {
        QTest::addColumn<int>("transferencia");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("sucesso");
        QTest::newRow("post a size row") << 1 << QStringLiteral("tamanho 11 4") << QStringLiteral("gravado");
        QTest::newRow("generate items") << 11 << QStringLiteral("gera") << QStringLiteral("gerado");
        QTest::newRow("generate the output invoice") << 2 << QStringLiteral("nota") << QStringLiteral("nota");
    }

    void processoMortoEmCadaEscrita()
    {
        QFETCH(int, transferencia);
        QFETCH(QString, comando);
        QFETCH(QString, sucesso);
        m_first.reset();
        m_second.reset();
        for (int commit = 1;; ++commit) {
            HostDb host;
            prepareSizedItem(host.open(QStringLiteral("preparo")));
            QSqlDatabase::database(QStringLiteral("preparo"), false).close();
            const QStringList before = everyRow(host.folder());
            SessionProcess session(QStringLiteral("morta"), host.folder(), QStringLiteral("ALMOX"));
            QVERIFY2(session.expect(QStringLiteral("pronto ALMOX")), qPrintable(session.diagnostics()));
            QVERIFY2(open(session, transferencia), qPrintable(session.diagnostics()));
            session.send(QStringLiteral("para %1").arg(commit));
            session.send(comando);
            const QString line = session.reply();
            if (line != QStringLiteral("em-transacao")) {
                // The action ended before its n-th commit: it was killed at each of the others.
                QVERIFY2(line == sucesso, qPrintable(session.diagnostics()));
                QVERIFY2(commit > 1, "the action wrote nothing");
                QVERIFY(everyRow(host.folder()) != before);
                QCOMPARE(inconsistencies(host.folder()), QStringList());
                qInfo("%s: killed before each of its %d commits", qPrintable(comando), commit - 1);
                break;
            }
            session.kill();
            QCOMPARE(damagedFiles(host.folder()), QStringList());
            QCOMPARE(inconsistencies(host.folder()), QStringList());
            if (commit == 1)
                QVERIFY2(everyRow(host.folder()) == before,
                         "killed before its first commit, the action left rows");
        }
    }

private:
    // Size-grade purchasing on, and item 900 of material 11 (type 'M', sold in sizes 38 to 42) in
    // transfer 1 with its first two sizes stored (1 and 2). The size row is posted through the
    // size grid's dataset, which the item editor opens for every item under size-grade
    // purchasing, whether or not the grid takes typing for that material.
    static void prepareSizedItem(const QSqlDatabase& db)
    {
        exec(db, "UPDATE QORTA.CONFIG_QORTA SET COMPRA_GRADE = 1");
        exec(db, "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, "
                 "CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_DIGITADA, "
                 "CODIGO_UNIDADE_DIGITADA, VALOR_UNITARIO, VALOR_TOTAL) "
                 "VALUES (900, 1, 11, 3, 'PR', 3, 'PR', 1, 3)");
        const QList<QVariantList> produtos = rows(
            db, "SELECT SEQUENCIAL_PRODUTO FROM QORTA_VEN.PRODUTO WHERE CODIGO_MATERIAL = 11 AND TIPO = 'T' "
                "ORDER BY CODIGO_PRODUTO");
        QVERIFY(produtos.size() >= 2);
        for (int i = 0; i < 2; ++i)
            exec(db,
                 "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA_GRADE (ID_ITEM_TRANSFERENCIA_GRADE, "
                 "ID_ITEM_TRANSFERENCIA, SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_ETIQUETA) "
                 "VALUES (:g, 900, :p, :q, 0)",
                 {{"g", 900 + i}, {"p", produtos.at(i).at(0)}, {"q", i + 1}});
    }

    // What stored rows say of each other that must always hold: no size row without its item, no
    // item whose quantity differs from the sum of its sizes, no output invoice whose item count or
    // total differs from its transfer's items.
    static QStringList inconsistencies(const QString& folder)
    {
        const Files files(folder);
        QStringList found;
        for (const QString& row : files.rows(QStringLiteral(
                 "SELECT G.ID_ITEM_TRANSFERENCIA_GRADE FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE G "
                 " WHERE NOT EXISTS (SELECT 1 FROM QORTA_MAT.ITEM_TRANSFERENCIA I "
                 "                    WHERE I.ID_ITEM_TRANSFERENCIA = G.ID_ITEM_TRANSFERENCIA)")))
            found << QStringLiteral("size row %1 without its item").arg(row);
        for (const QString& row :
             files.rows(QStringLiteral("SELECT I.ID_ITEM_TRANSFERENCIA, I.QUANTIDADE, SUM(G.QUANTIDADE) "
                                       "  FROM QORTA_MAT.ITEM_TRANSFERENCIA I "
                                       "  JOIN QORTA_MAT.ITEM_TRANSFERENCIA_GRADE G ON "
                                       "G.ID_ITEM_TRANSFERENCIA = I.ID_ITEM_TRANSFERENCIA "
                                       " GROUP BY I.ID_ITEM_TRANSFERENCIA, I.QUANTIDADE "
                                       "HAVING ABS(I.QUANTIDADE - SUM(G.QUANTIDADE)) > 0.000001")))
            found << QStringLiteral("item|quantity|sum of sizes %1").arg(row);
        for (const QString& row : files.rows(
                 QStringLiteral("SELECT N.SEQUENCIAL_NOTA_SAIDA, N.QUANTIDADE_ITENS, N.VALOR_TOTAL, "
                                "       (SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA I "
                                "         WHERE I.ID_TRANSFERENCIA = N.ID_TRANSFERENCIA) AS ITENS, "
                                "       (SELECT ROUND(COALESCE(SUM(I.VALOR_TOTAL), 0), 2) FROM "
                                "QORTA_MAT.ITEM_TRANSFERENCIA I "
                                "         WHERE I.ID_TRANSFERENCIA = N.ID_TRANSFERENCIA) AS TOTAL "
                                "  FROM QORTA_MAT.NOTA_SAIDA N "
                                " WHERE N.QUANTIDADE_ITENS <> ITENS OR ABS(N.VALOR_TOTAL - TOTAL) > 0.005")))
            found << QStringLiteral("invoice|items|total|transfer's items|their total %1").arg(row);
        return found;
    }

    // Both sessions told "gravado" for their item of transfer 1, both items stored, whole; then
    // both leave their editor and end.
    void bothItemsSaved(const QString& first, const QString& second)
    {
        QCOMPARE(first, QStringLiteral("gravado"));
        QCOMPARE(second, QStringLiteral("gravado"));
        QCOMPARE(newItems(1), (QStringList{QStringLiteral("1|5|UN"), QStringLiteral("4|3|SC")}));
        for (SessionProcess* session : {m_first.get(), m_second.get()}) {
            session->send(QStringLiteral("sai"));
            QCOMPARE(session->reply(), QStringLiteral("fechado"));
        }
        finishBoth();
    }

    static bool open(SessionProcess& session, int transfer)
    {
        session.send(QStringLiteral("abre %1").arg(transfer));
        return session.expect(QStringLiteral("aberto"));
    }

    // The translated ORA-00054 the error dialog shows when a lock wait ends.
    static bool isBusy(const QString& outcome)
    {
        return outcome ==
               QStringLiteral("erro O registro está em uso por outro usuário. Aguarde alguns instantes e "
                              "tente novamente.");
    }

    int transferCount(int transfer) const
    {
        return Files(m_host->folder())
            .rows(QStringLiteral("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = %1")
                      .arg(transfer))
            .value(0)
            .toInt();
    }

    // The items of the transfer beyond the demo's own (material, typed quantity, typed unit).
    QStringList newItems(int transfer) const
    {
        return Files(m_host->folder())
            .rows(
                QStringLiteral(
                    "SELECT CODIGO_MATERIAL, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA FROM "
                    "QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = %1 AND ID_ITEM_TRANSFERENCIA > %2 "
                    "ORDER BY CODIGO_MATERIAL")
                    .arg(transfer)
                    .arg(m_lastDemoItem));
    }

    int itemCount(int transfer) const
    {
        return Files(m_host->folder())
            .rows(QStringLiteral(
                      "SELECT COUNT(*) FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = %1")
                      .arg(transfer))
            .value(0)
            .toInt();
    }

    QString transferDate(int transfer) const
    {
        return Files(m_host->folder())
            .rows(QStringLiteral("SELECT DATA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = %1")
                      .arg(transfer))
            .value(0);
    }

    void finishBoth()
    {
        QVERIFY2(m_first->finish(), qPrintable(m_first->diagnostics()));
        QVERIFY2(m_second->finish(), qPrintable(m_second->diagnostics()));
        QCOMPARE(damagedFiles(m_host->folder()), QStringList());
    }

    std::unique_ptr<HostDb> m_host;
    int m_lastDemoItem = 0;
    std::unique_ptr<SessionProcess> m_first;
    std::unique_ptr<SessionProcess> m_second;
};

QTEST_GUILESS_MAIN(tst_TwoSessions)
#include "tst_two_sessions.moc"
