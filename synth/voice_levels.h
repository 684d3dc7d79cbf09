#pragma once
// The protocol's voice values on the scales of host speech engines. The
// controller sends volume n V with n from 1 to 15 (12 by default), pitch
// n P with n from 3 to 45 (three times the menus' 1 to 15, 24 by default)
// and one of two rate letters: C for the fast rate, E for the normal one.
// The defaults land on each engine's own normal voice.

#include "synth/sink.h"

namespace synth {

constexpr int kNormalVolume = 12;
constexpr int kNormalPitch = 24;

struct VoiceLevels {
    int volume = 100;   // percent of the engine's normal loudness, 0 to 200
    int pitch = 50;     // 0 to 100, 50 being the engine's normal pitch
    bool fast = false;  // rate letter C; E, or no rate yet, is the normal rate
    friend bool operator==(const VoiceLevels&, const VoiceLevels&) = default;
};

// Values never sent count as the engine's normal ones.
VoiceLevels voice_levels(const Voice& voice);

}  // namespace synth
