#pragma once
// The speech controller as a DOS program: one program under the names of
// the synthesizers it drives (ACNTSA, DECTLK, BNS, PSS). Its object, and
// the Resident in it, live as long as the program stays resident.

#include <memory>

#include "controller/core/resident.h"
#include "dos/program.h"

namespace controller {

class SpeechController : public dos::Program {
public:
    dos::ProgramImage image() const override;
    int main(dos::Process& process) override;
    bool work_under_way() const override;

    Resident* resident() { return resident_.get(); }

private:
    std::unique_ptr<Resident> resident_;
};

}  // namespace controller
