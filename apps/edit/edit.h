#pragma once
// EDIT [file]: a full-screen text editor, an ordinary DOS application. It
// draws through INT 10h, reads keys through INT 16h 00h and keeps its files
// through DOS. Esc leaves at once, without asking: changes not saved with
// F2 are dropped. It starts and ends on a cleared screen. A file it cannot
// read (other than one that does not exist yet) ends it with exit code 1
// before it draws anything, so it never overwrites what it could not show.

#include <memory>

#include "dos/program.h"

namespace apps {

class Edit : public dos::Program {
  public:
    int main(dos::Process& process) override;
};

std::unique_ptr<dos::Program> make_edit();

}  // namespace apps
