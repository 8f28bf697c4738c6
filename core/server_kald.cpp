#include "core/server_kald.h"

#include "core/fejltekst.h"
#include "platform/net/http_client.h"

namespace pv {

namespace {

const char* const kFejlForbindelse = "Fejl ved forbindelse til web-serveren.";
const char* const kFejlAabning = "Fejl ved åbning af server-kald.";
const char* const kFejlUdfoerelse = "Fejl ved udførelse af server-kald.";
const char* const kFejlReturneret = "Fejl returneret fra server-kald.";

Variant fejl(const QString& text)
{
    FejlTekst() = text;
    return Variant::null();
}

} // namespace

QByteArray ServerKaldBody(const QString& text)
{
    QByteArray out = "{\"data\":\"";
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += "\\u00" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    return out + "\"}";
}

Variant ServerKald(const QString& server, const QString& path, const QString& method, const QString& body)
{
    const auto endpoint = net::endpointFromServer(server);
    if (!endpoint)
        return fejl(QString::fromUtf8(kFejlForbindelse));

    net::HttpRequest request;
    request.endpoint = *endpoint;
    request.method = method.toUtf8();
    request.target = path.toUtf8();
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json;charset=UTF-8")));
    if (!body.isEmpty())
        request.body = ServerKaldBody(body);

    const net::HttpReply reply = net::httpExchange(request);
    if (reply.failure == net::HttpFailure::InvalidRequest)
        return fejl(QString::fromUtf8(kFejlAabning));
    if (!reply.headArrived())
        return fejl(QString::fromUtf8(kFejlUdfoerelse));
    if (reply.status != 200) {
        QString text = QString::fromUtf8(kFejlReturneret);
        if (!reply.reason.isEmpty())
            text += QStringLiteral("\r\n\r\n") + QString::fromUtf8(reply.reason) + QLatin1Char('.');
        return fejl(text);
    }
    // A reply that ends before its announced length, or stalls, is not the service's answer.
    if (!reply.ok())
        return fejl(QString::fromUtf8(kFejlUdfoerelse));
    return Variant(QString::fromUtf8(reply.body));
}

} // namespace pv
