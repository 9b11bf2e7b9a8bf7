// The built-in "Edit" window class: a single-line or word-wrapped multi-line
// text field over 8-bit text, with a selection, a blinking caret, scrolling,
// the clipboard, and WM_COMMAND notifications to the parent. Measuring and
// painting go through the emulated GDI. Main thread only.
#pragma once

#include "platform/win32/gdi.h"
#include "platform/win32/win32_user.h"

inline constexpr DWORD ES_MULTILINE = 0x4;
inline constexpr DWORD ES_PASSWORD = 0x20;
inline constexpr DWORD ES_AUTOVSCROLL = 0x40;
inline constexpr DWORD ES_AUTOHSCROLL = 0x80;
inline constexpr DWORD ES_READONLY = 0x800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;

inline constexpr WORD EN_SETFOCUS = 0x100;
inline constexpr WORD EN_KILLFOCUS = 0x200;
inline constexpr WORD EN_CHANGE = 0x300;
inline constexpr WORD EN_VSCROLL = 0x602;

enum : UINT
{
    WM_CUT = 768,
    WM_COPY = 769,
    WM_PASTE = 770,
    WM_CLEAR = 771,
    EM_GETSEL = 176,
    EM_SETSEL = 177,
    EM_GETLINECOUNT = 186,
    EM_REPLACESEL = 194,
    EM_LIMITTEXT = 197,
    EM_GETFIRSTVISIBLELINE = 206,
    EM_SELECTALL_EMU = 934, // the platform's private "select all"
};

inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_DELETE = 0x2E;

inline constexpr const char* EDIT_DATA_PROPERTY = "__EditData";
inline constexpr INT EDIT_DEFAULT_LIMIT = 30000;
inline constexpr INT EDIT_NO_LIMIT = 0x7FFFFFFF;
inline constexpr INT EDIT_SINGLE_LINE_CAPACITY = 256;
inline constexpr INT EDIT_MULTI_LINE_CAPACITY = 4096;
inline constexpr UINT EDIT_BLINK_MS = 500;
inline constexpr UINT EDIT_DRAG_MS = 50;
// Timer ids, first character in the most significant byte.
inline constexpr std::uintptr_t EDIT_TIMER_BLINK = GdiTag("InPt");
inline constexpr std::uintptr_t EDIT_TIMER_DRAG = GdiTag("Drag");
// The character a password control shows and copies in place of its text.
inline constexpr char EDIT_PASSWORD_CHAR = static_cast<char>(0xA5);
inline constexpr LRESULT EDIT_DLGCODE = 0x89;
inline constexpr LRESULT EDIT_DLGCODE_MULTILINE = 0x89 | 4;

struct EditData
{
    DWORD style;
    INT limit;
    DWORD caretShown;
    INT anchor;
    INT caret;
    INT length;
    DWORD modified;
    INT hScroll;
    DWORD unused1;
    INT dragX;
    INT dragY;
    DWORD unused2[2];
    INT lineCount;
    INT firstLine;
    TextLine* lines;
    INT lineHeight; // 0 until WM_SETFONT
    INT capacity;
    char* text; // NUL-terminated, capacity bytes
};

LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
