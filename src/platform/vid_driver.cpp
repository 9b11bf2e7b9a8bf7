// The null video driver, its hooks, and the choice of a display mode.
#include "platform/vid_driver.h"
#include "platform/win32/win32_user.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Keeps a pretend display in two static records, this state block and the driver record, and picks
// real display modes from SDL's list. Callers reach the driver through the current driver's table
// of function pointers; those functions change the state and then run a cursor callback or a hook.
// Setting a mode only stores numbers and resets the cursor count, the palette and the suspended
// flag. Mode choice is separate: SDL's modes are rewritten as plain records, scored, and the
// lowest score wins.
struct VidDriverState
{
    // While this is non-zero, hide and show calls still move the count but leave the screen's
    // cursor alone; resuming catches up.
    std::uint8_t suspended;
    std::uint32_t modeFlags;
    std::int32_t cursorCount; // 0: visible
    std::uint32_t palette[256];
    std::uint8_t flag;
    VidCursorCallback applyCursor, showCursor, hideCursor;
    VidSuspendHook suspendHook, resumeHook;
    // Setting a mode does not run this hook; it runs only through ZVidDriverCallModeHook.
    VidModeHook modeHook;
    VidCursorSetHook cursorSetHook;
    VidCursorGetHook cursorGetHook;
};

// The platform's cursor exists only while its video is up; before and after, there is nothing to show.
bool sVideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
void sShowCursorCallback()
{
    if (sVideoUp())
        SDL_ShowCursor(SDL_ENABLE);
}
void sHideCursorCallback()
{
    if (sVideoUp())
        SDL_ShowCursor(SDL_DISABLE);
}
void sArrowCursor()
{
    if (sVideoUp())
        SDL_SetCursor(SDL_GetDefaultCursor());
}

// The values follow the field order. The SDL cursor functions serve until
// VidDriverSetCursorCallbacks replaces them, and the five hooks start null.
VidDriverState sVidDriverState{
    0,       0,       0,       {},      0,      sArrowCursor, sShowCursorCallback, sHideCursorCallback,
    nullptr, nullptr, nullptr, nullptr, nullptr};

void sApply()
{
    if (sVidDriverState.applyCursor)
        sVidDriverState.applyCursor();
}
void sHide()
{
    if (sVidDriverState.hideCursor)
        sVidDriverState.hideCursor();
}
void sShow()
{
    if (sVidDriverState.showCursor)
        sVidDriverState.showCursor();
}

VidDriver sNullVidDriver;

// `requested` must not be null, as it is read and its flags are written back; `current` may be
// null, and the mode is then derived from the request.
int VidDriverSetMode(VidRequestedMode* requested, const VidCurrentMode* current, std::uint32_t modeFlags, void*)
{
    VidDriverState& s = sVidDriverState;
    s.suspended = 0;
    s.modeFlags = modeFlags;
    s.cursorCount = 0;
    sApply();
    std::memset(s.palette, 0, sizeof s.palette);
    if (current)
        sNullVidDriver.current = *current;
    else
    {
        // Only the low byte of the flags carries over, so 0x108 gives 8, and the derived mode is
        // not exclusive.
        sNullVidDriver.current = {requested->width,        requested->height,       requested->rowWidth,
                                  requested->bitsPerPixel, requested->flags & 0xFF, 0};
    }
    // Copied before the caller's flags are rewritten below, so the driver's copy keeps the second
    // byte as it was asked for.
    sNullVidDriver.requested = *requested;
    // The second flag byte becomes 2 for an exclusive mode and 3 otherwise: 0x108 with a derived
    // mode goes back to the caller as 0x308.
    std::uint32_t second = 2 + (sNullVidDriver.current.exclusive ? 0 : 1);
    requested->flags = (requested->flags & ~0xFF00u) | (second << 8);
    return 1;
}

// Clears the suspended flag, mode flags and cursor count; the stored modes, the palette, the
// callbacks and the hooks stay.
int VidDriverRestore()
{
    sVidDriverState.suspended = 0;
    sVidDriverState.modeFlags = 0;
    sVidDriverState.cursorCount = 0;
    sApply();
    return 1;
}

int sZero() { return 0; }
int sOne() { return 1; }
void sEmpty() {}

// Without a hook the result is 0 and the outputs are left as they were.
std::uint8_t VidDriverGetCursorPos(std::int32_t* x, std::int32_t* y)
{
    return sVidDriverState.cursorGetHook ? sVidDriverState.cursorGetHook(x, y) : 0;
}

std::uint8_t VidDriverSetCursorPos(std::int16_t* x, std::int16_t* y)
{
    return sVidDriverState.cursorSetHook ? sVidDriverState.cursorSetHook(x, y) : 0;
}

// Only the step from 0 to -1 runs the hide callback. A second hide gives -2 and needs two shows to
// undo.
int VidDriverHideCursor()
{
    if (sVidDriverState.cursorCount == 0 && !sVidDriverState.suspended)
        sHide();
    return --sVidDriverState.cursorCount;
}

// Runs the show callback only when the count climbs back to exactly 0: from -2 the first show
// gives -1 and changes nothing on screen, the second gives 0. A show at 0 gives 1, so the next
// hide only returns to 0.
int VidDriverShowCursor()
{
    int count = ++sVidDriverState.cursorCount;
    if (count == 0 && !sVidDriverState.suspended)
        sShow();
    return count;
}

int VidDriverGetCursorCount() { return sVidDriverState.cursorCount; }

// Sets the cursor's look again and then hides it if the count says so. The count itself does not
// change.
int VidDriverSyncCursor()
{
    if (!sVidDriverState.suspended)
    {
        sApply();
        if (sVidDriverState.cursorCount < 0)
            sHide();
    }
    return sVidDriverState.cursorCount;
}

int VidDriverSuspend()
{
    if (sVidDriverState.suspended)
        return 1;
    // A hook that returns 0 refuses, and the driver stays unsuspended; a null hook counts as
    // consent.
    if (sVidDriverState.suspendHook && !sVidDriverState.suspendHook())
        return 0;
    sApply(); // the cursor becomes visible for whoever takes the screen
    sVidDriverState.suspended = 1;
    return 1;
}

int VidDriverResume()
{
    if (!sVidDriverState.suspended)
        return 1;
    if (sVidDriverState.resumeHook && !sVidDriverState.resumeHook())
        return 0;
    sVidDriverState.suspended = 0;
    sApply();
    // The count may have moved during the suspension, so the hidden state is taken from it now.
    if (sVidDriverState.cursorCount < 0)
        sHide();
    return 1;
}

// `out` must have room for 24 bytes, the asserted size of VidCurrentMode.
BOOL VidDriverGetMode(std::uint8_t out[24])
{
    std::memcpy(out, &sNullVidDriver.current, 24);
    return sNullVidDriver.current.exclusive != 0;
}

// Counts and offsets come from callers; the palette has 256 entries and nothing past them is touched.
bool sPaletteRange(int count, int first)
{
    // Subtracting from 256 avoids the overflow that first + count could have. With first 250, a
    // count of 6 passes and 7 fails; first 256 passes only with count 0.
    return count >= 0 && first >= 0 && first <= 256 && count <= 256 - first;
}

// All or nothing: a range that does not fit returns 0 before any entry is copied.
int VidDriverSetPalette(const std::uint32_t* entries, int count, int first)
{
    if (!sPaletteRange(count, first))
        return 0;
    std::memcpy(&sVidDriverState.palette[first], entries, std::size_t(count) * 4);
    return 1;
}

int VidDriverGetPalette(std::uint32_t* entries, int count, int first)
{
    if (!sPaletteRange(count, first))
        return 0;
    std::memcpy(entries, &sVidDriverState.palette[first], std::size_t(count) * 4);
    return 1;
}

int VidDriverGetModeFlags(std::uint32_t* out)
{
    *out = sVidDriverState.modeFlags;
    return 1;
}

int VidDriverSetSuspendHooks(VidSuspendHook suspend, VidSuspendHook resume)
{
    sVidDriverState.suspendHook = suspend;
    sVidDriverState.resumeHook = resume;
    return 1;
}

// A null callback turns its step off; it does not bring the SDL function back.
int VidDriverSetCursorCallbacks(VidCursorCallback apply, VidCursorCallback show, VidCursorCallback hide)
{
    sVidDriverState.applyCursor = apply;
    sVidDriverState.showCursor = show;
    sVidDriverState.hideCursor = hide;
    return 1;
}

int VidDriverSetFlag(std::uint8_t flag)
{
    sVidDriverState.flag = flag;
    return 1;
}

std::uint8_t VidDriverGetFlag() { return sVidDriverState.flag; }

// Entries are matched by position, so each must stay in its slot. The empty braces leave null
// pointers in slots 32 to 35, 38 and 39.
constexpr VidDriverOps kNullVidDriverOps = {
    VidDriverSetMode,                    // 1
    VidDriverRestore,                    // 2
    sZero,                               // 3
    sOne,                                // 4
    sOne,                                // 5
    sZero,                               // 6
    VidDriverGetCursorPos,               // 7
    sZero,                               // 8
    VidDriverGetCursorPos,               // 9
    sZero,                               // 10
    VidDriverSetCursorPos,               // 11
    VidDriverHideCursor,                 // 12
    VidDriverShowCursor,                 // 13
    VidDriverGetCursorCount,             // 14
    VidDriverSyncCursor,                 // 15
    VidDriverSuspend,                    // 16
    VidDriverResume,                     // 17
    {sZero, sZero, sZero, sZero, sZero}, // 18 to 22
    VidDriverGetMode,                    // 23
    sOne,                                // 24
    sZero,                               // 25
    sZero,                               // 26
    VidDriverSetPalette,                 // 27
    VidDriverGetPalette,                 // 28
    sEmpty,                              // 29
    sZero,                               // 30
    VidDriverGetModeFlags,               // 31
    {},                                  // 32 to 35
    VidDriverSetSuspendHooks,            // 36
    VidDriverSetCursorCallbacks,         // 37
    {},                                  // 38 and 39
    sZero,                               // 40
    VidDriverSetFlag,                    // 41
    VidDriverGetFlag,                    // 42
};

// Fills the driver record during static initialisation; until then its ops pointer is null.
struct NullVidDriverInit
{
    NullVidDriverInit()
    {
        sNullVidDriver.requested = {1, 1, 1, 1, 0x108};
        sNullVidDriver.current = {1, 1, 1, 1, 8, 1};
        sNullVidDriver.ops = &kNullVidDriverOps;
    }
};
const NullVidDriverInit sNullVidDriverInit;

VidDriver* sCurrentDriver = &sNullVidDriver;
} // namespace

VidDriver* ZVidDriverCurrent() { return sCurrentDriver; }

// The restore runs for every kind, so even a call that returns FALSE resets the cursor count and
// mode flags and leaves the null driver current.
BOOL ZVidDriverSelect(int kind)
{
    if (sCurrentDriver && sCurrentDriver->ops)
        sCurrentDriver->ops->restore();
    sCurrentDriver = &sNullVidDriver;
    if (kind != 0 && kind != 3)
        return FALSE;
    sCurrentDriver->ops->syncCursor();
    return TRUE;
}

std::uint8_t ZVidDriverCallModeHook(std::uint8_t takingScreen)
{
    return sVidDriverState.modeHook ? sVidDriverState.modeHook(takingScreen) : 0;
}

void ZVidDriverSetModeHook(VidModeHook hook) { sVidDriverState.modeHook = hook; }
void ZVidDriverSetCursorSetHook(VidCursorSetHook hook) { sVidDriverState.cursorSetHook = hook; }
void ZVidDriverSetCursorGetHook(VidCursorGetHook hook) { sVidDriverState.cursorGetHook = hook; }

int ShowCursor(BOOL show) { return show ? sCurrentDriver->ops->showCursor() : sCurrentDriver->ops->hideCursor(); }

// The score is the surplus area, plus 100 for a stretch mismatch, plus the refresh difference. For
// 640x480 at 60, unstretched, a 640x480 mode at 75 scores 15, the same size at 60 but stretched
// scores 100, and 800x600 at 60 scores 172800.
int MacChooseDisplayModeFrom(const DisplayModeInfo* modes, int count, std::uint32_t width, std::uint32_t height,
                             std::uint32_t bitsPerPixel, std::uint32_t refreshRate, bool stretched,
                             bool acceptInexact)
{
    int best = -1;
    long long bestScore = 0;
    for (int i = 0; i < count; ++i)
    {
        const DisplayModeInfo& m = modes[i];
        const char* e = m.pixelEncoding ? m.pixelEncoding : "";
        // The text's length is the bit depth, so it must equal bitsPerPixel; a null encoding
        // counts as length 0.
        if (std::strpbrk(e, "0123456789F") || std::strlen(e) != bitsPerPixel)
            continue;
        if (m.width < width || m.height < height)
            continue;
        long long score = static_cast<long long>(m.width) * m.height - static_cast<long long>(width) * height;
        if (m.stretched != stretched)
            score += 100;
        // The mode's rate loses its fraction: 59.94 counts as 59, one away from a request for 60.
        score += std::llabs(static_cast<long long>(refreshRate) - static_cast<long long>(m.refreshRate));
        // The strict comparison keeps the earlier mode on a tie.
        if (best < 0 || score < bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    // Without acceptInexact only a score of 0 will do, so the 15 in the example above would give
    // -1.
    if (best >= 0 && (acceptInexact || bestScore == 0))
        return best;
    return -1;
}

bool MacChooseDisplayMode(int display, std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                          std::uint32_t refreshRate, bool stretched, bool acceptInexact, DisplayModeInfo* chosen)
{
    int n = SDL_GetNumDisplayModes(display);
    if (n <= 0)
        return false;
    // SDL describes a mode by its pixel format; write it as the encoding text the choice reads,
    // one character per bit of storage (packed formats of 24 bits of colour take 32).
    std::vector<std::string> encodings(static_cast<std::size_t>(n));
    std::vector<DisplayModeInfo> modes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        SDL_DisplayMode mode;
        // One unreadable mode fails the whole choice.
        if (SDL_GetDisplayMode(display, i, &mode) != 0)
            return false;
        int bits = SDL_BYTESPERPIXEL(mode.format) * 8;
        // 'R' is neither a digit nor 'F', so the text passes the floating-point test; 4 bytes of
        // storage give 32 letters.
        encodings[i] = std::string(static_cast<std::size_t>(bits), 'R');
        // SDL modes are all entered as unstretched, so a stretched request adds 100 to each and
        // can match only with acceptInexact.
        modes[i] = {static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h), nullptr,
                    static_cast<double>(mode.refresh_rate), false};
    }
    // The pointers are taken once every string is in place, because assigning a string later could
    // move its text.
    for (int i = 0; i < n; ++i)
        modes[i].pixelEncoding = encodings[i].c_str();
    int pick = MacChooseDisplayModeFrom(modes.data(), n, width, height, bitsPerPixel, refreshRate, stretched,
                                        acceptInexact);
    if (pick < 0)
        return false;
    if (chosen)
    {
        *chosen = modes[pick];
        chosen->pixelEncoding = nullptr; // the text lived only here
    }
    return true;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    std::int32_t x = 0, y = 0;
    // With no hook the zeros above reach the point and the result is 0.
    std::uint8_t ok = sCurrentDriver->ops->getCursorPos(&x, &y);
    point->x = x;
    point->y = y;
    return ok;
}

BOOL SetCursorPos(int x, int y)
{
    // The hook takes 16-bit coordinates, and any change it makes to them stays in these locals.
    std::int16_t sx = static_cast<std::int16_t>(x), sy = static_cast<std::int16_t>(y);
    return sCurrentDriver->ops->setCursorPos(&sx, &sy);
}

HANDLE LoadCursor(HANDLE, const char*) { return 0; }

// Asks SDL directly, past the driver and its hooks; with video down the point becomes 0, 0.
void MacGetGlobalMouse(POINT* point)
{
    int x = 0, y = 0;
    if (sVideoUp())
        SDL_GetGlobalMouseState(&x, &y);
    if (point)
    {
        point->x = x;
        point->y = y;
    }
}

void MacWarpCursor(std::int32_t packed)
{
    // The 16-bit casts bring back the sign of each half: 0x0064FFF6 warps to x 100, y -10.
    if (sVideoUp())
        SDL_WarpMouseGlobal(static_cast<std::int16_t>(packed >> 16), static_cast<std::int16_t>(packed & 0xFFFF));
}
