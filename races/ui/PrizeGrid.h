#pragma once

#include "platform/forms/data_grid.h"

#include <functional>
#include <optional>

namespace pv::races {

// A grid of prize rows (the race's cash or loft prizes, or a prize template): "Antal", "Værdi",
// "Udbet" (X when the prize is paid out, computed from UdbetalesIkke when the rows are read) and
// the hidden UdbetalesIkke. An emptied cell stores 0. In "Udbet" Space switches paid out and not
// paid out, "x" marks it paid out, Backspace and Delete not paid out, each stored at once. Enter
// in "Antal" goes to "Værdi", in a later column stores the row and goes to "Antal" of the next
// row; leaving the grid stores the row, keeping the focus when that fails. A number its field
// cannot take is refused as its cell is left. No rows are added or
// deleted unless allowNewRows says so.
class PrizeGrid : public forms::DataGrid {
    Q_OBJECT
public:
    explicit PrizeGrid(QWidget* parent = nullptr);

    // Rows may be added in the new-record row under the last and deleted by Delete outside
    // "Udbet". A new row is stored with the row key (Række) `nextRow` gives.
    void allowNewRows(std::function<Variant()> nextRow);

private:
    // The refusal of a typed number that its field cannot take ("x" in "Antal"), told as the cell
    // is left: the message the row's write would give, the column, and Esc, which undoes the cell.
    std::optional<QString> numberRefusal(int column, const Variant& value);
    void setNotPaid(bool notPaid);
    void onKeyDown(forms::KeyDownEvent& event);

    std::function<Variant()> nextRow_;
};

} // namespace pv::races
