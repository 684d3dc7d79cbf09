/*
 * Builds a Resident on a bare machine, without DOS or an installation, and checks that
 * construction alone sets the default volume and key map.
 */
#include "controller/core/resident.h"

#include <gtest/gtest.h>

namespace controller {
namespace {

TEST(Resident, StartsWithTheInitialSettingsAndDefaultKeyMap) {
    pc::Machine machine;
    pc::CodeArea code{machine.natives, pc::FarPtr{0x5000, 0x8000}, 0x100};
    Resident resident{machine, code, 0x5000, 0x4FF0};
    EXPECT_EQ(resident.settings.general.volume[kVoiceSpeechPad].get(), 12);
    EXPECT_EQ(resident.key_map, kDefaultKeyMap);
}

}  // namespace
}  // namespace controller
