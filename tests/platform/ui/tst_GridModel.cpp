/*
 * Checks that GridModel shows a db::DatasetModel through a column list, built over the fixture's
 * query of three records and four fields. Each test starts from init, which builds fixture,
 * dataset and grid model in that order and wires each to the one before it. Without a list every
 * field shows in source order. With a list, each entry is found by field name in any letter case,
 * and view and source indexes map both ways. The tests also cover read-only rules, writes through
 * setData, and how row, value and statement changes on the query reach the model's signals.
 */
#include "DataFixture.h"

#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/GridModel.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Sets only the field name and the read-only flag, so the title stays default and the header falls
// back to the field's label.
ui::GridColumn columnFor(const QString& field, bool readOnly = false)
{
    ui::GridColumn column;
    column.fieldName = field;
    column.readOnly = readOnly;
    return column;
}

} // namespace

class tst_GridModel final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutListEveryFieldInOrder();
    void listArrangesAndMapsColumns();
    void unknownFieldGivesAnEmptyColumn();
    void readOnlyColumnsAndModel_data();
    void readOnlyColumnsAndModel();
    void rowsInsertedAndRemovedFollow();
    void assignmentsReportTheWholeRow();
    void newStatementRemapsColumns();

private:
    std::unique_ptr<uitest::DataFixture> data_;
    std::unique_ptr<db::DatasetModel> dataset_;
    std::unique_ptr<ui::GridModel> model_;
};

void tst_GridModel::init()
{
    data_ = std::make_unique<uitest::DataFixture>();
    // Moves to the last record and back, so the query sits on record one before the dataset model
    // is given it.
    data_->query().last();
    data_->query().first();
    dataset_ = std::make_unique<db::DatasetModel>();
    dataset_->setQuery(&data_->query());
    model_ = std::make_unique<ui::GridModel>();
    model_->setSourceModel(dataset_.get());
}

void tst_GridModel::cleanup()
{
    // Destroyed in reverse order of creation: the grid model holds the dataset as its source and
    // the dataset holds the fixture's query, so neither may outlive what it points at.
    model_.reset();
    dataset_.reset();
    data_.reset();
}

void tst_GridModel::withoutListEveryFieldInOrder()
{
    // With no column list there are four columns, one per field, and three rows, one per record;
    // field 3 is CARACTER.
    QCOMPARE(model_->columnCount(), 4);
    QCOMPARE(model_->rowCount(), 3);
    QCOMPARE(model_->fieldName(3), QStringLiteral("CARACTER"));
    // Lookup by name ignores case: "numero" finds NUMERO at column 1.
    QCOMPARE(model_->columnOf(QStringLiteral("numero")), 1);
    const QModelIndex cell = model_->index(2, 3);
    QCOMPARE(model_->mapToSource(cell), dataset_->index(2, 3));
    QCOMPARE(model_->mapFromSource(dataset_->index(2, 3)), cell);
    QCOMPARE(model_->data(cell).toString(), QStringLiteral("E"));
}

void tst_GridModel::listArrangesAndMapsColumns()
{
    // The list order sets the view order, and names match in any case: view 0 is source 3
    // (caracter) and view 1 is source 1 (NUMERO).
    model_->setColumns({columnFor(QStringLiteral("caracter")), columnFor(QStringLiteral("NUMERO"))});
    QCOMPARE(model_->columnCount(), 2);
    QCOMPARE(model_->sourceColumn(0), 3);
    QCOMPARE(model_->sourceColumn(1), 1);
    QCOMPARE(model_->data(model_->index(1, 0)).toString(), QStringLiteral("C"));
    QCOMPARE(model_->data(model_->index(1, 1)).toString(), QStringLiteral("2"));
    // UserRole gives the field name as the list spells it, while the display role gives the
    // field's label.
    QCOMPARE(model_->headerData(0, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("caracter"));
    // Without a title the field's label is shown.
    QCOMPARE(model_->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CARACTER"));
    // Fields not listed are not reachable from the source side.
    QVERIFY(!model_->mapFromSource(dataset_->index(0, 2)).isValid());
    // A listed source column maps back to its view column on the same row: source (0, 1) is view
    // (0, 1).
    QCOMPARE(model_->mapFromSource(dataset_->index(0, 1)), model_->index(0, 1));
}

void tst_GridModel::unknownFieldGivesAnEmptyColumn()
{
    // An unknown name still takes its slot in the list, so the column count stays 2.
    model_->setColumns({columnFor(QStringLiteral("NAO_EXISTE")), columnFor(QStringLiteral("CARACTER"))});
    QCOMPARE(model_->columnCount(), 2);
    // -1 marks a listed field that the dataset does not have.
    QCOMPARE(model_->sourceColumn(0), -1);
    const QModelIndex cell = model_->index(0, 0);
    // Such a cell has no data, is not editable and refuses setData, while the next column still
    // reads CARACTER of row 0, "P".
    QVERIFY(!model_->data(cell).isValid());
    QVERIFY(!(model_->flags(cell) & Qt::ItemIsEditable));
    QVERIFY(!model_->setData(cell, QStringLiteral("x")));
    QCOMPARE(model_->headerData(0, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("NAO_EXISTE"));
    QCOMPARE(model_->data(model_->index(0, 1)).toString(), QStringLiteral("P"));
}

void tst_GridModel::readOnlyColumnsAndModel_data()
{
    QTest::addColumn<bool>("columnReadOnly");
    QTest::addColumn<bool>("modelReadOnly");
    QTest::addColumn<bool>("fieldReadOnly");
    QTest::addColumn<bool>("editable");
    // A cell is editable only when column, grid and field are all writable; each read-only row
    // turns on exactly one of the three flags.
    QTest::newRow("editable") << false << false << false << true;
    QTest::newRow("read-only column") << true << false << false << false;
    QTest::newRow("read-only grid") << false << true << false << false;
    QTest::newRow("read-only field") << false << false << true << false;
}

void tst_GridModel::readOnlyColumnsAndModel()
{
    QFETCH(bool, columnReadOnly);
    QFETCH(bool, modelReadOnly);
    QFETCH(bool, fieldReadOnly);
    QFETCH(bool, editable);
    model_->setColumns({columnFor(QStringLiteral("CARACTER"), columnReadOnly)});
    model_->setReadOnly(modelReadOnly);
    // The field's flag is set on the query itself, after the column list and before flags() is
    // asked.
    data_->query().fieldByName(QStringLiteral("CARACTER")).setReadOnly(fieldReadOnly);
    const QModelIndex cell = model_->index(1, 0);

    QCOMPARE(bool(model_->flags(cell) & Qt::ItemIsEditable), editable);
    // A refused setData must leave the query in Browse, so it did not start an edit before
    // refusing.
    if (!editable) {
        QVERIFY(!model_->setData(cell, QStringLiteral("X")));
        QCOMPARE(data_->query().state(), db::DatasetState::Browse);
        return;
    }
    // setData on view row 1 moves the query to record 2, since recNo counts from 1, and then
    // writes the value into the field.
    QVERIFY(model_->setData(cell, QStringLiteral("X")));
    QCOMPARE(data_->query().recNo(), 2);
    QCOMPARE(data_->query().fieldByName(QStringLiteral("CARACTER")).asString(), QStringLiteral("X"));
}

void tst_GridModel::rowsInsertedAndRemovedFollow()
{
    model_->setColumns({columnFor(QStringLiteral("CARACTER"))});
    // The spies are made after setColumns, so they count only signals caused by append and cancel.
    QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model_.get(), &QAbstractItemModel::rowsRemoved);
    data_->query().append();
    // append adds a fourth row with exactly one rowsInserted; cancel takes it away with exactly
    // one rowsRemoved.
    QCOMPARE(model_->rowCount(), 4);
    QCOMPARE(inserted.count(), 1);
    data_->query().cancel();
    QCOMPARE(model_->rowCount(), 3);
    QCOMPARE(removed.count(), 1);
}

void tst_GridModel::assignmentsReportTheWholeRow()
{
    model_->setColumns({columnFor(QStringLiteral("NUMERO")), columnFor(QStringLiteral("CARACTER"))});
    QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
    // next moves from record 1 to record 2, which is view row 1.
    data_->query().next();
    data_->query().edit();
    data_->query().fieldByName(QStringLiteral("CARACTER")).setValue(QStringLiteral("Y"));
    QVERIFY(!changed.isEmpty());
    // Only the last emission is checked, because edit may emit others first: setting one field
    // reports the whole row, from view column 0 to the last column, 1.
    const auto last = changed.last();
    QCOMPARE(last.at(0).toModelIndex(), model_->index(1, 0));
    QCOMPARE(last.at(1).toModelIndex(), model_->index(1, 1));
    QCOMPARE(model_->data(model_->index(1, 1)).toString(), QStringLiteral("Y"));
}

void tst_GridModel::newStatementRemapsColumns()
{
    // TEXTO is not a field of the fixture's query, so its column starts unmapped.
    model_->setColumns({columnFor(QStringLiteral("CARACTER")), columnFor(QStringLiteral("TEXTO"))});
    QCOMPARE(model_->sourceColumn(1), -1);
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    db::Query& query = data_->query();
    query.close();
    query.setSql({QStringLiteral("SELECT CARACTER, CARACTER || '!' TEXTO FROM QORTA.CLAUSULA_IN"),
                  QStringLiteral(" WHERE CHAVE = 77 ORDER BY NUMERO")});
    query.open();
    // Closing and reopening with a new statement resets the model, and the column list is matched
    // again by name against the new fields: CARACTER becomes 0 and TEXTO becomes 1.
    QVERIFY(reset.count() >= 1);
    QCOMPARE(model_->sourceColumn(0), 0);
    QCOMPARE(model_->sourceColumn(1), 1);
    // TEXTO is CARACTER with "!" appended, so row 0's "P" reads "P!".
    QCOMPARE(model_->data(model_->index(0, 1)).toString(), QStringLiteral("P!"));
}

QTEST_MAIN(tst_GridModel)
#include "tst_GridModel.moc"
