/*
 * Tests the password store of the host database: hashing, checking users and roles, and what
 * reaches the file on disk. init builds a fresh system.db in a temporary folder for every test,
 * registers three users and one role, and locks one user by a direct update; cleanup closes the
 * handle and removes the folder. The hash rows pin Credentials::hash to fixed PBKDF2-HMAC-SHA256
 * results, while the verify rows show user and role names matching regardless of case and
 * passwords matching exactly. The remaining tests check per-password salts, replacement on change,
 * and that no password text is left in the file.
 */
#include "hostdb/Credentials.h"
#include "hostdb/DemoDatabase.h"
#include "hostdb/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using hostdb::Credentials;

class tst_Credentials : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hashIsPbkdf2HmacSha256_data();
    void hashIsPbkdf2HmacSha256();
    void verifyUser_data();
    void verifyUser();
    void verifyRole_data();
    void verifyRole();
    void everyPasswordGetsItsOwnSalt();
    void changingAPasswordReplacesTheOldOne();
    void noPasswordIsStored();

private:
    QByteArray file() const;

    // Held through a pointer so each init can make a new folder and cleanup can delete it, taking
    // every file of the test with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Opened in init and closed in cleanup; null between tests and after noPasswordIsStored closes
    // it early.
    sqlite3* m_db = nullptr;
};

void tst_Credentials::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The schema must exist before opening, since the open call points at system.db inside the
    // folder.
    hostdb::DemoDatabase::createSchema(m_dir->path());
    QCOMPARE(sqlite3_open(QDir(m_dir->path()).absoluteFilePath("system.db").toUtf8().constData(), &m_db),
             SQLITE_OK);

    Credentials::setUserPassword(m_db, "ALMOX", "almox123");
    Credentials::setUserPassword(m_db, "supervisor", "supervisor123");
    Credentials::setUserPassword(m_db, "BLOQUEADO", "bloqueado123");
    // Locking happens after the password is set, so the account has a valid hash and only the lock
    // can turn it away.
    hostdb::execute(m_db, "UPDATE USERS SET LOCKED = 1 WHERE USERNAME = 'BLOQUEADO'");
    Credentials::setRolePassword(m_db, "QORTA_USER", "QRJ3CHZ34DUEQ1QDVMQZ1T4P1EB2D");
}

void tst_Credentials::cleanup()
{
    sqlite3_close(m_db);
    m_db = nullptr;
    m_dir.reset();
}

// Raw bytes of system.db, or an empty array when the file cannot be opened, which
// noPasswordIsStored checks against.
QByteArray tst_Credentials::file() const
{
    QFile f(QDir(m_dir->path()).absoluteFilePath("system.db"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void tst_Credentials::hashIsPbkdf2HmacSha256_data()
{
    // Reference values from an independent PBKDF2-HMAC-SHA256 implementation, 20000 iterations.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<QByteArray>("expected");
    // The first three rows share the salt; the next two use a different 16-byte salt, and each row
    // varies one input at a time.
    QTest::newRow("ascii") << "almox123" << QByteArray("0123456789abcdef")
                           << QByteArray::fromHex(
                                  "e43a5e28e0c65048541a7d7cfa7edb8c99c041a2f6b282701de57bab95f9c438");
    QTest::newRow("accents, zero salt")
        << QString::fromUtf8("senha çé") << QByteArray(16, '\0')
        << QByteArray::fromHex("3ce4afe742bb23c07daaef806637a1db90b2d019daa56b96977af57534fd428c");
    // Keys around the hash's block size of 64 bytes: shorter ones are padded, longer ones hashed.
    QTest::newRow("30 characters") << QString(30, u'x') << QByteArray("0123456789abcdef")
                                   << QByteArray::fromHex(
                                          "85ec6523955918960c9f906ab59ea76627c46c3f1b786c254f4044e4b37a0075");
    QTest::newRow("64 bytes") << QString(64, u'y') << QByteArray("salt-of-16-bytes")
                              << QByteArray::fromHex(
                                     "0d54c8e7acd49efcf99657d0d0c655f39839ad845472d105aa48f17b0d85c205");
    QTest::newRow("70 bytes") << QString(70, u'z') << QByteArray("salt-of-16-bytes")
                              << QByteArray::fromHex(
                                     "e59d3ebc0053f8b18f460039b38f52e05f24f8ea8fcba346f694a41c2c194679");
    // The password mixes characters taking two, three and four bytes in UTF-8, so the conversion
    // of text to bytes before hashing is pinned too.
    QTest::newRow("four-byte characters")
        << QString::fromUtf8("Çé€😀") << QByteArray("0123456789abcdef")
        << QByteArray::fromHex("6a25d290a515c7a70e2260dc9f862ba1012d76894e3ecf76b5d0ed0e9bd252ca");
    // A null QString still yields a full hash, so an empty password is hashed rather than refused
    // here; verifyUser still rejects it below.
    QTest::newRow("empty") << QString() << QByteArray("0123456789abcdef")
                           << QByteArray::fromHex(
                                  "154c675a266aef53c29e0e86c270c602087386b802d4f630e1ce4106e1690e66");
}

void tst_Credentials::hashIsPbkdf2HmacSha256()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, salt);
    QFETCH(QByteArray, expected);
    // Compared as hex so a failing row prints readable digests.
    QCOMPARE(Credentials::hash(password, salt).toHex(), expected.toHex());
}

void tst_Credentials::verifyUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << "ALMOX"
                           << "almox123" << true;
    QTest::newRow("user typed in lower case") << "almox"
                                              << "almox123" << true;
    // supervisor was stored from a lower-case name in init, yet SUPERVISOR is accepted, so names
    // are matched case-insensitively at storing or at lookup.
    QTest::newRow("stored from a lower-case name") << "SUPERVISOR"
                                                   << "supervisor123" << true;
    QTest::newRow("password of another user") << "ALMOX"
                                              << "supervisor123" << false;
    // Unlike names, passwords are case-sensitive and not trimmed, as this row and the next one
    // show.
    QTest::newRow("password in capitals") << "ALMOX"
                                          << "ALMOX123" << false;
    QTest::newRow("password with a trailing blank") << "ALMOX"
                                                    << "almox123 " << false;
    QTest::newRow("empty password") << "ALMOX"
                                    << "" << false;
    QTest::newRow("unknown user") << "NINGUEM"
                                  << "almox123" << false;
    QTest::newRow("empty user") << ""
                                << "almox123" << false;
    // The password is right, so only LOCKED = 1 can cause the rejection.
    QTest::newRow("locked user, right password") << "BLOQUEADO"
                                                 << "bloqueado123" << false;
}

void tst_Credentials::verifyUser()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QCOMPARE(Credentials::verifyUser(m_db, user, password), accepted);
}

void tst_Credentials::verifyRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << "QORTA_USER"
                           << "QRJ3CHZ34DUEQ1QDVMQZ1T4P1EB2D" << true;
    // Roles follow the same rule as users: the name in any case, the password exactly.
    QTest::newRow("role in lower case") << "qorta_user"
                                        << "QRJ3CHZ34DUEQ1QDVMQZ1T4P1EB2D" << true;
    QTest::newRow("password in lower case") << "QORTA_USER"
                                            << "qrt7usr24almx9transf3r5k8pz4w" << false;
    QTest::newRow("unknown role") << "DBA"
                                  << "QRJ3CHZ34DUEQ1QDVMQZ1T4P1EB2D" << false;
    // A user's valid password opens no role, so users and roles are checked against separate
    // records.
    QTest::newRow("a user's password") << "QORTA_USER"
                                       << "almox123" << false;
}

void tst_Credentials::verifyRole()
{
    QFETCH(QString, role);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QCOMPARE(Credentials::verifyRole(m_db, role, password), accepted);
}

void tst_Credentials::everyPasswordGetsItsOwnSalt()
{
    Credentials::setUserPassword(m_db, "GEMEO1", "mesma-senha");
    Credentials::setUserPassword(m_db, "GEMEO2", "mesma-senha");
    // ORDER BY 1 sorts by salt, so which user comes first is not fixed; the checks only compare
    // the two rows with each other.
    hostdb::Statement st(m_db,
                         "SELECT SALT, HASH FROM USERS WHERE USERNAME IN ('GEMEO1', 'GEMEO2') ORDER BY 1");
    QVERIFY(st.next());
    const QByteArray salt1 = st.value(0).toByteArray();
    const QByteArray hash1 = st.value(1).toByteArray();
    QVERIFY(st.next());
    // A 16-byte salt and a 32-byte hash, the output size of SHA-256.
    QCOMPARE(salt1.size(), 16);
    QCOMPARE(hash1.size(), 32);
    // Same password, different salts, so the hashes differ too and equal passwords cannot be
    // spotted in the table.
    QVERIFY(salt1 != st.value(0).toByteArray());
    QVERIFY(hash1 != st.value(1).toByteArray());
    QVERIFY(Credentials::newSalt() != Credentials::newSalt());
}

void tst_Credentials::changingAPasswordReplacesTheOldOne()
{
    const QVariant oldSalt = hostdb::scalar(m_db, "SELECT SALT FROM USERS WHERE USERNAME = 'ALMOX'");
    // Set through the lower-case name; the count of one below shows it updates the ALMOX row
    // instead of adding a second one.
    Credentials::setUserPassword(m_db, "almox", "nova-senha");
    QVERIFY(Credentials::verifyUser(m_db, "ALMOX", "nova-senha"));
    QVERIFY(!Credentials::verifyUser(m_db, "ALMOX", "almox123"));
    // A password change also draws a new salt, not just a new hash.
    QVERIFY(hostdb::scalar(m_db, "SELECT SALT FROM USERS WHERE USERNAME = 'ALMOX'") != oldSalt);
    QCOMPARE(hostdb::scalar(m_db, "SELECT COUNT(*) FROM USERS WHERE USERNAME = 'ALMOX'").toInt(), 1);
    // A locked account stays locked when its password changes.
    Credentials::setUserPassword(m_db, "BLOQUEADO", "outra");
    QVERIFY(!Credentials::verifyUser(m_db, "BLOQUEADO", "outra"));
}

void tst_Credentials::noPasswordIsStored()
{
    // The connection is closed before reading, so the file holds everything written and the
    // journal check below sees the state after close.
    sqlite3_close(m_db);
    m_db = nullptr;
    const QByteArray bytes = file();
    QVERIFY(!bytes.isEmpty());
    // A plain byte search over the whole file, covering every user password and the role password
    // set in init.
    for (const char* password :
         {"almox123", "supervisor123", "bloqueado123", "QRJ3CHZ34DUEQ1QDVMQZ1T4P1EB2D"})
        QVERIFY2(!bytes.contains(password), password);
    // No rollback journal is left beside the file once the connection is closed.
    QVERIFY(!QFile::exists(QDir(m_dir->path()).absoluteFilePath("system.db-journal")));
}

QTEST_GUILESS_MAIN(tst_Credentials)
#include "tst_credentials.moc"
