// The Frames menu's dialogs driven by keys in the BIOS buffer (each typed
// key is echoed as it is read): what
// activation, silencing and revision leave in the table and the map, and
// how each dialog answers a letter, a bad number and Alt-X.

#include "controller/menus/frames_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/core/resident.h"
#include "controller/review/frames.h"
#include "tests/controller/menus/menus_test_support.h"

namespace controller {
namespace {

using namespace controller::testing;

class FramesMenu : public ::testing::Test {
protected:
    void SetUp() override {
        pc.clear_screen();
        frames_reset(pc.resident);
    }
    // Writing through this reference changes the table alone. The screen map follows when
    // frames_rebuild runs, so a test that looks at cells calls it after filling records. The frame
    // number is the index and is not range-checked here.
    FrameRecord& record(int frame) {
        return pc.resident.settings.frame_table[static_cast<size_t>(frame)];
    }
    // The menu with these keys; Esc at the end goes back out of it.
    int menu(const std::string& keys, std::initializer_list<pc::KeyWord> then = {kEscKey}) {
        pc.type(keys);
        // All the keys are in the buffer before the menu starts. Pass an empty list when the last
        // dialog leaves all menus, because an Esc that nothing reads would fail the check for
        // leftover keys.
        pc.keys(then);
        const int result = static_cast<int>(frames_menu(pc.resident));
        EXPECT_FALSE(pc::peek_key(pc.machine.memory).has_value()) << "keys left over";
        return result;
    }
    // The order is top, bottom, left, right. FrameRecord's initialisers run number, top, left,
    // bottom, right, flags, so the two lists cannot be compared position by position.
    std::vector<int> window() const {
        const ScreenModel& s = pc.resident.screen;
        return {s.window_top, s.window_bottom, s.window_left, s.window_right};
    }

    MenuPc pc;
};

// Frame 3 starts both silent and active, so its record has one mark that must go and one that must
// stay. Frame 5's rows 10 to 12 then become the window.
TEST_F(FramesMenu, ActivatingClearsOnlyThePreviousActiveMarkAndLeavesAllMenus) {
    record(3) = FrameRecord{3, 2, 0, 5, 79, kFrameSilent | kFrameActive};
    record(5) = FrameRecord{5, 10, 0, 12, 79, 0};
    pc.resident.frames.active_frame = 3;
    frames_rebuild(pc.resident);
    EXPECT_NE(menu("A5\r", {}), 0);
    EXPECT_EQ(pc.resident.frames.active_frame, 5);
    EXPECT_EQ(record(3).flags, kFrameSilent) << "still silent, no longer active";
    EXPECT_EQ(record(5).flags, kFrameActive);
    EXPECT_EQ(window(), (std::vector<int>{10, 12, 0, 79}));
    EXPECT_EQ(pc.resident.frames.last_frame_number, 5);
}

// One Esc is enough here. Activation leaves all menus even when it is cancelled, while the S, Q
// and R dialogs go back to the Frames menu and need a second Esc.
TEST_F(FramesMenu, EscInTheActivateDialogStillLeavesAllMenusAndChangesNothing) {
    EXPECT_NE(menu("A", {kEscKey}), 0);
    EXPECT_EQ(pc.resident.frames.active_frame, 0);
    EXPECT_EQ(record(0).flags, 0);
}

// Frame 7 has marker 0, yet silencing paints its whole-screen rectangle into the map, over frame 2
// as well: cell 5,5 lies in frame 2's rows 4 to 9 and columns 0 to 39. A rebuild passes over
// records with marker 0, so the silence then goes from the map.
TEST_F(FramesMenu, SilencingANeverRevisedFrameSilencesTheWholeScreenUntilTheMapIsRebuilt) {
    record(2) = FrameRecord{2, 4, 0, 9, 39, 0};
    frames_rebuild(pc.resident);
    EXPECT_EQ(menu("Q7\r"), 0);
    EXPECT_EQ(record(7).flags, kFrameSilent);
    EXPECT_EQ(record(7).marker, 0) << "silencing does not define it";
    for (auto [row, column] : {std::pair{0, 0}, std::pair{5, 5}, std::pair{24, 79}}) {
        EXPECT_TRUE(frame_cell_silent(pc.resident, row, column)) << row << "," << column;
        EXPECT_EQ(frame_at(pc.resident, row, column), 7);
    }
    EXPECT_EQ(pc.resident.frames.last_frame_number, 7);
    frames_rebuild(pc.resident);
    EXPECT_FALSE(frame_cell_silent(pc.resident, 0, 0)) << "an undefined frame is not painted";
}

TEST_F(FramesMenu, ALetterThatFindsFrameZeroIsOutOfRangeForSilencing) {
    // The application's cursor was on a cell of frame 0 when the menu
    // opened: P names frame 0, which cannot be silenced.
    pc.resident.menu_session.pc_row = 20;
    pc.resident.menu_session.pc_col = 0;
    record(4) = FrameRecord{4, 0, 0, 3, 79, 0};
    frames_rebuild(pc.resident);
    // Row 20 is outside frame 4's rows 0 to 3, so p yields 0. Enter on it beeps and the field
    // stays open, which is why the same dialog takes the 4 that follows.
    EXPECT_EQ(menu("Qp\r4\r"), 0);
    EXPECT_EQ(pc.menu_beeps(), 1) << "the range message's beep";
    EXPECT_EQ(record(0).flags, 0);
    EXPECT_EQ(record(4).flags, kFrameSilent);
}

// The first menu call types 14 keys, and the closing Esc makes 15, which is as many as the
// standard BIOS keyboard buffer holds.
TEST_F(FramesMenu, ARevisionDefinesTheFrameClearsItsFlagsAndRepaintsTheMapButNotTheWindow) {
    record(2) = FrameRecord{2, 0, 0, 24, 79, kFrameSilent | kFrameActive};
    pc.resident.frames.active_frame = 2;
    record(6) = FrameRecord{0, 0, 0, 24, 79, kFrameSilent};  // never revised
    frames_rebuild(pc.resident);
    // Frame 6: rows 3 to 4, columns 11 to 12, each value typed and entered.
    EXPECT_EQ(menu("R6\r3\r4\r11\r12\r\r"), 0);
    // Rows and columns are typed from 1 and stored from 0, so 3, 4, 11 and 12 become 2, 3, 10 and
    // 11. The extra Enter after the fourth value accepts the form.
    EXPECT_EQ((std::vector<int>{record(6).marker, record(6).top, record(6).bottom, record(6).left,
                                record(6).right, record(6).flags}),
              (std::vector<int>{6, 2, 3, 10, 11, 0}));
    EXPECT_EQ(frame_at(pc.resident, 2, 10), 6);
    EXPECT_FALSE(frame_cell_silent(pc.resident, 2, 10));
    // Column 9 is just left of frame 6, so the cell still belongs to frame 2, which covers the
    // whole screen.
    EXPECT_EQ(frame_at(pc.resident, 2, 9), 2);
    EXPECT_TRUE(frame_cell_silent(pc.resident, 2, 9)) << "frame 2 is painted with its own flags";
    EXPECT_EQ(window(), (std::vector<int>{0, 24, 0, 79}));
    EXPECT_EQ(pc.resident.frames.last_frame_number, 6);

    // Revising frame 2 takes off its silent and active marks.
    EXPECT_EQ(menu("R2\r\r\r\r\r\r"), 0);
    // Four Enters pass the values with nothing typed and the fifth accepts the form, so the flags
    // go even when no edge is retyped.
    EXPECT_EQ(record(2).flags, 0);
    EXPECT_FALSE(frame_cell_silent(pc.resident, 0, 0));
}

TEST_F(FramesMenu, ACancelledOrLeftFormLeavesTheRecordAsItWas) {
    // Four different edges make a swapped field visible, and marker 0 shows that leaving the form
    // does not define the frame.
    const FrameRecord kept{0, 5, 6, 7, 8, kFrameSilent};
    struct Case {
        const char* name;
        std::vector<pc::KeyWord> keys;
        int result;
    };
    // Esc and Up step back to the Frames menu and so need a further Esc, while Alt-X needs none.
    // In the last case the first Esc comes where one more Enter would have accepted the values.
    for (const Case& c : {Case{"Esc", {kEscKey, kEscKey}, 0}, Case{"Up", {kUpKey, kEscKey}, 0},
                          Case{"AltX", {kAltXKey}, 1}, Case{"EscAfterTheValues",
                          {kEnterKey, kEnterKey, kEnterKey, kEnterKey, kEscKey, kEscKey}, 0}}) {
        record(9) = kept;
        pc.type("R9\r");
        pc.type("12");  // a typed value, then thrown away
        for (pc::KeyWord key : c.keys) pc.keys({key});
        EXPECT_EQ(static_cast<int>(frames_menu(pc.resident)), c.result) << c.name;
        const FrameRecord& r = record(9);
        EXPECT_EQ((std::vector<int>{r.marker, r.top, r.left, r.bottom, r.right, r.flags}),
                  (std::vector<int>{0, 5, 6, 7, 8, kFrameSilent}))
            << c.name;
    }
}

TEST_F(FramesMenu, AltXInTheFrameNumberFieldOfEveryDialogLeavesAllMenus) {
    for (char letter : {'S', 'A', 'Q', 'R'}) {
        pc.type(std::string(1, letter));
        pc.keys({kAltXKey});
        EXPECT_NE(static_cast<int>(frames_menu(pc.resident)), 0) << letter;
        EXPECT_EQ(pc.resident.menu_session.result_spoken, 0) << letter;
    }
}

TEST_F(FramesMenu, EscInTheSpeakSilenceAndReviseDialogsGoesBackToTheFramesMenu) {
    // Esc in the dialog, then Esc in the Frames menu: two Escs, back to
    // the main menu (0).
    for (char letter : {'S', 'Q', 'R'}) {
        pc.type(std::string(1, letter));
        pc.keys({kEscKey, kEscKey});
        EXPECT_EQ(static_cast<int>(frames_menu(pc.resident)), 0) << letter;
        EXPECT_FALSE(pc::peek_key(pc.machine.memory).has_value()) << letter;
    }
}

TEST_F(FramesMenu, SpeakingByALetterKeepsTheOfferedNumberWhenTheFrameIsZero) {
    record(3) = FrameRecord{3, 10, 0, 10, 79, 0};
    frames_rebuild(pc.resident);
    pc.write(10, 0, "in three");
    pc.resident.frames.last_frame_number = 8;
    pc.resident.menu_session.pc_row = 0;  // frame 0
    pc.forget();
    // Row 0 is outside frame 3, so p stands for frame 0. Speaking accepts it, unlike silencing,
    // but 0 does not replace the remembered 8.
    EXPECT_NE(menu("Sp\r", {}), 0);
    EXPECT_EQ(pc.resident.frames.last_frame_number, 8);
    EXPECT_EQ(pc.resident.menu_session.result_spoken, 1);

    pc.resident.menu_session.pc_row = 10;  // frame 3
    // Called for its side effect: it takes away what was said so far, so the list compared below
    // begins with this menu's echo of S.
    pc.spoken();
    EXPECT_NE(menu("SP\r", {}), 0);
    EXPECT_EQ(pc.spoken(), (std::vector<std::string>{"S", "P", "in three "}));
    EXPECT_EQ(pc.resident.frames.last_frame_number, 3);
}

TEST_F(FramesMenu, SpeakReadsTheScreenUnderTheBoxNotTheBox) {
    pc.write(1, 0, "under the box");
    record(1) = FrameRecord{1, 1, 0, 1, 79, 0};
    frames_rebuild(pc.resident);
    pc.forget();
    // Row 1 is covered by the menu box, so the saved rows must be put back before the frame is
    // read. Otherwise the box's own text would be spoken.
    EXPECT_NE(menu("S1\r", {}), 0);
    EXPECT_EQ(pc.spoken(), (std::vector<std::string>{"S", "1", "under the box "}));
    EXPECT_EQ(pc.row(1, 0, 13), "under the box") << "the rows are back";
    EXPECT_EQ(pc.resident.menus.box_drawn, 0);
}

}  // namespace
}  // namespace controller
