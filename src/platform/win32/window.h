// The window manager: window classes, the tree of window records under the
// desktop window with its Z order, creation and destruction, showing and
// positioning, focus, activation and capture, properties, window longs and
// coordinate conversion. There is no frame: a window's client area is all of it.
// Main thread only; no locks.
#pragma once

#include "platform/win32/region.h"
#include "platform/win32/win32_user.h"

using LONG_PTR = std::intptr_t;

struct WNDCLASSEX
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    INT cbClsExtra;
    INT cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
    HICON hIconSm;
};

struct WNDCLASS
{
    UINT style;
    WNDPROC lpfnWndProc;
    INT cbClsExtra;
    INT cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

// The size the 32-bit layout of WNDCLASSEX had; RegisterClass stores it.
inline constexpr UINT WNDCLASSEX_SIZE = 48;
inline constexpr std::size_t CLASS_NAME_SIZE = 256;
inline constexpr std::size_t CLASS_TABLE_SIZE = 16;

struct ClassRecord
{
    ATOM atom; // 0: a free slot
    DWORD structureSize;
    DWORD style;
    WNDPROC proc;
    INT classExtraSize;
    INT windowExtraSize;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
    char menuName[CLASS_NAME_SIZE];
    char className[CLASS_NAME_SIZE];
    void* classExtra;
};

struct CREATESTRUCT
{
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    INT cy;
    INT cx;
    INT y;
    INT x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

struct PropertyNode
{
    LONG_PTR value;
    PropertyNode* next;
    char name[1]; // sized to the name
};

struct WindowRecord
{
    ClassRecord* cls;
    LONG_PTR userData;
    DWORD id;
    WNDPROC proc;
    CREATESTRUCT create; // create.style is the live style, create.lpszName the owned title
    HWND owner;
    HWND parent, firstChild, lastChild, prev, next;
    LONG left, top, right, bottom; // in the parent's client coordinates
    RGNHANDLE update;              // client coordinates
    DWORD paintPending;
    DWORD erasePending;
    DWORD reorderMark;
    DWORD destroying; // set while DestroyWindow runs, so a procedure cannot free the record twice
    HFONT font;
    PropertyNode* properties;
    BYTE* extra; // windowExtraSize zero-filled bytes after the record
};

inline constexpr DWORD CS_DBLCLKS = 0x8;
inline constexpr DWORD CS_NOCLOSE = 0x200;
inline constexpr DWORD CS_DESKTOP = 0x10000000;

inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x4;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x20;

inline constexpr INT CW_USEDEFAULT = static_cast<INT>(0x80000000u);
inline constexpr INT CW_DEFAULT_WIDTH = 640;
inline constexpr INT CW_DEFAULT_HEIGHT = 480;

inline constexpr UINT SWP_NOSIZE = 0x1;
inline constexpr UINT SWP_NOMOVE = 0x2;
inline constexpr UINT SWP_NOZORDER = 0x4;
inline constexpr UINT SWP_NOACTIVATE = 0x10;
inline constexpr UINT SWP_SHOWWINDOW = 0x40;
inline constexpr UINT SWP_HIDEWINDOW = 0x80;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::intptr_t{1});
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t{-1});
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t{-2});

inline constexpr INT SW_HIDE = 0;
inline constexpr INT SW_SHOWNORMAL = 1;
inline constexpr INT SW_SHOW = 5;
inline constexpr INT SW_RESTORE = 9;

inline constexpr INT GWL_USERDATA = -21;
inline constexpr INT GWL_EXSTYLE = -20;
inline constexpr INT GWL_STYLE = -16;
inline constexpr INT GWL_ID = -12;
inline constexpr INT GWL_HWNDPARENT = -8;
inline constexpr INT GWL_HINSTANCE = -6;
inline constexpr INT GWL_WNDPROC = -4;

inline constexpr INT SM_CXSCREEN = 0;
inline constexpr INT SM_CYSCREEN = 1;

ATOM RegisterClassEx(const WNDCLASSEX* wc);
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* name, HINSTANCE instance);
void RegisterBuiltinClasses(HINSTANCE instance);
ClassRecord* EmuFindClass(const char* name);

void CreateDesktopWindow(HINSTANCE instance);
void DestroyDesktopWindow();

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, INT x, INT y, INT cx,
                    INT cy, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, INT command);
BOOL SetWindowPos(HWND window, HWND insertAfter, INT x, INT y, INT cx, INT cy, UINT flags);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL IsIconic(HWND window);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
HWND GetParent(HWND window);
HWND GetDesktopWindow();
LONG_PTR GetWindowLong(HWND window, INT index);
// Beside the reads: the user data, the id, the procedure and the extra data can be set.
LONG_PTR SetWindowLong(HWND window, INT index, LONG_PTR value);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
HWND WindowFromPoint(POINT point);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
HWND SetCapture(HWND window);
HWND GetCapture();
BOOL ReleaseCapture();
BOOL SetProp(HWND window, const char* name, LONG_PTR value);
LONG_PTR GetProp(HWND window, const char* name);
LONG_PTR RemoveProp(HWND window, const char* name);

INT GetSystemMetrics(INT index);
void EmuSetScreenSize(INT width, INT height);

// The top-level window (a child of the desktop) that holds the window, or null.
HWND EmuTopLevelWindow(HWND window);
