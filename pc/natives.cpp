/*
 * Writes a trap opcode and its exit instruction into emulated memory and records the C++ routine
 * under the trap's linear address, where find looks it up. CodeArea hands out consecutive
 * addresses in one segment and refuses a routine that would pass its end.
 */
#include "pc/natives.h"

#include "pc/fault.h"

namespace pc {

uint16_t Natives::size_of(NativeExit exit) {
    switch (exit) {
        case NativeExit::kNone: return 1;
        case NativeExit::kIret:
        case NativeExit::kRetf: return 2;
        case NativeExit::kRetf2: return 4;
    }
    return 1;
}

FarPtr Natives::place(FarPtr at, std::string name, NativeRoutine routine, NativeExit exit) {
    uint32_t address = at.linear();
    memory_.write8(address, kTrapOpcode);
    switch (exit) {
        case NativeExit::kNone: break;
        case NativeExit::kIret: memory_.write8(address + 1, 0xCF); break;
        case NativeExit::kRetf: memory_.write8(address + 1, 0xCB); break;
        case NativeExit::kRetf2:
            memory_.write8(address + 1, 0xCA);
            memory_.write16(address + 2, 2);
            break;
    }
    // Keyed by linear address, so any segment:offset pair for the same byte reaches this entry;
    // placing again here replaces it.
    entries_[address] = Entry{std::move(name), std::make_shared<const NativeRoutine>(std::move(routine))};
    return at.plus(size_of(exit));
}

void Natives::remove_range(uint32_t first, uint32_t last) {
    std::erase_if(entries_, [&](const auto& item) { return item.first >= first && item.first <= last; });
}

const Natives::Entry* Natives::find(uint32_t linear) const {
    auto it = entries_.find(linear);
    return it == entries_.end() ? nullptr : &it->second;
}

FarPtr CodeArea::add(std::string name, NativeRoutine routine, NativeExit exit) {
    // The sum is 32 bits wide and cannot wrap: with end_ at 0x10000, offset 0xFFFE plus 4 gives
    // 0x10002 and throws before anything is written.
    if (next_.offset + uint32_t{Natives::size_of(exit)} > end_)
        throw MachineFault("no code space left for " + name + " at " + to_string(next_));
    FarPtr at = next_;
    next_ = natives_->place(at, std::move(name), std::move(routine), exit);
    return at;
}

}  // namespace pc
