/*
 * Turns a file of rule lines into dictionary entries and back. Loading reads through DOS in chunks
 * and passes each byte to dictionary_take_byte, which gathers a line and hands it to
 * dictionary_add at the line feed; the line outlives the chunk, so it may straddle two reads.
 * Saving builds the whole image in memory before write_whole_file gets it.
 */
#include "controller/settings/dictionary_file.h"

#include <algorithm>

#include "controller/settings/settings_part.h"
#include "controller/settings/file_messages.h"
#include "controller/settings/whole_file.h"
#include "dos/runtime.h"

namespace controller {

namespace {
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kReturn = 0x0D;
constexpr size_t kReadChunk = 128;
}  // namespace

bool dictionary_take_byte(Dictionary& dictionary, DictionaryLine& line, uint8_t byte) {
    if (byte != kLineFeed) {
        if (line.length < line.text.size()) line.text[line.length++] = byte;
        else line.cut = true;
        return true;
    }
    size_t length = line.length;
    // A CR belongs to the line end only when it stood right before the LF. In a cut line more
    // bytes followed the last one kept, so a CR there is text. For A, B, CR, LF the length goes
    // from 3 to 2.
    if (!line.cut && length > 0 && line.text[length - 1] == kReturn) --length;
    line.length = 0;
    line.cut = false;
    if (dictionary.dictionary_full != 0) return false;
    const DictionaryAdd added =
        dictionary_add(dictionary, std::span<const uint8_t>(line.text).first(length));
    // A line that was merely no rule does not stop the reading; only a lack of room does.
    return added != DictionaryAdd::kNoRoom && dictionary.dictionary_full == 0;
}

uint8_t dictionary_load(SettingsPart& resident, const char* name) {
    dos::Runtime runtime(*resident.process);
    const dos::Result opened = runtime.open(name, dos::Access::kRead);
    if (!opened.ok()) {
        const std::string_view message = file_access_error_text(opened.error);
        if (!message.empty()) {
            settings_message(resident, message);
            return 0;
        }
    }
    Dictionary& dictionary = resident.text.dictionary;
    // Clearing waits for the outcome of the open, since the return above must leave the old rules
    // in place.
    dictionary_clear(dictionary);
    if (!opened.ok()) return 0;

    const auto handle = static_cast<uint16_t>(opened.value);
    DictionaryLine line;
    std::array<uint8_t, kReadChunk> chunk;
    bool reading = true;
    while (reading) {
        const dos::Result got = runtime.read(handle, chunk);
        // A read error ends the loop like the end of the file, and the rules added so far stay.
        // The Ctrl-Z of a saved file has no LF after it, so it stays in the line and is never
        // added.
        if (!got.ok() || got.value == 0) break;
        for (size_t i = 0; i < got.value && reading; ++i)
            reading = dictionary_take_byte(dictionary, line, chunk[i]);
    }
    runtime.close(handle);
    return 0;
}

size_t dictionary_image(const Dictionary& dictionary,
                        std::span<uint8_t, kDictionaryFileMaxSize> image) {
    size_t length = 0;
    for (uint16_t slot = 0; slot < dictionary.rule_count; ++slot) {
        const std::span<const uint8_t> rule = dictionary_rule(dictionary, slot);
        // An empty slot writes nothing, not even a line end. Rules of 5 and 7 bytes give 7 + 9 + 1
        // = 17 bytes.
        if (rule.empty()) continue;
        length = static_cast<size_t>(std::copy(rule.begin(), rule.end(), image.begin() + length) -
                                     image.begin());
        image[length++] = kReturn;
        image[length++] = kLineFeed;
    }
    image[length++] = kDictionaryFileEnd;
    return length;
}

uint8_t dictionary_save(SettingsPart& resident, const char* name) {
    std::array<uint8_t, kDictionaryFileMaxSize> image;
    const size_t length = dictionary_image(resident.text.dictionary, image);
    dos::Runtime runtime(*resident.process);
    settings_message(resident, file_save_error_text(write_whole_file(
                                   runtime, name, std::span(image).first(length))));
    return 0;
}

void dictionary_startup_load(SettingsPart& resident) {
    // Loaded directly, not through the service; its messages go to the
    // console like the configuration's, since no menu can show them yet.
    resident.config.startup_flag = kFlagOn;
    dictionary_load(resident, kStartupDictionaryName.data());
    resident.config.startup_flag = 0;
}

}  // namespace controller
