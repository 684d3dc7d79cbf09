/*
 * Encodes text as base64 and wraps it in the escape sequence that sets the terminal's clipboard.
 */
#include "host/terminal/clipboard.h"

#include <cstdint>

namespace host {

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += 3) {
        const size_t left = bytes.size() - at;
        // Three bytes make 24 bits, read as four 6-bit digits. Missing bytes count as zero bits:
        // "M" is 0x4D0000, digits 19 and 16, so "TQ==".
        uint32_t group = static_cast<uint8_t>(bytes[at]) << 16;
        if (left > 1) group |= static_cast<uint8_t>(bytes[at + 1]) << 8;
        if (left > 2) group |= static_cast<uint8_t>(bytes[at + 2]);
        out += kDigits[group >> 18 & 0x3F];
        out += kDigits[group >> 12 & 0x3F];
        out += left > 1 ? kDigits[group >> 6 & 0x3F] : '=';
        out += left > 2 ? kDigits[group & 0x3F] : '=';
    }
    return out;
}

std::string clipboard_sequence(std::string_view text) {
    return "\x1b]52;c;" + base64(text) + "\x07";
}

}  // namespace host
