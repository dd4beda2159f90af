#include "hostdb/Credentials.h"

#include "hostdb/OracleError.h"
#include "hostdb/Sqlite.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>

namespace hostdb {

namespace {

constexpr int Iterations = 20000;
constexpr int SaltSize = 16;
constexpr int HashSize = 32;            // one SHA-256 block of PBKDF2 output
constexpr qsizetype HmacBlockSize = 64; // SHA-256's block size

bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    // Every byte is compared whatever the earlier ones were, so the time does not reveal where
    // the first difference lies.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

struct Stored
{
    bool found = false;
    bool locked = false;
    QByteArray salt;
    QByteArray hash;
};

Stored readStored(sqlite3* db, const QString& sql, const QString& name)
{
    Stored stored;
    Statement st(db, sql);
    st.bind(1, name.toUpper());
    if (st.next()) {
        stored.found = true;
        stored.salt = st.value(0).toByteArray();
        stored.hash = st.value(1).toByteArray();
        stored.locked = st.columnCount() > 2 && st.value(2).toInt() != 0;
    }
    return stored;
}

bool verify(const Stored& stored, const QString& password)
{
    // An unknown name still costs a full hash, so that timing does not tell which names exist.
    const QByteArray salt = stored.found ? stored.salt : QByteArray(SaltSize, '\0');
    const QByteArray computed = Credentials::hash(password, salt);
    const bool equal = constantTimeEqual(computed, stored.hash);
    return stored.found && !stored.locked && equal;
}

} // namespace

QByteArray Credentials::newSalt()
{
    QByteArray salt(SaltSize, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltSize / 4);
    return salt;
}

QByteArray Credentials::hash(const QString& password, const QByteArray& salt)
{
    // The key is written straight into a buffer of SHA-256's block size, zero-padded as HMAC pads a
    // shorter key, so the code works on this very buffer instead of a padded copy of its own; the
    // buffer is cleared before it is freed, and no copy of the password's bytes is left in memory.
    QByteArray key(std::max<qsizetype>(HmacBlockSize, password.size() * 3), '\0');
    QStringEncoder utf8(QStringEncoder::Utf8);
    const qsizetype length = utf8.appendToBuffer(key.data(), password) - key.data();
    key.resize(std::max(length, HmacBlockSize)); // shrinking keeps the buffer
    QByteArray t;
    {
        // PBKDF2-HMAC-SHA256 (RFC 8018) with one output block.
        QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
        QByteArray block(4, '\0');
        qToBigEndian<quint32>(1, block.data());
        mac.addData(salt);
        mac.addData(block);
        QByteArray u = mac.result();
        t = u;
        char* out = t.data();
        for (int i = 1; i < Iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            const char* block = u.constData();
            for (int j = 0; j < HashSize; ++j)
                out[j] = static_cast<char>(out[j] ^ block[j]);
        }
    }
    std::fill(key.begin(), key.end(), '\0');
    return t;
}

void Credentials::setUserPassword(sqlite3* db, const QString& user, const QString& password)
{
    const QByteArray salt = newSalt();
    execute(db,
            QStringLiteral("INSERT INTO main.USERS (USERNAME, SALT, HASH, LOCKED) VALUES (?1, ?2, ?3, 0) "
                           "ON CONFLICT (USERNAME) DO UPDATE SET SALT = excluded.SALT, HASH = excluded.HASH"),
            {user.toUpper(), salt, hash(password, salt)});
}

void Credentials::setRolePassword(sqlite3* db, const QString& role, const QString& password)
{
    const QByteArray salt = newSalt();
    execute(db,
            QStringLiteral("INSERT INTO main.ROLES (ROLE, SALT, HASH) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT (ROLE) DO UPDATE SET SALT = excluded.SALT, HASH = excluded.HASH"),
            {role.toUpper(), salt, hash(password, salt)});
}

bool Credentials::verifyUser(sqlite3* db, const QString& user, const QString& password)
{
    if (user.trimmed().isEmpty())
        return false;
    const Stored stored =
        readStored(db, QStringLiteral("SELECT SALT, HASH, LOCKED FROM main.USERS WHERE USERNAME = ?1"), user);
    return verify(stored, password);
}

bool Credentials::verifyRole(sqlite3* db, const QString& role, const QString& password)
{
    if (role.trimmed().isEmpty())
        return false;
    const Stored stored =
        readStored(db, QStringLiteral("SELECT SALT, HASH FROM main.ROLES WHERE ROLE = ?1"), role);
    return verify(stored, password);
}

} // namespace hostdb
