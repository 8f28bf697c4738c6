#pragma once

#include "platform/value/variant.h"

#include <QString>

namespace pv {

// The text sent as the body of a request: {"data":"<text>"}, the text escaped as a JSON string.
QByteArray ServerKaldBody(const QString& text);

// One HTTP or HTTPS request to a web service (the secretariat service's base address is
// settings::secretariatUrl()). server is "http://host" or "https://host" (an
// optional ":port" is honoured), path begins with "/", body is empty or the text to wrap as the
// member "data" of a JSON object. Returns the reply body as text, or Null with the reason left in
// FejlTekst(); a successful call leaves FejlTekst() as it was. Blocks the calling thread, bounded
// by the time-outs of net::defaultTimeouts().
Variant ServerKald(const QString& server, const QString& path, const QString& method, const QString& body);

} // namespace pv
