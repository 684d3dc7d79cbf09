// speech-dispatcher through its library, against a dispatcher of the
// test's own: a socket that speaks the dispatcher's text protocol and
// writes down every command it is given.

#include "synth/speechd_sink.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// libspeechd keeps a copy of a string it made (g_strdup in spd_open2's
// error path) when a connection fails: the library's leak, not the sink's.
// glib, which unwinds without frame pointers, is used here by libspeechd
// alone.
extern "C" const char* __lsan_default_suppressions() {
    // Each "leak:" entry is matched against the frames of a leak's allocation stack. Without frame
    // pointers an unwind can stop inside glib before it reaches spd_open2, which is why the
    // library itself is listed too.
    return "leak:spd_open2\nleak:libglib-2.0.so\n";
}

namespace synth {
namespace {

// One thread runs serve for one client while the test looks on through commands(). The mutex
// guards only what both sides touch, commands_ and holding_; messages_ belongs to the serving
// thread alone. Tests declare the dispatcher before the sink, so the sink is destroyed first,
// while there is still a peer to talk to.
class FakeDispatcher {
public:
    FakeDispatcher() {
        // The process id keeps test programs running side by side apart. Two dispatchers in one
        // process would share the path, so only one may live at a time.
        path_ = std::filesystem::temp_directory_path() /
                ("yaro-ssip-" + std::to_string(getpid()) + ".sock");
        // bind fails if the name already exists, as it would after a run that was killed before
        // its destructor.
        std::filesystem::remove(path_);
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
        // Listening starts before the thread does and before the constructor returns, so a client
        // may connect at once: the kernel queues the connection until accept takes it.
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 1) != 0)
            throw std::runtime_error("cannot listen on " + path_.string());
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeDispatcher() {
        // The shutdowns wake the thread from accept or read, which lets serve return and join
        // finish. The client's descriptor is closed only after the join, so its number cannot be
        // reused while serve still reads from it. Answers must not be held at this point, or the
        // thread would stay in reply.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (client_ >= 0) shutdown(client_, SHUT_RDWR);
        thread_.join();
        if (client_ >= 0) close(client_);
        std::filesystem::remove(path_);
    }

    std::string address() const { return "unix_socket:" + path_.string(); }

    // Answers nothing from now on, as a dispatcher too busy to, until
    // released; the commands are still written down as they come.
    void hold_answers() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release_answers() {
        {
            // The flag changes under the mutex, so the change cannot fall between reply's check of
            // it and its going to sleep, where the notification would be lost.
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        released_.notify_all();
    }

    // The commands so far; a message's text is one entry "SPEAK text".
    std::vector<std::string> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    void serve() {
        client_ = accept(listener_, nullptr, nullptr);
        if (client_ < 0) return;
        std::string pending;
        bool in_text = false;
        std::string text;
        char chunk[512];
        for (;;) {
            ssize_t count = read(client_, chunk, sizeof chunk);
            if (count <= 0) return;
            // A stream keeps no message boundaries. If a read brings "SET SELF RATE 0\r\nSPE", one
            // line is handled and "SPE" stays in pending until the next read completes it.
            pending.append(chunk, static_cast<size_t>(count));
            for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                if (in_text) {
                    if (line == ".") {
                        in_text = false;
                        // Recording comes before replying, here and for plain commands, so a
                        // command is visible to the test even while its answer is held back.
                        record("SPEAK " + text);
                        // The dash marks a line with more to follow: the first message is answered
                        // by "225-1" and then the closing "225 OK MESSAGE QUEUED", whose line end
                        // reply adds.
                        reply("225-" + std::to_string(++messages_) + "\r\n225 OK MESSAGE QUEUED");
                    } else {
                        // A data line's leading dot is doubled.
                        if (line.starts_with("..")) line.erase(0, 1);
                        text += (text.empty() ? "" : "\n") + line;
                    }
                    continue;
                }
                // The bare SPEAK is not recorded; its text is, once the lone dot has ended it.
                if (upper(line) == "SPEAK") {
                    in_text = true;
                    text.clear();
                    reply("230 OK RECEIVING DATA");
                    continue;
                }
                record(upper(line));
                reply(answer(upper(line)));
            }
        }
    }
    // Commands and their keywords are case-blind; values here are numbers.
    static std::string upper(std::string line) {
        for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return line;
    }
    // The codes in the 200s mean success, so a command not listed here still gets a good answer
    // and the client carries on.
    static std::string answer(const std::string& line) {
        if (line.find("CLIENT_NAME") != std::string::npos) return "208 OK CLIENT NAME SET";
        if (line.starts_with("SET SELF VOLUME")) return "218 OK VOLUME SET";
        if (line.starts_with("SET SELF PITCH")) return "204 OK PITCH SET";
        if (line.starts_with("SET SELF RATE")) return "203 OK RATE SET";
        if (line.starts_with("SET SELF PRIORITY")) return "202 OK PRIORITY SET";
        if (line.starts_with("CANCEL")) return "210 OK CANCELED";
        if (line.starts_with("QUIT")) return "231 HAPPY HACKING";
        return "200 OK";
    }
    void record(const std::string& line) {
        std::lock_guard lock(mutex_);
        commands_.push_back(line);
    }
    void reply(const std::string& text) {
        {
            // This blocks the serving thread itself: while answers are held, the command being
            // answered is already recorded, but nothing after it is read. The wait gives up the
            // mutex, so commands() still works meanwhile.
            std::unique_lock lock(mutex_);
            released_.wait(lock, [&] { return !holding_; });
        }
        std::string line = text + "\r\n";
        (void)!write(client_, line.data(), line.size());
    }

    std::filesystem::path path_;
    int listener_ = -1;
    int client_ = -1;
    std::thread thread_;
    int messages_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    std::vector<std::string> commands_;
};

// Polls until there are at least count entries or five seconds have passed. On a timeout it
// returns what there is, so callers must check the result before indexing into it.
std::vector<std::string> wait_for_commands(const FakeDispatcher& dispatcher, size_t count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dispatcher.commands().size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return dispatcher.commands();
}

TEST(SpeechdSink, EachUtteranceIsAMessageAfterTheVoiceChangesItNeeds) {
    FakeDispatcher dispatcher;
    std::string error;
    // The PC's bytes are code page 437: 0x82 is é, spoken as UTF-8.
    auto sink = SpeechdSink::open(error, {dispatcher.address(), false});
    ASSERT_TRUE(sink) << error;

    const Voice loud_high_fast{15, 45, Command{'C', std::nullopt}};
    sink->utterance(Utterance{"caf\x82 open", loud_high_fast, 0});
    sink->utterance(Utterance{"again", loud_high_fast, 0});
    sink->utterance(Utterance{"normal", Voice{12, 45, Command{'E', std::nullopt}}, 0});
    // The client's name and eleven more: a silence drops what is still queued.
    wait_for_commands(dispatcher, 12);
    sink->silence(Silence{});
    std::vector<std::string> commands = wait_for_commands(dispatcher, 13);
    ASSERT_FALSE(commands.empty());
    commands.erase(commands.begin());  // the client's name

    // Only changed values are sent again. The first utterance takes five commands, the second just
    // its priority and text, and the third four: volume 15 to 12 goes from 25 to 0 and rate C to E
    // from 50 to 0, while pitch 45 stays at 86.
    const std::vector<std::string> expected = {
        "SET SELF VOLUME 25",
        "SET SELF PITCH 86",
        "SET SELF RATE 50",
        "SET SELF PRIORITY TEXT",
        "SPEAK caf\xC3\xA9 open",
        "SET SELF PRIORITY TEXT",
        "SPEAK again",
        "SET SELF VOLUME 0",
        "SET SELF RATE 0",
        "SET SELF PRIORITY TEXT",
        "SPEAK normal",
        "CANCEL SELF",
    };
    EXPECT_EQ(commands, expected);
}

TEST(SpeechdSink, NoCallWaitsForTheDispatcherAndASilenceDropsWhatIsQueued) {
    FakeDispatcher dispatcher;
    std::string error;
    auto sink = SpeechdSink::open(error, {dispatcher.address(), false});
    ASSERT_TRUE(sink) << error;
    // Were a call to wait for an answer, the test would hang here.
    dispatcher.hold_answers();
    sink->utterance(Utterance{"first", Voice{}, 0});
    // The two entries are the client's name and the first command for "first", whose answer is now
    // held. That utterance is therefore under way, not queued, when the silence comes, and is
    // still expected in full; "second" and "third" must vanish.
    wait_for_commands(dispatcher, 2);  // the first request is on its way
    sink->utterance(Utterance{"second", Voice{}, 0});
    sink->utterance(Utterance{"third", Voice{}, 0});
    sink->silence(Silence{});
    sink->utterance(Utterance{"after", Voice{}, 0});
    dispatcher.release_answers();

    std::vector<std::string> commands;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for the final text, not for a number of commands; if it never comes, the comparison
    // below fails with what did arrive.
    do {
        commands = dispatcher.commands();
        if (!commands.empty() && commands.back() == "SPEAK after") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    std::vector<std::string> spoken;
    // Voice and priority settings are left out, since only the order of texts and cancels matters
    // here.
    for (const std::string& command : commands)
        if (command.starts_with("SPEAK ") || command.starts_with("CANCEL"))
            spoken.push_back(command);
    EXPECT_EQ(spoken, (std::vector<std::string>{"SPEAK first", "CANCEL SELF", "SPEAK after"}));
}

TEST(SpeechdSink, ValuesNeverSentAreTheDispatchersNormalVoice) {
    FakeDispatcher dispatcher;
    std::string error;
    auto sink = SpeechdSink::open(error, {dispatcher.address(), false});
    ASSERT_TRUE(sink) << error;
    sink->utterance(Utterance{"plain", Voice{}, 0});
    std::vector<std::string> commands = wait_for_commands(dispatcher, 6);
    // The range below ends at begin() + 4: the name, then the three settings. Fewer entries would
    // put it past the end.
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(commands.begin() + 1, commands.begin() + 4),
        (std::vector<std::string>{"SET SELF VOLUME 0", "SET SELF PITCH 0", "SET SELF RATE 0"}));
}

TEST(SpeechdSink, NoDispatcherIsAnErrorThatSaysSo) {
    std::string error;
    std::string nowhere =
        "unix_socket:" + (std::filesystem::temp_directory_path() / "yaro-no-such.sock").string();
    EXPECT_EQ(SpeechdSink::open(error, {nowhere, false}), nullptr);
    EXPECT_NE(error.find("speech-dispatcher"), std::string::npos) << error;

    // Emptied so that the first failure's text cannot satisfy the next check. The first address is
    // well formed with nobody listening; the second has no valid form at all.
    error.clear();
    EXPECT_EQ(SpeechdSink::open(error, {"somewhere", false}), nullptr);
    EXPECT_NE(error.find("not an address"), std::string::npos) << error;
}

}  // namespace
}  // namespace synth
