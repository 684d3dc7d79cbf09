#include "controller/core/speech_controller.h"

#include "controller/core/activity.h"
#include "controller/core/residency.h"

namespace controller {

dos::ProgramImage SpeechController::image() const {
    // Room in DGROUP for the hook blocks, the private stacks (8497 bytes)
    // and the buffers the resident allocates from its near heap.
    return dos::ProgramImage{0x0800, 0xC000, 0x1000};
}

int SpeechController::main(dos::Process& process) {
    resident_ = std::make_unique<Resident>(process.machine(), process.code(), process.data_segment(),
                                           process.psp());
    return controller_main(*resident_, process);
}

bool SpeechController::work_under_way() const {
    return resident_ && controller::work_under_way(*resident_);
}

}  // namespace controller
