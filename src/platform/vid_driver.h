// The one video driver of the base library: it keeps the requested and current
// display mode and a 256-entry palette as plain values, counts cursor show and
// hide calls, and hands cursor moves and mode changes to the shell's hooks
// (the shell and the renderer do the real display work).
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

struct VidRequestedMode
{
    std::uint32_t width, height, rowWidth, bitsPerPixel;
    std::uint32_t flags; // two low bytes of flags; the second is written back by SetMode
};
static_assert(sizeof(VidRequestedMode) == 20);

struct VidCurrentMode
{
    std::uint32_t width, height, rowWidth, bitsPerPixel;
    std::uint32_t flags;
    std::uint32_t exclusive;
};
static_assert(sizeof(VidCurrentMode) == 24);

using VidCursorCallback = void (*)();
using VidSuspendHook = int (*)(); // non-zero allows
using VidModeHook = std::uint8_t (*)(std::uint8_t takingScreen);
using VidCursorSetHook = std::uint8_t (*)(std::int16_t* x, std::int16_t* y);
using VidCursorGetHook = std::uint8_t (*)(std::int32_t* x, std::int32_t* y);

// The driver's operations in their slot order; slots that only return a constant are filled
// with small functions that do so.
struct VidDriverOps
{
    int (*setMode)(VidRequestedMode* requested, const VidCurrentMode* current, std::uint32_t modeFlags,
                   void* data);
    int (*restore)();
    int (*slot3)();
    int (*slot4)();
    int (*slot5)();
    int (*slot6)();
    std::uint8_t (*getCursorPos)(std::int32_t* x, std::int32_t* y);
    int (*slot8)();
    std::uint8_t (*getCursorPos2)(std::int32_t* x, std::int32_t* y);
    int (*slot10)();
    std::uint8_t (*setCursorPos)(std::int16_t* x, std::int16_t* y);
    int (*hideCursor)();
    int (*showCursor)();
    int (*getCursorCount)();
    int (*syncCursor)();
    int (*suspend)();
    int (*resume)();
    int (*slots18to22[5])();
    BOOL (*getMode)(std::uint8_t out[24]);
    int (*slot24)();
    int (*slot25)();
    int (*slot26)();
    int (*setPalette)(const std::uint32_t* entries, int count, int first);
    int (*getPalette)(std::uint32_t* entries, int count, int first);
    void (*slot29)();
    int (*slot30)();
    int (*getModeFlags)(std::uint32_t* out);
    void* slots32to35[4];
    int (*setSuspendHooks)(VidSuspendHook suspend, VidSuspendHook resume);
    int (*setCursorCallbacks)(VidCursorCallback apply, VidCursorCallback show, VidCursorCallback hide);
    void* slots38to39[2];
    int (*slot40)();
    int (*setFlag)(std::uint8_t flag);
    std::uint8_t (*getFlag)();
};

struct VidDriver
{
    std::uint32_t reserved[2];
    VidRequestedMode requested;
    VidCurrentMode current;
    const VidDriverOps* ops;
};

VidDriver* ZVidDriverCurrent();
BOOL ZVidDriverSelect(int kind);
std::uint8_t ZVidDriverCallModeHook(std::uint8_t takingScreen);
void ZVidDriverSetModeHook(VidModeHook hook);
void ZVidDriverSetCursorSetHook(VidCursorSetHook hook);
void ZVidDriverSetCursorGetHook(VidCursorGetHook hook);

// The emulated ShowCursor: the new display count (below 0: hidden).
int ShowCursor(BOOL show);

// One display mode as the platform lists it.
struct DisplayModeInfo
{
    std::uint32_t width, height;
    const char* pixelEncoding; // one character per bit; digits or 'F' mark floating-point encodings
    double refreshRate;
    bool stretched;
};
// The index of the chosen mode in `modes`, or -1.
int MacChooseDisplayModeFrom(const DisplayModeInfo* modes, int count, std::uint32_t width, std::uint32_t height,
                             std::uint32_t bitsPerPixel, std::uint32_t refreshRate, bool stretched,
                             bool acceptInexact);
// Over the modes of an SDL display; false when none qualifies. SDL_Init(SDL_INIT_VIDEO) must have run.
bool MacChooseDisplayMode(int display, std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                          std::uint32_t refreshRate, bool stretched, bool acceptInexact, DisplayModeInfo* chosen);

struct POINT;
// Through the current driver's cursor slots; FALSE for a null point.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
HANDLE LoadCursor(HANDLE instance, const char* name);
// The mouse in global coordinates, and a warp to x (high 16 bits) and y (low 16 bits).
void MacGetGlobalMouse(POINT* point);
void MacWarpCursor(std::int32_t packed);
