#pragma once

#include <QString>

namespace pv {

// The user password of the club record (Generelt.appPassword) is kept as the program keeps every
// password (platform/system/password_digest.h): a salted PBKDF2-HMAC-SHA256 hash of 48 characters,
// which fits the field's 50. A value in any other form is a clear-text password from an older
// database, accepted once and then replaced by its hash.

// A fresh hash of `password` with a random salt.
QString hashAppPassword(const QString& password);

// True when `stored` has the hash form.
bool isHashedAppPassword(const QString& stored);

// Whether `typed` is the password that `stored` holds: a hash is compared as a hash, an older
// clear-text value exactly (case-sensitive, no trimming). An empty stored value matches only the
// empty text.
bool appPasswordMatches(const QString& stored, const QString& typed);

// The PBKDF2-HMAC-SHA256 key derivation (RFC 8018), `length` bytes.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

} // namespace pv
