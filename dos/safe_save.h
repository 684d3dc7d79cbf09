#pragma once
// Saving a file whole. The bytes go to a temporary file beside the target
// first; only once all of them are written and the file is closed is the
// old file removed (DOS renames only onto a name that is free) and the
// temporary one renamed into its place. So a failed write leaves the old
// file as it was.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dos/runtime.h"

namespace dos {

// What a save does when a file is already there under a temporary name.
enum class TakenTemporary {
    kOverwrite,  // it is a leftover of an earlier save: written over
    kTryNext,    // it is someone's: left alone, and the next name tried
};

struct TemporaryNames {
    // The temporary file's name for saving `target`, for attempt 0, 1, ...
    std::string (*name)(std::string_view target, int attempt) = nullptr;
    int attempts = 1;  // names tried, with kTryNext
    TakenTemporary taken = TakenTemporary::kOverwrite;
};

// 0 when the file was saved, else the DOS error of the step that failed
// (kWriteFault for a short write). The bytes go in writes of at most `piece`
// bytes. On failure the target is as it was, except when only the last
// rename failed: then the new file stays under the temporary name and the
// old one is gone.
uint16_t save_whole_file(Runtime& runtime, std::string_view target, std::span<const uint8_t> data,
                         const TemporaryNames& temporary, size_t piece);

}  // namespace dos
