/*
 * Exercises db::Field through two kinds of dataset: a db::TemporaryQuery opened on a one-off
 * SELECT, and the fixture's item query over a fresh TestConnection. init builds the connection,
 * the item table and the UpdateSql for every test. cleanup drops them and removes any installed
 * display formatter, so a formatter set by one test cannot change displayText in the next.
 * Data-driven tests pair a _data method that defines rows with a body that fetches them. Script
 * strings passed to dbtest::run move the item query through steps such as open and edit before the
 * assertions run.
 */
#include "ItemFixture.h"
#include "TestConnection.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/db/TemporaryQuery.h"

#include <QTest>
#include <memory>

using dbtest::run;
using dbtest::TestConnection;

namespace {

// Matches the signature that Field::setDisplayFormatter accepts. It puts the format before the
// value so a test can see that both arrived. For example, format "0.0" with value 1.5 gives
// "[0.0|1.5]".
QString bracketFormatter(const QVariant& value, db::FieldType, const QString& format)
{
    return QStringLiteral("[%1|%2]").arg(format, value.toString());
}

} // namespace

class tst_Field final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void textOfColumnValues_data();
    void textOfColumnValues();
    void assignsTextByFieldType_data();
    void assignsTextByFieldType();
    void numericReadings();
    void datesReadFromText();
    void readOnlyFieldRefusesAssignment();
    void refusalNamesTheFieldByItsLabel_data();
    void refusalNamesTheFieldByItsLabel();
    void displayTextUsesTheInstalledFormatter();
    void valueFollowsTheCurrentRow();
    void fieldsVanishWhenTheQueryCloses();

private:
    // Recreated in every init, so each test starts from the same stored rows.
    std::unique_ptr<TestConnection> m_db;
    // Given to each item query as its update object, and released before the connection in
    // cleanup.
    std::unique_ptr<db::UpdateSql> m_update;
};

void tst_Field::init()
{
    m_db = std::make_unique<TestConnection>();
    dbtest::createItems(*m_db);
    m_update = dbtest::itemUpdateSql();
}

void tst_Field::cleanup()
{
    // The formatter is static state shared by all fields, so it must be cleared here or it would
    // leak into later tests.
    db::Field::setDisplayFormatter(nullptr);
    m_update.reset();
    m_db.reset();
}

// Each row holds a SQL expression and the text both text accessors must return for it.
void tst_Field::textOfColumnValues_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");

    // A real column that holds a whole number must read as "12", with no trailing ".0".
    QTest::newRow("whole number stored as real") << "12.0"
                                                 << "12";
    QTest::newRow("fraction") << "0.5"
                              << "0.5";
    QTest::newRow("negative fraction") << "-0.125"
                                       << "-0.125";
    QTest::newRow("integer") << "7"
                             << "7";
    QTest::newRow("large with cents") << "1234567.25"
                                      << "1234567.25";
    QTest::newRow("text") << "'Almoxarifado Central'"
                          << "Almoxarifado Central";
    // NULL reads as empty text through both asString and displayText.
    QTest::newRow("null") << "NULL"
                          << "";
}

void tst_Field::textOfColumnValues()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    // Aliasing every expression as V lets each row look up the same column name.
    db::TemporaryQuery q({QStringLiteral("SELECT ") + expression + QStringLiteral(" V")});
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("V")).asString(), text);
    // Without a formatter, which cleanup guarantees, displayText must agree with asString.
    QCOMPARE(q.fieldByName(QStringLiteral("V")).displayText(), text);
}

void tst_Field::assignsTextByFieldType_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value"); // invalid: the text is refused

    // QTD accepts either a point or a comma as the decimal separator.
    QTest::newRow("number with point") << "QTD"
                                       << "12.5" << QVariant(12.5);
    QTest::newRow("number with comma") << "QTD"
                                       << "12,5" << QVariant(12.5);
    // A point before a comma is read as thousands grouping, so "1.234,5" becomes 1234.5.
    QTest::newRow("thousands and comma") << "QTD"
                                         << "1.234,5" << QVariant(1234.5);
    // A typed but null QVariant means empty text must make the field null rather than be refused.
    QTest::newRow("empty number is null") << "QTD"
                                          << "" << QVariant(QMetaType::fromType<double>());
    QTest::newRow("not a number") << "QTD"
                                  << "doze" << QVariant();
    // ID is a numeric field, so "7" comes back as the double 7.0, not an int.
    QTest::newRow("key") << "ID"
                         << "7" << QVariant(7.0);
    QTest::newRow("text") << "NOME"
                          << "Caixa" << QVariant(QStringLiteral("Caixa"));
    QTest::newRow("empty text is null") << "NOME"
                                        << "" << QVariant(QMetaType::fromType<QString>());
}

void tst_Field::assignsTextByFieldType()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QVariant, value);

    auto query = dbtest::itemQuery(m_update.get());
    // Edit state is required; without it the assignment would be refused for another reason.
    run(*query, "open edit");
    db::Field& f = query->fieldByName(field);
    if (!value.isValid()) {
        try {
            f.setAsString(text);
            QFAIL("invalid text was accepted");
        } catch (const db::DatabaseError& error) {
            // The refusal message must quote both the field name and the rejected text.
            QVERIFY2(error.message().contains(field) && error.message().contains(text),
                     qPrintable(error.message()));
        }
        // A refused assignment must leave the first row's 1.5 untouched.
        QCOMPARE(f.asFloat(), 1.5);
        return;
    }
    f.setAsString(text);
    // Nullness is checked first; the value itself is compared only when a non-null result is
    // expected.
    QCOMPARE(f.isNull(), value.isNull());
    if (!value.isNull())
        QCOMPARE(f.value(), value);
}

void tst_Field::numericReadings()
{
    // One row with a real, a non-numeric text, a comma-decimal text and a null.
    db::TemporaryQuery q({QStringLiteral("SELECT 2.6 R, 'abc' T, '12,5' N, NULL Z")});
    q.open();
    // asInteger rounds rather than truncates: 2.6 gives 3.
    QCOMPARE(q.fieldByName(QStringLiteral("R")).asInteger(), 3);
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asFloat(), 12.5);
    // Null reads as zero through both numeric accessors.
    QCOMPARE(q.fieldByName(QStringLiteral("Z")).asFloat(), 0.0);
    QCOMPARE(q.fieldByName(QStringLiteral("Z")).asInteger(), 0);
    // Text that is not a number throws DatabaseError instead of reading as zero.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, q.fieldByName(QStringLiteral("T")).asFloat());
}

void tst_Field::datesReadFromText()
{
    // The same day written two ways: ISO with a time, and day-first with slashes, which reads at
    // midnight.
    db::TemporaryQuery q({QStringLiteral("SELECT '2024-03-05 10:20:30' D, '05/03/2024' S")});
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("D")).asDateTime(),
             QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    QCOMPARE(q.fieldByName(QStringLiteral("S")).asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
}

void tst_Field::readOnlyFieldRefusesAssignment()
{
    auto query = dbtest::itemQuery(m_update.get());
    run(*query, "open edit");
    db::Field& quantity = query->fieldByName(QStringLiteral("QTD"));
    // While read-only, setAsFloat throws with the name quoted and keeps 1.5. Clearing the flag
    // lets the same assignment through.
    quantity.setReadOnly(true);
    try {
        quantity.setAsFloat(9);
        QFAIL("a read-only field was changed");
    } catch (const db::DatabaseError& error) {
        QVERIFY2(error.message().contains(QLatin1String("'QTD'")), qPrintable(error.message()));
    }
    QCOMPARE(quantity.asFloat(), 1.5);
    quantity.setReadOnly(false);
    quantity.setAsFloat(9);
    QCOMPARE(quantity.asFloat(), 9.0);
}

// Each row checks that a refusal message uses the display label instead of the field name,
// whichever way the refusal arises.
void tst_Field::refusalNamesTheFieldByItsLabel_data()
{
    QTest::addColumn<QString>("script");  // dataset steps before the refusal
    QTest::addColumn<bool>("labelFirst"); // labelled before the query opens (else once open)
    QTest::addColumn<QString>("refusal"); // assign, read, locate, read-only
    QTest::addColumn<QString>("message");
    // Shared by the three assignment rows. It quotes the rejected text and the label 'Quantidade',
    // not QTD.
    const QString naoValido = QStringLiteral("'doze' não é um valor válido para o campo 'Quantidade'");
    QTest::newRow("text assigned") << "open edit" << true << "assign" << naoValido;
    QTest::newRow("labelled while open") << "open edit" << false << "assign" << naoValido;
    // A label set before the first open must survive a close and a reopen.
    QTest::newRow("label kept when reopened") << "open close open edit" << true << "assign" << naoValido;
    QTest::newRow("read as a number") << "open" << true << "read"
                                      << "'A' não é um valor válido para o campo 'Nome do item'";
    // Locating QTD by a date value fails, and the message shows the date written day-first.
    QTest::newRow("located by a value") << "open" << true << "locate"
                                        << "'05/03/2024' não é um valor válido para o campo 'Quantidade'";
    // Only the read-only refusal is prefixed with the query's object name.
    QTest::newRow("read-only") << "open edit" << true << "read-only"
                               << "Q_Item: Campo 'Quantidade' não pode ser modificado";
}

void tst_Field::refusalNamesTheFieldByItsLabel()
{
    QFETCH(QString, script);
    QFETCH(bool, labelFirst);
    QFETCH(QString, refusal);
    QFETCH(QString, message);
    auto query = dbtest::itemQuery(m_update.get());
    // Labels are set through the query by field name. The lowercase "qtd" shows that this lookup
    // ignores case.
    auto label = [&query] {
        query->setDisplayLabel(QStringLiteral("qtd"), QStringLiteral("Quantidade"));
        query->setDisplayLabel(QStringLiteral("NOME"), QStringLiteral("Nome do item"));
    };
    // Labels are applied either before the script, when no fields exist yet, or after it, on the
    // open fields.
    if (labelFirst)
        label();
    run(*query, script);
    if (!labelFirst)
        label();
    QCOMPARE(query->fieldByName(QStringLiteral("QTD")).displayLabel(), QStringLiteral("Quantidade"));
    QString seen;
    // Every branch is expected to throw. If none does, seen stays empty and the comparison below
    // fails.
    try {
        if (refusal == QLatin1String("assign")) {
            query->fieldByName(QStringLiteral("QTD")).setAsString(QStringLiteral("doze"));
        } else if (refusal == QLatin1String("read")) {
            query->fieldByName(QStringLiteral("NOME")).asFloat();
        } else if (refusal == QLatin1String("locate")) {
            query->locate(QStringLiteral("QTD"), QDate(2024, 3, 5));
        } else {
            query->fieldByName(QStringLiteral("QTD")).setReadOnly(true);
            query->fieldByName(QStringLiteral("QTD")).setAsFloat(9);
        }
    } catch (const db::DatabaseError& error) {
        seen = error.message();
    }
    QCOMPARE(seen, message);
}

void tst_Field::displayTextUsesTheInstalledFormatter()
{
    auto query = dbtest::itemQuery(m_update.get());
    query->open();
    db::Field& quantity = query->fieldByName(QStringLiteral("QTD"));
    // A format alone changes nothing until a formatter is installed.
    quantity.setDisplayFormat(QStringLiteral("###,##0.00000"));
    QCOMPARE(quantity.displayText(), QStringLiteral("1.5")); // no formatter installed: plain text

    // Installed for all fields; cleanup removes it.
    db::Field::setDisplayFormatter(&bracketFormatter);
    QCOMPARE(quantity.displayText(), QStringLiteral("[###,##0.00000|1.5]"));
    // A field with no display format still gets plain text while a formatter is installed.
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).displayText(), QStringLiteral("A")); // no format
    // The null OBS gives empty text.
    QCOMPARE(query->fieldByName(QStringLiteral("OBS")).displayText(), QString());            // null
    // textFor formats the given value rather than the current one, so 2.0 prints as "2" inside the
    // brackets.
    QCOMPARE(quantity.textFor(QVariant(2.0)), QStringLiteral("[###,##0.00000|2]"));
}

void tst_Field::valueFollowsTheCurrentRow()
{
    auto query = dbtest::itemQuery(m_update.get());
    query->open();
    // The reference is kept across moves; its value follows whichever row is current.
    db::Field& name = query->fieldByName(QStringLiteral("NOME"));
    QCOMPARE(name.asString(), QStringLiteral("A"));
    query->last();
    QCOMPARE(name.asString(), QStringLiteral("C"));
    // A new row starts with every field null, and cancel returns to row C.
    run(*query, "insert");
    QVERIFY(name.isNull());
    run(*query, "cancel");
    QCOMPARE(name.asString(), QStringLiteral("C"));

    // An empty result still has fields, and each reads as null.
    query->setSql({QStringLiteral("SELECT NOME FROM ITEM WHERE ID < 0")});
    query->open();
    QVERIFY(query->fieldByName(QStringLiteral("NOME")).isNull());
}

void tst_Field::fieldsVanishWhenTheQueryCloses()
{
    auto query = dbtest::itemQuery(m_update.get());
    query->open();
    // ID, NOME, QTD, FOTO and OBS.
    QCOMPARE(query->fieldCount(), 5);
    // Closing removes every field: findField returns null and fieldByName throws.
    query->close();
    QCOMPARE(query->fieldCount(), 0);
    QVERIFY(!query->findField(QStringLiteral("NOME")));
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, query->fieldByName(QStringLiteral("NOME")));
}

QTEST_GUILESS_MAIN(tst_Field)
#include "tst_Field.moc"
