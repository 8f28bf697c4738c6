/*
 * Finds the best match by recursion: walk() gives each flight in turn a sub-category or none, and
 * judge() keeps a complete choice that meets the limits and is no worse than the one held. The
 * result is then written back into the flights. The work grows exponentially with the number of
 * flights, so this suits small inputs.
 */
#include "tests/support/olympiad_oracle.h"

#include "calculation/value_helpers.h"

#include <optional>

namespace pv::test {

namespace {

using calc::OLDelkategori;
using calc::OLFlyvning;
using calc::OLPasser;
using calc::OLSettings;

class Enumeration {
public:
    Enumeration(const std::vector<OLFlyvning>& flights, const std::vector<OLDelkategori>& subs, const OLPasser& fits,
                const OLSettings& settings)
        : flights_(flights), subs_(subs), fits_(fits), settings_(settings), choice_(flights.size(), -1)
    {
    }

    // Walks every choice of `settings.placeringer` flights from flight `from` on.
    void walk(std::size_t from, int chosen)
    {
        if (chosen == settings_.placeringer) {
            judge();
            return;
        }
        if (from == flights_.size())
            return;
        for (std::size_t d = 0; d < subs_.size(); ++d) {
            if (fits_[from][d]) {
                choice_[from] = int(d);
                walk(from + 1, chosen + 1);
            }
        }
        // Leaving the flight out comes last, and the reset stays in force on return. Flights from
        // `from` on are therefore -1 whenever a choice is judged, and no earlier branch is
        // counted.
        choice_[from] = -1;
        walk(from + 1, chosen);
    }

    const std::optional<std::vector<int>>& best() const { return bestChoice_; }

private:
    // A complete choice: kept when it meets every rule and is not worse than the best so far.
    void judge()
    {
        std::vector<int> counts(subs_.size(), 0);
        double total = 0;
        double distance = 0;
        for (std::size_t f = 0; f < flights_.size(); ++f) {
            const int d = choice_[f];
            if (d < 0)
                continue;
            ++counts[std::size_t(d)];
            total += calc::olScore(flights_[f], subs_[std::size_t(d)], settings_);
            distance += flights_[f].afstand.isNull() ? 0.0 : calc::detail::number(flights_[f].afstand);
        }
        // Checked only on complete choices, since a minimum may still be met by a later flight.
        for (std::size_t d = 0; d < subs_.size(); ++d)
            if (counts[d] < subs_[d].minAnt || counts[d] > subs_[d].maxAnt)
                return;
        if (settings_.totAfstand && *settings_.totAfstand > distance)
            return;
        // With hundredPoints the higher total wins, otherwise the lower. Only a strictly worse one
        // is dropped: without hundredPoints and with 12 held, 13 is refused but another 12
        // replaces it.
        if (bestChoice_ && (settings_.hundredPoints ? bestTotal_ > total : bestTotal_ < total))
            return;
        bestTotal_ = total;
        bestChoice_ = choice_;
    }

    const std::vector<OLFlyvning>& flights_;
    const std::vector<OLDelkategori>& subs_;
    const OLPasser& fits_;
    const OLSettings& settings_;
    std::vector<int> choice_;
    std::optional<std::vector<int>> bestChoice_;
    double bestTotal_ = 0;
};

} // namespace

double findBestMatchExhaustive(std::vector<OLFlyvning>& flights, const std::vector<OLDelkategori>& subs,
                               const OLPasser& fits, const OLSettings& settings)
{
    Enumeration e(flights, subs, fits, settings);
    // Too few flights, or no places to fill, leave best() empty, and every flight then gets 0.
    if (settings.placeringer > 0 && int(flights.size()) >= settings.placeringer)
        e.walk(0, 0);
    double total = 0;
    for (std::size_t f = 0; f < flights.size(); ++f) {
        const int d = e.best() ? (*e.best())[f] : -1;
        // Stored counting from 1, with 0 for a flight not chosen: index 2 becomes 3, and -1
        // becomes 0.
        flights[f].bedsteDelkategori = d + 1;
        flights[f].bedsteResultat = d < 0 ? 0 : calc::olScore(flights[f], subs[std::size_t(d)], settings);
        total += flights[f].bedsteResultat;
    }
    return total;
}

} // namespace pv::test
