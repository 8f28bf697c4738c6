#pragma once

#include "tests/support/desktop_keys.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/event_wait.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace pv::test {

// Shows each question `ui` answers on the screen first, as the program shows its own: a modal
// window over the window the person works in, which takes the activation from it and, answered,
// gives it back. On a desktop the window under gets the activation back only through the window
// manager, a while later: what the program does with the focus meanwhile is what a person meets.
// The question is answered once it has the keyboard (one with no window of the program under it
// is clicked on when it does not get it by itself); one that never gets it fails the test.
// (The showing alone, for a test that looks at the program while a question is on the screen.)
inline std::function<void(const ScriptedInteraction::Call&)> onScreenQuestion()
{
    return [](const ScriptedInteraction::Call& call) {
        QWidget* under = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
        QDialog box(under);
        box.setObjectName(QStringLiteral("OnScreenQuestion"));
        box.setWindowTitle(call.title.isEmpty() ? QStringLiteral("Pelvarik") : call.title);
        auto* layout = new QVBoxLayout(&box);
        layout->addWidget(new QLabel(call.text, &box));
        QElapsedTimer clock;
        clock.start();
        const int waitMs = eventWaitMs();
        QTimer answer;
        // The keyboard as the X server has it: Qt names the box active from the first focus it
        // got, but the window manager may move the focus on before the box's key comes, and the
        // key is then lost.
        const auto keysComeHere = [&box] {
            const std::optional<QByteArray> focused = detail::xdotoolOutput({QStringLiteral("getwindowfocus")});
            return focused && WId(focused->trimmed().toULongLong()) == box.winId();
        };
        detail::PressOf escape(Qt::Key_Escape);
        QElapsedTimer pressed;
        QElapsedTimer looked;
        QElapsedTimer clicked;
        QElapsedTimer activeSince;
        bool keysElsewhere = false; // as the X server had it when last looked at
        QObject::connect(&answer, &QTimer::timeout, &box, [&] {
            if (!under && (!box.isActiveWindow() || keysElsewhere) && box.isVisible() && clock.elapsed() > 2000
                && (!clicked.isValid() || clicked.elapsed() > 1000)) {
                // With no window of the program under it (the start's message), the window manager
                // may leave the keyboard where it was, weighing the last action against the new
                // window's time: a person clicks on the box's title, and again while the box stays
                // without the keyboard (a loaded machine may have mapped it late, under the click).
                clicked.start();
                const QRect frame = box.frameGeometry();
                (void)clickOnDesktop(QPoint(frame.center().x(), (frame.top() + box.geometry().top()) / 2));
            } else if (box.isActiveWindow() && !escape.came && (!pressed.isValid() || pressed.elapsed() > 1000)
                       && (!looked.isValid() || looked.elapsed() > 100)) {
                // Answered by a key from the X server, as a person's is, once the box has the
                // keyboard there; pressed again when the box stands a while later and the key
                // never came (the focus had gone on as it was pressed). The box closes on a key
                // only in a later turn, so the keyboard is still with it here: no key strays on.
                looked.start();
                if (!activeSince.isValid())
                    activeSince.start();
                keysElsewhere = !keysComeHere();
                // Where the X server names another window a second on (a window of the program it
                // routes the keys from to the box), the key is pressed all the same.
                if (keysElsewhere && activeSince.elapsed() < 1000)
                    return;
                pressed.start();
                if (!pressOnDesktop(QStringLiteral("Escape")))
                    box.reject();
            } else if (clock.elapsed() > waitMs) {
                noteWait(false);
                ADD_FAILURE() << "the question \"" << call.text.toStdString()
                              << (pressed.isValid() ? "\" had the keyboard, but Escape never came to it" : "\" never took the keyboard");
                box.reject();
            }
        });
        answer.start(1);
        box.exec();
    };
}

// The same for every question of `ui`.
inline void showQuestionsOnScreen(ScriptedInteraction& ui)
{
    ui.setShowOnScreen(onScreenQuestion());
}

} // namespace pv::test
