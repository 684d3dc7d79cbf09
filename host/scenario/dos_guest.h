#pragma once
// The real guest: DOS on the machine with drive C: on the scenario's drive
// and the project's programs installed.

#include "host/scenario/guest.h"

namespace host {

// With `host_programs`, BRIDGE runs host programs; without, it refuses.
GuestFactory dos_guest(bool host_programs = false);

}  // namespace host
