#pragma once

#include "platform/dao/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"

#include <memory>

namespace pv::test {

// A program folder with the report templates and a club database of the current schema holding
// `lofts` lofts (the member fixture) and the club's number and name in its settings row.
class PrintFixture {
public:
    explicit PrintFixture(int lofts = 40);
    ~PrintFixture();

    ProgramFolder folder;
    dao::Database db;
};

} // namespace pv::test
