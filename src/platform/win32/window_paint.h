// Window painting: per-window update regions, invalidation down the tree,
// validation, WM_PAINT through BeginPaint and EndPaint, the visible region a
// window DC is clipped to, and the default and built-in window procedures.
#pragma once

#include "platform/win32/region.h"
#include "platform/win32/win32_user.h"

struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

inline constexpr DWORD BS_PUSHBUTTON = 0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 1;
inline constexpr DWORD BS_RADIOBUTTON = 4;
inline constexpr DWORD BS_AUTORADIOBUTTON = 9;
inline constexpr DWORD BS_OWNERDRAW = 11;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_NOTIFY = 0x4000;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_DOUBLECLICKED = 5;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;
inline constexpr const char* BUTTON_PRESSED_PROPERTY = "__ButtonIsPressed";

struct DRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    std::uintptr_t itemData;
};
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 1;
inline constexpr UINT ODS_DISABLED = 4;
inline constexpr UINT ODS_FOCUS = 16;

inline constexpr UINT VK_INSERT_HELP = 45;
inline constexpr UINT VK_F1_HELP = 112;
inline constexpr UINT VK_F4_CLOSE = 115;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DesktopWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ComputeVisibleRegion(HWND window, RGNHANDLE region, BOOL clipChildren);

// The window manager's uses: invalidate part of one window (client coordinates,
// null for all of it), invalidate what a window uncovers in its parent (parent
// coordinates), and validate a window and its descendants.
void EmuInvalidateWindowArea(HWND window, const RECT* rect, bool erase);
void EmuInvalidateUncovered(HWND window, const RECT* rect);
void EmuValidateWindow(HWND window);
void EmuValidateTree(HWND window);
// The scratch region every invalidation carries its rectangle in; freed with the desktop.
void EmuPaintShutdown();
