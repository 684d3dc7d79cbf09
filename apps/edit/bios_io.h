#pragma once
// EDIT's only ways to the screen and the keyboard: the video BIOS (INT 10h
// 02h, 09h, 06h/07h) and the keyboard BIOS (INT 16h 00h), issued from the
// program with the registers set as the BIOS expects and restored after.

#include <cstdint>

#include "apps/edit/screen.h"
#include "pc/bios_keyboard.h"
#include "pc/cpu.h"

namespace apps::edit {

class BiosVideo : public VideoOutput {
  public:
    // Writes go to the display page that is active now (INT 10h 0Fh).
    explicit BiosVideo(pc::Cpu& cpu);

    void set_cursor(int row, int column) override;
    void write(Cell cell, int count) override;
    void scroll(int top, int bottom, int lines, uint8_t attribute) override;

    uint8_t page() const { return page_; }

  private:
    pc::Cpu& cpu_;
    uint8_t page_ = 0;
};

// Waits for a key (INT 16h 00h).
pc::KeyWord read_key(pc::Cpu& cpu);

}  // namespace apps::edit
