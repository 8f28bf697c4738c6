#include "tests/support/test_certificates.h"

#include "platform/net/curl_easy.h"

namespace pv::test {

namespace {

// Elliptic-curve keys and certificates made once with openssl; the authority's key is not kept.
const char* const kAuthority =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBdzCCAR2gAwIBAgIBATAKBggqhkjOPQQDAjAiMSAwHgYDVQQDDBdQZWx2YXJp\n"
    "ayB0ZXN0IGF1dGhvcml0eTAgFw0wMDAxMDEwMDAwMDBaGA8yMTAwMDEwMTAwMDAw\n"
    "MFowIjEgMB4GA1UEAwwXUGVsdmFyaWsgdGVzdCBhdXRob3JpdHkwWTATBgcqhkjO\n"
    "PQIBBggqhkjOPQMBBwNCAASSuTPEmJVqnT4k61tkhCy/smo8Wye4iI+XPDRAAiRi\n"
    "phdpqSk3dhYrqgyXtgnQMl+lCGiCt7z2dwL9LD4rBtIyo0IwQDAPBgNVHRMBAf8E\n"
    "BTADAQH/MA4GA1UdDwEB/wQEAwIBBjAdBgNVHQ4EFgQU74t87i2m9bCexFGIDC5W\n"
    "qkafXyswCgYIKoZIzj0EAwIDSAAwRQIhAPwuNVLSaeXU+8gdcxJ5jv0HENpPsT/f\n"
    "Ewry3682PmUZAiB4z9kejZW1/JBMxTjD9T3zmW1HolS7TS3M0H6udgQssA==\n"
    "-----END CERTIFICATE-----\n";

const char* const kLocalCertificate =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBpTCCAUugAwIBAgIBAjAKBggqhkjOPQQDAjAiMSAwHgYDVQQDDBdQZWx2YXJp\n"
    "ayB0ZXN0IGF1dGhvcml0eTAgFw0wMDAxMDEwMDAwMDBaGA8yMTAwMDEwMTAwMDAw\n"
    "MFowFDESMBAGA1UEAwwJbG9jYWxob3N0MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcD\n"
    "QgAEuCyGtSVYNgZgpsnkXEd+o3lNEz8puNyLZtFW350cHV3Amd1aBsEumxT6C8lb\n"
    "j9cl/MSssVvA6HMMLNYlBMl/oqN+MHwwCQYDVR0TBAIwADATBgNVHSUEDDAKBggr\n"
    "BgEFBQcDATAaBgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwHwYDVR0jBBgwFoAU\n"
    "74t87i2m9bCexFGIDC5WqkafXyswHQYDVR0OBBYEFCJSPdmF7JYcOxJxNjeyCvnW\n"
    "SAENMAoGCCqGSM49BAMCA0gAMEUCIAY16+TVaKu8P8+6MAyDrzxmyNFK2JfqdvRv\n"
    "eXhyHbHyAiEAk/tpMaG3MbBNZ1uikgVtRawoI3lpKlyZrK5bIQDrFFY=\n"
    "-----END CERTIFICATE-----\n";

const char* const kLocalKey =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgX5c+sjFMroIbPzLW\n"
    "JBSmQlQ9CarhNwoDvfNYWzuCrx6hRANCAAS4LIa1JVg2BmCmyeRcR36jeU0TPym4\n"
    "3Itm0VbfnRwdXcCZ3VoGwS6bFPoLyVuP1yX8xKyxW8Docwws1iUEyX+i\n"
    "-----END PRIVATE KEY-----\n";

const char* const kExpiredCertificate =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBozCCAUmgAwIBAgIBBDAKBggqhkjOPQQDAjAiMSAwHgYDVQQDDBdQZWx2YXJp\n"
    "ayB0ZXN0IGF1dGhvcml0eTAeFw0wMDAxMDEwMDAwMDBaFw0wMTAxMDEwMDAwMDBa\n"
    "MBQxEjAQBgNVBAMMCWxvY2FsaG9zdDBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IA\n"
    "BLgshrUlWDYGYKbJ5FxHfqN5TRM/Kbjci2bRVt+dHB1dwJndWgbBLpsU+gvJW4/X\n"
    "JfzErLFbwOhzDCzWJQTJf6KjfjB8MAkGA1UdEwQCMAAwEwYDVR0lBAwwCgYIKwYB\n"
    "BQUHAwEwGgYDVR0RBBMwEYcEfwAAAYIJbG9jYWxob3N0MB8GA1UdIwQYMBaAFO+L\n"
    "fO4tpvWwnsRRiAwuVqpGn18rMB0GA1UdDgQWBBQiUj3ZheyWHDsScTY3sgr51kgB\n"
    "DTAKBggqhkjOPQQDAgNIADBFAiEAh7Xk+qwQnH9I116OfoZOWUNMwCLyKQnPTjH0\n"
    "xD408TECICxGt/Vy9DSuLewwgzyYFBiGg6kDkagKFREimvY/ML0E\n"
    "-----END CERTIFICATE-----\n";

const char* const kOtherHostCertificate =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBpzCCAU2gAwIBAgIBAzAKBggqhkjOPQQDAjAiMSAwHgYDVQQDDBdQZWx2YXJp\n"
    "ayB0ZXN0IGF1dGhvcml0eTAgFw0wMDAxMDEwMDAwMDBaGA8yMTAwMDEwMTAwMDAw\n"
    "MFowGDEWMBQGA1UEAwwNb3RoZXIuZXhhbXBsZTBZMBMGByqGSM49AgEGCCqGSM49\n"
    "AwEHA0IABHgDvUZ1ZGuexJV/JyO8iGxq6P/v/ct/VFhILXldKFzboQQyvAVCsQt3\n"
    "CMtfUE+rAjCVA7ZKaNc3wDc6woDs3ESjfDB6MAkGA1UdEwQCMAAwEwYDVR0lBAww\n"
    "CgYIKwYBBQUHAwEwGAYDVR0RBBEwD4INb3RoZXIuZXhhbXBsZTAfBgNVHSMEGDAW\n"
    "gBTvi3zuLab1sJ7EUYgMLlaqRp9fKzAdBgNVHQ4EFgQU8vYcoP1gtmeT2X45HDiL\n"
    "ixJTE38wCgYIKoZIzj0EAwIDSAAwRQIgC/RHkyAOk1wN2GlQej0UABloiHYTvkwB\n"
    "w8/zAA6n00UCIQCt9hxfqqznf77HGYgYKPDw2BXltgfh0Hkfx2LinMlWaQ==\n"
    "-----END CERTIFICATE-----\n";

const char* const kOtherHostKey =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgV0SBjtBQ9xfS6VTr\n"
    "O+SO+dqX2MIeSSmEK9UMoS+0Z1ChRANCAAR4A71GdWRrnsSVfycjvIhsauj/7/3L\n"
    "f1RYSC15XShc26EEMrwFQrELdwjLX1BPqwIwlQO2SmjXN8A3OsKA7NxE\n"
    "-----END PRIVATE KEY-----\n";

QSslCertificate certificate(const char* pem)
{
    return QSslCertificate(QByteArray(pem), QSsl::Pem);
}

QSslKey key(const char* pem)
{
    return QSslKey(QByteArray(pem), QSsl::Ec, QSsl::Pem);
}

} // namespace

QSslCertificate testAuthority()
{
    return certificate(kAuthority);
}

TestIdentity localhostIdentity()
{
    return {certificate(kLocalCertificate), key(kLocalKey)};
}

TestIdentity expiredLocalhostIdentity()
{
    return {certificate(kExpiredCertificate), key(kLocalKey)};
}

TestIdentity otherHostIdentity()
{
    return {certificate(kOtherHostCertificate), key(kOtherHostKey)};
}

TrustTestAuthority::TrustTestAuthority() : saved_(net::setExtraAuthorities(testAuthority().toPem()))
{
}

TrustTestAuthority::~TrustTestAuthority()
{
    net::setExtraAuthorities(saved_);
}

} // namespace pv::test
