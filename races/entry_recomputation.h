#pragma once

#include "calculation/flight_time.h"
#include "platform/dao/database.h"
#include "platform/interaction/interaction.h"

#include <functional>

namespace pv::races {

// One recomputed entry, as the caller's report sees it.
struct RecomputedEntry {
    Variant slag;
    Variant ring;
    calc::FlyvetidOutput out;
};

// Recomputes every entry that `select` gives (the entry's fields with its race's Station, SlipDato
// and Sliptid) and stores the flying time, speed and corrected arrival in the entry; the entries
// are written in one transaction, and one that cannot be written keeps its values while the run
// goes on. `report` sees each entry after it was stored. False when any step failed.
bool recomputeEntries(dao::Database& db, const QString& select, const dao::Parameters& parameters,
                      const std::function<void(const RecomputedEntry&)>& report);

// The question about an entry the calculation refused: "Slag: ..., Ringnummer: .... <reason> Vil
// du se flere af disse meddelelser?" (Yes/No, question icon, title "Fejl").
Answer askAboutEntry(const RecomputedEntry& entry);

} // namespace pv::races
