#pragma once
// The I/O port bus. Every access is an instruction boundary at which a
// pending hardware interrupt may be taken.

#include <array>
#include <cstdint>
#include <functional>

namespace pc {

class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual uint8_t in(uint16_t port) = 0;
    virtual void out(uint16_t port, uint8_t value) = 0;
};

class Ports {
public:
    Ports() { devices_.fill(nullptr); }

    void map(uint16_t first, uint16_t last, PortDevice& device);
    void unmap(uint16_t first, uint16_t last);

    // An unconnected port reads 0xFF; writes to it are lost.
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);

    // Called after every access (the machine polls for hardware interrupts).
    void on_access(std::function<void()> hook) { after_access_ = std::move(hook); }

private:
    std::array<PortDevice*, 0x10000> devices_;
    std::function<void()> after_access_;
};

}  // namespace pc
