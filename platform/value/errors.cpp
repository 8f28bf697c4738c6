/*
 * Gives run-time error numbers their Danish message and throws them as RuntimeError. A number
 * outside the listed cases still gets a text that names it, so the message is not blank.
 */
#include "platform/value/errors.h"

namespace pv::err {

QString text(int number)
{
    switch (number) {
    case InvalidProcedureCall: return QStringLiteral("Ugyldigt procedurekald eller argument");
    case Overflow: return QStringLiteral("Overløb");
    case DivisionByZero: return QStringLiteral("Division med nul");
    case TypeMismatch: return QStringLiteral("Typerne er uforenelige");
    case InvalidUseOfNull: return QStringLiteral("Ugyldig brug af Null");
    default: return QStringLiteral("Programfejl %1").arg(number);
    }
}

void raise(int number)
{
    throw RuntimeError(number, text(number));
}

} // namespace pv::err
