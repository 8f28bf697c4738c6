/*
 * Makes and checks salted password hashes stored as one text of four parts joined by "$".
 * hashPassword derives a hash with a fresh salt; matchesPasswordHash parses the stored text,
 * derives again from the typed password and compares through sameBytes.
 */
#include "platform/system/password_digest.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace pv::digest {

namespace {

constexpr int kIterations = 60000;
constexpr int kSaltBytes = 9;  // 12 characters of base64
// With these values the text is 6 + 1 + 5 + 1 + 12 + 1 + 22 = 48 characters.
constexpr int kHashBytes = 16; // 22 characters of base64 without padding: the whole fits 50
const QLatin1String kPrefix("pbkdf2");

constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString& stored, Parsed& out)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kPrefix)
        return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    // The upper limit keeps a damaged text from starting an endlessly long derivation.
    if (!ok || out.iterations < 1 || out.iterations > 10'000'000)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), kBase64);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), kBase64);
    // An empty hash must be refused: a derivation of length 0 would equal it for whatever password
    // was typed.
    if (!salt || !hash || (*salt).isEmpty() || (*hash).isEmpty())
        return false;
    out.salt = *salt;
    out.hash = *hash;
    return true;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, quint64(length));
}

QString hashPassword(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    for (char& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, kIterations, kHashBytes);
    return QStringList{kPrefix, QString::number(kIterations), QString::fromLatin1(salt.toBase64(kBase64)),
                       QString::fromLatin1(hash.toBase64(kBase64))}
        .join(QLatin1Char('$'));
}

bool isPasswordHash(const QString& stored)
{
    Parsed p;
    return parse(stored, p);
}

bool matchesPasswordHash(const QString& stored, const QString& typed)
{
    Parsed p;
    // Iterations, salt and length come from the stored text, so hashes made with other constants
    // still match.
    return parse(stored, p) && sameBytes(pbkdf2Sha256(typed.toUtf8(), p.salt, p.iterations, int(p.hash.size())), p.hash);
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Collects differing bits: 0x41 against 0x43 leaves 0x02, and later equal bytes cannot clear
    // it.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace pv::digest
