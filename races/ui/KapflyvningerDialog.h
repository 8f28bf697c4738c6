#pragma once

// The race dialog, case by case:
// The race dialog `KapflyvningerDialog` (`races/ui/`) is a record window over one class per tab
// (`RaceHeaderTab`, `RaceEntriesTab`, `RaceClocksTab`, `RaceArrivalsTab`, `RaceLoftGameTab`,
// `RacePrizesTab`, `RaceMiscTab`), each building its controls in code as typed members with their
// `objectName`s and holding its own data controls and handlers. The dialog loads, activates,
// chooses and loads tabs, binds the race row, switches races (`race_switch.cpp`) and closes; the
// tabs reach it through its typed accessors (the race shown, its week, the header's values as
// `raceHeader()` and the release as `release()`: a `RaceRelease` (`races/release.h`) of typed
// values that the header tab reads once from its boxes when the race is shown, a release box is
// accepted or the station stored; the state they share: `RaceDialogState` in
// `races/ui/race_tab_support.h`); no tab reads another tab's widgets. The tabs' rules over plain
// values (where Enter leads in each grid, what a typed cell becomes, the stake a cell needs, the
// row a list shows again, the Forfald page, leaving a date or time box, the tab refusals) are in
// `races/race_tab_rules.h` and `races/race_dialog_data.h`, tested with tables of cases without
// windows. Its window tests open it as the program does, a child window of a main window
// (`forms::MdiFrame`), through `test::RaceDialogTest` (`tests/races_ui/race_dialog_fixture.h`);
// its activation is the shared one (`forms::ActivationWatch`). Its guards against a handler
// entered again through the events it lets run are the busy flags it keeps (`GridKeyBusy`,
// `Grid1ChangeDone`) and those of the first activation, the race's reread and the race row's
// validation (`activating_`, `initialising_`, `validating_`); "Anmeld" and the pigeon list's
// double-click need none (the events they let run hold back the person's clicks and keys, their
// messages are modal). No events run inside its activation or while its data control shows the
// race: the first activation reads its tab at once, the waiting events running after it; the stake
// check of "Kl. P", "Kl. E" and "Slagspil" unticks a refused box as it changes and tells the
// refusal on the person's click, or, for a tick the race's row brought (opening, a week or
// colour-code switch), in a step of its own once the race is shown and no message is up above the
// window (`forms::afterModalWindowsAbove`: where nothing can be stored, the click's first edit
// tells the file's message first, and the stake's comes after it is answered, not beneath it; a
// window closed or closing meanwhile tells nothing). A function of it that lets events run
// (`InitKapflyvning`, the grids' Enter walk, the stake check of a click) tells its caller whether
// the window still stands; the handlers of it that read it after a message or a dialog a queued
// close can meet (see `platform/forms/window_helpers.h` on letting events run) hold it by `QPointer` and stop
// when it went; nothing reads the window after the events closed or deleted it. Each entry into
// "Hjemk. og plac." by the person (a tab click, Ctrl+PgDn/PgUp) puts the keyboard in its loft box,
// text selected, as the first one does. A press on "Luk" leaves a clock without information to the
// close it brings (`pressingAWayOut`): asked for there, the clock dialog would take the press's
// release and the close with it (a press on the frame's close box takes no focus, so the close on
// its release is the first to ask). A clock's second digit asks for it at once: a press on "Luk"
// or the close box that its dialog held back (`forms::BlockedPresses`, `pressedAWayOut`) is the
// close once the dialog is answered, a step of its own: the clock given, the row is stored and the
// window goes; cancelled, that close says why the window stays without asking for the clock again.
// A key that leaves a cell (Tab, Shift+Tab, Enter) typed with the clock number, within the
// desktop's typing interval (`QStyleHints::keyboardInputInterval`) after its second digit and
// before anything else is typed in the dialog, came before the person could see the dialog: it
// neither moves the dialog's keyboard from start "Dato" nor presses "&Ok"
// (`Uroplysn::keyboardFollowsTypedClock`).

#include "platform/forms/window_close_policy.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/windows.h"
#include "platform/value/variant.h"
#include "races/entries.h"
#include "races/race_tab_rules.h"
#include "races/ui/race_tab_support.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace pv::forms {
class BlockedPresses;
class DataControl;
class TabWidget;
struct ValidateEvent;
} // namespace pv::forms

class QPushButton;

namespace pv::races {

class RaceArrivalsTab;
class RaceClocksTab;
class RaceEntriesTab;
class RaceHeaderTab;
class RaceLoftGameTab;
class RaceMiscTab;
class RacePrizesTab;

// The race dialog: one window per open race, bound to the race's row of Kapflyvninger, with its
// seven tabs, each a class of its own. It takes its race from the session's ValgtPost, ValgtUge
// and ValgtFarvekode when it is made; the week switch (and the colour-code switch) move it to
// another race. The dialog loads, activates, chooses tabs, binds the race row and closes; the
// tabs hold their controls and handlers.
class KapflyvningerDialog : public QWidget, public shell::RecordWindow, public forms::CloseChecks {
    Q_OBJECT
public:
    explicit KapflyvningerDialog(QWidget* parent = nullptr);
    ~KapflyvningerDialog() override;

    // The race shown: its key as text, its week and its colour-code text.
    QString CurrentRecord;
    Variant CurrentWeek;
    QString CurrentFarvekode;
    const QString& currentRecord() const { return CurrentRecord; }

    // Reads the race of CurrentRecord again and reloads the tab shown. It lets pending events run:
    // false when they closed or deleted the window, which the caller then leaves untouched.
    [[nodiscard]] bool InitKapflyvning();

    // The record window contract, by which the dispatcher, the calculation and the print form
    // reach the dialog. savePendingEdits writes the pending edits of the race row (before the
    // print form reads the race); refresh is InitKapflyvning.
    QString kind() const override;
    shell::RecordKey key() const override { return raceKey(); }
    void bringToFront() override;
    void savePendingEdits() override;
    // Its callers touch the window no more, closed or not.
    void refresh() override { (void)InitKapflyvning(); }
    bool tryClose() override;
    // The entries' sport-pigeon check and the race row's write, as the close runs them.
    bool passCloseChecks() override;

    // What the tabs share: the race shown, its header and the operations across tabs.
    int raceKey() const { return CurrentRecord.toInt(); }
    int weekNumber() const;
    RaceHeader raceHeader() const;
    // The station, release date and release time as the header tab last showed or accepted them.
    const RaceRelease& release() const;
    bool isShowing(RaceTab tab) const;
    RaceDialogState& shared() { return shared_; }
    RaceClocksTab& clocks() const { return *clocks_; }
    void CalcAntal();
    void CheckRegi();
    bool ChkSportsduer();
    bool GemNySlipTid();
    void LoadForfald();
    // True while a mouse press on "Luk" has moved the focus there and the button has not yet
    // acted: the close it brings checks what is left.
    bool pressingAWayOut() const;
    // Whether one of the presses a modal dialog held back landed on "Luk" or the frame's close box.
    bool pressedAWayOut(const forms::BlockedPresses& presses) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void load();
    void activate();
    [[nodiscard]] bool readRaceAgain();
    void chooseTab(int tab);
    void loadTab(int tab);
    void validateRace(forms::ValidateEvent* event);
    // The entries' sport-pigeon check a close runs when they changed.
    bool entriesPassClose();
    // Writes the race shown before the dialog moves to another race; the refusal when it cannot.
    std::optional<QString> saveRaceShown();
    std::optional<Message> weekLeft();
    void stationChanged(const QString& text);
    std::optional<Message> stationLeft();
    std::optional<Message> colourCodeLeft();
    void writeCaption();
    // The race shown, which every write of the window asks for (forms::OwnRecord).
    void setCurrentRecord(int key);

    // Private state.
    QString OldStation;
    QString OldUge;
    QString OldFarvekode;
    bool Activated = false;
    int DesignHeight = 0;
    RaceDialogState shared_;

    bool validating_ = false;
    bool framed_ = false;
    bool activating_ = false;
    bool initialising_ = false;
    bool initAgain_ = false;

    forms::DataControl* R_Kapflyvning = nullptr;
    forms::TabWidget* SSTab1 = nullptr;
    RaceHeaderTab* header_ = nullptr;
    RaceEntriesTab* entries_ = nullptr;
    RaceClocksTab* clocks_ = nullptr;
    RaceArrivalsTab* arrivals_ = nullptr;
    RaceLoftGameTab* loftGame_ = nullptr;
    RacePrizesTab* prizes_ = nullptr;
    RaceMiscTab* misc_ = nullptr;
    QPushButton* Command1 = nullptr;
};

// True when an open race dialog shows the race of this key.
bool raceShownInDialog(int raceKey);

} // namespace pv::races
