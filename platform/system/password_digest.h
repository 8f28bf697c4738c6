#pragma once

#include <QByteArray>
#include <QString>

namespace pv::digest {

// The one way the program keeps a password (the club database's and the program's user password):
// a salted PBKDF2-HMAC-SHA256 hash, never the clear text, written
// "pbkdf2$<iterations>$<salt>$<hash>" (base64 without padding), 48 characters.

// A fresh hash of `password` with a random salt.
QString hashPassword(const QString& password);

// True when `stored` has the hash form.
bool isPasswordHash(const QString& stored);

// Whether `typed` is the password the hash `stored` was made from; false when `stored` is no hash.
// The hashes are compared in constant time.
bool matchesPasswordHash(const QString& stored, const QString& typed);

// Equal contents, compared without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b);

// The PBKDF2-HMAC-SHA256 key derivation (RFC 8018), `length` bytes.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

} // namespace pv::digest
