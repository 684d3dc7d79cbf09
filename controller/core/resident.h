#pragma once
// One resident copy of the speech controller: every piece of its state, in
// one place, as the program's one data area. Each folder keeps its records in
// its own part, each part over the one below (machine/machine_part.h); the
// Resident is the topmost. Nothing in the controller is global, so every
// machine gets a fresh copy.

#include <cstdint>

#include "controller/core/activity.h"
#include "controller/core/hand_over_points.h"
#include "controller/core/idle_worker.h"
#include "controller/core/residency.h"
#include "controller/core/screen_echo.h"
#include "controller/core/service.h"
#include "controller/menus/menus_part.h"

namespace controller {

struct Resident : MenusPart {
    Resident(pc::Machine& machine_, pc::CodeArea& code_, uint16_t data_segment_, uint16_t psp_)
        : MenusPart(machine_, code_, data_segment_, psp_) {
        set_hand_over_points(*this);
    }

    StartupState startup;
    ServiceState service;
    IdleState idle;

    EchoState echo;
};

}  // namespace controller
