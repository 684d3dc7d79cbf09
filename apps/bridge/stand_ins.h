#pragma once
// What the PC shows for a character its code page does not have: the
// nearest it has (straight quotes for curly ones, a hyphen for dashes, the
// single-line box for the heavy and rounded ones), else a question mark.

#include <cstdint>

namespace apps::bridge {

constexpr uint8_t kUnknownCharacter = '?';

uint8_t stand_in(char32_t c);

}  // namespace apps::bridge
