#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pv::test {

// An outside program for tests (a timing system's reader, an archiver): a copy of a small test
// executable under the name the code expects, in a folder the test chooses, that follows a script.
// Point the program's [Programmer] setting (or the program folder) at path(). Each call adds one
// step; the steps run in order when the program starts, and it exits with 0 after the last.
class FakeProgram {
public:
    FakeProgram(const QString& folder, const QString& name);
    // The test is over: a program still waiting for a signal ends.
    ~FakeProgram();
    FakeProgram(const FakeProgram&) = delete;
    FakeProgram& operator=(const FakeProgram&) = delete;

    QString path() const { return path_; }

    // Writes the arguments it got, one a line, to `file` (relative to its working folder).
    FakeProgram& recordArguments(const QString& file);
    // Writes what it read on its standard input, byte for byte, to `file`.
    FakeProgram& recordInput(const QString& file);
    // Writes its working folder, and a line end, to `file`.
    FakeProgram& recordWorkingFolder(const QString& file);
    FakeProgram& writeFile(const QString& file, const QByteArray& bytes);
    // Writes `bytes` to `file` in `pieces` parts while holding it open, pausing `pauseMs` after
    // each, so a reader that does not wait for the writer sees half a file.
    FakeProgram& writeSlowly(const QString& file, const QByteArray& bytes, int pieces, int pauseMs);
    // A writer the test stops half-way: openFile creates `file` and holds it open, append writes
    // to it at once, closeFile closes it (an awaitSignal between two appends holds it half-written).
    FakeProgram& openFile(const QString& file);
    FakeProgram& append(const QByteArray& bytes);
    FakeProgram& closeFile();
    // Ends with status 9 unless `file` holds `bytes`, or unless it was started without arguments:
    // a program that refuses to run when it is not started as it expects.
    FakeProgram& require(const QString& file, const QByteArray& bytes);
    FakeProgram& requireNoArguments();
    FakeProgram& writeError(const QByteArray& bytes);
    // Goes on once the test gives the signal `name` (signal()), so that it acts only after what
    // the test waits to see: never on a fixed time, which a loaded machine outruns. Without the
    // signal it goes on after kEventWaitMs, as only a fault lets happen.
    FakeProgram& awaitSignal(const QString& name);
    void signal(const QString& name) const;
    // The other way: the program tells the test it got this far (it started, it wrote), so that a
    // test whose time limit must not run before that point waits for it, never on a fixed time.
    // waitUntilTold is true once told, false after kEventWaitMs, as only a fault lets happen.
    FakeProgram& tell(const QString& name);
    bool waitUntilTold(const QString& name) const;
    FakeProgram& wait(int ms);
    FakeProgram& hang();
    FakeProgram& exit(int code);

private:
    FakeProgram& step(const QList<QByteArray>& fields);
    QString signalPath(const QString& name) const;
    QString toldPath(const QString& name) const;

    QString path_;
    QByteArray script_;
    bool awaits_ = false;
};

} // namespace pv::test
