#pragma once

#include "platform/interaction/interaction.h"
#include "races/entries.h"
#include "races/race_dialog_data.h"
#include "races/release.h"

#include <QList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace pv::forms {
class DataControl;
}

namespace pv::races {

class KapflyvningerDialog;

// The race dialog's tab "Generelle Informationer": week, colour code, registry and station; the
// release date and time; the frame "Spil" with fees, limits, classes, prizes and games. Its
// boxes are bound to the race row; the dialog handles the week, colour-code and station switches.
class RaceHeaderTab : public QWidget {
    Q_OBJECT
public:
    RaceHeaderTab(KapflyvningerDialog& dialog, forms::DataControl* race);

    // The header values the entries rules read.
    RaceHeader raceHeader() const;
    // The values that decide whether a tab may open.
    TabGate gate() const;
    QWidget* gateBox(TabRefusal::Box box) const;
    // Shows the release date and time of the race row (after it was read).
    void showRelease();
    // The release as the boxes were last shown or accepted; the tabs' calculations take it.
    const RaceRelease& release() const { return release_; }
    // Takes the release from the station, date and time boxes: after the race row is shown, a
    // release box is left and the station is stored.
    void takeRelease();
    // Copies the release date into its hidden bound box, marking the field changed when it differs.
    void copyReleaseDate();
    // The bound boxes whose emptied text is stored as Null.
    QList<QLineEdit*> nullableBoxes() const;
    // Enables the header's boxes by the registry's locks.
    void enableBoxes(const EntryLocks& locks);

    QComboBox* Combo0 = nullptr;
    QComboBox* Farvekode = nullptr;
    QLineEdit* Regi = nullptr;
    QComboBox* DBCombo2 = nullptr;
    QLineEdit* txtStation = nullptr;
    QLineEdit* Slipdato = nullptr;
    QLineEdit* SlipDatoDB = nullptr;
    QLineEdit* SlipTid = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* GebyrSlag = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLineEdit* MaxAntDuer = nullptr;
    QLineEdit* MaxAntSport = nullptr;
    QLineEdit* MaxAntMark = nullptr;
    QLineEdit* MaxAntDM = nullptr;
    QLineEdit* GratisDuer = nullptr;
    QLineEdit* LMU = nullptr;
    QCheckBox* KLP = nullptr;
    QCheckBox* KLE = nullptr;
    QCheckBox* KLZ = nullptr;
    QCheckBox* KLR = nullptr;
    QCheckBox* Slagspil = nullptr;
    QCheckBox* Check4 = nullptr;
    QCheckBox* Check5 = nullptr;
    QCheckBox* EnKontPraemiePrSlag = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(forms::DataControl* race);
    void connectBoxes();
    // A ticked class or loft game checked against the stakes, inside the box's change, where no
    // events may run: a refusal unticks it and is held, to be told after.
    void checkStake(QCheckBox* box);
    // The refusals a click brought, told after the pending events ran: false when they closed
    // or deleted the window.
    [[nodiscard]] bool tellRefusalsOfClick();
    // The refusals of ticks the race's row brought, as a step of its own after the row was shown,
    // once no message is up above the window.
    void tellRefusalsOfShownRow();
    // Tells each refusal in turn: false when a message's loop deleted the window.
    [[nodiscard]] bool tellEach(const QList<Message>& refusals);
    // Stores the race row with its prize boxes as they stand.
    void storePrizeRules();
    void raceKindEdited();
    // A release GemNySlipTid refused: the box keeps the keyboard where a retry could store it.
    std::optional<Message> heldAfterRefusedRelease(const QWidget* box);
    std::optional<Message> releaseDateLeft();
    std::optional<Message> releaseTimeLeft();
    void markChanged(QWidget* box);
    // The fee box (an emptied one stands for no fee) that `watched` is, or nullptr.
    QLineEdit* feeBox(QObject* watched) const;

    KapflyvningerDialog& dialog_;
    forms::DataControl* race_ = nullptr;
    QString OldSlipTid;
    // The release date as the race row last showed it, in its box's form.
    QString shownReleaseDate_;
    RaceRelease release_;
    // The stake check's refusals (or its failed reads), in order, until they are told.
    QList<Message> heldRefusals_;
    bool refusalStepQueued_ = false;
    // The stored release date its own check refuses, on a file that stores nothing, was told.
    bool storedReleaseRefusalTold_ = false;
};

} // namespace pv::races
