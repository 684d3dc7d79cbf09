#pragma once
// Speech as text: what is being said now, for the caption line under the
// screen. A silence clears it; every change bumps the version, so a viewer
// redraws only when something happened.

#include <cstdint>
#include <string>

#include "synth/sink.h"

namespace synth {

class CaptionSink : public Sink {
  public:
    void utterance(const Utterance& spoken) override {
        text_ = spoken.text;
        ++version_;
    }
    void silence(const Silence&) override {
        if (text_.empty()) return;
        text_.clear();
        ++version_;
    }
    // A note of the host's own (which speech output is in use, say), shown
    // until the next utterance.
    void note(std::string text) {
        text_ = std::move(text);
        ++version_;
    }

    // The PC's bytes, as the synthesizer received them.
    const std::string& text() const { return text_; }
    uint64_t version() const { return version_; }

  private:
    std::string text_;
    uint64_t version_ = 0;
};

}  // namespace synth
