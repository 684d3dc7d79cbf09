/*
 * Routes each port access through a table of device pointers, one per port, and then runs the
 * access hook.
 */
#include "pc/ports.h"

namespace pc {

void Ports::map(uint16_t first, uint16_t last, PortDevice& device) {
    // The 32-bit counter lets the loop end when last is 0xFFFF; a 16-bit one would wrap to 0.
    for (uint32_t port = first; port <= last; ++port) devices_[port] = &device;
}

void Ports::unmap(uint16_t first, uint16_t last) {
    for (uint32_t port = first; port <= last; ++port) devices_[port] = nullptr;
}

uint8_t Ports::in(uint16_t port) {
    uint8_t value = devices_[port] ? devices_[port]->in(port) : 0xFF;
    if (after_access_) after_access_();
    return value;
}

void Ports::out(uint16_t port, uint8_t value) {
    if (devices_[port]) devices_[port]->out(port, value);
    if (after_access_) after_access_();
}

}  // namespace pc
