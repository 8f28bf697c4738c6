#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace pv::races {

// The registry of a colour code from its first two characters, compared as text: "88" to "94"
// "Qvn", "95" and "96" "Sektion", any other "Privat"; an empty code gives an empty registry.
QString registryOf(const QString& farvekode);

// What the new-race dialog offers: the weeks "1" to "53" and the nine colour codes, in order.
const QStringList& newRaceWeeks();
const QStringList& newRaceColourCodes();

// The colour code that two typed digits complete to (the last entry starting with them, as the
// dialog replaces its text entry by entry), or nothing.
std::optional<QString> completeColourCode(const QString& typed);

// A refused creation: the message (title "Fejl") and the box that gets the focus.
struct NewRaceRefusal {
    enum class Focus { None, Uge, Farvekode, Regi };
    QString message;
    Focus focus = Focus::None;
};

// The checks of "&Opret" in their order; nothing when the entries may be created.
std::optional<NewRaceRefusal> checkNewRace(const QString& uge, const QString& farvekode, const QString& regi);

struct CreatedRace {
    int key = 0;
    Variant uge;
    Variant farvekode;
};

// Creates the race of week `uge` and colour code `farvekode` (checked by checkNewRace): the race
// row with the supplements of Markering's first row and its Kun_en_kontpræmie_pr_slag, and one
// cash-prize and one loft-prize row per row of the templates, all in one transaction. A race of
// that week and colour-code text gives the duplicate refusal and stores nothing. Raises
// dao::DaoError when the database refuses; nothing is stored then.
std::variant<CreatedRace, NewRaceRefusal> createRace(dao::Database& db, const QString& uge, const QString& farvekode,
                                                     const QString& regi);

} // namespace pv::races
