/*
 * Tests that a db::DataSource relays the state of the query bound to it as signals, and offers
 * edit and state on the query's behalf. init gives each test a fresh TestConnection holding the
 * ITEM rows, plus the shared update statements, and cleanup drops both. A Recorder lists every
 * signal of the source in the order it was emitted. Most tests attach the Recorder only after
 * their setup steps, so the comparison covers just the step under test.
 */
#include "ItemFixture.h"
#include "TestConnection.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

#include <QTest>
#include <memory>

using dbtest::run;
using dbtest::TestConnection;

namespace {

// Every notification of a data source, in order: "active", "state", "data", "field:NAME", "update".
class Recorder final : public QObject
{
public:
    // The connections use this object as context, so they end when the Recorder is destroyed; seen
    // keeps the signals in emission order.
    explicit Recorder(db::DataSource& source)
    {
        connect(&source, &db::DataSource::activeChanged, this, [this] { seen.append("active"); });
        connect(&source, &db::DataSource::stateChanged, this, [this] { seen.append("state"); });
        connect(&source, &db::DataSource::dataChanged, this, [this] { seen.append("data"); });
        connect(&source, &db::DataSource::fieldChanged, this,
                [this](db::Field* field) { seen.append("field:" + field->fieldName()); });
        connect(&source, &db::DataSource::updateRecord, this, [this] { seen.append("update"); });
    }
    QStringList seen;
};

} // namespace

class tst_DataSource final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void notificationsFollowTheQuery_data();
    void notificationsFollowTheQuery();
    void controlsWriteTheirTextBeforePost();
    void disabledControlsGetOneRefreshAtTheEnd();
    void editFollowsAutoEdit();
    void replacingOrLosingTheQueryIsAnnounced();

private:
    std::unique_ptr<TestConnection> m_db;
    std::unique_ptr<db::UpdateSql> m_update;
};

void tst_DataSource::init()
{
    m_db = std::make_unique<TestConnection>();
    dbtest::createItems(*m_db);
    m_update = dbtest::itemUpdateSql();
}

void tst_DataSource::cleanup()
{
    // The update statements go before the connection. Each test's query is a local and is already
    // gone by this point.
    m_update.reset();
    m_db.reset();
}

void tst_DataSource::notificationsFollowTheQuery_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("seen");

    // Each row runs setup with no Recorder listening, then compares only the signals of operation.
    // The empty list for next on the last row expects no signal when the cursor cannot move.
    QTest::newRow("open") << ""
                          << "open" << QStringList{"active", "state", "data"};
    QTest::newRow("close") << "open"
                           << "close" << QStringList{"active", "state"};
    QTest::newRow("move") << "open"
                          << "next" << QStringList{"data"};
    QTest::newRow("no move at the end") << "open last"
                                        << "next" << QStringList{};
    QTest::newRow("edit") << "open"
                          << "edit" << QStringList{"state"};
    QTest::newRow("assign") << "open edit"
                            << "name:Z" << QStringList{"field:NOME"};
    // Posting emits updateRecord first, giving bound controls the chance to write their text, and
    // only then emits the state and data changes.
    QTest::newRow("post") << "open edit name:Z"
                          << "post" << QStringList{"update", "state", "data"};
    QTest::newRow("cancel") << "open edit name:Z"
                            << "cancel" << QStringList{"state", "data"};
    QTest::newRow("insert") << "open"
                            << "insert" << QStringList{"state", "data"};
    QTest::newRow("cancel insert") << "open insert"
                                   << "cancel" << QStringList{"state", "data"};
    // A delete in browse state is expected to give a data change with no state signal.
    QTest::newRow("delete") << "open"
                            << "delete" << QStringList{"data"};
}

void tst_DataSource::notificationsFollowTheQuery()
{
    QFETCH(QString, setup);
    QFETCH(QString, operation);
    QFETCH(QStringList, seen);

    auto query = dbtest::itemQuery(m_update.get());
    db::DataSource source;
    source.setDataSet(query.get());
    run(*query, setup);
    // Created after the setup script, so the signals from setup are not counted.
    Recorder recorder(source);
    run(*query, operation);
    QCOMPARE(recorder.seen, seen);
}

void tst_DataSource::controlsWriteTheirTextBeforePost()
{
    auto query = dbtest::itemQuery(m_update.get());
    db::DataSource source;
    source.setDataSet(query.get());
    // An edit box that still holds typed text writes it when the query asks.
    connect(&source, &db::DataSource::updateRecord, this,
            [&query] { query->fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("digitado")); });
    QString seenByBeforePost;
    // beforePost reads NOME after the updateRecord handler has run, which shows that the controls
    // write their text before the query's own hook sees the record.
    query->beforePost = [&seenByBeforePost](db::Query& q) {
        seenByBeforePost = q.fieldByName(QStringLiteral("NOME")).asString();
    };
    run(*query, "open edit post");
    QCOMPARE(seenByBeforePost, QStringLiteral("digitado"));
    QCOMPARE(query->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("digitado"));
}

void tst_DataSource::disabledControlsGetOneRefreshAtTheEnd()
{
    auto query = dbtest::itemQuery(m_update.get());
    db::DataSource source;
    source.setDataSet(query.get());
    query->open();
    int scrolls = 0;
    query->afterScroll = [&scrolls](db::Query&) { ++scrolls; };
    Recorder recorder(source);

    // Disabling nests: two disable calls need two enable calls. Only the last enable clears
    // controlsDisabled and emits the one refresh.
    query->disableControls();
    query->disableControls();
    run(*query, "next edit name:Z post close open last");
    QVERIFY(recorder.seen.isEmpty());
    query->enableControls();
    QVERIFY(recorder.seen.isEmpty());
    QVERIFY(query->controlsDisabled());
    query->enableControls();
    QVERIFY(!query->controlsDisabled());

    // The single refresh reports active, state and data, the same as a fresh open after the close
    // and reopen.
    QCOMPARE(recorder.seen, (QStringList{"active", "state", "data"}));
    // The three scrolls here are the ones from next, from the reopen, and from last.
    QCOMPARE(scrolls, 3); // events are not controls: they fired all along
}

void tst_DataSource::editFollowsAutoEdit()
{
    auto query = dbtest::itemQuery(m_update.get());
    db::DataSource source;
    // With no data set bound there is nothing to edit, so edit returns false and the state reads
    // Inactive.
    QVERIFY(!source.edit());
    QCOMPARE(source.state(), db::DatasetState::Inactive);
    source.setDataSet(query.get());
    query->open();

    // With autoEdit off, edit refuses and leaves the query in Browse.
    source.setAutoEdit(false);
    QVERIFY(!source.edit());
    QCOMPARE(query->state(), db::DatasetState::Browse);

    source.setAutoEdit(true);
    QVERIFY(source.edit());
    QCOMPARE(source.state(), db::DatasetState::Edit);
}

void tst_DataSource::replacingOrLosingTheQueryIsAnnounced()
{
    auto query = dbtest::itemQuery(m_update.get());
    db::DataSource source;
    Recorder recorder(source);
    // Binding a data set emits activeChanged once.
    source.setDataSet(query.get());
    QCOMPARE(recorder.seen, QStringList{"active"});
    QCOMPARE(source.dataSet(), query.get());

    // Destroying the query unbinds it from the source, which emits activeChanged again; dataSet
    // becomes null and the state falls back to Inactive.
    query.reset();
    QCOMPARE(recorder.seen, (QStringList{"active", "active"}));
    QVERIFY(!source.dataSet());
    QCOMPARE(source.state(), db::DatasetState::Inactive);
}

QTEST_GUILESS_MAIN(tst_DataSource)
#include "tst_DataSource.moc"
