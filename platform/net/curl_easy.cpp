#include "platform/net/curl_easy.h"

#include "platform/net/http_client.h"

#include <QFile>

#include <mutex>

namespace pv::net {

namespace {

std::mutex& authoritiesLock()
{
    static std::mutex lock;
    return lock;
}

QByteArray& extraAuthorities()
{
    static QByteArray pem;
    return pem;
}

// The system's bundle, read once; libcurl takes one set of authorities, so extra ones are handed
// over together with these.
const QByteArray& systemAuthorities()
{
    static const QByteArray pem = [] {
        for (const char* path : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
            QFile f(QString::fromLatin1(path));
            if (f.open(QIODevice::ReadOnly))
                return f.readAll();
        }
        return QByteArray();
    }();
    return pem;
}

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

QByteArray setExtraAuthorities(const QByteArray& pem)
{
    const std::lock_guard guard(authoritiesLock());
    return std::exchange(extraAuthorities(), pem);
}

CurlEasy::CurlEasy()
{
    initCurlOnce();
    handle_ = curl_easy_init();
    if (!handle_)
        return;
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_PROXY, "");
    // No transfer takes a download announced above the program's ceiling; the HTTP client also
    // counts what arrives, for replies that announce no length.
    curl_easy_setopt(handle_, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxReplyBytes));
    {
        const std::lock_guard guard(authoritiesLock());
        if (!extraAuthorities().isEmpty())
            authorities_ = systemAuthorities() + '\n' + extraAuthorities();
    }
    if (!authorities_.isEmpty()) {
        curl_blob blob{authorities_.data(), size_t(authorities_.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(handle_, CURLOPT_CAINFO_BLOB, &blob);
    }
}

CurlEasy::~CurlEasy()
{
    if (handle_)
        curl_easy_cleanup(handle_);
}

CURLcode takeOutFinished(CURLM* multi, CURL* easy)
{
    CURLcode code = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE)
            code = message->data.result;
    }
    curl_multi_remove_handle(multi, easy);
    return code;
}

} // namespace pv::net
