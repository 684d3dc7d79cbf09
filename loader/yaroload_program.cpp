#include "loader/yaroload_program.h"

#include "dos/runtime.h"
#include "loader/loader.h"
#include "pc/cpu.h"

namespace loader {

namespace {

constexpr uint8_t kNormalFiles = 0x00;

class RuntimeSystem : public LoaderSystem {
public:
    // `name_buffer` is the name buffer in the program's DGROUP: the resident
    // reads the name from there through ES:SI.
    RuntimeSystem(dos::Runtime& runtime, dos::Process& process, uint16_t name_buffer)
        : runtime_(runtime), process_(process), cpu_(process.machine().cpu), name_buffer_(name_buffer) {}

    void print(std::string_view text) override { runtime_.print(text); }

    pc::FarPtr vector(uint8_t number) override { return runtime_.get_vector(number); }

    const pc::Memory& memory() override { return process_.machine().memory; }

    uint8_t video_query() override {
        // As the run-time layer does for its own calls: the caller's
        // registers are as they were afterwards.
        const pc::Registers saved = cpu_.regs;
        cpu_.regs.ax = static_cast<uint16_t>(shared::kVideoQueryService << 8);
        cpu_.interrupt(kVectorVideo);
        const uint8_t answer = cpu_.regs.ah();
        cpu_.regs = saved;
        return answer;
    }

    bool find_file(const char* name) override {
        dos::FindData found;
        return runtime_.find_first(name, kNormalFiles, found).ok();
    }

    void call_service(uint8_t vector, uint8_t function, const char* name) override {
        process_.machine().memory.write_string(process_.data(name_buffer_).linear(), name);
        const pc::Registers saved = cpu_.regs;
        cpu_.regs.ax = function;
        cpu_.regs.es = process_.data_segment();
        cpu_.regs.si = name_buffer_;
        cpu_.interrupt(vector);
        cpu_.regs = saved;
    }

private:
    dos::Runtime& runtime_;
    dos::Process& process_;
    pc::Cpu& cpu_;
    uint16_t name_buffer_;
};

}  // namespace

int Yaroload::main(dos::Process& process) {
    dos::Runtime runtime(process);
    // The image's DGROUP has room for it; a name could not be handed over
    // without it.
    const uint16_t name_buffer = process.near_alloc(kNameBufferBytes);
    if (name_buffer == 0) return kExitNotLoaded;
    RuntimeSystem system(runtime, process, name_buffer);
    return loader_main(process.argv(), system);
}

std::unique_ptr<dos::Program> make_yaroload() { return std::make_unique<Yaroload>(); }

}  // namespace loader
