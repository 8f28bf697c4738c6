#pragma once

#include "platform/forms/list_contract.h"

#include <QWidget>

class QPushButton;

namespace pv::forms {
class DataControl;
class DataGrid;
} // namespace pv::forms

namespace pv::lofts {

// The loft list: every loft numbered above 0, with the buttons that issue the dispatcher's
// record commands. One window for the whole program.
class SlagList : public QWidget, public forms::DataListContract {
    Q_OBJECT
public:
    // Its list contract is keyed by the loft's number, and names each loft by its name as well.
    explicit SlagList(QWidget* parent = nullptr);

    forms::DataGrid* grid() const { return grid_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void issue(const QString& kommando);
    void repositioned();

    forms::DataControl* source_ = nullptr;
    forms::DataGrid* grid_ = nullptr;
    QPushButton* cmdNew_ = nullptr;
    QPushButton* cmdEdit_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
};

} // namespace pv::lofts
