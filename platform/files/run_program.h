#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace pv {
class LongWork;
}

namespace pv::files {

// Running an outside program and waiting for it (an archiver, a converter, a reader whose result
// the caller needs). Programs that are only launched use startProgram instead.

// What becomes of a program whose wait is given up, at its time-out or on the user's cancel.
enum class WhenGivenUp {
    End,          // ended (and its own child processes with it)
    LeaveRunning, // left to run on and finish by itself
};

struct ProgramRun {
    // A path; a name without a folder is looked for in the program folder, without regard to
    // case, as startProgram does.
    QString program = {};
    // Handed to the program one by one, as they stand: no shell sees them, so spaces, quotes and
    // "$(...)" are plain characters.
    QStringList arguments = {};
    // The program's working folder; empty for the program folder.
    QString workingFolder = {};
    // How long to wait, in milliseconds; negative for no limit.
    int timeoutMs = -1;
    // When given, the wait yields to it between polls and its cancel gives the wait up.
    LongWork* work = nullptr;
    WhenGivenUp whenGivenUp = WhenGivenUp::End;
    // What the program reads on its standard input (a mail for the submission command); empty:
    // nothing.
    QByteArray standardInput = {};
};

struct ProgramResult {
    enum class Outcome {
        Exited,     // ended by itself: exitCode holds its exit status
        Crashed,    // ended by a signal: exitCode holds the signal's number
        TimedOut,   // the time-out passed first
        Cancelled,  // the user cancelled the wait
        NotStarted, // missing, not executable, or no such working folder
    };
    Outcome outcome = Outcome::NotStarted;
    int exitCode = -1;
    // What the program wrote on its standard error (the first MiB), also when it was ended.
    QByteArray standardError;
    // The program's process id (0 when it did not start), and whether it still runs (given up
    // with WhenGivenUp::LeaveRunning).
    std::int64_t pid = 0;
    bool stillRunning = false;
    // For every outcome but a zero exit status, a message for the user.
    QString error;

    bool succeeded() const { return outcome == Outcome::Exited && exitCode == 0; }
};

// Starts the program and waits until it ends, its time-out passes or the user cancels. The
// program reads `standardInput` (nothing when it is empty) and its standard output is dropped.
ProgramResult runProgram(const ProgramRun& run);

// The path of `program` as runProgram and startProgram find it, or empty with *error set when it
// is missing or not executable.
QString locateProgram(const QString& program, QString* error = nullptr);

} // namespace pv::files
