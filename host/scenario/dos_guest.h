#pragma once
// The real guest: DOS on the machine with drive C: on the scenario's drive
// and the project's programs installed.

#include "host/scenario/guest.h"

namespace host {

GuestFactory dos_guest();

}  // namespace host
