// Refused clicks send nothing; only the skill refusals speak.
#include "client/game/player_actions.h"

#include <algorithm>
#include <cstdlib>

#include "client/core/senders.h"
#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/act/roster.h"
#include "client/game/select.h"
#include "client/units/client_items.h"
#include "client/units/client_effects.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/select_rules.h"
#include "client/units/unit_data.h"
#include "client/game/unit_request.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/stats/stat_ids.h"
#include "platform/clock.h"
#include "proto/client_commands.h"
#include "proto/command_fields.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
// What clicks leave behind for later calls. PlayerHandleWorldClick sets the latch,
// PlayerFilterClick keeps the held press, PlayerAdjustMoveTarget the time of the last move, and
// the interactions the warp delay and the repeat stop.
struct ActionState
{
    // Set by the first click handled; until PlayerClearClickLatch, later clicks with a non-zero
    // screen position are turned away.
    bool latch = false;
    // 0 with no press held, 1 after a press on the ground, 2 after one on a unit. Repeats need it
    // non-zero.
    int heldPress = 0;
    std::uint32_t lastMoveFrame = 0;
    // Tells a real lastMoveFrame from the initial 0, so the first repeated move is not held back.
    bool moved = false;
    // Counts in the caller's frame ticks, whereas targetTick is in GetTickCount milliseconds; the
    // two must not be compared.
    std::uint32_t frameTick = 0;
    std::uint32_t targetTick = 0;
    bool suppressRepeat = false;
} sAct;

constexpr std::uint32_t kWarpRepeatMs = 500;
constexpr std::uint32_t kRepeatFrames = 7;

// Mode 3 is the run: releases and queued approaches pick the running commands from it.
bool sWalking(std::int32_t mode) { return mode == 2 || mode == 3 || mode == 6; }

// Distance without a square root: the longer axis plus half the shorter, halves rounded down. An
// offset of (3, 4) gives 4 + 1 = 5; (6, 8) gives 8 + 3 = 11.
std::int32_t sOctagonal(std::int32_t dx, std::int32_t dy)
{
    dx = std::abs(dx), dy = std::abs(dy);
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

// No skill, or a skill without a table row, counts as kind 1, so PlayerAct gives it none of the
// treatment of the right button's other skills.
int sRangeKind(const CSkill* s)
{
    const SkillsRecord* row = s ? DataTblsGetSkillsRecord(s->id) : nullptr;
    return row ? row->nRange : 1;
}

bool sSkillFlag(const CSkill* s, SkillsFlag flag)
{
    const SkillsRecord* row = s ? DataTblsGetSkillsRecord(s->id) : nullptr;
    return row && DataTblsSkillHasFlag(row, flag);
}

bool sSrvDo19(const CSkill* s)
{
    const SkillsRecord* row = s ? DataTblsGetSkillsRecord(s->id) : nullptr;
    return row && row->wSrvdofunc == 19;
}

std::int32_t sDistance(const CUnit* a, const CUnit* b) { return sOctagonal(b->x - a->x, b->y - a->y); }
// The larger of the two axes' distances, as a townsman's reach counts.
std::int32_t sReach(const CUnit* a, const CUnit* b)
{
    return std::max(std::abs(b->x - a->x), std::abs(b->y - a->y));
}
bool sInMelee(const CUnit* a, const CUnit* b) { return std::abs(b->x - a->x) <= 1 && std::abs(b->y - a->y) <= 1; }
bool sInTown(const CUnit* u) { return u->room && DungeonIsTownRoom(u->room); }

// A class past the end of the table has no flags, so such a monster is neither stopped nor talked
// to.
std::uint32_t sMonsterFlags(const CUnit* u)
{
    const std::int32_t cls = static_cast<std::int32_t>(u->classId);
    const MonStatsRecord* row = cls < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(cls) : nullptr;
    return row ? row->dwFlags : 0;
}
bool sInteracts(const CUnit* u) { return sMonsterFlags(u) & MONSTATS_FLAG_INTERACT; }

// A townsman on his rounds stops where he stands, so that the player can walk up to him.
void sStopTownsman(CUnit* npc)
{
    // Both flags are needed; a monster with just one of them keeps walking.
    constexpr std::uint32_t kBoth = MONSTATS_FLAG_NPC | MONSTATS_FLAG_INTERACT;
    if ((sMonsterFlags(npc) & kBoth) != kBoth)
        return;
    if (CPlayerPath* path = CUnitGetPath(npc))
        path->active = false;
    // The position sent is the one the client has for him now, so the path is halted first.
    MsgSendFields(ProtoCmdUnitMove{npc->type, npc->id, static_cast<std::uint32_t>(npc->x),
                                   static_cast<std::uint32_t>(npc->y)},
                  CCMD_UNIT_MOVE_REQUEST);
    if (CMonsterData* data = CMonsterGetData(npc))
        data->flags |= 1;
    SetUnitMode(npc, 1);
}

// Queued behind the walk just requested; it runs once the player has stopped moving.
void sPend(CUnit* player, std::uint32_t command, std::uint32_t type, std::uint32_t id)
{
    // Overwrites what was queued before: a player holds one pending action at a time.
    player->player->action = CPendingAction{1, command, type, id};
}

// Left commands run from 5 to 10, and the right button's are the same plus 7. Standing still
// matters only on a unit: a held right button on a unit gives 16, or 17 when standing still, but
// on the ground 15 either way.
std::uint32_t sSkillCommandOf(const ActionRecord& r, bool onUnit)
{
    const bool left = r.flags & ACTION_LEFT;
    const bool repeat = r.flags & ACTION_REPEAT;
    const bool still = r.flags & ACTION_STAND_STILL;
    if (!onUnit)
        return left ? (repeat ? 8 : 5) : (repeat ? 15 : 12);
    if (left)
        return still ? (repeat ? 10 : 7) : (repeat ? 9 : 6);
    return still ? (repeat ? 17 : 14) : (repeat ? 16 : 13);
}
} // namespace

void PlayerActionsSetFrameTick(std::uint32_t tick) { sAct.frameTick = tick; }
void SetTargetCommandTick(std::uint32_t tick) { sAct.targetTick = tick; }
std::uint32_t GetTargetCommandTick() { return sAct.targetTick; }
void PlayerActionsReset() { sAct = ActionState{}; }
bool PlayerActionsSuppressRepeat() { return sAct.suppressRepeat; }
void PlayerActionsClearSuppressRepeat() { sAct.suppressRepeat = false; }
// Has to be called between clicks, or PlayerHandleWorldClick goes on refusing them.
void PlayerClearClickLatch() { sAct.latch = false; }

// Decides whether a click may act and keeps heldPress up to date, so presses and releases must
// pass through here even where the caller ignores the answer. It reads r.target and the flags,
// which must be set beforehand.
bool PlayerFilterClick(ActionRecord& r)
{
    if (r.flags & ACTION_RELEASE)
    {
        sAct.heldPress = 0;
        return false;
    }
    if (r.flags & ACTION_PRESS)
    {
        sAct.heldPress = r.target ? 2 : 1;
        return true;
    }
    if (r.flags & ACTION_REPEAT)
    {
        // A repeat without a press before it, or after the release, does nothing.
        if (sAct.heldPress == 0)
            return false;
        if (!r.target)
            return true;
        const std::uint32_t t = r.target->type;
        // Holding the button on these acts again only once the player has stopped, so the walk
        // towards them is not restarted on each repeat. Objects and items never repeat.
        if (t == CUNIT_PLAYER || t == CUNIT_MONSTER || t == CUNIT_WARP)
            return !sWalking(r.player->mode);
        return false;
    }
    return true;
}

// Rewrites r.x and r.y into the point to walk to and says whether to send the move. Points more
// than 255 away on either axis, or the player's own position, are refused with r unchanged.
bool PlayerAdjustMoveTarget(CUnit* player, ActionRecord& r)
{
    std::int32_t dx = r.x - player->x, dy = r.y - player->y;
    if (std::abs(dx) > 255 || std::abs(dy) > 255)
        return false;
    if (std::abs(dx) < 1 && std::abs(dy) < 1)
        return false;
    const bool run = r.flags & ACTION_RUN;
    // The shortest step worth asking for: a press walks at least 3, a held walk 4, a run 5. A
    // release takes the exact point, so nothing is stretched.
    int m = 3;
    if (r.flags & ACTION_PRESS)
        m = run ? 5 : 3;
    else if (r.flags & ACTION_REPEAT)
        m = run ? 5 : 4;
    else if (r.flags & ACTION_RELEASE)
        m = 0;
    const std::int32_t d = std::max(1, sOctagonal(dx, dy));
    if (d < m)
    {
        // Stretches the offset along its own direction. A running press at (2, 1) has d = 2 and m
        // = 5, so the factor 2.5 gives (5, 2) once the fractions are cut off.
        const float f = static_cast<float>(m) / static_cast<float>(d);
        dx = static_cast<std::int32_t>(static_cast<float>(dx) * f);
        dy = static_cast<std::int32_t>(static_cast<float>(dy) * f);
    }
    r.x = player->x + dx;
    r.y = player->y + dy;
    // While the player is walking, a held button sends a new target at most once in 7 frames:
    // after a move at frame 100, the next goes out at 107. A press or release is not held back.
    if ((r.flags & ACTION_REPEAT) && sWalking(player->mode) && sAct.moved &&
        sAct.frameTick - sAct.lastMoveFrame < kRepeatFrames)
        return false;
    sAct.lastMoveFrame = sAct.frameTick;
    sAct.moved = true;
    return true;
}

// Returns 0 when nothing was sent: no player, a coordinate not above zero, the spot the player
// stands on, or, with an act loaded, a point that lies in no room.
int PlayerMoveTo(std::uint32_t command, CUnit* player, std::int32_t x, std::int32_t y)
{
    if (!player || x <= 0 || y <= 0 || (x == player->x && y == player->y))
        return 0;
    if (ClientGetAct() && !CUnitFindRoomForUnit(x, y))
        return 0;
    return RequestUnitMode(command, player, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
}

void PlayerRequestSkill(ActionRecord& r, bool onUnit)
{
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    (void)w;
    if (!onUnit)
    {
        RequestUnitMode(sSkillCommandOf(r, false), r.player, static_cast<std::uint32_t>(r.x),
                        static_cast<std::uint32_t>(r.y));
        return;
    }
    // Without a target the request still goes out, with type 6 and an id of all ones.
    RequestUnitMode(sSkillCommandOf(r, true), r.player, r.target ? r.target->type : 6,
                    r.target ? r.target->id : 0xFFFFFFFFu);
}

// Uses r.skill on a unit, or walks up first and queues the skill. PlayerAct must have set
// r.unitCommand, since the walk is requested with it.
void PlayerAttackUnit(ActionRecord& r, std::uint32_t type, std::uint32_t id)
{
    std::int32_t skill = r.skill ? r.skill->id : -1;
    if (!PlayerCanUseSkill(r.player, &skill, nullptr))
        return;
    // PlayerCanUseSkill takes the id by pointer and may put another in its place; the range checks
    // and the request below must then work with that skill.
    if (skill >= 0 && (!r.skill || skill != r.skill->id))
        r.skill = CSkillsGetSkill(r.player, skill);
    CUnit* target = FindUnit(id, type);
    if (!target)
        return;
    r.target = target;
    if (sInMelee(r.player, target))
        return PlayerRequestSkill(r, true);
    const int range = sRangeKind(r.skill);
    // The queue holds the press form of the command even when a held button led here: 6 for left,
    // 13 for right.
    const std::uint32_t queued = (r.flags & ACTION_LEFT) ? 6 : 13;
    if (!sSrvDo19(r.skill))
    {
        // Out of melee reach, kinds 1 and 4 have to walk up first, or strike at the point when
        // standing still. Other kinds are sent at the unit from where the player stands.
        if (range == 1 || range == 4)
        {
            if (r.flags & ACTION_STAND_STILL)
                return PlayerRequestSkill(r, false);
            if (RequestUnitMode(r.unitCommand, r.player, type, id))
                sPend(r.player, queued, type, id);
            return;
        }
        return PlayerRequestSkill(r, true);
    }
    PlayerRequestSkill(r, true);
}

// Interacts at once when the unit is near enough and otherwise walks up with the interaction
// queued. The distance allowed depends on the unit's type.
void PlayerInteractUnit(ActionRecord& r, std::uint32_t type, std::uint32_t id)
{
    CUnit* target = FindUnit(id, type);
    if (!target)
        return;
    const bool repeat = r.flags & ACTION_REPEAT;
    const std::int32_t d = sDistance(r.player, target);
    auto direct = [&] { RequestUnitMode(REQUEST_INTERACT, r.player, type, id); };
    auto approach = [&]
    {
        // Nothing is queued if the walk was refused, or the interaction would run without the
        // player having moved.
        if (RequestUnitMode(r.unitCommand, r.player, type, id))
            sPend(r.player, REQUEST_INTERACT, type, id);
    };
    switch (type)
    {
    case CUNIT_PLAYER:
        d <= 5 ? direct() : approach();
        break;
    case CUNIT_MONSTER:
    {
        const std::int32_t reach = sInteracts(target) ? 2 : 5;
        sStopTownsman(target);
        // Counts the longer axis alone, unlike the other cases: a townsman at (2, 2) is within his
        // reach of 2, though sDistance would give 3.
        sReach(r.player, target) > reach ? approach() : direct();
        break;
    }
    case CUNIT_OBJECT:
    case CUNIT_ITEM:
        if (repeat)
            return;
        if (d > 4)
        {
            if (!PlayerIsInteractionQueued(type, id))
                approach();
        }
        else
            direct();
        // Set for the walk as well as for the direct interaction; it stays set until
        // PlayerActionsClearSuppressRepeat or a reset.
        sAct.suppressRepeat = true;
        break;
    case CUNIT_WARP:
        // A warp takes one request per 500 ms: used at tick 1000, it is ignored until 1500.
        // PlayerRunPendingAction starts the same delay when a queued warp comes up.
        if (GetTickCount() < sAct.targetTick)
            return;
        d <= 5 ? direct() : approach();
        sAct.targetTick = GetTickCount() + kWarpRepeatMs;
        break;
    default:
        direct();
        break;
    }
}

bool PlayerIsInteractionQueued(std::uint32_t type, std::uint32_t id)
{
    const CUnit* p = GetPlayerUnit();
    return p && p->player && p->player->action.command == REQUEST_INTERACT &&
           p->player->action.targetType == type && p->player->action.targetId == id;
}

// Turns a filtered click into one request: a skill on a unit or a point, an attack, an interaction
// or a move. The target is narrowed step by step, and once it is null the click counts as one on
// the ground. r.player must have its player data.
void PlayerAct(ActionRecord& r)
{
    CUnit* player = r.player;
    const bool right = r.flags & ACTION_RIGHT;
    const int range = sRangeKind(r.skill);
    // These refusals concern only right skills of a kind other than 1; a kind 1 skill on the right
    // button can still end in a plain walk below.
    if (r.skill && right && range != 1)
    {
        if (!sSkillFlag(r.skill, SKILLS_FLAG_IN_TOWN) && sInTown(player))
            return PlayUnitVoiceEvent(player, 24);
        if (sSkillFlag(r.skill, SKILLS_FLAG_PASSIVE))
            return;
    }
    const bool run = r.flags & ACTION_RUN;
    // Point and unit commands come in pairs: 1 and 2 to walk, 3 and 4 to run.
    r.pointCommand = run ? 3 : 1;
    r.unitCommand = run ? 4 : 2;
    CPendingAction& pending = player->player->action;
    if (!(pending.command == REQUEST_INTERACT && !FindUnit(pending.targetId, pending.targetType)))
        pending = CPendingAction{};
    if (!r.skill)
        return;
    const bool still = r.flags & ACTION_STAND_STILL;
    // The point goes in by address, so from here on r.x and r.y are whatever the resolving left
    // there.
    r.target = SelectResolveSkillTarget(r.skill, r.target, &r.x, &r.y, r.flags, still || (right && !r.target));
    // Acting in the world ends an item being applied without a target.
    CItemsCancelItemCursor();
    bool itemTargetable = false;
    CUnit* t = r.target;
    if (t && right && range != 1)
    {
        if (t->type == CUNIT_OBJECT || t->type == CUNIT_ITEM)
        {
            if (sSkillFlag(r.skill, SKILLS_FLAG_TARGET_ITEM))
                itemTargetable = true;
            else
                t = nullptr; // the point instead of the object
        }
        else if (t->type == CUNIT_WARP)
            t = nullptr;
    }
    // A dead monster is a target only for skills made for corpses; for others the click goes to
    // the ground beneath it.
    if (t && t->type == CUNIT_MONSTER && IsUnitInactive(t) && !sSkillFlag(r.skill, SKILLS_FLAG_TARGET_CORPSE))
        t = nullptr;
    // PlayerRequestSkill reads r.target, not t, so the narrowed choice has to be written back.
    r.target = t;
    if (t)
    {
        (void)itemTargetable;
        // Skills for items go straight to the unit, with no walk and no attack check, whatever its
        // type.
        if (sSkillFlag(r.skill, SKILLS_FLAG_TARGET_ITEM))
        {
            std::int32_t s = r.skill->id;
            if (PlayerCanUseSkill(player, &s, nullptr))
                PlayerRequestSkill(r, true);
            return;
        }
        const bool mayAct = sSkillFlag(r.skill, SKILLS_FLAG_TARGET_PET) ||
                            sSkillFlag(r.skill, SKILLS_FLAG_TARGET_ALLY) || CanUnitAttackUnit(player, t);
        if ((t->flags1 & 0x4) && mayAct && t->type != CUNIT_OBJECT)
        {
            const bool town = sInTown(t);
            // Two players who are both in town meet instead of fighting: up to a distance of 3 the
            // interaction goes out at once, beyond it the player walks up first.
            if (t->type == CUNIT_PLAYER && town && sInTown(player))
            {
                if (sDistance(player, t) <= 3)
                    RequestUnitMode(REQUEST_INTERACT, player, 0, t->id);
                else if (RequestUnitMode(r.unitCommand, player, 0, t->id))
                    sPend(player, REQUEST_INTERACT, 0, t->id);
                return;
            }
            // A monster in town is attacked only with a skill allowed there; otherwise the click
            // goes on to the interaction below.
            if (!town || t->type == CUNIT_PLAYER || sSkillFlag(r.skill, SKILLS_FLAG_IN_TOWN))
                return PlayerAttackUnit(r, t->type, t->id);
        }
        // Standing still never turns into a walk: the skill goes to the point, or nothing happens
        // if it is refused.
        if (still)
        {
            std::int32_t s = r.skill->id;
            if (PlayerCanUseSkill(player, &s, nullptr))
                PlayerRequestSkill(r, false);
            return;
        }
        if (t->type != CUNIT_MONSTER)
            return PlayerInteractUnit(r, t->type, t->id);
        // Walking up to a monster or talking to it needs a fresh press; holding the button does
        // not ask again.
        if (!(r.flags & ACTION_PRESS))
            return;
        if (sInteracts(t))
            return PlayerInteractUnit(r, t->type, t->id);
        RequestUnitMode(r.unitCommand, player, 1, t->id);
        return;
    }
    if (still || (right && range != 1))
    {
        std::int32_t s = r.skill->id;
        int code = 0;
        if (!PlayerCanUseSkill(player, &s, &code))
            return;
        // If PlayerCanUseSkill put another skill in place of the chosen one, the click becomes a
        // move, unless the player is standing still.
        if (s == r.skill->id || still)
        {
            PlayerRequestSkill(r, false);
            SelectClearHoverUnit();
            return;
        }
    }
    // The hovered unit is let go only when the move was really requested.
    if (PlayerAdjustMoveTarget(player, r) && PlayerMoveTo(r.pointCommand, player, r.x, r.y))
        SelectClearHoverUnit();
}

// Kinds 0, 1 and 2 are the left button's press, repeat and release; 3, 4 and 5 the right button's.
// It takes screen coordinates, builds the action record, filters it and hands it to PlayerAct.
// Other kinds return 1 untouched.
int PlayerHandleWorldClick(int kind, std::int32_t sx, std::int32_t sy, std::uint32_t input)
{
    if (kind < 0 || kind > 5)
        return 1;
    // A click at exactly (0, 0) passes even while the latch is set.
    if (sAct.latch && (sx || sy))
    {
        // A release in its press's frame acts no more, but lets go of what the press held.
        if (kind == 2 || kind == 5)
        {
            SelectClearHoverUnit();
            sAct.heldPress = 0;
        }
        return 0;
    }
    sAct.latch = true;
    CUnit* player = GetPlayerUnit();
    if (!player || !player->player)
        return 0;
    ActionRecord r;
    std::int32_t x = sx, y = sy;
    SelectUpdateViewOffset();
    SelectScreenToSubtile(&x, &y);
    r.player = player;
    r.target = SelectGetHoverUnit();
    r.x = x, r.y = y;
    // Objects and items are aimed at by their own position, not by the spot on their picture that
    // was clicked.
    if (r.target && (r.target->type == CUNIT_OBJECT || r.target->type == CUNIT_ITEM))
        r.x = r.target->x, r.y = r.target->y;
    // With no stamina left the run flag stays off, so the walking commands are sent instead.
    if ((input & CLICK_INPUT_RUN) && CStatsGetUnitStat(player, kStatStamina) > 0)
        r.flags |= ACTION_RUN;
    if (input & CLICK_INPUT_STAND_STILL)
        r.flags |= ACTION_STAND_STILL;
    const bool canAct = CUnitCanAct(player);
    auto rightEnd = [&]
    {
        // PlayerAct runs either way; the branches differ only in ACTION_ACT, which it passes on to
        // SelectResolveSkillTarget with the other flags.
        if (sRangeKind(r.skill) != 1 || (r.flags & ACTION_RUN))
            PlayerAct(r);
        else
        {
            r.flags |= ACTION_ACT;
            PlayerAct(r);
        }
        return 1;
    };
    switch (kind)
    {
    case 0:
        // The unit under the press is stored as the hovered one, and the release clears it.
        SelectSetHoverUnit(r.target);
        r.flags |= ACTION_LEFT | ACTION_PRESS;
        PlayerFilterClick(r);
        r.skill = CSkillsGetLeftSkill(player);
        if (!canAct)
        {
            CItemsCancelItemCursor();
            // A held item stops the player acting: the click on the world lets it fall there.
            const Inventory* inv = CItemsInventory(player, false);
            if (const CUnit* held = inv ? CItemUnitOf(InventoryGetCursorItem(inv)) : nullptr)
            {
                MsgSendFields(ProtoCmdId{held->id}, CCMD_DROP_CURSOR_ITEM);
                return 0;
            }
            return 1;
        }
        r.flags |= ACTION_ACT;
        PlayerAct(r);
        return 1;
    case 1:
        r.flags |= ACTION_LEFT | ACTION_REPEAT;
        if (!PlayerFilterClick(r))
            return 1;
        r.skill = CSkillsGetLeftSkill(player);
        if (!canAct)
            return 1;
        if (r.target)
        {
            const CPlayerPath& path = player->player->path;
            // The player is already on the way to this very unit, so the act goes without
            // ACTION_ACT.
            if (path.toUnit && path.targetUnitId == r.target->id && path.targetUnitType == r.target->type)
                PlayerAct(r);
            else
            {
                r.flags |= ACTION_ACT;
                PlayerAct(r);
            }
        }
        else if (!(r.flags & ACTION_STAND_STILL))
        {
            // PlayerAct clears queued actions, so a button held on the ground waits while one is
            // still pending.
            if (!player->player->action.command)
            {
                r.flags |= ACTION_ACT;
                PlayerAct(r);
            }
        }
        else
            PlayerAct(r);
        return 1;
    case 2:
    case 5:
        SelectClearHoverUnit();
        r.flags |= (kind == 2 ? ACTION_LEFT : ACTION_RIGHT) | ACTION_RELEASE;
        PlayerFilterClick(r);
        // Letting go of the left button in mid-walk sets the final target to the point of release,
        // at the present pace. A walk towards a unit is left alone, or its target would be lost.
        if (kind == 2 && sWalking(player->mode) && !player->player->path.toUnit)
        {
            const std::uint32_t command = player->mode == 3 ? 3 : 1;
            if (PlayerAdjustMoveTarget(player, r))
                PlayerMoveTo(command, player, r.x, r.y);
        }
        return 0;
    case 3:
        SelectSetHoverUnit(r.target);
        r.flags |= ACTION_RIGHT | ACTION_PRESS;
        PlayerFilterClick(r);
        r.skill = CSkillsGetRightSkill(player);
        if (!canAct)
            return 1;
        return rightEnd();
    default: // 4
        r.flags |= ACTION_RIGHT | ACTION_REPEAT;
        if (!PlayerFilterClick(r))
            return 1;
        r.skill = CSkillsGetRightSkill(player);
        if (!canAct)
            return 1;
        return rightEnd();
    }
}

// Asked when a queued walk has ended: true if the unit is still too far away for the command.
bool PlayerNeedsApproach(CUnit* player, CUnit* target, std::uint32_t command)
{
    if (command == 6 || command == 13)
    {
        // The skill is looked up afresh, so one changed during the walk is the one that counts.
        const CSkill* s = command == 6 ? CSkillsGetLeftSkill(player) : CSkillsGetRightSkill(player);
        if (sSrvDo19(s))
            return !sInMelee(player, target);
    }
    // The same limit of 4 that PlayerInteractUnit uses, so an object reached by its rule is not
    // walked to again.
    if (target->type == CUNIT_OBJECT)
        return sDistance(player, target) > 4;
    // A townsman is talked to from the reach the click asked for: a walk up to him ends there.
    if (command == REQUEST_INTERACT && target->type == CUNIT_MONSTER && sInteracts(target))
        return sReach(player, target) > 2;
    // Adjacent means at most 1 on each axis, diagonals included.
    return !sInMelee(player, target);
}

void PlayerApproachAndQueue(CUnit* player, std::uint32_t command, std::uint32_t type, std::uint32_t id)
{
    // There is no click here to read a run flag from, so the player's mode decides the pace.
    const bool run = player->mode == 3;
    if (RequestUnitMode(run ? 4 : 2, player, type, id))
        sPend(player, command, type, id);
}

// Carries out the action queued behind a walk once the path is no longer active; until then it
// changes nothing, so it can be called repeatedly.
void PlayerRunPendingAction(CUnit* player)
{
    if (!player || !player->player || player->player->action.pending != 1 || player->player->path.active)
        return;
    // Copied and cleared before anything else: the action runs once, and approachOrAct can queue a
    // new one without it being wiped afterwards.
    const CPendingAction a = player->player->action;
    player->player->action = CPendingAction{};
    if (a.command == REQUEST_INTERACT && a.targetType == CUNIT_WARP)
        sAct.targetTick = GetTickCount() + kWarpRepeatMs;
    CUnit* target = FindUnit(a.targetId, a.targetType);
    if (!target || a.command == 0)
        return;
    auto approachOrAct = [&]
    {
        // A unit that moved off during the walk is followed with the same command queued again;
        // each arrival checks the distance anew.
        if (PlayerNeedsApproach(player, target, a.command))
            PlayerApproachAndQueue(player, a.command, a.targetType, a.targetId);
        else
            RequestUnitMode(a.command, player, a.targetType, a.targetId);
    };
    switch (a.targetType)
    {
    case CUNIT_OBJECT:
        // Without this flag bit the target is given up and the hover cleared; monsters and players
        // that are not inactive meet the same test below.
        if (!(target->flags1 & 0x2))
            return SelectClearHoverUnit();
        return approachOrAct();
    case CUNIT_MONSTER:
        if (IsUnitInactive(target))
        {
            // The command tells which button queued it: 12 to 18 the right skill, 5 to 11 the
            // left. Any other command has no skill, so a monster that died during the walk is
            // dropped.
            const CSkill* s = a.command >= 12 && a.command <= 18  ? CSkillsGetRightSkill(player)
                              : a.command >= 5 && a.command <= 11 ? CSkillsGetLeftSkill(player)
                                                                  : nullptr;
            if (!s || !sSkillFlag(s, SKILLS_FLAG_TARGET_CORPSE))
                return SelectClearHoverUnit();
        }
        else if (!(target->flags1 & 0x2))
            return SelectClearHoverUnit();
        return approachOrAct();
    case CUNIT_PLAYER:
        // A corpse is taken on arrival by the player it is related to (its own, a party's).
        if (IsUnitInactive(target))
        {
            if (RosterTestRelation1Pair(player->id, target->id))
                RequestUnitMode(a.command, player, CUNIT_PLAYER, a.targetId);
            return;
        }
        if (!(target->flags1 & 0x2))
            return SelectClearHoverUnit();
        return approachOrAct();
    default:
        // Items, warps and other types are requested without another distance check, so the walk
        // is not repeated for them.
        if (target->flags1 & 0x2)
            RequestUnitMode(a.command, player, a.targetType, a.targetId);
        else
            SelectClearHoverUnit();
        return;
    }
}
