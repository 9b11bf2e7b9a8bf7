#include "client/game/game_mouse.h"

#include "base/window_message.h"
#include "client/core/message_loop.h"
#include "client/game/game_session.h"
#include "client/game/player_actions.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "platform/win32/win32_user.h"
#include "platform/win32/window.h"
#include "platform/win32/window_paint.h"

namespace
{
struct Held
{
    bool left = false, right = false;
    std::int32_t x = 0, y = 0;
    std::uint32_t flags = 0;
} sHeld;
HWND sWindow = nullptr;
LONG_PTR sOldProc = 0;

void sHandler(ZMsgParams* p)
{
    const auto x = static_cast<std::int32_t>(GET_X_LPARAM(p->lParam));
    const auto y = static_cast<std::int32_t>(GET_Y_LPARAM(p->lParam));
    GameOnButton(p->message, x, y, (p->wParam & MK_SHIFT) != 0);
}

constexpr UINT kMessages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE};
} // namespace

void GameOnButton(std::uint32_t message, std::int32_t x, std::int32_t y, bool shift)
{
    const std::uint32_t flags = shift ? CLICK_INPUT_STAND_STILL : 0;
    sHeld.x = x, sHeld.y = y;
    switch (message)
    {
    case WM_LBUTTONDOWN:
        sHeld.left = true, sHeld.flags = flags;
        PlayerHandleWorldClick(0, x, y, flags);
        break;
    case WM_LBUTTONUP:
        if (sHeld.left)
            PlayerHandleWorldClick(2, x, y, flags);
        sHeld.left = false;
        break;
    case WM_RBUTTONDOWN:
        sHeld.right = true, sHeld.flags = flags;
        PlayerHandleWorldClick(3, x, y, flags);
        break;
    case WM_RBUTTONUP:
        if (sHeld.right)
            PlayerHandleWorldClick(5, x, y, flags);
        sHeld.right = false;
        break;
    default:
        break;
    }
}

void GameReleaseMouseButtons() { sHeld = Held{}; }

void GameMouseInstall(bool on)
{
    if (on)
    {
        PlayerActionsReset();
        GameReleaseMouseButtons();
        sWindow = VrGfxGetWindow();
        if (!sWindow)
            return;
        for (UINT m : kMessages)
            ZMsgRegisterMessage(sWindow, m, sHandler);
        // A window opened without a dispatching procedure hands its messages to the loop's.
        const LONG_PTR proc = GetWindowLong(sWindow, GWL_WNDPROC);
        if (proc == reinterpret_cast<LONG_PTR>(&DefWindowProc))
            sOldProc = SetWindowLong(sWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ClientWindowProc));
        return;
    }
    if (sWindow)
    {
        for (UINT m : kMessages)
            ZMsgUnregisterMessage(sWindow, m, sHandler);
        if (sOldProc)
            SetWindowLong(sWindow, GWL_WNDPROC, sOldProc);
    }
    sOldProc = 0;
    sWindow = nullptr;
    GameReleaseMouseButtons();
}

void GameMouseFrame()
{
    PlayerActionsSetFrameTick(GetGameFrameCount());
    PlayerRunPendingAction(GetPlayerUnit());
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
