#pragma once
// The Configuration menu of the main menu: Load and Save, each asking for
// a file name. Names with the extension YDF go to the dictionary file, all
// others to the configuration file, and both through the resident's own
// service interrupt, as the loader reaches them. Each returns 0 to stay in
// its caller and non-zero to leave all menus.

namespace controller {

struct MenusPart;

int config_menu(MenusPart& resident);
int config_load_dialog(MenusPart& resident);
int config_save_dialog(MenusPart& resident);

}  // namespace controller
