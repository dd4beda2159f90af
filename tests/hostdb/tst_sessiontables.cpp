/*
 * Checks that the host's global temporary tables, QORTA.CLAUSULA_IN and QORTA.QORTA_SESSION, keep
 * rows per session. Before each test a fresh HostDb opens two connections, and after it both
 * handles are emptied before the host is destroyed. Each test interleaves statements from both
 * connections through the testsupport helpers, then compares what each one reads. Closing and
 * reopening a connection starts a new session, whose rows must be gone. One test also opens the
 * schema file read-only with the SQLite C API to show that nothing was written there.
 */
#include "hostdb/Driver.h"
#include "support/HostDb.h"

#include <QDateTime>
#include <QDir>
#include <QtTest>
#include <sqlite3.h>

using namespace testsupport;

// QORTA.CLAUSULA_IN is a global temporary table of the host: every session fills and reads its
// own rows under the same keys (the list screen's status filter is key 0), so two sessions that
// filter at once must not see, nor delete, each other's rows.
class tst_SessionTables : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, so each test starts from a new host and two
    // new sessions.
    void init()
    {
        m_host = std::make_unique<HostDb>();
        m_first = m_host->open(QStringLiteral("first"));
        m_second = m_host->open(QStringLiteral("second"), QStringLiteral("SUPERVISOR"));
    }

    // Qt Test calls this after every test function. Both handles are emptied before the host is
    // reset, so no open connection outlives the HostDb that opened it.
    void cleanup()
    {
        m_first = QSqlDatabase();
        m_second = QSqlDatabase();
        m_host.reset();
    }

    void twoSessionsFilterApart()
    {
        // Interleaved as two list screens would: each clears key 0, then ticks its status.
        exec(m_first, QStringLiteral("DELETE QORTA.CLAUSULA_IN WHERE CHAVE = :Chave"), {{"Chave", 0}});
        exec(m_first,
             QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( 0 , 'P' )"));
        // The first connection has already inserted 'P' under key 0. If both sessions shared one
        // table, this DELETE would wipe that row and the first comparison below would fail.
        exec(m_second, QStringLiteral("DELETE QORTA.CLAUSULA_IN WHERE CHAVE = :Chave"), {{"Chave", 0}});
        exec(m_second,
             QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( 0 , 'E' )"));
        exec(m_second,
             QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( 0 , 'C' )"));

        // Reads the statuses through the IN-list the way the list screen does, so the result
        // depends on which session runs it.
        const QString filtered =
            QStringLiteral("SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA T WHERE T.SITUACAO IN "
                           "(SELECT CARACTER FROM QORTA.CLAUSULA_IN WHERE CHAVE = 0)");
        // Gives the expected count by naming the statuses inline. It always runs on m_first,
        // because TRANSFERENCIA is an ordinary table that both connections read alike.
        const auto count = [this](const char* statuses) {
            return scalar(m_first, QStringLiteral(
                                       "SELECT COUNT(*) FROM QORTA_MAT.TRANSFERENCIA WHERE SITUACAO IN (%1)")
                                       .arg(QString::fromLatin1(statuses)))
                .toInt();
        };
        // Both expected counts must be non-zero. Otherwise the comparisons below could pass with
        // an empty table or an IN-list that matched nothing.
        QVERIFY(count("'P'") > 0);
        QVERIFY(count("'E', 'C'") > 0);
        // The first connection ticked only 'P' and the second ticked 'E' and 'C', so each filtered
        // count must equal its own statuses' count and not the union.
        QCOMPARE(scalar(m_first, filtered).toInt(), count("'P'"));
        QCOMPARE(scalar(m_second, filtered).toInt(), count("'E', 'C'"));

        // Nothing reaches the table in the schema file, which every connection shares.
        sqlite3* raw = nullptr;
        // Opened read-only, so the check itself cannot write to the file.
        const QByteArray file = QDir(m_host->folder()).absoluteFilePath(QStringLiteral("qorta.db")).toUtf8();
        QCOMPARE(sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        // The name is unqualified because in this raw connection the file is the main database, so
        // this reads the declared table, which must still be empty.
        QCOMPARE(sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM CLAUSULA_IN", -1, &stmt, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(stmt, 0), 0);
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
    }

    void rowsLastAsLongAsTheSession()
    {
        // An anonymous block that clears key 91, inserts NUMERO 2 and commits inside itself.
        exec(m_first, QStringLiteral("BEGIN\n  DELETE QORTA.CLAUSULA_IN WHERE CHAVE = 91;\n"
                                     "  INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 91 , 2 );\n"
                                     "  COMMIT;\nEND;"));
        // A client-side transaction whose insert of NUMERO 3 is rolled back, so only the committed
        // 2 may remain.
        QVERIFY(m_first.transaction());
        exec(m_first, QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 91 , 3 )"));
        QVERIFY(m_first.rollback());
        const QString numbers = QStringLiteral("SELECT NUMERO FROM QORTA.CLAUSULA_IN WHERE CHAVE = 91");
        QCOMPARE(rows(m_first, numbers), QList<QVariantList>{{QVariant(2)}});
        QCOMPARE(rows(m_second, numbers), QList<QVariantList>{});

        // Closing and reopening the same QSqlDatabase starts a new session, so the row committed
        // earlier must be gone.
        m_first.close();
        QVERIFY(m_first.open());
        QCOMPARE(rows(m_first, numbers), QList<QVariantList>{});
    }

    // QORTA.QORTA_SESSION is the host's hand-over: two hosts writing their parameters at the same
    // moment, then each library reading and deleting "its" rows with its own statements, each
    // find only their own session's rows, in their order.
    void handOverSeesOnlyItsOwnSession()
    {
        const QString insert =
            QStringLiteral("INSERT INTO qorta.qorta_session (name, c_value, n_value) VALUES (:n, :v, :p)");
        const QStringList names{QStringLiteral("SERVER NAME"), QStringLiteral("USER NAME")};
        // On each pass the second connection writes before the first, so the two sessions' rows
        // alternate. The p value is 1 then 2, which the read's ORDER BY n_value follows.
        for (int i = 0; i < names.size(); ++i) {
            exec(m_second, insert,
                 {{"n", "*BDE*" + names[i]}, {"v", QStringLiteral("segunda-%1").arg(i)}, {"p", i + 1}});
            exec(m_first, insert,
                 {{"n", "*BDE*" + names[i]}, {"v", QStringLiteral("primeira-%1").arg(i)}, {"p", i + 1}});
        }
        const QString read =
            QStringLiteral("select * from qorta.qorta_session where name like '*BDE*%' order by n_value");
        const QString remove = QStringLiteral("delete qorta.qorta_session where name like '*BDE*%'");
        // Turns each row into "NAME=C_VALUE" from its first two columns, which relies on select *
        // returning NAME then C_VALUE first.
        const auto values = [](const QList<QVariantList>& rows) {
            QStringList out;
            for (const QVariantList& row : rows)
                out << row.value(0).toString() + u'=' + row.value(1).toString();
            return out;
        };
        QCOMPARE(values(rows(m_first, read)),
                 (QStringList{"*BDE*SERVER NAME=primeira-0", "*BDE*USER NAME=primeira-1"}));
        // The first session deletes its rows before the second reads. The second read therefore
        // also shows that the LIKE delete left the other session's rows alone.
        exec(m_first, remove);
        QCOMPARE(values(rows(m_second, read)),
                 (QStringList{"*BDE*SERVER NAME=segunda-0", "*BDE*USER NAME=segunda-1"}));
        exec(m_second, remove);
        QCOMPARE(rows(m_first, read), QList<QVariantList>{});

        // A host killed during its hand-over leaves nothing for the next session to find.
        exec(m_first, insert, {{"n", "*BDE*USER NAME"}, {"v", "perdida"}, {"p", 1}});
        // The row inserted just above is never deleted; reopening the connection plays the host
        // that ended mid hand-over.
        m_first.close();
        QVERIFY(m_first.open());
        QCOMPARE(rows(m_first, read), QList<QVariantList>{});
    }

    // The session's copy converts the texts a client sends, as the declared table does.
    void sessionRowsConvertSessionTexts_data()
    {
        // Each row names the column written, the text the client sends and the value expected
        // back. For example, "05/03/2024" into DATA reads back as 5 March 2024 at midnight, and
        // "1,5" into NUMERO reads back as 1.5.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("sent");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("date") << "DATA" << QVariant("05/03/2024")
                              << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QTest::newRow("date and time") << "DATA" << QVariant("05/03/2024 17:45:09")
                                       << QVariant(QDateTime(QDate(2024, 3, 5), QTime(17, 45, 9)));
        QTest::newRow("number with comma") << "NUMERO" << QVariant("1,5") << QVariant(1.5);
        QTest::newRow("text") << "CARACTER" << QVariant("05/03/2024") << QVariant("05/03/2024");
    }

    void sessionRowsConvertSessionTexts()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, sent);
        QFETCH(QVariant, stored);
        // The column name is spliced into the text with arg, while the value goes through the
        // :DADOS bind.
        exec(m_second,
             QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN ( CHAVE , %1 ) VALUES ( :CHAVE , :DADOS )")
                 .arg(column),
             {{"CHAVE", 7}, {"DADOS", sent}});
        const QVariant value =
            scalar(m_second, QStringLiteral("SELECT %1 FROM QORTA.CLAUSULA_IN WHERE CHAVE = 7").arg(column));
        // Doubles compare by numeric value only; the other rows compare the QVariants directly.
        if (stored.typeId() == QMetaType::Double)
            QCOMPARE(value.toDouble(), stored.toDouble());
        else
            QCOMPARE(value, stored);
    }

private:
    // Owns the host; it is reset in cleanup only after both connections are released.
    std::unique_ptr<HostDb> m_host;
    QSqlDatabase m_first;
    QSqlDatabase m_second;
};

QTEST_GUILESS_MAIN(tst_SessionTables)
#include "tst_sessiontables.moc"
