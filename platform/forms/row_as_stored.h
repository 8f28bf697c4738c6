#pragma once

#include <initializer_list>

namespace pv::forms {

class DataGrid;

// A grid that computes fields of a row as the row is stored (its BeforeUpdate) computes them from
// the row as it will stand in the file: another program may have written the row since it was
// read. Each of `inputs` the person did not change takes the value the file holds now, and is
// written again with the row, so that the write stores exactly the inputs its computed fields
// came from, whatever was written between the reading and the write. Columns the person changed
// keep what was typed. Nothing is read for a new row; false when the row is gone from the file
// (its write then tells it) or cannot be read.
bool takeStoredInputs(DataGrid& grid, std::initializer_list<int> inputs);

} // namespace pv::forms
