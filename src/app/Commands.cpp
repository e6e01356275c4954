/*
 * Keeps one process-wide table from command id to the factory that opens its screen. Registering,
 * running and the availability checks all read or change that table, and unavailableCommands
 * compares the catalogue against it. Logout and quit count as available without any entry.
 */
#include "app/Commands.h"

#include <QHash>

namespace {

// A function-local static, so the table exists on first use, whichever function calls first.
QHash<int, TCommandFactory> &registry()
{
    static QHash<int, TCommandFactory> r;
    return r;
}

} // namespace

namespace commands {

void registerCommand(CommandId id, TCommandFactory factory)
{
    // An empty factory removes the id, so a command is never registered without something to run.
    if (factory)
        registry().insert(int(id), std::move(factory));
    else
        registry().remove(int(id));
}

void unregisterCommand(CommandId id) { registry().remove(int(id)); }

bool isWindowCommand(CommandId id)
{
    return id == CommandId::FichierDeconnexion || id == CommandId::FichierQuitter;
}

bool isAvailable(CommandId id) { return isWindowCommand(id) || registry().contains(int(id)); }

bool run(CommandId id, QWidget *parent)
{
    const auto it = registry().constFind(int(id));
    if (it == registry().constEnd())
        return false;
    // A copy: the factory may re-register commands while it runs.
    const TCommandFactory f = *it;
    f(parent);
    return true;
}

QList<CommandId> unavailableCommands()
{
    QList<CommandId> out;
    for (const TCommandInfo &c : commandCatalogue())
        if (!c.isMenu && c.parent != CommandId::None && !isAvailable(c.id) && !isWindowCommand(c.id))
            out.append(c.id);
    return out;
}

} // namespace commands
