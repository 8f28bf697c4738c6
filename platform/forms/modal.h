#pragma once

#include "platform/forms/window_registry.h"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <type_traits>

namespace pv::forms {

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
