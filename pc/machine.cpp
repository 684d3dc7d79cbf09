/*
 * Wires the devices to the ports, the interrupt controller and the clock, and moves virtual time
 * on at idle points. There the handler acts first, then the clock advances, then a pending
 * interrupt is taken.
 */
#include "pc/machine.h"

#include "pc/fault.h"
#include "pc/post.h"

namespace pc {

Machine::Machine(MachineOptions options) : options_(options) {
    cpu.attach(pic);
    // The handler is looked up at each call, since it is set after construction and may be absent.
    cpu.on_stride([this] {
        if (idle_handler_) idle_handler_->on_busy(*this);
    });
    ports.on_access([this] { cpu.poll_interrupts(); });
    pic.attach(ports);
    pit.attach(ports);
    speaker.attach(ports);
    keyboard.attach(ports);
    crtc.attach(ports, options_.video == VideoAdapter::kMono ? kCrtcMonoIndex : kCrtcColourIndex);
    com1.attach(ports);
    com2.attach(ports);
    if (options_.serial_ports >= 3) com3.attach(ports);
    if (options_.serial_ports >= 4) com4.attach(ports);
    speaker.on_keyboard_acknowledge([this] { keyboard.acknowledge(); });
    clock.add(pit);
    clock.add(keyboard);
    clock.add(com1);
    clock.add(com2);
    clock.add(com3);
    clock.add(com4);
}

Uart& Machine::com(int number) {
    switch (number) {
        case 2: return com2;
        case 3: return com3;
        case 4: return com4;
        default: return com1;
    }
}

Clocks IdleHandler::idle_target(const Machine&, Clocks planned) {
    return planned;
}

void Machine::idle_until(Clocks deadline, IdleReason reason) {
    deadline_ = deadline;
    idle_reason_ = reason;
    if (idle_handler_) idle_handler_->on_idle(*this);
    // An event already due is taken now, without time moving.
    Clocks next = std::max(next_event(), now());
    Clocks target = std::min(now() + kIdleQuantum, next);
    if (idle_handler_) target = std::clamp(idle_handler_->idle_target(*this, target), now(), next);
    // Cleared before the poll, so a handler that idles there does not inherit this deadline.
    deadline_ = kNever;
    clock.advance_to(target);
    cpu.poll_interrupts();
}

// A MachineStop during the self test ends the run as well; a MachineFault passes through to the
// caller.
void Machine::run(const std::function<void()>& boot) {
    try {
        post(*this);
        boot();
    } catch (const MachineStop&) {
    }
}

}  // namespace pc
