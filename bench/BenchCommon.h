#pragma once

// Shared by the benchmarks: cached demo databases, timing of alternating runs, the result line.

#include "hostdb/DemoDatabase.h"
#include "hostdb/Driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// A demo database of the given size, built once and kept under bench-data/ beside the binaries.
inline QString demoDatabase(int transfers, int itemsPerTransfer = 3)
{
    const QString base = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data");
    QDir().mkpath(base);
    const QString folder = QStringLiteral("%1/transfers-%2-%3").arg(base).arg(transfers).arg(itemsPerTransfer);
    QLockFile lock(folder + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    lock.lock();
    if (!QFile::exists(folder + QStringLiteral("/.complete"))) {
        QDir(folder).removeRecursively();
        std::printf("building a demo database with %d transfers ...\n", transfers);
        std::fflush(stdout);
        hostdb::DemoOptions options;
        options.transfers = transfers;
        options.itemsPerTransfer = itemsPerTransfer;
        options.seedFile = QCoreApplication::applicationDirPath() + QStringLiteral("/seed.ini");
        hostdb::DemoDatabase::create(folder, options);
        QFile done(folder + QStringLiteral("/.complete"));
        done.open(QIODevice::WriteOnly);
    }
    return folder;
}

inline QString seedPassword(const QString& user)
{
    QSettings seed(QCoreApplication::applicationDirPath() + QStringLiteral("/seed.ini"), QSettings::IniFormat);
    return seed.value(QStringLiteral("users/") + user).toString();
}

// Runs both sides alternately, `runs` times each, and returns the ratio of their medians.
inline double ratio(int runs, const std::function<void()>& ours, const std::function<void()>& reference)
{
    std::vector<qint64> a, b;
    ours();
    reference(); // warm both caches
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        ours();
        a.push_back(t.nsecsElapsed());
        t.restart();
        reference();
        b.push_back(t.nsecsElapsed());
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return double(a[a.size() / 2]) / double(std::max<qint64>(1, b[b.size() / 2]));
}

// Prints "name: ratio R (goal <= G)" and returns whether it is within the goal.
inline bool report(const char* name, double value, double goal)
{
    std::printf("%s: ratio %.2f (goal <= %.2f)\n", name, value, goal);
    std::fflush(stdout);
    return value <= goal;
}

} // namespace bench
