#pragma once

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
