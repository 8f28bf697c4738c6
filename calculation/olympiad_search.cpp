#include "calculation/olympiad_search.h"

#include "calculation/value_helpers.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace pv::calc {
namespace {

double num(const Variant& v) { return detail::number(v); }

double distanceOf(const OLFlyvning& f) { return f.afstand.isNull() ? 0.0 : num(f.afstand); }

} // namespace

bool olFits(const OLFlyvning& f, const OLDelkategori& d)
{
    const auto atLeast = [](const Variant& v, const std::optional<double>& limit) {
        return !limit || (!v.isNull() && num(v) >= *limit);
    };
    if (!atLeast(f.afstand, d.minAfst))
        return false;
    if (d.maxAfst && (f.afstand.isNull() || num(f.afstand) > *d.maxAfst))
        return false;
    if (!atLeast(f.antalSektion, d.antDuer) || !atLeast(f.slagSektion, d.antSlag))
        return false;
    // A placing counts only within a field: a corrupt imported row (no field, a placing of 0) fits
    // nothing, so it can neither divide by zero nor score better than any real flight.
    if (f.nrSektion.isNull() || f.antalSektion.isNull() || !(num(f.antalSektion) > 0) || !(num(f.nrSektion) > 0))
        return false;
    return 100 * num(f.nrSektion) / num(f.antalSektion) <= d.praemKoef;
}

OLPasser olFitTable(const std::vector<OLFlyvning>& flights, const std::vector<OLDelkategori>& subs)
{
    OLPasser fits(flights.size(), std::vector<bool>(subs.size()));
    for (std::size_t f = 0; f < flights.size(); ++f)
        for (std::size_t d = 0; d < subs.size(); ++d)
            fits[f][d] = olFits(flights[f], subs[d]);
    return fits;
}

double olScore(const OLFlyvning& f, const OLDelkategori& d, const OLSettings& s)
{
    const double antal = num(f.antalSektion), nr = num(f.nrSektion);
    if (s.hundredPoints) {
        const double p = std::floor(antal * d.praemKoef / 100);
        // A field too small for one prize place earns no points (only a placing below 1 fits it).
        return p >= 1 ? 100 * (p + 1 - nr) / p : 0;
    }
    // A cap of 0 is refused before the search; should one reach it, the field is the divisor.
    const bool capped = s.maxDeltDuer && *s.maxDeltDuer > 0 && *s.maxDeltDuer <= antal;
    return 1000 * nr / (capped ? *s.maxDeltDuer : antal);
}

namespace {

// The search's state.
struct Search {
    std::vector<OLFlyvning>& flights;
    const std::vector<OLDelkategori>& subs;
    const OLPasser& fits;
    const OLSettings& settings;
    int n = 0, m = 0;
    std::vector<std::vector<double>> score; // [flight][sub]
    std::vector<int> counts;                // AntalValgt
    std::vector<int> choice;                // working sub-category, -1 none
    double best = 0;
    bool haveBest = false;
    int chosen = 0;
    double total = 0, distance = 0;

    Search(std::vector<OLFlyvning>& f, const std::vector<OLDelkategori>& s, const OLPasser& p, const OLSettings& st)
        : flights(f), subs(s), fits(p), settings(st), n(int(f.size())), m(int(s.size())),
          score(f.size(), std::vector<double>(s.size())), counts(s.size()), choice(f.size(), -1)
    {
        for (int i = 0; i < n; ++i)
            for (int d = 0; d < m; ++d)
                if (fits[std::size_t(i)][std::size_t(d)])
                    score[std::size_t(i)][std::size_t(d)] = olScore(flights[std::size_t(i)], subs[std::size_t(d)], settings);
    }

    bool better(double a, double b) const { return settings.hundredPoints ? a > b : a < b; }

    bool countsHold() const
    {
        for (int d = 0; d < m; ++d)
            if (counts[std::size_t(d)] < subs[std::size_t(d)].minAnt || counts[std::size_t(d)] > subs[std::size_t(d)].maxAnt)
                return false;
        return true;
    }

    void record()
    {
        best = total;
        haveBest = true;
        for (int g = 0; g < n; ++g) {
            const int d = choice[std::size_t(g)];
            flights[std::size_t(g)].bedsteDelkategori = d < 0 ? 0 : d + 1;
            flights[std::size_t(g)].bedsteResultat = d < 0 ? 0 : score[std::size_t(g)][std::size_t(d)];
        }
    }

    double finish()
    {
        if (!haveBest)
            for (OLFlyvning& f : flights) {
                f.bedsteDelkategori = 0;
                f.bedsteResultat = 0;
            }
        return haveBest ? best : 0;
    }
};

// The same choices met in reverse order: the first of equally good choices found is the one the
// enumeration meets last, so only a strictly better choice replaces it, and a branch that cannot
// hold a strictly better, valid choice is left out.
struct PrunedSearch : Search {
    using Search::Search;
    std::vector<std::vector<double>> bestScores;  // per start flight: the best score of each later flight, best first
    std::vector<std::vector<double>> distances;   // per start flight: the later flights' distances, longest first
    std::vector<std::vector<int>> fitting;        // [start][sub]: later flights that fit the sub-category

    void prepare()
    {
        bestScores.assign(std::size_t(n) + 1, {});
        distances.assign(std::size_t(n) + 1, {});
        fitting.assign(std::size_t(n) + 1, std::vector<int>(std::size_t(m)));
        for (int s = n - 1; s >= 0; --s) {
            std::optional<double> b;
            for (int d = 0; d < m; ++d)
                if (fits[std::size_t(s)][std::size_t(d)]) {
                    const double v = score[std::size_t(s)][std::size_t(d)];
                    if (!b || better(v, *b))
                        b = v;
                }
            bestScores[std::size_t(s)] = bestScores[std::size_t(s) + 1];
            if (b)
                bestScores[std::size_t(s)].push_back(*b);
            std::sort(bestScores[std::size_t(s)].begin(), bestScores[std::size_t(s)].end(),
                      [this](double x, double y) { return better(x, y); });
            distances[std::size_t(s)] = distances[std::size_t(s) + 1];
            distances[std::size_t(s)].push_back(distanceOf(flights[std::size_t(s)]));
            std::sort(distances[std::size_t(s)].begin(), distances[std::size_t(s)].end(), std::greater<>());
            for (int d = 0; d < m; ++d)
                fitting[std::size_t(s)][std::size_t(d)] =
                    fitting[std::size_t(s) + 1][std::size_t(d)] + (fits[std::size_t(s)][std::size_t(d)] ? 1 : 0);
        }
    }

    // Whether flights s.. can still complete the choice into a valid one better than the best.
    bool promising(int s) const
    {
        const int r = settings.placeringer - chosen;
        const auto& scores = bestScores[std::size_t(s)];
        if (int(scores.size()) < r)
            return false;
        int deficit = 0;
        for (int d = 0; d < m; ++d) {
            const int need = std::max(0, subs[std::size_t(d)].minAnt - counts[std::size_t(d)]);
            if (need > fitting[std::size_t(s)][std::size_t(d)])
                return false;
            deficit += need;
        }
        if (deficit > r)
            return false;
        if (settings.totAfstand) {
            double reach = distance;
            for (int i = 0; i < r; ++i)
                reach += distances[std::size_t(s)][std::size_t(i)];
            if (reach < *settings.totAfstand)
                return false;
        }
        if (haveBest) {
            double bound = total;
            for (int i = 0; i < r; ++i)
                bound += scores[std::size_t(i)];
            if (!better(bound, best))
                return false;
        }
        return true;
    }

    void search(int s)
    {
        if (chosen == settings.placeringer) {
            const bool valid = !(settings.totAfstand && *settings.totAfstand > distance) && countsHold();
            if (valid && (!haveBest || better(total, best)))
                record();
            return;
        }
        if (s >= n || !promising(s))
            return;
        // Without flight s first, then in sub-categories m .. 1.
        if (n - (s + 1) >= settings.placeringer - chosen)
            search(s + 1);
        ++chosen;
        const double savedDistance = distance;
        distance += distanceOf(flights[std::size_t(s)]);
        for (int d = m - 1; d >= 0; --d) {
            if (!fits[std::size_t(s)][std::size_t(d)] || counts[std::size_t(d)] >= subs[std::size_t(d)].maxAnt)
                continue;
            ++counts[std::size_t(d)];
            choice[std::size_t(s)] = d;
            const double savedTotal = total;
            total += score[std::size_t(s)][std::size_t(d)];
            search(s + 1);
            total = savedTotal;
            --counts[std::size_t(d)];
        }
        choice[std::size_t(s)] = -1;
        distance = savedDistance;
        --chosen;
    }
};

} // namespace

double FindBestMatch(std::vector<OLFlyvning>& flights, const std::vector<OLDelkategori>& subs, const OLPasser& fits,
                     const OLSettings& settings)
{
    PrunedSearch s(flights, subs, fits, settings);
    if (settings.placeringer > 0 && s.n >= settings.placeringer) {
        s.prepare();
        s.search(0);
    }
    return s.finish();
}

} // namespace pv::calc
