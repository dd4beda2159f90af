/*
 * Appends one entry for each traced statement to the file named by an environment variable, with
 * passwords masked. State holds the variable's value and the file. ensureOpen reads the variable
 * once and opens the file on first use, and every public call goes through enabled(), so nothing
 * is done while the trace is off. Passwords are found with the IDENTIFIED BY pattern and masked in
 * the text and in the bind values. A failed open or write closes the file and keeps the trace off
 * until restart().
 */
#include "SqlTrace.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <memory>

namespace db {

namespace {

const char* const Variable = "QORTA_SQL_TRACE";
const QString Mask = QStringLiteral("***");

// read records that the variable was looked at. on drops to false after a failure, so the file is
// not opened again.
struct State
{
    bool read = false;
    bool on = false;
    QString path;
    std::unique_ptr<QFile> file;
};

State& state()
{
    static State s;
    return s;
}

void switchOff(const QString& why)
{
    State& s = state();
    s.on = false;
    s.file.reset();
    qWarning("%s: the statement trace %s cannot be written (%s); it is switched off", Variable,
             qUtf8Printable(s.path), qUtf8Printable(why));
}

bool ensureOpen()
{
    State& s = state();
    if (!s.read) {
        s.read = true;
        s.path = qEnvironmentVariable(Variable);
        s.on = !s.path.isEmpty();
    }
    // The file is opened only when the trace is on and no file is open yet; otherwise the answer
    // is on.
    if (!s.on || s.file)
        return s.on;
    auto file = std::make_unique<QFile>(s.path);
    // Created for its owner only: statements show business data.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Unbuffered, so each entry reaches the file in the single write call made for it.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, ownerOnly)) {
        switchOff(file->errorString());
        return false;
    }
    s.file = std::move(file);
    return true;
}

// Passwords given after IDENTIFIED BY: the quoted form (group 1) or the unquoted one (group 2).
const QRegularExpression& identifiedBy()
{
    // Between IDENTIFIED and BY, and before the password, whitespace or comments may appear. A
    // quoted password may hold doubled quotes. An unquoted one runs up to whitespace or ';'.
    static const QRegularExpression re(
        QStringLiteral("\\bIDENTIFIED(?:\\s|/\\*.*?\\*/|--[^\\n]*\\n)+BY(?:\\s|/\\*.*?\\*/|--[^\\n]*\\n)+"
                       "(?:\"((?:[^\"]|\"\")*)\"|([^\\s;]+))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

QStringList passwordsIn(const QString& text)
{
    QStringList found;
    auto it = identifiedBy().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A quoted password is kept both as written and with "" collapsed, so either spelling is
        // masked in bind values.
        if (m.capturedLength(1) > 0) {
            found.append(m.captured(1));
            found.append(m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
        } else if (m.capturedLength(2) > 0) {
            found.append(m.captured(2));
        }
    }
    found.removeDuplicates();
    // Longer first, so that a password holding another is masked whole.
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return found;
}

QString maskAll(QString text, const QStringList& secrets)
{
    for (const QString& secret : secrets)
        text.replace(secret, Mask);
    return text;
}

bool isSecretName(const QString& name)
{
    // Matches anywhere in the name, case-insensitively, so ":NEW_PASSWORD" and ":pwd_hash" are
    // masked whole.
    static const QRegularExpression re(QStringLiteral("PASSWORD|PASSWD|PWD|SENHA"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

QString valueText(const QVariant& value, const QStringList& secrets)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    // Strings are quoted with doubled quotes and have CR and LF escaped, so a value cannot break
    // the entry's head line.
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar: {
        QString text = maskAll(value.toString(), secrets);
        text.replace(u'\'', QStringLiteral("''"));
        text.replace(u'\r', QStringLiteral("\\r"));
        text.replace(u'\n', QStringLiteral("\\n"));
        return u'\'' + text + u'\'';
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QTime:
        return value.toTime().toString(Qt::ISODateWithMs);
    case QMetaType::QByteArray:
        // A byte array is shown only by its size, never by its content.
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits, so the written double reads back as the same value.
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return maskAll(value.toString(), secrets);
    }
}

// Oracle's own code ("ORA-00942") when the server's text starts with it, else the driver's code.
QString errorCode(const QSqlError& error)
{
    static const QRegularExpression oracle(QStringLiteral("^\\s*((?:ORA|PLS)-\\d{5})"));
    const QRegularExpressionMatch m = oracle.match(error.databaseText());
    if (m.hasMatch())
        return m.captured(1);
    const QString code = error.nativeErrorCode();
    return code.isEmpty() ? QStringLiteral("unknown") : code;
}

void write(const QString& connection, qint64 milliseconds, const QString& outcome,
           const SqlTrace::Binds& binds, const QString& text)
{
    const QByteArray bytes = SqlTrace::entry(connection, milliseconds, outcome, binds, text).toUtf8();
    State& s = state();
    if (!s.file)
        return;
    // One write per entry: the processes of one run may append to one file.
    if (s.file->write(bytes) != bytes.size())
        switchOff(s.file->errorString());
}

} // namespace

bool SqlTrace::enabled()
{
    return ensureOpen();
}

void SqlTrace::restart()
{
    State& s = state();
    s.file.reset();
    s.read = false;
    s.on = false;
    s.path.clear();
}

QString SqlTrace::masked(const QString& text)
{
    const QStringList secrets = passwordsIn(text);
    QString out;
    qsizetype from = 0;
    // The IDENTIFIED BY matches are walked again. Text between them goes through maskAll to catch
    // the password repeated elsewhere, and each password's own group is replaced. For IDENTIFIED
    // BY "p""w" the result is IDENTIFIED BY "***", with the quotes kept.
    auto it = identifiedBy().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int group = m.capturedLength(1) > 0 ? 1 : 2;
        out += maskAll(text.mid(from, m.capturedStart(group) - from), secrets);
        out += Mask;
        from = m.capturedEnd(group);
    }
    out += maskAll(text.mid(from), secrets);
    return out;
}

QString SqlTrace::entry(const QString& connection, qint64 milliseconds, const QString& outcome,
                        const Binds& binds, const QString& text)
{
    // Passwords from the statement text are also used to mask the bind values.
    const QStringList secrets = passwordsIn(text);
    QString head = QStringLiteral("-- %1 %2 %3ms %4")
                       .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), connection)
                       .arg(milliseconds)
                       .arg(outcome);
    for (const auto& [name, value] : binds)
        head += QStringLiteral(" :%1=%2").arg(name, isSecretName(name) ? Mask : valueText(value, secrets));
    QString body = masked(text);
    // Trailing line breaks are chopped, so the separator line follows the statement directly.
    while (body.endsWith(u'\n') || body.endsWith(u'\r'))
        body.chop(1);
    return head + u'\n' + body + QStringLiteral("\n--8<--\n");
}

bool SqlTrace::prepare(QSqlQuery& statement, const QString& connection, const QString& text)
{
    if (!enabled())
        return statement.prepare(text);
    QElapsedTimer timer;
    timer.start();
    const bool ok = statement.prepare(text);
    // Only a failed prepare is written; a statement that prepares well is traced when it runs.
    if (!ok)
        write(connection, timer.elapsed(), QStringLiteral("error=") + errorCode(statement.lastError()), {},
              text);
    return ok;
}

bool SqlTrace::exec(QSqlQuery& statement, const QString& connection, const QString& text,
                    const std::function<Binds()>& binds)
{
    // While the trace is off the binds function is never called, so building the values costs
    // nothing.
    if (!enabled())
        return statement.exec();
    return exec(statement, connection, text, binds());
}

bool SqlTrace::exec(QSqlQuery& statement, const QString& connection, const QString& text, const Binds& binds)
{
    if (!enabled())
        return statement.exec();
    QElapsedTimer timer;
    timer.start();
    const bool ok = statement.exec();
    // The time is taken before the outcome is worked out, so it counts only the execution.
    const qint64 elapsed = timer.elapsed();
    QString outcome;
    if (!ok)
        outcome = QStringLiteral("error=") + errorCode(statement.lastError());
    else if (statement.isSelect())
        outcome = QStringLiteral("cursor");
    else
        outcome = QStringLiteral("rows=%1").arg(statement.numRowsAffected());
    write(connection, elapsed, outcome, binds, text);
    return ok;
}

} // namespace db
