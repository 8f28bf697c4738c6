#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace pv::forms {
class CurrentKeeper;
class DataControl;
class DataGrid;
} // namespace pv::forms

namespace pv::champs {

// The championship dialog's tab "Tildeling af kapflyvninger": the possible races (a double-click
// enrols one), the enrolled races (Delete or "Slet" removes one) and the four generate buttons.
// A national championship has no races here: the tab is disabled for the type "DM".
class ChampionshipRacesTab : public QWidget {
    Q_OBJECT
public:
    explicit ChampionshipRacesTab(int championship);

    // Reads both lists again.
    void load();
    // Enables the tab's controls for the championship's type.
    void enableForType(const QString& type);

    QLabel* lblMulige = nullptr;
    QListWidget* DBList1 = nullptr;
    QLabel* lblTilmeldte = nullptr;
    forms::DataControl* DataSource3 = nullptr;
    forms::DataGrid* DBGrid1 = nullptr;
    QPushButton* cmdSlet = nullptr;
    QList<QPushButton*> cmdGenerer; // cmdGenerer0 to cmdGenerer3

private:
    void fillPossibleRaces();
    void enrolCurrentRace();
    void generate(int button);
    void removeCurrentRace();

    int championship_ = 0;
    // The possible race chosen: a press on a race another writer deleted, and a double-click on
    // it, are told once and enrol nothing.
    forms::CurrentKeeper* possibleRace_ = nullptr;
    bool fillingPossibleRaces_ = false;
};

} // namespace pv::champs
