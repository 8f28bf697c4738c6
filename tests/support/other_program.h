#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QProcess>

namespace pv::test {

// Another program on the test's desktop: a window of an X client of its own (pel_other_window),
// which a person clicks to work in it for a while, so that the program under test loses the
// keyboard to a window that is none of its own. It ends with the test.
class OtherProgram {
public:
    // Starts it with its window's top-left corner at `corner` on the screen and waits until the
    // window is shown, at most `waitMs` (the test's wait by default); a window that never comes
    // fails the test.
    explicit OtherProgram(QPoint corner, int waitMs = -1);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // A click on its window through the X server, as a person's; true once it has the keyboard
    // and no window of the program under test has it.
    [[nodiscard]] bool takeKeyboard();

    // What came of a click that takes the keyboard, for a caller that tells it in its own words
    // (the random pass, with the events that led to it).
    enum class Keyboard { Taken, NotSent, NeverCame, KeptByProgram };
    // Clicks as takeKeyboard does, failing no test: each of its two waits ends on its event or
    // after `waitMs`, and a program that takes the keyboard back ends it at once (this window says
    // it lost the keyboard again).
    [[nodiscard]] Keyboard tryToTakeKeyboard(int waitMs);
    // Its window on the screen, its frame included as far as known, for clicks that must miss it.
    QRect area() const;
    // Where a click takes the keyboard for it: the middle of its text box, on the screen.
    QPoint clickPoint() const { return box_; }
    // Whether it has the keyboard, as it last told.
    bool hasKeyboard() const { return active(); }

private:
    // Whether its window has the keyboard, as it last told.
    bool active() const;

    QProcess process_;
    QByteArray output_;
    QList<QByteArray> lines_;
    QPoint box_; // its text box's middle on the screen
    QPoint corner_;
};

} // namespace pv::test
