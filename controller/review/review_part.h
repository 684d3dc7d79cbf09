#pragma once
// The resident's review part: the screen model, the reading and routing
// state, the frames, the searches and the monitor, over the commands part.
// What it asks of the floors above goes through its hand-over points.

#include "controller/commands/commands_part.h"
#include "controller/review/attributes.h"
#include "controller/review/enhancement_search.h"
#include "controller/review/frames.h"
#include "controller/review/menu_hand_over.h"
#include "controller/review/position_monitor.h"
#include "controller/review/reading.h"
#include "controller/review/routing.h"
#include "controller/review/screen_model.h"
#include "controller/review/string_search.h"

namespace controller {

struct ReviewPart : CommandsPart {
    using CommandsPart::CommandsPart;

    ScreenModel screen;
    ReadingState reading;
    RouteState route;
    AttributeState attributes;
    FrameState frames;
    SearchState search;
    StringSearchState search_string;
    MonitorState monitor;

    // The hand-over point to the menus above: reading the box while the
    // main menu is open (review/menu_hand_over.h).
    MenuReader menu_reader = nullptr;
};

}  // namespace controller
