// Window-message handlers over the event unit: the window is the event
// subtype, and each kind of id (message, command, system command, key) has an
// event type of its own. The window list remembers every window that ever had
// handlers so they can all be removed at shutdown.
#include "base/window_message.h"

#include <cstdint>

#include "base/event.h"
#include "base/memory.h"
#include "base/error.h"
#include "platform/sync.h"

// Turns window messages into events. Registering stores a handler with the event unit under a
// type, the window handle and an id, and ZMsgDispatch fires those events with one ZMsgParams that
// the handlers share. Registering and unregistering also put the window on a lock-guarded list,
// because ZMsgRemoveWindow drops handlers only for a window it finds there. ZMsgDestroy removes
// the windows that are left; it calls into the event unit, so it has to run before ZEvtDestroy.
static_assert(ZMSG_TYPE_MESSAGE == ZEvtFourCC("ZMSG"));
static_assert(ZMSG_TYPE_KEYUP == ZMSG_TYPE_MESSAGE + 4);

namespace
{
struct ZMsgWindow
{
    ZMsgWindow* next;
    HWND window;
};

struct WindowMessageState
{
    CRITICAL_SECTION lock;
    ZMsgWindow* windows = nullptr;
    WindowMessageState() { InitializeCriticalSection(&lock); }
};

WindowMessageState& sMsg()
{
    static WindowMessageState state;
    return state;
}

// The event unit holds handlers as ZEvtFunction, so the pointer is cast back to its real type
// here; calling it through the wrong type would be undefined.
void sInvokeHandler(ZEvtFunction function, void* data)
{
    reinterpret_cast<ZMsgHandler>(function)(static_cast<ZMsgParams*>(data));
}

std::uintptr_t sSubtype(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

void sRemember(HWND window)
{
    WindowMessageState& s = sMsg();
    EnterCriticalSection(&s.lock);
    ZMsgWindow* w = s.windows;
    while (w && w->window != window)
        w = w->next;
    // One entry per window: a second registration finds the first entry, so removal has only one
    // to unlink.
    if (!w)
    {
        w = static_cast<ZMsgWindow*>(ZALLOC(sizeof(ZMsgWindow), 0));
        w->window = window;
        w->next = s.windows;
        s.windows = w;
    }
    LeaveCriticalSection(&s.lock);
}

BOOL sRegister(DWORD type, HWND window, DWORD id, ZMsgHandler handler)
{
    if (!handler)
    {
        ZErrSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The window is listed before the handler exists, so ZMsgRemoveWindow can find a handler
    // registered here.
    sRemember(window);
    return ZEvtRegisterHandlerWith(type, sSubtype(window), id, 0, reinterpret_cast<ZEvtFunction>(handler),
                                   sInvokeHandler);
}

BOOL sUnregister(DWORD type, HWND window, DWORD id, ZMsgHandler handler)
{
    sRemember(window);
    return ZEvtUnregisterFunction(type, sSubtype(window), id, reinterpret_cast<ZEvtFunction>(handler));
}

constexpr DWORD kPushOrder[] = {ZMSG_TYPE_COMMAND, ZMSG_TYPE_SYSCMD, ZMSG_TYPE_KEYDOWN, ZMSG_TYPE_KEYUP,
                                ZMSG_TYPE_MESSAGE};
} // namespace

BOOL ZMsgRegisterMessage(HWND w, UINT m, ZMsgHandler h) { return sRegister(ZMSG_TYPE_MESSAGE, w, m, h); }
BOOL ZMsgRegisterCommand(HWND w, DWORD c, ZMsgHandler h) { return sRegister(ZMSG_TYPE_COMMAND, w, c, h); }
BOOL ZMsgRegisterKeyDown(HWND w, DWORD k, ZMsgHandler h) { return sRegister(ZMSG_TYPE_KEYDOWN, w, k, h); }
BOOL ZMsgRegisterKeyUp(HWND w, DWORD k, ZMsgHandler h) { return sRegister(ZMSG_TYPE_KEYUP, w, k, h); }
BOOL ZMsgUnregisterMessage(HWND w, UINT m, ZMsgHandler h) { return sUnregister(ZMSG_TYPE_MESSAGE, w, m, h); }
BOOL ZMsgUnregisterCommand(HWND w, DWORD c, ZMsgHandler h) { return sUnregister(ZMSG_TYPE_COMMAND, w, c, h); }
BOOL ZMsgUnregisterKeyDown(HWND w, DWORD k, ZMsgHandler h) { return sUnregister(ZMSG_TYPE_KEYDOWN, w, k, h); }
BOOL ZMsgUnregisterKeyUp(HWND w, DWORD k, ZMsgHandler h) { return sUnregister(ZMSG_TYPE_KEYUP, w, k, h); }

BOOL ZMsgPushHandlers(HWND window)
{
    for (DWORD type : kPushOrder)
        ZEvtPushHandlers(type, sSubtype(window));
    return TRUE;
}

BOOL ZMsgPopHandlers(HWND window)
{
    for (DWORD type : kPushOrder)
        ZEvtPopHandlers(type, sSubtype(window));
    return TRUE;
}

BOOL ZMsgDispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled, LRESULT* result)
{
    if (handled)
        *handled = 0;
    if (result)
        *result = 0;
    // For WM_COMMAND, wParam packs two values: 0x00010064 gives notifyCode 1 here and command id
    // 0x64 below. Both dispatches get the same params, so a handler in the second sees, and may
    // overwrite, what the first set.
    ZMsgParams params{window, message, wParam, lParam, message == WM_COMMAND ? HIWORD(wParam) : 0u, 0, 0};
    std::uintptr_t sub = sSubtype(window);
    ZEvtDispatch(ZMSG_TYPE_MESSAGE, sub, message, &params);
    // Each is a dispatch of its own: a break in a message handler does not stop these.
    switch (message)
    {
    case WM_KEYDOWN:
        ZEvtDispatch(ZMSG_TYPE_KEYDOWN, sub, static_cast<DWORD>(wParam), &params);
        break;
    case WM_KEYUP:
        ZEvtDispatch(ZMSG_TYPE_KEYUP, sub, static_cast<DWORD>(wParam), &params);
        break;
    case WM_COMMAND:
        ZEvtDispatch(ZMSG_TYPE_COMMAND, sub, LOWORD(wParam), &params);
        break;
    case WM_SYSCOMMAND:
        ZEvtDispatch(ZMSG_TYPE_SYSCMD, sub, static_cast<DWORD>(wParam), &params);
        break;
    default:
        break;
    }
    // Removal waits for both dispatches, so handlers for WM_NCDESTROY still run. Windows may later
    // reuse the handle value, and a new window must not inherit these handlers.
    if (message == WM_NCDESTROY)
        ZMsgRemoveWindow(window);
    if (handled)
        *handled = static_cast<BOOL>(params.handled);
    if (result)
        *result = params.result;
    return TRUE;
}

BOOL ZMsgBreakHandlerChain(ZMsgParams* params) { return ZEvtBreakHandlerChain(params); }

void ZMsgRemoveWindow(HWND window)
{
    WindowMessageState& s = sMsg();
    EnterCriticalSection(&s.lock);
    // link is the address of the pointer that leads to the entry, so the head and a middle entry
    // unlink the same way. A window not on the list changes nothing.
    for (ZMsgWindow** link = &s.windows; *link; link = &(*link)->next)
    {
        if ((*link)->window != window)
            continue;
        std::uintptr_t sub = sSubtype(window);
        ZEvtUnregisterAll(ZMSG_TYPE_MESSAGE, sub);
        ZEvtUnregisterAll(ZMSG_TYPE_COMMAND, sub);
        ZEvtUnregisterAll(ZMSG_TYPE_SYSCMD, sub);
        ZEvtUnregisterAll(ZMSG_TYPE_KEYUP, sub);
        ZEvtUnregisterAll(ZMSG_TYPE_KEYDOWN, sub);
        ZMsgWindow* dead = *link;
        *link = dead->next;
        ZFREE(dead);
        break;
    }
    LeaveCriticalSection(&s.lock);
}

void ZMsgDestroy()
{
    for (;;)
    {
        EnterCriticalSection(&sMsg().lock);
        HWND window = sMsg().windows ? sMsg().windows->window : nullptr;
        // A null window can be an entry too, so emptiness is judged by the list and not by the
        // handle. ZMsgRemoveWindow then takes the lock itself and unlinks this entry, which moves
        // the loop on.
        bool any = sMsg().windows != nullptr;
        LeaveCriticalSection(&sMsg().lock);
        if (!any)
            break;
        ZMsgRemoveWindow(window);
    }
}
