#include "pc/crtc.h"

namespace pc {

namespace {
constexpr uint16_t kModeControlOffset = 4;   // 0x3D8
constexpr uint16_t kColourSelectOffset = 5;  // 0x3D9
constexpr uint16_t kStatusOffset = 6;        // 0x3DA
// Reads of the status port per vertical retrace period, so that a program
// polling it sees both retrace bits change within a few reads.
constexpr uint32_t kReadsPerFrame = 64;
}  // namespace

void Crtc::attach(Ports& ports, uint16_t index_port) {
    index_port_ = index_port;
    ports.map(index_port, static_cast<uint16_t>(index_port + 1), *this);
    ports.map(static_cast<uint16_t>(index_port + kModeControlOffset),
              static_cast<uint16_t>(index_port + kStatusOffset), *this);
}

uint8_t Crtc::in(uint16_t port) {
    uint16_t offset = static_cast<uint16_t>(port - index_port_);
    if (offset == 0) return index_;
    if (offset == 1) return index_ < 14 ? 0 : reg(index_);  // only 14-17 read back
    if (offset == kStatusOffset) {
        uint32_t n = status_reads_++;
        uint8_t status = (n & 1) ? kStatusHorizontalRetrace : 0;
        if (n % kReadsPerFrame < 4) status |= kStatusVerticalRetrace | kStatusHorizontalRetrace;
        return status;
    }
    return 0xFF;
}

void Crtc::out(uint16_t port, uint8_t value) {
    uint16_t offset = static_cast<uint16_t>(port - index_port_);
    if (offset == 0) index_ = value & 0x1F;
    else if (offset == 1) set_reg(index_, value);
    else if (offset == kModeControlOffset) mode_control_ = value;
    else if (offset == kColourSelectOffset) colour_select_ = value;
}

}  // namespace pc
