#pragma once

#include "platform/value/variant.h"

#include <QString>

#include <map>
#include <vector>

namespace pv::calc {

// One line of a race's cash or loft prizes (KontantPræmier, SlagPræmier).
struct PrizeLine {
    Variant antal;   // how many prizes of this value; 0, negative or Null serves every later taker
    double vaerdi = 0;
    bool udbetalesIkke = false; // awarded but not paid out
};

struct Prize {
    double praemie = 0;
    int antPraemier = 0;
};

// Hands a race's prizes to its ranked birds, one call per bird in ranking order.
class PrizeAllocator {
public:
    // Lines of value 0 or less take no part; the largest values go first. Without
    // slagpraemier the loft-prize lines are not offered at all.
    PrizeAllocator(std::vector<PrizeLine> cash, std::vector<PrizeLine> loft, bool kunEnKontpraemiePrSlag,
        bool slagpraemier);

    // The prize of the next ranked bird of the loft named slagRef.
    Prize allocate(const Variant& slagRef);
    // The same for a loft known by a number of the caller's (lofts named exactly alike share
    // one); one allocation uses either names or numbers.
    Prize allocateForLoft(std::size_t loft);

private:
    struct Lines {
        std::vector<PrizeLine> lines;
        std::size_t current = 0;
        int taken = 0;
        double take();
    };
    // Loft names compared exactly; Null is a loft of its own.
    using LoftKey = std::pair<bool, QString>;
    static LoftKey keyOf(const Variant& slagRef);
    std::map<LoftKey, std::size_t> numbers_;

    Lines cash_;
    Lines loft_;
    bool kunEnKontpraemiePrSlag_;
    std::vector<char> hadCashChance_; // by loft number
    std::vector<char> hadLoftChance_;
};

} // namespace pv::calc
