#pragma once

#include <QString>

namespace pv {

// What a record list's buttons and grid do: name the list the active list, set the command and
// run the dispatcher, showing its error under "Fejl". "Delete" holds the busy pointer over the
// whole command.
void issueListCommand(const QString& listName, const QString& kommando);

} // namespace pv
