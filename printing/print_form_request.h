#pragma once

#include "platform/value/variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace pv::shell {
class Registry;
}

namespace pv::printing {

// What an opener of the print form (the menu, the loft, race and championship dialogs, the stakes
// window) presets on the freshly loaded form. Unset fields leave the form as its load left it.
struct PrintFormRequest {
    std::optional<int> mainTab;          // MainTab: 0 lofts, 1 races, 2 championships and statistics
    std::optional<int> innerTab;         // the inner tab of that main tab
    std::optional<int> loftKodenr;       // data control Slag moved to this loft
    std::optional<QString> loftText;     // DBCombo1's text ("7 - Navn")
    std::optional<std::int32_t> raceKey; // data control Kapflyvninger moved to this race
    std::optional<QString> week;         // UgeList's text
    std::optional<std::int32_t> championshipKey; // data control Mesterskaber moved to it
    bool dmChoice = false;               // chkDM ticked
    std::optional<QString> dmLoftText;   // cmbSlagDM's text

    // The openers of the print form.
    static PrintFormRequest menu() { return {}; }
    static PrintFormRequest loftDistances(int kodenr);
    static PrintFormRequest loftInventory(int kodenr);
    static PrintFormRequest raceEntries(std::int32_t raceKey, const Variant& loftKodenr, const QString& loftName);
    static PrintFormRequest raceResult(std::int32_t raceKey);
    static PrintFormRequest raceClocks(const Variant& week);
    static PrintFormRequest championship(std::int32_t key);
    static PrintFormRequest dmChoices(const QString& loftText);
};

// Unloads an open print form, loads a fresh one, applies the request and shows it. An error of
// the load's first steps is shown under "Fejl" and no form appears. The print form's window
// library installs the opener; other subsystems call this without linking it. Without an
// installed opener it raises shell::NotInstalled.
void openPrintForm(const PrintFormRequest& request = {});
using PrintFormOpener = std::function<void(const PrintFormRequest&)>;
void addPrintFormOpener(shell::Registry& r, PrintFormOpener opener);

// Loft combos: every loft as its number without leading zeros, " - " and its name.
QString loftComboText(const Variant& kodenr, const QString& navn);
// The loft name of a combo text: what follows its first " - "; empty for an empty text; none
// for a text without " - " (a name typed freely counts as no loft chosen).
std::optional<QString> loftNameOf(const QString& comboText);
// The loft number of a combo text: what stands before its first " - "; empty without one.
QString loftNumberOf(const QString& comboText);
// The lost-focus completion: a typed whole number becomes the first entry whose number has that
// value; any other text, or a number no entry carries, stays as typed.
QString completeLoftText(const QString& typed, const QStringList& entries);

} // namespace pv::printing
