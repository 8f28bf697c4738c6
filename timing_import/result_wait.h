#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace pv {
class LongWork;
}

namespace pv::timing {

// Starting a timing system's program and waiting for the result file it leaves.
struct ResultWait {
    QString program;       // a path, or a name looked for in the program folder
    QString shownName;     // how the messages name it
    QStringList arguments; // handed over one by one
    QString workingFolder; // empty: the program folder
    QString folder;        // where the file appears
    QString pattern;       // its name, a wildcard in any letter case ("W*.D00")
    // True when the writer renames the finished file into place (our reader): it is done once it
    // is seen. Otherwise a file is taken when the program has ended or no process holds it open.
    bool renamedIntoPlace = false;
    // The meaning of the program's exit status, for the message when it leaves no file.
    std::function<QString(int)> exitMeaning;
    LongWork* work = nullptr; // required: the run's long work, whose cancel ends the wait
};

struct ResultWaitEnd {
    enum class Outcome { Found, Cancelled } outcome = Outcome::Cancelled;
    QString fileName; // the first matching name, in name order
};

// Starts the program and waits, yielding to the work about every 50 ms, until the file is there
// and done, or the user cancels (the program is then left to run). A program that is missing,
// cannot start or ends without leaving the file throws ImportError with its message (and the
// line it wrote on standard error).
ResultWaitEnd waitForResultFile(const ResultWait& wait);

} // namespace pv::timing
