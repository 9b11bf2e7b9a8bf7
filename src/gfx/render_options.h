// The front's render options: the palette and palette table it keeps so that a renderer
// opened later shows the same colours, gamma and contrast from the preferences, the
// perspective switches and view centre, light and shadow options and the fixed scale factor.
#pragma once

#include <cstdint>

inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteBytes = kPaletteEntries * 4;
inline constexpr int kPaletteTableBytes = 288; // 72 pointers of the 32-bit layout
inline constexpr std::int32_t kDefaultGamma = 155;
inline constexpr std::int32_t kDefaultContrast = 100;
inline constexpr std::int32_t kPerspectiveRange = 50 << 16; // map units either side of the view centre
inline constexpr int kNeutralScaleFactor = 256;
inline constexpr const char* kGfxPrefsKey = "Morvex II";

int VrGfxSetPalette(const std::uint8_t* palette);
int VrGfxSetPaletteTable(const std::uint8_t* table);

int VrGfxSetGamma(int gamma);
int VrGfxCanSetGamma();
void VrGfxApplyDisplayPrefs();

void VrGfxSetPerspectiveOption(int value);
void VrGfxSetPerspectiveOn(int value);
int VrGfxIsPerspectiveOn();
int VrGfxIsPerspectiveView();
int VrGfxSetViewCenter(std::int32_t x, std::int32_t y);
int VrGfxIsInPerspectiveRange(std::int32_t x, std::int32_t y);
int VrGfxProjectPoint(std::int32_t x, std::int32_t y, std::int32_t height, int* screenX, int* screenY);
int VrGfxProjectPointHeight(std::int32_t x, std::int32_t y, std::int32_t height, int* screenX, int* screenY,
                            int tall);
int VrGfxResetHeightScale();

void VrGfxSetLightQuality(int value);
void VrGfxToggleLightQuality();
int VrGfxGetLightQuality();
void VrGfxSetBlendedShadows(int value);
void VrGfxSetStateWord4();
void VrGfxClearStateWord13();
void VrGfxSetViewShift(int value);
int VrGfxGetViewShift();

int VrGfxApplyScaleFactor();
int VrGfxResetScaleFactor();
int VrGfxGetScaleFactor();
