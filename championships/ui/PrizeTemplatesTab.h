#pragma once

#include "championships/ui/SettingsTab.h"

class QCheckBox;

namespace pv::forms {
class DataControl;
enum class RowSave;
} // namespace pv::forms

namespace pv::races {
class PrizeGrid;
}

namespace pv::champs {

// The stakes window's tab "Præmier": the cash and loft prize templates a new race copies, and the
// setting "Uddel kun en kontantpræmie pr slag".
class PrizeTemplatesTab : public SettingsTab {
    Q_OBJECT
public:
    PrizeTemplatesTab();

    // Reads both templates.
    void load();
    // Stores a row being edited in either grid: refused when one could not be stored, gone when
    // the events of its message deleted the window.
    [[nodiscard]] forms::RowSave saveRows();

    forms::DataControl* KPraemie = nullptr; // "KPræmie"
    forms::DataControl* SPramie = nullptr;
    races::PrizeGrid* DBGrid2 = nullptr; // cash prizes
    races::PrizeGrid* DBGrid1 = nullptr; // loft prizes
    QCheckBox* Check2 = nullptr;
};

} // namespace pv::champs
