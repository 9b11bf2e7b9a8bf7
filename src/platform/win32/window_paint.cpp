// Update regions and painting. Invalidation walks down the tree in parent
// coordinates, cutting the rectangle to each window; the message search turns a
// pending update into WM_PAINT, and BeginPaint clips the window DC to it.
#include "platform/win32/window_paint.h"

#include <algorithm>
#include <cstring>

#include "platform/fatal.h"
#include "platform/win32/gdi.h"
#include "platform/heap.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"

namespace
{
// Both regions are created on first use and then reused, so invalidating or clipping allocates no
// rectangle region per call. EmuPaintShutdown disposes of them and puts the handles back to 0,
// after which the next use creates them afresh.
struct PaintState
{
    RGNHANDLE scratch = 0; // carries each invalidation's rectangle
    RGNHANDLE temp = 0;    // one sibling's rectangle while a visible region is cut
};
constinit PaintState sPaintState;

RGNHANDLE sScratch()
{
    if (!sPaintState.scratch)
        sPaintState.scratch = RgnNewEmpty();
    return sPaintState.scratch;
}

// Tests the window's own style bit only. A window with the bit set can still sit under a hidden
// ancestor, so ComputeVisibleRegion walks the parent chain itself.
bool sVisible(HWND w) { return static_cast<DWORD>(w->create.style) & WS_VISIBLE; }
LONG sWidth(HWND w) { return w->right - w->left; }
LONG sHeight(HWND w) { return w->bottom - w->top; }

// Takes the region in w's client coordinates. The update region grows by union until
// EmuValidateWindow empties it, so several invalidations before a paint merge into one WM_PAINT.
void sAddToUpdate(HWND w, RGNHANDLE region, bool erase, bool paintNow)
{
    if (sVisible(w))
    {
        RgnUnion(w->update, w->update, region);
        // paintCount goes up only when paintPending turns from 0 to 1, and EmuValidateWindow takes
        // it down only on the way back. Setting or clearing the flag anywhere without the counter
        // would put the two out of step.
        if (!RgnIsEmpty(w->update) && !w->paintPending)
        {
            w->paintPending = 1;
            ++EmuMessageState().paintCount;
        }
    }
    if (erase)
        w->erasePending = 1;
    if (paintNow && w->paintPending)
        SendMessage(w, WM_PAINT, 0, 0);
}

// rect is in the coordinates of w's parent.
void sInvalidateTree(HWND w, RECT rect, bool erase, bool paintNow, bool includeChildren)
{
    // A hidden window ends the walk here, so its children are not invalidated either, whatever
    // their own style bits say.
    if (!sVisible(w))
        return;
    // Moves the rectangle into w's client coordinates and cuts it to the client area. With w at
    // left 10 and 100 wide, a parent span of 5 to 50 becomes max(-5, 0) = 0 to min(40, 100) = 40.
    RgnRect r{std::max<LONG>(rect.left - w->left, 0), std::max<LONG>(rect.top - w->top, 0),
              std::min<LONG>(rect.right - w->left, sWidth(w)), std::min<LONG>(rect.bottom - w->top, sHeight(w))};
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    // The shared scratch region is refilled for each window, and sAddToUpdate is done reading it
    // before it sends WM_PAINT. Nested invalidations may therefore overwrite it.
    RgnSetRect(sScratch(), &r);
    sAddToUpdate(w, sScratch(), erase, paintNow);
    if (!w->firstChild)
        return;
    if (!includeChildren && (static_cast<DWORD>(w->create.style) & WS_CLIPCHILDREN))
        return;
    // The children get the part already cut to w, in w's client coordinates, which is the parent
    // coordinate system the recursive call expects.
    RECT cut{r.left, r.top, r.right, r.bottom};
    for (HWND c = w->firstChild; c; c = c->next)
        sInvalidateTree(c, cut, erase, paintNow, includeChildren);
}

// The coordinates are signed, because a window holding the capture gets mouse positions to the
// left of or above itself. Right and bottom edges are exclusive: in a button 80 wide, x = 79 is
// inside and x = 80 is not.
bool sPointIn(HWND w, LPARAM l)
{
    LONG x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
    return x >= 0 && y >= 0 && x < sWidth(w) && y < sHeight(w);
}

// Packs the notification code into the high word and the control id, kept in create.hMenu, into
// the low word. Code 5 from id 0x12 gives a wParam of 0x50012.
void sButtonNotify(HWND button, WORD code)
{
    WPARAM id = static_cast<WPARAM>(button->create.hMenu & 0xFFFF);
    SendMessage(GetParent(button), WM_COMMAND, (static_cast<WPARAM>(code) << 16) | id,
                reinterpret_cast<LPARAM>(button));
}
} // namespace

// Takes rect in w's client coordinates, or null for the whole window, and shifts it into the
// parent's coordinates for the tree walk. WM_PAINT is not sent from here; the update stays
// pending.
void EmuInvalidateWindowArea(HWND w, const RECT* rect, bool erase)
{
    if (!w || !sVisible(w))
        return;
    RECT r = rect ? RECT{rect->left + w->left, rect->top + w->top, rect->right + w->left, rect->bottom + w->top}
                  : RECT{w->left, w->top, w->right, w->bottom};
    sInvalidateTree(w, r, erase, false, true);
}

// Repaints what lies behind w in an area given in the parent's client coordinates, for when w no
// longer covers it.
void EmuInvalidateUncovered(HWND w, const RECT* rect)
{
    HWND parent = w ? w->parent : nullptr;
    if (!parent || !sVisible(parent) || !rect)
        return;
    // A parent that clips its children is invalidated alone, followed by the siblings after w in
    // the chain, which lie below it in Z order. Siblings above w and w itself are left out, since
    // their pixels were not covered by it. Without the style, the parent's whole subtree is
    // invalidated.
    if (static_cast<DWORD>(parent->create.style) & WS_CLIPCHILDREN)
    {
        RgnRect r{std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0),
                  std::min<LONG>(rect->right, sWidth(parent)), std::min<LONG>(rect->bottom, sHeight(parent))};
        if (r.left < r.right && r.top < r.bottom)
        {
            RgnSetRect(sScratch(), &r);
            sAddToUpdate(parent, sScratch(), true, false);
        }
        for (HWND s = w->next; s; s = s->next)
            sInvalidateTree(s, *rect, true, false, true);
        return;
    }
    RECT r{rect->left + parent->left, rect->top + parent->top, rect->right + parent->left,
           rect->bottom + parent->top};
    sInvalidateTree(parent, r, true, false, true);
}

// Drops the pending paint but leaves erasePending as it is, so an erase still owed is carried out
// by the next BeginPaint.
void EmuValidateWindow(HWND w)
{
    RgnSetEmpty(w->update);
    if (w->paintPending)
    {
        w->paintPending = 0;
        --EmuMessageState().paintCount;
    }
}

void EmuValidateTree(HWND w)
{
    EmuValidateWindow(w);
    for (HWND c = w->firstChild; c; c = c->next)
        EmuValidateTree(c);
}

void EmuPaintShutdown()
{
    RgnDispose(sPaintState.scratch);
    RgnDispose(sPaintState.temp);
    sPaintState = PaintState{};
}

// A null window means the desktop and everything visible below it, and there WM_PAINT is sent at
// once during the walk. For a given window the update only becomes pending. A handle that is no
// longer a window changes nothing, yet the result is TRUE.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    HWND desktop = GetDesktopWindow();
    if (!desktop)
        return FALSE;
    if (!window)
    {
        sInvalidateTree(desktop, RECT{desktop->left, desktop->top, desktop->right, desktop->bottom}, erase, true,
                        true);
        return TRUE;
    }
    if (IsWindow(window))
        EmuInvalidateWindowArea(window, rect, erase);
    return TRUE;
}

// Sends WM_PAINT straight to the procedure instead of waiting for the message search, and only if
// an update is pending.
BOOL UpdateWindow(HWND window)
{
    if (!window)
        return FALSE;
    if (IsWindow(window) && window->paintPending)
        SendMessage(window, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (!window || !paint || !IsWindow(window))
        return nullptr;
    HDC dc = GetDC(window);
    if (dc)
    {
        // The clip must be narrowed before EmuValidateWindow below empties window->update; in the
        // other order the intersection would be empty and nothing would be drawn.
        RGNHANDLE clip = EmuDcClipRegion(dc);
        RgnIntersect(clip, clip, window->update);
        paint->hdc = dc;
        paint->fErase = TRUE;
        if (window->erasePending)
        {
            // Cleared before the message is sent, so a nested BeginPaint from the erase handler
            // does not send WM_ERASEBKGND again.
            window->erasePending = 0;
            paint->fErase = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
        }
        GetClipBox(dc, &paint->rcPaint);
        paint->fRestore = 0;
        paint->fIncUpdate = 0;
        std::memset(paint->rgbReserved, 0, sizeof paint->rgbReserved);
    }
    else
        paint->hdc = nullptr;
    // Runs even when no DC was obtained; otherwise the update would stay pending and the message
    // search would keep producing WM_PAINT for this window.
    EmuValidateWindow(window);
    return dc;
}

// Only gives the DC back. The window was validated in BeginPaint, so anything invalidated between
// the two calls stays pending and leads to another WM_PAINT.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint && paint->hdc)
        ReleaseDC(window, paint->hdc);
    return TRUE;
}

// Builds the region in the window's client coordinates: the full client rectangle, minus the
// windows above it, minus the windows above each ancestor, and minus its children on request. One
// hidden window in the parent chain leaves the region empty.
void ComputeVisibleRegion(HWND window, RGNHANDLE region, BOOL clipChildren)
{
    RgnSetEmpty(region);
    for (HWND a = window; a; a = a->parent)
        if (!sVisible(a))
            return;
    RgnRect all{0, 0, sWidth(window), sHeight(window)};
    RgnSetRect(region, &all);
    POINT origin{0, 0};
    // left and top are relative to the parent, so their sum up the chain is the window's screen
    // position.
    for (HWND a = window; a; a = a->parent)
    {
        origin.x += a->left;
        origin.y += a->top;
    }
    if (!sPaintState.temp)
        sPaintState.temp = RgnNewEmpty();
    RGNHANDLE temp = sPaintState.temp;
    // Subtracts a window's screen rectangle; false once nothing is left.
    auto cut = [&](HWND other)
    {
        if (!sVisible(other) || (other->create.dwExStyle & WS_EX_TRANSPARENT))
            return true;
        POINT o{0, 0};
        for (HWND a = other; a; a = a->parent)
        {
            o.x += a->left;
            o.y += a->top;
        }
        // Shifts the other window's screen rectangle into this window's coordinates. With this
        // window at (100, 50) and a 30 by 20 window at (120, 60), the part removed is 20, 10, 50,
        // 30.
        RgnRect r{o.x - origin.x, o.y - origin.y, o.x - origin.x + sWidth(other), o.y - origin.y + sHeight(other)};
        RgnSetRect(temp, &r);
        RgnDiff(region, region, temp);
        return !RgnIsEmpty(region);
    };
    DWORD style = static_cast<DWORD>(window->create.style);
    // The prev links lead to the windows above. A child without WS_CLIPSIBLINGS skips this cut and
    // may draw over its siblings; all other windows lose the covered part.
    if (!((style & WS_CHILD) && !(style & WS_CLIPSIBLINGS)))
        for (HWND s = window->prev; s; s = s->prev)
            if (!cut(s))
                return;
    // Windows above an ancestor cover this one too, so they are cut whatever the clipping styles
    // say.
    for (HWND a = window->parent; a; a = a->parent)
        for (HWND s = a->prev; s; s = s->prev)
            if (!cut(s))
                return;
    if (clipChildren && (style & WS_CLIPCHILDREN))
        for (HWND c = window->firstChild; c; c = c->next)
            if (!cut(c))
                return;
}

// Default handling for window procedures, which hand on the messages they do not treat themselves.
// Several cases depend on each other: WM_SYSKEYDOWN leads to WM_SYSCOMMAND, that to WM_CLOSE, and
// that to DestroyWindow.
LRESULT DefWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        return 1;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == 1 || LOWORD(wParam) == 2)
            SetFocus(w);
        return 0;
    case WM_ENABLE:
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_SETTEXT:
    {
        if (!w)
            return 0;
        // The record owns its title, so the old copy is freed before the new one is made. Null or
        // empty text leaves lpszName null, which the two reading messages treat as no title.
        EmuMemFree(const_cast<char*>(w->create.lpszName));
        w->create.lpszName = nullptr;
        const char* text = reinterpret_cast<const char*>(lParam);
        if (text && *text)
        {
            std::size_t n = std::strlen(text) + 1;
            char* copy = static_cast<char*>(EmuMemAllocOrExit(n, false));
            std::memcpy(copy, text, n);
            w->create.lpszName = copy;
        }
        return 1;
    }
    case WM_GETTEXT:
    {
        char* buffer = reinterpret_cast<char*>(lParam);
        std::size_t size = wParam;
        if (!w || !buffer || size < 1)
            return 0;
        buffer[0] = 0;
        const char* title = w->create.lpszName;
        if (!title || !*title)
            return 0;
        // size includes the terminator, so at most size - 1 characters are copied: "Hello" into a
        // buffer of 4 becomes "Hel".
        std::size_t n = std::min(std::strlen(title), size - 1);
        std::memcpy(buffer, title, n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n + 1);
    }
    case WM_GETTEXTLENGTH:
        return w && w->create.lpszName ? static_cast<LRESULT>(std::strlen(w->create.lpszName)) : 0;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        // Painting nothing still matters: BeginPaint erases the background if needed and clears
        // the update, without which WM_PAINT would keep coming.
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(w);
        return 0;
    case WM_ERASEBKGND:
    {
        RECT r;
        GetClientRect(w, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, w->cls->background);
        return 1;
    }
    case WM_SHOWWINDOW:
        // Acts only if lParam is nonzero and the visibility really differs from the one asked for,
        // so a window already in the right state is not shown or hidden again.
        if (lParam != 0 && (IsWindowVisible(w) != 0) != (wParam != 0))
            ShowWindow(w, wParam ? SW_SHOW : SW_HIDE);
        return 0;
    case WM_SETFONT:
        // A null font selects the stock system font, and WM_GETFONT reports that font as 0 in
        // turn.
        w->font = wParam ? reinterpret_cast<HFONT>(wParam) : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
        return 0;
    case WM_GETFONT:
        return w->font == GetStockObject(SYSTEM_FONT) ? 0 : reinterpret_cast<LRESULT>(w->font);
    case WM_NCCREATE:
    case WM_NCACTIVATE:
        return 1;
    case WM_KEYDOWN:
        if (wParam == VK_INSERT_HELP || wParam == VK_F1_HELP)
            if (HWND active = GetActiveWindow())
                SendMessage(active, WM_HELP, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4_CLOSE)
        {
            HWND top = EmuTopLevelWindow(w);
            // Posted rather than sent, so the close starts only after this key message has been
            // handled. A class with CS_NOCLOSE stops it here.
            if (top && !(top->cls->style & CS_NOCLOSE))
                PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for Windows' own use and must be
        // masked off before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            return SendMessage(w, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

// Only painting reaches the default handling, so a WM_CLOSE sent to the desktop window does not
// destroy it.
LRESULT DesktopWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT || message == WM_ERASEBKGND)
        return DefWindowProc(w, message, wParam, lParam);
    return 0;
}

LRESULT StaticWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_SETTEXT:
    {
        LRESULT r = DefWindowProc(w, message, wParam, lParam);
        if (r)
            InvalidateRect(w, nullptr, TRUE);
        return r;
    }
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        return 0;
    }
    default:
        return DefWindowProc(w, message, wParam, lParam);
    }
}

// The pressed state lives in a window property that exists only while the button is down. It is
// read anew on entry to each message, so nested messages see the changes made by earlier ones.
LRESULT ButtonWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD style = static_cast<DWORD>(w->create.style);
    DWORD type = style & BS_TYPEMASK;
    bool pressed = GetProp(w, BUTTON_PRESSED_PROPERTY) != 0;
    switch (message)
    {
    case WM_DESTROY:
        RemoveProp(w, BUTTON_PRESSED_PROPERTY);
        return DefWindowProc(w, message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (style & BS_NOTIFY)
            sButtonNotify(w, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_SETTEXT:
    {
        LRESULT r = DefWindowProc(w, message, wParam, lParam);
        // Repaints without asking for an erase, unlike the static control, which passes TRUE.
        if (r)
            InvalidateRect(w, nullptr, FALSE);
        return r;
    }
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        // The two push button types, below 2, get only the background from BeginPaint. An
        // owner-drawn button is drawn by its parent through WM_DRAWITEM, and the remaining types
        // end in a fatal error.
        if (dc && type >= 2)
        {
            if (type == BS_OWNERDRAW)
            {
                DRAWITEMSTRUCT item{};
                item.CtlType = ODT_BUTTON;
                item.CtlID = static_cast<UINT>(w->create.hMenu);
                item.itemAction = ODA_DRAWENTIRE;
                item.itemState = (GetFocus() == w ? ODS_FOCUS : 0) | ((style & WS_DISABLED) ? ODS_DISABLED : 0);
                item.hwndItem = w;
                item.hDC = dc;
                GetClientRect(w, &item.rcItem);
                SendMessage(GetParent(w), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            }
            else if (type == BS_AUTORADIOBUTTON)
                FatalErrorExit("Only painting of owner-drawn buttons has been implemented");
            else
                FatalErrorExit("Proc_PaintButton: Unknown button style");
        }
        EndPaint(w, &ps);
        return 0;
    }
    case WM_GETDLGCODE:
        switch (type)
        {
        case BS_PUSHBUTTON:
            return 0x2020;
        case BS_DEFPUSHBUTTON:
            return 0x2010;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return 0x2040;
        default:
            return 0x2000;
        }
    case BM_GETCHECK:
    case BM_SETCHECK:
        return 0;
    case BM_GETSTATE:
        return pressed ? 1 : 0;
    case BM_SETSTATE:
        // Only a real change touches the property and repaints, so the stream of BM_SETSTATE
        // messages from mouse moves costs nothing while the state stays the same.
        if (wParam && !pressed)
        {
            SetProp(w, BUTTON_PRESSED_PROPERTY, 1);
            InvalidateRect(w, nullptr, TRUE);
        }
        else if (!wParam && pressed)
        {
            RemoveProp(w, BUTTON_PRESSED_PROPERTY);
            InvalidateRect(w, nullptr, TRUE);
        }
        return 0;
    case BM_SETSTYLE:
        // Nothing sends it; it only records the type bits.
        w->create.style |= static_cast<LONG>(BS_TYPEMASK);
        return 0;
    case BM_CLICK:
        // An lParam of 0 is the point (0, 0), which lies inside any button that is not empty, so
        // the release below counts as a click.
        SendMessage(w, WM_LBUTTONDOWN, 0, 0);
        SendMessage(w, WM_LBUTTONUP, 0, 0);
        return 0;
    case WM_MOUSEMOVE:
        // While the button holds the capture, dragging off it shows it released and dragging back
        // shows it pressed again.
        if (GetCapture() == w)
            SendMessage(w, BM_SETSTATE, sPointIn(w, lParam) ? 1 : 0, 0);
        return 0;
    case WM_LBUTTONDOWN:
        SendMessage(w, BM_SETSTATE, 1, 0);
        SetFocus(w);
        // The capture makes the release arrive here even if the mouse has left the button by then.
        SetCapture(w);
        return 0;
    case WM_LBUTTONUP:
        // Capture and pressed state are given up before the parent hears of the click, so its
        // handler finds the button already released. Letting go outside the button sends no
        // BN_CLICKED.
        if (GetCapture() == w)
        {
            ReleaseCapture();
            SendMessage(w, BM_SETSTATE, 0, 0);
        }
        if (sPointIn(w, lParam))
        {
            if (type == BS_AUTORADIOBUTTON)
                SendMessage(w, BM_SETCHECK, 1, 0);
            // A message sent just before may have led to the button's destruction, so the handle
            // is checked again before its id and parent are read.
            if (IsWindow(w))
                sButtonNotify(w, BN_CLICKED);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        sButtonNotify(w, BN_DOUBLECLICKED);
        return 0;
    default:
        return DefWindowProc(w, message, wParam, lParam);
    }
}
