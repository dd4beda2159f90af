/*
 * Checks db::parseParameters, which scans SQL text and returns each bind parameter it finds, with
 * the parameter's name and the position of its colon. A data-driven test lists texts with the
 * names expected in order. It covers places where a colon must not start a parameter: string
 * literals, quoted identifiers, comments, alternative quoting and assignments. A second test pins
 * the reported position to the colon itself. A third parses many distinct texts twice over, so the
 * result for one text cannot depend on what was parsed before it.
 */
#include "platform/db/SqlParameterParser.h"

#include <QTest>

class tst_SqlParameterParser final : public QObject
{
    Q_OBJECT
private slots:
    void findsParametersLikeOracle_data();
    void findsParametersLikeOracle();
    void reportsPositionOfTheColon();
    void textReadAgainGivesItsOwnParameters();
};

void tst_SqlParameterParser::findsParametersLikeOracle_data()
{
    QTest::addColumn<QString>("sql");
    // Expected names in order of appearance, with repeats and letter case kept as written.
    QTest::addColumn<QStringList>("names");

    QTest::newRow("plain") << "select * from t where a = :a and b=:Bee" << QStringList{"a", "Bee"};
    QTest::newRow("every occurrence, as written")
        << "where a = :ID or b = :id or c = :Id" << QStringList{"ID", "id", "Id"};
    QTest::newRow("string literal") << "where a = ':x' and b = :y" << QStringList{"y"};
    // The doubled quote stays inside the literal, so :s and :x are still quoted text and only :y
    // is found.
    QTest::newRow("doubled quote inside a literal") << "where a = 'it'':s :x' and b = :y" << QStringList{"y"};
    // Without literal handling, the colons of the time mask would read as parameters mi and ss.
    QTest::newRow("time mask in a literal") << "to_date(:d, 'dd/mm/yyyy hh24:mi:ss')" << QStringList{"d"};
    QTest::newRow("quoted identifier") << "select \"a:b\" from t where c = :c" << QStringList{"c"};
    QTest::newRow("line comment") << "select 1 -- :x\n from t where a = :a" << QStringList{"a"};
    QTest::newRow("block comment") << "select /*PRG# 2091 :x*/ a from t where a=:a" << QStringList{"a"};
    // A colon followed by = is an assignment, so both := and :=1 yield nothing.
    QTest::newRow("assignment is no parameter") << "BEGIN x := :v; y:=1; END;" << QStringList{"v"};
    // A name may start with a digit.
    QTest::newRow("numeric name") << "select 1 from t where k = :1" << QStringList{"1"};
    QTest::newRow("dollar and hash") << "where a = :a$b#c" << QStringList{"a$b#c"};
    // Everything between the brackets of q'[...]' is literal text.
    QTest::newRow("alternative quoting") << "where a = q'[:x]' and b = :b" << QStringList{"b"};
    // Here the q ends the word freq, so the quote after it opens an ordinary literal and not
    // alternative quoting.
    QTest::newRow("q inside a name is no quote")
        << "where seq = :s and freq='z:' and t = :t" << QStringList{"s", "t"};
    // An unclosed literal runs to the end of the text, so nothing after its opening quote counts.
    QTest::newRow("unterminated literal") << "where a = 'abc :x" << QStringList{};
    // Parameters before an unclosed comment still count; everything after the comment opener is
    // comment.
    QTest::newRow("unterminated comment") << "where a = :a /* :x" << QStringList{"a"};
    // A colon followed by a space names nothing.
    QTest::newRow("lone colon") << "select a : b from t" << QStringList{};
    // Names may contain non-ASCII letters.
    QTest::newRow("accented name") << "where a = :situação" << QStringList{"situação"};
}

void tst_SqlParameterParser::findsParametersLikeOracle()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QStringList found;
    for (const db::ParameterOccurrence& occurrence : db::parseParameters(sql))
        found.append(occurrence.name);
    // The comparison depends on order, so the parser must return occurrences in text order.
    QCOMPARE(found, names);
}

void tst_SqlParameterParser::reportsPositionOfTheColon()
{
    const QString sql = QStringLiteral("x = :abc");
    const auto occurrences = db::parseParameters(sql);
    QCOMPARE(occurrences.size(), 1);
    // The position is that of the colon, here 4, not that of the name's first letter.
    QCOMPARE(occurrences.first().position, sql.indexOf(QLatin1Char(':')));
}

// A text read again gives the same occurrences, and each text its own, also after many others.
void tst_SqlParameterParser::textReadAgainGivesItsOwnParameters()
{
    auto names = [](const QString& sql) {
        QStringList found;
        for (const db::ParameterOccurrence& occurrence : db::parseParameters(sql))
            found.append(occurrence.name + QLatin1Char('@') + QString::number(occurrence.position));
        return found;
    };
    // The second round reads every text again, so any result kept from the first round must still
    // belong to its own text.
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < 600; ++n) {
            // For n = 5 the text is "select :a5 from t where b = ':c' and d = :e": :a5 sits at 7,
            // and ':c' is inside a literal.
            const QString sql = QStringLiteral("select :a%1 from t where b = ':c' and d = :e").arg(n);
            // The last colon belongs to :e, because the literal's colon comes before it; its index
            // grows with the digits of n.
            const qsizetype e = sql.lastIndexOf(QLatin1Char(':'));
            QCOMPARE(names(sql),
                     (QStringList{QStringLiteral("a%1@7").arg(n), QStringLiteral("e@%1").arg(e)}));
        }
        // After 600 longer texts, a short text and its quoted twin each still give their own
        // result.
        QCOMPARE(names(QStringLiteral("x = :abc")), QStringList{"abc@4"});
        QCOMPARE(names(QStringLiteral("x = ':abc'")), QStringList{});
    }
}

QTEST_GUILESS_MAIN(tst_SqlParameterParser)
#include "tst_SqlParameterParser.moc"
