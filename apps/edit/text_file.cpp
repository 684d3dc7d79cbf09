#include "apps/edit/text_file.h"

#include <array>

#include "apps/edit/text_buffer.h"
#include "dos/safe_save.h"

namespace apps::edit {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kTab = '\t';
// What one DOS read or write moves: the run-time layer passes buffers
// through the caller's stack.
constexpr size_t kChunk = 512;
// Attempt 0 uses the plain name and 1 to 9 put one digit into it, so more than ten attempts would
// run past '9'.
constexpr int kTemporaryAttempts = 10;
constexpr size_t kAttemptDigit = 7;  // EDIT$$$n.TMP

void append_expanded(std::string& line, char character) {
    if (character != kTab) {
        line += character;
        return;
    }
    // The line so far is already expanded, so its size is the column: after "ab" a tab adds 8 - 2
    // = 6 blanks.
    line.append(static_cast<size_t>(kTabWidth) - line.size() % kTabWidth, ' ');
}

}  // namespace

std::vector<std::string> split_text(std::string_view bytes) {
    size_t end = bytes.find(static_cast<char>(kEndOfFile));
    if (end != std::string_view::npos) bytes = bytes.substr(0, end);
    // Starting with one line gives an empty file one empty line. "a" CR LF becomes "a" and "",
    // from which join_text makes the final CR LF again.
    std::vector<std::string> lines(1);
    for (size_t at = 0; at < bytes.size(); ++at) {
        char character = bytes[at];
        // Only a CR right before an LF is dropped; a lone one stays in the line as a character.
        if (character == kCarriageReturn && at + 1 < bytes.size() && bytes[at + 1] == kLineFeed)
            continue;
        if (character == kLineFeed)
            lines.emplace_back();
        else
            append_expanded(lines.back(), character);
    }
    return lines;
}

std::string join_text(const std::vector<std::string>& lines) {
    std::string bytes;
    for (size_t n = 0; n < lines.size(); ++n) {
        if (n > 0) bytes += "\r\n";
        bytes += lines[n];
    }
    return bytes;
}

std::string temporary_name(std::string_view name, int attempt) {
    // The colon counts as an end too, so "A:X.TXT" keeps its "A:" and the temporary file lands on
    // the drive where the rename needs it.
    size_t directory_end = name.find_last_of("\\/:");
    std::string directory = directory_end == std::string_view::npos
                                ? ""
                                : std::string(name.substr(0, directory_end + 1));
    std::string temporary = kTemporaryName;
    if (attempt > 0) temporary[kAttemptDigit] = static_cast<char>('0' + attempt);
    return directory + temporary;
}

// No RAII for the handles: ending the process or stopping the machine
// unwinds these frames, and DOS must not be called on that way out.
LoadResult load_text(dos::Runtime& runtime, std::string_view name) {
    dos::Result opened = runtime.open(name, dos::Access::kRead);
    if (!opened.ok()) return {opened.error, {}};
    uint16_t handle = static_cast<uint16_t>(opened.value);
    std::string bytes;
    std::array<uint8_t, kChunk> buffer;
    for (;;) {
        dos::Result got = runtime.read(handle, buffer);
        if (!got.ok()) {
            runtime.close(handle);
            // What was read so far is dropped, so that part of a file is not taken for the whole.
            return {got.error, {}};
        }
        // A count of 0 marks the end of the file; a short piece does not, and the loop reads on
        // after it.
        if (got.value == 0) break;
        bytes.append(reinterpret_cast<const char*>(buffer.data()), got.value);
    }
    runtime.close(handle);
    return {0, split_text(bytes)};
}

uint16_t save_text(dos::Runtime& runtime, std::string_view name, std::string_view bytes) {
    // A file of that name already there is someone's: it is left alone.
    const dos::TemporaryNames temporary{
        [](std::string_view target, int attempt) { return temporary_name(target, attempt); },
        kTemporaryAttempts, dos::TakenTemporary::kTryNext};
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
    // If the last rename fails the text is still in the temporary file (and in EDIT).
    return dos::save_whole_file(runtime, name, data, temporary, kChunk);
}

std::string error_text(uint16_t error) {
    switch (error) {
        case dos::error::kFileNotFound:
            return "file not found";
        case dos::error::kPathNotFound:
            return "path not found";
        case dos::error::kTooManyOpenFiles:
            return "too many files open";
        case dos::error::kAccessDenied:
            return "access denied";
        case dos::error::kInvalidAccess:
            return "invalid access code";
        case dos::error::kWriteFault:
            return "write fault";
        default:
            return "error " + std::to_string(error);
    }
}

}  // namespace apps::edit
