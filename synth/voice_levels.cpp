/*
 * Scales by integer arithmetic, multiplying before dividing to keep precision.
 */
#include "synth/voice_levels.h"

#include <algorithm>

#include "synth/protocol.h"

namespace synth {

VoiceLevels voice_levels(const Voice& voice) {
    VoiceLevels levels;
    // 15 gives 1500 / 12 = 125.
    if (voice.volume) levels.volume = std::clamp(*voice.volume * 100 / kNormalVolume, 0, 200);
    // 45 gives 2250 / 24 = 93, rounded down.
    if (voice.pitch) levels.pitch = std::clamp(*voice.pitch * 50 / kNormalPitch, 0, 100);
    if (voice.rate) levels.fast = voice.rate->letter == kRateFast;
    return levels;
}

}  // namespace synth
