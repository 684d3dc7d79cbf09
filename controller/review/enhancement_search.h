#pragma once
// Searches of the screen inside one frame: for the next cell whose
// attribute byte differs from the first one's, and for the next cell of a
// colour or highlight. The search scope (frame, start, direction) is shared
// with the string search; a search ends by moving the YARO cursor to what
// it found and saying the word there, or with the failure beep.

#include <array>
#include <cstdint>

namespace controller {

struct ReviewPart;

// Where a search starts, and which way it goes.
inline constexpr uint8_t kStartCursor = 'C';
inline constexpr uint8_t kStartTop = 'T';
inline constexpr uint8_t kStartBottom = 'B';
inline constexpr uint8_t kForward = 'F';
inline constexpr uint8_t kBackward = 'B';

// Match modes of a colour search, and the highlight mode of a monochrome one.
inline constexpr uint8_t kMatchEither = 'E';
inline constexpr uint8_t kMatchForeground = 'F';
inline constexpr uint8_t kMatchBackground = 'B';
inline constexpr uint8_t kMatchHighlight = 0xFF;

// Highlight targets of the highlight mode.
inline constexpr uint8_t kHighlightReverse = 0x70;
inline constexpr uint8_t kHighlightNormal = 0x0F;
inline constexpr uint8_t kHighlightIntense = 0x08;
inline constexpr uint8_t kHighlightUnderlined = 0x07;
inline constexpr uint8_t kHighlightBlinking = 0x80;

// The search failure beep.
inline constexpr uint16_t kSearchFailHz = 87;
inline constexpr uint32_t kSearchFailTicks = 8;

// The last Find, for Repeat: target, match mode, start, direction, frame.
struct EnhancementSearch {
    uint8_t target = 0xFF;
    uint8_t mode = kMatchHighlight;
    uint8_t start = kStartCursor;
    uint8_t direction = kForward;
    uint8_t frame = 1;
};
static_assert(sizeof(EnhancementSearch) == 5);

struct SearchState {
    EnhancementSearch last_enhancement_search;
};

// One search's rectangle, start and direction.
struct SearchScope {
    uint8_t frame = 0;
    uint8_t start = kStartCursor;
    uint8_t direction = kForward;
    int step = 1;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int row = 0;           // the current row
    int start_column = 0;  // where the first row's scan starts
    int cursor_row = 0;    // the YARO cursor when the search began
    int cursor_column = 0;
    int columns = 80;
    uint32_t page_offset = 0;  // page x 4096
    bool usable = false;
    bool cursor_start = false;  // starts at the YARO cursor inside the frame
};

// The video data read anew and the scope filled from the frame table (the
// search menus have put the rows under their box back); a start at the
// cursor with the YARO cursor outside the frame makes the scope unusable,
// with the failure beep.
SearchScope search_begin(ReviewPart& resident, uint8_t frame, uint8_t start, uint8_t direction);

// The part of the attribute that the mode compares with the target.
bool attribute_matches(uint8_t mode, uint8_t attribute, uint8_t target);

void find_enhancement(ReviewPart& resident, uint8_t target, uint8_t mode, uint8_t start,
                      uint8_t direction, uint8_t frame);
void find_enhancement(ReviewPart& resident, const EnhancementSearch& search);
void find_different(ReviewPart& resident, uint8_t frame, uint8_t start, uint8_t direction);

// The YARO cursor made the active cursor, and the word at it said when
// something was found, read inside the frame in field mode.
void speak_search_result(ReviewPart& resident, const SearchScope& scope, bool found);

void search_failure_beep(ReviewPart& resident);

// A cell of the scope's page: its character byte, or with `attribute` its
// attribute byte.
uint8_t scope_cell(const ReviewPart& resident, const SearchScope& scope, int row, int column,
                   bool attribute);

// The YARO cursor stays the active cursor once the menus close.
void keep_yaro_active(ReviewPart& resident);

}  // namespace controller
