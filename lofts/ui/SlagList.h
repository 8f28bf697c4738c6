#pragma once

#include "platform/value/variant.h"

#include <QWidget>

class QPushButton;

namespace pv::forms {
class DataControl;
class DataGrid;
} // namespace pv::forms

namespace pv::lofts {

// The loft list: every loft numbered above 0, with the buttons that issue the dispatcher's
// record commands. One window for the whole program.
class SlagList : public QWidget {
    Q_OBJECT
public:
    explicit SlagList(QWidget* parent = nullptr);

    // The list interface: the current loft's number (Null on an empty list), a fresh read of the
    // lofts, and standing on a loft by number (false when it is not listed).
    Variant currentKey() const;
    void refresh();
    bool goToKey(const Variant& kodenr);

    forms::DataGrid* grid() const { return grid_; }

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
