// The shell's event pump over SDL: the shell's own keys are taken before the game sees them,
// each mouse button is reported once per change (Command with the left button is the right
// button), and a window that loses the focus releases every button the game thinks held.
#include <SDL.h>

#include <algorithm>
#include <iterator>

#include "gfx/gl_context.h"
#include "platform/dsound.h"
#include "platform/win32/edit_control.h"
#include "platform/keyboard.h"
#include "platform/process_quit.h"
#include "platform/win32/message_queue.h"
#include "platform/platform_input.h"
#include "platform/vid_driver.h"
#include "platform/win32/window.h"
#include "gfx/gfx_front.h"
#include "shell/display_switch.h"
#include "shell/play/play.h"
#include "shell/shell.h"

#include "platform/crash_reporter.h"
#include "shell/shell_signals.h"
#include "shell/text_input.h"

namespace
{
inline constexpr int kButtonCount = 5;
// Input keeps the sound playing this long after it (the sound module mutes an idle game).
inline constexpr LONG kMuteAfterMs = 1500;

struct ShellEvents
{
    bool held[kButtonCount + 1];        // by SDL button number 1 to 5, as the game was told
    Uint8 reportedAs[kButtonCount + 1]; // the button a press was reported as (Command-click)
    SDL_Scancode takenKey;              // a key whose press the shell took: its release is the shell's too
    bool switchRequested;
    bool command;      // the Super key, the Command key of the keyboard the game was written for
    bool windowClosed; // the window's close came before the quit that follows it
};
ShellEvents sEvents{};
bool sMenusDisabled = false; // the shell's key equivalents, off while a screen of its own owns them

// The command a key press with these modifiers runs, 0 for none.
int sShellKeyCommand(const SDL_KeyboardEvent& key)
{
    if (sMenusDisabled)
        return 0;
    const Uint16 mod = key.keysym.mod;
    const bool alt = mod & KMOD_ALT, super = mod & KMOD_GUI;
    const SDL_Scancode sc = key.keysym.scancode;
    if ((alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) || (super && sc == SDL_SCANCODE_F))
        return 129;
    if (!super)
        return 0;
    switch (sc)
    {
    case SDL_SCANCODE_I:
        return 4; // the about box
    case SDL_SCANCODE_Q:
        return 7;
    case SDL_SCANCODE_X:
        return 9;
    case SDL_SCANCODE_C:
        return 10;
    case SDL_SCANCODE_V:
        return 11;
    case SDL_SCANCODE_BACKSPACE:
        return 12;
    case SDL_SCANCODE_A:
        return 13;
    default:
        return 0;
    }
}

// A mouse point of the window becomes a point of the picture, wherever the picture sits in it.
bool sInject(const SDL_Event& event)
{
    SDL_Event e = event;
    int left = 0, top = 0;
    GlContextPictureOffset(&left, &top);
    if (e.type == SDL_MOUSEMOTION)
        e.motion.x -= left, e.motion.y -= top;
    else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
        e.button.x -= left, e.button.y -= top;
    return EmuInjectPlatformEvent(&e) != FALSE;
}

void sVideoDriverActive(bool active)
{
    const VidDriver* driver = ZVidDriverCurrent();
    if (driver && driver->ops)
        (active ? driver->ops->resume : driver->ops->suspend)();
}

void sReleaseHeldButtons()
{
    for (int b = 1; b <= kButtonCount; ++b)
    {
        if (!sEvents.held[b])
            continue;
        sEvents.held[b] = false;
        SDL_Event up{};
        up.type = SDL_MOUSEBUTTONUP;
        up.button.button = sEvents.reportedAs[b];
        up.button.state = SDL_RELEASED;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        up.button.x = x;
        up.button.y = y;
        sInject(up);
    }
}

bool sButton(const SDL_Event& event)
{
    SDL_Event e = event;
    const Uint8 b = e.button.button;
    if (b < 1 || b > kButtonCount)
        return false;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    // Two reports of one state make one message.
    if (sEvents.held[b] == down)
        return false;
    sEvents.held[b] = down;
    if (down)
    {
        sEvents.reportedAs[b] = b == SDL_BUTTON_LEFT && sEvents.command ? SDL_BUTTON_RIGHT : b;
    }
    e.button.button = sEvents.reportedAs[b];
    return sInject(e);
}
} // namespace

BOOL DoShellCommand(int command)
{
    switch (command)
    {
    case 4:
        // The about box belongs to whoever owns the window (the launcher answers it).
        if (HWND active = GetActiveWindow())
            PostMessage(active, 930, 0, 0);
        return TRUE;
    case 7:
        // The game takes Alt+F4 for a request to quit, so a game in progress saves and leaves.
        return InjectAltF4();
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    {
        static constexpr UINT kMessages[] = {WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, EM_SELECTALL_EMU};
        HWND target = GetFocus();
        if (!target)
            target = GetActiveWindow();
        if (target)
            PostMessage(target, kMessages[command - 9], 0, 0);
        return TRUE;
    }
    case 129:
        sEvents.switchRequested = true;
        return TRUE;
    default:
        return FALSE;
    }
}

bool ShellTakeDisplaySwitchRequest()
{
    const bool asked = sEvents.switchRequested;
    sEvents.switchRequested = false;
    return asked;
}

void ShellResetEventState() { sEvents = ShellEvents{}; }

void EnableShellMenus() { sMenusDisabled = false; }
void DisableShellMenus() { sMenusDisabled = true; }
bool ShellMenusEnabled() { return !sMenusDisabled; }

bool ShellHandleEvent(const SDL_Event* event)
{
    if (!event)
        return false;
    const SDL_Event& e = *event;
    switch (e.type)
    {
    case SDL_QUIT:
        // A quit that follows the window's close is the user's (the game may ask first); one on
        // its own came from a signal SDL caught, the program's own way out.
        if (sEvents.windowClosed)
            DoShellCommand(7);
        else
            ShellQuitProgram();
        sEvents.windowClosed = false;
        return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            sEvents.windowClosed = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            // Suspended: the game never sees a button come up while it is away, so release them
            // all now; then it hears it was deactivated, and the video driver that it is inactive.
            SuspendTextInput();
            if (ShellInputToGame())
                sReleaseHeldButtons();
            std::fill(std::begin(sEvents.held), std::end(sEvents.held), false);
            const bool told = ShellInputToGame() && sInject(e);
            sVideoDriverActive(false);
            return told;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        {
            const bool told = ShellInputToGame() && sInject(e);
            sVideoDriverActive(true);
            ResumeTextInput();
            return told;
        }
        else if (e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        {
            DoShellCommand(129);
            return false;
        }
        break;
    case SDL_KEYDOWN:
        if (e.key.keysym.scancode == SDL_SCANCODE_LGUI || e.key.keysym.scancode == SDL_SCANCODE_RGUI)
            sEvents.command = true;
        if (const int command = sShellKeyCommand(e.key))
        {
            if (!e.key.repeat)
                DoShellCommand(command);
            sEvents.takenKey = e.key.keysym.scancode;
            return false;
        }
        break;
    case SDL_KEYUP:
        if (e.key.keysym.scancode == SDL_SCANCODE_LGUI || e.key.keysym.scancode == SDL_SCANCODE_RGUI)
            sEvents.command = false;
        if (sEvents.takenKey != SDL_SCANCODE_UNKNOWN && e.key.keysym.scancode == sEvents.takenKey)
        {
            sEvents.takenKey = SDL_SCANCODE_UNKNOWN;
            return false;
        }
        break;
    default:
        break;
    }
    if (!ShellInputToGame())
        return false;
    MuteSoundAfter(kMuteAfterMs);
    if (TextInputHandleEvent(&e))
        return true;
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
        return sButton(e);
    return sInject(e);
}

void ShellQuitProgram()
{
    SetProcessQuitting(true);
    DoShellCommand(7);
}

void PumpPlatformEvents()
{
    // A main thread that pumps is not hung, however alike its stack looks between frames.
    wobbet::NoteMainThreadProgress();
    PlayPump();
    if (ShellTakeQuitSignal())
        ShellQuitProgram();
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        ShellHandleEvent(&e);
    // The switch happens between frames, once the renderer is open; before, the request waits.
    if (sEvents.switchRequested && VrGfxGetVideoMode() != 0)
    {
        sEvents.switchRequested = false;
        ReapplyDisplayMode();
    }
}
