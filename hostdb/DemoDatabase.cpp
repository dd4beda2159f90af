#include "hostdb/DemoDatabase.h"

#include "hostdb/DemoFiles.h"
#include "hostdb/DemoSeed.h"
#include "hostdb/DemoSeeder.h"

#include <QDir>
#include <QFileInfo>

namespace hostdb {

QStringList DemoDatabase::schemaNames()
{
    return {QStringLiteral("QORTA"),     QStringLiteral("QORTA_MAT"), QStringLiteral("QORTA_VEN"),
            QStringLiteral("QORTA_FIN"), QStringLiteral("QORTA_FIS"), QStringLiteral("QORTA_RH")};
}

void DemoDatabase::createSchema(const QString& folder)
{
    demofiles::createFiles(folder);
}

void DemoDatabase::create(const QString& folder, const DemoOptions& options)
{
    const DemoSeed seed =
        options.seedFile.isEmpty() ? DemoSeed::builtIn() : DemoSeed::fromFile(options.seedFile);
    const DemoSeeder seeder(options, seed);
    demofiles::createFiles(folder);
    QString linkFolder;
    if (options.withLink) {
        linkFolder =
            QDir(folder).absoluteFilePath(QStringLiteral("links/") + QLatin1String(DemoSeeder::LinkName));
        demofiles::createFiles(linkFolder);
        seeder.seedLinkedDatabase(linkFolder);
    }
    seeder.seedMainDatabase(folder, linkFolder);
}

bool DemoDatabase::exists(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QDir dir(folder);
    for (const QString& file : demofiles::databaseFiles()) {
        const QFileInfo info(dir.absoluteFilePath(file));
        if (!info.isFile() || info.size() == 0)
            return false;
    }
    return true;
}

} // namespace hostdb
