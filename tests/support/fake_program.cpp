#include "tests/support/fake_program.h"

#include "tests/support/waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace pv::test {

FakeProgram::FakeProgram(const QString& folder, const QString& name)
    : path_(QDir(folder).filePath(name))
{
    // QFile::copy does not overwrite, so an earlier copy has to go first. Old marker files go too:
    // a left-over .told- file would make waitUntilTold return true at once.
    QFile::remove(path_);
    QFile::remove(path_ + QStringLiteral(".end"));
    for (const QString& stale :
         QDir(folder).entryList({name + QStringLiteral(".signal-*"), name + QStringLiteral(".told-*")}, QDir::Files))
        QFile::remove(QDir(folder).filePath(stale));
    EXPECT_TRUE(QFile::copy(QStringLiteral(PEL_FAKE_PROGRAM), path_)) << "fake program into " << path_.toStdString();
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An empty step adds no line but writes the script file, replacing one left by an earlier run.
    step({});
}

FakeProgram::~FakeProgram()
{
    // Only a script with an awaitSignal step gets the .end file.
    if (!awaits_)
        return;
    QFile end(path_ + QStringLiteral(".end"));
    if (!end.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot end the fake program " << path_.toStdString();
}

FakeProgram& FakeProgram::step(const QList<QByteArray>& fields)
{
    QList<QByteArray> encoded;
    // Encoding keeps tabs and newlines inside a field from splitting it or the line: a tab becomes
    // %09.
    for (const QByteArray& f : fields)
        encoded.append(f.toPercentEncoding());
    if (!fields.isEmpty())
        script_ += encoded.join('\t') + '\n';
    // Opening truncates the file and the whole script is written again, so it is complete after
    // each call.
    QFile file(path_ + QStringLiteral(".script"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(script_) == script_.size());
    return *this;
}

FakeProgram& FakeProgram::recordArguments(const QString& file)
{
    return step({"args", file.toUtf8()});
}

FakeProgram& FakeProgram::recordInput(const QString& file)
{
    return step({"input", file.toUtf8()});
}

FakeProgram& FakeProgram::recordWorkingFolder(const QString& file)
{
    return step({"folder", file.toUtf8()});
}

FakeProgram& FakeProgram::writeFile(const QString& file, const QByteArray& bytes)
{
    return step({"write", file.toUtf8(), bytes});
}

FakeProgram& FakeProgram::writeSlowly(const QString& file, const QByteArray& bytes, int pieces, int pauseMs)
{
    return step({"slow", file.toUtf8(), bytes, QByteArray::number(pieces), QByteArray::number(pauseMs)});
}

FakeProgram& FakeProgram::openFile(const QString& file)
{
    return step({"open", file.toUtf8()});
}

FakeProgram& FakeProgram::append(const QByteArray& bytes)
{
    return step({"append", bytes});
}

FakeProgram& FakeProgram::closeFile()
{
    return step({"close"});
}

FakeProgram& FakeProgram::require(const QString& file, const QByteArray& bytes)
{
    return step({"require", file.toUtf8(), bytes});
}

FakeProgram& FakeProgram::requireNoArguments()
{
    return step({"noargs"});
}

FakeProgram& FakeProgram::writeError(const QByteArray& bytes)
{
    return step({"error", bytes});
}

QString FakeProgram::signalPath(const QString& name) const
{
    return path_ + QStringLiteral(".signal-") + name;
}

FakeProgram& FakeProgram::awaitSignal(const QString& name)
{
    // Tells the destructor to leave the .end file.
    awaits_ = true;
    return step({"await", QFile::encodeName(signalPath(name)), QByteArray::number(kEventWaitMs)});
}

void FakeProgram::signal(const QString& name) const
{
    // Creating the file is the whole signal; nothing is written into it.
    QFile given(signalPath(name));
    EXPECT_TRUE(given.open(QIODevice::WriteOnly)) << "signal " << name.toStdString();
}

QString FakeProgram::toldPath(const QString& name) const
{
    return path_ + QStringLiteral(".told-") + name;
}

FakeProgram& FakeProgram::tell(const QString& name)
{
    return step({"tell", QFile::encodeName(toldPath(name))});
}

bool FakeProgram::waitUntilTold(const QString& name) const
{
    QElapsedTimer waited;
    waited.start();
    // The file is looked for before the time is checked, so one already there counts at once.
    // Running out of time returns false without failing the test, which leaves that to the caller.
    while (!QFile::exists(toldPath(name))) {
        if (waited.elapsed() >= kEventWaitMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

FakeProgram& FakeProgram::wait(int ms)
{
    return step({"wait", QByteArray::number(ms)});
}

FakeProgram& FakeProgram::hang()
{
    return step({"hang"});
}

FakeProgram& FakeProgram::exit(int code)
{
    return step({"exit", QByteArray::number(code)});
}

} // namespace pv::test
