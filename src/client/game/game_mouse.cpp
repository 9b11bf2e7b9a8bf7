/*
 * Turns the game window's mouse messages into world clicks, cursor calls and key-command calls.
 * Button messages record the position and which buttons are held, and the frame step then repeats
 * the click of a held button from that record. World clicks use codes 0, 1 and 2 for left press,
 * repeat and release, and 3, 4 and 5 for the right button. Installing resets this state and
 * registers the handlers, and removing undoes both.
 */
#include "client/game/game_mouse.h"

#include "base/window_message.h"
#include "client/core/client_main.h"
#include "client/core/message_loop.h"
#include "client/game/cursor.h"
#include "client/act/ui_entries.h"
#include "client/game/game_session.h"
#include "client/game/player_actions.h"
#include "client/game/select.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "platform/process_quit.h"
#include "platform/win32/win32_user.h"
#include "platform/win32/window.h"
#include "platform/win32/window_paint.h"

namespace
{
// The position follows each button or move message, but the flags are those of the press, so
// touching Shift during a hold does not change the repeats.
struct Held
{
    bool left = false, right = false;
    std::int32_t x = 0, y = 0;
    std::uint32_t flags = 0;
} sHeld;
// Frames a button waits before it repeats: 4 on its press, 8 once it is repeating, 16 when up.
// A release forgets the held buttons but keeps these.
struct RepeatDelay
{
    std::int32_t left = 16, right = 16;
} sDelay;
int sWheel = 0; // the wheel's delta short of a notch
// Where the last mouse message put the cursor, in the window's coordinates.
struct Cursor
{
    bool seen = false;
    std::int32_t x = 0, y = 0;
} sCursor;
HWND sWindow = nullptr;
// Nonzero just while this code has replaced the window's procedure, which tells the removal
// whether to put one back.
LONG_PTR sOldProc = 0;

// The coordinate macros keep the sign, so a position left of or above the client area arrives as
// negative.
void sHandler(ZMsgParams* p)
{
    const auto x = static_cast<std::int32_t>(GET_X_LPARAM(p->lParam));
    const auto y = static_cast<std::int32_t>(GET_Y_LPARAM(p->lParam));
    GameOnButton(p->message, x, y, (p->wParam & MK_SHIFT) != 0);
}

void sCommandHandler(ZMsgParams* p) { GameOnCommandMouse(p->message, static_cast<std::uintptr_t>(p->wParam)); }

// Left unhandled when GameOnClose returns false, so the window's close can go on. Marking it
// handled keeps the window open.
void sCloseHandler(ZMsgParams* p)
{
    if (GameOnClose())
        p->handled = 1, p->result = 0;
}
void sSaveAndExitHandler(ZMsgParams* p)
{
    GameOnSaveAndExitRequest();
    p->handled = 1, p->result = 0;
}

constexpr UINT kMessages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE};

// A right press on the half a side panel covers is the panel's, whether or not the panel used it:
// as a world click it would lock the hover on nothing.
bool sRightPressIsPanels(std::int32_t x, std::int32_t y)
{
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    switch (SelectGetPanelMode())
    {
    case 3:
        return true;
    case 2:
        return x >= 1 && x <= w / 2 - 1 && y >= 1 && y <= h - 48;
    case 1:
        return y >= 1 && y <= h - 40 - 1 && x >= w / 2 + 1 && x <= w - 1;
    default:
        return false;
    }
}
constexpr UINT kCommandMessages[] = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_MOUSEWHEEL};
} // namespace

// The order matters: the position is stored first because the hover update reads it, and the
// button is marked held last because GameMouseUpdateHover returns at once while one is held.
void GameOnButton(std::uint32_t message, std::int32_t x, std::int32_t y, bool shift)
{
    const std::uint32_t flags = shift ? CLICK_INPUT_STAND_STILL : 0;
    sHeld.x = x, sHeld.y = y;
    sCursor = Cursor{true, x, y};
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        CursorOnButtonDown(x, y);
        break;
    case WM_LBUTTONUP:
        CursorOnButtonUp(x, y);
        break;
    case WM_MOUSEMOVE:
        CursorOnMouseMove(x, y);
        break;
    default:
        break;
    }
    // A press aims at what is under it now: the frame's hover may still be where the cursor was
    // before it moved, on a townsman whose menu was just closed.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
        GameMouseUpdateHover();
    switch (message)
    {
    case WM_LBUTTONDOWN:
        sDelay.left = 4;
        sHeld.left = true, sHeld.flags = flags;
        PlayerHandleWorldClick(0, x, y, flags);
        break;
    case WM_LBUTTONUP:
        sDelay.left = 16;
        // A release without a recorded press sends no click, as after GameReleaseMouseButtons has
        // dropped the hold.
        if (sHeld.left)
            PlayerHandleWorldClick(2, x, y, flags);
        sHeld.left = false;
        break;
    case WM_RBUTTONDOWN:
        sDelay.right = 4;
        // Leaving before the hold is recorded means the panel's press causes no repeats and its
        // release no world click.
        if (sRightPressIsPanels(x, y))
            break;
        sHeld.right = true, sHeld.flags = flags;
        PlayerHandleWorldClick(3, x, y, flags);
        break;
    case WM_RBUTTONUP:
        sDelay.right = 16;
        if (sHeld.right)
            PlayerHandleWorldClick(5, x, y, flags);
        sHeld.right = false;
        break;
    default:
        break;
    }
}

// Clears the stored position and flags too, but leaves sCursor, so the hover still knows where the
// cursor is.
void GameReleaseMouseButtons() { sHeld = Held{}; }

void GameResetMouseInput()
{
    GameReleaseMouseButtons();
    sDelay = RepeatDelay{};
    SelectClearHoverUnit();
}

std::int32_t GameMouseRepeatDelay(bool right) { return right ? sDelay.right : sDelay.left; }

bool GameOnClose()
{
    const ClientUiEntries& ui = ClientGetUiEntries();
    constexpr std::uint32_t kPanelGameMenu = 9;
    // The user's close asks first; the program's own quit (a signal) leaves at once.
    if (GetQuitToDesktop() && ui.openGameMenu && !IsProcessQuitting() && !ClientUiGetPanelState(kPanelGameMenu))
    {
        ui.openGameMenu(5);
        return true;
    }
    // Dropped before leaving, so GameMouseFrame stops repeating a click whose release may not
    // arrive.
    GameReleaseMouseButtons();
    if (GetGameQuitFlag())
    {
        if (ui.resetPanels)
            ui.resetPanels();
        SelectClearHoverUnit();
        return false;
    }
    GameNoteWindowClose();
    GameLeave();
    return true;
}

void GameOnSaveAndExitRequest()
{
    if (const ClientUiEntries& ui = ClientGetUiEntries(); ui.openGameMenu)
        ui.openGameMenu(6);
}

void GameOnCommandMouse(std::uint32_t message, std::uintptr_t wParam)
{
    const ClientUiEntries& ui = ClientGetUiEntries();
    const WORD high = HIWORD(wParam);
    auto button = [&](std::uint32_t code, bool pressed)
    {
        if (ui.keyCommandMouseButton)
            ui.keyCommandMouseButton(code, pressed);
    };
    switch (message)
    {
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        button(256, message == WM_MBUTTONDOWN);
        break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
        // The high word names the extra button, giving codes 257 and 258 after the middle button's
        // 256.
        if (high == 1 || high == 2)
            button(256 + high, message == WM_XBUTTONDOWN);
        break;
    case WM_MOUSEWHEEL:
        // The cast keeps the sign, so turning back counts down. Small deltas add up until a full
        // notch of 120: three of 50 make 150, which sends one notch and starts again from 0, and
        // -240 sends -2.
        sWheel += static_cast<std::int16_t>(high);
        if (sWheel >= 120 || sWheel <= -120)
        {
            const int notches = sWheel / 120;
            sWheel = 0;
            if (ui.keyCommandWheel)
                ui.keyCommandWheel(notches);
        }
        break;
    default:
        break;
    }
}

// The input state is reset even when there is no window, so tests can drive the handlers directly.
// Handlers registered here must also be listed in the removal below.
void GameMouseInstall(bool on)
{
    if (on)
    {
        PlayerActionsReset();
        GameReleaseMouseButtons();
        sWheel = 0;
        sCursor = Cursor{};
        sDelay = RepeatDelay{};
        CursorInit(0);
        sWindow = VrGfxGetWindow();
        if (!sWindow)
            return;
        for (UINT m : kMessages)
            ZMsgRegisterMessage(sWindow, m, sHandler);
        for (UINT m : kCommandMessages)
            ZMsgRegisterMessage(sWindow, m, sCommandHandler);
        ZMsgRegisterMessage(sWindow, WM_CLOSE, sCloseHandler);
        ZMsgRegisterMessage(sWindow, GAME_SAVE_AND_EXIT_MESSAGE, sSaveAndExitHandler);
        // A window opened without a dispatching procedure hands its messages to the loop's.
        const LONG_PTR proc = GetWindowLong(sWindow, GWL_WNDPROC);
        // A window with its own procedure is left alone. Installing twice is harmless to sOldProc,
        // since the second time the procedure is no longer the default one.
        if (proc == reinterpret_cast<LONG_PTR>(&DefWindowProc))
            sOldProc = SetWindowLong(sWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ClientWindowProc));
        return;
    }
    if (sWindow)
    {
        for (UINT m : kMessages)
            ZMsgUnregisterMessage(sWindow, m, sHandler);
        for (UINT m : kCommandMessages)
            ZMsgUnregisterMessage(sWindow, m, sCommandHandler);
        ZMsgUnregisterMessage(sWindow, WM_CLOSE, sCloseHandler);
        ZMsgUnregisterMessage(sWindow, GAME_SAVE_AND_EXIT_MESSAGE, sSaveAndExitHandler);
        if (sOldProc)
            SetWindowLong(sWindow, GWL_WNDPROC, sOldProc);
    }
    sOldProc = 0;
    sWindow = nullptr;
    GameReleaseMouseButtons();
    CursorShutdown();
}

// The frame tick is set before the queued action runs, and the click latch is cleared after the
// repeat. With both buttons held, left wins and right does not repeat.
void GameMouseFrame()
{
    PlayerActionsSetFrameTick(GetGameFrameCount());
    PlayerRunPendingAction(GetPlayerUnit());
    if (sHeld.left)
        sDelay.left = 8;
    if (sHeld.right)
        sDelay.right = 8;
    if (PlayerActionsSuppressRepeat())
    {
        // An interaction asked for one action per press.
        PlayerActionsClearSuppressRepeat();
    }
    else if (sHeld.left)
        PlayerHandleWorldClick(1, sHeld.x, sHeld.y, sHeld.flags);
    else if (sHeld.right)
        PlayerHandleWorldClick(4, sHeld.x, sHeld.y, sHeld.flags);
    PlayerClearClickLatch();
}

void GameMouseUpdateHover()
{
    // Before the first mouse message the stored position is just (0, 0), which must not pick a
    // unit.
    if (sHeld.left || sHeld.right || !sCursor.seen || !GetPlayerUnit())
        return;
    const ClientUiEntries& ui = ClientGetUiEntries();
    // Without a control panel the limit is the largest 32-bit value, so no row is cut off.
    std::int32_t bottom = 0x7FFFFFFF;
    if (ui.controlPanelTop)
        bottom = ui.controlPanelTop();
    SelectUpdateHoverAt(sCursor.x, sCursor.y, bottom);
}

// On false the outputs are left untouched.
bool GameMouseLastPosition(std::int32_t* x, std::int32_t* y)
{
    if (!sCursor.seen)
        return false;
    *x = sCursor.x, *y = sCursor.y;
    return true;
}
