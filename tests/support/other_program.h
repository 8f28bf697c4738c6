#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QProcess>

namespace pv::test {

// Another program on the test's desktop: a window of an X client of its own (pel_other_window),
// which a person clicks to work in it for a while, so that the program under test loses the
// keyboard to a window that is none of its own. It ends with the test.
class OtherProgram {
public:
    // Starts it with its window's top-left corner at `corner` on the screen and waits until the
    // window is shown; a window that never comes fails the test.
    explicit OtherProgram(QPoint corner);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // A click on its window through the X server, as a person's; true once it has the keyboard
    // and no window of the program under test has it.
    [[nodiscard]] bool takeKeyboard();

private:
    // Whether its window has the keyboard, as it last told.
    bool active() const;

    QProcess process_;
    QByteArray output_;
    QList<QByteArray> lines_;
    QPoint box_; // its text box's middle on the screen
};

} // namespace pv::test
