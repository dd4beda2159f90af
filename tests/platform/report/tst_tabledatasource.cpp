/*
 * Checks an in-memory table of typed columns and rows that is read through a cursor: first()
 * starts the walk, next() steps it, and value() reads the current row by column name without
 * regard to letter case. Reading past the last row, or from a table with no rows, yields null, and
 * first() restarts the walk.
 */
#include "platform/report/TableDataSource.h"

#include <QTest>

using report::FieldKind;
using report::TableDataSource;

class TestTableDataSource final : public QObject
{
    Q_OBJECT

private slots:
    void walksRowsAndRestarts();
    void fieldsByNameIgnoringCase();
    void emptySourceHasNoFirstRow();
};

void TestTableDataSource::walksRowsAndRestarts()
{
    TableDataSource rows({{QStringLiteral("A"), FieldKind::Number}});
    rows.addRow({1});
    rows.addRow({2});
    // first() gives the cursor a current row; as the third test shows, it returns false only when
    // there are no rows.
    QVERIFY(rows.first());
    QCOMPARE(rows.value(QStringLiteral("A")).toInt(), 1);
    QVERIFY(rows.next());
    QCOMPARE(rows.value(QStringLiteral("A")).toInt(), 2);
    // Stepping past row 2 returns false and leaves no current row, so value() is null, and a
    // further next() stays false rather than wrapping to the start.
    QVERIFY(!rows.next());
    QVERIFY(rows.value(QStringLiteral("A")).isNull());
    QVERIFY(!rows.next());
    QVERIFY(rows.first());
    QCOMPARE(rows.value(QStringLiteral("A")).toInt(), 1);
}

void TestTableDataSource::fieldsByNameIgnoringCase()
{
    TableDataSource rows;
    rows.addColumn(QStringLiteral("CODIGO_MATERIAL"), FieldKind::Text);
    rows.addColumn(QStringLiteral("QUANTIDADE"), FieldKind::Number);
    rows.addRow({QStringLiteral("M1")}); // the missing trailing value is null
    QVERIFY(rows.first());
    QCOMPARE(rows.value(QStringLiteral("codigo_material")).toString(), QStringLiteral("M1"));
    QVERIFY(rows.value(QStringLiteral("QUANTIDADE")).isNull());
    QVERIFY(rows.value(QStringLiteral("NAO_EXISTE")).isNull());
    // kind() matches names with the same case-blind rule as value(), and an unknown name gives
    // FieldKind::Other instead of failing.
    QCOMPARE(rows.kind(QStringLiteral("Quantidade")), FieldKind::Number);
    QCOMPARE(rows.kind(QStringLiteral("NAO_EXISTE")), FieldKind::Other);
}

void TestTableDataSource::emptySourceHasNoFirstRow()
{
    TableDataSource rows({{QStringLiteral("A"), FieldKind::Text}});
    QVERIFY(!rows.first());
    rows.addRow({QStringLiteral("x")});
    QCOMPARE(rows.rowCount(), 1);
    // clearRows() drops the rows but keeps column A, and with no rows first() is false again while
    // reads give null.
    rows.clearRows();
    QVERIFY(!rows.first());
    QVERIFY(rows.value(QStringLiteral("A")).isNull());
}

QTEST_GUILESS_MAIN(TestTableDataSource)
#include "tst_tabledatasource.moc"
