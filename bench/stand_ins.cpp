// What the bridge pays for a program's characters that the PC's code page
// lacks: the first time a character is met (ICU transliterates it, and a
// bridge's first such character also loads ICU's rules), and every time
// after (a look-up of the form kept).

#include "apps/bridge/stand_ins.h"

#include <benchmark/benchmark.h>

namespace {

constexpr char32_t kFirstHan = U'\u4E00';
constexpr int kHanCharacters = 20992;  // U+4E00 to U+9FFF
constexpr char32_t kFirstCyrillic = U'\u0410';
constexpr int kCyrillicLetters = 64;

// The process's first character outside the code page: ICU loads its
// rules, once a process. Measured once, before anything else loads them.
void BM_FirstCharacterOfTheProcess(benchmark::State& state) {
    for (auto _ : state) {
        apps::bridge::StandIns stand_ins;
        benchmark::DoNotOptimize(stand_ins.pc_form(U'\u0416'));
    }
}
BENCHMARK(BM_FirstCharacterOfTheProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

// A later bridge's first such character: its own transliterators, made
// from the rules ICU keeps.
void BM_FirstCharacterOfABridge(benchmark::State& state) {
    for (auto _ : state) {
        apps::bridge::StandIns stand_ins;
        benchmark::DoNotOptimize(stand_ins.pc_form(U'\u0416'));
    }
}
BENCHMARK(BM_FirstCharacterOfABridge)->Unit(benchmark::kMillisecond);

// Characters met for the first time, ICU loaded: a screen of distinct
// Chinese characters costs this for each.
void BM_NewCharacter(benchmark::State& state) {
    apps::bridge::StandIns stand_ins;
    stand_ins.pc_form(U'\u0416');
    char32_t next = kFirstHan;
    for (auto _ : state) benchmark::DoNotOptimize(stand_ins.pc_form(next++));
}
BENCHMARK(BM_NewCharacter)->Iterations(kHanCharacters)->Unit(benchmark::kMicrosecond);

// A character met before: what a redrawn screen of Cyrillic costs a cell.
void BM_KnownCharacter(benchmark::State& state) {
    apps::bridge::StandIns stand_ins;
    for (int i = 0; i < kCyrillicLetters; ++i) stand_ins.pc_form(kFirstCyrillic + i);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(stand_ins.pc_form(kFirstCyrillic + (i++ % kCyrillicLetters)));
}
BENCHMARK(BM_KnownCharacter);

}  // namespace
