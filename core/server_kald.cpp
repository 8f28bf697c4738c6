/*
 * Sends one request to a web service and turns what happened into an outcome or a message.
 * ServiceExchange() does the exchange and sorts the result; ServerKald() wraps its text with
 * ServerKaldBody(), calls the exchange and reduces the outcome to a Variant, leaving any message
 * in the shared FejlTekst(). The two path checks are not called by the exchange, so a caller that
 * builds a path from stored data has to run them first.
 */
#include "core/server_kald.h"

#include "core/fejltekst.h"
#include "platform/net/http_client.h"
#include "platform/text/codepage.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace pv {

namespace {

// The service answers in UTF-8; a reply that is not valid UTF-8 (a file of the federation sent as
// the Windows-1252 bytes it has on a diskette) is read as Windows-1252.
QString replyText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work only on conversion to QString, so the text must be made before
    // hasError() is asked. A lone byte F8, "ø" in Windows-1252, is an error in UTF-8 and leads to
    // the second reading.
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? text::fromAnsi(bytes) : text;
}

} // namespace

bool isPathSafeClubNumber(const QString& club)
{
    // The bound of 128 is needed because isLetterOrNumber() also accepts letters such as "æ".
    // "042" passes; an empty number and "4/2" do not.
    return !club.isEmpty() && std::all_of(club.begin(), club.end(), [](QChar c) {
        return c.unicode() < 128 && c.isLetterOrNumber();
    });
}

bool isPlainServicePath(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    // split() keeps empty parts, so "/", "/api/" and "/api//042" each give an empty segment and
    // fail below.
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    return std::all_of(segments.begin(), segments.end(), [](const QString& segment) {
        return !segment.isEmpty() && std::all_of(segment.begin(), segment.end(), [](QChar c) {
            return (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('-') || c == QLatin1Char('_');
        });
    });
}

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

ServiceReply ServiceExchange(const QString& server, const QString& path, const QString& method,
                             const QByteArray& body, LongWork* work, const net::Timeouts& timeouts)
{
    using Outcome = ServiceReply::Outcome;
    ServiceReply result;
    const auto endpoint = net::endpointFromServer(server);
    if (!endpoint) {
        result.outcome = Outcome::NoServer;
        result.detail = QStringLiteral("Adressen \"%1\" angiver ingen server.").arg(server);
        return result;
    }

    net::HttpRequest request;
    request.endpoint = *endpoint;
    request.method = method.toUtf8();
    request.target = path.toUtf8();
    request.headers.emplaceBack("Content-Type", "application/json;charset=UTF-8");
    request.body = body;

    const net::HttpReply reply = net::httpExchange(request, timeouts, work);
    // Tested first, since a stopped call may have no head either and would then count as NotSent.
    if (reply.failure == net::HttpFailure::Cancelled) {
        result.outcome = Outcome::Cancelled;
        // An empty body never counts as sent; of 120 bytes, 119 sent gives false and 120 true.
        result.bodySentWhole = !body.isEmpty() && reply.bodyBytesSent >= body.size();
    } else if (reply.failure == net::HttpFailure::InvalidRequest) {
        result.outcome = Outcome::BadRequest;
    } else if (!reply.headArrived()) {
        result.outcome = Outcome::NotSent;
        result.detail = net::failureLineNamingServer(reply);
    } else if (reply.status != 200) {
        // Any status but 200 ends here, even another success such as 204.
        result.outcome = Outcome::Refused;
        result.reason = replyText(reply.reason);
        // A move is no refusal of the data: the service is elsewhere, and the user is told where.
        if (net::isMove(reply))
            result.detail = net::failureLine(reply);
    } else if (!reply.ok()) {
        // A reply that ends before its announced length, or stalls, is not the service's answer.
        result.outcome = Outcome::NotSent;
        result.detail = net::failureLineNamingServer(reply);
    } else {
        result.outcome = Outcome::Reply;
        result.text = replyText(reply.body);
    }
    return result;
}

QString refusedText(const QString& failed, const ServiceReply& reply)
{
    QString text = failed;
    if (!reply.reason.isEmpty())
        text += QStringLiteral("\r\n\r\n") + reply.reason + QLatin1Char('.');
    if (!reply.detail.isEmpty())
        text += QStringLiteral("\r\n") + reply.detail;
    return text;
}

QString ServiceFailureText(ServiceReply::Outcome outcome)
{
    switch (outcome) {
    case ServiceReply::Outcome::NoServer: return QStringLiteral("Fejl ved forbindelse til web-serveren.");
    case ServiceReply::Outcome::BadRequest: return QStringLiteral("Fejl ved åbning af server-kald.");
    case ServiceReply::Outcome::NotSent:
    case ServiceReply::Outcome::Cancelled: return QStringLiteral("Fejl ved udførelse af server-kald.");
    default: return {};
    }
}

QString stoppedUploadText(const ServiceReply& reply, const QString& receiver)
{
    // ServiceExchange() sets bodySentWhole only for Cancelled, so this text fits only a reply with
    // that outcome.
    return reply.bodySentWhole
               ? QStringLiteral("Overførslen blev afbrudt, efter at data var sendt: %1 kan have modtaget dem.").arg(receiver)
               : QStringLiteral("Overførslen blev afbrudt, før data var sendt: intet er overført til %1.").arg(receiver);
}

Variant ServerKald(const QString& server, const QString& path, const QString& method, const QString& body,
                   LongWork* work)
{
    // An empty body goes out as no bytes at all, not as {"data":""}.
    const ServiceReply reply = ServiceExchange(server, path, method,
                                               body.isEmpty() ? QByteArray() : ServerKaldBody(body), work);
    switch (reply.outcome) {
    case ServiceReply::Outcome::Reply:
        // An empty reply still gives a text, so a caller can tell it from the Null of a failure.
        return Variant(reply.text);
    case ServiceReply::Outcome::Refused:
        FejlTekst() = refusedText(QStringLiteral("Fejl returneret fra server-kald."), reply);
        break;
    // Takes NoServer, BadRequest, NotSent and Cancelled. The last two share one text, so a stop by
    // the user reads like a failed call.
    default:
        FejlTekst() = ServiceFailureText(reply.outcome);
        if (!reply.detail.isEmpty())
            FejlTekst() += QStringLiteral("\r\n") + reply.detail;
    }
    return Variant::null();
}

} // namespace pv
