// The built-in "Listbox" window class: a single-selection list of fixed-height
// items (texts, or 32-bit values for an owner-drawn list without strings), with a
// top index, selection by mouse, drag and keys, WM_COMMAND notifications and owner
// drawing through the parent. Main thread only.
#pragma once

#include "platform/win32/win32_user.h"

inline constexpr DWORD LBS_NOTIFY = 0x1;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
inline constexpr DWORD LBS_HASSTRINGS = 0x40;
inline constexpr DWORD LBS_USETABSTOPS = 0x80;
inline constexpr DWORD LBS_NOSEL = 0x4000;

inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;

enum : UINT
{
    LB_ADDSTRING = 0x180,
    LB_INSERTSTRING = 0x181,
    LB_DELETESTRING = 0x182,
    LB_RESETCONTENT = 0x184,
    LB_SETCURSEL = 0x186,
    LB_GETCURSEL = 0x188,
    LB_GETTEXT = 0x189,
    LB_GETTEXTLEN = 0x18A,
    LB_GETCOUNT = 0x18B,
    LB_SELECTSTRING = 0x18C,
    LB_GETTOPINDEX = 0x18E,
    LB_FINDSTRING = 0x18F,
    LB_SETTABSTOPS = 0x192,
    LB_SETTOPINDEX = 0x197,
    LB_GETITEMDATA = 0x199,
    LB_SETITEMDATA = 0x19A,
    LB_SETITEMHEIGHT = 0x1A0,
    LB_GETITEMHEIGHT = 0x1A1,
    LB_FINDSTRINGEXACT = 0x1A2,
};

inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODS_SELECTED = 1;

inline constexpr const char* LIST_BOX_DATA_PROPERTY = "__ListBoxData";
inline constexpr INT LIST_BOX_TAB_WIDTH = 8;
inline constexpr INT LIST_BOX_ITEM_HEIGHT = 16;
inline constexpr UINT LIST_BOX_DRAG_MS = 100;
inline constexpr LRESULT LIST_BOX_DLGCODE = 1;

struct ListBoxItem
{
    ListBoxItem* next;
    ListBoxItem* prev;
    DWORD itemData;
    const char* text; // the bytes behind the header; null in a value list
    DWORD textSize;   // with the NUL; 0 in a value list
    DWORD value;      // a value list's value, kept equal to itemData
    // the text follows
};

struct ListBoxData
{
    DWORD style;
    INT count;
    INT topIndex; // -1 while empty
    INT selection;
    INT pressed;
    INT dragDirection;
    std::uintptr_t dragTimer; // 0 for none
    INT tabWidth;
    INT itemHeight;
    ListBoxItem* first;
    ListBoxItem* last;
};

LRESULT ListBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
