/*
 * Opens the waypoint panel on the server's menu message, lists one act's waypoints and sends back
 * the player's choice. WaypointOnMenuMessage stores the image and the object id, WaypointSetActTab
 * picks the act, and WaypointBuildList fills the rows that drawing and mouse handling read.
 * WaypointPanelInit must run first, because a menu message is ignored while there is no record.
 * The answered flag ties the ways of closing together: whichever path replies first sets it, and
 * the later ones then send nothing.
 */
#include "gameui/panels/waypoint_panel.h"

#include <algorithm>

#include "client/core/senders.h"
#include "client/act/game_act.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/control/mini_panel.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "levels/drlg/drlg.h"
#include "platform/byte_order.h"
#include "proto/client_commands.h"
#include "proto/ui_fields.h"
#include "tables/data_tbls.h"
#include "tables/levels.h"
#include "tables/quest_record.h"
#include "tables/waypoint.h"
#include "tables/waypoint_levels.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"
#include "util/folders.h"

namespace
{
// An act's level ids to search, and the waypoint indexes found there. A firstIndex of 255 means
// none has been found, which leaves the list empty.
struct ActRange
{
    bool computed;
    std::int32_t first, last;
    std::uint8_t firstIndex, lastIndex;
};
// Filled once per act, the first time it is listed, and kept for the program's life.
ActRange sRanges[WAYPOINT_ACT_TABS] = {
    {false, 1, 38, 255, 0},    {false, 40, 74, 255, 0},   {false, 75, 102, 255, 0},
    {false, 103, 107, 255, 0}, {false, 109, 136, 255, 0},
};

struct Row
{
    // Offsets in panel points; hitX and hitY are the top left corner of a 280 by 30 hit box.
    int iconX, iconY, textX, textY, hitX, hitY;
};
constexpr Row kRows[WAYPOINT_PANEL_ROWS] = {
    {17, 89, 80, 84, 17, 60},    {17, 125, 80, 119, 17, 96},  {17, 161, 80, 154, 17, 132},
    {17, 197, 80, 189, 17, 168}, {17, 234, 80, 224, 17, 205}, {17, 270, 80, 259, 17, 241},
    {17, 306, 80, 294, 17, 277}, {17, 342, 80, 329, 17, 313}, {17, 378, 80, 364, 17, 349},
};
// The quest whose flag 0 opens each tab. Entry 0 is never tested, since the first act is always
// open.
constexpr unsigned kTabQuest[WAYPOINT_ACT_TABS] = {0, 7, 15, 23, 28};
constexpr unsigned kTabDrawQuest[WAYPOINT_ACT_TABS] = {0, 7, 15, 23, 26};
constexpr int kSoundTab = 6, kSoundPress = 4, kSoundTravel = 2231;
constexpr std::uint16_t kStrTitle = 3990, kStrTitleNone = 3991;

struct State
{
    // Owned here: allocated by WaypointPanelInit and freed by WaypointPanelShutdown.
    WaypointRecord* record = nullptr;
    std::uint32_t objectId = 0;
    // False only while the server's menu is owed a reply. It starts true so that closing the panel
    // before any menu arrives sends nothing.
    bool answered = true;
    std::uint32_t tab = 0;
    WaypointPanelEntry entries[WAYPOINT_PANEL_ROWS];
    // Only the first count entries are filled; activeCount is how many of those can be chosen.
    int count = 0, activeCount = 0;
    bool closePressed = false;
    // The row the mouse button went down on, or -1 for none.
    int pressed = -1;
    CelFile* background = nullptr;
    CelFile* tabs = nullptr;
    CelFile* icons = nullptr;
    void (*send)(const std::uint8_t*, int) = nullptr;
} s;

// Level 0 is the cancel reply.
void sSend(std::uint32_t level)
{
    const auto m = ProtoEncode(ProtoCmdWaypointTravel{s.objectId, level});
    if (s.send)
        s.send(m.data(), static_cast<int>(m.size()));
    else
        SendGameMessage(m.data(), static_cast<int>(m.size()));
}

void sPlay(int sound)
{
    if (const auto play = GameUiGetParts().playSound)
        play(sound);
}

void sConsume(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

// Every act up to the wanted one must be open: tab 2 needs the flags of both quests[1] and
// quests[2]. Without a quest record only tab 0 is open.
bool sTabOpen(std::uint32_t tab, const unsigned (&quests)[WAYPOINT_ACT_TABS])
{
    const QuestRecord* q = NpcGetQuestFlags();
    for (std::uint32_t t = 1; t <= tab; ++t)
        if (!q || !QuestRecordTestFlag(q, quests[t], 0))
            return false;
    return true;
}

int sOx() { return UiGetOffsetX(); }
// Panel points are laid out on a 640x480 frame at the bottom left of the screen.
int sDy() { return UiGetScreenHeight() - 480 + UiGetOffsetY(); }

// Turns the mouse position into panel points. On a screen 600 high with zero offsets, sDy is 120,
// so a click at y 507 is panel y 387. The 16-bit halves are read as signed, so positions left of
// or above the window stay negative.
void sPanelPoint(const ZMsgParams* p, int* x, int* y)
{
    const int mx = static_cast<std::int16_t>(p->lParam & 0xFFFF), my = static_cast<std::int16_t>(p->lParam >> 16);
    *x = mx - sOx(), *y = my - sDy();
}

bool sOnClose(int x, int y) { return x >= 273 && x <= 308 && y >= 387 && y <= 420; }

// Tests raw screen coordinates, not panel points.
bool sOverMiniPanel(const ZMsgParams* p)
{
    const int mx = static_cast<std::int16_t>(p->lParam & 0xFFFF), my = static_cast<std::int16_t>(p->lParam >> 16);
    return MiniPanelHitTestRight(mx, my);
}

void sCel(CelFile* cel, std::uint32_t frame, int x, int y)
{
    // Missing art or a frame beyond the file draws nothing.
    if (!cel || frame >= cel->framesPerDirection)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, sOx() + x, y + sDy(), 0xFFFFFFFFu, 5, nullptr);
}

void sFree(CelFile*& cel)
{
    if (cel)
        VrWinArchiveFreeCel(cel);
    cel = nullptr;
}
} // namespace

void WaypointPanelInstallLevels() { WaypointUseLevelsTable(); }

bool WaypointExpansionLayout() { return IsExpansionInstalled() && ClientIsExpansionGame(); }

std::int32_t WaypointCurrentLevel()
{
    const CUnit* p = GetPlayerUnit();
    return p ? p->levelId : 0;
}

void WaypointPanelInit()
{
    // A second call keeps the existing record instead of allocating another.
    if (!s.record)
        s.record = WaypointAlloc(0);
    s.answered = true;
}

void WaypointPanelShutdown()
{
    // Replies to a menu still open before anything is released. All pointers end up null, so a
    // later init and draw can load everything again.
    WaypointSendCancel();
    if (s.record)
        WaypointFree(0, s.record), s.record = nullptr;
    for (CelFile** cel : {&s.background, &s.tabs, &s.icons})
        sFree(*cel);
}

void WaypointSendCancel()
{
    if (s.answered)
        return;
    // With no player or no level nothing is sent and answered stays false, so a later call can
    // still reply.
    const CUnit* p = GetPlayerUnit();
    if (!p || p->levelId == 0)
        return;
    sSend(0);
    s.answered = true;
}

void WaypointOnPanelClose() { WaypointSendCancel(); }

void WaypointSetActTab(std::uint32_t wanted)
{
    if (wanted >= WAYPOINT_ACT_TABS)
        wanted = 0;
    std::uint32_t tab = wanted;
    // Falls back to the nearest earlier open act: asking for tab 3 with only the second act open
    // gives tab 1. The rows still belong to the old tab until WaypointBuildList runs.
    while (tab > 0 && !sTabOpen(tab, kTabQuest))
        --tab;
    s.tab = tab;
}

void WaypointBuildList()
{
    s.count = 0, s.activeCount = 0;
    std::fill(std::begin(s.entries), std::end(s.entries), WaypointPanelEntry{});
    const std::int32_t here = WaypointCurrentLevel();
    ActRange& r = sRanges[s.tab];
    if (!r.computed)
    {
        bool known = false;
        for (std::int32_t level = r.first; level <= r.last; ++level)
        {
            std::uint16_t index = WAYPOINT_NONE;
            const bool has = WaypointGetIndexOfLevel(static_cast<std::uint32_t>(level), &index);
            known |= DataTblsGetLevelRecord(level) != nullptr;
            if (!has)
                continue;
            // The first waypoint met in level order sets the start of the range, while the end is
            // the largest index seen.
            if (r.firstIndex == 255)
                r.firstIndex = static_cast<std::uint8_t>(index);
            r.lastIndex = std::max(r.lastIndex, static_cast<std::uint8_t>(index));
        }
        // Kept once the levels table has answered; before it loads nothing is kept.
        r.computed = known;
    }
    for (int index = r.firstIndex; index <= r.lastIndex && r.firstIndex != 255; ++index)
    {
        std::uint32_t level = 0;
        if (!WaypointGetLevelIdOfIndex(static_cast<std::uint16_t>(index), &level))
            continue;
        // Waypoints beyond the ninth row are left out.
        if (s.count >= WAYPOINT_PANEL_ROWS)
            break;
        WaypointPanelEntry& e = s.entries[s.count++];
        e.levelId = level;
        // The waypoint the player is standing at is listed but cannot be chosen.
        e.active = s.record && WaypointTestFlag(s.record, static_cast<std::uint16_t>(index)) &&
                   static_cast<std::int32_t>(level) != here;
        s.activeCount += e.active;
    }
}

void WaypointOnMenuMessage(const std::uint8_t* m, int length)
{
    ProtoWaypointMenu f;
    if (!m || !ProtoDecode(m, length, f) || !s.record)
        return;
    // Read into a local copy, so a rejected image or a panel that will not open leaves the current
    // record untouched.
    WaypointRecord image{};
    if (!WaypointReadImage(&image, f.image.bytes))
        return; // a bad header: the panel stays as it was
    if (SetPanelState(PANEL_WAYPOINTS, PANEL_OPEN, 1) != 1)
        return;
    const std::int32_t level = WaypointCurrentLevel();
    // A level of 0 or a negative act falls back to the first tab.
    WaypointSetActTab(level > 0 ? static_cast<std::uint32_t>(std::max(0, DrlgGetActFromLevelId(level))) : 0);
    s.objectId = f.waypointId;
    *s.record = image;
    // Set only once the panel is open, so a failed opening leaves no reply owed.
    s.answered = false;
    s.closePressed = false, s.pressed = -1;
    // Comes last because the list depends on both the chosen tab and the new record.
    WaypointBuildList();
}

int WaypointHitEntry(int x, int y)
{
    for (int i = 0; i < s.count; ++i)
    {
        if (!s.entries[i].active)
            continue;
        const Row& r = kRows[i];
        // The edges are exclusive: row 0 takes x 18 to 296 and y 61 to 89, and row 1 starts at y
        // 97, so a click in the gap hits neither.
        if (r.hitX < x && x < r.hitX + 280 && r.hitY < y && y < r.hitY + 30)
            return i;
    }
    return -1;
}

void WaypointRowCentre(int row, int* x, int* y)
{
    // An out-of-range row is moved to the nearest valid one. Row 0's centre is panel point 157,
    // 75.
    row = std::clamp(row, 0, WAYPOINT_PANEL_ROWS - 1);
    *x = sOx() + kRows[row].hitX + 140;
    *y = kRows[row].hitY + 15 + sDy();
}

bool WaypointTabCentre(std::uint32_t tab, int* x, int* y)
{
    const bool expansion = WaypointExpansionLayout();
    // The current tab passes without a quest test, just as it is drawn without one. With five
    // tabs, tab 2 gives x 160, and WaypointOnMouseDown maps 160 / 64 back to tab 2.
    if (tab >= (expansion ? 5u : 4u) || (tab != s.tab && !sTabOpen(tab, kTabDrawQuest)))
        return false;
    // Within the drawn tab and the strip a press is taken on (above panel row 30).
    const int t = static_cast<int>(tab);
    *x = sOx() + (expansion ? 36 + 62 * t : 42 + 78 * t);
    *y = 15 + sDy();
    return true;
}

void DrawWaypointPanel()
{
    // Art is loaded on the first draw and kept until WaypointPanelShutdown.
    if (!s.background)
        s.background = UiArtPath("menu\\waygatebackground");
    if (!s.tabs)
        s.tabs = UiArtPath(WaypointExpansionLayout() ? "menu\\expwaygatetabs" : "menu\\waygatetabs");
    if (!s.icons)
        s.icons = UiArtPath("menu\\waygateicons");
    if (IsPlayerGone())
    {
        SetPanelState(PANEL_WAYPOINTS, PANEL_CLOSE, 0);
        WaypointSendCancel();
        return;
    }
    // The earlier font is put back at the end; the return above comes before the change and so has
    // nothing to restore.
    const int previous = VrWinFontSetCurrent(FONT_16);
    const int frames[4][2] = {{0, 256}, {256, 256}, {0, 432}, {256, 432}};
    for (std::uint32_t f = 0; f < 4; ++f)
        sCel(s.background, f, frames[f][0], frames[f][1]);
    const bool expansion = WaypointExpansionLayout();
    const int tabCount = expansion ? 5 : 4;
    for (int t = 0; t < tabCount; ++t)
    {
        const int x = expansion ? 5 + 62 * t : 3 + 78 * t, y = expansion ? 34 : 33;
        // Each tab has two frames, selected then unselected: tab 3 uses 6 or 7. A tab whose act is
        // closed is not drawn.
        if (static_cast<std::uint32_t>(t) == s.tab)
            sCel(s.tabs, static_cast<std::uint32_t>(2 * t), x, y);
        else if (sTabOpen(static_cast<std::uint32_t>(t), kTabDrawQuest))
            sCel(s.tabs, static_cast<std::uint32_t>(2 * t + 1), x, y);
    }
    // The close button is the panels' shared button art, not the store's background.
    sCel(UiGetBuySellButtonCel(), s.closePressed ? 11 : 10, 273, 417);
    const std::int32_t here = WaypointCurrentLevel();
    for (int i = 0; i < s.count; ++i)
    {
        const WaypointPanelEntry& e = s.entries[i];
        const Row& r = kRows[i];
        int colour = 5;
        const bool isHere = static_cast<std::int32_t>(e.levelId) == here;
        if (e.active)
        {
            // Frame 3 is a waypoint that can be chosen, 4 the same one pressed, and 0 the player's
            // own location.
            sCel(s.icons, static_cast<std::uint32_t>((isHere ? 0 : 3) + (i == s.pressed ? 1 : 0)), r.iconX,
                 r.iconY);
            colour = 0;
        }
        if (i == s.pressed && !s.closePressed)
            colour = 3;
        // Applied last so the current location overrides the other colours; its row is normally
        // inactive and would otherwise get no icon.
        if (isHere)
        {
            sCel(s.icons, 0, r.iconX, r.iconY);
            colour = 3;
        }
        VrWinFontDrawText(UiGetLevelName(static_cast<std::int32_t>(e.levelId)), sOx() + r.textX, r.textY + sDy(),
                          colour, 0);
    }
    const UChar* title = UiString(s.activeCount ? kStrTitle : kStrTitleNone);
    const int width = VrWinFontGetTextWidth(title);
    // Centred on panel x 160: a title 100 wide starts at 110.
    VrWinFontDrawText(title, sOx() + 160 - width / 2, 48 + sDy(), 0, 0);
    VrWinFontSetCurrent(previous);
}

void WaypointOnMouseDown(ZMsgParams* p)
{
    if (sOverMiniPanel(p))
        return;
    const int mx = static_cast<std::int16_t>(p->lParam & 0xFFFF), my = static_cast<std::int16_t>(p->lParam >> 16);
    // A press in the right half or the bottom 49 pixels cancels and closes without being consumed,
    // so other handlers still get it. At 800 by 600 that means x above 400 or y above 551.
    if (mx > UiGetScreenWidth() / 2 || my > UiGetScreenHeight() - 49)
    {
        WaypointSendCancel();
        SetPanelState(PANEL_WAYPOINTS, PANEL_CLOSE, 1);
        return;
    }
    int x = 0, y = 0;
    sPanelPoint(p, &x, &y);
    if (y <= 30 && x <= 320)
    {
        const bool expansion = WaypointExpansionLayout();
        // The clamp covers the strip's last point: x 320 gives 320 / 64 = 5, which becomes tab 4.
        const std::uint32_t tab = expansion ? static_cast<std::uint32_t>(std::clamp(x / 64, 0, 4))
                                            : static_cast<std::uint32_t>(std::clamp(x / 80, 0, 3));
        if (tab != s.tab)
            sPlay(kSoundTab);
        WaypointSetActTab(tab);
        // Rebuilt before the hit test below, so that pressed refers to the rows of the new tab.
        WaypointBuildList();
    }
    s.pressed = -1;
    if (sOnClose(x, y))
    {
        s.closePressed = true;
        sPlay(kSoundPress);
    }
    else
    {
        s.pressed = WaypointHitEntry(x, y);
        if (s.pressed >= 0)
            sPlay(kSoundPress);
    }
    sConsume(p);
}

void WaypointOnMouseUp(ZMsgParams* p)
{
    if (sOverMiniPanel(p))
        return;
    const int mx = static_cast<std::int16_t>(p->lParam & 0xFFFF), my = static_cast<std::int16_t>(p->lParam >> 16);
    if (mx > UiGetScreenWidth() || my > UiGetScreenHeight() - 49)
    {
        s.closePressed = false, s.pressed = -1;
        return;
    }
    int x = 0, y = 0;
    sPanelPoint(p, &x, &y);
    // The button acts only if the mouse is released on it too; sliding off before release undoes
    // the press.
    if (s.closePressed)
    {
        if (sOnClose(x, y))
        {
            SetPanelState(PANEL_WAYPOINTS, PANEL_CLOSE, 0);
            WaypointSendCancel();
        }
    }
    else if (s.pressed >= 0 && WaypointHitEntry(x, y) == s.pressed)
    {
        const std::uint32_t level = s.entries[s.pressed].levelId;
        if (!s.answered)
            sSend(level);
        // Must be set before the panel closes: WaypointOnPanelClose sends a cancel if a reply is
        // still owed, and the travel choice would be followed by a 0.
        s.answered = true;
        s.closePressed = false, s.pressed = -1;
        SetPanelState(PANEL_WAYPOINTS, PANEL_CLOSE, 0);
        sPlay(kSoundTravel);
        return sConsume(p);
    }
    s.closePressed = false, s.pressed = -1;
    sConsume(p);
}

void WaypointOnChar(ZMsgParams* p)
{
    // Character 9 is passed on and leaves the panel open; any other character cancels and closes
    // it.
    if (p->wParam == 9)
        return;
    WaypointSendCancel();
    SetPanelState(PANEL_WAYPOINTS, PANEL_CLOSE, 1);
    sConsume(p);
}

std::uint32_t WaypointGetActTab() { return s.tab; }
// Hands out the shared array, which the next WaypointBuildList overwrites.
int WaypointGetEntries(const WaypointPanelEntry** entries)
{
    *entries = s.entries;
    return s.count;
}
int WaypointActiveCount() { return s.activeCount; }
bool WaypointAnswered() { return s.answered; }
std::uint32_t WaypointObjectId() { return s.objectId; }
// Null goes back to SendGameMessage.
void WaypointSetSender(void (*send)(const std::uint8_t* m, int length)) { s.send = send; }
