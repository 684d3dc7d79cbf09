#pragma once
// Speech through speech-dispatcher: each utterance is a message of text
// priority, after the volume, pitch and rate it was sent with (on the
// dispatcher's -100 to 100 scales, 0 being the normal voice; rate letter C
// is +50); a silence cancels what is being spoken and what is queued.
//
// Every request to the dispatcher waits for its answer, so the requests
// go from a thread of the sink's own: the machine's calls only queue
// them, and a silence drops the utterances still queued here before it
// cancels what the dispatcher was given.

#include <memory>
#include <optional>
#include <string>

#include "synth/sink.h"
#include "synth/voice_levels.h"

namespace synth {

class SpeechdSink : public Sink {
public:
    struct Options {
        // "unix_socket:PATH" or "inet_socket:HOST:PORT"; empty for the
        // dispatcher's default (SPEECHD_ADDRESS, else the user's socket).
        std::string address;
        // Start the dispatcher when none is running.
        bool autospawn = true;
    };

    // Nothing, and `error` says why, when no dispatcher answers.
    static std::unique_ptr<SpeechdSink> open(std::string& error, Options options);
    ~SpeechdSink() override;
    SpeechdSink(const SpeechdSink&) = delete;
    SpeechdSink& operator=(const SpeechdSink&) = delete;

    void utterance(const Utterance& spoken) override;
    void silence(const Silence& silence) override;

    // -100 to 100, as the dispatcher takes them.
    static int dispatcher_volume(const VoiceLevels& levels);
    static int dispatcher_pitch(const VoiceLevels& levels);
    static int dispatcher_rate(const VoiceLevels& levels);

private:
    struct Connection;  // the library's connection, which has no name to declare
    struct Requests;    // what the sink's thread is yet to send
    SpeechdSink(std::unique_ptr<Connection> connection, Options options);
    void run();
    void apply(const VoiceLevels& levels);

    std::unique_ptr<Connection> connection_;
    Options options_;
    std::optional<VoiceLevels> applied_;  // the sink's thread only
    std::unique_ptr<Requests> requests_;
};

}  // namespace synth
