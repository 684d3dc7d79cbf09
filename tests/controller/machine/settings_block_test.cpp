// The settings block as a configuration file holds it: the initial values at
// their file offsets, 16-bit values low byte first.

#include "controller/machine/settings_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace controller {
namespace {

// The file image from offset 30 on, as config_save would write it.
std::array<uint8_t, kSettingsFileOffset + kSettingsBlockSize> file_image(
    const SettingsBlock& block) {
    std::array<uint8_t, kSettingsFileOffset + kSettingsBlockSize> file{};
    std::memcpy(file.data() + kSettingsFileOffset, &block, sizeof block);
    return file;
}

TEST(SettingsBlock, InitialValuesAtTheirFileOffsets) {
    const auto file = file_image(initial_settings());
    struct Byte {
        size_t offset;
        uint8_t value;
    };
    // clang-format off
    const Byte expected[] = {
        {30, 0},    {31, 1},    {32, 0},    {33, 1},    {34, 0},     // reserved, interruptables
        {35, 1},    {36, 0},    {41, 1},    {42, 0},                 // rates
        {43, 8},    {44, 0},    {49, 8},    {50, 0},                 // pitches
        {51, 12},   {52, 0},    {57, 12},   {58, 0},                 // volumes
        {59, 8},    {60, 0},    {65, 8},    {66, 0},                 // reserved words
        {67, 0},    {68, 0},    {69, 'C'},  {70, 1},    {71, 1},    {72, 1},  {73, 0},
        {74, 'A'},  {75, 0},    {76, 3},    {77, 1},    {78, 0},
        {79, 0},    {2978, 0},                                       // macro table
        {2979, 0},  {2980, 0},  {2981, 0},  {2982, 24}, {2983, 79}, {2984, 0},  // frame 0
        {4179, 0},  {4180, 0},  {4181, 0},  {4182, 24}, {4183, 79}, {4184, 0},  // frame 200
        {4185, 'F'}, {4186, 0}, {4187, 'S'}, {4188, 'F'}, {4189, 0}, {4190, 1},
        {4191, 0xFF}, {4192, 0xFF}, {4250, 0xFF}, {4251, 0},         // monitor spots, count
        {4252, 0x7F}, {5141, 0x7F},                                    // placemarkers: empty
    };
    // clang-format on
    for (const Byte& byte : expected) EXPECT_EQ(file[byte.offset], byte.value) << byte.offset;
}

TEST(SettingsBlock, WordsAreLittleEndianInPlace) {
    SettingsBlock block = initial_settings();
    block.general.volume[kVoiceKeyboard].set(0x1234);
    block.reading.case_mode = kCaseFull;
    block.placemarker_table.back() = 0xAB;
    const auto file = file_image(block);
    EXPECT_EQ(file[55], 0x34);
    EXPECT_EQ(file[56], 0x12);
    EXPECT_EQ(file[4187], 'F');
    EXPECT_EQ(file[5141], 0xAB);
    EXPECT_EQ(block.general.volume[kVoiceKeyboard].get(), 0x1234);
}

}  // namespace
}  // namespace controller
