#include "hostdb/DemoFiles.h"

#include "hostdb/DemoDatabase.h"
#include "hostdb/OracleError.h"
#include "hostdb/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>
#include <stdexcept>

namespace hostdb::demofiles {

namespace {

QString script(const QString& name)
{
    QFile file(QStringLiteral(":/hostdb/schema/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema script missing from the resources: " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

// Oracle refuses a number with more integer digits than its NUMBER(p,s) column allows
// (ORA-01438) after rounding it to the column's scale; SQLite stores any number. So every such
// column gets that check, under a name the driver turns into Oracle's error. The checks go last
// in their table: SQLite would give a column's later unnamed constraints the same name.
QString withPrecisionChecks(const QString& sql)
{
    static const QRegularExpression table(QStringLiteral("CREATE TABLE\\s+\\w+\\s*\\((.*?)\\n\\);"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column(
        QStringLiteral("^\\s+(\\w+)\\s+NUMBER\\((\\d+)(?:\\s*,\\s*(\\d+))?\\)"),
        QRegularExpression::MultilineOption);
    QString result;
    qsizetype done = 0;
    QRegularExpressionMatchIterator tables = table.globalMatch(sql);
    while (tables.hasNext()) {
        const QRegularExpressionMatch t = tables.next();
        QString checks;
        QRegularExpressionMatchIterator columns = column.globalMatch(t.captured(1));
        while (columns.hasNext()) {
            const QRegularExpressionMatch c = columns.next();
            const int precision = c.captured(2).toInt();
            const int scale = c.captured(3).isEmpty() ? 0 : c.captured(3).toInt();
            checks += QStringLiteral(",\n    CONSTRAINT %1%2 CHECK (abs(round(%2, %3)) < 1e%4)")
                          .arg(QLatin1String(PrecisionCheckPrefix), c.captured(1))
                          .arg(scale)
                          .arg(precision - scale);
        }
        result += QStringView(sql).mid(done, t.capturedEnd(1) - done);
        result += checks;
        done = t.capturedEnd(1);
    }
    result += QStringView(sql).mid(done);
    return result;
}

void createFile(const QString& path, const QString& sql)
{
    Connection c(path);
    // Write-ahead logging: readers never hold back a writer, as in Oracle. A transaction is atomic
    // within each file; every transaction of the library writes to one schema only.
    c.run(QStringLiteral("PRAGMA journal_mode = WAL"));
    // A database being created is thrown away if anything fails: no need to wait for the disk.
    c.run(QStringLiteral("PRAGMA synchronous = OFF"));
    c.run(QStringLiteral("BEGIN"));
    c.run(withPrecisionChecks(sql));
    c.run(QStringLiteral("COMMIT"));
}

} // namespace

QStringList databaseFiles()
{
    QStringList files = {QStringLiteral("system.db"), QStringLiteral("sequences.db")};
    for (const QString& schema : DemoDatabase::schemaNames())
        files.append(schema.toLower() + QStringLiteral(".db"));
    return files;
}

QStringList sequenceNames()
{
    return {
        QStringLiteral("QORTA_MAT.SQ_TRANSFERENCIA"),
        QStringLiteral("QORTA_MAT.SQ_ITEM_TRANSFERENCIA"),
        QStringLiteral("QORTA_MAT.SQ_ITEM_TRANSFERENCIA_GRADE"),
        QStringLiteral("QORTA_MAT.SQ_NOTA_SAIDA"),
        QStringLiteral("QORTA_MAT.SQ_NOTA_ENTRADA"),
        QStringLiteral("QORTA_MAT.SQ_ITEM_ENTRADA_GRADE"),
        QStringLiteral("QORTA_MAT.SQ_MOVIMENTO_ESTOQUE"),
        QStringLiteral("QORTA_MAT.SQ_HISTORICO_BLOQUEIO_MATERIAL"),
    };
}

void createFiles(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& file : databaseFiles()) {
        if (QFileInfo::exists(dir.absoluteFilePath(file)))
            throw std::runtime_error("an embedded database already exists in " + folder.toStdString());
    }
    if (!QDir().mkpath(dir.absolutePath()))
        throw std::runtime_error("cannot create the folder " + folder.toStdString());

    createFile(dir.absoluteFilePath(QStringLiteral("system.db")), script(QStringLiteral("system")));
    for (const QString& schema : DemoDatabase::schemaNames())
        createFile(dir.absoluteFilePath(schema.toLower() + QStringLiteral(".db")), script(schema.toLower()));

    // Sequences live in a file of their own: the driver advances them outside the session's
    // transaction. VALUE is the last value handed out; NEXTVAL gives VALUE + 1.
    QString sequences = QStringLiteral("CREATE TABLE SEQUENCES (\n"
                                       "    NAME  VARCHAR2(61) NOT NULL PRIMARY KEY,\n"
                                       "    VALUE INTEGER DEFAULT 0 NOT NULL\n"
                                       ");\n");
    for (const QString& name : sequenceNames())
        sequences += QStringLiteral("INSERT INTO SEQUENCES (NAME, VALUE) VALUES ('%1', 0);\n").arg(name);
    createFile(dir.absoluteFilePath(QStringLiteral("sequences.db")), sequences);
}

void attachSchemas(sqlite3* db, const QString& folder)
{
    const QDir dir(folder);
    for (const QString& schema : DemoDatabase::schemaNames())
        execute(db, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(schema),
                {dir.absoluteFilePath(schema.toLower() + QStringLiteral(".db"))});
}

Connection::Connection(const QString& file)
{
    const QByteArray path = file.toUtf8();
    const int rc =
        sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = "cannot open " + file.toStdString() + ": " + sqlite3_errstr(rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw std::runtime_error(message);
    }
    sqlite3_extended_result_codes(m_db, 1);
}

Connection::~Connection()
{
    sqlite3_close_v2(m_db);
}

void Connection::run(const QString& sql) const
{
    const QByteArray utf8 = sql.toUtf8();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        sqlite3_free(error);
        raise(m_db, rc);
    }
}

} // namespace hostdb::demofiles
