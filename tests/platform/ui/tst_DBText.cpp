/*
 * Checks that a ui::DBText bound to the fixture's data source and a field name shows that field's
 * text for the current row. It must follow cursor moves, unposted edits, cancel, close and reopen.
 * init builds a fresh fixture for each test, so row position and edit state never carry over
 * between tests.
 */
#include "DataFixture.h"

#include "platform/db/Field.h"
#include "platform/ui/DBText.h"

#include <QTest>

#include <memory>

class tst_DBText final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsDisplayTextOfCurrentRow();
    void followsAssignmentsAndCancel();
    void emptyWhenClosedOrUnbound();

private:
    std::unique_ptr<uitest::DataFixture> data_;
};

void tst_DBText::init()
{
    data_ = std::make_unique<uitest::DataFixture>();
}

void tst_DBText::cleanup()
{
    data_.reset();
}

void tst_DBText::showsDisplayTextOfCurrentRow()
{
    ui::DBText text;
    text.setDataSource(&data_->source());
    // The mixed-case name still resolves, so the test expects field lookup to ignore case; the
    // first row holds P.
    text.setDataField(QStringLiteral("Caracter"));
    QCOMPARE(text.text(), QStringLiteral("P"));
    // Only the query moves, not the widget, so the text must follow the source's current row.
    data_->query().last();
    QCOMPARE(text.text(), QStringLiteral("E"));
    text.setDataField(QStringLiteral("NUMERO"));
    QCOMPARE(text.text(), QStringLiteral("3"));
}

void tst_DBText::followsAssignmentsAndCancel()
{
    ui::DBText text;
    text.setDataSource(&data_->source());
    text.setDataField(QStringLiteral("CARACTER"));
    data_->query().edit();
    data_->query().fieldByName(QStringLiteral("CARACTER")).setValue(QStringLiteral("Almoxarifado Central"));
    QCOMPARE(text.text(), QStringLiteral("Almoxarifado Central"));
    // Cancel drops the unposted value, and the text falls back to the stored P.
    data_->query().cancel();
    QCOMPARE(text.text(), QStringLiteral("P"));
}

void tst_DBText::emptyWhenClosedOrUnbound()
{
    ui::DBText text;
    // With a field but no data source the text stays empty.
    text.setDataField(QStringLiteral("CARACTER"));
    QVERIFY(text.text().isEmpty());
    text.setDataSource(&data_->source());
    QCOMPARE(text.text(), QStringLiteral("P"));
    data_->query().close();
    QVERIFY(text.text().isEmpty());
    // A field name that does not exist gives empty text even after the query is opened again.
    text.setDataField(QStringLiteral("NAO_EXISTE"));
    data_->query().open();
    QVERIFY(text.text().isEmpty());
}

QTEST_MAIN(tst_DBText)
#include "tst_DBText.moc"
