#pragma once
// The hook block: the 68-byte control record a hooked vector points at. Its
// first bytes are the code that runs (NOP, CALL FAR dispatcher); the rest
// tells the dispatcher where the handler, its stack and the previous vector
// are, and carries the signature and identification text by which another
// program (the loader, a second copy) recognises an installed hook.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/memory.h"

namespace shared {

#pragma pack(push, 1)
struct HookBlock {
    uint8_t nop;        // 0x90
    uint8_t call_far;   // 0x9A
    uint16_t dispatcher_offset;
    uint16_t dispatcher_segment;
    uint8_t iret;       // 0xCF, never executed
    uint8_t retf;       // 0xCB, never executed
    uint16_t stack_offset;
    uint16_t stack_segment;
    uint16_t slice_size;
    uint16_t stack_top;
    uint16_t data_segment;
    uint16_t extra_segment;
    uint16_t handler_offset;
    uint16_t handler_segment;
    uint16_t psp;
    uint16_t previous_offset;
    uint16_t previous_segment;
    uint16_t level;
    uint16_t max_level;
    uint16_t signature;
    uint16_t complement;
    char ident[16];
    uint16_t reserved_36;
    uint16_t reserved_38;
    uint8_t reserved_3a[10];

    pc::FarPtr dispatcher() const { return {dispatcher_segment, dispatcher_offset}; }
    pc::FarPtr stack_area() const { return {stack_segment, stack_offset}; }
    pc::FarPtr handler() const { return {handler_segment, handler_offset}; }
    pc::FarPtr previous() const { return {previous_segment, previous_offset}; }
};
#pragma pack(pop)

static_assert(sizeof(HookBlock) == 68);
static_assert(offsetof(HookBlock, dispatcher_offset) == 0x02);
static_assert(offsetof(HookBlock, iret) == 0x06);
static_assert(offsetof(HookBlock, stack_offset) == 0x08);
static_assert(offsetof(HookBlock, slice_size) == 0x0C);
static_assert(offsetof(HookBlock, stack_top) == 0x0E);
static_assert(offsetof(HookBlock, data_segment) == 0x10);
static_assert(offsetof(HookBlock, extra_segment) == 0x12);
static_assert(offsetof(HookBlock, handler_offset) == 0x14);
static_assert(offsetof(HookBlock, psp) == 0x18);
static_assert(offsetof(HookBlock, previous_offset) == 0x1A);
static_assert(offsetof(HookBlock, level) == 0x1E);
static_assert(offsetof(HookBlock, max_level) == 0x20);
static_assert(offsetof(HookBlock, signature) == 0x22);
static_assert(offsetof(HookBlock, complement) == 0x24);
static_assert(offsetof(HookBlock, ident) == 0x26);
static_assert(offsetof(HookBlock, reserved_36) == 0x36);
static_assert(offsetof(HookBlock, reserved_3a) == 0x3A);

constexpr uint8_t kOpNop = 0x90;
constexpr uint8_t kOpCallFar = 0x9A;
constexpr uint8_t kOpIret = 0xCF;
constexpr uint8_t kOpRetf = 0xCB;
constexpr uint16_t kHookSignature = 0x3042;
constexpr uint16_t kHookComplement = 0xCFBD;
// A block must lie wholly inside its segment.
constexpr uint16_t kHookOffsetLimit = 0xFFBD;
// The far call's return address is this far into the block.
constexpr uint16_t kHookReturnOffset = 6;

// Identification texts: 15 characters and a NUL; all 16 bytes are compared.
constexpr std::string_view kIdentKeyboardService = "INT16  12/10/87";
constexpr std::string_view kIdentKeyboardHardware = "INT09  12/10/87";
constexpr std::string_view kIdentVideo = "INT10  01/04/88";
constexpr std::string_view kIdentIdle = "INT28  01/13/88";
constexpr std::string_view kIdentService = "INT6X  08/16/88";

HookBlock read_hook_block(const pc::Memory& memory, pc::FarPtr at);
void write_hook_block(pc::Memory& memory, pc::FarPtr at, const HookBlock& block);

// `at` when it addresses a hook block with this identification text (not
// null, offset below 0xFFBD, both signature words, all 16 text bytes),
// otherwise a null pointer.
pc::FarPtr hook_find(const pc::Memory& memory, pc::FarPtr at, std::string_view ident);

}  // namespace shared
