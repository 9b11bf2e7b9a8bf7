// `mxtool play`'s verbs of the town's panels: touch a unit by clicking it where it is drawn until the
// panel its interaction opens is open, choose an entry of the NPC's dialogs, the hire list or the
// waypoint panel by clicking it where it is drawn, and print the store's and the waypoint panel's state.
#include "app/town_play.h"

#include "app/party_play.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "client/game/select.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/npc/npc_store.h"
#include "gameui/npc/npc_talk.h"
#include "gameui/widgets/list_box.h"
#include "gameui/npc/store_grid.h"
#include "gameui/panel_manager.h"
#include "gameui/panels/item_use_panel.h"
#include "gameui/panels/party_screen.h"
#include "gameui/panels/waypoint_panel.h"
#include "gameui/ui_frame.h"
#include "client/act/roster.h"
#include "lang/unicode_text.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "proto/client_commands.h"
#include "shell/play/play.h"

namespace
{
constexpr std::int64_t kTouchFrames = 250, kChooseFrames = 100, kFramesMax = 1000000, kTouchEvery = 25;
// The control panel's height at the screen's bottom: a click there is on the panel.
constexpr std::int32_t kPanelTop = 110;
// A touched player opens the trade screen, waiting for the other's answer.
constexpr std::uint32_t kTouchPanels[] = {PANEL_NPC_MENU, PANEL_WAYPOINTS, PANEL_STORE,
                                          PANEL_ITEM_USE, PANEL_TRADE,     PANEL_STASH};
constexpr std::int64_t kTouchByName = 0xFF; // no unit type

std::string sUtf8(const UChar* text)
{
    char out[512] = {};
    UnicodeToUtf8(out, text, sizeof out);
    return out;
}

bool sFrames(PlayStep* step, std::size_t at, std::int64_t fallback, std::string* reason)
{
    step->value[1] = fallback;
    if (step->words.size() <= at)
        return true;
    char* end = nullptr;
    const long long n = std::strtoll(step->words[at].c_str(), &end, 10);
    if (*end || n < 1 || n > kFramesMax)
        return *reason = "FRAMES must be a number from 1 to " + std::to_string(kFramesMax), false;
    step->value[1] = n;
    return true;
}

// touch's last word `tap` clicks once, the press and the release in one frame, as a quick click
// or a touchpad's tap does; it rides above the type in value[2].
constexpr std::int64_t kTouchTap = std::int64_t{1} << 40;

std::int64_t sTouchType(const PlayStep* step) { return step->value[2] & ~kTouchTap; }

// touch ID | object CLASS | monster CLASS | player NAME [FRAMES] [tap]: value[0] the id or class,
// value[2] the type (0 an id of any type, kTouchByName a player by name in the text).
bool sTouchWordsParse(PlayStep* step, std::string* reason)
{
    const std::vector<std::string>& w = step->words;
    if (!w.empty() && w[0] == "player")
    {
        if (w.size() < 2 || w.size() > 3)
            return *reason = "takes player NAME, then FRAMES", false;
        step->text = w[1];
        step->value[2] = kTouchByName;
        return sFrames(step, 2, kTouchFrames, reason);
    }
    const bool byClass = !w.empty() && (w[0] == "object" || w[0] == "monster");
    const std::size_t at = byClass ? 1 : 0;
    char* end = nullptr;
    if (w.size() <= at || w.size() > at + 2 || (std::strtoll(w[at].c_str(), &end, 10), *end))
        return *reason = "takes ID, object CLASS or monster CLASS, then FRAMES", false;
    step->value[0] = std::strtoll(w[at].c_str(), nullptr, 10);
    step->value[2] = byClass ? static_cast<int>(w[0] == "object" ? CUNIT_OBJECT : CUNIT_MONSTER) : 0;
    return sFrames(step, at + 1, kTouchFrames, reason);
}

bool sTouchParse(PlayStep* step, std::string* reason)
{
    const bool tap = step->words.size() > 1 && step->words.back() == "tap";
    if (tap)
        step->words.pop_back();
    if (!sTouchWordsParse(step, reason))
        return false;
    if (tap)
        step->value[2] |= kTouchTap;
    return true;
}

struct Nearest
{
    std::uint32_t cls = 0;
    const CUnit* player = nullptr;
    CUnit* best = nullptr;
};

CUnit* sTouchTarget(const PlayStep* step)
{
    const std::uint32_t n = static_cast<std::uint32_t>(step->value[0]);
    if (sTouchType(step) == kTouchByName)
        return AppPlayFindPlayer(step->text);
    if (sTouchType(step) == 0)
    {
        for (std::uint32_t type : {CUNIT_MONSTER, CUNIT_OBJECT, CUNIT_PLAYER})
            if (CUnit* u = FindUnit(n, type))
                return u;
        return nullptr;
    }
    Nearest near{n, GetPlayerUnit(), nullptr};
    CUnitForEachMain(
        static_cast<std::uint32_t>(sTouchType(step)),
        [](CUnit* u, void* c)
        {
        Nearest* k = static_cast<Nearest*>(c);
        auto d = [&](const CUnit* x)
        { return std::max(std::abs(x->x - k->player->x), std::abs(x->y - k->player->y)); };
        if (u->classId == k->cls && k->player && (!k->best || d(u) < d(k->best)))
            k->best = u;
        },
        &near);
    return near.best;
}

// The mouse goes to a point, the button goes down and up there: a player's click, in phases
// that leave the game a frame or two between (the hover follows the mouse a frame late).
struct Clicking
{
    int phase = 0; // 0 aiming, 1 to 3 moved and waiting, 4 pressed
    std::int64_t x = 0, y = 0;
};

// The frames of a click once the mouse is on its point: two frames' pause (a dialog takes no
// click in its first moments), the press, then true on the frame the release is due.
bool sClickDue(Clicking& c)
{
    if (c.phase < 3)
        return ++c.phase, false;
    if (c.phase == 3)
    {
        PlayPushButton(c.x, c.y, true, false);
        c.phase = 4;
        return false;
    }
    return true;
}

void sMoveMouse(std::int64_t x, std::int64_t y)
{
    PlayStep move{};
    move.verb = PlayFindVerb("move");
    move.words = {std::to_string(x), std::to_string(y)};
    std::string ignored;
    if (move.verb && move.verb->parse(&move, &ignored))
        move.verb->pump(&move, &ignored);
}

// Heights above a unit's foot where a player aims: the body first, then lower and higher.
constexpr std::int32_t kAim[] = {30, 45, 15, 60, 5, 80};

// A point on the screen where the hover takes the unit; false when none (off the screen,
// hidden behind another).
bool sAimAt(const CUnit* u, std::int64_t* x, std::int64_t* y)
{
    SelectUpdateViewOffset();
    std::int32_t sx = 0, sy = 0, w = 0, h = 0;
    SelectUnitScreenPoint(u, &sx, &sy);
    SelectGetScreenSize(&w, &h);
    for (std::int32_t up : kAim)
        if (sx > 0 && sx < w && sy - up > 0 && sy - up < h - kPanelTop && SelectFindUnitAt(sx, sy - up) == u)
            return *x = sx, *y = sy - up, true;
    return false;
}

std::string sWhere(const CUnit* u)
{
    std::int32_t sx = 0, sy = 0;
    SelectUnitScreenPoint(u, &sx, &sy);
    const CUnit* at = SelectFindUnitAt(sx, sy - 30);
    return " (drawn at " + std::to_string(sx) + " " + std::to_string(sy) + ", " +
           (at ? "covered by unit " + std::to_string(at->id) : std::string("nothing there")) + ")";
}

std::string sHeroAndUnit(const CUnit* u)
{
    const CUnit* p = GetPlayerUnit();
    return p ? ", the hero at " + std::to_string(p->x) + " " + std::to_string(p->y) + " mode " +
                   std::to_string(p->mode) + ", the unit at " + std::to_string(u->x) + " " + std::to_string(u->y)
             : std::string();
}

Clicking sTouching;
std::int64_t sTouchX = 0, sTouchY = 0;

// A townsperson with something to tell speaks before his menu: the touch skips the speech with
// a key once the text takes keys, as a player in a hurry does, and waits for the menu after it.
void sPressKey(const char* name)
{
    PlayStep key{};
    key.verb = PlayFindVerb("key");
    key.words = {name};
    std::string ignored;
    if (key.verb && key.verb->parse(&key, &ignored))
        key.verb->pump(&key, &ignored);
}
std::uint64_t sSpeechSince = 0;
int sSpeechSkips = 0;

PlayStepResult sTouchPump(PlayStep* step, std::string* reason)
{
    if (step->frame == 0)
        sTouching = Clicking{}, sTouchX = sTouchY = -1, sSpeechSince = 0, sSpeechSkips = 0;
    // A speech may lead to the next: each is skipped in turn.
    if (step->frame > 0 && sSpeechSkips < 8 && NpcChainRunning())
    {
        if (!sSpeechSince)
            sSpeechSince = step->frame;
        else if (step->frame - sSpeechSince > 25)
        {
            ++sSpeechSkips, sSpeechSince = 0;
            PlayPrint("touch skips a speech");
            sPressKey("Escape");
        }
    }
    for (std::uint32_t panel : kTouchPanels)
        if (step->frame > 0 && GetPanelStateFast(panel))
        {
            // The button the click pressed comes up: a held one would act again.
            if (sTouching.phase == 4)
                PlayPushButton(sTouching.x, sTouching.y, false, false);
            CUnit* u = sTouchTarget(step);
            // Where the unit's feet are drawn now: the walk up to it may have moved the view.
            std::int32_t fx = 0, fy = 0;
            if (u)
                SelectUpdateViewOffset(), SelectUnitScreenPoint(u, &fx, &fy);
            PlayPrint(("touch " + std::to_string(u ? u->id : 0) + " " + PanelName(panel) + " at " +
                       std::to_string(sTouchX) + " " + std::to_string(sTouchY) + " drawn " + std::to_string(fx) +
                       " " + std::to_string(fy))
                          .c_str());
            return PLAY_STEP_DONE;
        }
    CUnit* u = sTouchTarget(step);
    if (step->frame >= static_cast<std::uint64_t>(step->value[1]))
        return *reason = !u ? std::string("no such unit")
                         : sTouchX < 0
                             ? "unit " + std::to_string(u->id) + " is never in sight to click" + sWhere(u)
                             : "no panel opened in " + std::to_string(step->value[1]) +
                                   " frames (the last click at " + std::to_string(sTouchX) + " " +
                                   std::to_string(sTouchY) + sHeroAndUnit(u) + ")",
               PLAY_STEP_FAILED;
    if (!u || !GetPlayerUnit())
        return PLAY_STEP_AGAIN;
    Clicking& c = sTouching;
    switch (c.phase)
    {
    case 0:
        // A click, then time for the walk up to the unit before the next.
        if (step->value[3] && step->frame < static_cast<std::uint64_t>(step->value[3]))
            return PLAY_STEP_AGAIN;
        if (!sAimAt(u, &c.x, &c.y))
            return PLAY_STEP_AGAIN;
        sMoveMouse(c.x, c.y);
        c.phase = 1;
        return PLAY_STEP_AGAIN;
    case 1:
    case 2:
        ++c.phase;
        return PLAY_STEP_AGAIN;
    case 3:
        if (SelectGetHoverUnit() != u)
            return c.phase = 0, PLAY_STEP_AGAIN;
        PlayPushButton(c.x, c.y, true, false);
        sTouchX = c.x, sTouchY = c.y;
        c.phase = 4;
        if (!(step->value[2] & kTouchTap))
            return PLAY_STEP_AGAIN;
        [[fallthrough]];
    default:
        PlayPushButton(c.x, c.y, false, false);
        c.phase = 0;
        // A tap is one quick click; the walk up to the unit it starts must end in the panel.
        step->value[3] = step->value[2] & kTouchTap ? step->value[1] : step->frame + kTouchEvery;
        return PLAY_STEP_AGAIN;
    }
}

// approach: clicks the ground on the way to the unit, as a player walks towards what he sees at
// the screen's edge or not yet, until it is drawn near the hero.
constexpr std::int32_t kNearX = 220, kNearY = 150, kStride = 160;
constexpr std::int64_t kApproachFrames = 500, kApproachEvery = 20;

int sStuck = 0;
std::int64_t sLastAt = -1;

bool sApproachParse(PlayStep* step, std::string* reason)
{
    if (!sTouchWordsParse(step, reason))
        return false;
    if (step->words.size() < 2 || step->value[1] == kTouchFrames)
        step->value[1] = std::max<std::int64_t>(step->value[1], kApproachFrames);
    return true;
}

PlayStepResult sApproachPump(PlayStep* step, std::string* reason)
{
    CUnit* u = sTouchTarget(step);
    CUnit* p = GetPlayerUnit();
    if (u && p)
    {
        SelectUpdateViewOffset();
        std::int32_t ux = 0, uy = 0, hx = 0, hy = 0;
        SelectUnitScreenPoint(u, &ux, &uy);
        SelectUnitScreenPoint(p, &hx, &hy);
        const std::int32_t dx = ux - hx, dy = uy - hy;
        if (std::abs(dx) <= kNearX && std::abs(dy) <= kNearY)
        {
            if (step->value[3])
                PlayPushButton(step->value[3] >> 16, step->value[3] & 0xFFFF, false, false);
            PlayPrint(
                ("approach " + std::to_string(u->id) + " at " + std::to_string(ux) + " " + std::to_string(uy))
                    .c_str());
            return PLAY_STEP_DONE;
        }
        if (step->frame % kApproachEvery == 0)
        {
            // A point of the ground towards it, a stride from the hero, clear of other units; a
            // hero that made no ground since the last click turns aside, further each time.
            const std::int64_t at = (std::int64_t{p->x & 0xFFFF} << 16) | (p->y & 0xFFFF);
            sStuck = step->frame > 0 && at == sLastAt ? sStuck + 1 : 0;
            sLastAt = at;
            const double aside = (sStuck % 2 ? 1.0 : -1.0) * 0.5 * ((sStuck + 1) / 2);
            const double len = std::max(1.0, std::sqrt(double(dx) * dx + double(dy) * dy));
            for (double turn : {aside, aside + 0.3, aside - 0.3, aside + 0.6, aside - 0.6})
            {
                const double c = std::cos(turn), sn = std::sin(turn);
                const double fx = (dx * c - dy * sn) / len, fy = (dx * sn + dy * c) / len;
                const std::int32_t x = hx + static_cast<std::int32_t>(fx * kStride);
                const std::int32_t y = hy - 20 + static_cast<std::int32_t>(fy * kStride * 0.75);
                if (x < 10 || x > 790 || y < 40 || y > 480 || SelectFindUnitAt(x, y))
                    continue;
                PlayPushButton(x, y, true, false);
                step->value[3] = (std::int64_t{x} << 16) | y;
                return PLAY_STEP_AGAIN;
            }
        }
        else if (step->value[3])
        {
            PlayPushButton(step->value[3] >> 16, step->value[3] & 0xFFFF, false, false);
            step->value[3] = 0;
        }
    }
    if (step->frame >= static_cast<std::uint64_t>(step->value[1]))
        return *reason = u ? "unit " + std::to_string(u->id) + " still far" : std::string("no such unit"),
               PLAY_STEP_FAILED;
    return PLAY_STEP_AGAIN;
}

// choose TEXT [FRAMES]
bool sChooseParse(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return *reason = "takes TEXT, then FRAMES", false;
    step->text = step->words[0];
    return sFrames(step, 1, kChooseFrames, reason);
}

// What a choice clicks: an entry of the open dialog as it was drawn, a row of the hire list,
// an active row of the waypoint panel; the text shown for it.
bool sChoiceAt(const std::string& want, std::int64_t* x, std::int64_t* y, std::string* shown)
{
    int cx = 0, cy = 0;
    if (ListBoxWrapper* list = NpcHireListBox())
        for (int i = 0; i < list->GetRowCount(); ++i)
            if (sUtf8(list->Implementation()->Line(i, 0)).find(want) != std::string::npos &&
                list->Implementation()->RowCentre(i, &cx, &cy))
                return *x = cx, *y = cy, *shown = sUtf8(list->Implementation()->Line(i, 0)), true;
    if (Dialog* d = DialogGetTop(); d && d->drawCount > 0)
        for (int i = 0; i < d->entryCount; ++i)
            if (d->entries[i].selectable && sUtf8(d->entries[i].text).find(want) != std::string::npos &&
                DialogEntryCentre(d, i, &cx, &cy))
                return *x = cx, *y = cy, *shown = sUtf8(d->entries[i].text), true;
    if (GetPanelStateFast(PANEL_WAYPOINTS))
    {
        const WaypointPanelEntry* e = nullptr;
        const int n = WaypointGetEntries(&e);
        for (int i = 0; i < n; ++i)
        {
            const std::string name = sUtf8(UiGetLevelName(static_cast<std::int32_t>(e[i].levelId)));
            if (e[i].active && name.find(want) != std::string::npos)
            {
                WaypointRowCentre(i, &cx, &cy);
                return *x = cx, *y = cy, *shown = name, true;
            }
        }
    }
    return false;
}

Clicking sChoosing;

PlayStepResult sChoosePump(PlayStep* step, std::string* reason)
{
    if (step->frame == 0)
        sChoosing = Clicking{};
    Clicking& c = sChoosing;
    std::string shown;
    switch (c.phase)
    {
    case 0:
        if (!sChoiceAt(step->text, &c.x, &c.y, &shown))
        {
            if (step->frame >= static_cast<std::uint64_t>(step->value[1]))
                return *reason = "nothing to choose holds \"" + step->text + "\"", PLAY_STEP_FAILED;
            return PLAY_STEP_AGAIN;
        }
        sMoveMouse(c.x, c.y);
        c.phase = 1;
        return PLAY_STEP_AGAIN;
    default:
        if (!sClickDue(c))
            return PLAY_STEP_AGAIN;
        sChoiceAt(step->text, &c.x, &c.y, &shown);
        PlayPushButton(c.x, c.y, false, false);
        PlayPrint(("choose " + (shown.empty() ? step->text : shown) + " at " + std::to_string(c.x) + " " +
                   std::to_string(c.y))
                      .c_str());
        return PLAY_STEP_NEXT_FRAME;
    }
}

// acttab N [FRAMES]: N the act's tab as drawn, from 1.
bool sActTabParse(PlayStep* step, std::string* reason)
{
    char* end = nullptr;
    const long n = step->words.empty() ? 0 : std::strtol(step->words[0].c_str(), &end, 10);
    if (step->words.empty() || *end || n < 1 || n > 5)
        return *reason = "takes N (1-5), then FRAMES", false;
    step->value[0] = n - 1;
    return sFrames(step, 1, kChooseFrames, reason);
}

Clicking sTabbing;

// Clicks the waypoint panel's act tab where it is drawn, once the panel is open and draws it.
PlayStepResult sActTabPump(PlayStep* step, std::string* reason)
{
    if (step->frame == 0)
        sTabbing = Clicking{};
    Clicking& c = sTabbing;
    const auto tab = static_cast<std::uint32_t>(step->value[0]);
    int x = 0, y = 0;
    switch (c.phase)
    {
    case 0:
        if (!GetPanelStateFast(PANEL_WAYPOINTS) || !WaypointTabCentre(tab, &x, &y))
        {
            if (step->frame >= static_cast<std::uint64_t>(step->value[1]))
                return *reason = "the waypoint panel draws no tab " + std::to_string(tab + 1), PLAY_STEP_FAILED;
            return PLAY_STEP_AGAIN;
        }
        c.x = x, c.y = y;
        sMoveMouse(c.x, c.y);
        c.phase = 1;
        return PLAY_STEP_AGAIN;
    default:
        if (!sClickDue(c))
            return PLAY_STEP_AGAIN;
        PlayPushButton(c.x, c.y, false, false);
        PlayPrint(("acttab " + std::to_string(tab + 1) + " at " + std::to_string(c.x) + " " + std::to_string(c.y) +
                   ": tab " + std::to_string(WaypointGetActTab() + 1))
                      .c_str());
        return PLAY_STEP_NEXT_FRAME;
    }
}

bool sNoWords(PlayStep* step, std::string* reason)
{
    if (!step->words.empty())
        return *reason = "takes nothing", false;
    return true;
}

PlayStepResult sStorePump(PlayStep*, std::string*)
{
    PlayPrint(("store NPC " + std::to_string(NpcGetActiveId()) + " " + std::to_string(NpcGetActiveClass()) +
               " mode " + std::to_string(StoreGetMode()) + " stage " + std::to_string(NpcGetStage()) + " tab " +
               std::to_string(StoreGetTab()))
                  .c_str());
    int count = 0;
    const StoreButton* b = StoreGetButtons(&count);
    for (int i = 0; i < count; ++i)
    {
        int x = 0, y = 0;
        StoreButtonCentre(i, &x, &y);
        PlayPrint(("button " + std::to_string(i) + (b[i].enabled ? " enabled" : " disabled") +
                   (b[i].pressed ? " pressed " : " released ") + std::to_string(b[i].stringId) + " " +
                   std::to_string(x) + " " + std::to_string(y))
                      .c_str());
    }
    return PLAY_STEP_DONE;
}

PlayStepResult sWaypointsPump(PlayStep*, std::string*)
{
    const WaypointPanelEntry* e = nullptr;
    const int n = GetPanelStateFast(PANEL_WAYPOINTS) ? WaypointGetEntries(&e) : 0;
    for (int i = 0; i < n; ++i)
    {
        int x = 0, y = 0;
        WaypointRowCentre(i, &x, &y);
        const bool here = static_cast<std::int32_t>(e[i].levelId) == WaypointCurrentLevel();
        PlayPrint(("waypoint " + std::to_string(i) + " " + std::to_string(e[i].levelId) + " " +
                   (here          ? "here"
                    : e[i].active ? "active"
                                  : "inactive") +
                   " " + std::to_string(x) + " " + std::to_string(y) + " " +
                   sUtf8(UiGetLevelName(static_cast<std::int32_t>(e[i].levelId))))
                      .c_str());
    }
    PlayPrint(("waypoints tab " + std::to_string(WaypointGetActTab())).c_str());
    return PLAY_STEP_DONE;
}

// goods: the open store's items on its current tab, where a click on each lands.
PlayStepResult sGoodsPump(PlayStep*, std::string*)
{
    CUnit* npc = GetPanelStateFast(PANEL_STORE) ? NpcGetActiveUnit() : nullptr;
    static CItemView items[256];
    const int n = npc ? std::min(CItemsListHolder(npc, items, 256), 256) : 0;
    int shown = 0;
    for (int i = 0; i < n; ++i)
    {
        int x = 0, y = 0;
        if (static_cast<int>(items[i].page) != StoreGetTab() || !StoreGridItemCentre(npc, items[i].id, &x, &y))
            continue;
        PlayPrint(("good " + std::to_string(items[i].id) + " " + items[i].code + " " + std::to_string(x) + " " +
                   std::to_string(y))
                      .c_str());
        ++shown;
    }
    PlayPrint(("goods " + std::to_string(shown)).c_str());
    return PLAY_STEP_DONE;
}

// party: the party screen's rows as the player sees them, the party button's centre each.
PlayStepResult sPartyPump(PlayStep*, std::string*)
{
    const std::vector<PartyRow>& rows = PartyGetRows();
    const std::size_t n = GetPanelStateFast(PANEL_PARTY) ? rows.size() : 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const PartyRow& r = rows[i];
        const std::uint32_t me = GetPlayerUnit() ? GetPlayerUnit()->id : ROSTER_NO_ID;
        PlayPrint(("party " + std::string(r.name) + " " + std::to_string(r.classId) + " " +
                   std::to_string(r.level) + " state " + std::to_string(r.buttons[0].partyState) + " hostile " +
                   std::to_string(TestPlayerRelation(me, r.unitId, 8) ? 1 : 0) + " squelch " +
                   std::to_string(TestPlayerRelation(me, r.unitId, 4) ? 1 : 0) + " " +
                   std::to_string(UiGetOffsetX() + r.buttons[0].x + 26) + " " +
                   std::to_string(r.buttons[0].y - 10 - UiGetOffsetY()))
                      .c_str());
    }
    PlayPrint(("party " + std::to_string(n)).c_str());
    return PLAY_STEP_DONE;
}

// good CODE|first [left|right]: clicks a good of the open store's tab where it is drawn, as a
// player would (a right click buys at once).
bool sGoodParse(PlayStep* step, std::string* reason)
{
    const std::size_t n = step->words.size();
    if (n < 1 || n > 2 || (n == 2 && step->words[1] != "left" && step->words[1] != "right"))
        return *reason = "takes CODE|first [left|right]", false;
    step->value[0] = n == 2 && step->words[1] == "right";
    return true;
}

PlayStepResult sGoodPump(PlayStep* step, std::string* reason)
{
    const bool right = step->value[0] != 0;
    if (step->frame > 0)
    {
        PlayPushButton(step->value[1], step->value[2], false, right);
        return PLAY_STEP_NEXT_FRAME;
    }
    CUnit* npc = GetPanelStateFast(PANEL_STORE) ? NpcGetActiveUnit() : nullptr;
    static CItemView items[256];
    const int n = npc ? std::min(CItemsListHolder(npc, items, 256), 256) : 0;
    for (int i = 0; i < n; ++i)
    {
        int x = 0, y = 0;
        if (static_cast<int>(items[i].page) != StoreGetTab() || !StoreGridItemCentre(npc, items[i].id, &x, &y) ||
            (step->words[0] != "first" && step->words[0] != items[i].code))
            continue;
        PlayPrint(("good clicked " + std::to_string(items[i].id) + " " + items[i].code).c_str());
        step->value[1] = x, step->value[2] = y;
        PlayPushButton(x, y, true, right);
        return PLAY_STEP_AGAIN;
    }
    return *reason = "no good " + step->words[0] + " in the open store", PLAY_STEP_FAILED;
}

// itemuse: the item-use panel's state, mode and the item in its socket.
PlayStepResult sItemUsePump(PlayStep*, std::string*)
{
    PlayPrint(("itemuse state " + std::to_string(ItemUseGetState()) + " mode " + std::to_string(ItemUseGetMode()) +
               " placed " + std::to_string(ItemUseGetPlacedId()))
                  .c_str());
    return PLAY_STEP_DONE;
}

// hires [FRAMES]: the hire offers the server sent for the NPC talked to (the hireling's name id
// and seed), once there are some; with the hire list open, once it shows its rows, each with its
// row's first line. Then the count.
bool sHiresParse(PlayStep* step, std::string* reason)
{
    if (step->words.size() > 1)
        return *reason = "takes FRAMES at most", false;
    return sFrames(step, 0, kChooseFrames, reason);
}

PlayStepResult sHiresPump(PlayStep* step, std::string* reason)
{
    ListBoxWrapper* box = NpcHireListBox();
    const NpcHireEntry* list = NpcGetHireList();
    if (box ? box->GetRowCount() == 0 : !list[0].inUse)
    {
        if (step->frame >= static_cast<std::uint64_t>(step->value[1]))
            return *reason = box ? "the hire list shows no row" : "no hire offer came", PLAY_STEP_FAILED;
        return PLAY_STEP_AGAIN;
    }
    int n = 0;
    for (; n < NPC_HIRE_ENTRIES && list[n].inUse && (!box || n < box->GetRowCount()); ++n)
        PlayPrint(("hire " + std::to_string(n) + " name " + std::to_string(list[n].nameId) + " seed " +
                   std::to_string(list[n].seed) + (box ? " " + sUtf8(box->Implementation()->Line(n, 0)) : ""))
                      .c_str());
    PlayPrint(("hires " + std::to_string(n)).c_str());
    return PLAY_STEP_DONE;
}

// gold: the gold the client's copy of the player carries, as the server's stat messages left it.
PlayStepResult sGoldPump(PlayStep*, std::string*)
{
    const CUnit* p = GetPlayerUnit();
    PlayPrint(p ? ("gold " + std::to_string(CStatsGetUnitStat(p, kStatGold))).c_str() : "gold none");
    return PLAY_STEP_DONE;
}

const PlayVerb kTouch{"touch", "touch ID|object CLASS|monster CLASS|player NAME [FRAMES] [tap]", sTouchParse,
                      sTouchPump};
const PlayVerb kApproach{"approach", "approach ID|object CLASS|monster CLASS|player NAME [FRAMES]", sApproachParse,
                         sApproachPump};
const PlayVerb kChoose{"choose", "choose TEXT [FRAMES]", sChooseParse, sChoosePump};
const PlayVerb kActTab{"acttab", "acttab N [FRAMES]", sActTabParse, sActTabPump};
const PlayVerb kStore{"store", "store", sNoWords, sStorePump};
const PlayVerb kWaypoints{"waypoints", "waypoints", sNoWords, sWaypointsPump};
const PlayVerb kGoods{"goods", "goods", sNoWords, sGoodsPump};
const PlayVerb kParty{"party", "party", sNoWords, sPartyPump};
const PlayVerb kItemUse{"itemuse", "itemuse", sNoWords, sItemUsePump};
const PlayVerb kGold{"gold", "gold", sNoWords, sGoldPump};
const PlayVerb kHires{"hires", "hires [FRAMES]", sHiresParse, sHiresPump};
const PlayVerb kGood{"good", "good CODE|first [left|right]", sGoodParse, sGoodPump};
} // namespace

void AppRegisterTownPlayVerbs()
{
    for (const PlayVerb* verb : {&kTouch, &kApproach, &kChoose, &kActTab, &kStore, &kWaypoints, &kGoods, &kParty,
                                 &kItemUse, &kGood, &kGold, &kHires})
        PlayRegisterVerb(verb);
}
