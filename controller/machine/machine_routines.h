#pragma once
// The routines that touch the PC directly, shared by the whole controller,
// one file a group: the BIOS keyboard buffer, the tick count and waiting,
// the speaker, far copies, the text screen's rectangles that the menus save,
// restore and paint, and BIOS calls.

#include "controller/machine/beeps.h"
#include "controller/machine/bios_calls.h"
#include "controller/machine/far_move.h"
#include "controller/machine/key_buffer.h"
#include "controller/machine/screen_rectangles.h"
#include "controller/machine/ticks.h"
