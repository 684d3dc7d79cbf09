/*
 * Switches the emulation flag and both route timeouts together: 54 ticks each when on, 8 vertical
 * and 18 horizontal when off.
 */
#include "controller/commands/mode_state.h"

namespace controller {

void set_emulation(ModeState& modes, bool on) {
    modes.emulation = on ? kEmulationOn : 0;
    modes.vertical_route_timeout = on ? kEmulationRouteTimeout : kVerticalRouteTimeout;
    modes.horizontal_route_timeout = on ? kEmulationRouteTimeout : kHorizontalRouteTimeout;
    modes.idle_threshold = kIdleThreshold;
}

}  // namespace controller
