#pragma once

#include "platform/dao/database.h"
#include "platform/report/report_engine.h"
#include "platform/value/errors.h"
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
    // The print's lines are the second table's; the first is a heading row (the club's).
    bool linesInSecondTable = false;
    // Why the print has no line (nothingToPrintText's `why`), asked only when a person's print has
    // none; without it the print is only named.
    std::function<QString()> whyEmpty;
};

// What a print with nothing in it says, in one line: that there is nothing on `title`, and why
// when `why` (a clause without its full stop) is given.
QString nothingToPrintText(const QString& title, const QString& why = {});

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

// A print-out with nothing in it: the print box says so (under "Fejl"), naming what it found nothing
// of, and prints nothing. Nothing failed, so it is told as it stands on every club file.
class NothingToPrint : public RuntimeError {
public:
    explicit NothingToPrint(const QString& text) : RuntimeError(err::InvalidProcedureCall, text) {}
};

// A print-out without a line would be a page of headings alone: raises NothingToPrint with
// `nothingText` when `source` has no row, before any template is opened.
void requireLines(dao::Database& db, const QString& source, const QString& nothingText);

// What a print-out without a line (a first table without a row, or the second where it holds the
// lines) does: a page of its headings alone, or (a person's print, through the print box)
// NothingToPrint naming the print-out.
enum class EmptyPrint { Prints, SaysSo };

// Runs the kind's branch for the request and gives the report its tables: recordset 1 as the
// first table and, when the branch set one, recordset 2 as the second. A kind without a branch
// raises RuntimeError "Ukendt udskrift: <kind>." and nothing is printed. A branch may say more of
// a print with nothing in it itself (NothingToPrint) whatever `empty` says.
std::shared_ptr<report::Report> preparePrintOut(const Udskriftsjob& job, dao::Database& db,
                                                EmptyPrint empty = EmptyPrint::Prints);

// The print-out of most kinds: the template, one snapshot of `source` as its first table, and the
// title.
PrintOut simplePrintOut(const QString& templateName, const QString& source, const QString& title, dao::Database& db);

// Opens a template of the program folder (found without regard to case) through the session's
// report service.
std::shared_ptr<report::Report> openTemplate(const QString& fileName);

} // namespace pv::printing
