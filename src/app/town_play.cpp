// `mxtool play`'s verbs of the town's panels: touch a unit until the panel its interaction
// opens is open, choose an entry of the NPC's dialogs or the waypoint panel by its text, and
// print the store's and the waypoint panel's state.
#include "app/town_play.h"

#include "app/party_play.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "client/core/senders.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_request.h"
#include "client/units/unit_store.h"
#include "gameui/color_codes.h"
#include "gameui/dialog_box.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/npc/npc_store.h"
#include "gameui/npc/npc_talk.h"
#include "gameui/list_box.h"
#include "gameui/npc/store_grid.h"
#include "gameui/panel_manager.h"
#include "gameui/panels/item_use_panel.h"
#include "gameui/panels/party_screen.h"
#include "gameui/panels/waypoint_panel.h"
#include "gameui/ui_frame.h"
#include "client/game/roster.h"
#include "lang/unicode_text.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "proto/client_commands.h"
#include "shell/play/play.h"

namespace
{
constexpr std::int64_t kTouchFrames = 250, kChooseFrames = 100, kFramesMax = 1000000;
// A touched player opens the trade screen, waiting for the other's answer.
constexpr std::uint32_t kTouchPanels[] = {PANEL_NPC_MENU, PANEL_WAYPOINTS, PANEL_STORE,
                                          PANEL_ITEM_USE, PANEL_TRADE,     PANEL_STASH};
constexpr std::int64_t kTouchByName = -1;
constexpr std::uint32_t kRetryFrames = 10, kTalkNear = 5;
constexpr double kSideStep = 6.0;
constexpr std::uint32_t kRunToPoint = 3, kRunToUnit = 4;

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

// touch ID | object CLASS | monster CLASS | player NAME [FRAMES]: value[0] the id or class,
// value[2] the type (0 an id of any type, kTouchByName a player by name in the text).
bool sTouchParse(PlayStep* step, std::string* reason)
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

struct Nearest
{
    std::uint32_t cls = 0;
    const CUnit* player = nullptr;
    CUnit* best = nullptr;
};

CUnit* sTouchTarget(const PlayStep* step)
{
    const std::uint32_t n = static_cast<std::uint32_t>(step->value[0]);
    if (step->value[2] == kTouchByName)
        return AppPlayFindPlayer(step->text);
    if (step->value[2] == 0)
    {
        for (std::uint32_t type : {CUNIT_MONSTER, CUNIT_OBJECT, CUNIT_PLAYER})
            if (CUnit* u = FindUnit(n, type))
                return u;
        return nullptr;
    }
    Nearest near{n, GetPlayerUnit(), nullptr};
    CUnitForEachMain(
        static_cast<std::uint32_t>(step->value[2]),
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

PlayStepResult sTouchPump(PlayStep* step, std::string* reason)
{
    for (std::uint32_t panel : kTouchPanels)
        if (step->frame > 0 && GetPanelStateFast(panel))
        {
            CUnit* u = sTouchTarget(step);
            PlayPrint(("touch " + std::to_string(u ? u->id : 0) + " " + PanelName(panel)).c_str());
            return PLAY_STEP_DONE;
        }
    if (step->frame >= static_cast<std::uint64_t>(step->value[1]))
        return *reason = "no panel opened in " + std::to_string(step->value[1]) + " frames", PLAY_STEP_FAILED;
    CUnit* p = GetPlayerUnit();
    CUnit* u = sTouchTarget(step);
    if (!p || !u || step->frame % kRetryFrames != 0)
        return PLAY_STEP_AGAIN;
    // Walk up, then interact, through the requests a click makes: the hero's own copy moves
    // with the server's, as a host sends no moves of a player to its own client.
    const int dx = u->x - p->x, dy = u->y - p->y;
    if (std::max(std::abs(dx), std::abs(dy)) <= static_cast<int>(kTalkNear))
        return RequestUnitMode(REQUEST_INTERACT, p, u->type, u->id), PLAY_STEP_AGAIN;
    // From afar an interaction only stops a townsman on his rounds, so that the hero reaches him.
    if ((step->frame / kRetryFrames) % 2)
        return MsgSendFields(ProtoCmdUnit{u->type, u->id}, CCMD_INTERACT), PLAY_STEP_AGAIN;
    // A run from afar goes straight for the unit and stops at the first thing in its way (the
    // path search goes around obstacles only near the goal): a run that made no ground steps
    // aside, as a player would, to the other side once a step aside made none.
    // value[3]: the position at the last run (low 32 bits), the side, a step aside.
    constexpr std::int64_t kSide = std::int64_t{1} << 32, kAside = std::int64_t{1} << 33;
    const std::int64_t at = (static_cast<std::int64_t>(p->x & 0xFFFF) << 16) | (p->y & 0xFFFF);
    std::int64_t flags = step->value[3] & (kSide | kAside);
    if (step->frame > 0 && (step->value[3] & 0xFFFFFFFF) == at)
    {
        if (flags & kAside)
            flags ^= kSide;
        const double len = std::max(1.0, std::hypot(dx, dy)), side = flags & kSide ? 1.0 : -1.0;
        const long sx = p->x + std::lround((side * -dy * kSideStep + dx * 2.0) / len);
        const long sy = p->y + std::lround((side * dx * kSideStep + dy * 2.0) / len);
        RequestUnitMode(kRunToPoint, p, static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy));
        step->value[3] = flags | kAside | at;
        return PLAY_STEP_AGAIN;
    }
    step->value[3] = (flags & kSide) | at;
    RequestUnitMode(kRunToUnit, p, u->type, u->id);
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

PlayStepResult sChoosePump(PlayStep* step, std::string* reason)
{
    Dialog* d = DialogGetTop();
    for (int i = 0; d && i < d->entryCount; ++i)
        if (d->entries[i].selectable && d->entries[i].action &&
            sUtf8(d->entries[i].text).find(step->text) != std::string::npos)
        {
            PlayPrint(("choose " + sUtf8(d->entries[i].text)).c_str());
            d->entries[i].action();
            return PLAY_STEP_DONE;
        }
    if (ListBoxWrapper* list = NpcHireListBox())
        for (int i = 0; i < list->GetRowCount(); ++i)
            if (sUtf8(list->Implementation()->Line(i, 0)).find(step->text) != std::string::npos)
            {
                PlayPrint(("choose " + sUtf8(list->Implementation()->Line(i, 0))).c_str());
                NpcHireChoose(i);
                return PLAY_STEP_DONE;
            }
    if (GetPanelStateFast(PANEL_WAYPOINTS))
    {
        const WaypointPanelEntry* e = nullptr;
        const int n = WaypointGetEntries(&e);
        for (int i = 0; i < n; ++i)
            if (e[i].active && sUtf8(UiGetLevelName(static_cast<std::int32_t>(e[i].levelId))).find(step->text) !=
                                   std::string::npos)
            {
                int x = 0, y = 0;
                WaypointRowCentre(i, &x, &y);
                ZMsgParams p{};
                p.lParam = static_cast<LPARAM>((y << 16) | (x & 0xFFFF));
                PlayPrint(("choose " + sUtf8(UiGetLevelName(static_cast<std::int32_t>(e[i].levelId)))).c_str());
                WaypointOnMouseDown(&p);
                WaypointOnMouseUp(&p);
                return PLAY_STEP_DONE;
            }
    }
    if (step->frame >= static_cast<std::uint64_t>(step->value[1]))
        return *reason = "nothing to choose holds \"" + step->text + "\"", PLAY_STEP_FAILED;
    return PLAY_STEP_AGAIN;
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

const PlayVerb kTouch{"touch", "touch ID|object CLASS|monster CLASS|player NAME [FRAMES]", sTouchParse,
                      sTouchPump};
const PlayVerb kChoose{"choose", "choose TEXT [FRAMES]", sChooseParse, sChoosePump};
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
    for (const PlayVerb* verb :
         {&kTouch, &kChoose, &kStore, &kWaypoints, &kGoods, &kParty, &kItemUse, &kGood, &kGold, &kHires})
        PlayRegisterVerb(verb);
}
