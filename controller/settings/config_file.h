#pragma once
// The configuration file: the settings block behind a 30-byte header, read
// and written whole. Loading replaces the block, takes any value no menu
// can set into range (settable_values.h), and then has each table's owner
// rebuild what it derives from it (frames, macro index, monitor sums,
// voices).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "controller/machine/settings_block.h"

namespace controller {

struct SettingsPart;

inline constexpr std::string_view kConfigHeader = "YARO Configuration file";
inline constexpr std::string_view kConfigVersion = " v1.20";
inline constexpr uint8_t kConfigHeaderEnd = 0x1A;  // written, not tested
inline constexpr size_t kConfigFileSize = kSettingsFileOffset + kSettingsBlockSize;
static_assert(kConfigHeader.size() + kConfigVersion.size() + 1 == kSettingsFileOffset);
static_assert(kConfigFileSize == 5142);

inline constexpr std::string_view kStartupConfigName = "YARO.YCF";

using ConfigImage = std::array<uint8_t, kConfigFileSize>;

struct ConfigState {
    // Set while the resident installs itself: messages go to the console
    // and no beep sounds.
    uint8_t startup_flag = 0;
};

// Service function 1: 0 when the file was loaded, 1 when it is not a
// configuration file (it cannot be opened, or its header or version is not
// there); then nothing has changed.
uint8_t config_load(SettingsPart& resident, const char* name);
// Service function 2: always 0. A save that fails says why (a message).
uint8_t config_save(SettingsPart& resident, const char* name);

// config_load on a file's contents, as far as they go.
uint8_t config_apply(SettingsPart& resident, std::span<const uint8_t> file);
// What config_save writes.
void config_image(const SettingsPart& resident, ConfigImage& image);

}  // namespace controller
