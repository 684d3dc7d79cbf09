// Reading a typed position: a number is a row unless a C tags it as the
// column, at most two items count, and the same coordinate twice gives
// neither; placemarker keys by their masked modifier byte.

#include "controller/menus/placemarkers.h"

#include <gtest/gtest.h>

#include <string>

namespace controller {
namespace {

struct PositionCase {
    const char* text;
    int row;  // 0: absent
    int column;
};

TEST(ParsePosition, ItemRules) {
    const PositionCase cases[] = {
        {"r12 c40", 12, 40}, {"12r 40c", 12, 40}, {"12 40", 12, 0},  {"12 c40", 40, 12},
        {"c40", 0, 40},      {"40c", 0, 40},      {"12", 12, 0},     {"C7 r3", 3, 7},
        {"", 0, 0},          {"r", 0, 0},         {"r12 r13", 0, 0}, {"c1 c2", 0, 0},
        {"  -5", 5, 0},      {"265", 265, 0},     {"12 c40 r7", 40, 12},
        {"99999999999", 100000, 0},  // held at a bound, never overflowing
    };
    for (const PositionCase& c : cases) {
        const Position p = parse_position(reinterpret_cast<const uint8_t*>(c.text));
        EXPECT_EQ(p.row.value_or(0), c.row) << c.text;
        EXPECT_EQ(p.column.value_or(0), c.column) << c.text;
    }
}

TEST(Placemarkers, EntryByScanAndMaskedModifier) {
    struct Case {
        uint8_t modifier;
        uint8_t scan;
        int index;
    };
    const Case cases[] = {
        {0x00, 0x32, 0x32 * 5},      {0x80, 0x32, 0x32 * 5 + 1}, {0x04, 0x32, 0x32 * 5 + 2},
        {0x08, 0x32, 0x32 * 5 + 3},  {0x01, 0x32, 0x32 * 5 + 4}, {0x02, 0x32, 0x32 * 5 + 4},
        {0x48, 0x32, 0x32 * 5 + 3},  {0x40, 0x32, 0x32 * 5},     {0x0C, 0x32, 0x32 * 5},
        {0x00, 88, 88 * 5},          {0x00, 89, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placemarker_index(c.modifier, c.scan), c.index)
            << int{c.modifier} << " " << int{c.scan};
}

}  // namespace
}  // namespace controller
