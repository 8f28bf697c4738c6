#include "printing/udskriftsjob.h"

namespace pv::printing {

RequestParam RequestParam::reader(std::function<Variant()> read)
{
    RequestParam p;
    p.read_ = std::move(read);
    return p;
}

Udskriftsjob& udskriftsjob()
{
    static Udskriftsjob job;
    return job;
}

} // namespace pv::printing
