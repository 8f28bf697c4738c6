#pragma once

#include "platform/dao/database.h"
#include "platform/report/report_engine.h"
#include "printing/udskriftsjob.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pv::shell {
class Registry;
}

namespace pv::printing {

// What the branch of a kind of print-out hands back: its template, opened and titled, and the
// recordsets the report reads as its first and (for a few kinds) second table.
struct PrintOut {
    std::shared_ptr<report::Report> report;
    std::optional<dao::Recordset> recordset1;
    std::optional<dao::Recordset> recordset2;
};

// A kind's branch: builds the print-out's SQL (rewriting saved queries where the kind does),
// opens the template and the recordsets, and sets the title. Errors are raised as RuntimeError.
using PrintBranch = std::function<PrintOut(const Udskriftsjob& job, dao::Database& db)>;

// Registers the branch of a kind of print-out; each subsystem's install adds its own kinds.
void addPrintKind(shell::Registry& r, const QString& rapporttype, PrintBranch branch);
// The kinds of this library: the member lists and the race result.
void installPrintKinds(shell::Registry& r);
// The installed branch of a kind, compared exactly (case and spaces count); empty for any other
// text.
PrintBranch printBranch(const QString& rapporttype);

// Runs the kind's branch for the request and gives the report its tables: recordset 1 as the
// first table and, when the branch set one, recordset 2 as the second. A kind without a branch
// raises RuntimeError "Ukendt udskrift: <kind>." and nothing is printed.
std::shared_ptr<report::Report> preparePrintOut(const Udskriftsjob& job, dao::Database& db);

// The print-out of most kinds: the template, one snapshot of `source` as its first table, and the
// title.
PrintOut simplePrintOut(const QString& templateName, const QString& source, const QString& title, dao::Database& db);

// Opens a template of the program folder (found without regard to case) through the session's
// report service.
std::shared_ptr<report::Report> openTemplate(const QString& fileName);

} // namespace pv::printing
