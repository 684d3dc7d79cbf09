#pragma once
// A PC key, as INT 16h's enhanced read gives it, typed into the host
// program's terminal: characters as UTF-8, the extended keys (cursor and
// editing keys, function keys, Alt and Ctrl combinations) as the sequences
// the terminal sends for them in its current modes.

#include "apps/bridge/terminal_screen.h"
#include "pc/bios_keyboard.h"

namespace apps::bridge {

// False when the key has no meaning on a terminal (keypad 5 without
// NumLock, say) and nothing was typed.
bool type_key(TerminalScreen& terminal, pc::KeyWord key);

}  // namespace apps::bridge
