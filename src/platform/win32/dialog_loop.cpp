// The modal-dialog event loop.
#include "platform/win32/dialog_loop.h"

#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"
#include "platform/platform_input.h"
#include "platform/thread.h"
#include "platform/win32/window_paint.h"

namespace
{
// Waits in short naps so an event that comes ends the wait early.
constexpr DWORD kNapMilliseconds = 5;

// The next message, or a null event once sleepTicks have passed without one.
bool sNextEvent(MSG* event, DWORD sleepTicks)
{
    const DWORD start = GetTickCount();
    const DWORD wait = sleepTicks * 1000 / 60;
    for (;;)
    {
        EmuPumpPlatformEvents();
        if (PeekMessage(event, nullptr, 0, 0, PM_REMOVE))
            return true;
        const DWORD waited = GetTickCount() - start;
        if (waited >= wait)
            break;
        Sleep(wait - waited < kNapMilliseconds ? wait - waited : kNapMilliseconds);
    }
    *event = MSG{nullptr, WM_NULL, 0, 0, GetTickCount(), POINT{0, 0}};
    return false;
}

bool sIsButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// The Edit-menu item a command key names; 0 for none.
int sEditItemOfKey(const DialogMenuState* state, WPARAM key)
{
    switch (key)
    {
    case DIALOG_COMMAND_KEY_CUT:
        return state->cutItem;
    case DIALOG_COMMAND_KEY_COPY:
        return state->copyItem;
    case DIALOG_COMMAND_KEY_PASTE:
        return state->pasteItem;
    case DIALOG_COMMAND_KEY_SELECT_ALL:
        return state->selectAllItem;
    default:
        return 0;
    }
}

// A key pressed with the command modifier runs the menu key: the menu callback first,
// else an enabled Edit-menu item. True when the key was a menu key.
bool sMenuKey(void* dialog, DialogMenuState* state, const DialogTextFocus* focus, DialogMenuFn menu,
              const MSG& event, int* hit)
{
    if (event.message != WM_KEYDOWN || !(GetKeyState(VK_CONTROL) & 0x8000))
        return false;
    const int editItem = state->editMenu ? sEditItemOfKey(state, event.wParam) : 0;
    if (editItem <= 0)
        return false;
    const std::int32_t choice = (static_cast<std::int32_t>(state->editMenu->id) << 16) | editItem;
    if (menu && menu(dialog, choice, hit))
        return true;
    MacUpdateEditMenu(dialog, state, focus, false);
    MacDoEditMenuCommand(dialog, state, focus, choice, hit);
    return true;
}
} // namespace

void MacDialogEventLoop(void* dialog, DialogMenuState* state, const DialogEventHooks* hooks, DialogFilterFn filter,
                        int* item, DialogIdleFn idle, DialogMenuFn menu, DWORD sleepTicks)
{
    if (item)
        *item = 0;
    if (!dialog || !state)
        return;
    const DialogEventHooks none{};
    const DialogEventHooks& h = hooks ? *hooks : none;
    int hit = 0;
    if (h.isFront && !h.isFront(dialog))
    {
        MSG event{nullptr, WM_NULL, 0, 0, GetTickCount(), POINT{0, 0}};
        if (filter)
            filter(dialog, &event, &hit);
        if (item)
            *item = hit;
        return;
    }
    const HWND window = h.window ? h.window(dialog) : nullptr;
    while (hit == 0)
    {
        MSG event;
        const bool came = sNextEvent(&event, sleepTicks);
        MacUpdateEditMenu(dialog, state, h.focus, came);
        if (idle)
            idle(dialog);
        if (filter && filter(dialog, &event, &hit))
            continue;
        if (h.standardFilter && h.standardFilter(dialog, &event, &hit))
            continue;
        if (!came)
            continue;
        if (event.message == WM_PAINT)
        {
            // Another window's update is cleared; the dialog draws its own. Either way the
            // update is over, or the queue would give it again on every pass.
            if (event.hwnd == window && h.handleEvent)
                h.handleEvent(dialog, &event, &hit);
            if (event.hwnd)
                EmuValidateWindow(event.hwnd);
            continue;
        }
        if (sMenuKey(dialog, state, h.focus, menu, event, &hit))
            continue;
        const HWND owner = static_cast<HWND>(state->ownerWindow);
        if (sIsButtonDown(event.message) && window && event.hwnd && event.hwnd != window && event.hwnd != owner)
        {
            MessageBeep(0); // a click in another window of the program
            continue;
        }
        if (event.message == WM_ACTIVATEAPP && event.wParam && owner)
        {
            if (h.bringToFront)
                h.bringToFront(dialog); // the program came back: the dialog goes before its owner
            continue;
        }
        if (h.handleEvent)
            h.handleEvent(dialog, &event, &hit);
    }
    if (item)
        *item = hit;
}

void MacRunEventLoop(void* dialog, DialogMenuState* state, const DialogEventHooks* hooks, DialogFilterFn filter,
                     int* item)
{
    MacDialogEventLoop(dialog, state, hooks, filter, item, nullptr, nullptr, 0);
}

void MacGetDialogItemRect(void* dialog, const DialogEventHooks* hooks, int item, RECT* rect)
{
    if (!rect || !dialog || !hooks || !hooks->itemRect)
        return;
    RECT found;
    if (hooks->itemRect(dialog, item, &found))
        *rect = found;
}
