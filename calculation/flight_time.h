#pragma once

#include "platform/value/variant.h"

#include <QString>

#include <cstdint>

namespace pv::calc {

// Result codes of BeregnFlyvetid. Computed = -1 also covers "nothing to compute" (no arrival).
namespace flyvetid {
inline constexpr std::int16_t Computed = -1;
inline constexpr std::int16_t RuntimeError = 0;
inline constexpr std::int16_t NoRelease = 1;
inline constexpr std::int16_t NoClock = 2; // no clock data, or its drift not accepted
inline constexpr std::int16_t BeforeClockStart = 3;
inline constexpr std::int16_t AfterControl = 4;
inline constexpr std::int16_t BeforeRelease = 5;
} // namespace flyvetid

// The refusal texts left in FejlTekst.
namespace flyvetid_text {
inline const QString NoRelease = QStringLiteral("Der er ikke angivet sliptid eller slipdato.");
inline const QString NoClock = QStringLiteral("Der mangler uroplysninger for slag.");
inline const QString DriftRefused = QStringLiteral("Fejlgang er for stor.");
inline const QString BeforeClockStart = QStringLiteral("Hjemkomst ligger før urstart.");
inline const QString AfterControl = QStringLiteral(
    "Hjemkomst efter kontrol - For Tipes-brugere tjek om radiouret er fanget efter duestempling.");
inline const QString BeforeRelease = QStringLiteral("Hjemkomst ligger før sliptid. Check sliptid og -dato.");
} // namespace flyvetid_text

// One clock's data for a loft and week (Uroplysninger).
struct ClockRow {
    Variant fejlgangOk;   // Fejlgang_OK
    Variant startDato;    // Start dato
    Variant startTid;     // Start tid
    Variant kontrolDato;  // Kontrol dato
    Variant kontrolTid;   // Kontrol tid
    Variant fejlgangSek;  // Fejlgang/sek, seconds of drift per second
};

// One week's night (Nattid): minutes of the day and the night's length in minutes.
struct NightRow {
    Variant start;
    Variant slut;
    Variant total;
};

// The four lookups of the entry calculation. The database implementation seeks the club
// database; tests give fixed rows. Each gives its row, or null when there is none; the row
// stays valid until the same lookup is asked again (every entry asks, so nothing is copied).
class FlightLookups {
public:
    virtual ~FlightLookups() = default;
    // First clock row of (loft name, clock number, week) in index order.
    virtual const ClockRow* clock(const Variant& slag, const Variant& urNr, const Variant& uge) = 0;
    virtual const NightRow* night(const Variant& uge) = 0;
    // Slag.Kodenr of the loft of this name.
    virtual const Variant* kodenr(const Variant& navn) = 0;
    // Afstandsliste.Afstand of (loft number, station); the value may be Null.
    virtual const Variant* afstand(const Variant& kodenr, const Variant& station) = 0;
};

// One entry's inputs, as its row and its race hold them.
struct FlyvetidInput {
    Variant slagRef;   // Deltagere.SlagRef, the loft name
    Variant station;   // Kapflyvninger.Station
    Variant uge;       // Deltagere.Uge
    Variant urNr;      // Deltagere.[Ur nr]
    Variant slipDato;  // Kapflyvninger.SlipDato
    Variant slipTid;   // Kapflyvninger.Sliptid
    Variant doegn;     // Deltagere.Døgn, 1 = the release day
    Variant hjemkomst; // Deltagere.Hjemkomst, as the clock showed it
};

// The three values every caller stores into the entry, whatever the result code.
struct FlyvetidOutput {
    Variant tid = Variant::null();                  // "hh:mm:ss", hours may pass 24, or Null
    Variant meterPrMin = Variant::integer(0);       // Double, integer 0, or Null (empty distance)
    Variant korrigeretHjemkomst = Variant::null();  // "hh:mm:ss" within the day, or Null
    int korrigeretSecond = -1;                      // the same in seconds after midnight, or -1
    std::int64_t tidSecond = -1;                    // tid in seconds (formatSeconds), or -1 while it has none
    std::int16_t result = flyvetid::Computed;
    // On result 0: the run-time error's text, for the caller to show under the title "Fejl".
    QString runtimeError;
};

// One entry's corrected arrival, flying time and speed. A refusal (codes 1 to 5) leaves its
// reason in FejlTekst; a run-time error (code 0) is returned in runtimeError, the outputs
// holding what had been set by then. Without `texts` the two times are left as seconds only
// (tidSecond, korrigeretSecond; tid and korrigeretHjemkomst stay Null), for a caller that writes
// many entries and makes each text once, when it writes it.
FlyvetidOutput BeregnFlyvetid(FlightLookups& lookups, const FlyvetidInput& in, bool texts = true);

// Seconds as "hh:mm:ss", each part at least two digits (so 100 hours is "100:00:00").
QString formatSeconds(std::int64_t seconds);
// The same into `text`, in its own storage when nothing else shares it (a writer of many
// entries makes one text after another).
void formatSeconds(std::int64_t seconds, QString& text);

} // namespace pv::calc
