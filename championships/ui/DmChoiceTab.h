#pragma once

#include "championships/stakes.h"
#include "platform/interaction/interaction.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace pv::forms {
class CurrentKeeper;
class PressAim;
}

namespace pv::champs {

// The stakes window's tab "DM": a loft's choice of national-championship races. Choosing a loft
// shows its stored choice; a mark starts an edit that "Gem" stores (after the minimums' questions)
// or "Annuller" drops; "Nulstil" clears the marks; "Udskriv" prints every loft's choice.
class DmChoiceTab : public QWidget {
    Q_OBJECT
public:
    DmChoiceTab();

    // Puts the loft box's check on it; `close` is the window's close button.
    void checkLoftBox(QWidget* close);
    // Reads the lofts and races and shows the choice of no loft.
    void load();
    // Reads the races again (added or deleted while the window stood in the background); marks
    // being edited stay on the races kept.
    void refreshRaces();
    // Marks are being edited and not stored.
    bool editing() const;
    // The loft box's text.
    QString loftText() const;
    // "Gem".
    void gem();

    QComboBox* dbcboDMSlag = nullptr;
    QList<QCheckBox*> DMmark; // DMmark(0) to DMmark(8), and the labels of each row:
    QList<QLabel*> DMuge, DMkfk, DMstat, DMlmu;
    QScrollBar* vscrlDM = nullptr;
    QLabel* lblDMnLang = nullptr;
    QLabel* lblDMtotAfst = nullptr;
    QPushButton* cmdDMgem = nullptr;
    QPushButton* cmdDMannuller = nullptr;
    QPushButton* cmdDMslet = nullptr;
    QPushButton* cmdUdskrivDM = nullptr;

private:
    friend class DmRows;

    void loftTextChanged(const QString& text);
    std::optional<Message> loftLeft();
    void loadDmValg();
    void displayDmValg();
    void calcDmTotaler();
    void setDmEditing(bool editing);
    bool hasLoft() const;
    std::optional<int> dmLoft() const;
    void showDmRaceCount();
    // Shows the loft entry in the box without taking it as typed.
    void showLoftEntry(const QString& entry);
    void mark(int row, bool ticked);
    void annuller();
    void nulstil();
    void udskriv();

    QStringList dmLofts_;
    QList<DmRace> dmRaces_;
    // The tab fills its own controls: their change signals are not the user's.
    bool udfylderDM_ = false;
    // A press on a mark meets the race it was aimed at, the races read again meanwhile.
    forms::PressAim* aim_ = nullptr;
    // The race whose mark has the keyboard is kept by key through a re-read, and Space on it
    // meets that race or, where it went, is told and ticks nothing.
    forms::CurrentKeeper* keyboardRace_ = nullptr;
    // The key of the race a row of marks shows, empty for an empty row.
    QString raceKeyOfRow(int row) const;
    // The row of marks that has the window's keyboard, or -1.
    int keyboardRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace pv::champs
