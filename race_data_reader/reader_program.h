#pragma once

#include "race_data_reader/race_data.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pv {
class SerialTransport;
}

namespace pv::reader {

// The port digit of the command line: the last character of the trimmed line, "0" and an empty
// line giving port 1. Empty when that character is no digit.
std::optional<int> portDigitFromCommandLine(const QString& commandLine);

// Exit statuses of kelvorGetracedata. The club program only waits for the result file; the
// status and the one line on standard error are for a person looking into a failed reading.
enum ExitStatus {
    ExitResultWritten = 0,
    ExitNoResult = 1,      // the unit did not answer, or its reply was not whole
    ExitBadCommandLine = 2,
    ExitPortFailure = 3,   // the port could not be opened or the request not sent
    ExitWriteFailure = 4,  // the result file could not be written
};

struct ReaderRun {
    QStringList arguments;   // the command line after the program name
    QString workingFolder;   // where CONFIG.INI is read and the result file written
    std::function<QDate()> today;
    std::function<void(const QString&)> reportError; // one line, no line end
};

// The whole program: port from the command line, the dialogue with the unit, the result file.
int runReader(const ReaderRun& run, SerialTransport& port);

} // namespace pv::reader
