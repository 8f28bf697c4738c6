#pragma once

#include "platform/dao/database.h"

#include <QString>
#include <QStringList>

#include <bitset>

namespace pv::timing {

// The remote-strike dialog's logic: the week's races it lists and the folder it starts on.

// One item per race of the week whose station is known, in colour-code order: the race code
// (first two characters of Farvekode), " - " and the station's name.
QStringList remoteStrikeRaceItems(dao::Database db, const QString& week);

// The folder of [Import] KelvorRemoteStrikeFileLocation, or, when that is empty, the user's
// documents folder followed by "Kelvor Fernabschlag".
QString remoteStrikeFolderSetting();

// The folder as the run uses it: with a trailing separator.
QString withSeparator(const QString& folder);

// The race flags of the chosen items: the number in each item's first two characters.
std::bitset<100> raceFlags(const QStringList& chosenItems);

} // namespace pv::timing
