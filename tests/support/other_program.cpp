#include "tests/support/other_program.h"

#include "tests/support/desktop_keys.h"
#include "tests/support/event_wait.h"

#include <QApplication>
#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace pv::test {

OtherProgram::OtherProgram(QPoint corner)
{
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
        output_ += process_.readAllStandardOutput();
        for (qsizetype end = output_.indexOf('\n'); end >= 0; end = output_.indexOf('\n')) {
            lines_.append(output_.left(end));
            output_.remove(0, end + 1);
        }
    });
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(PEL_OTHER_WINDOW), {QString::number(corner.x()), QString::number(corner.y())});
    if (!process_.waitForStarted(eventWaitMs())) {
        noteWait(false);
        ADD_FAILURE() << "the other program did not start: " << process_.errorString().toStdString();
        return;
    }
    if (!waitForEvent([this] {
            return std::any_of(lines_.begin(), lines_.end(), [](const QByteArray& l) { return l.startsWith("shown "); });
        })) {
        ADD_FAILURE() << "the other program's window never came on the screen";
        return;
    }
    for (const QByteArray& line : lines_) {
        if (const QList<QByteArray> f = line.split(' '); f.size() == 3 && f[0] == "shown")
            box_ = QPoint(f[1].toInt(), f[2].toInt());
    }
}

OtherProgram::~OtherProgram()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Its input closed, it ends by itself; one that does not is a fault of this helper.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kEventWaitMs)) {
        ADD_FAILURE() << "the other program did not end";
        process_.kill();
        process_.waitForFinished(kEventWaitMs);
    }
}

bool OtherProgram::active() const
{
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (*line == "active" || *line == "inactive")
            return *line == "active";
    }
    return false;
}

bool OtherProgram::takeKeyboard()
{
    if (process_.state() != QProcess::Running || box_.isNull())
        return false;
    if (!clickOnDesktop(box_)) {
        ADD_FAILURE() << "the click on the other program could not be sent";
        return false;
    }
    if (!waitForEvent([this] { return active(); })) {
        ADD_FAILURE() << "the other program never had the keyboard";
        return false;
    }
    if (!waitForEvent([] { return QApplication::activeWindow() == nullptr; })) {
        ADD_FAILURE() << "the program kept the keyboard";
        return false;
    }
    return true;
}

} // namespace pv::test
