/*
 * Runs the game UI's frame: it loads and frees the shared art, keeps the screen size and panel
 * offsets, and draws the panels in a fixed order. UiStart and UiStop bracket a game, and UiDraw is
 * called for each frame between them. Most of the drawing goes through the table from
 * GameUiGetParts, whose empty entries are passed over, so a part that is not installed draws
 * nothing. The area title and the death screen are drawn here, with their art loaded on first use
 * and kept in the shared frame state.
 */
#include "gameui/text/color_codes.h"
#include "gameui/ui_frame.h"

#include <cstdio>
#include <string>

#include "base/registry.h"
#include "client/core/client_main.h"
#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/units/unit_store.h"
#include "gameui/control_panel.h"
#include "gameui/hover_label.h"
#include "gameui/key_commands.h"
#include "gameui/key_file.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "lang/language.h"
#include "lang/string_table.h"
#include "lang/text_format.h"
#include "platform/clock.h"
#include "platform/win32/message_queue.h"
#include "platform/vid_driver.h"
#include "shell/launch_settings.h"
#include "tables/data_tbls.h"
#include "tables/levels.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"
#include "ui/ui_window.h"

namespace
{
constexpr std::uint32_t kTitleMs = 2000;

// The size starts at 640x480 and follows the renderer unless sizeFixed is set. A titleLevel of -1
// means no area has been seen yet, and a titleDuration of 0 means no title is to be shown.
struct FrameState
{
    bool started = false;
    int width = 640, height = 480;
    bool sizeFixed = false;
    int offsetX = 0, offsetY = 0;
    CelFile* pentspin = nullptr;
    CelFile* focus = nullptr;
    CelFile* boxpieces = nullptr;
    CelFile* buysell = nullptr;
    CelFile* title = nullptr;
    CelFile* diedHardcore = nullptr;
    CelFile* diedInst = nullptr;
    bool diedTried[2] = {};
    std::int32_t titleLevel = -1;
    std::uint32_t titleStart = 0, titleDuration = 0;
    std::uint32_t throttle = 0;
    std::int32_t (*deathCount)() = nullptr;
    char titlePath[260] = {};
};
FrameState sFrame;

void sRun(void (*step)())
{
    if (step)
        step();
}

// Clears the caller's pointer as well, so a second free does nothing and the art that is loaded on
// demand is loaded again.
void sFree(CelFile*& cel)
{
    if (cel)
        VrWinArchiveFreeCel(cel);
    cel = nullptr;
}

void sUpdateScreen()
{
    if (sFrame.sizeFixed || !VrGfxHasRenderer())
        return;
    int w = 0, h = 0;
    VrGfxGetScreenSize(&w, &h);
    // A renderer that reports no size leaves the last good one in place, so the layout does not
    // collapse to zero.
    if (w > 0 && h > 0)
    {
        sFrame.width = w;
        sFrame.height = h;
    }
}

std::string sLanguageCode()
{
    char code[16] = {};
    LanguageGetCode(code, LANGUAGE_CODE_FOLDER);
    return code;
}

void sDrawPanel(std::uint32_t id)
{
    if (GetPanelStateFast(id))
        sRun(GameUiGetParts().draw[id]);
}

void sAreaTitle()
{
    const CUnit* player = GetPlayerUnit();
    if (!player || !player->room)
    {
        sFree(sFrame.title);
        return;
    }
    const std::int32_t level = player->levelId;
    if (level != sFrame.titleLevel)
    {
        sFree(sFrame.title);
        sFrame.titleStart = GetTickCount();
        // Must be worked out before titleLevel is replaced: the first area after a start comes
        // from -1 and gets no title, while each later change of level gets 2000 ms.
        sFrame.titleDuration = sFrame.titleLevel < 0 ? 0 : kTitleMs;
        sFrame.titleLevel = level;
    }
    if (!sFrame.titleDuration || GetTickCount() - sFrame.titleStart >= sFrame.titleDuration)
        return;
    if (!sFrame.title)
    {
        const char* path = UiAreaTitlePath(level);
        if (!path[0])
            return;
        sFrame.title = VrWinArchiveLoadCel(path, 0);
        if (!sFrame.title)
        {
            sFrame.titleDuration = 0; // logged once by the loader; not tried every frame
            return;
        }
    }
    UiDrawCelStripCentred(sFrame.title, sFrame.width / 2, sFrame.height / 2 - 140, 5);
}

void sDeathScreen()
{
    const CUnit* player = GetPlayerUnit();
    if (!player || !IsUnitInactive(player))
        return;
    const std::string code = sLanguageCode();
    const char* names[2] = {"youdiedhardcore", "youdiedinst"};
    CelFile** cels[2] = {&sFrame.diedHardcore, &sFrame.diedInst};
    for (int i = 0; i < 2; ++i)
    {
        // The tried flag is set before the load, so art that fails to load is asked for once and
        // not on every frame of the death screen.
        if (!*cels[i] && !sFrame.diedTried[i])
        {
            sFrame.diedTried[i] = true;
            char path[260];
            std::snprintf(path, sizeof path, "DATA\\LOCAL\\UI\\%s\\%s", code.c_str(), names[i]);
            *cels[i] = VrWinArchiveLoadCel(path, 0);
        }
        if (*cels[i])
            UiDrawCelStripCentred(*cels[i], sFrame.width / 2, sFrame.height / 2 - (i ? 46 : 94), 5);
    }
    // The two pictures and up to two lines share the middle of the screen. At a height of 480 the
    // pictures are drawn at 146 and 194 and the lines at 242 and 290; a second line without a
    // first moves up to 242.
    const LaunchSettings* s = GetLaunchSettings();
    std::uint16_t first = 0, second = 0;
    const std::int32_t count = sFrame.deathCount ? sFrame.deathCount() : 0;
    UiDeathScreenLines(s ? s->StartStatusWord : 0, GetGameDifficulty(), count, &first, &second);
    const int previous = VrWinFontSetCurrent(2);
    auto line = [&](std::uint16_t id, int y)
    {
        const UChar* format = UiString(id);
        if (!format)
            return;
        UChar text[128];
        UnicodeFormatTyped(text, sizeof text / sizeof text[0], format, {static_cast<int>(count)});
        const int x = sFrame.width / 2 - VrWinFontGetTextWidth(text) / 2;
        VrWinFontDrawText(text, x, y, 1, 1);
    };
    if (first)
        line(first, sFrame.height / 2 + 2);
    if (second)
        line(second, first ? sFrame.height / 2 + 50 : sFrame.height / 2 + 2);
    VrWinFontSetCurrent(previous);
}
} // namespace

void UiStart()
{
    if (sFrame.started)
        UiStop();
    sFrame.started = true;
    sUpdateScreen();
    CtrlPanelLoadArt();
    GameUiRunStarts();
    PanelResetAll();
    SetPanelState(PANEL_CONTROL, PANEL_OPEN, 0);
    DWORD mini = 0;
    // The mini panel is toggled when the saved value is missing or 0. This has to follow
    // PanelResetAll, which would undo it.
    if (!ZRegLoadValue("Morvex II", "Mini Panel", 1, &mini) || !mini)
        SetPanelState(PANEL_MINI, PANEL_TOGGLE, 0);
    SetPanelState(PANEL_HELP_HINT, PANEL_OPEN, 0);
    sFrame.pentspin = UiArtPath("CURSOR\\Pentspin");
    sFrame.focus = UiArtPath("CURSOR\\focus16");
    sFrame.boxpieces = UiArtPath("menu\\boxpieces");
    CmdTblLoad();
}

void UiStop()
{
    if (!sFrame.started)
        return;
    sFrame.started = false;
    SetPanelState(PANEL_CONTROL, PANEL_CLOSE, 0);
    CtrlPanelFreeArt();
    GameUiRunStops();
    sRun(GameUiGetParts().closeGoldDialog);
    // Whatever a later step left open goes off the window with the game.
    PanelResetAll();
    sFree(sFrame.pentspin);
    sFree(sFrame.focus);
    sFree(sFrame.boxpieces);
    sFree(sFrame.buysell);
    sFree(sFrame.title);
    sFree(sFrame.diedHardcore);
    sFree(sFrame.diedInst);
    // Clearing the flags and the level lets the next game try the death art again and start in its
    // first area without a title.
    sFrame.diedTried[0] = sFrame.diedTried[1] = false;
    sFrame.titleLevel = -1;
    sFrame.titleDuration = 0;
    KeyCmdReset();
}

bool UiIsStarted() { return sFrame.started; }

void UiInitColors() { CtrlPanelInitColors(); }

// The run setting is taken over only if the registry holds one, otherwise the current one stays.
// UiResetPanels writes it back.
void UiOnPlayerChanged()
{
    sRun(GameUiGetParts().playerChanged);
    BeltResetHover();
    if (GameUiGetParts().automapUpdateLayout)
        GameUiGetParts().automapUpdateLayout(1);
    DWORD run = 0;
    if (ZRegLoadValue("Morvex II", "Always Run", 0, &run))
        KeyCmdSetAlwaysRun(run != 0);
}

void UiResetPanels()
{
    GameUiRunResets();
    CursorSetItem(nullptr);
    sFree(sFrame.title);
    sFree(sFrame.diedHardcore);
    sFree(sFrame.diedInst);
    sFrame.diedTried[0] = sFrame.diedTried[1] = false;
    ZRegSaveValue("Morvex II", "Always Run", 0, KeyCmdAlwaysRun() ? 1 : 0);
}

void UiOnResolutionChanged()
{
    sUpdateScreen();
    if (GameUiGetParts().automapUpdateLayout)
        GameUiGetParts().automapUpdateLayout(1);
}

// The order of the calls is the stacking order, so a panel moved up or down the list changes what
// covers it. The hover text and top labels are cleared first, so that what the panels set during
// the frame is what gets drawn after them.
void UiDraw(std::uint32_t arg)
{
    if (GetPanelStateFast(PANEL_CINEMATIC))
        return;
    sUpdateScreen();
    GameUiParts& parts = GameUiGetParts();
    const bool big = sFrame.width >= 800;
    // From a width of 800 on, panels laid out for 640x480 are shifted by half the extra room: (800
    // - 640) / 2 = 80 and (600 - 480) / 2 = 60, the latter negative. A quest log text subtracts it
    // and lands at 261 + 60 = 321.
    sFrame.offsetX = big ? 80 : 0;
    sFrame.offsetY = big ? -60 : 0;
    VrWinFontSetHoverText(nullptr, 0, 0, 0, 0);
    UiClearTopLabels();
    auto open = [](std::uint32_t id) { return GetPanelStateFast(id) != 0; };
    const std::uint32_t split = PanelGetViewSplit();

    sDrawPanel(PANEL_GAME_MENU);
    sDrawPanel(PANEL_KEY_CONFIG);
    sRun(parts.drawHoverLabel);
    if (!open(PANEL_STORE) && !open(PANEL_INVENTORY) && !open(PANEL_ITEM_USE))
        sRun(parts.drawItemWarnings);
    if (split != 3)
        sDrawPanel(PANEL_AUTOMAP);
    sAreaTitle();
    sRun(parts.hirelingIconUpdate);
    sDrawPanel(PANEL_HIRELING_ICON);
    sDrawPanel(PANEL_HIRELING_INV);
    sDrawPanel(PANEL_TEXT_SCROLL);
    sDrawPanel(PANEL_QUEST_LOG);
    if (open(PANEL_STORE) || open(PANEL_INVENTORY) || open(PANEL_ITEM_USE) || open(PANEL_STASH) ||
        open(PANEL_CUBE) || open(PANEL_RESERVED_28) || open(PANEL_RESERVED_29))
        sRun(parts.drawInventory);
    if (open(PANEL_TRADE))
    {
        sRun(parts.draw[PANEL_TRADE]);
        sRun(parts.drawInventory);
    }
    sDrawPanel(PANEL_SKILL_TREE);
    sDrawPanel(PANEL_CHARACTER);
    sDrawPanel(PANEL_PARTY);
    sRun(parts.drawGoldDialog);
    sDrawPanel(PANEL_ITEM_TEXT);
    sDrawPanel(PANEL_WAYPOINTS);
    if (open(PANEL_HELP))
        sRun(parts.drawHelpBackground);
    CtrlPanelDraw();
    sDrawPanel(PANEL_SKILL_CHOICE);
    if (open(PANEL_BELT))
        BeltSetPopped(true);
    sRun(parts.levelUpUpdate);
    sDrawPanel(PANEL_HELP_HINT);
    // The level-up buttons draw open or closed.
    sRun(parts.draw[PANEL_STAT_BUTTON]);
    sRun(parts.draw[PANEL_SKILL_BUTTON]);
    sDrawPanel(PANEL_QUEST_NOTICE);
    CtrlPanelDrawNumbers();
    sDrawPanel(PANEL_MINI);
    sDrawPanel(PANEL_CHAT);
    if (open(PANEL_HELP))
    {
        // Help excludes the other panels: all are closed on each frame it is open. That is why it
        // is toggled back on before it is drawn.
        CloseAllPanels(0, 0);
        SetPanelState(PANEL_HELP, PANEL_TOGGLE, 0);
        sRun(parts.draw[PANEL_HELP]);
    }
    if (split != 3)
        sDrawPanel(PANEL_ITEM_LABELS);
    sDrawPanel(PANEL_NPC_MENU);
    sDrawPanel(PANEL_ITEM_USE);
    CtrlPanelDrawHostileIcon();
    if (parts.drawTextDisplay)
        parts.drawTextDisplay(arg);
    VrWinFontDrawHoverText();
    sRun(parts.drawLabelLines);
    sDeathScreen();
    sRun(parts.drawCountdown);
}

int UiGetScreenWidth() { return sFrame.width; }
int UiGetScreenHeight() { return sFrame.height; }
void UiSetScreenSize(int width, int height)
{
    // A width of 0 or less gives the size back to the renderer, and 640x480 holds until the next
    // update reads it.
    sFrame.sizeFixed = width > 0;
    sFrame.width = width > 0 ? width : 640;
    sFrame.height = height > 0 ? height : 480;
}
int UiGetOffsetX() { return sFrame.offsetX; }
int UiGetOffsetY() { return sFrame.offsetY; }

void UiDrawCelFrame(CelFile* cel, std::uint32_t frame, int x, int y, int drawMode)
{
    // A frame number past the end is dropped without drawing, so callers may pass one that the art
    // does not have.
    if (!cel || frame >= cel->framesPerDirection || !VrGfxHasRenderer())
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, drawMode, nullptr);
}

void UiCursorPosition(std::int32_t* x, std::int32_t* y)
{
    // Both stay at -1 if the system cannot tell the position.
    int cx = -1, cy = -1;
    if (GameUiGetParts().cursorGet)
        GameUiGetParts().cursorGet(&cx, &cy);
    else
    {
        POINT p{0, 0};
        if (GetCursorPos(&p))
            cx = p.x, cy = p.y;
    }
    *x = cx, *y = cy;
}

CelFile* UiArtPath(const char* name)
{
    char path[260];
    std::snprintf(path, sizeof path, "DATA\\GLOBAL\\UI\\%s", name);
    return VrWinArchiveLoadCel(path, 0);
}
CelFile* UiGetFocusCel() { return sFrame.focus; }
CelFile* UiGetPentspinCel() { return sFrame.pentspin; }
// Loaded on first use and then kept until UiStop, so callers must not free it. After a failed load
// the next call tries again.
CelFile* UiGetBuySellButtonCel()
{
    if (!sFrame.buysell)
        sFrame.buysell = VrWinArchiveLoadCel("DATA\\GLOBAL\\ui\\panel\\buysellbtn", 0);
    return sFrame.buysell;
}

void UiDrawBoxFrame(const UiRect& r)
{
    CelFile* cel = sFrame.boxpieces;
    if (!cel)
        return;
    auto piece = [cel](std::uint32_t frame, int x, int y)
    {
        DrawRequest req{};
        req.celFile = cel;
        req.frame = frame;
        VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
    };
    // The counter runs on through the four sides and is raised before use, so the top edge starts
    // with piece 3 and cycles 3, 4, 5, 6, 7, 2. The corners come last and cover the ends of the
    // edges.
    std::uint32_t n = 0;
    for (int x = r.left + 12; x < r.right - 12; x += 12)
        piece(2 + (++n % 6), x, r.top + 12);
    for (int x = r.left + 13; x < r.right - 12; x += 12)
        piece(16 + (++n % 6), x, r.bottom + 11);
    for (int y = r.top + 22; y < r.bottom; y += 12)
        piece(10 + (++n % 3), r.left - 4, y);
    for (int y = r.top + 24; y < r.bottom; y += 12)
        piece(13 + (++n % 3), r.right - 6, y);
    piece(0, r.left, r.top + 12);
    piece(1, r.right - 11, r.top + 12);
    piece(8, r.left, r.bottom + 2);
    piece(9, r.right - 11, r.bottom + 2);
}

void UiDrawCelStripCentred(CelFile* cel, int x, int y, int drawMode)
{
    const std::uint32_t frames = cel ? cel->framesPerDirection : 0;
    if (!frames)
        return;
    // Each frame of the strip is taken as 256 pixels wide. Two frames centred on 320 start at 320
    // - 256 = 64, and the second follows at 320. The cast keeps the sum signed, as a wide strip
    // can start left of the screen.
    int left = x - static_cast<int>(frames) * 256 / 2;
    for (std::uint32_t f = 0; f < frames; ++f, left += 256)
    {
        DrawRequest req{};
        req.celFile = cel;
        req.frame = f;
        VrGfxDrawImage(&req, left, y, 0xFFFFFFFFu, drawMode, nullptr);
    }
}

// Says yes at most once in 51 ms. The time is shared by all callers, so a yes to one makes the
// others wait too.
std::uint32_t UiThrottle51()
{
    const std::uint32_t now = GetTickCount();
    if (now - sFrame.throttle < 51)
        return 0;
    sFrame.throttle = now;
    return 1;
}

std::int32_t UiGetControlPanelTop() { return sFrame.height - 49; }

void UiRefreshMouse()
{
    HWND w = PanelGetWindow();
    if (!w)
        return;
    POINT p{0, 0};
    GetCursorPos(&p);
    // Each coordinate is masked to 16 bits, so a negative x cannot spill into the half that holds
    // y.
    const LPARAM l = static_cast<LPARAM>((static_cast<std::uint32_t>(p.y & 0xFFFF) << 16) | (p.x & 0xFFFF));
    PostMessage(w, WM_MOUSEMOVE, 0, l);
}

std::int32_t UiAreaTitleLevel() { return sFrame.titleLevel; }
std::uint32_t UiAreaTitleDuration() { return sFrame.titleDuration; }

// The result points into one shared buffer that the next call overwrites, so copy it to keep it.
// It is empty for a level without a record, and sAreaTitle then loads nothing.
const char* UiAreaTitlePath(std::int32_t level)
{
    sFrame.titlePath[0] = 0;
    const LevelsRecord* row = DataTblsGetLevelRecord(level);
    if (!row)
        return sFrame.titlePath;
    char act[16];
    // The act folder counts from 1 while the record counts from 0: nAct 0 gives ACT1. From level
    // 109 on the folder is EXPANSION, whatever the act.
    if (level >= 109)
        std::snprintf(act, sizeof act, "EXPANSION");
    else
        std::snprintf(act, sizeof act, "ACT%d", row->nAct + 1);
    char entry[LEVELS_TEXT_SIZE + 1] = {};
    // The length limit is needed because a name that fills the whole field may have no terminator.
    std::snprintf(entry, sizeof entry, "%.*s", static_cast<int>(LEVELS_TEXT_SIZE), row->szEntryFile);
    std::snprintf(sFrame.titlePath, sizeof sFrame.titlePath, "DATA\\LOCAL\\UI\\%s\\%s\\%s",
                  sLanguageCode().c_str(), act, entry);
    return sFrame.titlePath;
}

void UiDeathScreenLines(std::uint32_t statusWord, std::uint32_t difficulty, std::int32_t stat175,
                        std::uint16_t* first, std::uint16_t* second)
{
    // Bit 4 of the status word decides first: with it set the lines are 5096 and none, whatever
    // the difficulty. Without it, a stat of 3 on difficulty 1 gives 5094 and 5095, and a stat of 0
    // on difficulty 0 gives no line at all.
    const bool hardcore = (statusWord & 4) != 0;
    *first = hardcore ? 5096 : stat175 ? 5094 : 0;
    *second = difficulty != 0 && !hardcore ? 5095 : 0;
}

void UiSetDeathCountSource(std::int32_t (*source)()) { sFrame.deathCount = source; }
