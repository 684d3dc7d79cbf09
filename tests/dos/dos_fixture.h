#pragma once
// A fresh PC with the BIOS and the virtual DOS on a temporary drive C:, test
// programs registered as native programs, and an idle handler that types
// queued keys and stops a machine that waits for nothing.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

#include "dos/dos.h"
#include "dos/runtime.h"
#include "pc/bios_keyboard.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "pc/scan_codes.h"

namespace dos_test {

namespace fs = std::filesystem;

// A program whose main is a test's lambda.
class TestProgram : public dos::Program {
public:
    using Body = std::function<int(dos::Process&)>;
    TestProgram(Body body, dos::ProgramImage image) : body_(std::move(body)), image_(image) {}
    dos::ProgramImage image() const override { return image_; }
    int main(dos::Process& process) override { return body_(process); }

private:
    Body body_;
    dos::ProgramImage image_;
};

constexpr uint8_t kTypedScan = pc::scan_code::kQ;
constexpr uint8_t kEnterScan = pc::scan_code::kEnter;
constexpr uint8_t kBackspaceScan = pc::scan_code::kBackspace;

class Keys : public pc::IdleHandler {
public:
    static constexpr int kIdleLimit = 400000;

    void on_idle(pc::Machine& machine) override {
        if (++idle_calls > kIdleLimit) throw std::runtime_error("the machine waits at idle points forever");
        if (hold > 0) {
            --hold;
            return;
        }
        if (!queue.empty()) {
            if (pc::store_key(machine.memory, queue.front())) queue.pop_front();
            return;
        }
        if (when_drained) when_drained();
    }

    void type(const std::string& text) {
        for (char c : text) {
            uint8_t scan = c == '\r' ? kEnterScan : c == '\b' ? kBackspaceScan : kTypedScan;
            queue.push_back(pc::key_word(scan, static_cast<uint8_t>(c)));
        }
    }

    std::deque<pc::KeyWord> queue;
    int hold = 0;  // idle points to let pass before the next key
    int idle_calls = 0;
    std::function<void()> when_drained;
};

class DosTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = fs::temp_directory_path() / ("dos-test-" + std::to_string(random()) + std::to_string(::getpid()));
        fs::create_directories(root / "c");
        drive = fs::canonical(root / "c");
        machine.set_idle_handler(&keys);
    }

    void TearDown() override {
        dos.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The kernel, built on the drive with these options.
    dos::Dos& make_dos(dos::DosOptions options = {}) {
        dos = std::make_unique<dos::Dos>(machine, drive, std::move(options));
        dos->set_console_observer([this](uint8_t byte, dos::ConsoleSource source) {
            all_console.push_back(static_cast<char>(byte));
            if (source == dos::ConsoleSource::kOutput) console.push_back(static_cast<char>(byte));
        });
        return *dos;
    }

    // Registers a test program under `name` with its stub NAME.EXE.
    void add_program(const std::string& name, TestProgram::Body body, dos::ProgramImage image = {}) {
        if (!dos) make_dos();
        dos->programs().add(name, [body, image] { return std::make_unique<TestProgram>(body, image); });
        dos::install_stubs(drive, {{name + ".EXE", name}});
    }

    // Boots with the shell running "NAME args" as its only command.
    void run_program(const std::string& name, const std::string& args = "") {
        if (!dos) make_dos();
        dos->options().shell_tail = " /C " + name + (args.empty() ? "" : " " + args);
        boot();
    }

    // Registers `body` as TEST and runs it as the shell's only command.
    void run(TestProgram::Body body, dos::ProgramImage image = {}) {
        add_program("TEST", std::move(body), image);
        run_program("TEST");
    }

    void boot() {
        if (!dos) make_dos();
        machine.run([this] { dos->boot(); });
    }

    // Types `text`, then stops the machine once every key has been taken and
    // the shell waits at its prompt again.
    void type_then_stop_at_prompt(const std::string& text) {
        keys.type(text);
        keys.when_drained = [this] {
            if (!pc::peek_key(machine.memory) && dos && dos->at_prompt()) throw pc::MachineStop();
        };
    }

    // Text of video memory row `row` of page 0, trailing blanks cut.
    std::string screen_row(int row) const {
        std::string text;
        for (int column = 0; column < 80; ++column)
            text.push_back(static_cast<char>(machine.memory.read8(pc::linear(0xB800, static_cast<uint16_t>((row * 80 + column) * 2)))));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    void write_host(const std::string& relative, const std::string& content) {
        fs::path path = drive / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    std::string read_host(const std::string& relative) const {
        std::ifstream in(drive / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path root;
    fs::path drive;
    pc::Machine machine;
    Keys keys;
    std::unique_ptr<dos::Dos> dos;
    std::string console;      // what programs wrote
    std::string all_console;  // and DOS's echo of typed keys
};

}  // namespace dos_test
