#pragma once

// The print form's "Kapflyvninger" tab: the race result, the entry lists, the club's race
// accounts, the clock list and the other race lists. Its race grids share the form's race data
// control; the week a command prints becomes the session's week and the week boxes show it.

#include "platform/forms/tab_widget.h"
#include "printing/ui/print_page.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace pv::printing {

class RaceTab;

// A page of the tab: it reaches the tab's week boxes and race grids.
class RacePage : public PrintPage {
    Q_OBJECT
public:
    explicit RacePage(RaceTab& tab);

protected:
    // Writes a race command's outcome: the race it read gives the session its week; true when
    // the print box is to open.
    bool writeForRace(const std::optional<form::RaceRow>& race, const form::Outcome& outcome);

    RaceTab& tab_;
};

// "Kapflyvn.res.".
class RaceResultPage : public RacePage {
    Q_OBJECT
public:
    explicit RaceResultPage(RaceTab& tab);
    void print();

    QCheckBox* helUge = nullptr; // chkVisAlleKapflyvninger3
    QCheckBox* alleBeregnede = nullptr;
    QCheckBox* alleOverMM = nullptr;
    QLineEdit* lastPosition = nullptr;
    QCheckBox* slagUdenHjemk = nullptr;
    QCheckBox* noPoints = nullptr;

protected:
    QWidget* control(form::Control c) const override;
};

// "Kapflyvningsanm.": the entry list, the correction form or the participant list.
class RaceEntriesPage : public RacePage {
    Q_OBJECT
public:
    explicit RaceEntriesPage(RaceTab& tab);
    void print();

    QComboBox* slag = nullptr; // DBCombo1
    QCheckBox* helUge = nullptr; // chkVisAlleKapflyvninger
    QCheckBox* alleSlag = nullptr;
    QComboBox* regi = nullptr;
    QCheckBox* korrSkema = nullptr;
    QCheckBox* tomtKorrSkema = nullptr;
    QCheckBox* deltListe = nullptr;
};

// "Foren. kap.regns.".
class ClubAccountsPage : public RacePage {
    Q_OBJECT
public:
    explicit ClubAccountsPage(RaceTab& tab);
    void print();
    // From the load on, exactly one sort box stays ticked.
    void armSortBoxes() { sortArmed_ = true; }

    QCheckBox* helUge = nullptr; // chkVisAlleKapflyvninger2
    QCheckBox* sorterKFK = nullptr;
    QCheckBox* sorterSlag = nullptr;
    QComboBox* regi = nullptr;

private:
    void sortBoxClicked(QCheckBox* clicked, QCheckBox* other);
    bool sortArmed_ = false;
};

// "Urliste".
class ClockListPage : public RacePage {
    Q_OBJECT
public:
    explicit ClockListPage(RaceTab& tab);
    void print();

    QComboBox* uge = nullptr; // UgeList
};

// "Diverse": the race plan, the report and box check lists of a week, the stamping list and the
// club's winners.
class DiversePage : public RacePage {
    Q_OBJECT
public:
    explicit DiversePage(RaceTab& tab);
    void print();
    // The stamping list's week chosen: its races fill the race combo (once per week).
    void stampingWeekChanged();
    void showOption();

    QRadioButton* plan = nullptr;
    QRadioButton* indberetning = nullptr;
    QRadioButton* boxKontrol = nullptr;
    QRadioButton* stempling = nullptr;
    QRadioButton* vindere = nullptr;
    QCheckBox* planQVN = nullptr;
    QCheckBox* planSektion = nullptr;
    QCheckBox* planPriv = nullptr;
    QComboBox* indbUge = nullptr;
    QComboBox* stemplSlag = nullptr;
    QComboBox* stemplUge = nullptr;
    QComboBox* stemplKapfl = nullptr;
    QLineEdit* antPlac = nullptr;
    QCheckBox* sport = nullptr;

protected:
    QWidget* control(form::Control c) const override;

private:
    QList<QWidget*> planControls_, weekControls_, stampingControls_, winnerControls_;
    QString stampingWeek_; // the week the race combo was last filled for
};

class RaceTab : public forms::TabWidget {
    Q_OBJECT
public:
    RaceTab(PrintFormContext& context, QWidget* parent);

    // The race grids' current race, or none.
    std::optional<form::RaceRow> currentRace() const;
    // The week becomes the session's week and the week boxes show it.
    void showWeek(const Variant& week);
    void setWeekBoxes(const Variant& week);
    // The race grids move to the first race of the session's week or later, else the last race.
    void moveRacesToWeek();
    QList<QComboBox*> loftCombos() const;
    PrintFormContext& context() const { return context_; }

    RaceResultPage* result = nullptr;
    RaceEntriesPage* entries = nullptr;
    ClubAccountsPage* accounts = nullptr;
    ClockListPage* clocks = nullptr;
    DiversePage* diverse = nullptr;

private:
    PrintFormContext& context_;
};

} // namespace pv::printing
