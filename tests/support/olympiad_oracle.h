#pragma once

#include "calculation/olympiad_search.h"

#include <vector>

namespace pv::test {

// The olympiad's best match by plain enumeration of every choice, in the order the search must
// agree with (each flight in every fitting sub-category, first to last, then without it; of
// equally good choices the last met wins): the oracle the search's tests and benchmark compare
// with. Fills every flight's answer as calc::FindBestMatch does and returns the best total.
double findBestMatchExhaustive(std::vector<calc::OLFlyvning>& flights, const std::vector<calc::OLDelkategori>& subs,
                               const calc::OLPasser& fits, const calc::OLSettings& settings);

} // namespace pv::test
