#pragma once

#include "platform/dao/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"

#include <memory>

namespace pv::test {

// A program folder with the report templates and a club database of `lofts` lofts (the member
// fixture) and the club's settings row: tables Slag and Generelt of the club schema's shape and
// the saved query Q_Print_MedlListe.
class PrintFixture {
public:
    explicit PrintFixture(int lofts = 40);
    ~PrintFixture();

    ProgramFolder folder;
    dao::Database db;
};

} // namespace pv::test
