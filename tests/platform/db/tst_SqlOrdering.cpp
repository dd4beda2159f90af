/*
 * Checks db::reversedOrdering: a statement's outermost ORDER BY is turned around key by key. DESC
 * becomes ASC, ASC becomes DESC, a key with no direction gains DESC, and NULLS FIRST and LAST
 * swap. All other text, including comments and line endings, is kept. When there is no outermost
 * ordering, or when it is followed by FOR UPDATE or a row limit, or when a key is empty, the
 * expected result is QString().
 */
#include "platform/db/SqlOrdering.h"

#include <QtTest>

class tst_SqlOrdering : public QObject
{
    Q_OBJECT

private slots:
    void reversesTheOutermostOrdering_data();
    void reversesTheOutermostOrdering();
};

void tst_SqlOrdering::reversesTheOutermostOrdering_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("reversed");

    QTest::newRow("descending") << "SELECT A FROM T ORDER BY A DESC\r\n"
                                << "SELECT A FROM T ORDER BY A ASC\r\n";
    QTest::newRow("no direction") << "SELECT A FROM T ORDER BY T.A"
                                  << "SELECT A FROM T ORDER BY T.A DESC";
    QTest::newRow("ascending, lower case") << "select a from t order by a asc"
                                           << "select a from t order by a DESC";
    // A position key such as 3 is reversed like any other.
    QTest::newRow("several keys") << "SELECT A, B FROM T ORDER BY A, B DESC, 3"
                                  << "SELECT A, B FROM T ORDER BY A DESC, B ASC, 3 DESC";
    QTest::newRow("nulls placement") << "SELECT A FROM T ORDER BY A DESC NULLS LAST, B NULLS FIRST"
                                     << "SELECT A FROM T ORDER BY A ASC NULLS FIRST, B DESC NULLS LAST";
    // Commas inside parentheses do not split keys.
    QTest::newRow("function with a comma")
        << "SELECT A FROM T ORDER BY NVL(A, 'x'), DECODE(B, 1, 2, 3) DESC"
        << "SELECT A FROM T ORDER BY NVL(A, 'x') DESC, DECODE(B, 1, 2, 3) ASC";
    // Only the ordering outside parentheses counts.
    QTest::newRow("sub-select's ordering left alone")
        << "SELECT * FROM (SELECT A FROM T ORDER BY A) X WHERE X.A > 1 ORDER BY X.A DESC"
        << "SELECT * FROM (SELECT A FROM T ORDER BY A) X WHERE X.A > 1 ORDER BY X.A ASC";
    // ORDER BY inside a line comment is not the ordering, and the trailing block comment stays in
    // place.
    QTest::newRow("key on its own line, comments kept")
        << " SELECT /*PRG# 2091*/ A -- ORDER BY Z\r\n  FROM T\r\nORDER BY T.DATA DESC /* newest */\r\n"
        << " SELECT /*PRG# 2091*/ A -- ORDER BY Z\r\n  FROM T\r\nORDER BY T.DATA ASC /* newest */\r\n";
    // ORDER BY inside a string literal is skipped, and a quoted name is a key like any other.
    QTest::newRow("words in literals and quoted names")
        << "SELECT 'ORDER BY X' FROM T ORDER BY \"Order\""
        << "SELECT 'ORDER BY X' FROM T ORDER BY \"Order\" DESC";
    QTest::newRow("no ordering") << "SELECT A FROM T WHERE B = 'ORDER BY A'" << QString();
    QTest::newRow("only a sub-select's ordering")
        << "SELECT * FROM (SELECT A FROM T ORDER BY A)" << QString();
    QTest::newRow("for update") << "SELECT A FROM T ORDER BY A FOR UPDATE" << QString();
    QTest::newRow("row limit") << "SELECT A FROM T ORDER BY A FETCH FIRST 5 ROWS ONLY" << QString();
    QTest::newRow("empty key") << "SELECT A FROM T ORDER BY A, " << QString();
}

void tst_SqlOrdering::reversesTheOutermostOrdering()
{
    QFETCH(QString, sql);
    QFETCH(QString, reversed);
    // QString's operator== treats null and empty strings as equal, so the QString() rows also pass
    // on an empty result.
    QCOMPARE(db::reversedOrdering(sql), reversed);
}

QTEST_APPLESS_MAIN(tst_SqlOrdering)
#include "tst_SqlOrdering.moc"
