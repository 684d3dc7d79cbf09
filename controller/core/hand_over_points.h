#pragma once
// The hand-over points of the lower parts, filled in: what the review,
// keyboard, settings and menus floors reach above them
// (review/menu_hand_over.h, keyboard/keyboard_hand_over.h,
// settings/settings_part.h, menus/menus_part.h). Every Resident sets them
// when it is made.

namespace controller {

struct Resident;

void set_hand_over_points(Resident& resident);

}  // namespace controller
