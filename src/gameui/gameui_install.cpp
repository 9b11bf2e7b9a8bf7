/*
 * Connects this library to the client. GameUiInstall fills a table of entry points, hands it over,
 * then installs the control panel, belt, text and chat pieces and the hover callbacks. The shared
 * sParts record holds optional callbacks and a list of start, stop and reset steps. Starts and
 * resets run in the order added and stops in reverse, so a step can rely on those added before it.
 */
#include "gameui/gameui_install.h"

#include "client/act/ui_entries.h"
#include "client/game/game_mouse.h"
#include "gameui/control/belt_items.h"
#include "gameui/control_panel.h"
#include "gameui/control_panel_input.h"
#include "gameui/menus/game_menu.h"
#include "gameui/hover_describe.h"
#include "gameui/hover_label.h"
#include "gameui/key_commands.h"
#include "gameui/loading_screen.h"
#include "gameui/text/overhead_text.h"
#include "gameui/panel_manager.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/text/chat_line.h"
#include "gameui/text/chat_messages.h"
#include "gameui/text/text_block.h"
#include "gameui/text/text_display.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "platform/fatal.h"
#include "platform/vid_driver.h"
#include "ui/ui_composite.h"
#include "platform/win32/win32_user.h"

namespace
{
// Starts out zeroed, so a null callback means that its part is not installed; users test before
// calling.
GameUiParts sParts{};

void sMouseButton(std::uint32_t code, bool pressed) { CmdTblMouseButton(code, pressed); }
} // namespace

GameUiParts& GameUiGetParts() { return sParts; }

// Adding the same three functions again is ignored, so a repeated install does not run a step
// twice. A step that differs in even one function is a new one. Any of the three may be null,
// since the runners skip those.
void GameUiAddSteps(void (*start)(), void (*stop)(), void (*reset)())
{
    for (int i = 0; i < sParts.stepCount; ++i)
        if (sParts.steps[i].start == start && sParts.steps[i].stop == stop && sParts.steps[i].reset == reset)
            return;
    // The installs are ours and few: more than the table holds is our bug.
    MX_CHECK(sParts.stepCount < GameUiParts::kMaxSteps);
    sParts.steps[sParts.stepCount++] = {start, stop, reset};
}

void GameUiRunStarts()
{
    for (int i = 0; i < sParts.stepCount; ++i)
        if (sParts.steps[i].start)
            sParts.steps[i].start();
}

void GameUiRunStops()
{
    for (int i = sParts.stepCount - 1; i >= 0; --i)
        if (sParts.steps[i].stop)
            sParts.steps[i].stop();
}

void GameUiRunResets()
{
    for (int i = 0; i < sParts.stepCount; ++i)
        if (sParts.steps[i].reset)
            sParts.steps[i].reset();
}

void GameUiInstall()
{
    ClientUiEntries e{};
    e.start = UiStart;
    e.stop = UiStop;
    e.draw = UiDraw;
    e.refreshForPlayer = UiOnPlayerChanged;
    e.resetPanels = UiResetPanels;
    e.getPanelState = GetPanelState;
    e.setPanelState = SetPanelState;
    e.closeAllPanels = CloseAllPanels;
    e.keyCommandMouseButton = sMouseButton;
    e.keyCommandWheel = CmdTblOnWheel;
    e.resetBeltHover = BeltResetHover;
    e.setBeltColumnFlag = SetBeltSlotFilled;
    e.controlPanelTop = UiGetControlPanelTop;
    e.refreshMouse = UiRefreshMouse;
    e.showLoadingProgress = [] { UiShowLoadingProgress(1); };
    e.endLoadingScreen = UiEndLoadingScreen;
    e.loadingScreenShown = UiIsLoadingScreenShown;
    e.loadingAct = UiSetLoadingAct;
    e.chatText = ChatOnServerMessage;
    e.gameEventText = TextOnGameEventMessage;
    e.npcText = TextOnNpcTextMessage;
    e.overheadClear = TextOnOverheadClearMessage;
    e.speechSubtitle = TextShowSpeechSubtitle;
    // The speaker is reported only while the text scroll is open; otherwise the answer is null.
    e.textSpeaker = [] { return TextIsScrollOpen() ? TextGetSpeakerUnit() : nullptr; };
    e.textHoverSpeaker = TextSetHoverNpc;
    e.characterTitle = VrCompGetCharacterTitle;
    // The lambda can reach sParts without a capture because it is static, which lets it convert to
    // a plain function pointer. A request made before the menu is installed is dropped.
    e.openGameMenu = [](int page)
    {
        // Only once the menu's part is installed.
        if (sParts.gameMenuOpen)
            GameMenuOnWindowRequest(page);
    };
    ClientSetUiEntries(e);
    CtrlPanelInstallInput();
    BeltItemsInstall();
    TextDisplayInstall();
    ChatLineInstall();
    sParts.drawHoverLabel = UiDrawHoverLabel;
    sParts.drawLabelLines = UiDrawLabelLines;
    HoverSetDescribe(HoverDescribeClientUnit);
    // The game's mouse messages carry the cursor in the window's coordinates.
    sParts.cursorGet = [](int* x, int* y)
    {
        std::int32_t mx = 0, my = 0;
        POINT p{0, 0};
        // If neither source has a position, *x and *y are left untouched, so the caller must set
        // them beforehand.
        if (GameMouseLastPosition(&mx, &my))
            *x = mx, *y = my;
        else if (GetCursorPos(&p))
            *x = p.x, *y = p.y;
    };
}
