#include "tests/support/other_program.h"

#include "tests/support/desktop_keys.h"
#include "tests/support/event_wait.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

namespace pv::test {

OtherProgram::OtherProgram(QPoint corner, int waitMs) : corner_(corner)
{
    if (waitMs < 0)
        waitMs = eventWaitMs();
    // Starting a process is not what a short wait of a test measures: a loaded machine (a
    // sanitizer build) may take longer than that to put its window up.
    waitMs = std::max(waitMs, eventWaitMs());
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
        output_ += process_.readAllStandardOutput();
        for (qsizetype end = output_.indexOf('\n'); end >= 0; end = output_.indexOf('\n')) {
            lines_.append(output_.left(end));
            output_.remove(0, end + 1);
        }
    });
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(PEL_OTHER_WINDOW), {QString::number(corner.x()), QString::number(corner.y())});
    if (!process_.waitForStarted(waitMs)) {
        noteWait(false);
        ADD_FAILURE() << "the other program did not start: " << process_.errorString().toStdString();
        return;
    }
    if (!noteWait(QTest::qWaitFor(
            [this] {
                return std::any_of(lines_.begin(), lines_.end(), [](const QByteArray& l) { return l.startsWith("shown "); });
            },
            waitMs))) {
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

OtherProgram::Keyboard OtherProgram::tryToTakeKeyboard(int waitMs)
{
    if (process_.state() != QProcess::Running || box_.isNull() || !clickOnDesktop(box_))
        return Keyboard::NotSent;
    if (!QTest::qWaitFor([this] { return active(); }, waitMs))
        return Keyboard::NeverCame;
    if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == nullptr || !active(); }, waitMs))
        return Keyboard::NeverCame;
    return active() && QApplication::activeWindow() == nullptr ? Keyboard::Taken : Keyboard::KeptByProgram;
}

bool OtherProgram::takeKeyboard()
{
    // The program may call a window active before the window manager has taken note of it (the
    // program hands the keyboard to a window itself); a click on the other program before that
    // may see the window manager give the program's window the keyboard after it. A person's
    // click comes later than that. (The random pass settles on its own, within its hang watch.)
    if (const QPointer<QWidget> window = QApplication::activeWindow())
        (void)QTest::qWaitFor([window] { return !window || windowManagerNamesActive(window); }, 2000);
    Keyboard keyboard = tryToTakeKeyboard(eventWaitMs());
    if (keyboard == Keyboard::KeptByProgram) {
        // On a loaded machine the window manager may still hand a window of the program the
        // keyboard after the click (a question just shown): a person clicks the other program
        // again. A program that takes it back again fails.
        std::fprintf(stderr, "the program took the keyboard back after the other program's click; clicked again\n");
        QTest::qWait(500);
        keyboard = tryToTakeKeyboard(eventWaitMs());
    }
    switch (keyboard) {
    case Keyboard::Taken:
        return true;
    case Keyboard::NotSent:
        ADD_FAILURE() << "the click on the other program could not be sent";
        return false;
    case Keyboard::NeverCame:
        noteWait(false);
        ADD_FAILURE() << "the other program never had the keyboard";
        return false;
    case Keyboard::KeptByProgram:
        ADD_FAILURE() << "the program kept the keyboard";
        return false;
    }
    return false;
}

QRect OtherProgram::area() const
{
    // The window's box is 240x60 at least (pel_other_window); its frame adds a title bar above
    // and a border: a margin beyond both.
    if (box_.isNull())
        return {};
    return QRect(corner_ - QPoint(10, 10), box_ + (box_ - corner_) + QPoint(20, 20)).normalized();
}

} // namespace pv::test
