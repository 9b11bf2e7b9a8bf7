// The Win32 user-side types and numbers the game's screens are written
// against: window handles, message parameters, records and message numbers.
// Parameters that may carry a pointer are pointer-sized on this platform.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

// Only declared here: code with just this header can pass and compare handles but cannot look
// inside a window.
struct WindowRecord;
using HWND = WindowRecord*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, std::uintptr_t id, DWORD time);

// GDI handles are the addresses of slots in the GDI's typed store.
struct GdiSlot;
using HGDIOBJ = GdiSlot*;
using HDC = HGDIOBJ;
using HRGN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;
using HFONT = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HICON = std::uintptr_t;
using HCURSOR = std::uintptr_t;
using HMENU = std::uintptr_t;
using COLORREF = DWORD;

struct POINT
{
    LONG x;
    LONG y;
};
static_assert(sizeof(POINT) == 8);

struct SIZE
{
    LONG cx;
    LONG cy;
};
static_assert(sizeof(SIZE) == 8);

// Right and bottom lie just outside, so the width is right - left and the height is bottom - top.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
static_assert(sizeof(RECT) == 16);

// One queue entry. The two parameters are pointer-sized, so a message can carry an address.
struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

inline constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
// Bits above the low 32 are cut off, so on a 64-bit platform only the lower half of the value
// counts: 0x00050003 gives 5.
inline constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Packs two 16-bit values. The low one is masked so that a negative number does not run into the
// high half: MAKELPARAM(-1, 2) is 0x2FFFF. Anything beyond 16 bits is lost.
inline constexpr LPARAM MAKELPARAM(LONG low, LONG high)
{
    return static_cast<LPARAM>((static_cast<DWORD>(high) << 16) | (static_cast<DWORD>(low) & 0xFFFF));
}
// The cast to a signed 16-bit type restores negative coordinates: a low half of 0xFFFF gives -1,
// where LOWORD would give 65535.
inline constexpr LONG GET_X_LPARAM(LPARAM l) { return static_cast<std::int16_t>(l & 0xFFFF); }
inline constexpr LONG GET_Y_LPARAM(LPARAM l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }

// The fixed underlying type lets these names be compared with a UINT message without a cast. The
// values are the Win32 numbers.
enum : UINT
{
    WM_NULL = 0,
    WM_CREATE = 1,
    WM_DESTROY = 2,
    WM_MOVE = 3,
    WM_SIZE = 5,
    WM_ACTIVATE = 6,
    WM_SETFOCUS = 7,
    WM_KILLFOCUS = 8,
    WM_ENABLE = 10,
    WM_SETTEXT = 12,
    WM_GETTEXT = 13,
    WM_GETTEXTLENGTH = 14,
    WM_PAINT = 15,
    WM_CLOSE = 16,
    WM_QUIT = 18,
    WM_ERASEBKGND = 20,
    WM_SHOWWINDOW = 24,
    WM_ACTIVATEAPP = 28,
    WM_DRAWITEM = 43,
    WM_SETFONT = 48,
    WM_GETFONT = 49,
    WM_HELP = 83,
    WM_NCCREATE = 129,
    WM_NCDESTROY = 130,
    WM_NCACTIVATE = 134,
    WM_GETDLGCODE = 135,
    WM_NCMOUSEMOVE = 160,
    WM_KEYDOWN = 256,
    WM_KEYUP = 257,
    WM_CHAR = 258,
    WM_SYSKEYDOWN = 260,
    WM_SYSKEYUP = 261,
    WM_SYSCHAR = 262,
    WM_COMMAND = 273,
    WM_SYSCOMMAND = 274,
    WM_TIMER = 275,
    WM_VSCROLL = 277,
    WM_MOUSEMOVE = 512,
    WM_LBUTTONDOWN = 513,
    WM_LBUTTONUP = 514,
    // In Win32 this replaces the second press of a double click, for windows whose class has
    // CS_DBLCLKS.
    WM_LBUTTONDBLCLK = 515,
    WM_RBUTTONDOWN = 516,
    WM_RBUTTONUP = 517,
    WM_MBUTTONDOWN = 519,
    WM_MBUTTONUP = 520,
    WM_MOUSEWHEEL = 522,
    WM_XBUTTONDOWN = 523,
    WM_XBUTTONUP = 524,
    WM_PARENTNOTIFY = 528,
    WM_CAPTURECHANGED = 533,
    WM_QUERYNEWPALETTE = 783,
    BM_GETCHECK = 240,
    BM_SETCHECK = 241,
    BM_GETSTATE = 242,
    BM_SETSTATE = 243,
    BM_SETSTYLE = 244,
    BM_CLICK = 245,
};

// Mouse-message wParam flags.
inline constexpr WPARAM MK_LBUTTON = 0x01;
inline constexpr WPARAM MK_RBUTTON = 0x02;
inline constexpr WPARAM MK_SHIFT = 0x04;
inline constexpr WPARAM MK_CONTROL = 0x08;
inline constexpr WPARAM MK_MBUTTON = 0x10;
inline constexpr WPARAM MK_XBUTTON1 = 0x20;
inline constexpr WPARAM MK_XBUTTON2 = 0x40;
// In Win32 one wheel notch is 120, signed, in the high half of wParam.
inline constexpr int WHEEL_DELTA = 120;

// Win32 uses the low four bits of a WM_SYSCOMMAND wParam internally, so it is usually masked with
// 0xFFF0 before this comparison.
inline constexpr WPARAM SC_CLOSE = 0xF060;

// WM_VSCROLL requests, in the low 16 bits of wParam.
inline constexpr WPARAM SB_LINEUP = 0;
inline constexpr WPARAM SB_LINEDOWN = 1;
// For the two thumb requests Win32 puts the position in the high half of wParam.
inline constexpr WPARAM SB_THUMBPOSITION = 4;
inline constexpr WPARAM SB_THUMBTRACK = 5;
inline constexpr WPARAM SB_ENDSCROLL = 8;
// Leaves the message in its queue, so a later peek finds it again.
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;
