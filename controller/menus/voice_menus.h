#pragma once
// The voice menus: volume, rate and pitch of the three voice channels,
// keyboard and screen echo, interruptable speech, keyboard labels and key
// repeat. Each returns 0 to stay in its caller, non-zero to leave all menus.

namespace controller {

struct Resident;

int voice_menu(Resident& resident);
int global_echo_menu(Resident& resident);
int keyboard_echo_menu(Resident& resident);
int keyboard_echo_submenu(Resident& resident);
int screen_echo_menu(Resident& resident);
int speech_pad_menu(Resident& resident);

}  // namespace controller
