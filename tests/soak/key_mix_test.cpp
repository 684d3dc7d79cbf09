/*
 * Draws long runs of actions from fixed seeds and judges them by their names and steps alone, with
 * no machine or controller behind them. Each run gets a fresh generator, so its outcome depends
 * only on seed, count and situation. The situation stays the same through a run, since nothing
 * here reacts to the keys. The thresholds are floors on counts, so a change to the mix's weights
 * can move a test across them.
 */
#include "tests/soak/key_mix.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "pc/scan_codes.h"

namespace soak {
namespace {

// Orders keys for the set and map below. All three fields count: the same scan code with and
// without the extended mark is two keys.
struct KeyOrder {
    bool operator()(pc::KeyCode a, pc::KeyCode b) const {
        return std::tie(a.scan, a.extended, a.pause) < std::tie(b.scan, b.extended, b.pause);
    }
};

std::vector<Action> actions(uint64_t seed, int count, Situation situation = {}) {
    KeyMix mix(seed);
    std::vector<Action> out;
    for (int i = 0; i < count; ++i) out.push_back(mix.next(situation));
    return out;
}

TEST(KeyMix, TheSameSeedGivesTheSameActionsAndAnotherSeedOthers) {
    std::vector<Action> first = actions(7, 500), again = actions(7, 500), other = actions(8, 500);
    std::vector<std::string> a, b, c;
    for (size_t i = 0; i < first.size(); ++i) {
        a.push_back(first[i].name);
        b.push_back(again[i].name);
        c.push_back(other[i].name);
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// Every key goes down and comes up, nothing is left held, and the mix has
// its holds, Alt taps, YARO-key chords and the menu key.
TEST(KeyMix, EveryKeyIsMadeAndBrokenAndEveryActionReleasesWhatItPressed) {
    std::set<pc::KeyCode, KeyOrder> made, broken;
    int holds = 0, alt_taps = 0, yaro_chords = 0, menu_keys = 0, typed_ahead = 0;
    for (const Action& action : actions(1, 20000)) {
        std::map<pc::KeyCode, int, KeyOrder> down;
        for (const Step& step : action.steps) {
            if (step.kind == Step::Kind::kPress) {
                made.insert(step.key);
                ++down[step.key];
            } else if (step.kind == Step::Kind::kRelease) {
                broken.insert(step.key);
                // Every press needs its own release: two presses and one release leave 1, which
                // fails below. The count stops at zero, so a release with no press before it in
                // the action passes.
                if (down[step.key] > 0) --down[step.key];
            } else {
                EXPECT_GT(step.ticks, 10) << action.name << ": a hold repeats only after ten ticks";
                ++holds;
            }
        }
        for (const auto& [key, count] : down) EXPECT_EQ(count, 0) << action.name << " leaves " << key_name(key) << " down";
        alt_taps += action.name == "tap Alt" || action.name == "tap Right Alt";
        // rfind from position 0 can match only at the start of the name, so this is a prefix test.
        yaro_chords += action.name.rfind("YARO+", 0) == 0;
        menu_keys += action.name == "Ctrl+/ (menu)";
        typed_ahead += !action.settle_after;
    }
    for (pc::KeyCode key : every_key()) {
        EXPECT_TRUE(made.count(key)) << key_name(key) << " never goes down";
        // Pause sends no break code on a PC keyboard, so only its press is required.
        EXPECT_TRUE(key.pause || broken.count(key)) << key_name(key) << " never comes up";
    }
    EXPECT_GT(holds, 100);
    EXPECT_GT(alt_taps, 100);
    EXPECT_GT(yaro_chords, 500);
    EXPECT_GT(menu_keys, 200);
    EXPECT_GT(typed_ahead, 2000);
}

TEST(KeyMix, AMenuOpenTooLongIsLeftWithEsc) {
    Situation long_in_menu{true, 1000, false, false};
    int escapes = 0;
    // The menu stays open at 1000 actions for every draw. An action counts when its name equals
    // that of one of the first five ways out.
    for (const Action& action : actions(3, 1000, long_in_menu))
        for (int way = 0; way < 5; ++way) escapes += action.name == leave_menu(way).name;
    EXPECT_GT(escapes, 250);
}

}  // namespace
}  // namespace soak
