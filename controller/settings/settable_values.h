#pragma once
// A configuration file may hold values that no menu or command can set (a
// file from elsewhere, or a damaged one). Taken as they are, they would
// reach the synthesizer and the text rules unchecked: a pause of 255 blanks
// for every blank, a volume of 255. Loading therefore takes each number
// outside what can be set to the nearest value that can, and a letter-coded
// mode that is no choice of its menu to the mode the resident starts with.
// A voice value of 0 is the exception: it means "not sent", so the
// synthesizer keeps the value it has.
// Every value the menus and commands can set stays as it is, so a file they
// wrote loads byte for byte. Switches that are on for any value but 0 have
// nothing to take back.

namespace controller {

struct SettingsBlock;

// The general settings and reading options, each brought to a value that
// can be set.
void settings_make_settable(SettingsBlock& settings);

}  // namespace controller
