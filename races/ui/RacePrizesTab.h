#pragma once

#include <QWidget>

namespace pv::forms {
class DataControl;
class DataGrid;
} // namespace pv::forms

namespace pv::races {

// The race dialog's tab "Præmier": the race's cash prizes and loft prizes.
class RacePrizesTab : public QWidget {
    Q_OBJECT
public:
    RacePrizesTab();

    // Reads the prizes of the race; the tab was chosen.
    void load(int raceKey);

    forms::DataGrid* KPramieGrid = nullptr;
    forms::DataGrid* SpramieGrid = nullptr;
    forms::DataControl* KPramie = nullptr;
    forms::DataControl* SPramie = nullptr;
};

} // namespace pv::races
