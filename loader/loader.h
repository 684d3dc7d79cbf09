#pragma once
// YAROLOAD: hands one or two configuration or dictionary files to the
// resident speech controller through its service interrupt.
//
// The name checks and the one- and two-name runs are plain functions on a
// LoaderState; what they need of the machine (standard output, the vector
// table and the memory it points into, INT 10h, find-first, the service
// call) comes in through LoaderSystem, so they run the same on a virtual PC
// and in tests.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/memory.h"
#include "shared/service_protocol.h"

namespace loader {

// The name being tested, its extension and the terminating NUL.
constexpr std::size_t kNameBufferBytes = 60;

// Vectors searched for the service's hook block, in this order.
constexpr uint8_t kServiceSearchFirst = 0x60;
constexpr uint8_t kServiceSearchLast = 0x67;
constexpr uint8_t kVectorVideo = 0x10;

// A kind of file the resident loads: the middle letter of its extension
// (upper case), the extension added to a name without one, and the service
// function that loads it.
struct FileKind {
    char middle_letter;
    std::string_view extension;
    uint8_t function;
};

constexpr FileKind kConfiguration{'C', ".ycf", shared::kServiceLoadConfiguration};
constexpr FileKind kDictionary{'D', ".ydf", shared::kServiceLoadDictionary};

namespace text {
constexpr std::string_view kNotLoaded = "\nYARO NOT LOADED\n";
constexpr std::string_view kFileNotFound = "\nFile not found\n";
constexpr std::string_view kMultipleConfigurations = "\nmultiple yaro configuration files\n";
constexpr std::string_view kMultipleDictionaries = "\nmultiple yaro dictionary files\n";
}  // namespace text

// Exit codes. The service's own answer is not examined, so 0 means every
// name was handed to the resident, not that the resident accepted it.
constexpr int kExitHandedOver = 0;
constexpr int kExitNotLoaded = 1;
constexpr int kExitNameRefused = 2;
constexpr int kExitUsage = 3;

// What checking a name as one kind of file answers.
enum class NameCheck : uint8_t {
    kFound,        // the file exists; the name buffer holds its name
    kMissing,      // it names this kind explicitly and is not there ("File not found" printed)
    kNotThisKind,  // another kind, or no extension and no such file
};

struct LoaderState {
    uint8_t service_vector = 0;
    // NUL-terminated; what find-first and the service are given.
    std::array<char, kNameBufferBytes> name{};
    // What the first name has given the resident.
    bool configuration_taken = false;
    bool dictionary_taken = false;
    // A name was not handed over (not found, or a second file of a kind).
    bool refused = false;
};

// What the loader needs of the machine it runs on.
class LoaderSystem {
public:
    virtual ~LoaderSystem() = default;
    // Standard output, "\n" going out as CR LF.
    virtual void print(std::string_view text) = 0;
    // The interrupt vector table and the memory its vectors point into.
    virtual pc::FarPtr vector(uint8_t number) = 0;
    virtual const pc::Memory& memory() = 0;
    // INT 10h with AH = 90h: AH as it comes back.
    virtual uint8_t video_query() = 0;
    // DOS find-first for normal files: true when a file matches.
    virtual bool find_file(const char* name) = 0;
    // INT `vector` with AX = function and ES:SI at a copy of `name` in the
    // program's own memory.
    virtual void call_service(uint8_t vector, uint8_t function, const char* name) = 0;
};

// 0 with state.service_vector set when the resident's service interrupt is
// found, 1 when it is not.
int find_service(LoaderState& state, LoaderSystem& system);

// Checks `name` as a file of `kind`; on kFound the name buffer holds the
// name the file was found by.
NameCheck check_name(LoaderState& state, LoaderSystem& system, std::string_view name, const FileKind& kind);

// The only name, or the first of two: a configuration if it is one, else a
// dictionary; handed to the service when found.
void load_first(LoaderState& state, LoaderSystem& system, std::string_view name);
// The second name: refused when it is of the kind the first name gave.
void load_second(LoaderState& state, LoaderSystem& system, std::string_view name);

// The program: argv[0] is the loader's own name. Returns the exit code.
int loader_main(std::span<const std::string> argv, LoaderSystem& system);

}  // namespace loader
