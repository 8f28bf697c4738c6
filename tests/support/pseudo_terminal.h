#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

namespace pv::test {

// A pseudo-terminal pair in raw mode at 9600 baud for a simulated serial device: the program
// under test opens devicePath(), the simulator reads and writes the master side (non-blocking).
// The slave side is kept open, so the master never sees the line hang up between openings.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0; }
    QString error() const { return error_; }
    QString devicePath() const { return devicePath_; }

    // Bytes the program has written, waiting at most `ms`; empty when none came.
    QByteArray read(int ms);
    // Writes all of `bytes` unless `stop` turns true first; false on an error.
    bool writeAll(const char* data, qsizetype size, const std::atomic<bool>& stop);

private:
    int master_ = -1;
    int slave_ = -1;
    QString devicePath_;
    QString error_;
};

} // namespace pv::test
