/*
 * Decides when the open main menu takes over the reading commands and passes those requests to the
 * installed reader.
 */
#include "controller/review/menu_hand_over.h"

#include "controller/review/review_part.h"

namespace controller {

bool menu_reading(const ReviewPart& resident) {
    return resident.menu_session.open && !yaro_is_active(resident);
}

void menu_read(ReviewPart& resident, MenuReading what) {
    if (resident.menu_reader != nullptr) resident.menu_reader(resident, what);
}

}  // namespace controller
