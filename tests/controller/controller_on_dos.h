#pragma once
// The virtual DOS with the speech controller on drive C: as DECTLK.EXE and
// the synthesizer on COM1: where the tests of the controller as a DOS
// program start. controller_program is the copy DOS ran last.

#include <memory>

#include "controller/core/speech_controller.h"
#include "dos/dos.h"
#include "synth/synthesizer.h"
#include "tests/dos/dos_fixture.h"

namespace controller::testing {

class ControllerOnDos : public dos_test::DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        make_dos();
        dos->programs().add("DECTLK", [this] {
            auto program = std::make_unique<SpeechController>();
            controller_program = program.get();
            return program;
        });
        dos::install_stubs(drive, {{"DECTLK.EXE", "DECTLK"}});
    }

    synth::Synthesizer synthesizer{machine, 1};
    SpeechController* controller_program = nullptr;
};

}  // namespace controller::testing
