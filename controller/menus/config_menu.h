#pragma once
// The Configuration menu of the main menu: Load and Save, each asking for
// a file name. Names with the extension YDF go to the dictionary file, all
// others to the configuration file, and both through the resident's own
// service interrupt, as the loader reaches them. Each returns what it
// leaves the menus to do.

#include "controller/menus/menu_outcome.h"

namespace controller {

struct MenusPart;

MenuOutcome config_menu(MenusPart& resident);
MenuOutcome config_load_dialog(MenusPart& resident);
MenuOutcome config_save_dialog(MenusPart& resident);

}  // namespace controller
