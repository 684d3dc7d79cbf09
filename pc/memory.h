#pragma once
// The PC's memory: 1 MiB plus the 64 KiB above it that FFFF:0010..FFFF:FFFF
// reaches with the A20 line enabled, addressed by segment and offset as in
// real mode.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pc {

constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
    return (uint32_t{segment} << 4) + offset;
}

// A real-mode far pointer. In memory it is stored offset first, then segment.
struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;

    constexpr uint32_t linear() const { return pc::linear(segment, offset); }
    constexpr bool is_null() const { return segment == 0 && offset == 0; }
    constexpr FarPtr plus(uint16_t bytes) const {
        return {segment, static_cast<uint16_t>(offset + bytes)};
    }
    // The same byte with the smallest offset: segment + offset / 16, offset % 16.
    constexpr FarPtr normalized() const {
        return {static_cast<uint16_t>(segment + (offset >> 4)), static_cast<uint16_t>(offset & 0xF)};
    }
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

std::string to_string(FarPtr p);  // "SSSS:OOOO"

// Well-known places in the first megabyte.
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kMonoVideoSegment = 0xB000;
constexpr uint16_t kColourVideoSegment = 0xB800;
constexpr uint16_t kBiosSegment = 0xF000;
constexpr FarPtr kModelByte{0xFFFF, 0x000E};
constexpr uint32_t kVideoFirst = 0xA0000;
constexpr uint32_t kVideoLast = 0xBFFFF;

class Memory {
public:
    static constexpr uint32_t kSize = 0x110000;

    Memory() { bytes_.fill(0); }

    uint8_t read8(uint32_t address) const { return bytes_[address % kSize]; }
    void write8(uint32_t address, uint8_t value) {
        address %= kSize;
        if (address >= kVideoFirst && address <= kVideoLast) ++video_writes_;
        bytes_[address] = value;
    }
    uint16_t read16(uint32_t address) const {
        return static_cast<uint16_t>(read8(address) | (read8(address + 1) << 8));
    }
    void write16(uint32_t address, uint16_t value) {
        write8(address, static_cast<uint8_t>(value));
        write8(address + 1, static_cast<uint8_t>(value >> 8));
    }
    uint32_t read32(uint32_t address) const {
        return read16(address) | (uint32_t{read16(address + 2)} << 16);
    }
    void write32(uint32_t address, uint32_t value) {
        write16(address, static_cast<uint16_t>(value));
        write16(address + 2, static_cast<uint16_t>(value >> 16));
    }

    uint8_t read8(FarPtr p) const { return read8(p.linear()); }
    void write8(FarPtr p, uint8_t value) { write8(p.linear(), value); }
    uint16_t read16(FarPtr p) const { return read16(p.linear()); }
    void write16(FarPtr p, uint16_t value) { write16(p.linear(), value); }

    // A far pointer stored as offset, segment.
    FarPtr read_far(uint32_t address) const { return {read16(address + 2), read16(address)}; }
    void write_far(uint32_t address, FarPtr p) {
        write16(address, p.offset);
        write16(address + 2, p.segment);
    }

    void read_block(uint32_t address, std::span<uint8_t> out) const;
    void write_block(uint32_t address, std::span<const uint8_t> in);
    void fill(uint32_t address, uint32_t count, uint8_t value);
    // A NUL-terminated string of at most `limit` characters.
    std::string read_string(uint32_t address, size_t limit = 256) const;
    void write_string(uint32_t address, const std::string& text, bool terminate = true);

    // Number of byte writes into the video memory window so far; the
    // scenario runner watches it to see whether the screen is still changing.
    uint64_t video_writes() const { return video_writes_; }

private:
    std::array<uint8_t, kSize> bytes_;
    uint64_t video_writes_ = 0;
};

}  // namespace pc
