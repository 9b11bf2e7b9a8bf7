// The window tree. A handle is the record's address and is valid only while the
// record is found below the desktop window, so every call from outside walks the
// tree first and quietly does nothing for a stale handle.
#include "platform/win32/window.h"

#include <cstring>

#include "platform/crt.h"
#include "platform/win32/edit_control.h"
#include "platform/win32/gdi.h"
#include "platform/heap.h"
#include "platform/win32/list_box.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/rect.h"
#include "platform/win32/window_paint.h"

namespace
{
struct WindowState
{
    ClassRecord classes[CLASS_TABLE_SIZE] = {};
    // Starts at 1 because an atom of 0 marks a free class slot.
    ATOM nextAtom = 1;
    HWND desktop = nullptr;
    // Set by the first window that is fully created, which is the one to receive WM_ACTIVATEAPP.
    bool activateAppSent = false;
    // Read when the desktop is created and when a top-level window's height is limited, so the
    // real size should be set before CreateDesktopWindow; a later change does not resize the
    // desktop.
    INT screenWidth = 32767;
    INT screenHeight = 32767;
    // Child windows created with the desktop as parent are linked nowhere; their
    // records are kept here until shutdown so a stale handle never aliases a new window.
    HWND orphans = nullptr;
};
constinit WindowState sWindowState;

DWORD sStyle(HWND w) { return static_cast<DWORD>(w->create.style); }
bool sIsChild(HWND w) { return sStyle(w) & WS_CHILD; }
bool sVisible(HWND w) { return sStyle(w) & WS_VISIBLE; }

// Searches all descendants depth first. The target is only compared and never read, so the address
// of a freed window may be passed. The root itself does not count.
bool sInTree(HWND root, HWND target)
{
    for (HWND c = root->firstChild; c; c = c->next)
        if (c == target || sInTree(c, target))
            return true;
    return false;
}

LRESULT sSend(HWND w, UINT m, WPARAM wp, LPARAM lp) { return SendMessage(w, m, wp, lp); }

// A window without neighbours on one side is an end of the list, so the parent's firstChild or
// lastChild is updated instead. The parent field keeps its value.
void sUnlink(HWND w)
{
    HWND p = w->parent;
    if (!p)
        return;
    (w->prev ? w->prev->next : p->firstChild) = w->next;
    (w->next ? w->next->prev : p->lastChild) = w->prev;
    w->prev = w->next = nullptr;
}

// The first child is the frontmost sibling. The window must not be in a list already, or its old
// neighbours would still point at it.
void sLinkFirst(HWND parent, HWND w)
{
    w->parent = parent;
    w->prev = nullptr;
    w->next = parent->firstChild;
    (parent->firstChild ? parent->firstChild->prev : parent->lastChild) = w;
    parent->firstChild = w;
}

// Climbs from the window and tells each ancestor below the desktop. The climb goes on only while
// the current window is a child without WS_EX_NOPARENTNOTIFY. For id 5 and WM_CREATE, wParam is
// 0x50001.
void sParentNotify(HWND w, WORD event)
{
    for (HWND cur = w; cur && sIsChild(cur) && !(cur->create.dwExStyle & WS_EX_NOPARENTNOTIFY);)
    {
        cur = cur->parent;
        if (!cur || cur == sWindowState.desktop)
            break;
        sSend(cur, WM_PARENTNOTIFY, (static_cast<WPARAM>(w->id) << 16) | event, reinterpret_cast<LPARAM>(w));
    }
}

// One disabled or minimized window anywhere up the chain is enough to refuse.
bool sMayTakeFocus(HWND w)
{
    for (HWND cur = w; cur; cur = cur->parent)
        if (sStyle(cur) & (WS_DISABLED | WS_MINIMIZE))
            return false;
    return true;
}

// Coordinates are relative to the parent, as the record keeps them.
RECT sRect(HWND w) { return RECT{w->left, w->top, w->right, w->bottom}; }


bool sEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Whether w is owned by owner, directly or through other owned windows.
bool sOwnedBy(HWND w, HWND owner)
{
    for (HWND o = w->owner; o; o = o->owner)
        if (o == owner)
            return true;
    return false;
}

// Moves w and the siblings it owns to the front of its parent's list, keeping their order.
bool sBringGroupToFront(HWND w, HWND target)
{
    HWND parent = w->parent;
    // The group is marked before any window moves, because moving changes the very list being
    // walked.
    for (HWND c = parent->firstChild; c; c = c->next)
        c->reorderMark = (c == w || sOwnedBy(c, w)) ? 1 : 0;
    // A window cannot be placed relative to a member of its own group, so the marks are cleared
    // and nothing moves.
    if (target && target != HWND_BOTTOM && target->parent == parent && target->reorderMark)
    {
        for (HWND c = parent->firstChild; c; c = c->next)
            c->reorderMark = 0;
        return false;
    }
    // From the bottom up, each marked window goes to the front: the group ends on
    // top in its old order.
    for (HWND c = parent->lastChild; c;)
    {
        // Relinking overwrites prev, so the next window to visit is saved first. With siblings 1 2
        // 3 4 where 2 and 4 are marked, moving 4 gives 4 1 2 3 and moving 2 gives 2 4 1 3.
        HWND prev = c->prev;
        if (c->reorderMark)
        {
            c->reorderMark = 0;
            RECT old = sRect(c);
            sUnlink(c);
            sLinkFirst(parent, c);
            EmuInvalidateUncovered(c, &old);
            EmuInvalidateWindowArea(c, nullptr, true);
        }
        c = prev;
    }
    return true;
}

// Releases all that the record owns. The extra bytes share its allocation, and the class name
// belongs to the class record. A linked window must be unlinked first.
void sFreeRecord(HWND w)
{
    for (PropertyNode* p = w->properties; p;)
    {
        PropertyNode* next = p->next;
        EmuMemFree(p);
        p = next;
    }
    RgnDispose(w->update);
    // The name is a heap copy owned by the window, so casting away const to free it is right.
    EmuMemFree(const_cast<char*>(w->create.lpszName));
    EmuMemFree(w);
}
} // namespace

// ---- classes ----

ClassRecord* EmuFindClass(const char* name)
{
    if (!name)
        return nullptr;
    // The comparison ignores case. Free slots are skipped by their zero atom, since an
    // unregistered slot still holds its old name.
    for (ClassRecord& c : sWindowState.classes)
        if (c.atom && _strnicmp(c.className, name, CLASS_NAME_SIZE) == 0)
            return &c;
    return nullptr;
}

// Returns 0 for a missing name, a name that is already registered or a full table; otherwise
// copies the description into the first free slot.
ATOM RegisterClassEx(const WNDCLASSEX* wc)
{
    if (!wc || !wc->lpszClassName || EmuFindClass(wc->lpszClassName))
        return 0;
    ClassRecord* slot = nullptr;
    for (ClassRecord& c : sWindowState.classes)
        if (!c.atom)
        {
            slot = &c;
            break;
        }
    if (!slot)
        return 0;
    *slot = ClassRecord{};
    slot->atom = sWindowState.nextAtom++;
    slot->structureSize = wc->cbSize;
    slot->style = wc->style;
    slot->proc = wc->lpfnWndProc ? wc->lpfnWndProc : DefWindowProc;
    slot->classExtraSize = wc->cbClsExtra;
    // A negative size becomes 0, because CreateWindowEx adds this number to the size of its
    // allocation.
    slot->windowExtraSize = wc->cbWndExtra > 0 ? wc->cbWndExtra : 0;
    slot->instance = wc->hInstance;
    slot->icon = wc->hIcon;
    slot->cursor = wc->hCursor;
    slot->background = wc->hbrBackground;
    // The slot was just zeroed and at most CLASS_NAME_SIZE - 1 characters are copied, so both
    // names stay terminated even when cut.
    std::strncpy(slot->menuName, wc->lpszMenuName ? wc->lpszMenuName : "", CLASS_NAME_SIZE - 1);
    std::strncpy(slot->className, wc->lpszClassName, CLASS_NAME_SIZE - 1);
    if (wc->cbClsExtra > 0)
        slot->classExtra = EmuMemAllocOrExit(static_cast<std::size_t>(wc->cbClsExtra), true);
    return slot->atom;
}

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc)
        return 0;
    // The extended record adds its own size in front and a last field, passed as 0; everything
    // else is handed on.
    WNDCLASSEX ex{WNDCLASSEX_SIZE,   wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                  wc->cbWndExtra,    wc->hInstance,    wc->hIcon,         wc->hCursor,
                  wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, 0};
    return RegisterClassEx(&ex);
}

// Clearing the atom frees the slot, and the other fields stay until it is registered again.
// Windows point straight at this record, so unregister a class only when none of its windows are
// left.
BOOL UnregisterClass(const char* name, HINSTANCE)
{
    ClassRecord* c = EmuFindClass(name);
    if (!c)
        return FALSE;
    EmuMemFree(c->classExtra);
    c->classExtra = nullptr;
    c->atom = 0;
    return TRUE;
}

void RegisterBuiltinClasses(HINSTANCE instance)
{
    struct Builtin
    {
        const char* name;
        UINT style;
        WNDPROC proc;
    };
    const Builtin builtins[] = {
        {"Wnd_Desktop", CS_DESKTOP, DesktopWindowProc},
        {"Button", CS_DBLCLKS, ButtonWindowProc},
        {"Static", 0, StaticWindowProc},
        {"Listbox", CS_DBLCLKS, ListBoxWindowProc},
        {"Edit", CS_DBLCLKS, EditWindowProc},
    };
    // A name that is already registered is refused by RegisterClassEx, so the existing class
    // stays.
    for (const Builtin& b : builtins)
    {
        WNDCLASSEX wc{WNDCLASSEX_SIZE, b.style, b.proc, 0, 0, instance, 0, 0, nullptr, "", b.name, 0};
        RegisterClassEx(&wc);
    }
}

// ---- the desktop ----

void CreateDesktopWindow(HINSTANCE instance)
{
    if (sWindowState.desktop)
        return;
    RegisterBuiltinClasses(instance);
    ClassRecord* cls = EmuFindClass("Wnd_Desktop");
    // Zeroed memory leaves the parent, owner and list links null; the desktop is the one window in
    // the tree without a parent.
    auto* d = static_cast<WindowRecord*>(EmuMemAllocOrExit(sizeof(WindowRecord), true));
    d->cls = cls;
    d->proc = cls->proc;
    d->create.hInstance = instance;
    d->create.style = static_cast<LONG>(WS_VISIBLE | WS_CLIPCHILDREN);
    d->create.lpszClass = cls->className;
    static const char kTitle[] = "Desktop";
    // The title is copied to the heap because sFreeRecord frees the name of every window.
    char* title = static_cast<char*>(EmuMemAllocOrExit(sizeof kTitle, false));
    std::memcpy(title, kTitle, sizeof kTitle);
    d->create.lpszName = title;
    d->right = GetSystemMetrics(SM_CXSCREEN);
    d->bottom = GetSystemMetrics(SM_CYSCREEN);
    d->create.cx = d->right;
    d->create.cy = d->bottom;
    d->update = RgnNewEmpty();
    d->font = GetStockObject(SYSTEM_FONT);
    RgnRect all{0, 0, d->right, d->bottom};
    // The whole screen starts out in need of painting.
    RgnSetRect(d->update, &all);
    d->paintPending = 1;
    d->erasePending = 1;
    // paintCount goes up together with paintPending, and whoever frees the record must take it
    // down again.
    ++EmuMessageState().paintCount;
    sWindowState.desktop = d;
}

// The windows go first, because their records point at the class records cleared further down and
// their procedures still run while they are destroyed.
void DestroyDesktopWindow()
{
    HWND d = sWindowState.desktop;
    if (!d)
        return;
    while (d->firstChild)
        DestroyWindow(d->firstChild);
    if (d->paintPending)
        --EmuMessageState().paintCount;
    sFreeRecord(d);
    sWindowState.desktop = nullptr;
    // Orphans are just freed; they are not in the tree, so DestroyWindow would refuse them.
    for (HWND o = sWindowState.orphans; o;)
    {
        HWND next = o->next;
        sFreeRecord(o);
        o = next;
    }
    sWindowState.orphans = nullptr;
    for (ClassRecord& c : sWindowState.classes)
    {
        EmuMemFree(c.classExtra);
        c = ClassRecord{};
    }
    sWindowState.nextAtom = 1;
    sWindowState.activateAppSent = false;
    MessageState& ms = EmuMessageState();
    // These fields hold plain record addresses, which now lead to freed memory.
    ms.active = ms.focus = ms.capture = ms.lastPressWindow = nullptr;
    EmuPaintShutdown();
}

HWND GetDesktopWindow() { return sWindowState.desktop; }

INT GetSystemMetrics(INT index)
{
    switch (index)
    {
    case SM_CXSCREEN:
        return sWindowState.screenWidth;
    case SM_CYSCREEN:
        return sWindowState.screenHeight;
    default:
        return 0;
    }
}

void EmuSetScreenSize(INT width, INT height)
{
    sWindowState.screenWidth = width;
    sWindowState.screenHeight = height;
}

// ---- windows ----

BOOL IsWindow(HWND w)
{
    // Looks the handle up in the tree without reading through it, so a stale one simply gives
    // FALSE. Before the desktop exists no handle is valid.
    HWND d = sWindowState.desktop;
    return w && d && (w == d || sInTree(d, w));
}

// Builds and links a hidden window, sends it the creation messages and shows it at the end if
// asked. Procedures run on the way and may destroy the window, so it is checked again before
// further use.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, INT x, INT y, INT cx,
                    INT cy, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    HWND desktop = sWindowState.desktop;
    if (!desktop)
        return nullptr;
    // A default width sets both sizes, whatever cy says; a default x puts the window at 0, 0.
    if (cx == CW_USEDEFAULT)
    {
        cx = CW_DEFAULT_WIDTH;
        cy = CW_DEFAULT_HEIGHT;
    }
    if (x == CW_USEDEFAULT)
        x = y = 0;
    bool child = style & WS_CHILD;
    if (!child)
    {
        INT screenHeight = GetSystemMetrics(SM_CYSCREEN);
        // A top-level window that would reach below the screen is made shorter: y = 100 and cy =
        // 700 on a screen 768 high give cy = 668. The sum is 64-bit so that a huge value cannot
        // overflow.
        if (static_cast<std::int64_t>(y) + cy > screenHeight)
            cy = screenHeight - y;
    }
    if (parent)
    {
        if (!IsWindow(parent))
            return nullptr;
        // A top-level window can be owned only by another top-level window; a child as owner is
        // refused.
        if (!child && parent != desktop && (sIsChild(parent) || parent->parent != desktop))
            return nullptr;
    }
    else if (child)
        return nullptr;
    ClassRecord* cls = EmuFindClass(className);
    if (!cls)
        return nullptr;

    std::size_t extra = static_cast<std::size_t>(cls->windowExtraSize);
    // The extra window bytes lie right behind the record in the same zeroed block.
    auto* w = static_cast<WindowRecord*>(EmuMemAllocOrExit(sizeof(WindowRecord) + extra, true));
    w->cls = cls;
    w->proc = cls->proc;
    // As in Win32, the menu argument of a child window carries its id.
    w->id = child ? static_cast<DWORD>(menu) : 0;
    // WS_VISIBLE is held back, so the creation messages reach a hidden window and the ShowWindow
    // call below does the real change to visible.
    w->create =
        CREATESTRUCT{param,   instance,       menu,   parent, cy, cx, y, x, static_cast<LONG>(style & ~WS_VISIBLE),
                     nullptr, cls->className, exStyle};
    w->left = x;
    w->top = y;
    w->right = x + cx;
    w->bottom = y + cy;
    w->update = RgnNewEmpty();
    w->font = GetStockObject(SYSTEM_FONT);
    w->extra = reinterpret_cast<BYTE*>(w + 1);
    if (child)
    {
        if (parent == desktop)
        {
            w->next = sWindowState.orphans;
            sWindowState.orphans = w;
        }
        else
            sLinkFirst(parent, w);
    }
    else
    {
        // For a top-level window the parent argument names the owner; its place in the tree is
        // always below the desktop.
        sLinkFirst(desktop, w);
        w->owner = parent == desktop ? nullptr : parent;
    }

    LPARAM cs = reinterpret_cast<LPARAM>(&w->create);
    // The results are not looked at, so a procedure stops the creation only by destroying the
    // window.
    sSend(w, WM_NCCREATE, 0, cs);
    sSend(w, WM_CREATE, 0, cs);
    if (title)
        sSend(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title));
    sSend(w, WM_SIZE, 0, MAKELPARAM(cx, cy));
    sSend(w, WM_MOVE, 0, 0);
    if (IsWindow(w))
        sParentNotify(w, WM_CREATE);
    if (child && parent == desktop)
        return w; // linked nowhere: the handle is never valid
    if (!IsWindow(w))
        return nullptr; // a procedure destroyed it during creation
    // The caller's parameter is meant for the creation messages, which are over.
    w->create.lpCreateParams = nullptr;
    if (style & WS_VISIBLE)
        ShowWindow(w, SW_SHOW);
    if (!sWindowState.activateAppSent)
    {
        sWindowState.activateAppSent = true;
        sSend(w, WM_ACTIVATEAPP, 1, 0);
    }
    return w;
}

// Takes the window out of the message state, tells its procedure, destroys its children and the
// windows it owns, then unlinks and frees it. Returns FALSE for a stale handle, the desktop or a
// window already on its way out.
BOOL DestroyWindow(HWND w)
{
    if (!IsWindow(w) || w == sWindowState.desktop || w->destroying)
        return FALSE;
    // Set before any message goes out: a procedure that calls DestroyWindow for the same window
    // again gets FALSE instead of freeing it twice.
    w->destroying = 1;
    MessageState& ms = EmuMessageState();
    if (IsWindow(w->parent))
        sParentNotify(w, WM_DESTROY);
    // Hides the window while it is still linked, so the area it covered is invalidated through the
    // normal path.
    ShowWindow(w, SW_HIDE);
    PurgeWindowMessages(w);
    if (ms.focus == w)
    {
        // The nearest ancestor that accepts the focus takes it; when none does the
        // focus is lost with the window.
        for (HWND a = w->parent; a && a != sWindowState.desktop; a = a->parent)
        {
            SetFocus(a);
            if (GetFocus() == a)
                break;
        }
        if (!ms.focus)
            ms.focus = sWindowState.desktop;
    }
    if (ms.active == w)
    {
        // Cleared first, so SetActiveWindow finds no previous window and sends no deactivation to
        // the one being destroyed.
        ms.active = nullptr;
        HWND first = sWindowState.desktop->firstChild;
        if (first == w)
            first = w->next;
        SetActiveWindow(first);
    }
    if (ms.capture == w)
        ms.capture = nullptr;
    // Both messages go out before the children are destroyed, so the procedure can still reach
    // them.
    sSend(w, WM_DESTROY, 0, 0);
    sSend(w, WM_NCDESTROY, 0, 0);
    while (w->firstChild)
    {
        HWND c = w->firstChild;
        if (!DestroyWindow(c))
            sUnlink(c); // already being destroyed further up the stack
    }
    // Each destroyed window runs procedures that can change the list, so the search starts over
    // from the front instead of following a pointer that may be dead.
    for (bool again = true; again;)
    {
        again = false;
        for (HWND t = sWindowState.desktop->firstChild; t; t = t->next)
            if (t->owner == w && !t->destroying)
            {
                DestroyWindow(t);
                again = true;
                break;
            }
    }
    // Windows still owned here are themselves being destroyed further up the stack; their link
    // must not outlive this record.
    for (HWND t = sWindowState.desktop->firstChild; t; t = t->next)
        if (t->owner == w)
            t->owner = nullptr;
    // A record freed with its paint still pending would leave the count one too high.
    if (w->paintPending)
        --ms.paintCount;
    // Checked a second time, because the procedures called above may have moved the focus back
    // here.
    if (ms.focus == w)
        ms.focus = nullptr;
    if (ms.lastPressWindow == w)
        ms.lastPressWindow = nullptr;
    sUnlink(w);
    sFreeRecord(w);
    return TRUE;
}

// Returns whether the window was visible before, not whether the call worked. WM_SHOWWINDOW is
// sent only on a change, but SetWindowPos runs in any case, so showing a visible top-level window
// again still activates it.
BOOL ShowWindow(HWND w, INT command)
{
    if (!IsWindow(w))
        return FALSE;
    BOOL was = sVisible(w) ? 1 : 0;
    // Commands other than hide all show.
    BOOL wanted = command == SW_HIDE ? 0 : 1;
    UINT flags = wanted ? (SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE)
                        : (SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (wanted != was)
        sSend(w, WM_SHOWWINDOW, static_cast<WPARAM>(wanted), 0);
    // Activation belongs to top-level windows; showing a child must not start it.
    if (sIsChild(w))
        flags |= SWP_NOACTIVATE;
    SetWindowPos(w, nullptr, 0, 0, 0, 0, flags);
    return was;
}

// Applies size and position, then order, then visibility, then activation. The flags are first
// reduced to what would really change, so a request that is already met causes no repaint.
BOOL SetWindowPos(HWND w, HWND after, INT x, INT y, INT cx, INT cy, UINT flags)
{
    if (!IsWindow(w))
        return FALSE;
    MessageState& ms = EmuMessageState();
    HWND desktop = sWindowState.desktop;
    // Showing a visible window or hiding a hidden one is dropped here.
    if (sVisible(w))
        flags &= ~SWP_SHOWWINDOW;
    else
        flags &= ~SWP_HIDEWINDOW;
    // Already active, or not directly below the desktop: nothing to activate.
    if (ms.active == w || w->parent != desktop)
        flags |= SWP_NOACTIVATE;
    if (cx == w->right - w->left && cy == w->bottom - w->top)
        flags |= SWP_NOSIZE;
    if (x == w->left && y == w->top)
        flags |= SWP_NOMOVE;
    if (sIsChild(w) && (after == HWND_TOPMOST || after == HWND_NOTOPMOST))
        after = HWND_TOP;
    // Stays null when the window is to go to the very front.
    HWND target = nullptr;
    if (!(flags & SWP_NOZORDER))
    {
        if (after == HWND_BOTTOM)
            target = w->parent ? w->parent->lastChild : nullptr;
        else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST)
            target = after;
        // An unusable target cancels the reordering: stale, not a sibling, or already directly in
        // front of this window.
        if (target && (!IsWindow(target) || target->parent != w->parent || target->next == w))
            flags |= SWP_NOZORDER;
    }
    if ((flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE))
    {
        RECT old = sRect(w), now = old;
        if (!(flags & SWP_NOSIZE))
        {
            now.right = now.left + cx;
            now.bottom = now.top + cy;
        }
        if (!(flags & SWP_NOMOVE))
        {
            // Moves by the difference, so a size set just above is kept.
            LONG dx = x - now.left, dy = y - now.top;
            now.left += dx;
            now.right += dx;
            now.top += dy;
            now.bottom += dy;
        }
        RECT uncovered;
        // Only what the window no longer covers needs repainting by others: moving {0,0,100,50}
        // right by 20 uncovers {0,0,20,50}. After a diagonal move the rest is not a rectangle, and
        // the whole old area is used.
        SubtractRect(&uncovered, &old, &now);
        if (!sEmpty(uncovered))
            EmuInvalidateUncovered(w, &uncovered);
        w->left = now.left;
        w->top = now.top;
        w->right = now.right;
        w->bottom = now.bottom;
        EmuInvalidateWindowArea(w, nullptr, true);
    }
    if (!(flags & SWP_NOZORDER) && w->parent && (target ? w->prev != target : w->prev != nullptr))
    {
        // The outermost owner's group goes to the front first and this window's own group after
        // it, so this window ends above the other windows of the same owner.
        HWND root = w;
        while (root->owner)
            root = root->owner;
        if (root != w && root->parent == w->parent)
            sBringGroupToFront(root, target);
        sBringGroupToFront(w, target);
    }
    if ((flags & SWP_SHOWWINDOW) && !sVisible(w))
    {
        w->create.style |= static_cast<LONG>(WS_VISIBLE);
        EmuInvalidateWindowArea(w, nullptr, true);
    }
    else if ((flags & SWP_HIDEWINDOW) && sVisible(w))
    {
        // The style bit is cleared first, so the calls after it already see the window as hidden.
        w->create.style &= ~static_cast<LONG>(WS_VISIBLE);
        EmuValidateTree(w);
        RECT r = sRect(w);
        EmuInvalidateUncovered(w, &r);
        if (ms.active == w)
        {
            HWND next = nullptr;
            // The frontmost visible top-level window other than this one is next in line.
            for (HWND t = desktop->firstChild; t && !next; t = t->next)
                if (t != w && sVisible(t))
                    next = t;
            SetActiveWindow(next);
        }
    }
    // Comes last because SetActiveWindow refuses a window that is not yet visible.
    if (!(flags & SWP_NOACTIVATE))
        SetActiveWindow(w);
    return TRUE;
}

BOOL IsWindowVisible(HWND w) { return IsWindow(w) && sVisible(w); }
// A hidden window also reports as not enabled.
BOOL IsWindowEnabled(HWND w) { return IsWindow(w) && sVisible(w) && !(sStyle(w) & WS_DISABLED); }
BOOL IsIconic(HWND) { return FALSE; }
// The rectangle is left alone because the client area is the whole window, as GetClientRect shows.
BOOL AdjustWindowRectEx(RECT*, DWORD, BOOL, DWORD) { return TRUE; }

// Gives the owner for a top-level window, which may be null. GetWindowLong with GWL_HWNDPARENT
// gives the tree parent instead, so the desktop for a top-level window.
HWND GetParent(HWND w)
{
    if (!IsWindow(w))
        return nullptr;
    return sIsChild(w) ? w->parent : w->owner;
}

LONG_PTR GetWindowLong(HWND w, INT index)
{
    if (!IsWindow(w))
        return 0;
    switch (index)
    {
    case GWL_USERDATA:
        return w->userData;
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->create.dwExStyle);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(static_cast<DWORD>(w->create.style));
    case GWL_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->parent);
    case GWL_HINSTANCE:
        return static_cast<LONG_PTR>(w->create.hInstance);
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc ? w->proc : w->cls->proc);
    default:
        break;
    }
    // Other indices are byte offsets into the extra bytes, and all four bytes must fit: with 8
    // extra bytes, index 4 works and index 5 gives 0. The sum is 64-bit so that a large index
    // cannot wrap.
    if (index >= 0 && static_cast<std::int64_t>(index) + 4 <= w->cls->windowExtraSize)
    {
        DWORD v;
        // Copied bytewise, since the offset need not be aligned. The value is 32 bits wide, so a
        // 64-bit pointer does not fit.
        std::memcpy(&v, w->extra + index, 4);
        return static_cast<LONG_PTR>(v);
    }
    return 0;
}

LONG_PTR SetWindowLong(HWND w, INT index, LONG_PTR value)
{
    // Read before the change, as the old value is the result.
    LONG_PTR old = GetWindowLong(w, index);
    if (!IsWindow(w))
        return 0;
    switch (index)
    {
    case GWL_USERDATA:
        w->userData = value;
        break;
    case GWL_ID:
        w->id = static_cast<DWORD>(value);
        break;
    case GWL_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    // Style, extended style, parent and instance cannot be set here; such an index changes nothing
    // and still returns the current value.
    default:
        if (index >= 0 && static_cast<std::int64_t>(index) + 4 <= w->cls->windowExtraSize)
        {
            DWORD v = static_cast<DWORD>(value);
            std::memcpy(w->extra + index, &v, 4);
        }
        break;
    }
    return old;
}

BOOL GetClientRect(HWND w, RECT* r)
{
    if (!w || !r || !IsWindow(w))
        return FALSE;
    *r = RECT{0, 0, w->right - w->left, w->bottom - w->top};
    return TRUE;
}

BOOL GetWindowRect(HWND w, RECT* r)
{
    if (!r || !IsWindow(w))
        return FALSE;
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    *r = RECT{origin.x, origin.y, origin.x + (w->right - w->left), origin.y + (w->bottom - w->top)};
    return TRUE;
}

BOOL ClientToScreen(HWND w, POINT* p)
{
    if (!p || !IsWindow(w))
        return FALSE;
    // Adds the offset of the window and every ancestor: point 1, 1 of a child at 5, 7 in a window
    // at 100, 50 becomes 106, 58.
    for (HWND c = w; c; c = c->parent)
    {
        p->x += c->left;
        p->y += c->top;
    }
    return TRUE;
}

BOOL ScreenToClient(HWND w, POINT* p)
{
    if (!p || !IsWindow(w))
        return FALSE;
    for (HWND c = w; c; c = c->parent)
    {
        p->x -= c->left;
        p->y -= c->top;
    }
    return TRUE;
}

// Goes down one level at a time, taking the frontmost hit among the children and moving the point
// into its coordinates, until no child is hit.
HWND WindowFromPoint(POINT p)
{
    HWND desktop = sWindowState.desktop;
    if (!desktop)
        return nullptr;
    HWND found = nullptr;
    HWND cur = desktop;
    for (;;)
    {
        HWND hit = nullptr;
        for (HWND c = cur->firstChild; c; c = c->next)
        {
            DWORD s = sStyle(c);
            // A disabled child is looked through, so its parent or a sibling behind it gets the
            // hit; a disabled top-level window still counts.
            if (!(s & WS_VISIBLE) || ((s & WS_CHILD) && (s & WS_DISABLED)))
                continue;
            if (p.x >= c->left && p.x < c->right && p.y >= c->top && p.y < c->bottom)
            {
                hit = c;
                break;
            }
        }
        if (!hit)
            break;
        p.x -= hit->left;
        p.y -= hit->top;
        found = cur = hit;
    }
    if (found)
        return found;
    // No window was entered, so the point is still in screen coordinates.
    return (p.x >= desktop->left && p.x < desktop->right && p.y >= desktop->top && p.y < desktop->bottom)
               ? desktop
               : nullptr;
}

HWND EmuTopLevelWindow(HWND w)
{
    HWND desktop = sWindowState.desktop;
    if (!IsWindow(w) || w == desktop)
        return nullptr;
    while (w->parent && w->parent != desktop)
        w = w->parent;
    return w;
}

// Returns the previous focus window even when the request is refused. Null means the desktop.
HWND SetFocus(HWND w)
{
    MessageState& ms = EmuMessageState();
    HWND desktop = sWindowState.desktop;
    if (!w)
        w = desktop;
    HWND previous = ms.focus;
    if (!IsWindow(w) || w == previous)
        return previous;
    if (!sMayTakeFocus(w))
        return previous;
    // Stored before the activation below: SetActiveWindow moves the focus to the top-level window
    // unless the focus already lies inside it, so the child would otherwise lose it.
    ms.focus = w;
    if (w != desktop)
    {
        HWND top = EmuTopLevelWindow(w);
        if (top && top != ms.active)
            SetActiveWindow(top);
    }
    // The message goes to ms.focus and not to w, since activation runs procedures that may have
    // moved the focus on.
    if (!previous || !IsWindow(previous))
        sSend(ms.focus, WM_SETFOCUS, 0, 0);
    else
    {
        sSend(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w), 0);
        sSend(ms.focus, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus()
{
    HWND f = EmuMessageState().focus;
    return IsWindow(f) ? f : nullptr;
}

// Only a visible, enabled window directly below the desktop can become active; null or anything
// else changes nothing. The result is the previous window either way, so GetActiveWindow tells
// whether it worked.
HWND SetActiveWindow(HWND w)
{
    MessageState& ms = EmuMessageState();
    HWND previous = ms.active;
    if (!w || w == previous || !IsWindow(w) || w->parent != sWindowState.desktop || !sVisible(w) ||
        (sStyle(w) & WS_DISABLED))
        return previous;
    if (previous && IsWindow(previous))
    {
        // The window losing activation can refuse by answering 0, and then nothing has changed
        // yet.
        if (sSend(previous, WM_NCACTIVATE, 0, 0) == 0)
            return previous;
        sSend(previous, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(w));
    }
    ms.active = w;
    sSend(w, WM_QUERYNEWPALETTE, 0, 0);
    // SWP_NOACTIVATE keeps this call, which only brings the window to the front, from leading back
    // here.
    if (!sIsChild(w))
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    sSend(w, WM_NCACTIVATE, 1, 0);
    sSend(w, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(previous));
    HWND focus = ms.focus;
    // A focus already inside this window is kept. It moves only from the desktop or from another
    // top-level window; with no focus at all, none is set.
    if (focus && (focus == sWindowState.desktop || EmuTopLevelWindow(focus) != w))
        SetFocus(w);
    return previous;
}

HWND GetActiveWindow()
{
    HWND a = EmuMessageState().active;
    return IsWindow(a) ? a : nullptr;
}

HWND SetCapture(HWND w)
{
    MessageState& ms = EmuMessageState();
    HWND previous = ms.capture;
    // Stored before the message, so the window that loses the capture already sees the new holder
    // when it asks.
    ms.capture = w;
    if (previous && previous != w)
        sSend(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(w));
    return previous;
}

HWND GetCapture() { return EmuMessageState().capture; }

BOOL ReleaseCapture()
{
    MessageState& ms = EmuMessageState();
    HWND had = ms.capture;
    // Cleared first for the same reason as in SetCapture; the message carries 0 as there is no new
    // holder.
    ms.capture = nullptr;
    if (had)
        sSend(had, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

BOOL SetProp(HWND w, const char* name, LONG_PTR value)
{
    if (!w || !name || !*name || !IsWindow(w))
        return FALSE;
    // An existing name gets the new value in place, so each name occurs once per window. Names are
    // case-sensitive.
    for (PropertyNode* p = w->properties; p; p = p->next)
        if (std::strcmp(p->name, name) == 0)
        {
            p->value = value;
            return TRUE;
        }
    std::size_t n = std::strlen(name);
    // The name is stored at the end of the node itself, so one free releases both.
    auto* p = static_cast<PropertyNode*>(EmuMemAllocOrExit(sizeof(PropertyNode) + n, false));
    p->value = value;
    std::memcpy(p->name, name, n + 1);
    p->next = w->properties;
    w->properties = p;
    return TRUE;
}

LONG_PTR GetProp(HWND w, const char* name)
{
    if (!name || !IsWindow(w))
        return 0;
    for (PropertyNode* p = w->properties; p; p = p->next)
        if (std::strcmp(p->name, name) == 0)
            return p->value;
    // A missing property looks the same as one stored with the value 0.
    return 0;
}

LONG_PTR RemoveProp(HWND w, const char* name)
{
    if (!name || !IsWindow(w))
        return 0;
    // Walks the links instead of the nodes, so removing the first node needs no special case.
    for (PropertyNode** link = &w->properties; *link; link = &(*link)->next)
        if (std::strcmp((*link)->name, name) == 0)
        {
            PropertyNode* dead = *link;
            LONG_PTR value = dead->value;
            *link = dead->next;
            EmuMemFree(dead);
            return value;
        }
    return 0;
}
