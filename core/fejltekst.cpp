/*
 * Holds one error text shared by all callers, who read and overwrite it through the returned
 * reference.
 */
#include "core/fejltekst.h"

namespace pv {

QString& FejlTekst()
{
    static QString text;
    return text;
}

} // namespace pv
