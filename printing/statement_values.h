#pragma once

#include "core/print_request.h"
#include "platform/value/variant.h"

#include <QString>

namespace pv::printing {

// Values that the print-outs write into statement texts. A typed text that is not what the
// statement needs raises RuntimeError (the print box shows it under "Fejl" and prints nothing),
// so nothing but a number reaches the SQL through them.

// An option of the print request as text; Null and Empty give the empty text.
QString requestText(const RequestParam& p);
// A whole number, as digits ("12"); `what` names the value in the message.
QString wholeNumberText(const Variant& value, const QString& what);
// A race week, a whole number from 1 to 53.
QString weekText(const Variant& week);
// A number with a decimal point whatever the club's country; Null and Empty count as 0.
QString decimalPointText(const Variant& value);

} // namespace pv::printing
