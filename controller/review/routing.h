#pragma once
// Routing moves the application's own cursor to a cell by typing for it:
// one cursor key at a time at the head of the BIOS buffer, a look at the
// CRT controller after the application has read it, and the next key, until
// the cursor is there, stops coming closer, or the screen scrolls instead.
// Each keyboard request of the application carries one step. Also the
// commands that choose the active cursor and move one cursor to the other.

#include <cstdint>

namespace controller {

struct ReviewPart;

// How a route chooses its keys.
enum RouteKind : uint8_t {
    kRouteRow = 0,       // Left or Right by the linear distance
    kRouteGrid = 1,      // Up or Down to the target row, then as row
    kRouteVertical = 2,  // Up or Down; the column reached is accepted
    kRouteLinear = 3,    // Left or Right by the linear distance across rows, then as row
};

// route_style values.
inline constexpr uint8_t kRouteSingles = 1;   // the reading commands route
inline constexpr uint8_t kRouteControls = 2;  // they send the application one key

inline constexpr uint16_t kNoDistance = 0x1FFF;
inline constexpr uint8_t kVerticalPace = 3;
inline constexpr uint8_t kHorizontalPace = 0;
inline constexpr uint8_t kAudiblePace = 5;

struct RouteState {
    uint8_t route_active = 0;
    uint8_t route_kind = kRouteRow;
    // Signed: the line above the top row is a target too (the application
    // scrolls instead of moving there).
    int16_t route_target_row = 0;
    int16_t route_target_column = 0;
    int16_t route_target_position = 0;  // row * 80 + column
    uint16_t route_best_distance = kNoDistance;
    uint8_t route_polls = 0;  // key-status requests since the last key
    uint8_t route_vertical_pace = kVerticalPace;
    uint8_t route_horizontal_pace = kHorizontalPace;
    uint8_t route_audible = 0;
    uint16_t route_signature = 0;
    uint32_t last_route_step = 0;  // when the last step put a key, in ticks
};

// Starts (or replaces) a route; the keyboard hook makes its first step at
// once. An audible route clicks at every key and beeps at its end.
void route_start(ReviewPart& resident, uint8_t kind, int row, int column, bool audible = false);

bool route_in_progress(const ReviewPart& resident);
// One step, for the INT 16h function the application asked for (AH); none
// while no route is in progress. True when the keyboard hook is to start its
// pass again.
bool route_step(ReviewPart& resident, uint8_t request);

// The sum of the characters of rows 3, 12, 15, 16 and 19 of page 0: how a
// quiet vertical route sees that the application scrolled.
uint16_t screen_signature(ReviewPart& resident);

// Command handlers, by command number.
void switch_cursor(ReviewPart& resident);     // 0x02
void pc_cursor(ReviewPart& resident);         // 0x28
void yaro_cursor(ReviewPart& resident);       // 0x29
void route_yaro_to_pc(ReviewPart& resident);  // 0x05
void route_pc_to_yaro(ReviewPart& resident);  // 0x06
void change_route(ReviewPart& resident);      // 0x19

}  // namespace controller
