#pragma once
// The whole virtual PC: memory, CPU, port bus, devices and virtual time.
// Nothing runs on its own: the BIOS, DOS and programs are native routines
// reached through the CPU, and time moves only at idle points, where the
// host's idle handler lets the outside world in.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/crtc.h"
#include "pc/host_wake.h"
#include "pc/keyboard_controller.h"
#include "pc/memory.h"
#include "pc/natives.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/ports.h"
#include "pc/speaker.h"
#include "pc/uart.h"

namespace pc {

enum class VideoAdapter {
    kEga,   // EGA on a colour display, mode 3
    kCga,   // colour graphics adapter without EGA (snow: wait for retrace)
    kMono,  // monochrome display adapter, mode 7
};

namespace model {
constexpr uint8_t kPc = 0xFF;
constexpr uint8_t kXt = 0xFE;
constexpr uint8_t kAt = 0xFC;
constexpr uint8_t kPcjr = 0xFD;
constexpr uint8_t kConvertible = 0xF9;
}  // namespace model

struct MachineOptions {
    VideoAdapter video = VideoAdapter::kEga;
    int serial_ports = 2;  // as the BIOS reports them, 0 to 4
    uint8_t model = model::kAt;
};

class Machine;

// What the program is doing where it idles. The BIOS says when it waits for
// a key (a read that finds none, a pause, a status call that finds none
// while a program has said it waits by asking: Machine::KeyWait); every
// other idle point is a busy wait of some program, a look at the keyboard
// between two pieces of work among them.
enum class IdleReason { kBusy, kKeyWait };

class IdleHandler {
public:
    virtual ~IdleHandler() = default;
    // Called at every idle point, before virtual time moves on. It may feed
    // the keyboard, look at the screen, or throw MachineStop.
    virtual void on_idle(Machine& machine) = 0;
    // Where time moves on to from this idle point, after on_idle: `planned`
    // is one quantum on or the next event when that comes sooner. A handler
    // that keeps time to another clock may stay (to let the program look
    // again) or go further, up to machine.next_event().
    virtual Clocks idle_target(const Machine& machine, Clocks planned);
    // Called now and then (Cpu::kBusyStride instructions) whether or not
    // the machine reaches idle points: a program that never does still lets
    // the outside world in here. Time does not move; the handler may feed
    // the keyboard, look at the screen, or throw MachineStop.
    virtual void on_busy(Machine&) {}
    // Whether the handler sleeps on the machine's host wakers: if not, a
    // program that waits on the host does its own real-time waiting.
    virtual bool sleeps_on_host() const { return false; }
};

class Machine {
public:
    explicit Machine(MachineOptions options = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineOptions& options() const { return options_; }

    // Where the machine would spin or halt: the idle handler runs, time
    // moves on by one quantum (or to the next event, when that comes
    // sooner), and a pending hardware interrupt is taken if interrupts are
    // enabled.
    void idle(IdleReason reason = IdleReason::kBusy) { idle_until(kNever, reason); }
    // The same, for a program that waits until `deadline` (a time-out, a
    // delay loop): time does not move past it.
    void idle_until(Clocks deadline, IdleReason reason = IdleReason::kBusy);
    void set_idle_handler(IdleHandler* handler) { idle_handler_ = handler; }
    // Inside on_idle: the reason of the idle point being handled (the
    // innermost one, since an interrupt taken at an idle point may idle again).
    IdleReason idle_reason() const { return idle_reason_; }
    // For the length of a wait for a key that asks the BIOS again and again
    // whether one has come (DOS between its idle calls, a keyboard hook that
    // serves a read): the status calls that find none are that wait's idle
    // points. Without one a status call is a busy program's look.
    class KeyWait {
    public:
        explicit KeyWait(Machine& machine) : machine_(machine) { ++machine_.key_waits_; }
        ~KeyWait() { --machine_.key_waits_; }
        KeyWait(const KeyWait&) = delete;
        KeyWait& operator=(const KeyWait&) = delete;

    private:
        Machine& machine_;
    };
    bool waiting_for_key() const { return key_waits_ > 0; }
    bool idle_handler_sleeps_on_host() const {
        return idle_handler_ && idle_handler_->sleeps_on_host();
    }
    static constexpr Clocks kIdleQuantum = kClocksPerTick / 256;
    // The earliest moment something can change without the outside world:
    // a device's next event or the waiting program's deadline.
    Clocks next_event() const { return std::min(clock.next_event(), deadline_); }

    // What else a sleeping host must wake for; registered while it waits.
    void add_waker(HostWaker& waker) { wakers_.push_back(&waker); }
    void remove_waker(HostWaker& waker) { std::erase(wakers_, &waker); }
    HostWake host_wakes() const {
        HostWake wake;
        for (const HostWaker* waker : wakers_) waker->add_wakes(wake);
        return wake;
    }

    // Power on: the BIOS's self test, then `boot` (the operating system).
    // Returns when `boot` returns or an idle handler throws MachineStop.
    void run(const std::function<void()>& boot);

    Clocks now() const { return clock.now(); }
    uint16_t video_segment() const {
        return options_.video == VideoAdapter::kMono ? kMonoVideoSegment : kColourVideoSegment;
    }
    // COM1 to COM4 (any other number is COM1). COM3 and COM4 answer at
    // their ports only when the machine has them (MachineOptions::serial_ports).
    Uart& com(int number);

private:
    MachineOptions options_;
    IdleHandler* idle_handler_ = nullptr;
    Clocks deadline_ = kNever;  // of the program at the current idle point
    IdleReason idle_reason_ = IdleReason::kBusy;
    int key_waits_ = 0;
    std::vector<HostWaker*> wakers_;

public:
    Memory memory;
    Natives natives{memory};
    Cpu cpu{memory, natives, FarPtr{kBiosSegment, 0xFF00}};
    Ports ports;
    Pic pic;
    Clock clock;
    Pit pit{pic};
    Speaker speaker{pit, clock};
    KeyboardController keyboard{pic, clock};
    Crtc crtc;
    Uart com1{pic, clock, kCom1Base, kCom1Irq};
    Uart com2{pic, clock, kCom2Base, kCom2Irq};
    Uart com3{pic, clock, kCom3Base, kCom3Irq};
    Uart com4{pic, clock, kCom4Base, kCom4Irq};
    // Code space for the BIOS's native routines.
    CodeArea bios_code{natives, FarPtr{kBiosSegment, 0xE000}, 0x1F00};
};

}  // namespace pc
