/*
 * Passes a list name and command to the dispatcher through the shared session, since DoCommand
 * takes no arguments.
 */
#include "core/ui/list_command.h"

#include "core/DoCommand.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/busy.h"
#include "platform/value/errors.h"

#include <optional>

namespace pv {

void issueListCommand(const QString& listName, const QString& kommando)
{
    Session& s = session();
    s.AktivListe = listName;
    // Declared outside the try, so for Delete it also spans showError.
    std::optional<shell::BusySection> busy;
    if (kommando == commands::dispatch::Delete)
        busy.emplace();
    try {
        s.Kommando = kommando;
        DoCommand();
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

} // namespace pv
