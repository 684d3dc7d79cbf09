#pragma once
// How the loader and the resident's own menus call the resident's service
// interrupt, and how the video hook reports where that interrupt is.

#include <cstdint>

namespace shared {

// AL on entry.
constexpr uint8_t kServiceLoadConfiguration = 1;
constexpr uint8_t kServiceSaveConfiguration = 2;
constexpr uint8_t kServiceLoadDictionary = 3;
constexpr uint8_t kServiceSaveDictionary = 4;

// AL on return.
constexpr uint8_t kServiceDone = 0;
constexpr uint8_t kServiceNotConfiguration = 1;
constexpr uint8_t kServiceNoSuchFunction = 2;

// ES:SI names the file: at most this many characters and a NUL.
constexpr int kServiceNameLength = 77;

// The service vector is the first free one from here to kServiceVectorLast.
constexpr uint8_t kServiceVectorFirst = 0x61;
constexpr uint8_t kServiceVectorLast = 0x67;

// INT 10h with AH = 90h: the video hook answers with the service vector in
// AH; without the resident, AH comes back as 90h.
constexpr uint8_t kVideoQueryService = 0x90;

}  // namespace shared
