#pragma once

// The championship windows, case by case:
// Championship definitions: `championships` holds the copy, the row's save with the
// national-championship rule and the races, lofts and pigeons of a championship, each change in
// one transaction; `championships_ui` holds `MesterskaberList` and `MesterskaberDialog`. The
// dialog is a record window over one class per tab (`ChampionshipGeneralTab`,
// `ChampionshipCountsTab`, `ChampionshipRacesTab`, `ChampionshipLoftsTab`,
// `ChampionshipPigeonsTab`, each `championships/ui/<class>.h`); it loads the row into the first
// two as a `ChampionshipEdits` (`shownChampionship`), reads it back from them for the save,
// changes tabs, prints and closes. Its rules over plain values (the caption, the race that becomes
// current after an enrolment, an enrolment's refusal, the grid row after a removal, what a loft
// button changes, the type and key rules) are in `championships/championship_rules.h`, tested in
// `tests/championships/championship_rules_test.cpp`. The stakes window `Indskud` (stakes by
// registry, prize templates, the club settings row, each loft's national-championship races) keeps
// its saves in `championships/stakes.h` and its tabs' rules (what a registry shows and stores, the
// settings' ticks and blanks, the DM tab's rows, scroll, enabling, kept marks, loft box and
// closing question) in `championships/stakes_tab_rules.h`, tested in
// `tests/championships/stakes_tab_rules_test.cpp`. It holds one class per tab: `StakesTab`,
// `PrizeTemplatesTab`, the settings tabs `MarkingsTab`, `SpeedTab`, `SupplementsTab` and
// `MaxPointsTab` (`SettingsTab.h`: each shows and reads its fields of the settings row through the
// base `SettingsTab`) and `DmChoiceTab`; the window loads the settings into them, fills their
// blanks when activated and stores every tab when it closes. Both windows' tabs share
// `championships/ui/championship_tab_support.h`. The stakes window is registered as the list
// window of its kind, so "Show_Indskud" brings an open one forward. The window tests of both
// (`tests/championships_ui`) hold them as the program does, children of its main window
// (`test::showMainWindow`, `tests/championships_ui/main_window.h`), with every question shown on
// the screen; a new activation is a move to another child window and back.

#include "championships/championship_data.h"
#include "platform/forms/window_close_policy.h"
#include "platform/shell/windows.h"

#include <QString>
#include <QWidget>

class QPushButton;
class QTabWidget;

namespace pv::champs {

class ChampionshipCountsTab;
class ChampionshipGeneralTab;
class ChampionshipLoftsTab;
class ChampionshipPigeonsTab;
class ChampionshipRacesTab;

// One championship: its code, title, type and criteria (tabs 0 and 1), its races (tab 2), lofts
// (tab 3) and pigeons (tab 4). The row is written back at every tab change, activation, print and
// close; races, lofts and pigeons are written at once. One window per championship. Each tab is a
// class of its own holding its controls and handlers; the dialog loads and saves the row, changes
// tabs, prints and closes.
class MesterskaberDialog : public QWidget, public shell::RecordWindow, public forms::CloseChecks {
    Q_OBJECT
public:
    enum Tab { General = 0, Counts = 1, Races = 2, Lofts = 3, Pigeons = 4 };

    // Opens on the request's championship with the request's caption.
    explicit MesterskaberDialog(const shell::RecordRequest& request, QWidget* parent = nullptr);
    ~MesterskaberDialog() override;

    // The championship's key as text, fixed at load.
    QString CurrentRecord;

    void SetCaption();

    QString kind() const override;
    shell::RecordKey key() const override { return key_; }
    void bringToFront() override;
    // Writes the row; raises the database's error and keeps the edits.
    void savePendingEdits() override;
    void refresh() override;
    bool tryClose() override;
    // The row written, as the close writes it.
    bool passCloseChecks() override { return saveShowingError(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void loadRow();
    ChampionshipEdits shownEdits() const;
    void activate();
    void tabChanged(int index);
    // The save step; false (after its message) when the row could not be written. A championship
    // that another program deleted stores nothing: what was typed is told lost once for the
    // window, and the activations, tab changes and close go on; a command of the person's own
    // (`forCommand`) is told each time and stops.
    bool saveShowingError(bool forCommand = false);
    void print();

    shell::RecordKey key_ = 0;
    int shownTab_ = 0;
    ChampionshipEdits loaded_; // the row as its boxes showed it when read

    QTabWidget* SSTab1 = nullptr;
    ChampionshipGeneralTab* general_ = nullptr;
    ChampionshipCountsTab* counts_ = nullptr;
    ChampionshipRacesTab* races_ = nullptr;
    ChampionshipLoftsTab* lofts_ = nullptr;
    ChampionshipPigeonsTab* pigeons_ = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace pv::champs
