#pragma once

#include <QSslCertificate>
#include <QSslKey>

namespace pv::test {

// A certificate authority of the tests and server identities it signed, valid from 2000 to 2100
// unless said otherwise. No system trusts the authority; TrustTestAuthority makes clients do so.
struct TestIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

QSslCertificate testAuthority();
TestIdentity localhostIdentity();        // 127.0.0.1 and localhost
TestIdentity expiredLocalhostIdentity(); // 127.0.0.1 and localhost, expired in 2001
TestIdentity otherHostIdentity();        // other.example

// While it lives, the program's TLS clients (HTTP and mail) trust the test authority besides the
// system's.
class TrustTestAuthority {
public:
    TrustTestAuthority();
    ~TrustTestAuthority();
    TrustTestAuthority(const TrustTestAuthority&) = delete;
    TrustTestAuthority& operator=(const TrustTestAuthority&) = delete;

private:
    QByteArray saved_;
};

} // namespace pv::test
