// A headless window test: a recording window class, a message loop that runs
// the game's sequence (peek, get, translate, dispatch), and platform events
// pushed through SDL's own queue and pumped into the message state.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <vector>

#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"
#include "platform/platform_input.h"
#include "platform/win32/window.h"
#include "platform/win32/window_paint.h"

// One message as the recording procedure received it. A pointer in lParam is kept as a number
// only, so what it pointed to may be gone when a test reads the log.
struct Seen
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Drives windows from input to recorded messages. Button, Motion and Key only queue SDL events;
// RunLoop pumps them and dispatches the resulting messages, RecordingProc logs them, and Take
// hands the log over and empties it. A test must therefore call RunLoop between pushing input and
// checking its effect.
class WindowTest : public testing::Test
{
  public:
    static std::vector<Seen>& Log()
    {
        static std::vector<Seen> log;
        return log;
    }
    // Messages the recording procedure keeps; paints and activation chatter are left out.
    static bool& RecordAll()
    {
        static bool all = false;
        return all;
    }

    // Logs before calling DefWindowProc, so messages sent from within the default handling appear
    // after the one that caused them.
    static LRESULT RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        bool noise = m == WM_PAINT || m == WM_ERASEBKGND || m == WM_NCACTIVATE || m == WM_QUERYNEWPALETTE ||
                     m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_ACTIVATE || m == WM_SHOWWINDOW ||
                     m == WM_CAPTURECHANGED || m == WM_ACTIVATEAPP;
        if (RecordAll() || !noise)
            Log().push_back(Seen{w, m, wp, lp});
        return DefWindowProc(w, m, wp, lp);
    }

  protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        // The class stays registered from one test to the next, and a second registration under
        // the same name would be refused.
        if (!EmuFindClass("TestWnd"))
        {
            // CS_DBLCLKS is needed for double-click messages, and the 8 extra bytes per window are
            // what the window-long test reads and writes.
            WNDCLASS wc{CS_DBLCLKS, RecordingProc, 0, 8, 0, 0, 0, nullptr, nullptr, "TestWnd"};
            ASSERT_NE(RegisterClass(&wc), 0);
        }
        EmuPlatformInputReset();
        EmuKeyboardReset();
        EmuSetDblTime(DEFAULT_DOUBLE_CLICK_TICKS);
        // Leftover messages are dispatched before the log is cleared; the other way round they
        // would show up in the test's log.
        RunLoop();
        Log().clear();
        RecordAll() = false;
    }

    void TearDown() override
    {
        HWND d = GetDesktopWindow();
        // The first child is read again each time because destroying a window also takes its owned
        // windows along, so a saved next pointer could be stale.
        while (d->firstChild)
            DestroyWindow(d->firstChild);
        ReleaseCapture();
        RunLoop();
        // RunLoop stops at a quit message or at its limit; whatever is left is dropped here
        // without being dispatched.
        while (PeekMessage(&msg_, nullptr, 0, 0, PM_REMOVE))
        {
        }
        EmuMessageState().quitPending = 0;
        EmuPlatformInputReset();
        EmuKeyboardReset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    HWND MakeWindow(INT x, INT y, INT cx, INT cy, DWORD style = WS_VISIBLE, HWND parent = nullptr,
                    const char* cls = "TestWnd", HMENU id = 0)
    {
        return CreateWindowEx(0, cls, "test", style, x, y, cx, cy, parent, id, 0, nullptr);
    }

    // The game's message loop until the queues are empty; returns what was taken.
    std::vector<MSG> RunLoop(int limit = 200)
    {
        EmuPumpPlatformEvents();
        std::vector<MSG> taken;
        // Peeking without removal first means GetMessage is called only when a message is there
        // and cannot block. The limit ends the loop if a window never validates and keeps getting
        // WM_PAINT.
        while (limit-- > 0 && PeekMessage(&msg_, nullptr, 0, 0, PM_NOREMOVE))
        {
            BOOL more = GetMessage(&msg_, nullptr, 0, 0);
            // Paints are dispatched but not returned, so callers can count the other messages
            // exactly.
            if (msg_.message != WM_PAINT)
                taken.push_back(msg_);
            if (!more)
                break;
            TranslateMessage(&msg_);
            DispatchMessage(&msg_);
        }
        return taken;
    }

    std::vector<Seen> Take()
    {
        std::vector<Seen> out;
        out.swap(Log());
        return out;
    }

    static void Push(const SDL_Event& e)
    {
        SDL_Event copy = e;
        // SDL answers 1 only for an event really queued; 0 means it was filtered out, which fails
        // the test too.
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }
    static void Button(Uint8 button, bool down, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    static void Click(int x, int y)
    {
        Button(SDL_BUTTON_LEFT, true, x, y);
        Button(SDL_BUTTON_LEFT, false, x, y);
    }
    static void Motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    static void Key(SDL_Scancode scancode, bool down, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = scancode;
        // The key symbol follows SDL's current layout, while the scancode names the physical key.
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        Push(e);
    }

    MSG msg_{};
};

// The messages of one kind that a window received, in order.
inline std::vector<Seen> Only(const std::vector<Seen>& log, std::initializer_list<UINT> kinds)
{
    std::vector<Seen> out;
    for (const Seen& s : log)
        for (UINT k : kinds)
            if (s.message == k)
                out.push_back(s);
    return out;
}
