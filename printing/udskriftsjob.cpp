/*
 * Gives callers the print request kept in the session, by reference.
 */
#include "printing/udskriftsjob.h"

#include "core/session.h"

namespace pv::printing {

Udskriftsjob& udskriftsjob()
{
    return session().udskriftsjob;
}

} // namespace pv::printing
