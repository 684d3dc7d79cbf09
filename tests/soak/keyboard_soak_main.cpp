// keyboard_soak [--events N] [--seed S] [--trace-from E]: the keyboard soak
// (see keyboard_soak.h); --trace-from writes every action from event E on. Prints one summary line; exits 0 when nothing failed,
// 1 when something did, 2 on a bad command line.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string_view>

#include "tests/soak/keyboard_soak.h"

namespace {

// Accepts only plain decimal digits that fill the whole text and fit 64 bits: an empty text, "-1"
// and "12x" all fail. With "12x" the value has already become 12 when false comes back, so a
// caller must not use it after a failure.
bool parse_number(std::string_view text, uint64_t& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Hands back the exit code, so that main can complain and leave in one statement.
int usage() {
    std::cerr << "usage: keyboard_soak [--events N] [--seed S] [--trace-from EVENT]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    soak::SoakOptions options;
    // The struct's own default is 0 events, which would end the run without any random typing.
    options.events = 1000000;
    options.seed = 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // Every option takes a value, so whatever stands last without one is an error. This also
        // keeps the argv[++i] below in range.
        if (i + 1 >= argc) return usage();
        uint64_t* value = argument == "--events" ? &options.events
                          : argument == "--seed"       ? &options.seed
                          : argument == "--trace-from" ? &options.trace_from
                                                       : nullptr;
        // The null test must come first: it guards the dereference. The ++i consumes the value, so
        // the loop goes on at the next option name; an option given twice keeps its last value.
        if (value == nullptr || !parse_number(argv[++i], *value)) return usage();
    }
    auto started = std::chrono::steady_clock::now();
    soak::SoakResult result = soak::run_keyboard_soak(options, std::cerr);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The casts match %llu on platforms where uint64_t is unsigned long.
    std::printf("keyboard soak: %llu events, seed %llu, failures: %d\n",
                static_cast<unsigned long long>(result.events),
                static_cast<unsigned long long>(options.seed), result.failures);
    std::printf("  %llu actions, %llu keys reached EDIT, %llu menus opened, %llu EDIT runs, "
                "%llu key waits checked, %.0f s virtual, %.1f s real\n",
                static_cast<unsigned long long>(result.actions),
                static_cast<unsigned long long>(result.keys_delivered),
                static_cast<unsigned long long>(result.menus_opened),
                static_cast<unsigned long long>(result.edit_runs),
                static_cast<unsigned long long>(result.key_waits_checked), result.virtual_seconds,
                seconds);
    return result.failures == 0 ? 0 : 1;
}
