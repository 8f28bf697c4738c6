#pragma once

#include <QWidget>

class QPushButton;

namespace pv::forms {
class DataControl;
class DataGrid;
} // namespace pv::forms

namespace pv::lofts {

// The loft dialog's tab "Stationer og afstande": the loft's distance to each station, read only,
// and its "Udskriv".
class DistanceTab : public QWidget {
    Q_OBJECT
public:
    explicit DistanceTab(forms::DataControl* source, QWidget* parent = nullptr);

    forms::DataGrid* DBGrid1 = nullptr;
    QPushButton* cmdPrintAfst = nullptr;
};

} // namespace pv::lofts
