#include "controller/settings/load_links.h"

#include <cstring>

#include "controller/core/resident.h"

namespace controller {

// Until macros exist there is no key index: every key is new, and a record
// simply takes the next slot.

void macro_index_clear(Resident&) {}

void macro_store(Resident& resident, const uint8_t* record) {
    uint8_t& count = resident.settings.general.macro_count;
    std::memmove(resident.settings.macro_table.data() + size_t{count} * kMacroRecordSize, record, kMacroRecordSize);
    ++count;
}

}  // namespace controller
