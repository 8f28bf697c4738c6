#pragma once

#include <QByteArray>

#include <curl/curl.h>

namespace pv::net {

// Certificate authorities in PEM that every TLS client of the program (HTTP and mail) trusts
// besides the system's; empty: the system's alone. Returns the ones set before (tests trust their
// own authority for a while and put the previous back).
QByteArray setExtraAuthorities(const QByteArray& pem);

// One libcurl transfer handle, with libcurl set up for the process, the peer's certificate and
// host name verified against the program's trusted authorities, no signals, no proxy from the
// environment and no download announced above net::kMaxReplyBytes. Null (ok() false) when
// libcurl could not make one.
class CurlEasy {
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    bool ok() const { return handle_ != nullptr; }
    CURL* get() const { return handle_; }

private:
    CURL* handle_ = nullptr;
    QByteArray authorities_; // the set handed to libcurl without a copy: lives as long as the handle
};

// The result of the transfer that ended in `multi` (its one handle), then the handle taken out of
// it; CURLE_OK while none has ended.
CURLcode takeOutFinished(CURLM* multi, CURL* easy);

} // namespace pv::net
