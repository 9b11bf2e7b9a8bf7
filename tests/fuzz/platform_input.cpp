// Platform events of any shape (points anywhere, any scancode, any button, raw
// input messages with any numbers) go through injection, the message search,
// routing, key translation and the built-in procedures without harm.
#include <cstddef>
#include <cstdint>

#include <SDL.h>

#include "base/startup.h"
#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"
#include "platform/platform_input.h"
#include "platform/win32/window.h"
#include "platform/win32/window_paint.h"

namespace
{
// A press takes the capture and a release gives it back, so moves between the two reach this
// window even at points outside it. Both messages still go on to the default procedure.
LRESULT sProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_LBUTTONDOWN)
        SetCapture(w);
    if (m == WM_LBUTTONUP)
        ReleaseCapture();
    return DefWindowProc(w, m, wp, lp);
}

// Runs before the first event of each input and again after each dispatched message, because a
// dispatched message may have destroyed windows. The class is registered once per process, while
// the windows are rebuilt only when the desktop has no child left.
void sEnsureWindows()
{
    static bool registered = false;
    if (!registered)
    {
        MacStartupTouch();
        WNDCLASS wc{CS_DBLCLKS, sProc, 0, 0, 0, 0, 0, nullptr, nullptr, "FuzzWnd"};
        RegisterClass(&wc);
        registered = true;
    }
    if (GetDesktopWindow()->firstChild)
        return;
    HWND top = CreateWindowEx(0, "FuzzWnd", "fuzz", WS_VISIBLE, 0, 0, 300, 200, nullptr, 0, 0, nullptr);
    CreateWindowEx(0, "Button", "b", WS_CHILD | WS_VISIBLE | BS_NOTIFY, 10, 10, 50, 20, top, 1, 0, nullptr);
    CreateWindowEx(0, "Static", "s", WS_CHILD | WS_VISIBLE, 100, 10, 50, 20, top, 2, 0, nullptr);
    // Overlaps the first top window: points with x 150 to 299 and y 100 to 199 lie in both, so the
    // hit test has to choose by stacking order.
    CreateWindowEx(0, "FuzzWnd", "other", WS_VISIBLE, 150, 100, 300, 200, top, 0, 0, nullptr);
}

// Peeks without removing first, since GetMessage would wait on an empty queue. The bound of 100
// ends the loop even if handlers keep posting.
void sRunLoop()
{
    MSG m;
    for (int i = 0; i < 100 && PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE); ++i)
    {
        if (!GetMessage(&m, nullptr, 0, 0))
            break;
        TranslateMessage(&m);
        DispatchMessage(&m);
        sEnsureWindows();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sEnsureWindows();
    for (std::size_t i = 0; i + 6 <= size; i += 6)
    {
        const std::uint8_t* r = data + i;
        // Bytes FF FF give -1, so points left of or above the desktop occur too.
        std::int16_t x = static_cast<std::int16_t>(r[1] | (r[2] << 8));
        std::int16_t y = static_cast<std::int16_t>(r[3] | (r[4] << 8));
        SDL_Event e{};
        switch (r[0] % 8)
        {
        case 0:
            e.type = SDL_MOUSEMOTION;
            e.motion.x = x;
            e.motion.y = y;
            break;
        case 1:
        case 2:
            e.type = r[0] % 8 == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = r[5];
            e.button.x = x;
            e.button.y = y;
            break;
        case 3:
        case 4:
            e.type = r[0] % 8 == 3 ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.repeat = r[1] & 1;
            // Nine bits, 0 to 511, which reaches the end of SDL's scancode range.
            e.key.keysym.scancode = static_cast<SDL_Scancode>(r[5] | ((r[2] & 1) << 8));
            e.key.keysym.sym = static_cast<SDL_Keycode>(r[3]);
            break;
        case 5:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = static_cast<std::int8_t>(r[5]);
            break;
        case 6:
            // The mask keeps the shift below 32, so it stays defined for a 32-bit WPARAM. With
            // r[5] = 1 and r[2] = 2 the message is 0x0201, WM_LBUTTONDOWN.
            InjectInputMessage(static_cast<UINT>(r[5] | (r[2] << 8)), static_cast<WPARAM>(r[1]) << (r[3] & 31),
                               MAKELPARAM(x, y));
            continue;
        default:
            sRunLoop();
            continue;
        }
        EmuInjectPlatformEvent(&e);
    }
    sRunLoop();
    // Leave nothing queued for the next input. A paint stays pending until its window is painted,
    // so paints are dispatched; the bound keeps a window that never validates from spinning here.
    MSG m;
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i)
        if (m.message == WM_PAINT)
            DispatchMessage(&m);
    // A pending quit and the capture are state outside the queue, so draining it does not reset
    // them.
    EmuMessageState().quitPending = 0;
    ReleaseCapture();
    return 0;
}
