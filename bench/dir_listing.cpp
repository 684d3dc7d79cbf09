// DIR of a large directory: the shell's DIR of 2,000 files (half with
// lower-case host names), redirected to a file, from boot to the shell's
// end. Each find-next takes the next entry of the listing read at find
// first, so the time grows with the number of files, not with its square.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dos/dos.h"
#include "host/scenario/temporary_drive.h"
#include "pc/machine.h"

namespace {

void BM_DirOfALargeDirectory(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    host::TemporaryDrive drive;
    for (int i = 0; i < files; ++i) {
        // Every other name in lower case.
        std::string name(1, i % 2 ? 'f' : 'F');
        name += std::to_string(i);
        name += i % 2 ? ".txt" : ".TXT";
        std::ofstream(drive.root() / name) << "x";
    }
    std::ofstream(drive.root() / "AUTOEXEC.BAT") << "@DIR > C:\\LIST.OUT\r\n@EXIT\r\n";
    std::string listing;
    for (auto _ : state) {
        pc::Machine machine;
        dos::Dos dos(machine, drive.root());
        machine.run([&] { dos.boot(); });
        std::ifstream in(drive.root() / "LIST.OUT");
        std::stringstream text;
        text << in.rdbuf();
        listing = text.str();
    }
    // AUTOEXEC.BAT and the listing itself are in it too.
    std::string count_line(1, ' ');
    count_line += std::to_string(files + 2);
    count_line += " file(s)";
    if (listing.find(count_line) == std::string::npos)
        state.SkipWithError("DIR did not list every file");
    state.counters["files"] = files;
}
BENCHMARK(BM_DirOfALargeDirectory)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
