#include "Query.h"

#include "DatabaseError.h"
#include "QueryPrivate.h"
#include "SqlTrace.h"
#include "ValueText.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <climits>

namespace db {

namespace {

constexpr int FetchAllChunk = 4096;

// Names that differ in case only have the same length: most names are told apart by it.
bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}

// Whether a statement is plain DML, whose "no row affected" means the row was not found.
bool isDml(const QString& text)
{
    static const QRegularExpression keyword(
        QStringLiteral("^(?:\\s|/\\*.*?\\*/|--[^\\n]*\\n)*(insert|update|delete|merge)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return keyword.match(text).hasMatch();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Private helpers

QString Query::Private::name() const
{
    return q->objectName().isEmpty() ? QStringLiteral("Query") : q->objectName();
}

Database& Query::Private::resolveDatabase()
{
    Database& found = Database::byName(databaseName);
    database = &found;
    return found;
}

void Query::Private::fail(const QString& message) const
{
    throw DatabaseError(name() + QStringLiteral(": ") + message);
}

void Query::Private::checkActive() const
{
    if (!active)
        fail(QStringLiteral("o dataset não está aberto"));
}

void Query::Private::fire(const Event& event)
{
    if (event)
        event(*q);
}

void Query::Private::notifyRowsChanged(int first, int last)
{
    if (notifying() && first >= 0 && last >= first)
        emit q->rowsChanged(first, last);
}

void Query::Private::notifyRecord()
{
    if (notifying())
        emit q->recordChanged();
}

void Query::Private::notifyState()
{
    if (notifying())
        emit q->stateChanged();
}

void Query::Private::notifyActive()
{
    if (notifying())
        emit q->activeChanged();
}

void Query::Private::notifyAboutToReset()
{
    if (notifying())
        emit q->aboutToReset();
}

void Query::Private::notifyResetDone()
{
    if (notifying())
        emit q->resetDone();
}

void Query::Private::notifyCurrentRow()
{
    if (notifying())
        emit q->currentRowChanged(current);
}

void Query::Private::releaseRetiredFields()
{
    if (notifying())
        retiredFields.clear();
}

void Query::Private::statementChanged()
{
    if (sqlUpdateDepth > 0) {
        sqlChangedWhileUpdating = true;
        return;
    }
    parseParams();
}

void Query::Private::parseParams()
{
    const QList<ParameterOccurrence> occurrences = parseParameters(q->text());
    std::vector<std::unique_ptr<Param>> next;
    for (const ParameterOccurrence& occurrence : occurrences) {
        auto named = [&](const std::unique_ptr<Param>& p) {
            return p && sameName(p->m_name, occurrence.name);
        };
        auto seen = std::find_if(next.begin(), next.end(), named);
        if (seen != next.end()) {
            if (!(*seen)->m_spellings.contains(occurrence.name))
                (*seen)->m_spellings.append(occurrence.name);
            continue;
        }
        std::unique_ptr<Param> param;
        auto survivor = std::find_if(params.begin(), params.end(), named);
        if (survivor != params.end()) {
            param = std::move(*survivor);
            param->m_name = occurrence.name;
        } else {
            param.reset(new Param(occurrence.name));
        }
        param->m_spellings = QStringList{occurrence.name};
        next.push_back(std::move(param));
    }
    params = std::move(next);
}

void Query::Private::bindParams()
{
    q->bindParams(*cursor);
}

void Query::Private::releaseStatements()
{
    cursor.reset();
    cursorOpen = false;
    preparedText.clear();
    preparedConnection.clear();
    for (UpdateStatement* statement : {&insertStatement, &modifyStatement, &deleteStatement}) {
        statement->query.reset();
        statement->text.clear();
        statement->connection.clear();
    }
    if (database)
        database->m_prepared.removeAll(q);
}

int Query::Private::fetch(int count)
{
    if (!cursorOpen || count <= 0)
        return 0;
    const int columns = int(fields.size());
    std::vector<Row> batch;
    batch.reserve(std::min(count, FetchAllChunk));
    QSqlError error;
    while (int(batch.size()) < count) {
        if (!cursor->next()) {
            cursorOpen = false;
            error = cursor->lastError();
            cursor->finish(); // releases the statement's read lock at once
            break;
        }
        Row row;
        row.values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.values.append(cursor->value(i));
        batch.push_back(std::move(row));
    }
    const int read = int(batch.size());
    if (read > 0) {
        const int first = int(rows.size());
        const bool announce = active && notifying();
        if (announce)
            emit q->rowsAboutToBeInserted(first, first + read - 1);
        rows.insert(rows.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        if (announce)
            emit q->rowsInserted(first, first + read - 1);
    }
    if (error.type() != QSqlError::NoError)
        throw DatabaseError(error);
    return read;
}

int Query::Private::fetchAll()
{
    int total = 0;
    while (cursorOpen)
        total += fetch(FetchAllChunk);
    return total;
}

bool Query::Private::ensureRow(int index)
{
    if (index < 0)
        return false;
    if (index >= int(rows.size()) && cursorOpen)
        fetch(index + 1 - int(rows.size()));
    return index < int(rows.size());
}

const QList<QVariant>& Query::Private::rowValues(int row) const
{
    if (row == current && (state == DatasetState::Edit || state == DatasetState::Insert))
        return buffer;
    return rows[size_t(row)].values;
}

QList<QVariant> Query::Private::nullRow() const
{
    QList<QVariant> values;
    values.reserve(qsizetype(fields.size()));
    for (const auto& field : fields)
        values.append(nullValue(field->dataType()));
    return values;
}

void Query::Private::moveTo(int target, bool atBof, bool atEof)
{
    if (target != current) {
        fire(q->beforeScroll);
        current = target;
        bof = atBof;
        eof = atEof;
        notifyCurrentRow();
        notifyRecord();
        fire(q->afterScroll);
        return;
    }
    bof = atBof;
    eof = atEof;
}

void Query::Private::removeRow(int index)
{
    const bool announce = notifying();
    if (announce)
        emit q->rowsAboutToBeRemoved(index, index);
    rows.erase(rows.begin() + index);
    if (announce)
        emit q->rowsRemoved(index, index);
}

void Query::Private::insertAt(int position)
{
    checkActive();
    q->checkBrowseMode();
    fire(q->beforeInsert);
    fire(q->beforeScroll);
    Row row;
    row.values = nullRow();
    const bool announce = notifying();
    if (announce)
        emit q->rowsAboutToBeInserted(position, position);
    rows.insert(rows.begin() + position, std::move(row));
    if (announce)
        emit q->rowsInserted(position, position);
    current = position;
    buffer = nullRow();
    state = DatasetState::Insert;
    bof = false;
    eof = false;
    clearModifiedFlags();
    notifyState();
    notifyCurrentRow();
    notifyRecord();
    fire(q->afterInsert);
    fire(q->afterScroll);
}

void Query::Private::clearModifiedFlags()
{
    for (const auto& field : fields)
        field->m_modified = false;
}

void Query::Private::createFields(const QSqlRecord& record)
{
    fields.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField column = record.field(i);
        // The length is a text's size; for a NUMBER a driver reports its precision there.
        const int size =
            column.metaType().id() == QMetaType::QString && column.length() > 0 ? int(column.length()) : 0;
        fields.emplace_back(new Field(q, i, column.name(), fieldTypeOf(column.metaType(), size), size));
        fields.back()->m_label = displayLabels.value(column.name().toUpper());
    }
}

void Query::Private::dropFields()
{
    for (auto& field : fields)
        retiredFields.push_back(std::move(field));
    fields.clear();
}

QVariant Query::Private::oldValue(int column) const
{
    if (current < 0 || state == DatasetState::Insert)
        return nullValue(fields[size_t(column)]->dataType());
    const Row& row = rows[size_t(current)];
    if (row.change >= 0) {
        const Change& change = changes[size_t(row.change)];
        if (change.kind == UpdateStatus::Inserted)
            return nullValue(fields[size_t(column)]->dataType());
        if (change.kind == UpdateStatus::Modified)
            return change.oldValues.value(column);
    }
    return row.values.value(column);
}

Query::Private::UpdateStatement& Query::Private::updateStatement(UpdateStatus kind)
{
    UpdateStatement& statement = kind == UpdateStatus::Inserted   ? insertStatement
                                 : kind == UpdateStatus::Modified ? modifyStatement
                                                                  : deleteStatement;
    const QStringList lines = kind == UpdateStatus::Inserted   ? updateObject->insertSql()
                              : kind == UpdateStatus::Modified ? updateObject->modifySql()
                                                               : updateObject->deleteSql();
    const QString text = UpdateSql::joined(lines);
    Database& db = resolveDatabase();
    QSqlDatabase connection = db.connection();
    if (statement.query && statement.text == text && statement.connection == connection.connectionName())
        return statement;
    statement.query.reset();
    statement.text.clear();
    if (text.trimmed().isEmpty())
        return statement;
    auto query = std::make_unique<QSqlQuery>(connection);
    if (!SqlTrace::prepare(*query, connection.connectionName(), text))
        throw DatabaseError(query->lastError());
    statement.query = std::move(query);
    statement.text = text;
    statement.connection = connection.connectionName();
    statement.parameters = parseParameters(text);
    if (!db.m_prepared.contains(q))
        db.m_prepared.append(q);
    return statement;
}

QVariant Query::Private::boundFieldValue(const QString& name, const QList<QVariant>& newValues,
                                         const QList<QVariant>& oldValues) const
{
    const Field* field = nullptr;
    const QList<QVariant>* values = &newValues;
    if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
        field = q->findField(name.mid(4));
        values = &oldValues;
    }
    if (!field) {
        field = q->findField(name);
        values = &newValues;
    }
    if (!field)
        return QVariant();
    return coerceValue(values->value(field->index()), field->dataType(),
                       QStringLiteral("o campo '%1'").arg(field->displayLabel()));
}

void Query::Private::runUpdate(UpdateStatus kind, const QList<QVariant>& newValues,
                               const QList<QVariant>& oldValues)
{
    if (!updateObject)
        fail(QStringLiteral("nenhum objeto de atualização definido"));
    UpdateStatement& statement = updateStatement(kind);
    if (!statement.query)
        return; // no statement for this kind of change: nothing to write
    SqlTrace::Binds binds;
    for (const ParameterOccurrence& parameter : std::as_const(statement.parameters)) {
        const QVariant value = boundFieldValue(parameter.name, newValues, oldValues);
        statement.query->bindValue(QLatin1Char(':') + parameter.name, value);
        if (std::none_of(binds.cbegin(), binds.cend(),
                         [&](const auto& b) { return b.first == parameter.name; }))
            binds.append({parameter.name, value});
    }
    if (!SqlTrace::exec(*statement.query, statement.connection, statement.text, binds))
        throw DatabaseError(statement.query->lastError());
    const int affected = statement.query->numRowsAffected();
    statement.query->finish();
    if (affected == 0 && isDml(statement.text))
        fail(QStringLiteral("o registro não foi encontrado para atualização"));
}

// ---------------------------------------------------------------------------------------------
// Query

Query::Query(QObject* parent) : QObject(parent), d(std::make_unique<Private>(this)) {}

Query::~Query()
{
    // No events here: their handlers may belong to objects already gone.
    if (d->database) {
        d->database->unregisterDataset(this);
        d->database->m_prepared.removeAll(this);
    }
    d->cursor.reset();
}

QString Query::databaseName() const
{
    return d->databaseName;
}

void Query::setDatabaseName(const QString& name)
{
    if (name == d->databaseName)
        return;
    close();
    unprepare();
    d->databaseName = name;
}

Database* Query::database() const
{
    return Database::find(d->databaseName);
}

// --- statement ---------------------------------------------------------------------------------

QStringList Query::lines() const
{
    return d->lines;
}

int Query::lineCount() const
{
    return int(d->lines.size());
}

QString Query::line(int index) const
{
    return d->lines.value(index);
}

QString Query::text() const
{
    return UpdateSql::joined(d->lines);
}

void Query::setSql(const QStringList& lines)
{
    close();
    unprepare();
    d->lines = lines;
    d->statementChanged();
}

void Query::setText(const QString& text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setSql(lines);
}

void Query::addLine(const QString& line)
{
    close();
    unprepare();
    d->lines.append(line);
    d->statementChanged();
}

void Query::insertLine(int index, const QString& line)
{
    close();
    unprepare();
    d->lines.insert(std::clamp(index, 0, int(d->lines.size())), line);
    d->statementChanged();
}

void Query::setLine(int index, const QString& line)
{
    if (index < 0 || index >= d->lines.size())
        d->fail(QStringLiteral("linha %1 da instrução não existe").arg(index));
    close();
    unprepare();
    d->lines[index] = line;
    d->statementChanged();
}

void Query::removeLine(int index)
{
    if (index < 0 || index >= d->lines.size())
        d->fail(QStringLiteral("linha %1 da instrução não existe").arg(index));
    close();
    unprepare();
    d->lines.removeAt(index);
    d->statementChanged();
}

void Query::clearSql()
{
    close();
    unprepare();
    d->lines.clear();
    d->statementChanged();
}

void Query::beginSqlUpdate()
{
    ++d->sqlUpdateDepth;
}

void Query::endSqlUpdate()
{
    if (d->sqlUpdateDepth == 0)
        return;
    if (--d->sqlUpdateDepth == 0 && d->sqlChangedWhileUpdating) {
        d->sqlChangedWhileUpdating = false;
        d->parseParams();
    }
}

// --- parameters -------------------------------------------------------------------------------

int Query::paramCount() const
{
    return int(d->params.size());
}

Param& Query::param(int index)
{
    if (index < 0 || index >= paramCount())
        d->fail(QStringLiteral("parâmetro %1 não existe").arg(index));
    return *d->params[size_t(index)];
}

Param& Query::paramByName(const QString& name)
{
    if (Param* found = findParam(name))
        return *found;
    d->fail(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

Param* Query::findParam(const QString& name)
{
    for (const auto& param : d->params)
        if (sameName(param->m_name, name))
            return param.get();
    return nullptr;
}

QList<Param*> Query::params() const
{
    QList<Param*> result;
    for (const auto& param : d->params)
        result.append(param.get());
    return result;
}

void Query::bindParams(QSqlQuery& statement) const
{
    for (const auto& param : d->params) {
        const QVariant value = param->boundValue();
        for (const QString& spelling : std::as_const(param->m_spellings))
            statement.bindValue(QLatin1Char(':') + spelling, value);
    }
}

QList<std::pair<QString, QVariant>> Query::boundValues() const
{
    QList<std::pair<QString, QVariant>> values;
    for (const auto& param : d->params)
        values.append({param->m_name, param->boundValue()});
    return values;
}

// --- running ----------------------------------------------------------------------------------

void Query::prepare()
{
    Database& db = d->resolveDatabase();
    QSqlDatabase connection = db.connection();
    const QString statement = text();
    if (d->cursor && d->preparedText == statement && d->preparedConnection == connection.connectionName())
        return;
    if (statement.trimmed().isEmpty())
        d->fail(QStringLiteral("a instrução SQL está vazia"));
    close();
    d->releaseStatements();
    auto cursor = std::make_unique<QSqlQuery>(connection);
    cursor->setForwardOnly(true);
    if (!SqlTrace::prepare(*cursor, connection.connectionName(), statement))
        throw DatabaseError(cursor->lastError());
    d->cursor = std::move(cursor);
    d->preparedText = statement;
    d->preparedConnection = connection.connectionName();
    db.m_prepared.append(this);
}

void Query::unprepare()
{
    close();
    d->releaseStatements();
}

bool Query::isPrepared() const
{
    return d->cursor != nullptr;
}

void Query::open()
{
    if (d->active)
        return;
    d->fire(beforeOpen);
    prepare();
    d->bindParams();
    if (!SqlTrace::exec(*d->cursor, d->preparedConnection, d->preparedText, boundValues()))
        throw DatabaseError(d->cursor->lastError());
    if (!d->cursor->isSelect()) {
        d->cursor->finish();
        d->fail(QStringLiteral("a instrução não devolve registros"));
    }
    d->cursorOpen = true;
    d->rowsAffected = -1;

    d->notifyAboutToReset();
    d->releaseRetiredFields();
    d->createFields(d->cursor->record());
    d->rows.clear();
    d->changes.clear();
    d->buffer.clear();
    try {
        d->fetch(1);
    } catch (...) {
        d->fields.clear();
        d->rows.clear();
        d->notifyResetDone();
        throw;
    }
    d->current = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    d->active = true;
    d->state = DatasetState::Browse;
    if (d->database)
        d->database->registerDataset(this);
    d->notifyResetDone();
    d->notifyActive();
    d->notifyState();
    d->notifyCurrentRow();
    d->notifyRecord();
    d->fire(afterOpen);
    if (d->current >= 0)
        d->fire(afterScroll);
}

void Query::close()
{
    if (!d->active)
        return;
    d->fire(beforeClose);
    d->notifyAboutToReset();
    if (d->cursor)
        d->cursor->finish();
    d->cursorOpen = false;
    d->active = false;
    d->state = DatasetState::Inactive;
    d->buffer.clear();
    d->rows.clear();
    d->changes.clear();
    d->current = -1;
    d->bof = true;
    d->eof = true;
    d->dropFields();
    if (d->database)
        d->database->unregisterDataset(this);
    d->notifyResetDone();
    d->notifyActive();
    d->notifyState();
    d->fire(afterClose);
}

bool Query::isActive() const
{
    return d->active;
}

void Query::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

void Query::reopen()
{
    close();
    open();
}

int Query::execSQL()
{
    close();
    prepare();
    d->bindParams();
    if (!SqlTrace::exec(*d->cursor, d->preparedConnection, d->preparedText, boundValues()))
        throw DatabaseError(d->cursor->lastError());
    d->rowsAffected = d->cursor->numRowsAffected();
    d->cursor->finish();
    return d->rowsAffected;
}

int Query::rowsAffected() const
{
    return d->rowsAffected;
}

// --- fields -----------------------------------------------------------------------------------

int Query::fieldCount() const
{
    return int(d->fields.size());
}

Field* Query::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        d->fail(QStringLiteral("campo %1 não existe").arg(index));
    return d->fields[size_t(index)].get();
}

Field& Query::fieldByName(const QString& name) const
{
    if (Field* found = findField(name))
        return *found;
    d->fail(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

Field* Query::findField(const QString& name) const
{
    for (const auto& field : d->fields)
        if (sameName(field->m_name, name))
            return field.get();
    return nullptr;
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (const auto& field : d->fields)
        names.append(field->m_name);
    return names;
}

void Query::setDisplayLabel(const QString& fieldName, const QString& label)
{
    d->displayLabels.insert(fieldName.toUpper(), label);
    if (Field* field = findField(fieldName))
        field->setDisplayLabel(label);
}

// --- navigation -------------------------------------------------------------------------------

void Query::first()
{
    d->checkActive();
    checkBrowseMode();
    if (!d->ensureRow(0)) {
        d->bof = d->eof = true;
        return;
    }
    d->moveTo(0, true, false);
}

void Query::next()
{
    d->checkActive();
    checkBrowseMode();
    if (d->ensureRow(d->current + 1)) {
        d->moveTo(d->current + 1, false, false);
        return;
    }
    d->eof = true;
    if (d->rows.empty())
        d->bof = true;
}

void Query::prior()
{
    d->checkActive();
    checkBrowseMode();
    if (d->current > 0) {
        d->moveTo(d->current - 1, false, false);
        return;
    }
    d->bof = true;
    if (d->rows.empty())
        d->eof = true;
}

void Query::last()
{
    d->checkActive();
    checkBrowseMode();
    d->fetchAll();
    if (d->rows.empty()) {
        d->bof = d->eof = true;
        return;
    }
    d->moveTo(int(d->rows.size()) - 1, false, true);
}

int Query::moveBy(int distance)
{
    d->checkActive();
    checkBrowseMode();
    const int from = d->current;
    if (distance == 0 || d->rows.empty())
        return 0;
    if (distance > 0) {
        const qint64 wanted = qint64(from) + distance;
        const bool reached = d->ensureRow(int(std::min<qint64>(wanted, INT_MAX)));
        d->moveTo(reached ? int(wanted) : int(d->rows.size()) - 1, false, !reached);
    } else {
        const qint64 wanted = qint64(from) + distance;
        d->moveTo(int(std::max<qint64>(wanted, 0)), wanted < 0, false);
    }
    return d->current - from;
}

int Query::recNo() const
{
    return d->active && d->current >= 0 ? d->current + 1 : 0;
}

void Query::setRecNo(int recNo)
{
    d->checkActive();
    checkBrowseMode();
    const int target = std::max(recNo, 1) - 1;
    d->ensureRow(target);
    if (d->rows.empty())
        return;
    d->moveTo(std::min(target, int(d->rows.size()) - 1), false, false);
}

bool Query::eof() const
{
    return d->eof;
}

bool Query::bof() const
{
    return d->bof;
}

bool Query::isEmpty() const
{
    return d->rows.empty();
}

int Query::recordCount()
{
    if (!d->active)
        return 0;
    d->fetchAll();
    return int(d->rows.size());
}

int Query::fetchedCount() const
{
    return int(d->rows.size());
}

bool Query::canFetchMore() const
{
    return d->active && d->cursorOpen;
}

int Query::fetchMore(int count)
{
    if (!d->active)
        return 0;
    return d->fetch(count);
}

bool Query::locate(const QString& fieldName, const QVariant& value, int options)
{
    d->checkActive();
    checkBrowseMode();
    const Field& key = fieldByName(fieldName);
    const int column = key.index();
    const bool textual = value.metaType().id() == QMetaType::QString || key.dataType() == FieldType::String ||
                         key.dataType() == FieldType::Memo;
    const Qt::CaseSensitivity sensitivity =
        options & CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString wantedText = valueToText(value);
    auto matches = [&](const QVariant& candidate) {
        if (value.isNull())
            return candidate.isNull();
        if (candidate.isNull())
            return false;
        if (textual) {
            const QString text = valueToText(candidate);
            return options & PartialKey ? text.startsWith(wantedText, sensitivity)
                                        : text.compare(wantedText, sensitivity) == 0;
        }
        const QString what = QStringLiteral("o campo '%1'").arg(key.displayLabel());
        return QVariant::compare(coerceValue(candidate, key.dataType(), what),
                                 coerceValue(value, key.dataType(), what)) == QPartialOrdering::Equivalent;
    };
    for (int row = 0; d->ensureRow(row); ++row) {
        if (matches(d->rows[size_t(row)].values.value(column))) {
            d->moveTo(row, false, false);
            return true;
        }
    }
    return false;
}

// --- states -----------------------------------------------------------------------------------

DatasetState Query::state() const
{
    return d->state;
}

bool Query::isEditing() const
{
    return d->state == DatasetState::Edit || d->state == DatasetState::Insert;
}

void Query::edit()
{
    d->checkActive();
    if (isEditing())
        return;
    if (d->rows.empty()) {
        insert();
        return;
    }
    d->fire(beforeEdit);
    d->buffer = d->rows[size_t(d->current)].values;
    d->state = DatasetState::Edit;
    d->clearModifiedFlags();
    d->notifyState();
    d->fire(afterEdit);
}

void Query::insert()
{
    d->checkActive();
    checkBrowseMode();
    d->insertAt(d->current < 0 ? 0 : d->current);
}

void Query::append()
{
    d->checkActive();
    checkBrowseMode();
    d->fetchAll();
    d->insertAt(int(d->rows.size()));
}

void Query::post()
{
    if (!isEditing())
        return;
    if (d->notifying())
        emit updateRecordRequested();
    d->fire(beforePost);
    Private::Row& row = d->rows[size_t(d->current)];
    if (d->state == DatasetState::Insert) {
        if (d->cached) {
            d->changes.push_back({UpdateStatus::Inserted, {}, {}, d->current});
            row.change = int(d->changes.size()) - 1;
        } else {
            d->runUpdate(UpdateStatus::Inserted, d->buffer, d->nullRow());
        }
    } else if (d->cached) {
        if (row.change < 0) {
            d->changes.push_back({UpdateStatus::Modified, row.values, {}, d->current});
            row.change = int(d->changes.size()) - 1;
        }
    } else {
        d->runUpdate(UpdateStatus::Modified, d->buffer, row.values);
    }
    row.values = d->buffer;
    d->buffer.clear();
    d->state = DatasetState::Browse;
    d->clearModifiedFlags();
    d->notifyState();
    d->notifyRowsChanged(d->current, d->current);
    d->notifyRecord();
    d->fire(afterPost);
}

void Query::cancel()
{
    if (!isEditing())
        return;
    d->fire(beforeCancel);
    const bool wasInsert = d->state == DatasetState::Insert;
    d->buffer.clear();
    d->state = DatasetState::Browse;
    d->clearModifiedFlags();
    if (wasInsert) {
        d->removeRow(d->current);
        d->ensureRow(d->current);
        d->current = std::min(d->current, int(d->rows.size()) - 1);
        d->bof = d->eof = d->rows.empty();
    }
    d->notifyState();
    if (wasInsert)
        d->notifyCurrentRow();
    else
        d->notifyRowsChanged(d->current, d->current);
    d->notifyRecord();
    d->fire(afterCancel);
    if (wasInsert)
        d->fire(afterScroll);
}

void Query::deleteRecord()
{
    d->checkActive();
    if (d->state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (d->rows.empty())
        d->fail(QStringLiteral("não há registro para excluir"));
    d->fire(beforeDelete);
    d->fire(beforeScroll);
    Private::Row& row = d->rows[size_t(d->current)];
    if (d->cached) {
        QList<QVariant> original = row.values;
        if (row.change >= 0) {
            Private::Change& earlier = d->changes[size_t(row.change)];
            if (earlier.kind == UpdateStatus::Modified)
                original = earlier.oldValues;
            const bool neverStored = earlier.kind == UpdateStatus::Inserted;
            earlier.kind = UpdateStatus::Unmodified;
            if (!neverStored)
                d->changes.push_back({UpdateStatus::Deleted, original, row.values, d->current});
        } else {
            d->changes.push_back({UpdateStatus::Deleted, original, row.values, d->current});
        }
    } else {
        d->runUpdate(UpdateStatus::Deleted, row.values, row.values);
    }
    const bool wasEditing = d->state == DatasetState::Edit;
    d->buffer.clear();
    d->state = DatasetState::Browse;
    d->clearModifiedFlags();
    d->removeRow(d->current);
    d->ensureRow(d->current);
    d->current = std::min(d->current, int(d->rows.size()) - 1);
    d->bof = d->eof = d->rows.empty();
    if (wasEditing)
        d->notifyState();
    d->notifyCurrentRow();
    d->notifyRecord();
    d->fire(afterDelete);
    d->fire(afterScroll);
}

void Query::checkBrowseMode()
{
    if (isEditing())
        post();
}

UpdateStatus Query::updateStatus() const
{
    if (d->current < 0)
        return UpdateStatus::Unmodified;
    if (d->state == DatasetState::Insert)
        return UpdateStatus::Inserted;
    const int change = d->rows[size_t(d->current)].change;
    return change < 0 ? UpdateStatus::Unmodified : d->changes[size_t(change)].kind;
}

// --- cached updates ---------------------------------------------------------------------------

bool Query::cachedUpdates() const
{
    return d->cached;
}

void Query::setCachedUpdates(bool on)
{
    if (on == d->cached)
        return;
    if (!on && updatesPending())
        cancelUpdates();
    d->cached = on;
}

UpdateSql* Query::updateObject() const
{
    return d->updateObject;
}

void Query::setUpdateObject(UpdateSql* updateObject)
{
    d->updateObject = updateObject;
    for (Private::UpdateStatement* statement :
         {&d->insertStatement, &d->modifyStatement, &d->deleteStatement}) {
        statement->query.reset();
        statement->text.clear();
    }
}

bool Query::updatesPending() const
{
    return std::any_of(d->changes.begin(), d->changes.end(),
                       [](const Private::Change& change) { return change.kind != UpdateStatus::Unmodified; });
}

void Query::applyUpdates()
{
    d->checkActive();
    if (!d->cached)
        d->fail(QStringLiteral("as atualizações em cache não estão ativas"));
    checkBrowseMode();
    if (!updatesPending())
        return;
    if (!d->updateObject)
        d->fail(QStringLiteral("nenhum objeto de atualização definido"));
    std::vector<int> rowOfChange(d->changes.size(), -1);
    for (size_t i = 0; i < d->rows.size(); ++i)
        if (d->rows[i].change >= 0)
            rowOfChange[size_t(d->rows[i].change)] = int(i);
    for (size_t i = 0; i < d->changes.size(); ++i) {
        const Private::Change& change = d->changes[i];
        switch (change.kind) {
        case UpdateStatus::Inserted:
            d->runUpdate(change.kind, d->rows[size_t(rowOfChange[i])].values, d->nullRow());
            break;
        case UpdateStatus::Modified:
            d->runUpdate(change.kind, d->rows[size_t(rowOfChange[i])].values, change.oldValues);
            break;
        case UpdateStatus::Deleted:
            d->runUpdate(change.kind, change.values, change.oldValues);
            break;
        case UpdateStatus::Unmodified:
            break;
        }
    }
}

void Query::commitUpdates()
{
    d->changes.clear();
    for (Private::Row& row : d->rows)
        row.change = -1;
}

void Query::cancelUpdates()
{
    if (!d->active) {
        d->changes.clear();
        return;
    }
    cancel();
    if (d->changes.empty())
        return;
    d->notifyAboutToReset();
    // Undo in reverse order, so that every deleted row goes back where it was.
    std::vector<int> rowOfChange(d->changes.size(), -1);
    for (size_t i = 0; i < d->rows.size(); ++i)
        if (d->rows[i].change >= 0)
            rowOfChange[size_t(d->rows[i].change)] = int(i);
    std::vector<bool> dropRow(d->rows.size(), false);
    for (size_t i = d->changes.size(); i-- > 0;) {
        Private::Change& change = d->changes[i];
        if (change.kind == UpdateStatus::Modified)
            d->rows[size_t(rowOfChange[i])].values = change.oldValues;
        else if (change.kind == UpdateStatus::Inserted)
            dropRow[size_t(rowOfChange[i])] = true;
    }
    std::vector<Private::Row> kept;
    kept.reserve(d->rows.size());
    for (size_t i = 0; i < d->rows.size(); ++i) {
        if (dropRow[i])
            continue;
        d->rows[i].change = -1;
        kept.push_back(std::move(d->rows[i]));
    }
    d->rows = std::move(kept);
    for (size_t i = d->changes.size(); i-- > 0;) {
        const Private::Change& change = d->changes[i];
        if (change.kind != UpdateStatus::Deleted)
            continue;
        Private::Row row;
        row.values = change.oldValues;
        const int position = std::clamp(change.position, 0, int(d->rows.size()));
        d->rows.insert(d->rows.begin() + position, std::move(row));
    }
    d->changes.clear();
    if (d->rows.empty())
        d->current = -1;
    else
        d->current = std::clamp(d->current, 0, int(d->rows.size()) - 1);
    d->bof = d->eof = d->rows.empty();
    d->notifyResetDone();
    d->notifyCurrentRow();
    d->notifyRecord();
}

// --- controls ---------------------------------------------------------------------------------

void Query::disableControls()
{
    ++d->disableCount;
}

void Query::enableControls()
{
    if (d->disableCount == 0)
        return;
    if (--d->disableCount > 0)
        return;
    emit aboutToReset();
    emit resetDone();
    d->retiredFields.clear();
    emit activeChanged();
    emit stateChanged();
    emit currentRowChanged(d->current);
    emit recordChanged();
}

bool Query::controlsDisabled() const
{
    return d->disableCount > 0;
}

QVariant Query::valueAt(int row, int column) const
{
    if (row < 0 || row >= int(d->rows.size()) || column < 0 || column >= fieldCount())
        return QVariant();
    return d->rowValues(row).value(column);
}

int Query::currentRow() const
{
    return d->active ? d->current : -1;
}

} // namespace db
