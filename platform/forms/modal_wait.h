#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace pv::forms {

// Whether a modal window (a message box, a question, a dialog) waits for its answer above `w`:
// one is up that `w` does not lie in.
bool modalWindowAbove(const QWidget* w);

// Runs `step` as a step of its own, after the waiting events, once no modal window stands above
// `context`: a step that a message's showing set going waits for the message's answer, so that
// nothing it does (a tab shown, a row read again, a message of its own) writes or asks beneath it;
// one a modal window set going for itself runs over it.
// A context that is no widget (the application) waits until no modal window is up at all.
// Dropped when `context` goes first.
void afterModalWindowsAbove(QObject* context, std::function<void()> step);

// As afterModalWindowsAbove(window, step), but kept by the application: a step that must not go
// with its window (a message of the file, not of the window). Once `window` went, it waits until
// no modal window is up at all.
void afterModalWindowsAboveKept(const QPointer<QWidget>& window, std::function<void()> step);

} // namespace pv::forms
