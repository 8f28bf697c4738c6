#pragma once

#include "platform/value/variant.h"

#include <QList>
#include <QString>

namespace pv::dao {
class Database;
}

namespace pv::schema {

enum class UpgradeAnswer { Yes, No, Cancel };

// The eight inputs of one entry's flight calculation, as the entry and its race hold them.
struct FlyvetidArgs {
    Variant slagRef, station, uge, urNr, slipDato, slipTid, doegn, hjemkomst;
};

// What the upgrade needs of the program around it. The messages go through the interaction
// service; the start-up adds the splash's progress, the logon and the entry calculation.
class UpgradeHost {
public:
    virtual ~UpgradeHost() = default;

    // The question on an unexpected error: Yes, No and Cancel, the question icon, Yes the
    // default button, title "Fejl".
    virtual UpgradeAnswer askAboutError(const QString& text);
    // A message with the exclamation icon and the title "Fejl" (the settings row cannot be opened).
    virtual void showError(const QString& text);
    // A message with the information icon and the title "Info".
    virtual void showInfo(const QString& text);
    // The progress call (UpdateSplash with the start tick); may let queued events run.
    virtual void progress() {}
    // The logon hand-over, once the version is written. It ends the program itself when the
    // logon is refused; an error it raises reaches the upgrade's error handler.
    virtual void logon() {}
    // The entry calculation (BeregnFlyvetid) that recomputes every entry in the version-4 step:
    // sets the flying time, the speed and the corrected arrival. Until the start-up gives the
    // real one, the outputs are those the calculation starts with: Null, 0 and Null.
    virtual void beregnFlyvetid(const FlyvetidArgs& args, Variant& tid, Variant& meterPrMin,
                                Variant& korrigeretHjemkomst);
};

struct UpgradeResult {
    int startVersion = 0;       // as read (Null and a missing field read as 0)
    int storedVersion = 0;      // what Generelt.Version holds at the end
    bool failed = false;        // an unexpected error occurred
    bool cancelled = false;     // the user chose Cancel: the program must end at once
    bool opened = true;         // false when Generelt could not be opened (nothing ran)
    QList<int> stepsRun;        // numbers of the steps that ran, in order
};

inline const QString kUpgradeQuestion =
    QString::fromUtf8("Fejl ved opgradering af database. Vil du se andre fejlmeddelelser?");

// The text shown once when the database comes from a newer program.
QString newerDatabaseText(int version);

// Brings the open club database to the current schema version and hands over to the logon.
// Every step that finishes without an unexpected error records its version at once, so a later
// run starts with the first step that did not finish. A database of a newer version is left
// exactly as it is. Returns what happened; ends nothing itself.
UpgradeResult runUpgrade(dao::Database& db, UpgradeHost& host);

// The program's status when the upgrade is cancelled: a start that failed.
inline constexpr int kUpgradeCancelledExitCode = 1;

// The start-up's call: runUpgrade, and on Cancel the program ends at once.
void OpdaterDatabase(dao::Database& db, UpgradeHost& host);

} // namespace pv::schema
