// The message search and the queues. Input arrives raw (screen points, platform
// key codes) and is routed when a peek finds it, so capture, focus and
// activation are those of the moment the game takes the message.
#include "platform/win32/message_queue.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/win32/window.h"

namespace
{
// The queues, timers, pending quit, latest mouse move and last press that the functions below
// share.
constinit MessageState sMessageState{};
DWORD sNextTimerId = 0; // decremented before use: the first automatic id is 0xFFFFFFFF
DWORD sDoubleClickTicks = DEFAULT_DOUBLE_CLICK_TICKS;
DWORD sUserBreak = 0;

bool sInRange(UINT m, UINT lo, UINT hi) { return m >= lo && m <= hi; }

// One slot stays empty so that a full ring differs from an empty one, where read equals write:
// four slots would hold three messages. When full, the new message is refused and the old ones
// stay.
bool sRingPush(MessageRing& ring, const MSG& msg)
{
    DWORD next = (ring.write + 1) % MESSAGE_QUEUE_SLOTS;
    if (next == ring.read)
        return false;
    ring.slots[ring.write] = msg;
    ring.write = next;
    return true;
}

// Only the head is considered: a head outside the range hides everything behind it.
bool sRingPeek(MessageRing& ring, MSG* out, UINT lo, UINT hi, bool remove)
{
    if (ring.read == ring.write)
        return false;
    const MSG& head = ring.slots[ring.read];
    if (!sInRange(head.message, lo, hi))
        return false;
    *out = head;
    if (remove)
        ring.read = (ring.read + 1) % MESSAGE_QUEUE_SLOTS;
    return true;
}

// Blanks the window's entries in place instead of closing the gaps, so the ring indices and the
// order of the other messages do not change. A peek can still return the blanks, as WM_NULL
// without a window.
void sRingPurge(MessageRing& ring, HWND window)
{
    for (DWORD i = ring.read; i != ring.write; i = (i + 1) % MESSAGE_QUEUE_SLOTS)
        if (ring.slots[i].hwnd == window)
        {
            MSG& m = ring.slots[i];
            m.hwnd = nullptr;
            m.message = WM_NULL;
            m.wParam = 0;
            m.lParam = 0;
        }
}

TimerRecord* sFindTimer(HWND window, std::uintptr_t id)
{
    for (TimerRecord* t = sMessageState.timers; t; t = t->next)
        if (t->window == window && t->id == id)
            return t;
    return nullptr;
}

// Zero or more means due. The unsigned subtraction survives a wrap of the tick count: now 5,
// lastFired 0xFFFFFFF0 and period 16 give 21 - 16 = 5 ticks overdue.
LONG sOverdue(const TimerRecord* t, DWORD now) { return static_cast<LONG>(now - t->lastFired - t->period); }

// Fires every due timer with a callback, then returns the most overdue one without.
TimerRecord* sRunTimers(DWORD now)
{
    // Callbacks may set and kill timers, so the due ones are collected first and
    // each is looked up again before it fires.
    constexpr int kBatch = 32;
    struct Due
    {
        HWND window;
        std::uintptr_t id;
    } due[kBatch];
    // Due timers beyond the batch keep their old lastFired and so are still due at the next call.
    int n = 0;
    for (TimerRecord* t = sMessageState.timers; t && n < kBatch; t = t->next)
        if (t->callback && sOverdue(t, now) >= 0)
            due[n++] = Due{t->window, t->id};
    for (int i = 0; i < n; ++i)
    {
        TimerRecord* t = sFindTimer(due[i].window, due[i].id);
        if (!t || !t->callback || sOverdue(t, now) < 0)
            continue;
        // Stamp before the call: a callback that peeks for messages runs this function again and
        // would otherwise find the same timer still due. The record must not be touched after the
        // call, as the callback may have killed it.
        t->lastFired = now;
        t->callback(t->window, WM_TIMER, t->id, now);
    }
    // Search after the callbacks have run, since they may have freed records. On a tie the first
    // in the list wins, which is the timer set last.
    TimerRecord* best = nullptr;
    for (TimerRecord* t = sMessageState.timers; t; t = t->next)
        if (!t->callback && sOverdue(t, now) >= 0 && (!best || sOverdue(t, now) > sOverdue(best, now)))
            best = t;
    return best;
}

// Depth first, with a parent before its children and the children from lastChild backwards. The
// window must not be null.
HWND sFindPaint(HWND w)
{
    if (w->paintPending)
        return w;
    for (HWND c = w->lastChild; c; c = c->prev)
        if (HWND found = sFindPaint(c))
            return found;
    return nullptr;
}

bool sIsMouseMessage(UINT m)
{
    switch (m)
    {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_NCMOUSEMOVE:
        return true;
    default:
        return false;
    }
}

// Turns the screen point in lParam into client coordinates of the target and keeps the screen
// point in pt. It works on the caller's copy, so a message that was only peeked is routed afresh
// next time.
void sRouteMouse(MSG* msg, bool remove)
{
    MessageState& ms = sMessageState;
    POINT screen{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    HWND target;
    if (msg->message == WM_NCMOUSEMOVE || msg->message == WM_MOUSEWHEEL)
    {
        // These two ignore the pointer position and go to the focus window, then the active one,
        // then the desktop.
        target = GetFocus();
        if (!target)
            target = GetActiveWindow();
        if (!target)
            target = GetDesktopWindow();
    }
    else
    {
        target = IsWindow(ms.capture) ? ms.capture : WindowFromPoint(screen);
    }
    // The message keeps its null window, and DispatchMessage then drops it.
    if (!target)
        return;
    POINT client = screen;
    ScreenToClient(target, &client);
    msg->hwnd = target;
    msg->lParam = MAKELPARAM(client.x, client.y);
    msg->pt = screen;
    if (msg->message != WM_LBUTTONDOWN)
        return;
    // The press is remembered only when the message is taken: a loop that peeks
    // before it gets would otherwise see every press as the second of a pair.
    // Points span the whole 16-bit range, so the squares need 64 bits.
    std::int64_t dx = screen.x - ms.lastPressX, dy = screen.y - ms.lastPressY;
    // A pair needs the same window, a class with CS_DBLCLKS, and both limits kept. The larger of
    // the two axis distances counts, not their sum. The unsigned time difference also holds across
    // a wrap of the tick count.
    bool doubled = ms.lastPressMessage == WM_LBUTTONDOWN && ms.lastPressWindow == target &&
                   (target->cls->style & CS_DBLCLKS) &&
                   std::max(dx * dx, dy * dy) < std::int64_t{DOUBLE_CLICK_DISTANCE_SQUARED} &&
                   msg->time - ms.lastPressTime <= 16 * GetDblTime();
    if (remove)
    {
        ms.lastPressMessage = WM_LBUTTONDOWN;
        ms.lastPressTime = msg->time;
        ms.lastPressX = screen.x;
        ms.lastPressY = screen.y;
        ms.lastPressWindow = doubled ? nullptr : target; // a third press starts a new pair
    }
    if (doubled)
        msg->message = WM_LBUTTONDBLCLK;
    if (target != GetDesktopWindow())
        SetActiveWindow(EmuTopLevelWindow(target));
}
} // namespace

MessageState& EmuMessageState() { return sMessageState; }

// Sources are tried in a fixed order: posted messages, quit, input, mouse move, paint, timer. The
// window argument is ignored. Timers with a callback fire on each call with a valid msg, whatever
// the range and even without PM_REMOVE.
BOOL PeekMessage(MSG* msg, HWND, UINT lo, UINT hi, UINT flags)
{
    if (!msg)
        return FALSE;
    // Zero for both limits means no filter.
    if (lo == 0 && hi == 0)
        hi = 0xFFFFFFFFu;
    bool remove = flags & PM_REMOVE;
    MessageState& ms = sMessageState;
    DWORD now = GetTickCount();
    TimerRecord* dueTimer = sRunTimers(now);
    bool found = false;
    if (sRingPeek(ms.posted, msg, lo, hi, remove))
        found = true;
    else if (ms.quitPending && sInRange(WM_QUIT, lo, hi))
    {
        msg->hwnd = GetActiveWindow();
        msg->message = WM_QUIT;
        msg->wParam = ms.quitCode;
        msg->lParam = 0;
        if (remove)
            ms.quitPending = 0;
        found = true;
    }
    else if (sRingPeek(ms.input, msg, lo, hi, remove))
        found = true;
    else if (ms.mouseMovePending && (sInRange(WM_MOUSEMOVE, lo, hi) || sInRange(WM_NCMOUSEMOVE, lo, hi)))
    {
        msg->hwnd = nullptr;
        msg->message = WM_MOUSEMOVE;
        msg->wParam = ms.mouseMoveWParam;
        msg->lParam = ms.mouseMoveLParam;
        if (remove)
            ms.mouseMovePending = 0;
        found = true;
    }
    else if (ms.paintCount && sInRange(WM_PAINT, lo, hi))
    {
        HWND desktop = GetDesktopWindow();
        HWND w = desktop ? sFindPaint(desktop) : nullptr;
        if (!w)
            return FALSE;
        // Taking the message does not clear paintPending, so WM_PAINT comes back until the
        // window's flag is cleared elsewhere.
        msg->hwnd = w;
        msg->message = WM_PAINT;
        msg->wParam = 0;
        msg->lParam = 0;
        return TRUE;
    }
    else if (dueTimer && sInRange(WM_TIMER, lo, hi))
    {
        msg->hwnd = dueTimer->window;
        msg->message = WM_TIMER;
        msg->wParam = dueTimer->id;
        // A zero lParam makes DispatchMessage send this to the window procedure instead of calling
        // lParam as a function.
        msg->lParam = 0;
        // Without PM_REMOVE the timer stays due and is found again. When taken, the next period
        // counts from now, so missed periods are not made up.
        if (remove)
            dueTimer->lastFired = GetTickCount();
        return TRUE;
    }
    if (!found)
        return FALSE;

    switch (msg->message)
    {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Only raw keys need translating; a key message posted without the flag passes as it is.
        if (msg->wParam & RAW_KEY_FLAG)
            EmuTranslateRawKey(msg, remove);
        break;
    case WM_ACTIVATEAPP:
        msg->hwnd = GetActiveWindow();
        break;
    default:
        if (sIsMouseMessage(msg->message))
            sRouteMouse(msg, remove);
        break;
    }
    return TRUE;
}

// Does not wait. With nothing to take it returns TRUE and a zeroed message, which DispatchMessage
// ignores, so the caller's loop keeps turning. FALSE means WM_QUIT or a null msg.
BOOL GetMessage(MSG* msg, HWND filter, UINT lo, UINT hi)
{
    if (!msg)
        return FALSE;
    if (!PeekMessage(msg, filter, lo, hi, PM_REMOVE))
    {
        *msg = MSG{};
        return TRUE;
    }
    return msg->message != WM_QUIT;
}

// Returns FALSE for an invalid window or a full queue; the message is then not stored.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(window))
        return FALSE;
    return sRingPush(sMessageState.posted, MSG{window, message, wParam, lParam, GetTickCount(), POINT{0, 0}});
}

// Calls the procedure directly, past the queues, and returns its result. A procedure set on the
// window takes precedence over that of its class.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(window))
        return 0;
    WNDPROC proc = window->proc ? window->proc : window->cls->proc;
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0)
    {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Kept as a flag outside the ring, so a full queue cannot lose it. A second call before the
// message is taken replaces the exit code.
void PostQuitMessage(INT exitCode)
{
    sMessageState.quitPending = 1;
    sMessageState.quitCode = static_cast<DWORD>(exitCode);
}

std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT period, TIMERPROC callback)
{
    if (id == 0)
        id = --sNextTimerId;
    // Setting an existing pair of window and id replaces it and restarts its period. This keeps
    // pairs unique, which lets KillTimer stop at the first match.
    KillTimer(window, id);
    auto* t = static_cast<TimerRecord*>(EmuMemAllocOrExit(sizeof(TimerRecord), true));
    *t = TimerRecord{window, id, GetTickCount(), period, callback, sMessageState.timers};
    sMessageState.timers = t;
    return id;
}

BOOL KillTimer(HWND window, std::uintptr_t id)
{
    // Walking the links rather than the records lets the head be removed like any other entry.
    for (TimerRecord** link = &sMessageState.timers; *link; link = &(*link)->next)
        if ((*link)->window == window && (*link)->id == id)
        {
            TimerRecord* dead = *link;
            *link = dead->next;
            EmuMemFree(dead);
            return TRUE;
        }
    return FALSE;
}

BOOL InjectInputMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    MessageState& ms = sMessageState;
    // Moves overwrite one another and take no ring slot: after three moves without a peek, only
    // the last position is seen. Since PeekMessage looks at the ring first, queued presses come
    // before the move.
    if (message == WM_MOUSEMOVE)
    {
        ms.mouseMovePending = 1;
        ms.mouseMoveWParam = wParam;
        ms.mouseMoveLParam = lParam;
        return TRUE;
    }
    return sRingPush(ms.input, MSG{nullptr, message, wParam, lParam, GetTickCount(), POINT{0, 0}});
}

// Null only reads the flag; otherwise the new value is stored and returned.
DWORD AccessUserBreakFlag(const DWORD* flag)
{
    if (flag)
        sUserBreak = *flag;
    return sUserBreak;
}

void PurgeWindowMessages(HWND window)
{
    sRingPurge(sMessageState.posted, window);
    sRingPurge(sMessageState.input, window);
    // A window may own several timers, so the walk goes on after a match. The link advances only
    // past records that stay, because a removal already puts the next one in its place.
    for (TimerRecord** link = &sMessageState.timers; *link;)
        if ((*link)->window == window)
        {
            TimerRecord* dead = *link;
            *link = dead->next;
            EmuMemFree(dead);
        }
        else
            link = &(*link)->next;
}

DWORD GetDblTime() { return sDoubleClickTicks; }
void EmuSetDblTime(DWORD ticks) { sDoubleClickTicks = ticks; }

void EmuMessageShutdown()
{
    while (sMessageState.timers)
    {
        TimerRecord* dead = sMessageState.timers;
        sMessageState.timers = dead->next;
        EmuMemFree(dead);
    }
    // The paint count survives the reset because the windows' paintPending flags are not cleared
    // here. With a count of zero PeekMessage would not look for those windows.
    BYTE paints = sMessageState.paintCount;
    sMessageState = MessageState{};
    sMessageState.paintCount = paints;
}
