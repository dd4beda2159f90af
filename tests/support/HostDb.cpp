/*
 * Gives each test its own copy of a demo database: a template folder is built once for each set of
 * options and input files, under a file lock so that parallel test processes share it, then copied
 * into a temporary folder per HostDb. Connections opened on that copy are remembered and removed
 * when the HostDb is destroyed. The free helpers prepare a statement, bind named parameters
 * written without their colon, and run it, turning any database error into std::runtime_error.
 */
#include "support/HostDb.h"

#include "hostdb/Driver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace testsupport {

namespace {

// The template depends on the options and on what builds it: the schema scripts, the demo data
// code and the seed settings, so a change to any of them builds a new one.
QString templateKey(const hostdb::DemoOptions& o)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The options go into the hash as text, so an empty seedFile and the explicit default path
    // give different keys even though both build from the same seed file.
    hash.addData(QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(o.transfers)
                     .arg(o.itemsPerTransfer)
                     .arg(o.materials)
                     .arg(o.withLink)
                     .arg(o.seedFile)
                     .toUtf8());
    const QDir sources(QStringLiteral(QORTA_SOURCE_DIR "/hostdb"));
    QStringList inputs;
    for (const QString& f :
         sources.entryList({QStringLiteral("Demo*"), QStringLiteral("seed.ini")}, QDir::Files))
        inputs << sources.absoluteFilePath(f);
    for (const QString& f : QDir(sources.absoluteFilePath(QStringLiteral("schema"))).entryList(QDir::Files))
        inputs << sources.absoluteFilePath(QStringLiteral("schema/") + f);
    // Sorting makes the hash independent of the order in which the folders are listed; a file that
    // cannot be opened adds nothing.
    inputs.sort();
    for (const QString& path : std::as_const(inputs)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    // Twelve hex digits of the SHA-1 name the template folder.
    return QString::fromLatin1(hash.result().toHex().left(12));
}

// Builds the template once; concurrent test processes wait on the lock.
QString templateFolder(const hostdb::DemoOptions& options)
{
    const QString base = QStringLiteral(QORTA_BIN_DIR "/../test-templates");
    QDir().mkpath(base);
    const QString folder = base + QLatin1Char('/') + templateKey(options);
    QLockFile lock(folder + QStringLiteral(".lock"));
    // A stale time of 0 turns off Qt's stale-lock detection, so a long build is never taken over
    // by another process.
    lock.setStaleLockTime(0);
    lock.lock();
    // The ".complete" marker is written only after creation succeeds, so a folder left half-built
    // by an interrupted process is removed and built again.
    if (!hostdb::DemoDatabase::exists(folder) || !QFile::exists(folder + QStringLiteral("/.complete"))) {
        QDir(folder).removeRecursively();
        hostdb::DemoOptions o = options;
        if (o.seedFile.isEmpty())
            o.seedFile = QStringLiteral(QORTA_SOURCE_DIR "/hostdb/seed.ini");
        hostdb::DemoDatabase::create(folder, o);
        QFile done(folder + QStringLiteral("/.complete"));
        done.open(QIODevice::WriteOnly);
    }
    return folder;
}

void bindAll(QSqlQuery& q, const QVariantMap& params)
{
    // The ':' is prepended here, so a key "e" binds the placeholder ":e".
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q(db);
    // Forward-only mode is enough because every helper reads the result once, from the first row
    // on.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    bindAll(q, params);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

} // namespace

HostDb::HostDb(const hostdb::DemoOptions& options)
{
    hostdb::Driver::registerDriver();
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    copyFolder(templateFolder(options), m_dir.path());
    // The copy must not carry the template's finished marker.
    QFile::remove(m_dir.path() + QStringLiteral("/.complete"));
}

HostDb::~HostDb()
{
    for (const QString& name : std::as_const(m_connections)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase HostDb::open(const QString& connectionName, const QString& user)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(hostdb::Driver::Name), connectionName);
    db.setDatabaseName(folder());
    db.setUserName(user);
    db.setPassword(password(user));
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    // Only a connection that opened is recorded for removal in the destructor.
    m_connections.append(connectionName);
    return db;
}

QString HostDb::password(const QString& user)
{
    QSettings seed(QStringLiteral(QORTA_SOURCE_DIR "/hostdb/seed.ini"), QSettings::IniFormat);
    // Users are looked up upper-cased under "users/"; an unknown user gets an empty password.
    return seed.value(QStringLiteral("users/") + user.toUpper()).toString();
}

QString HostDb::rolePassword()
{
    QSettings seed(QStringLiteral(QORTA_SOURCE_DIR "/hostdb/seed.ini"), QSettings::IniFormat);
    return seed.value(QStringLiteral("roles/QORTA_USER")).toString();
}

QList<QVariantList> rows(const QSqlDatabase& db, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q = run(db, sql, params);
    QList<QVariantList> result;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        // A NULL is an invalid QVariant here, whatever type the driver gives its null.
        for (int i = 0; i < columns; ++i)
            row.append(q.isNull(i) ? QVariant() : q.value(i));
        result.append(row);
    }
    return result;
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q = run(db, sql, params);
    // Only the first row is read; any further rows are ignored.
    return q.next() && !q.isNull(0) ? q.value(0) : QVariant();
}

void exec(const QSqlDatabase& db, const QString& sql, const QVariantMap& params)
{
    run(db, sql, params);
}

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Each entry keeps its path relative to the source, so subfolders are rebuilt under the
        // target.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else {
            // The parent folder is created first, so a file can be copied no matter which order
            // the iterator visits entries in.
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (!QFile::copy(path, target))
                throw std::runtime_error("cannot copy the database file " + path.toStdString());
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }
}

} // namespace testsupport
