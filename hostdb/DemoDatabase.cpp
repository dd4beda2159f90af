/*
 * Builds, inspects and removes the demo database folder. create makes everything in a working
 * folder inside the target through build and the seeding helpers. Only then does it rename the
 * results into place: the links folder first, system.db last. A failure removes the working
 * folder, and the target folder too when create made it and it is still empty. state and exists
 * judge a folder only by the files demofiles::databaseFiles lists.
 */
#include "hostdb/DemoDatabase.h"

#include "hostdb/DemoFiles.h"
#include "hostdb/DemoSeed.h"
#include "hostdb/DemoSeeder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace hostdb {

QStringList DemoDatabase::schemaNames()
{
    return {QStringLiteral("QORTA"),     QStringLiteral("QORTA_MAT"), QStringLiteral("QORTA_VEN"),
            QStringLiteral("QORTA_FIN"), QStringLiteral("QORTA_FIS"), QStringLiteral("QORTA_RH")};
}

QStringList DemoDatabase::linkSchemasByUse()
{
    // Built once: the four preferred schemas, then the rest of schemaNames in order with no
    // repeats, giving QORTA_MAT, QORTA_FIS, QORTA_VEN, QORTA, QORTA_FIN, QORTA_RH.
    static const QStringList order = [] {
        QStringList schemas = {QStringLiteral("QORTA_MAT"), QStringLiteral("QORTA_FIS"),
                               QStringLiteral("QORTA_VEN"), QStringLiteral("QORTA")};
        for (const QString& schema : schemaNames()) {
            if (!schemas.contains(schema))
                schemas.append(schema);
        }
        return schemas;
    }();
    return order;
}

void DemoDatabase::createSchema(const QString& folder)
{
    demofiles::createFiles(folder);
}

namespace {

const QStringList& logSuffixes()
{
    // These are the side files SQLite keeps next to a database file for its rollback journal and
    // write-ahead log.
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")};
    return suffixes;
}

void build(const QString& folder, const DemoOptions& options)
{
    // An empty seedFile means the compiled-in seed.
    const DemoSeed seed =
        options.seedFile.isEmpty() ? DemoSeed::builtIn() : DemoSeed::fromFile(options.seedFile);
    const DemoSeeder seeder(options, seed);
    demofiles::createFiles(folder);
    QString linkFolder;
    // The linked database is created and seeded before the main one, which is given its folder.
    // Without a link, linkFolder stays empty.
    if (options.withLink) {
        linkFolder =
            QDir(folder).absoluteFilePath(QStringLiteral("links/") + QLatin1String(DemoSeeder::LinkName));
        demofiles::createFiles(linkFolder);
        seeder.seedLinkedDatabase(linkFolder);
    }
    seeder.seedMainDatabase(folder, linkFolder);
}

void moveIntoPlace(const QString& from, const QString& to)
{
    std::error_code error;
    // The error_code overload does not throw, so failure is turned into runtime_error here.
    std::filesystem::rename(std::filesystem::path(from.toStdString()),
                            std::filesystem::path(to.toStdString()), error);
    if (error)
        throw std::runtime_error("cannot move " + from.toStdString() + " to " + to.toStdString() + ": " +
                                 error.message());
}

} // namespace

void DemoDatabase::create(const QString& folder, const DemoOptions& options)
{
    const QDir target(folder);
    // Even one database file already present refuses creation, so nothing is overwritten.
    for (const QString& file : demofiles::databaseFiles()) {
        if (QFileInfo::exists(target.absoluteFilePath(file)))
            throw std::runtime_error("an embedded database already exists in " + folder.toStdString());
    }
    // Remembered so that cleanup removes only a folder this call created.
    const bool targetExisted = target.exists();
    if (!QDir().mkpath(target.absolutePath()))
        throw std::runtime_error("cannot create the folder " + folder.toStdString());
    // What an interrupted creation left is no database: it goes.
    QDir work(target.absoluteFilePath(QLatin1String(BuildFolder)));
    // A leftover working folder from an interrupted run is discarded before building.
    if (work.exists() && !work.removeRecursively())
        throw std::runtime_error("cannot remove the unfinished creation in " +
                                 work.absolutePath().toStdString());
    try {
        build(work.absolutePath(), options);
        if (work.exists(QStringLiteral("links"))) {
            // Any existing links folder is removed first, so the rename does not meet an existing
            // folder.
            QDir(target.absoluteFilePath(QStringLiteral("links"))).removeRecursively();
            moveIntoPlace(work.absoluteFilePath(QStringLiteral("links")),
                          target.absoluteFilePath(QStringLiteral("links")));
        }
        // system.db last: until it is there the folder does not count as a database.
        QStringList files = demofiles::databaseFiles();
        files.removeAll(QStringLiteral("system.db"));
        files.append(QStringLiteral("system.db"));
        for (const QString& file : std::as_const(files)) {
            // The logs of a database file that is not there are stale: a new file must not meet them.
            for (const QString& suffix : logSuffixes())
                QFile::remove(target.absoluteFilePath(file + suffix));
            moveIntoPlace(work.absoluteFilePath(file), target.absoluteFilePath(file));
        }
        work.removeRecursively();
    } catch (...) {
        work.removeRecursively();
        // rmdir removes only an empty folder, so files already moved in keep the folder in place.
        if (!targetExisted)
            QDir().rmdir(target.absolutePath());
        // The original exception is rethrown after cleanup.
        throw;
    }
}

DemoDatabase::State DemoDatabase::state(const QString& folder)
{
    // An empty path is Missing rather than being read as the current folder.
    if (folder.isEmpty())
        return State::Missing;
    const QDir dir(folder);
    bool any = false;
    bool all = true;
    for (const QString& file : demofiles::databaseFiles()) {
        const QFileInfo info(dir.absoluteFilePath(file));
        any = any || info.exists();
        // All files present but one empty gives Incomplete. No file present gives Missing.
        all = all && info.isFile() && info.size() > 0;
    }
    if (all)
        return State::Complete;
    return any ? State::Incomplete : State::Missing;
}

void DemoDatabase::remove(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& file : demofiles::databaseFiles()) {
        // Failures to remove are ignored; only the listed files, their logs, links and the working
        // folder are touched.
        QFile::remove(dir.absoluteFilePath(file));
        for (const QString& suffix : logSuffixes())
            QFile::remove(dir.absoluteFilePath(file + suffix));
    }
    QDir(dir.absoluteFilePath(QStringLiteral("links"))).removeRecursively();
    QDir(dir.absoluteFilePath(QLatin1String(BuildFolder))).removeRecursively();
}

bool DemoDatabase::exists(const QString& folder)
{
    return state(folder) == State::Complete;
}

} // namespace hostdb
