/*
 * Wraps video and keyboard BIOS interrupts as plain calls: each packs its arguments into register
 * halves with word, and call_bios loads them, raises the interrupt and hands back the results. The
 * display page is read once, at construction, and later cursor moves and writes name it.
 */
#include "apps/edit/bios_io.h"

#include <cstdlib>

#include "pc/bios_video.h"

namespace apps::edit {

namespace {

constexpr uint16_t word(int high, int low) {
    return static_cast<uint16_t>(((high & 0xFF) << 8) | (low & 0xFF));
}

// One BIOS call: AX to DX in, the registers the BIOS left out; the CPU's
// own registers are as before.
pc::Registers call_bios(pc::Cpu& cpu, uint8_t interrupt, uint16_t ax, uint16_t bx = 0,
                        uint16_t cx = 0, uint16_t dx = 0) {
    pc::Registers saved = cpu.regs;
    cpu.regs.ax = ax;
    cpu.regs.bx = bx;
    cpu.regs.cx = cx;
    cpu.regs.dx = dx;
    cpu.interrupt(interrupt);
    pc::Registers out = cpu.regs;
    cpu.regs = saved;
    return out;
}

}  // namespace

BiosVideo::BiosVideo(pc::Cpu& cpu) : cpu_(cpu) {
    page_ = call_bios(cpu_, pc::kVideoInterrupt, word(pc::video::kGetMode, 0)).bh();
}

void BiosVideo::set_cursor(int row, int column) {
    call_bios(cpu_, pc::kVideoInterrupt, word(pc::video::kSetCursor, 0), word(page_, 0), 0,
              word(row, column));
}

// Function 09h writes at the cursor and leaves it there, so the caller must place the cursor
// before each run.
void BiosVideo::write(Cell cell, int count) {
    call_bios(cpu_, pc::kVideoInterrupt, word(pc::video::kWriteCell, cell.character),
              word(page_, cell.attribute), static_cast<uint16_t>(count));
}

// The BIOS takes a direction and a count, not a sign: -3 becomes function 07h with AL 3. Zero
// lines blanks the whole window.
void BiosVideo::scroll(int top, int bottom, int lines, uint8_t attribute) {
    uint8_t function = lines >= 0 ? pc::video::kScrollUp : pc::video::kScrollDown;
    call_bios(cpu_, pc::kVideoInterrupt, word(function, std::abs(lines)), word(attribute, 0),
              word(top, 0), word(bottom, kScreenColumns - 1));
}

pc::KeyWord read_key(pc::Cpu& cpu) {
    return call_bios(cpu, pc::kKeyboardService, word(pc::keyboard_service::kRead, 0)).ax;
}

}  // namespace apps::edit
