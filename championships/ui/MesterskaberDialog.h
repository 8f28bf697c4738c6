#pragma once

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
