#pragma once

#include "platform/forms/list_contract.h"

#include <QWidget>

namespace pv::forms {
class DataControl;
class DataGrid;
} // namespace pv::forms

namespace pv::lofts {

// The station list: every release station, where the secretary hides a station from the loft
// distance lists with Space, "X", Backspace or Delete in the "Skjul" column.
class Stationer : public QWidget, public forms::DataListContract {
    Q_OBJECT
public:
    // Its list contract is keyed by the station's number.
    explicit Stationer(QWidget* parent = nullptr);

    forms::DataGrid* grid() const { return grid_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Writes the hide flag of the current station at once.
    void setHidden(bool hidden);

    forms::DataControl* source_ = nullptr;
    forms::DataGrid* grid_ = nullptr;
};

} // namespace pv::lofts
