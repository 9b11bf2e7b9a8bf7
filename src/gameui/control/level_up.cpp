/*
 * Runs the two level-up buttons: LevelUpUpdate opens and closes their panels by the unspent
 * points, the draw functions paint them, and a press followed by a release on the same button
 * opens the target panel. Both buttons share sDown, sUp and sDraw, which take a Side and tell the
 * two apart by its address. Screens at least 800 wide use fixed places and the cursor's position;
 * smaller ones use places that shift with the view split and the coordinates in the mouse message.
 * Pressed flags, art and the last hover text live in sLu.
 */
#include "gameui/control/level_up.h"

#include "client/game/game_mouse.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "platform/vid_driver.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
struct Side
{
    std::uint32_t panel, target;
    std::int32_t stat;
    std::uint16_t text;
    std::uint32_t split; // the view split that moves it
};
// These two objects are also identities: the helpers compare addresses with &kStat, so pass them
// by reference. A copy of kStat would be treated as the skill side.
constexpr Side kStat{PANEL_STAT_BUTTON, PANEL_CHARACTER, 4, 3986, 2};
constexpr Side kSkill{PANEL_SKILL_BUTTON, PANEL_SKILL_TREE, 5, 3987, 1};

struct State
{
    CelFile* button = nullptr;
    CelFile* socket = nullptr;
    // Indexed by sIndex: 0 for the stat button, 1 for the skill button.
    bool pressed[2] = {};
    std::int32_t (*points)(std::int32_t) = nullptr;
    std::uint16_t hover = 0;
};
State sLu;

bool sBig() { return UiGetScreenWidth() >= 800; }
bool sOpen(std::uint32_t id) { return GetPanelStateFast(id) != 0; }

std::int32_t sPoints(std::int32_t stat)
{
    if (sLu.points)
        return sLu.points(stat);
    const CUnit* p = GetPlayerUnit();
    // Without a player unit there are no points, so LevelUpUpdate closes both buttons.
    return p ? CStatsGetUnitStat(p, stat) : 0;
}

void sCursor(int* x, int* y)
{
    *x = -1, *y = -1;
    // The registered cursor callback goes first; if the fallback fails too, both coordinates stay
    // at -1, outside the buttons.
    if (GameUiGetParts().cursorGet)
        GameUiGetParts().cursorGet(x, y);
    else
    {
        POINT p{0, 0};
        if (GetCursorPos(&p))
            *x = p.x, *y = p.y;
    }
}

void sCel(CelFile* cel, std::uint32_t frame, int x, int y)
{
    if (!cel || frame >= cel->framesPerDirection)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
}

void sSound(int id)
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(id);
}

bool sHit(const Side& s, int x, int y)
{
    return &s == &kStat ? LevelUpHitStat(PanelGetViewSplit(), x, y) : LevelUpHitSkill(PanelGetViewSplit(), x, y);
}
bool sHitCursor(const Side& s) { return &s == &kStat ? LevelUpHitStatCursor() : LevelUpHitSkillCursor(); }
int sIndex(const Side& s) { return &s == &kStat ? 0 : 1; }
// The cast to 16 bits keeps the sign, so 0xFFFF is read as -1 and not as 65535.
int sX(const ZMsgParams* p) { return static_cast<std::int16_t>(p->lParam & 0xFFFF); }
int sY(const ZMsgParams* p) { return static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF); }

void sDown(const Side& s, ZMsgParams* p)
{
    // On big screens an open game menu blocks the buttons.
    if (sBig() && sOpen(PANEL_GAME_MENU))
        return;
    if (!(sBig() ? sHitCursor(s) : sHit(s, sX(p), sY(p))))
        return;
    sLu.pressed[sIndex(s)] = true;
    sSound(4);
    p->handled = 1;
    p->result = 0;
}

void sUp(const Side& s, ZMsgParams* p)
{
    if (sBig() && sOpen(PANEL_GAME_MENU))
        return;
    const bool on = sBig() ? sHitCursor(s) : sHit(s, sX(p), sY(p));
    const bool was = sLu.pressed[sIndex(s)];
    // The flag is cleared before the test below, so letting go outside the button cancels the
    // press.
    sLu.pressed[sIndex(s)] = false;
    if (!was || !on)
        return;
    // Small screens close the button along with the click. LevelUpUpdate does not reopen it while
    // the target panel is open, even if points remain.
    if (!sBig())
        SetPanelState(s.panel, PANEL_CLOSE, 0);
    SetPanelState(s.target, PANEL_OPEN, 0);
    p->handled = 1;
    p->result = 0;
}

void sDraw(const Side& s)
{
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    const std::uint32_t split = PanelGetViewSplit();
    const bool open = sOpen(s.panel);
    const bool over = sHitCursor(s);
    const std::uint32_t frame = sLu.pressed[sIndex(s)] && over ? 1 : 0;
    if (sBig())
    {
        const int x = &s == &kStat ? w / 2 - 194 : w / 2 + 163;
        // Frame 2 is the idle look of a closed panel, so the button keeps its place without
        // points.
        sCel(sLu.button, open ? frame : 2, x, h - 8);
        if (over && !sOpen(PANEL_GAME_MENU))
        {
            sLu.hover = s.text;
            VrWinFontSetHoverText(UiString(s.text), x + 15, h - 50, 0, 1);
        }
        return;
    }
    if (!open)
        return;
    // On small screens the button gives way to panels that would cover its place; the stat button
    // also hides for the party panel, but only together with the inventory or the skill tree.
    const bool hidden = &s == &kStat
                            ? split == 3 || sOpen(PANEL_CHARACTER) ||
                                  (sOpen(PANEL_PARTY) && (sOpen(PANEL_INVENTORY) || sOpen(PANEL_SKILL_TREE))) ||
                                  sOpen(PANEL_STORE)
                            : split == 3 || sOpen(PANEL_SKILL_TREE) || sOpen(PANEL_STORE) ||
                                  (sOpen(PANEL_PARTY) && sOpen(PANEL_INVENTORY));
    if (hidden)
    {
        // Drops a press under way, so a release after the button was hidden opens nothing.
        sLu.pressed[sIndex(s)] = false;
        return;
    }
    const int x = &s == &kStat ? (split == 2 ? w / 2 + 40 : 40) : (split == 1 ? w - 73 - w / 2 : w - 73);
    if (const UChar* text = UiString(s.text))
    {
        const int socketWidth =
            sLu.socket && sLu.socket->frames ? static_cast<int>(sLu.socket->frames[0].width) : 0;
        // Centres the label over the socket. With x 40, a socket 36 wide and a text 60 wide it
        // starts at 40 + 18 - 30 + 1 = 29. Without socket art the width is 0.
        VrWinFontDrawText(text, x + socketWidth / 2 - VrWinFontGetTextWidth(text) / 2 + 1, h - 142, 0, 0);
    }
    sCel(sLu.socket, 0, x, h - 105);
    sCel(sLu.button, frame, x + 3, h - 109);
}
} // namespace

void LevelUpInit()
{
    LevelUpShutdown();
    sLu.button = UiArtPath("Panel\\Level");
    sLu.socket = UiArtPath("Panel\\Levelsocket");
}

void LevelUpShutdown()
{
    for (CelFile** cel : {&sLu.button, &sLu.socket})
        if (*cel)
            VrWinArchiveFreeCel(*cel), *cel = nullptr;
    sLu.pressed[0] = sLu.pressed[1] = false;
}

void LevelUpUpdate()
{
    // Nothing opens or closes while the key configuration is up.
    if (sOpen(PANEL_KEY_CONFIG))
        return;
    const std::int32_t stat = sPoints(4), skill = sPoints(5);
    if (sOpen(PANEL_STAT_BUTTON) && stat == 0)
        SetPanelState(PANEL_STAT_BUTTON, PANEL_CLOSE, 0);
    else if (!sOpen(PANEL_STAT_BUTTON) && stat != 0 && !sOpen(PANEL_CHARACTER))
        SetPanelState(PANEL_STAT_BUTTON, PANEL_OPEN, 0);
    // Skill points must be above 0 to show the button, whereas the stat button reacts to any value
    // other than 0. An open target panel keeps either button from opening.
    if (!sOpen(PANEL_SKILL_BUTTON) && skill > 0 && !sOpen(PANEL_SKILL_TREE))
        SetPanelState(PANEL_SKILL_BUTTON, PANEL_OPEN, 0);
    else if (sOpen(PANEL_SKILL_BUTTON) && skill <= 0)
        SetPanelState(PANEL_SKILL_BUTTON, PANEL_CLOSE, 0);
}

void LevelUpDrawStat()
{
    // Only this function resets the hover id, so the stat button has to be drawn before the skill
    // button; the other way round the skill's hover id would be lost.
    sLu.hover = 0;
    sDraw(kStat);
}
void LevelUpDrawSkill() { sDraw(kSkill); }

bool LevelUpHitStat(std::uint32_t split, int x, int y)
{
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    // Both cases cover 33 columns just right of the drawn x: at a width of 640, 41 to 73, or 361
    // to 393 with split 2.
    const bool inX = split == 2 ? x > w / 2 + 40 && x < w / 2 + 74 : x >= 41 && x <= 73;
    return inX && y > h - 139 && y < h - 102;
}
bool LevelUpHitSkill(std::uint32_t split, int x, int y)
{
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    // Split 1 moves the button left by half the screen: at 640 the columns 568 to 599 become 248
    // to 279.
    const int shift = split == 1 ? w / 2 : 0;
    return x > w - 73 - shift && x < w - 40 - shift && y > h - 138 && y < h - 102;
}
bool LevelUpHitStatCursor()
{
    int x = 0, y = 0;
    sCursor(&x, &y);
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    // Starts at the x where sDraw puts the button on big screens: at 800 wide it is drawn at 206
    // and reacts from 207 to 239.
    return x > w / 2 - 194 && x < w / 2 - 160 && y > h - 42 && y < h - 8;
}
bool LevelUpHitSkillCursor()
{
    int x = 0, y = 0;
    sCursor(&x, &y);
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    return x > w / 2 + 163 && x < w / 2 + 197 && y > h - 42 && y < h - 8;
}

void LevelUpOnStatMouseDown(ZMsgParams* params) { sDown(kStat, params); }
void LevelUpOnStatMouseUp(ZMsgParams* params) { sUp(kStat, params); }
void LevelUpOnSkillMouseDown(ZMsgParams* params) { sDown(kSkill, params); }
void LevelUpOnSkillMouseUp(ZMsgParams* params) { sUp(kSkill, params); }

void LevelUpSetPointsSource(std::int32_t (*points)(std::int32_t)) { sLu.points = points; }
std::uint16_t LevelUpLastHover() { return sLu.hover; }

namespace
{
void sStart() { LevelUpInit(); }
void sStop() { LevelUpShutdown(); }
} // namespace

void LevelUpInstall()
{
    GameUiParts& parts = GameUiGetParts();
    GameUiAddSteps(sStart, sStop, nullptr);
    parts.levelUpUpdate = LevelUpUpdate;
    parts.draw[PANEL_STAT_BUTTON] = LevelUpDrawStat;
    parts.draw[PANEL_SKILL_BUTTON] = LevelUpDrawSkill;
    // Mouse rows are set only while the panel is closed, row 0 for the press and row 1 for the
    // release.
    if (!GetPanelStateFast(PANEL_STAT_BUTTON))
    {
        PanelSetRowHandler(PANEL_STAT_BUTTON, 0, LevelUpOnStatMouseDown);
        PanelSetRowHandler(PANEL_STAT_BUTTON, 1, LevelUpOnStatMouseUp);
    }
    if (!GetPanelStateFast(PANEL_SKILL_BUTTON))
    {
        PanelSetRowHandler(PANEL_SKILL_BUTTON, 0, LevelUpOnSkillMouseDown);
        PanelSetRowHandler(PANEL_SKILL_BUTTON, 1, LevelUpOnSkillMouseUp);
    }
}
