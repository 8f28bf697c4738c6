#pragma once

#include "platform/forms/window_registry.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <type_traits>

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

// The modal sequence of the pickers and the print box. Such a dialog registers itself as loaded
// when it is made (loadForm) and ends in one of two ways: OK hides it with its answer, leaving it
// loaded; Cancel, Esc and the close box unload it. So: show it modally, check that it was not
// unloaded, read the answer, unload it.

// Shows `dialog` modally; when it is still loaded afterwards, unloads it and returns true.
bool ShowModal(QDialog* dialog);

// Shows `dialog` modally; when it is still loaded afterwards, returns read(*dialog) and then
// unloads it. Nothing, and `read` is not called, when the dialog unloaded itself.
template <class Dialog, class Read>
auto ShowModalAndRead(Dialog* dialog, Read read) -> std::optional<std::invoke_result_t<Read&, Dialog&>>
{
    QPointer<Dialog> alive(dialog);
    dialog->exec();
    if (!alive || !loadedForms().contains(dialog))
        return std::nullopt;
    std::optional<std::invoke_result_t<Read&, Dialog&>> answer = read(*dialog);
    unloadForm(dialog);
    return answer;
}

} // namespace pv::forms
