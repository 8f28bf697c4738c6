#pragma once

#include "platform/net/http_client.h"
#include "platform/value/variant.h"

#include <QByteArray>
#include <QString>

namespace pv {

class LongWork;

// One HTTP or HTTPS request to a web service (the secretariat service's base address is
// settings::secretariatUrl()). server is "http://host" or "https://host" (an optional ":port" is
// honoured), path begins with "/", body is empty or the text to wrap as the member "data" of a
// JSON object. Returns the reply body as text, or Null with the reason left in FejlTekst() (the
// failure's text, and on the next line what failed where the exchange can tell); a
// successful call leaves FejlTekst() as it was. Blocks the calling thread, bounded by the
// time-outs of net::defaultTimeouts(); given long work, yields to it and ends when the user stops
// it (Null, FejlTekst() as after a failed call).
Variant ServerKald(const QString& server, const QString& path, const QString& method, const QString& body,
                   LongWork* work = nullptr);

// True when a club number may go into a service path as it is: ASCII letters and digits only, so
// a stored number can never add a path segment, a dot segment, a query or a fragment.
bool isPathSafeClubNumber(const QString& club);
// True when every segment of a service path ("/api/club-program/pigeons/042") is plain: ASCII
// letters, digits, "-" and "_" only, so no stored or typed part of it adds a segment, a dot
// segment, a query or a fragment.
bool isPlainServicePath(const QString& path);

// The text sent as the body of a request: {"data":"<text>"}, the text escaped as a JSON string.
QByteArray ServerKaldBody(const QString& text);

// The exchange of ServerKald without its reporting, for the callers that word the outcome
// themselves (the upload to the secretariat, the web member program).
struct ServiceReply {
    enum class Outcome {
        Reply,      // status 200; text holds the reply
        NoServer,   // the server text names no usable host and port
        BadRequest, // method or path unfit for the wire
        NotSent,    // no connection, TLS or certificate failure, time-out, reply cut off
        Refused,    // another status; reason holds the reason phrase (possibly empty)
        Cancelled,  // the user stopped the long work while the call waited
    };
    Outcome outcome = Outcome::NotSent;
    QString reason;
    QString text;
    QString detail; // NoServer, NotSent: one line in Danish saying what failed and naming the host;
                    // Refused with a move (3xx): that the address has moved and where to
    // Cancelled: the whole body had gone out, so the service may have taken it without answering.
    bool bodySentWhole = false;
};

// Sends body (already wrapped, or empty) with the service's header and user agent over
// HTTP/1.0; the reply and reason phrase are read as UTF-8, or as Windows-1252 when they are not
// valid UTF-8.
ServiceReply ServiceExchange(const QString& server, const QString& path, const QString& method,
                             const QByteArray& body, LongWork* work = nullptr,
                             const net::Timeouts& timeouts = net::defaultTimeouts());

// A refused call's message: `failed`, then the reason phrase after an empty line and a full stop
// ("Fejl ved dataoverførsel på internettet.\r\n\r\nFound."), then on the next line where a move
// sends the call.
QString refusedText(const QString& failed, const ServiceReply& reply);

// "Fejl ved forbindelse til web-serveren." for NoServer, "Fejl ved åbning af server-kald." for
// BadRequest, "Fejl ved udførelse af server-kald." for NotSent and Cancelled; empty for the other
// outcomes.
QString ServiceFailureText(ServiceReply::Outcome outcome);

// The one line that tells what a stopped upload to `receiver` ("sekretariatet",
// "medlemsprogrammet") did: nothing arrived while the body had not gone out whole; once it had,
// the service may have taken it though no answer came.
QString stoppedUploadText(const ServiceReply& reply, const QString& receiver);

} // namespace pv
