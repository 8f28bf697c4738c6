/*
 * Hands out cash and loft prizes from two lists sorted by falling value, each with a cursor that
 * moves on as takers use up a line. Prizes follow the order of the calls, so the caller must
 * allocate in ranking order. Flags per loft number record who has already had a chance at each
 * list.
 */
#include "calculation/prizes.h"

#include <algorithm>

namespace pv::calc {
namespace {

// The stable sort keeps lines of equal value in the order given.
std::vector<PrizeLine> offered(std::vector<PrizeLine> lines)
{
    std::erase_if(lines, [](const PrizeLine& l) { return !(l.vaerdi > 0); });
    std::stable_sort(lines.begin(), lines.end(),
        [](const PrizeLine& a, const PrizeLine& b) { return a.vaerdi > b.vaerdi; });
    return lines;
}

} // namespace

PrizeAllocator::PrizeAllocator(std::vector<PrizeLine> cash, std::vector<PrizeLine> loft,
    bool kunEnKontpraemiePrSlag, bool slagpraemier)
    : kunEnKontpraemiePrSlag_(kunEnKontpraemiePrSlag)
{
    cash_.lines = offered(std::move(cash));
    if (slagpraemier)
        loft_.lines = offered(std::move(loft));
}

double PrizeAllocator::Lines::take()
{
    if (current >= lines.size())
        return 0;
    const PrizeLine& line = lines[current];
    // A line that is not paid out yields 0 but still uses up a taker: with a count of 2, two
    // takers get nothing before the next line starts.
    const double value = line.udbetalesIkke ? 0 : line.vaerdi;
    ++taken;
    // An empty or non-positive count never matches, so such a line serves every later taker.
    if (!line.antal.isNull() && !line.antal.isEmpty() && line.antal.numberValue() == taken) {
        ++current;
        taken = 0;
    }
    return value;
}

PrizeAllocator::LoftKey PrizeAllocator::keyOf(const Variant& slagRef)
{
    if (slagRef.isNull() || slagRef.isEmpty())
        return {false, QString()};
    // Seventeen digits keep different numbers apart; the number 5 and the text "5" give the same
    // key.
    return {true, slagRef.isText() ? slagRef.rawText() : QString::number(slagRef.numberValue(), 'g', 17)};
}

Prize PrizeAllocator::allocate(const Variant& slagRef)
{
    const auto [it, added] = numbers_.try_emplace(keyOf(slagRef), numbers_.size());
    return allocateForLoft(it->second);
}

Prize PrizeAllocator::allocateForLoft(std::size_t loft)
{
    if (loft >= hadCashChance_.size()) {
        hadCashChance_.resize(loft + 1, 0);
        hadLoftChance_.resize(loft + 1, 0);
    }
    double cash = 0;
    if (!kunEnKontpraemiePrSlag_ || !hadCashChance_[loft])
        cash = cash_.take();
    // The chance is spent even when the take gave 0, so a loft cannot try again with a later
    // pigeon.
    if (kunEnKontpraemiePrSlag_)
        hadCashChance_[loft] = 1;

    Prize prize;
    if (cash > 0) {
        prize.praemie = cash;
        prize.antPraemier = 1;
    }
    if (!hadLoftChance_[loft]) {
        const double value = loft_.take();
        if (value > 0) {
            prize.praemie += value;
            prize.antPraemier += 1;
        }
        hadLoftChance_[loft] = 1;
    }
    return prize;
}

} // namespace pv::calc
