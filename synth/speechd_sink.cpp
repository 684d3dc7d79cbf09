/*
 * Utterances and silences become requests in a queue shared under a mutex, and a single thread
 * takes them out in order and makes the speaking calls, so a slow dispatcher does not hold up the
 * caller. The connection is opened before that thread starts and closed only after it has been
 * joined. The levels last sent are remembered between utterances, so a setting that has not
 * changed costs no request.
 */
#include "synth/speechd_sink.h"

#include <libspeechd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

#include "synth/speakable_text.h"

namespace synth {

struct SpeechdSink::Connection {
    SPDConnection* spd;
};

// The mutex guards queue and stopping; changed is signalled after either is altered, to wake the
// sender.
struct SpeechdSink::Requests {
    struct Request {
        bool cancel = false;  // else the text is said in the levels
        VoiceLevels levels;
        std::string text;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Request> queue;
    bool stopping = false;
    std::thread sender;
};

namespace {
constexpr int kFastRate = 50;

// Takes over the library's message: the text is copied and the original freed, so the pointer is
// dead afterwards. Null is accepted.
std::string take_error(char* error) {
    std::string text = error ? error : "no reason given";
    std::free(error);
    return text;
}

// "unix_socket:PATH" or "inet_socket:HOST[:PORT]", in memory the library
// frees itself.
SPDConnectionAddress* parse_address(const std::string& text, std::string& error) {
    constexpr std::string_view kUnix = "unix_socket:";
    constexpr std::string_view kInet = "inet_socket:";
    constexpr int kDefaultPort = 6560;
    // Zeroed, so the string pointer that the chosen method does not use stays null.
    auto* address =
        static_cast<SPDConnectionAddress*>(std::calloc(1, sizeof(SPDConnectionAddress)));
    if (text.starts_with(kUnix)) {
        address->method = SPD_METHOD_UNIX_SOCKET;
        address->unix_socket_name = strdup(text.c_str() + kUnix.size());
        return address;
    }
    if (text.starts_with(kInet)) {
        std::string rest = text.substr(kInet.size());
        // "inet_socket:HOST:7000" leaves "HOST:7000" with the colon at 4, so the host is the first
        // four characters and the port 7000. Without a colon, substr takes the whole rest and the
        // port is 6560.
        size_t colon = rest.find(':');
        address->method = SPD_METHOD_INET_SOCKET;
        address->inet_socket_host = strdup(rest.substr(0, colon).c_str());
        address->inet_socket_port =
            colon == std::string::npos ? kDefaultPort : std::atoi(rest.c_str() + colon + 1);
        return address;
    }
    std::free(address);
    error = "not an address: " + text + " (unix_socket:PATH or inet_socket:HOST:PORT)";
    return nullptr;
}

}  // namespace

std::unique_ptr<SpeechdSink> SpeechdSink::open(std::string& error, Options options) {
    char* why = nullptr;
    SPDConnectionAddress* address = nullptr;
    if (options.address.empty()) {
        address = spd_get_default_address(&why);
    } else {
        std::string parse_error;
        address = parse_address(options.address, parse_error);
        if (address == nullptr) {
            error = "speech-dispatcher: " + parse_error;
            return nullptr;
        }
    }
    if (address == nullptr) {
        error = "speech-dispatcher: " + take_error(why);
        return nullptr;
    }
    SPDConnection* connection = spd_open2("yaro", "main", nullptr, SPD_MODE_SINGLE, address,
                                          options.autospawn ? 1 : 0, &why);
    // Needed only while connecting, so it is freed here for both outcomes.
    SPDConnectionAddress__free(address);
    if (connection == nullptr) {
        error = "speech-dispatcher: " + take_error(why);
        return nullptr;
    }
    std::free(why);
    return std::unique_ptr<SpeechdSink>(
        new SpeechdSink(std::make_unique<Connection>(Connection{connection}), std::move(options)));
}

SpeechdSink::SpeechdSink(std::unique_ptr<Connection> connection, Options options)
    : connection_(std::move(connection)),
      options_(std::move(options)),
      requests_(std::make_unique<Requests>()) {
    // Started last, because the thread may use the connection and the queue at once.
    requests_->sender = std::thread([this] { run(); });
}

SpeechdSink::~SpeechdSink() {
    // What was queued is sent first, as it would have been at once.
    {
        std::lock_guard lock(requests_->mutex);
        requests_->stopping = true;
    }
    requests_->changed.notify_all();
    // The thread may be inside a library call until it ends, so the connection can be closed only
    // after this.
    requests_->sender.join();
    spd_close(connection_->spd);
}

void SpeechdSink::run() {
    for (;;) {
        Requests::Request request;
        {
            std::unique_lock lock(requests_->mutex);
            requests_->changed.wait(
                lock, [&] { return requests_->stopping || !requests_->queue.empty(); });
            // Waking with an empty queue means stopping is set. While requests remain the loop
            // goes on, which is how the queue gets sent before the thread ends.
            if (requests_->queue.empty()) return;
            // Moved out so that the lock is released before the library call, and callers can
            // queue more while it waits for its answer.
            request = std::move(requests_->queue.front());
            requests_->queue.pop_front();
        }
        if (request.cancel) {
            spd_cancel(connection_->spd);
            continue;
        }
        apply(request.levels);
        spd_say(connection_->spd, SPD_TEXT, request.text.c_str());
    }
}

int SpeechdSink::dispatcher_volume(const VoiceLevels& levels) {
    // 100 percent becomes 0: a level of 125 gives 25, and 0 gives -100.
    return std::clamp(levels.volume - 100, -100, 100);
}
int SpeechdSink::dispatcher_pitch(const VoiceLevels& levels) {
    // The distance from 50 is doubled to fill the scale: 62 gives 24, and 0 gives -100.
    return std::clamp((levels.pitch - 50) * 2, -100, 100);
}
int SpeechdSink::dispatcher_rate(const VoiceLevels& levels) {
    return levels.fast ? kFastRate : 0;
}

void SpeechdSink::apply(const VoiceLevels& levels) {
    // Nothing is recorded before the first utterance, so all three settings go out then, even the
    // normal ones.
    if (applied_ && *applied_ == levels) return;
    if (!applied_ || dispatcher_volume(applied_.value()) != dispatcher_volume(levels))
        spd_set_volume(connection_->spd, dispatcher_volume(levels));
    if (!applied_ || dispatcher_pitch(applied_.value()) != dispatcher_pitch(levels))
        spd_set_voice_pitch(connection_->spd, dispatcher_pitch(levels));
    if (!applied_ || dispatcher_rate(applied_.value()) != dispatcher_rate(levels))
        spd_set_voice_rate(connection_->spd, dispatcher_rate(levels));
    applied_ = levels;
}

void SpeechdSink::utterance(const Utterance& spoken) {
    {
        std::lock_guard lock(requests_->mutex);
        // Levels and text are worked out now, so the request needs nothing from the caller's
        // utterance later.
        requests_->queue.push_back(
            {false, voice_levels(spoken.voice), speakable_text(spoken.text)});
    }
    requests_->changed.notify_all();
}

void SpeechdSink::silence(const Silence&) {
    {
        std::lock_guard lock(requests_->mutex);
        // Clearing and queueing under one lock leaves no old utterance behind the cancel. One the
        // thread has already taken out is sent first, and the cancel then follows it.
        requests_->queue.clear();
        requests_->queue.push_back({true, {}, {}});
    }
    requests_->changed.notify_all();
}

}  // namespace synth
