#pragma once
#include "core/CommandCatalogue.h"

#include <functional>

class QWidget;

// Opens the screen of a command; parent is the main window.
using TCommandFactory = std::function<void(QWidget *parent)>;

// The registry of commands whose screens exist. A command without a factory
// stays visible (by rights) but disabled in the main window.
namespace commands {
void registerCommand(CommandId id, TCommandFactory factory);
void unregisterCommand(CommandId id);
bool isAvailable(CommandId id);
// Logout and quit belong to the main window itself and are always available.
bool isWindowCommand(CommandId id);
// Runs the factory; false when the command has none.
bool run(CommandId id, QWidget *parent);
// Commands of the catalogue (menus and shortcuts excluded) still without a screen.
QList<CommandId> unavailableCommands();
// Registers the screens built so far (CommandScreens.cpp); idempotent.
void registerStandardCommands();
} // namespace commands
