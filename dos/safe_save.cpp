/*
 * Writes a byte span to a temporary file in bounded DOS writes, then swaps that file in for the
 * target. Each step returns a DOS error code, and the first failure ends the save. Clean-up after
 * a failure before the rename removes the temporary file and keeps the original error code,
 * whatever the removal itself returns.
 */
#include "dos/safe_save.h"

#include <algorithm>

#include "dos/errors.h"

namespace dos {

namespace {

// No RAII for the handle: ending the process or stopping the machine
// unwinds these frames, and DOS must not be called on that way out.
uint16_t write_in_pieces(Runtime& runtime, uint16_t handle, std::span<const uint8_t> data,
                         size_t piece) {
    for (size_t at = 0; at < data.size(); at += piece) {
        const std::span<const uint8_t> part = data.subspan(at, std::min(piece, data.size() - at));
        const Result wrote = runtime.write(handle, part);
        if (!wrote.ok()) return wrote.error;
        // DOS reports a full disk as a short count without an error, so success alone doesn't
        // prove that the piece was written.
        if (wrote.value != part.size()) return error::kWriteFault;  // the disk is full
    }
    return error::kNone;
}

}  // namespace

uint16_t save_whole_file(Runtime& runtime, std::string_view target, std::span<const uint8_t> data,
                         const TemporaryNames& temporary, size_t piece) {
    std::string name;
    Result created;
    if (temporary.taken == TakenTemporary::kOverwrite) {
        name = temporary.name(target, 0);
        created = runtime.create(name);
    } else {
        for (int attempt = 0; attempt < temporary.attempts; ++attempt) {
            name = temporary.name(target, attempt);
            created = runtime.create_new(name);
            // Only a taken name leads to another try. If all are taken, kFileExists is returned.
            if (created.error != error::kFileExists) break;
        }
    }
    if (!created.ok()) return created.error;

    const auto handle = static_cast<uint16_t>(created.value);
    uint16_t failed = write_in_pieces(runtime, handle, data, std::max<size_t>(piece, 1));
    const Result closed = runtime.close(handle);
    if (failed == error::kNone) failed = closed.error;
    if (failed != error::kNone) {
        runtime.remove(name);
        return failed;
    }

    const Result removed = runtime.remove(target);
    // A missing target is simply a first save.
    if (!removed.ok() && removed.error != error::kFileNotFound) {
        runtime.remove(name);
        return removed.error;
    }
    return runtime.rename(name, target).error;
}

}  // namespace dos
