#pragma once
// The command table: the handler run for a command token. What each command
// says is in commands/command_names.h.

#include <cstdint>

#include "controller/commands/command_names.h"
#include "controller/commands/command_numbers.h"

namespace controller {
struct KeyboardPart;
}

namespace controller {

using CommandHandler = void (*)(KeyboardPart&);

// The handler for a command number, or nullptr when the entry is empty.
// Numbers above 87 never come from the key map; they read as empty.
CommandHandler command_handler(uint8_t number);
// The handler as this resident has it: the table's, and the spoken-menus
// toggle in its otherwise empty entry where the option was offered.
CommandHandler command_handler(const KeyboardPart& resident, uint8_t number);

// Runs the handler of a command token and returns true, or returns false
// without doing anything when the entry is empty.
//
// An empty entry is not an error the dispatcher reports: the keyboard service
// hook hands the token unchanged to the application when a read call meets
// it (the key map never produces one, so only a program that stuffs (0xFF, n)
// into the buffer sees it back), and sounds 254 Hz for 2 ticks when a status
// call meets it, then reads it away.
bool command_run(KeyboardPart& resident, uint8_t number);

}  // namespace controller
