/*
 * Keeps the installed commands in one table keyed by entry name, with the dispatcher beside it,
 * for the life of the program.
 */
#include "core/menu_commands.h"

#include <QHash>

namespace pv {

namespace {
QHash<QString, MenuCommand>& commands()
{
    static QHash<QString, MenuCommand> table;
    return table;
}

MenuCommand& dispatcher()
{
    static MenuCommand doCommand;
    return doCommand;
}
} // namespace

void setMenuCommand(const QString& entry, MenuCommand command)
{
    if (command)
        commands().insert(entry, std::move(command));
    else
        commands().remove(entry);
}

MenuCommand menuCommand(const QString& entry)
{
    // An unknown entry gives an empty function, which must be tested before it is called.
    return commands().value(entry);
}

void setCommandDispatcher(MenuCommand doCommand)
{
    dispatcher() = std::move(doCommand);
}

MenuCommand commandDispatcher()
{
    return dispatcher();
}

} // namespace pv
