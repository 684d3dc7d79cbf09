#include "controller/review/string_search.h"

#include "controller/review/review_part.h"
#include "controller/review/enhancement_search.h"
#include "controller/review/reading.h"
#include "controller/review/screen_model.h"
#include "controller/text/char_class.h"

namespace controller {

namespace {

struct Match {
    bool found = false;
    int row = 0;
    int column = 0;  // the match's first column
};

// One row of the scope from `first` in the search direction. A partial
// match goes on from the cell where it failed, tested against the string's
// first (last) character again.
Match scan_row(const ReviewPart& resident, const SearchScope& scope, std::string_view text, int row,
               int first) {
    const int n = static_cast<int>(text.size());
    // The case of a to z only is ignored: the code page's accented letters
    // are compared as they are.
    auto cell = [&](int column) {
        return to_upper_ascii(scope_cell(resident, scope, row, column, false));
    };
    auto wanted = [&](int index) { return to_upper_ascii(static_cast<uint8_t>(text[index])); };
    auto inside = [&](int column) { return column >= scope.left && column <= scope.right; };

    int column = first;
    while (inside(column)) {
        // The k-th character compared: from the string's start going forward,
        // from its end going backward.
        auto index = [&](int k) { return scope.step > 0 ? k : n - 1 - k; };
        if (cell(column) != wanted(index(0))) {
            column += scope.step;
            continue;
        }
        int k = 1;
        while (k < n && inside(column + k * scope.step) &&
               cell(column + k * scope.step) == wanted(index(k)))
            ++k;
        if (k == n) return {true, row, scope.step > 0 ? column : column - (n - 1)};
        column += k * scope.step;
    }
    return {};
}

}  // namespace

void string_search(ReviewPart& resident, std::string_view text, uint8_t start, uint8_t direction,
                   uint8_t frame) {
    SearchScope scope = search_begin(resident, frame, start, direction);
    Match match;
    if (scope.usable) {
        const int height = scope.bottom - scope.top + 1;
        int row = scope.row;
        for (int rows = 0; !text.empty() && rows < height && row >= scope.top &&
                           row <= scope.bottom && !match.found;
             ++rows, row += scope.step) {
            int first = scope.step > 0 ? scope.left : scope.right;
            if (start == kStartCursor && rows == 0) first = scope.start_column;
            match = scan_row(resident, scope, text, row, first);
        }
        if (match.found) {
            set_yaro_position(resident, match.row, match.column + 1);
            resident.reading.prior_wrap = 0;
            resident.reading.next_wrap = 0;
        } else {
            search_failure_beep(resident);
        }
    }

    resident.menu_session.result_spoken = 1;
    clear_spelling(resident.text);
    keep_yaro_active(resident);
    if (match.found) say_word(resident);
}

}  // namespace controller
