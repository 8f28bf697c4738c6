/*
 * Passes password hashing and checking on to the digest module, adding only the comparison for
 * values not in hash form.
 */
#include "core/app_password.h"

#include "platform/system/password_digest.h"

namespace pv {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    return digest::pbkdf2Sha256(password, salt, iterations, length);
}

QString hashAppPassword(const QString& password)
{
    return digest::hashPassword(password);
}

bool isHashedAppPassword(const QString& stored)
{
    return digest::isPasswordHash(stored);
}

bool appPasswordMatches(const QString& stored, const QString& typed)
{
    // Tested first, since a clear-text value holds no salt to hash `typed` with.
    if (!digest::isPasswordHash(stored))
        return stored == typed;
    return digest::matchesPasswordHash(stored, typed);
}

} // namespace pv
