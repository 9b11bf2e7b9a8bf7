// Messages of any numbers to the edit and list-box controls (selections, limits,
// characters, keys, scrolls, clicks and drags anywhere, texts of any length, item
// indices and heights) go through without touching bytes outside any buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/startup.h"
#include "platform/clipboard.h"
#include "platform/win32/edit_control.h"
#include "platform/win32/list_box.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "platform/win32/window_paint.h"

namespace
{
// Replays the input as 8-byte records of window messages against two edit controls and two list
// boxes under one top window. sEnsureWindows rebuilds the windows first; then byte 0 of each
// record picks the control and byte 7 the operation. Operations below 200 send an entry of
// kMessages with numbers from the record, and the rest take a branch of the second switch for
// calls that need a text, a buffer or another window function. After the last whole record, a
// bounded number of queued messages is dispatched, and capture and the pending quit are cleared
// for the next input.
constexpr std::size_t kRecordSize = 8;
constexpr int kControlCount = 4;

struct FuzzControls
{
    HWND top;
    HWND controls[kControlCount];
};
FuzzControls sFuzz{};

void sEnsureWindows()
{
    // The window class outlives each input, so it is registered once per process; only the windows
    // are rebuilt.
    static bool registered = false;
    if (!registered)
    {
        MacStartupTouch();
        WNDCLASS wc{CS_DBLCLKS, DefWindowProc, 0, 0, 0, 0, 0, nullptr, nullptr, "FuzzControlsWnd"};
        RegisterClass(&wc);
        registered = true;
    }
    // Fresh controls for every input, so that each input replays alone.
    if (sFuzz.top && IsWindow(sFuzz.top))
        DestroyWindow(sFuzz.top);
    // Destroying the old top window takes its child controls with it, so every handle in sFuzz is
    // replaced below.
    HWND top = CreateWindowEx(0, "FuzzControlsWnd", "fuzz", WS_VISIBLE, 0, 0, 400, 300, nullptr, 0, 0, nullptr);
    sFuzz.top = top;
    DWORD child = WS_CHILD | WS_VISIBLE;
    // The slots have fixed meanings: 0 and 1 are edits, 2 and 3 list boxes. The record loop
    // compares handles with slots 0, 1 and 3 to decide what a message's LPARAM means, so a
    // reordering here must be matched there.
    sFuzz.controls[0] = CreateWindowEx(0, "Edit", "", child, 10, 10, 80, 20, top, 1, 0, nullptr);
    sFuzz.controls[1] = CreateWindowEx(0, "Edit", "", child | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 10,
                                       40, 120, 60, top, 2, 0, nullptr);
    sFuzz.controls[2] = CreateWindowEx(0, "Listbox", "", child | LBS_NOTIFY, 150, 10, 100, 80, top, 3, 0, nullptr);
    // Owner-drawn without LBS_HASSTRINGS, so its items are plain numbers and not strings.
    sFuzz.controls[3] =
        CreateWindowEx(0, "Listbox", "", child | LBS_OWNERDRAWFIXED, 150, 100, 100, 80, top, 4, 0, nullptr);
}

// A text of the record's own bytes, repeated up to a few thousand characters.
std::string sText(const std::uint8_t* r)
{
    // Zero bytes become carriage returns, since the text is passed on as a C string and would
    // otherwise end there.
    std::string piece(reinterpret_cast<const char*>(r + 1), 4);
    for (char& c : piece)
        if (c == 0)
            c = '\r';
    std::string text;
    // r[5] % 64 is the repeat count, and an odd r[6] makes each step eight pieces: 63 steps give
    // 63 * 8 * 4 = 2016 characters, 0 steps an empty text.
    for (int i = r[5] % 64; i > 0; --i)
        text += r[6] & 1 ? piece + piece + piece + piece + piece + piece + piece + piece : piece;
    return text;
}

// Edit and list messages share one table and go to whichever control the record picked, so
// controls also get messages meant for the other class. With 28 entries, op 100 picks entry 16,
// LB_SETCURSEL.
constexpr UINT kMessages[] = {
    EM_SETSEL,        EM_LIMITTEXT,   WM_CHAR,          WM_KEYDOWN,      WM_VSCROLL,      WM_LBUTTONDOWN,
    WM_MOUSEMOVE,     WM_LBUTTONUP,   WM_LBUTTONDBLCLK, WM_TIMER,        WM_CUT,          WM_COPY,
    WM_PASTE,         WM_CLEAR,       EM_SELECTALL_EMU, LB_DELETESTRING, LB_SETCURSEL,    LB_SETTOPINDEX,
    LB_SETITEMHEIGHT, LB_GETITEMDATA, LB_SETITEMDATA,   LB_FINDSTRING,   LB_SELECTSTRING, LB_FINDSTRINGEXACT,
    WM_SETFONT,       WM_SETFOCUS,    WM_KILLFOCUS,     WM_SIZE,
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sEnsureWindows();
    for (std::size_t i = 0; i + kRecordSize <= size; i += kRecordSize)
    {
        const std::uint8_t* r = data + i;
        HWND w = sFuzz.controls[r[0] % kControlCount];
        // Signed, so that bytes FF FF give -1 and negative positions and indices are reached too.
        auto a = static_cast<std::int16_t>(r[1] | (r[2] << 8));
        auto b = static_cast<std::int16_t>(r[3] | (r[4] << 8));
        auto wide = static_cast<std::uint32_t>(r[1] | (r[2] << 8) | (r[5] << 16) | (r[6] << 24));
        UINT op = r[7];
        if (op < 200)
        {
            UINT message = kMessages[op % std::size(kMessages)];
            // Going through intptr_t keeps the sign: -1 arrives as all one bits, not as 0xFFFF.
            WPARAM wp = static_cast<WPARAM>(static_cast<std::intptr_t>(a));
            LPARAM lp = b;
            if (message == WM_TIMER)
                wp = r[5] & 1 ? EDIT_TIMER_DRAG : EDIT_TIMER_BLINK;
            else if (message == WM_VSCROLL)
                wp = wide;
            else if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONDBLCLK)
                lp = MAKELPARAM(a, b);
            else if (message == LB_FINDSTRING || message == LB_SELECTSTRING || message == LB_FINDSTRINGEXACT)
            {
                // The message is sent inside this block because lp may point into key, which is
                // gone once the block ends. The key has at most 7 characters and may be empty.
                std::string key = sText(r).substr(0, r[6] % 8);
                // The owner-drawn list compares item data, so it gets a number where the others
                // get a pointer.
                lp = w == sFuzz.controls[3] ? b : reinterpret_cast<LPARAM>(key.c_str());
                SendMessage(w, message, wp, lp);
                continue;
            }
            else if (message == WM_SETFONT || message == WM_SETFOCUS || message == WM_KILLFOCUS)
                wp = 0;
            else if (message == WM_SIZE)
            {
                // The control is really resized, to 0 to 255 each way, and then gets WM_SIZE with
                // the same numbers below.
                SetWindowPos(w, nullptr, 0, 0, r[1], r[3], SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                lp = MAKELPARAM(r[1], r[3]);
            }
            SendMessage(w, message, wp, lp);
            continue;
        }
        switch (op % 8)
        {
        case 0:
        case 1:
        {
            std::string text = sText(r);
            UINT message = w == sFuzz.controls[0] || w == sFuzz.controls[1]
                               ? (op % 2 ? UINT{WM_SETTEXT} : UINT{EM_REPLACESEL})
                               : (op % 2 ? UINT{LB_ADDSTRING} : UINT{LB_INSERTSTRING});
            // Slot 3 stores the number itself as item data; for the other controls text must stay
            // alive until SendMessage returns.
            LPARAM lp =
                w == sFuzz.controls[3] ? static_cast<LPARAM>(wide) : reinterpret_cast<LPARAM>(text.c_str());
            SendMessage(w, message, static_cast<WPARAM>(static_cast<std::intptr_t>(a)), lp);
            break;
        }
        case 2:
        {
            // Fills the clipboard so that a later WM_PASTE record has something to insert.
            std::string text = sText(r);
            SetClipboardText(text.c_str(), static_cast<int>(text.size()));
            break;
        }
        case 3:
        {
            char buffer[64];
            // The stated capacity runs from 0 to 64, never above the buffer: r[5] = 64 gives 64,
            // and 65 gives 0.
            SendMessage(w, WM_GETTEXT, r[5] % (sizeof buffer + 1), reinterpret_cast<LPARAM>(buffer));
            DWORD s = 0, e = 0;
            SendMessage(w, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
            break;
        }
        case 4:
        {
            // A list's text is as long as it says it is.
            LRESULT n = SendMessage(w, LB_GETTEXTLEN, static_cast<WPARAM>(static_cast<std::intptr_t>(a)), 0);
            // A negative result means there is no such item; otherwise one byte is added for the
            // terminator.
            if (n >= 0)
            {
                std::string out(static_cast<std::size_t>(n) + 1, '\0');
                SendMessage(w, LB_GETTEXT, static_cast<WPARAM>(static_cast<std::intptr_t>(a)),
                            reinterpret_cast<LPARAM>(out.data()));
            }
            break;
        }
        case 5:
            InvalidateRect(w, nullptr, TRUE);
            UpdateWindow(w);
            break;
        case 6:
            SendMessage(w, r[5] & 1 ? UINT{LB_RESETCONTENT} : UINT{EM_SETSEL}, 0, -1);
            break;
        default:
            // Moves the focus itself, unlike the bare WM_SETFOCUS in the table, which only tells
            // the control so.
            SetFocus(w);
            break;
        }
    }
    // A button-down without its button-up may leave the mouse captured, which would carry over
    // into the next input.
    ReleaseCapture();
    // Paint and drain what the input queued; a bounded loop, since timers keep firing.
    MSG m;
    for (int n = 0; n < 200 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n)
        DispatchMessage(&m);
    EmuMessageState().quitPending = 0;
    return 0;
}
