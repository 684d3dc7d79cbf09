/*
 * Formats each utterance or silence as one line and writes it to the sink's stream, either its own
 * file or one the caller supplied. The event is stored in memory before its line is written, so it
 * stays in the list even when the write throws. Quoting escapes line breaks in the spoken text,
 * which keeps one event on one line.
 */
#include "synth/transcript.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "pc/cp437.h"

namespace synth {

namespace {

std::string ticks(pc::Clocks time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", pc::to_ticks(time));
    return text;
}

// Settings that are not set are left out. Each part starts with a blank, so the result can follow
// the closing quote directly, and is empty when nothing is set.
std::string describe(const Voice& voice) {
    std::string text;
    if (voice.volume) text += " volume " + std::to_string(*voice.volume);
    if (voice.pitch) text += " pitch " + std::to_string(*voice.pitch);
    if (voice.rate) {
        text += " rate ";
        if (voice.rate->value) text += std::to_string(*voice.rate->value);
        text += voice.rate->letter;
    }
    return text;
}

}  // namespace

std::string quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Plain char may be signed, and bytes from 0x80 up would then be negative and pass for
        // control characters below.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escape[8];
                    // Two digits, padded with zero: 0x01 becomes \x01, four characters and the
                    // terminator.
                    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
                    out += escape;
                } else if (byte > 0x7F) {
                    // The PC's code page: 0x82 is written as é.
                    pc::append_utf8(out, pc::unicode_from_cp437(byte));
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string transcript_line(const Utterance& spoken) {
    return ticks(spoken.time) + " say " + quote(spoken.text) + describe(spoken.voice);
}

std::string transcript_line(const Silence& silence) { return ticks(silence.time) + " silence"; }

TranscriptSink::TranscriptSink(const std::filesystem::path& file) : file_(file), out_(&file_), name_(file.string()) {
    if (!file_) throw std::runtime_error("cannot write the transcript " + file.string());
}

void TranscriptSink::utterance(const Utterance& spoken) {
    events_.emplace_back(spoken);
    write(transcript_line(spoken));
}

void TranscriptSink::silence(const Silence& silence) {
    events_.emplace_back(silence);
    write(transcript_line(silence));
}

void TranscriptSink::write(const std::string& line) {
    // Without a stream the events are only kept in memory.
    if (!out_) return;
    // Flushed at once, so a transcript read while the machine runs is current.
    *out_ << line << '\n' << std::flush;
    // Speech that cannot be written down is not lost in silence.
    if (!*out_) throw std::runtime_error("cannot write the transcript" + (name_.empty() ? "" : " " + name_) + ": " + std::strerror(errno));
}

}  // namespace synth
