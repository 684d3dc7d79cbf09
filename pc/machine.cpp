#include "pc/machine.h"

#include "pc/fault.h"
#include "pc/post.h"

namespace pc {

Machine::Machine(MachineOptions options) : options_(options) {
    cpu.attach(pic);
    ports.on_access([this] { cpu.poll_interrupts(); });
    pic.attach(ports);
    pit.attach(ports);
    speaker.attach(ports);
    keyboard.attach(ports);
    crtc.attach(ports, options_.video == VideoAdapter::kMono ? kCrtcMonoIndex : kCrtcColourIndex);
    com1.attach(ports);
    com2.attach(ports);
    speaker.on_keyboard_acknowledge([this] { keyboard.acknowledge(); });
    clock.add(pit);
    clock.add(keyboard);
    clock.add(com1);
    clock.add(com2);
}

void Machine::idle() {
    if (idle_handler_) idle_handler_->on_idle(*this);
    clock.advance(kIdleQuantum);
    cpu.poll_interrupts();
}

void Machine::run(const std::function<void()>& boot) {
    try {
        post(*this);
        boot();
    } catch (const MachineStop&) {
    }
}

}  // namespace pc
