#pragma once
// HOOK10: hooks INT 10h and stays resident, passing every call on to the
// handler it replaced, as any resident program loaded after the screen
// reader would. It shows that the screen reader copes with a hook above
// its own.

#include <memory>

#include "dos/program.h"
#include "pc/memory.h"

namespace apps {

class Hook10 : public dos::Program {
  public:
    // A PSP, one routine and a little near heap: the rest is given back.
    dos::ProgramImage image() const override { return {0x0040, 0x0800, 0x0600}; }
    int main(dos::Process& process) override;

  private:
    pc::FarPtr previous_;
};

std::unique_ptr<dos::Program> make_hook10();

}  // namespace apps
