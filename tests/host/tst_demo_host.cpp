// The built demo host started as a user starts it, one process per case, on Qt's offscreen
// platform unless the case is about the desktop: its options, its first run, a damaged or
// unfinished database, no desktop at all, and the secrets it reads.

#include "hostdb/DemoDatabase.h"
#include "hostdb/DemoFiles.h"
#include "support/HostDb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/resource.h>

using hostdb::DemoDatabase;
using namespace testsupport;

namespace {

const QString Host = QStringLiteral(QORTA_BIN_DIR "/qorta-demo-host");

struct Ended
{
    int status = -1; // -1: crashed or did not end
    QString out;
    QString err;
};

// How the folder given to --db is made before the host starts.
enum class Folder
{
    New,          // a folder that does not exist yet
    Demo,         // a complete demo database
    File,         // a regular file
    CannotCreate, // under a file system where no folder can be made
    MissingFile,  // a demo database without qorta_mat.db
    EmptiedFile,  // a demo database whose qorta_fin.db is empty
    NotADatabase, // qorta_mat.db overwritten with text
    Damaged,      // qorta_fis.db overwritten after its header
};

class Run final
{
public:
    Run() : m_environment(QProcessEnvironment::systemEnvironment())
    {
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
    }

    QString path(const QString& name) const { return QDir(m_dir.path()).absoluteFilePath(name); }
    QProcessEnvironment& environment() { return m_environment; }
    // Files written beyond this size fail, as on a full disk.
    void limitFileSize(rlim_t bytes) { m_fileSizeLimit = bytes; }

    QString folder(Folder kind)
    {
        const QString db = path(QStringLiteral("db"));
        switch (kind) {
        case Folder::New:
            return db;
        case Folder::File: {
            QFile file(db);
            file.open(QIODevice::WriteOnly);
            file.write("notes\n");
            return db;
        }
        case Folder::CannotCreate:
            return QStringLiteral("/proc/qorta-demo-host/db");
        default:
            break;
        }
        m_demo = std::make_unique<HostDb>();
        const QDir dir(m_demo->folder());
        if (kind == Folder::MissingFile)
            QFile::remove(dir.absoluteFilePath(QStringLiteral("qorta_mat.db")));
        if (kind == Folder::EmptiedFile)
            QFile(dir.absoluteFilePath(QStringLiteral("qorta_fin.db"))).resize(0);
        if (kind == Folder::NotADatabase) {
            QFile file(dir.absoluteFilePath(QStringLiteral("qorta_mat.db")));
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(QByteArray("these were the warehouse's notes\n").repeated(200));
        }
        if (kind == Folder::Damaged) {
            QFile file(dir.absoluteFilePath(QStringLiteral("qorta_fis.db")));
            file.open(QIODevice::ReadWrite);
            const qint64 size = file.size();
            file.seek(100);
            file.write(QByteArray(size - 100, '\x5a'));
        }
        return m_demo->folder();
    }

    Ended start(const QStringList& arguments, int timeoutMs = 120000)
    {
        QProcess p;
        p.setProcessEnvironment(m_environment);
        p.setWorkingDirectory(m_dir.path());
        const rlim_t limit = m_fileSizeLimit;
        p.setChildProcessModifier([limit] {
            if (limit == 0)
                return;
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit l{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &l);
        });
        p.start(Host, arguments);
        Ended e;
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
        }
        e.out = QString::fromUtf8(p.readAllStandardOutput());
        e.err = QString::fromUtf8(p.readAllStandardError());
        if (p.exitStatus() == QProcess::NormalExit)
            e.status = p.exitCode();
        return e;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    std::unique_ptr<HostDb> m_demo;
    rlim_t m_fileSizeLimit = 0;
};

QString described(const Ended& e)
{
    return QStringLiteral("status %1\nstdout: %2\nstderr: %3").arg(e.status).arg(e.out, e.err);
}

// Every writable mapping of a running process (heap, stacks, data), as its memory holds it now.
QByteArray memoryOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QFile mem(QStringLiteral("/proc/%1/mem").arg(pid));
    if (!maps.open(QIODevice::ReadOnly) || !mem.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    QByteArray all;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields[1].startsWith("rw") || line.contains("[vvar]") ||
            line.contains("[vsyscall]"))
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        const qint64 from = range.value(0).toLongLong(nullptr, 16);
        const qint64 to = range.value(1).toLongLong(nullptr, 16);
        // Reservations of terabytes (the sanitizers' shadow memory) hold no data of the program.
        if (to - from > (qint64(1) << 30) || !mem.seek(from))
            continue;
        all += mem.read(to - from);
    }
    return all;
}

} // namespace

Q_DECLARE_METATYPE(Folder)

class tst_DemoHost final : public QObject
{
    Q_OBJECT

private slots:
    void refusedOptions_data();
    void refusedOptions();
    void startupFailures_data();
    void startupFailures();
    void startupFailureShownInAMessageBox();
    void recreateReplacesAnIncompleteDatabase();
    void interruptedCreation_data();
    void interruptedCreation();
    void withoutDesktop_data();
    void withoutDesktop();
    void unattendedRunLeavesAPictureAndTheListing();
    void quitAfterAnyDelay_data();
    void quitAfterAnyDelay();
    void readsOnlyTheSecretItNeeds_data();
    void readsOnlyTheSecretItNeeds();
    void seedSettingsReadableByTheOwnerOnly();
};

// Each refused with exit status 2 and a message naming the option, before anything is created.
void tst_DemoHost::refusedOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("named");
    QTest::newRow("negative transfers") << QStringList{"--transfers", "-1"} << "--transfers";
    QTest::newRow("transfers not a number") << QStringList{"--transfers", "abc"} << "--transfers";
    QTest::newRow("transfers beyond any count")
        << QStringList{"--transfers", "1000000000000"} << "--transfers";
    QTest::newRow("empty folder name") << QStringList{"--db", ""} << "--db";
    QTest::newRow("company not a number") << QStringList{"--company", "abc"} << "--company";
    QTest::newRow("company 1e300") << QStringList{"--company", "1e300"} << "--company";
    QTest::newRow("company nan") << QStringList{"--company", "nan"} << "--company";
    QTest::newRow("company zero") << QStringList{"--company", "0"} << "--company";
    QTest::newRow("language 7") << QStringList{"--language", "7"} << "--language";
    QTest::newRow("language 0") << QStringList{"--language", "0"} << "--language";
    QTest::newRow("language not a number") << QStringList{"--language", "abc"} << "--language";
    QTest::newRow("unknown option") << QStringList{"--colour"} << "colour";
}

void tst_DemoHost::refusedOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QString, named);
    Run run;
    const QString folder = run.folder(Folder::New);
    QStringList arguments{"--quit-after", "100"};
    if (!options.contains("--db"))
        arguments << "--db" << folder;
    const Ended e = run.start(arguments + options);
    QVERIFY2(e.status == 2, qPrintable(described(e)));
    QVERIFY2(e.err.contains(named), qPrintable(described(e)));
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(QDir(run.path(".")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// Each ends with exit status 1 (never an abort) and a message that names the folder or the file
// and says what is wrong with it in words.
void tst_DemoHost::startupFailures_data()
{
    QTest::addColumn<Folder>("kind");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("--db names a file")
        << Folder::File << QStringList() << 1 << QStringList{"é um arquivo, não uma pasta"};
    QTest::newRow("folder that cannot be made")
        << Folder::CannotCreate << QStringList() << 1
        << QStringList{"/proc/qorta-demo-host/db", "Não foi possível criar", "não pode ser criada"};
    QTest::newRow("schema file missing")
        << Folder::MissingFile << QStringList() << 1
        << QStringList{"está incompleto", "qorta_mat.db: o arquivo não existe", "--recreate"};
    QTest::newRow("schema file emptied")
        << Folder::EmptiedFile << QStringList() << 1
        << QStringList{"está incompleto", "qorta_fin.db: o arquivo está vazio", "--recreate"};
    QTest::newRow("file that is not a database")
        << Folder::NotADatabase << QStringList() << 1
        << QStringList{"qorta_mat.db: o arquivo não é um banco de dados", "--recreate"};
    QTest::newRow("damaged file") << Folder::Damaged << QStringList() << 1
                                  << QStringList{"qorta_fis.db: o arquivo está danificado", "--recreate"};
    QTest::newRow("company that does not exist")
        << Folder::Demo << QStringList{"--company", "999"} << 2
        << QStringList{"--company 999: a empresa não existe no banco de dados"};
}

void tst_DemoHost::startupFailures()
{
    QFETCH(Folder, kind);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QStringList, told);
    Run run;
    const QString folder = run.folder(kind);
    const Ended e = run.start(QStringList{"--db", folder} + options);
    QVERIFY2(e.status == status, qPrintable(described(e)));
    QVERIFY2(e.err.contains(QDir::toNativeSeparators(folder)), qPrintable(described(e)));
    for (const QString& words : told)
        QVERIFY2(e.err.contains(words), qPrintable(described(e) + "\nexpected: " + words));
    QVERIFY2(!e.err.contains("ORA-"), qPrintable(described(e)));
}

// A host started from a desktop has no terminal: the failure is also shown in a message box
// (here closed by --quit-after, which pictures it first).
void tst_DemoHost::startupFailureShownInAMessageBox()
{
    Run run;
    const QString folder = run.folder(Folder::NotADatabase);
    const QString picture = run.path("box.png");
    const Ended e = run.start({"--db", folder, "--quit-after", "300", "--screenshot", picture});
    QVERIFY2(e.status == 1, qPrintable(described(e)));
    QVERIFY2(e.out.contains("Imagem da janela \"Qorta ERP\" salva em " + picture), qPrintable(described(e)));
    QImage image(picture);
    QVERIFY(!image.isNull());
}

void tst_DemoHost::recreateReplacesAnIncompleteDatabase()
{
    Run run;
    const QString folder = run.folder(Folder::MissingFile);
    const Ended e = run.start({"--db", folder, "--recreate", "--transfers", "3", "--quit-after", "300"});
    QVERIFY2(e.status == 0, qPrintable(described(e)));
    QCOMPARE(DemoDatabase::state(folder), DemoDatabase::State::Complete);
    QCOMPARE(run.start({"--db", folder, "--quit-after", "300"}).status, 0);
}

// A first run cut short (storage running out; the host killed while it creates) leaves no
// folder that passes for a database: the next run creates it whole and logs in.
void tst_DemoHost::interruptedCreation_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("storage runs out") << false;
    QTest::newRow("host killed") << true;
}

void tst_DemoHost::interruptedCreation()
{
    QFETCH(bool, killed);
    Run run;
    const QString folder = run.folder(Folder::New);
    if (killed) {
        QProcess p;
        p.setProcessEnvironment(run.environment());
        p.start(Host, {"--db", folder, "--transfers", "30000", "--quit-after", "100"});
        // Killed once the creation has written a schema file, wherever it writes it.
        const auto written = [&folder] {
            QDirIterator files(folder, {QStringLiteral("qorta_mat.db")}, QDir::Files | QDir::Hidden,
                               QDirIterator::Subdirectories);
            return files.hasNext();
        };
        QTRY_VERIFY_WITH_TIMEOUT(written(), 60000);
        p.kill();
        p.waitForFinished();
    } else {
        run.limitFileSize(600 * 1024);
        const Ended full = run.start({"--db", folder, "--transfers", "3000", "--quit-after", "100"});
        QVERIFY2(full.status == 1, qPrintable(described(full)));
        QVERIFY2(full.err.contains("Não foi possível criar o banco de dados de demonstração em " + folder),
                 qPrintable(described(full)));
        QVERIFY2(full.err.contains("espaço em disco insuficiente"), qPrintable(described(full)));
        run.limitFileSize(0);
    }
    QVERIFY(DemoDatabase::state(folder) != DemoDatabase::State::Complete);
    const Ended next = run.start({"--db", folder, "--transfers", "5", "--quit-after", "300"});
    QVERIFY2(next.status == 0, qPrintable(described(next)));
    QCOMPARE(DemoDatabase::state(folder), DemoDatabase::State::Complete);
    QVERIFY(!QFileInfo::exists(QDir(folder).absoluteFilePath(QLatin1String(DemoDatabase::BuildFolder))));
}

// Without a desktop the host says so plainly and points to the way that works without one;
// --help needs none.
void tst_DemoHost::withoutDesktop_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::newRow("no display") << QString() << QStringList() << 1 << "scripts/demo.sh --headless";
    QTest::newRow("a display that does not answer")
        << ":4093" << QStringList() << 1 << "scripts/demo.sh --headless";
    QTest::newRow("--help") << QString() << QStringList{"--help"} << 0 << "--quit-after";
}

void tst_DemoHost::withoutDesktop()
{
    QFETCH(QString, display);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, told);
    Run run;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        run.environment().remove(QString::fromLatin1(name));
    if (!display.isEmpty()) {
        run.environment().insert("DISPLAY", display);
        run.environment().insert("QT_QPA_PLATFORM", "xcb");
    }
    const QString folder = run.folder(Folder::New);
    const Ended e = run.start(QStringList{"--db", folder, "--quit-after", "100"} + options);
    QVERIFY2(e.status == status, qPrintable(described(e)));
    QVERIFY2((e.out + e.err).contains(told), qPrintable(described(e)));
    if (status != 0) {
        QVERIFY2(e.err.contains("precisa de uma área de trabalho"), qPrintable(described(e)));
        QVERIFY2(!e.err.contains("could not connect to display"), qPrintable(described(e)));
        QVERIFY2(!e.err.contains("platform plugin"), qPrintable(described(e)));
    }
    QVERIFY(!QFileInfo::exists(folder));
}

// What scripts/demo.sh --headless asks of the host: a picture of the list and the PDF of its
// listing, printed through the preview as a user saves it, each said where it is.
void tst_DemoHost::unattendedRunLeavesAPictureAndTheListing()
{
    Run run;
    const QString folder = run.folder(Folder::Demo);
    const QString picture = run.path("lista.png");
    const QString pdf = run.path("listagem.pdf");
    const Ended e = run.start({"--db", folder, "--quit-after", "500", "--screenshot", picture, "--pdf", pdf});
    QVERIFY2(e.status == 0, qPrintable(described(e)));
    QVERIFY2(e.out.contains("Imagem da janela \"Transferência Material Almoxarifado\" salva em " + picture),
             qPrintable(described(e)));
    QVERIFY2(e.out.contains("PDF da listagem salvo em " + pdf), qPrintable(described(e)));
    const QImage image(picture);
    QVERIFY(image.width() > 300 && image.height() > 200);
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(60000));
    const QString listing = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(listing.contains("Listagem Transferência Material"), qPrintable(listing.left(2000)));
    QVERIFY2(listing.contains("Almoxarifado Central"), qPrintable(listing.left(2000)));
}

void tst_DemoHost::quitAfterAnyDelay_data()
{
    QTest::addColumn<QString>("delay");
    QTest::newRow("0 ms") << QStringLiteral("0");
    QTest::newRow("1 ms: the close comes while the list is being shown") << QStringLiteral("1");
    QTest::newRow("50 ms") << QStringLiteral("50");
}

// However soon the unattended close comes, even in the middle of showing the list, the host
// closes the list and ends.
void tst_DemoHost::quitAfterAnyDelay()
{
    QFETCH(QString, delay);
    Run run;
    const QString folder = run.folder(Folder::Demo);
    const Ended e = run.start({"--db", folder, "--quit-after", delay}, 60000);
    QVERIFY2(e.status == 0, qPrintable(described(e)));
}

// Logged in and showing the list, the host holds in memory none of the passwords of the seed
// settings: the other accounts' and the role's were never read, its own was cleared once the
// connection was open. On a first run the database is created by the seed tool, whose process
// has ended by then.
void tst_DemoHost::readsOnlyTheSecretItNeeds_data()
{
    QTest::addColumn<Folder>("kind");
    QTest::newRow("database there") << Folder::Demo;
    QTest::newRow("first run") << Folder::New;
}

void tst_DemoHost::readsOnlyTheSecretItNeeds()
{
    QFETCH(Folder, kind);
    Run run;
    const QString folder = run.folder(kind);
    QProcess p;
    p.setProcessEnvironment(run.environment());
    p.start(Host, {"--db", folder, "--transfers", "5", "--non-modal", "--quit-after", "60000"});
    QVERIFY(p.waitForStarted());
    QByteArray line;
    while (!line.startsWith("Sessão aberta") && (p.canReadLine() || p.waitForReadyRead(60000)))
        line = p.readLine();
    QVERIFY2(line.startsWith("Sessão aberta"), line.constData());
    const QByteArray memory = memoryOf(p.processId());
    p.kill();
    p.waitForFinished();
    QVERIFY(memory.size() > 1000000);
    // A known text of the host, to show that the search finds what is there.
    QVERIFY(memory.contains(QByteArray("qorta-demo-host")));
    for (const char* user : {"SUPERVISOR", "CONSULTA", "OPERADOR", "BLOQUEADO", "ALMOX", "role QORTA_USER"}) {
        const QString secret = qstrcmp(user, "role QORTA_USER") == 0
                                   ? HostDb::rolePassword()
                                   : HostDb::password(QString::fromLatin1(user));
        QVERIFY(!secret.isEmpty());
        const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
        QVERIFY2(!memory.contains(secret.toUtf8()), user);
        QVERIFY2(!memory.contains(utf16), user);
    }
}

void tst_DemoHost::seedSettingsReadableByTheOwnerOnly()
{
    const QFile::Permissions permissions = QFile::permissions(QStringLiteral(QORTA_BIN_DIR "/seed.ini"));
    QVERIFY(permissions & QFile::ReadOwner);
    QCOMPARE(permissions & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

QTEST_GUILESS_MAIN(tst_DemoHost)
#include "tst_demo_host.moc"
