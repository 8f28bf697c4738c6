#pragma once

#include <QString>

#include <functional>

namespace pv {

// The main window opens the windows of later subsystems (imports, exports, backup, print form,
// ring series, repair and rebuild) through commands installed here by the program's main(), since
// those subsystems are built on top of this one. An entry without a command stays disabled.
// Entries are named by the menu entries' names ("ImporterResultater", "mnuGemBackup", ...).
using MenuCommand = std::function<void()>;

void setMenuCommand(const QString& entry, MenuCommand command);
MenuCommand menuCommand(const QString& entry);

// The command dispatcher (DoCommand) that the "Vis" entries call after setting Kommando.
void setCommandDispatcher(MenuCommand doCommand);
MenuCommand commandDispatcher();

} // namespace pv
