// Which full-screen display mode serves 640 x 480 and which 800 x 600: the main display's
// 32-bit modes are listed into a fixed table, sorted, and the cheapest fit is chosen per size.
#pragma once

#include <cstdint>

#include "gfx/renderer_table.h"
#include "platform/vid_driver.h"

inline constexpr int kDisplayModeTableSize = 200;
inline constexpr int kDisplayModeMaxListed = kDisplayModeTableSize - 1; // one entry stays the terminator
inline constexpr int kDisplayModeTargets = 2;
inline constexpr int kPreferredRefreshHz = 72;
inline constexpr int kStretchedCost = 100;
inline constexpr int kDisplayModuleOpenGL = 3;

struct DisplayModeEntry
{
    std::uint32_t sizeWord;                  // bit 0 stretched, bits 1-15 width, bits 16-31 height
    std::int32_t refresh;                    // 16.16 hertz, 0 when the display reports none
    std::uint8_t state[kDisplayModeTargets]; // 1 listed, 3 chosen for the target
    std::uint8_t match[kDisplayModeTargets]; // 1 when equal to the target's choice
};
static_assert(sizeof(DisplayModeEntry) == 12);

inline constexpr std::uint32_t DisplayModeSizeWord(std::uint32_t width, std::uint32_t height, bool stretched)
{
    return (height << 16) | ((width & 0x7FFF) << 1) | (stretched ? 1u : 0u);
}
inline constexpr std::uint32_t DisplayModeWidth(std::uint32_t sizeWord) { return (sizeWord >> 1) & 0x7FFF; }
inline constexpr std::uint32_t DisplayModeHeight(std::uint32_t sizeWord) { return sizeWord >> 16; }

// The whole choice over a given list of modes (the display's, or a test's).
void MacGetDisplayModesFrom(const DisplayModeInfo* modes, int count, DisplayModeDesc* mode640,
                            DisplayModeDesc* mode800);
// Over the main display; every pointer may be null.
void MacGetDisplayModes(int* displayModule, int* option4Value, int* textureDepthFlag, std::uint32_t* displayId,
                        DisplayModeDesc* mode640, DisplayModeDesc* mode800);
// The table as the last call left it.
const DisplayModeEntry* MacDisplayModeTable();
