#pragma once
// PROBE: makes one software interrupt with the registers its command line
// gives and prints the registers it got back, so that a scenario can reach
// a service directly:
//
//   PROBE 10 AX=9000
//   AX=6100 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 DS=xxxx ES=xxxx CF=0
//
// The interrupt number and the values are hex. Registers not given are 0,
// DS and ES PROBE's own data segment. SEG:OFF="text" (SEG DS or ES, OFF DX,
// SI, DI or BX) points the pair at a NUL-ended copy of the text;
// SEG:OFF=buffer at a 256-byte buffer of zeros, whose bytes up to the first
// NUL are printed after the registers as buffer="...". Bad arguments print
// the usage line and end with exit code 1; so does an interrupt whose vector
// is null, which nothing could answer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/program.h"
#include "pc/cpu.h"

namespace apps {

inline constexpr uint16_t kProbeBufferBytes = 256;
inline constexpr std::string_view kProbeUsage =
    "Usage: PROBE nn [reg=xxxx]... [seg:off=\"text\"|seg:off=buffer]...\n";

// What the command line asks for.
struct ProbeCall {
    // A pointer register set to a text or the buffer, in DGROUP.
    struct Pointer {
        bool segment_is_es = false;  // else DS
        uint16_t pc::Registers::*offset = nullptr;
        std::optional<std::string> text;  // none: the buffer
    };
    uint8_t interrupt = 0;
    // Registers given as values, in the order given.
    std::vector<std::pair<uint16_t pc::Registers::*, uint16_t>> values;
    std::vector<Pointer> pointers;
    bool uses_buffer() const;
};

// The command tail as DOS hands it over (blanks, tabs; a value in double
// quotes may hold blanks); none when it is not a valid probe.
std::optional<ProbeCall> parse_probe(std::string_view tail);

// "AX=xxxx BX=xxxx CX=xxxx DX=xxxx SI=xxxx DI=xxxx DS=xxxx ES=xxxx CF=n",
// with " buffer=\"...\"" after it when the call used the buffer; no newline.
std::string format_probe_result(const pc::Registers& regs,
                                const std::optional<std::string>& buffer);

class Probe : public dos::Program {
public:
    int main(dos::Process& process) override;
};

std::unique_ptr<dos::Program> make_probe();

}  // namespace apps
