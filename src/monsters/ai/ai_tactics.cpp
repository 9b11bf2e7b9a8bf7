/*
 * Turns AI decisions into mode changes, moves, skill use, idling and target searches for one
 * monster at a time. A starter prepares a MonsterModeChange, fills in a target or a point, and
 * hands it to sApply, which counts it when it succeeds. Walks and runs mostly funnel through
 * AiTaticsMove, which also handles what happens when the move cannot start. The monster's next AI
 * event is the shared state to watch: idling replaces it, some failed moves remove it, and many
 * failures leave it alone, so callers need to know which applies. Random choices draw from the
 * unit's own seed, so the order of draws affects later results.
 */
#include "monsters/ai/ai_tactics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_npc_quests.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "tables/chat_text.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
constexpr std::int32_t kStateWalkOnly = 60;
constexpr std::uint32_t kModeWalkBit = 1u << MONMODE_WALK;
constexpr std::uint32_t kUsedSkillFlag = 0x40;
constexpr std::uint32_t kTextChangedFlag = 0x100; // second flag byte 0x1
constexpr std::int32_t kPathApproach = 13;
constexpr std::uint32_t kCollisionWalkRandomly = 0x40;
constexpr std::int32_t kSpeedLimit = 126;

std::int32_t sSign(std::int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Passes the result through unchanged and counts the action only when it is non-zero, so a refused
// change never shows in the AI statistics.
std::int32_t sApply(SGAMEDATA* game, MonsterModeChange* change, int plain)
{
    const std::int32_t r = MonsterModeApplyChange(game, change, plain);
    if (r)
        AiCountAction();
    return r;
}

void sSetStop(Unit* unit, std::int32_t stop)
{
    if (DynamicPath* path = UnitsGetPath(unit))
        PathSetStopDistance(path, stop);
}

// A negative stop keeps the stop distance already on the path; zero or more overwrites it, but
// only once the change has been prepared. A null unit or a refused preparation returns 0 before
// the path is touched.
std::int32_t sStart(SGAMEDATA* game, Unit* unit, std::uint32_t mode, Unit* target, std::int32_t x, std::int32_t y,
                    std::int32_t stop)
{
    MonsterModeChange change{};
    if (!unit || !MonsterModePrepareChange(unit, mode, &change))
        return 0;
    if (stop >= 0)
        sSetStop(unit, stop);
    change.targetUnit = target;
    change.x = static_cast<std::uint32_t>(x);
    change.y = static_cast<std::uint32_t>(y);
    return sApply(game, &change, 1);
}

// Null when the unit has no monster data.
MoveRequestRecord* sRequest(Unit* unit)
{
    MonsterServerData* d = MonsterGetData(unit);
    return d ? d->moveRequest : nullptr;
}

// The goal lies n away on each axis where the two units differ, and on an axis where they match
// the coordinate stays put. With the unit at (10, 10), the other at (13, 10) and n of 5, the goal
// is (5, 10). If both stand on the same point the goal is the unit's own position.
std::int32_t sAway(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t n, int drop, std::uint32_t mode)
{
    if (!unit || !other)
        return 0;
    const std::int32_t x = UnitsGetX(unit) + n * sSign(UnitsGetX(unit) - UnitsGetX(other));
    const std::int32_t y = UnitsGetY(unit) + n * sSign(UnitsGetY(unit) - UnitsGetY(other));
    // From 6 upward the distance is also handed to the move request; shorter retreats leave the
    // request as it was.
    if (n >= 6)
        MonsterSetMoveParams(sRequest(unit), 0, 0, static_cast<std::uint32_t>(n));
    return AiTaticsMove(game, unit, nullptr, mode, x, y, 1, drop ? AI_MOVE_DROP_AI : 0);
}

// Picks the goal on a square around the other unit, not around the mover. The other unit is read
// without a check, so callers must rule out null first.
std::int32_t sNear(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t r, std::uint32_t mode)
{
    std::int32_t dx = 0, dy = 0;
    AiTaticsRandomBorderPoint(unit, r, &dx, &dy);
    return AiTaticsMove(game, unit, nullptr, mode, UnitsGetX(other) + dx, UnitsGetY(other) + dy, 1, 0);
}

bool sLiving(Unit* u) { return u && u->mode != MONMODE_DEATH && u->mode != MONMODE_DEAD; }

// Returns a target, or null after choosing what the monster does instead. A null result therefore
// means the next step has been dealt with here, and a caller that queues another think or move
// would override it.
Unit* sSearchOrFallBack(SGAMEDATA* game, Unit* unit, AiControlRecord* record, std::int32_t* distance,
                        std::int32_t* inMelee, bool idle)
{
    // The outputs are written before the result is tested, so callers get a distance even when no
    // target comes back.
    std::int32_t d = AI_NO_DISTANCE, melee = 0;
    Unit* target = AiFindTarget(game, unit, record, &d, &melee);
    if (distance)
        *distance = d;
    if (inMelee)
        *inMelee = melee;
    if (target)
        return target;
    const MonStats2Record* looks = MonsterLooksOf(unit);
    const bool canWalk = looks && (looks->dwModeFlags & kModeWalkBit);
    DynamicPath* path = UnitsGetPath(unit);
    DungeonRoom* room = UnitsGetRoom(unit);
    // Tests the unit's own position against the walk-randomly collision bit; a unit without a path
    // or a room counts as not boxed in.
    const bool boxedIn = path && room &&
                         CollisnTestPattern(room, UnitsGetX(unit), UnitsGetY(unit), PathGetCollisionPattern(path),
                                            kCollisionWalkRandomly);
    // A monster that can walk steps off at random when it is boxed in, in both variants; having
    // just been hit counts only in the idle variant.
    if (canWalk && ((idle && AiWasJustHit(unit)) || boxedIn))
    {
        AiTaticsWalkRandomly(game, unit, 5);
        return nullptr;
    }
    // The waiting variant leaves the current mode alone and only moves the next think to 20 frames
    // ahead.
    if (!idle)
    {
        EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0);
        MonsterQueueAi(game, unit, 20);
        return nullptr;
    }
    // The nearer the reported distance, the sooner the next think: below 25 waits 10 frames, 25 to
    // 34 waits the distance less 10, and 35 or more waits 25. A distance of 30 gives 20 frames,
    // and AI_NO_DISTANCE gives 25.
    std::int32_t frames = d - 10;
    if (d >= 35)
        frames = 25;
    else if (d < 25)
        frames = 10;
    AiTaticsStopAndIdle(game, unit, frames);
    return nullptr;
}

// Filled in by sCbNearbyPlayer; unit stays null until a player is accepted.
struct NearbyPlayerSearch
{
    Unit* unit;
    std::int32_t distance;
};

// Accepts a player at distance 15 or less and returns 1; a rejected unit returns 0 and leaves the
// search data untouched.
int sCbNearbyPlayer(SGAMEDATA* game, Unit* searcher, Unit* player, void* data)
{
    auto* s = static_cast<NearbyPlayerSearch*>(data);
    if (!player || player->unitType != UNIT_PLAYER)
        return 0;
    const std::int32_t d = AiGetUnitDistance(searcher, player);
    if (d > 15)
        return 0;
    const MonStatsRecord* row = MonsterRowOf(searcher);
    // Monsters flagged for interaction also need the quest hook to agree. With no hook set, they
    // accept no player at all.
    if (row && (row->dwFlags & MONSTATS_FLAG_INTERACT))
    {
        const auto wants = AiGetNpcQuestHooks().npcWantsPlayer;
        if (!wants || !wants(game, searcher, player))
            return 0;
    }
    s->unit = player;
    s->distance = d;
    return 1;
}
} // namespace

// A null target is allowed and gives the point (0, 0). The path's stop distance is left unchanged.
std::int32_t AiTaticsStartModeOnUnit(SGAMEDATA* game, Unit* unit, std::uint32_t mode, Unit* target)
{
    return sStart(game, unit, mode, target, target ? UnitsGetX(target) : 0, target ? UnitsGetY(target) : 0, -1);
}

std::int32_t AiTaticsStartModeAtXY(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t x, std::int32_t y)
{
    return sStart(game, unit, mode, nullptr, x, y, -1);
}

// Stop distance 1 lets the path end beside the point, where AiTaticsStartModeOnXY asks for 0.
std::int32_t AiTaticsStartModeNearXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y,
                                     std::uint32_t mode)
{
    return sStart(game, unit, mode, nullptr, x, y, 1);
}

std::int32_t AiTaticsStartModeOnXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y, std::uint32_t mode)
{
    return sStart(game, unit, mode, nullptr, x, y, 0);
}

// A target overrides x and y. The outcomes of failure differ: a bad mode, a null unit or a refused
// preparation returns 0 and queues nothing, while a negative skill or a refused change also puts
// the monster into a 10-frame idle.
std::int32_t AiTaticsUseSkill(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t skillId, Unit* target,
                              std::int32_t x, std::int32_t y)
{
    if (mode >= MONMODE_COUNT || !unit)
        return 0;
    // An unset skill column reads as mode 0, death: it must not start anything.
    if (skillId < 0)
        return AiTaticsStopAndIdle(game, unit, 10), 0;
    MonsterModeChange change{};
    if (!MonsterModePrepareChange(unit, mode, &change))
        return 0;
    // The skill is stored on the unit before the change is applied, so the mode starts with it
    // already in place.
    UnitsSetUsedSkill(unit, SkillsGetSkillByIdAndOwner(unit, skillId, AI_NO_ID));
    unit->flags |= kUsedSkillFlag;
    sSetStop(unit, 1);
    change.targetUnit = target;
    change.x = static_cast<std::uint32_t>(target ? UnitsGetX(target) : x);
    change.y = static_cast<std::uint32_t>(target ? UnitsGetY(target) : y);
    if (sApply(game, &change, 0))
        return 1;
    AiTaticsStopAndIdle(game, unit, 10);
    return 0;
}

// Checks the skill id against the table's size before changing anything. Failure returns 0 without
// idling, so the caller has to arrange the next think.
std::int32_t AiTaticsStartSequence(SGAMEDATA* game, Unit* unit, std::int32_t skillId, Unit* target, std::int32_t x,
                                   std::int32_t y)
{
    if (!unit || skillId < 0 || skillId >= DataTblsGetSkillsCount())
        return 0;
    MonsterModeChange change{};
    if (!MonsterModePrepareChange(unit, MONMODE_SEQUENCE, &change))
        return 0;
    UnitsSetUsedSkill(unit, SkillsGetSkillByIdAndOwner(unit, skillId, AI_NO_ID));
    sSetStop(unit, 1);
    change.targetUnit = target;
    change.x = static_cast<std::uint32_t>(target ? UnitsGetX(target) : x);
    change.y = static_cast<std::uint32_t>(target ? UnitsGetY(target) : y);
    return sApply(game, &change, 0);
}

// Draws twice with a bound of twice the spread and subtracts the spread, which centres the point
// around the unit: a spread of 3 draws with bound 6, then takes off 3. A spread of 0 uses the
// unit's own position and leaves the seed unadvanced.
std::int32_t AiTaticsUseSkillNearSelf(SGAMEDATA* game, Unit* unit, std::int32_t spread, std::int32_t skillId,
                                      std::uint32_t mode)
{
    if (!unit)
        return 0;
    const std::int32_t r1 = spread ? SeedRandom(&unit->seed, 2 * spread) : 0;
    const std::int32_t r2 = spread ? SeedRandom(&unit->seed, 2 * spread) : 0;
    return AiTaticsUseSkill(game, unit, mode, skillId, nullptr, UnitsGetX(unit) - spread + r1,
                            UnitsGetY(unit) - spread + r2);
}

// Removes the pending AI event before queueing the new one, so thinks do not pile up. Zero or
// negative frames become 1, which keeps the next think out of the current frame.
void AiTaticsIdle(SGAMEDATA* game, Unit* unit, std::int32_t frames)
{
    if (!game || !unit)
        return;
    EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0);
    MonsterQueueAi(game, unit, static_cast<std::uint32_t>(std::max(frames, 1)));
}

void AiTaticsStopAndIdle(SGAMEDATA* game, Unit* unit, std::int32_t frames)
{
    if (!unit)
        return;
    // Neutral would stand a dying monster up again; a dying one needs no AI.
    if (!sLiving(unit))
        return;
    // A monster already in neutral is not restarted, and a refused change still goes on to the
    // idle below.
    if (unit->mode != MONMODE_NEUTRAL)
        sStart(game, unit, MONMODE_NEUTRAL, nullptr, UnitsGetX(unit), UnitsGetY(unit), -1);
    // Tested again because the mode change above may have altered the mode.
    if (sLiving(unit))
        AiTaticsIdle(game, unit, frames);
}

// Keeps a think that is already due sooner and returns the frame of whichever think stands. At
// frame 100 with 20 frames asked, one due at 110 is kept and 110 returned; one due at 130 is
// replaced and 120 returned.
std::uint32_t AiTaticsThinkWithin(SGAMEDATA* game, Unit* unit, std::int32_t frames)
{
    if (!game || !unit)
        return 0;
    frames = std::max(frames, 1);
    const std::uint32_t now = game->frameCount;
    const std::uint32_t due = EventGetUnitEventFrame(game, unit, MONSTER_EVENT_AI);
    // A due frame of 0 means no event, and one equal to the current frame does not count as a
    // future think. The signed difference keeps the comparison right when the frame counter wraps.
    if (due != 0 && due != now && static_cast<std::int32_t>(due - (now + static_cast<std::uint32_t>(frames))) < 0)
        return due;
    AiTaticsIdle(game, unit, frames);
    return now + static_cast<std::uint32_t>(frames);
}

// Common path for walking and running. The flags matter only when the applied change is refused; a
// success returns at once, and a refused preparation returns 0 without looking at them. A target
// overrides x and y.
std::int32_t AiTaticsMove(SGAMEDATA* game, Unit* unit, Unit* target, std::uint32_t mode, std::int32_t x,
                          std::int32_t y, std::uint8_t stop, std::uint16_t flags)
{
    if (!unit)
        return 0;
    // State 60 turns a run into a walk, and the move parameters are cleared so that those set for
    // the run do not carry over.
    if (mode == MONMODE_RUN && StatesHasState(unit, kStateWalkOnly))
    {
        MonsterClearMoveParams(unit);
        mode = MONMODE_WALK;
    }
    // Set before the preparation, so the new stop distance remains on the path even if the move is
    // refused.
    sSetStop(unit, stop);
    MonsterModeChange change{};
    if (!MonsterModePrepareChange(unit, mode, &change))
        return 0;
    change.targetUnit = target;
    change.x = static_cast<std::uint32_t>(target ? UnitsGetX(target) : x);
    change.y = static_cast<std::uint32_t>(target ? UnitsGetY(target) : y);
    if (const std::int32_t r = sApply(game, &change, 1))
        return r;
    // After this the monster may have no AI event left, so a caller passing this flag must queue
    // the next think itself when the move fails.
    if (flags & AI_MOVE_DROP_AI)
        EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0);
    if (flags & AI_MOVE_NEED_LINE)
        AiSetFlag(AiGeneralGetRecord(unit), AI_FLAG_NEED_SIGHT, 1);
    if (!(flags & AI_MOVE_WANDER))
        return 0;
    // A roll above 69 stands idle for 10 frames, otherwise a random walk of 4 is tried. That walk
    // passes no flags, so it cannot come back here and recurse. The result is 1 even if the walk
    // fails, telling the caller that the fallback has been taken.
    if (AiRoll(unit) > 69)
        AiTaticsStopAndIdle(game, unit, 10);
    else
        AiTaticsWalkRandomly(game, unit, 4);
    return 1;
}

std::int32_t AiTaticsWalkToUnit(SGAMEDATA* game, Unit* unit, Unit* target)
{
    return AiTaticsMove(game, unit, target, MONMODE_WALK, 0, 0, 1, 0);
}

std::int32_t AiTaticsWalkToUnitEx(SGAMEDATA* game, Unit* unit, Unit* target, std::uint16_t flags)
{
    return AiTaticsMove(game, unit, target, MONMODE_WALK, 0, 0, 1, flags);
}

std::int32_t AiTaticsRunToUnit(SGAMEDATA* game, Unit* unit, Unit* target)
{
    return AiTaticsMove(game, unit, target, MONMODE_RUN, 0, 0, 1, 0);
}

std::int32_t AiTaticsRunToUnitEx(SGAMEDATA* game, Unit* unit, Unit* target, std::uint16_t flags)
{
    return AiTaticsMove(game, unit, target, MONMODE_RUN, 0, 0, 1, flags);
}

// The path type goes into the move request before the move starts, so that the path is built with
// it.
std::int32_t AiTaticsApproachUnit(SGAMEDATA* game, Unit* unit, Unit* target, std::uint16_t flags)
{
    MonsterSetMoveParams(sRequest(unit), kPathApproach, 0, 0);
    return AiTaticsMove(game, unit, target, MONMODE_WALK, 0, 0, 1, flags);
}

std::int32_t AiTaticsMoveToXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y)
{
    return AiTaticsMove(game, unit, nullptr, MONMODE_WALK, x, y, 1, 0);
}

std::int32_t AiTaticsRunToXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y)
{
    return AiTaticsMove(game, unit, nullptr, MONMODE_RUN, x, y, 1, 0);
}

// On a refused change the pending AI event is dropped and 0 returned; the caller must then choose
// another action or queue a think.
std::int32_t AiTaticsTryWalkToXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y)
{
    return AiTaticsMove(game, unit, nullptr, MONMODE_WALK, x, y, 1, AI_MOVE_DROP_AI);
}

std::int32_t AiTaticsTryRunToXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y)
{
    return AiTaticsMove(game, unit, nullptr, MONMODE_RUN, x, y, 1, AI_MOVE_DROP_AI);
}

std::int32_t AiTaticsWalkExactlyToXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y)
{
    return AiTaticsMove(game, unit, nullptr, MONMODE_WALK, x, y, 0, 0);
}

// A stop of 0 is raised to 1, so this never asks to end on the target's own position.
std::int32_t AiTaticsWalkToUnitWithin(SGAMEDATA* game, Unit* unit, Unit* target, std::uint8_t stop)
{
    return AiTaticsMove(game, unit, target, MONMODE_WALK, 0, 0, stop ? stop : 1, 0);
}

std::int32_t AiTaticsRunToUnitWithin(SGAMEDATA* game, Unit* unit, Unit* target, std::uint8_t stop)
{
    return AiTaticsMove(game, unit, target, MONMODE_RUN, 0, 0, stop ? stop : 1, 0);
}

std::int32_t AiTaticsWalkAwayFromUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t n, int drop)
{
    return sAway(game, unit, other, n, drop, MONMODE_WALK);
}

std::int32_t AiTaticsRunAwayFromUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t n, int drop)
{
    return sAway(game, unit, other, n, drop, MONMODE_RUN);
}

// Gives an offset on the edge of a square: one axis is r in size, the other is a random draw
// bounded by r. With r of 5 and a draw of 2, a swap and a negative first sign give (-2, 5). A null
// unit gives (0, 0), and an r of 0 or less skips the bounded draw.
void AiTaticsRandomBorderPoint(Unit* unit, std::int32_t r, std::int32_t* x, std::int32_t* y)
{
    *x = 0;
    *y = 0;
    if (!unit)
        return;
    const std::uint32_t s1 = SeedStep(&unit->seed);
    std::int32_t v = 0;
    if (r > 0)
        v = SeedRandom(&unit->seed, r);
    std::int32_t ox = r, oy = v;
    if (!(s1 & 1))
        std::swap(ox, oy);
    if (SeedStep(&unit->seed) & 1)
        ox = -ox;
    if (SeedStep(&unit->seed) & 1)
        oy = -oy;
    *x = ox;
    *y = oy;
}

std::int32_t AiTaticsWalkRandomly(SGAMEDATA* game, Unit* unit, std::int32_t r)
{
    if (!unit)
        return 0;
    std::int32_t dx = 0, dy = 0;
    AiTaticsRandomBorderPoint(unit, r, &dx, &dy);
    return AiTaticsMove(game, unit, nullptr, MONMODE_WALK, UnitsGetX(unit) + dx, UnitsGetY(unit) + dy, 1, 0);
}

std::int32_t AiTaticsWanderRandomly(SGAMEDATA* game, Unit* unit, std::int32_t r)
{
    return AiTaticsWalkRandomly(game, unit, r);
}

// Without another unit the monster wanders up to 2 from where it stands, whereas
// AiTaticsRunNearUnit does nothing and returns 0.
std::int32_t AiTaticsWalkNearUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t r)
{
    if (!other)
        return AiTaticsWalkRandomly(game, unit, 2);
    return sNear(game, unit, other, r, MONMODE_WALK);
}

std::int32_t AiTaticsRunNearUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t r)
{
    if (!other)
        return 0;
    return sNear(game, unit, other, r, MONMODE_RUN);
}

// One random bit picks path type 5 or 6 while the other unit remains the move's target. Negative
// steps become 0.
std::int32_t AiTaticsSidestepToUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t steps, int drop)
{
    if (!unit)
        return 0;
    const std::uint32_t type = (SeedStep(&unit->seed) & 0x80) ? 6 : 5;
    MonsterSetMoveParams(sRequest(unit), type, 0, static_cast<std::uint32_t>(std::max(steps, 0)));
    return AiTaticsMove(game, unit, other, MONMODE_WALK, 0, 0, 1, drop ? AI_MOVE_DROP_AI : 0);
}

// Finds a point that brings the distance nearer to wanted, moving at most about maxStep: toward
// the other unit when too far, away when too near. The step is shared between the axes in
// proportion to their gaps. With gaps 6 and 4, a measured distance of 10, wanted 4 and maxStep 5,
// the step is 5 and the offsets are 3 and 2. Neither unit may be null.
void AiTaticsKeepDistancePoint(Unit* unit, Unit* other, std::int32_t maxStep, std::int32_t wanted, std::int32_t* x,
                               std::int32_t* y)
{
    const std::int32_t d = AiGetUnitDistance(unit, other);
    const std::int32_t direction = d < wanted ? -1 : 1;
    const std::int32_t step = std::min(maxStep, std::abs(d - wanted));
    const std::int32_t ux = UnitsGetX(unit), uy = UnitsGetY(unit), ox = UnitsGetX(other), oy = UnitsGetY(other);
    const std::int32_t ax = std::abs(ox - ux), ay = std::abs(oy - uy);
    // Taking the larger of the two keeps each share within its axis gap when the units are closer
    // than the step. The check below avoids dividing by zero when they share a point and no step
    // is needed.
    const std::int32_t m = std::max(ax + ay, step);
    std::int32_t mx = 0, my = 0;
    if (m >= 1)
    {
        mx = ax * step / m;
        my = ay * step / m;
        // Integer division can lose part of the step, so both axes grow until the sum reaches it.
        // Gaps 7 and 3 with a step of 5 give 3 and 1, then 4 and 2. An axis with no gap drops its
        // share through the zero sign below.
        while (mx + my < step)
            ++mx, ++my;
    }
    *x = ux + sSign(ox - ux) * direction * mx;
    *y = uy + sSign(oy - uy) * direction * my;
}

std::int32_t AiTaticsKeepDistance(SGAMEDATA* game, Unit* unit, Unit* other, std::uint32_t mode,
                                  std::int32_t maxStep, std::int32_t wanted)
{
    if (!unit || !other)
        return 0;
    std::int32_t x = 0, y = 0;
    AiTaticsKeepDistancePoint(unit, other, maxStep, wanted, &x, &y);
    return sStart(game, unit, mode, nullptr, x, y, 1);
}

std::int32_t AiTaticsWalkToKeepDistance(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t maxStep,
                                        std::int32_t wanted)
{
    return AiTaticsKeepDistance(game, unit, other, MONMODE_WALK, maxStep, wanted);
}

// Scales the line from the other unit to this one by wanted over the edge distance. With the other
// at (0, 0), this unit at (20, 10), an edge distance of 10 and wanted 5, the goal is (10, 5). A
// wanted value above the edge distance moves the monster outward.
std::int32_t AiTaticsWalkToRangeOfUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t wanted)
{
    if (!unit || !other)
        return 0;
    const std::int32_t e = UnitsGetEdgeDistance(unit, other);
    // Touching units need no walk, and the division below needs a non-zero distance.
    if (e == 0)
        return 0;
    const std::int32_t ox = UnitsGetX(other), oy = UnitsGetY(other);
    return sStart(game, unit, MONMODE_WALK, nullptr, ox + (UnitsGetX(unit) - ox) * wanted / e,
                  oy + (UnitsGetY(unit) - oy) * wanted / e, -1);
}

// Path type 1 is replaced by 7 and negative types become 0. Speed is held within 126 either way,
// so 200 becomes 126, and a negative step limit becomes 0.
void AiTaticsSetMoveParams(Unit* unit, std::int32_t pathType, std::int32_t speed, std::int32_t stepLimit)
{
    if (pathType == 1)
        pathType = 7;
    speed = std::clamp(speed, -kSpeedLimit, kSpeedLimit);
    MonsterSetMoveParams(sRequest(unit), static_cast<std::uint32_t>(std::max(pathType, 0)), speed,
                         static_cast<std::uint32_t>(std::max(stepLimit, 0)));
}

Unit* AiTaticsFindTargetOrIdle(SGAMEDATA* game, Unit* unit, AiControlRecord* record, std::int32_t* distance,
                               std::int32_t* inMelee)
{
    return sSearchOrFallBack(game, unit, record, distance, inMelee, true);
}

Unit* AiTaticsFindTargetOrWait(SGAMEDATA* game, Unit* unit, AiControlRecord* record, std::int32_t* distance,
                               std::int32_t* inMelee)
{
    return sSearchOrFallBack(game, unit, record, distance, inMelee, false);
}

// Takes no fallback action, so a caller that gets null must schedule the monster itself. The
// outputs are filled even when a target was found but lay beyond the maximum, which lets the
// caller tell the two cases apart by distance.
Unit* AiTaticsFindTargetWithin(SGAMEDATA* game, Unit* unit, AiControlRecord* record, std::int32_t* distance,
                               std::int32_t* inMelee, std::int32_t maximum)
{
    std::int32_t d = AI_NO_DISTANCE, melee = 0;
    Unit* target = AiFindTarget(game, unit, record, &d, &melee);
    if (distance)
        *distance = d;
    if (inMelee)
        *inMelee = melee;
    return target && d <= maximum ? target : nullptr;
}

// Returns the monster itself when no player qualifies, and null only when the unit or its room is
// absent, so compare the result with the unit before treating it as a player. within3 is written
// only when a player is found; set it beforehand.
Unit* AiTaticsFindNearbyPlayer(SGAMEDATA* game, Unit* unit, int* within3)
{
    if (!unit || !UnitsGetRoom(unit))
        return nullptr;
    NearbyPlayerSearch s{nullptr, 0};
    AiSearchUnits(game, unit, &s, sCbNearbyPlayer, 2);
    if (!s.unit)
        return unit;
    if (within3)
        *within3 = s.distance <= 3;
    return s.unit;
}

// Starts from the unit recorded as killer and filters it by type. A monster must be living and
// attackable by this unit, a player must not be in mode 0 or 17, and other unit types give null.
Unit* AiTaticsGetAttacker(SGAMEDATA* game, Unit* unit)
{
    Unit* a = SUnitGetKiller(game, unit);
    if (!a)
        return nullptr;
    if (a->unitType == UNIT_MONSTER)
        return sLiving(a) && SUnitCanAttack(game, unit, a) ? a : nullptr;
    if (a->unitType == UNIT_PLAYER)
        return a->mode != 0 && a->mode != 17 ? a : nullptr;
    return nullptr;
}

void AiTaticsShowOverheadText(SGAMEDATA* game, Unit* unit, Unit* player, std::uint16_t stringId, int toPlayer)
{
    if (stringId == 0 || !game)
        return;
    // The private form sends the text to one player's client and stores nothing on the unit;
    // without a client nothing is sent.
    if (toPlayer)
    {
        if (GameClient* client = SUnitGetPlayerClient(game, player))
            SCmdSendOverheadText(client, UNIT_MONSTER, unit ? unit->unitId : AI_NO_ID, 1, 3, stringId);
        return;
    }
    if (!unit)
        return;
    // The record carries the string id as decimal digits; a 16-bit id needs at most five, so the
    // buffer has room.
    char text[16];
    std::snprintf(text, sizeof text, "%d", stringId);
    // The old record is freed before the pointer is replaced, so repeated texts do not leak. If
    // the allocation then gives null, the unit simply holds no text and no end event is queued.
    if (unit->chatText)
        ChatFreeText(0, reinterpret_cast<ChatText*>(unit->chatText));
    ChatText* record = ChatAllocText(0, text, game->frameCount);
    unit->chatText = reinterpret_cast<decltype(unit->chatText)>(record);
    UnitsMarkUpdated(unit);
    unit->flags |= kTextChangedFlag;
    // Queues the text event for the frame at which the record ends.
    if (record)
        EventAddUnitEvent(game, unit, MONSTER_EVENT_TEXT, ChatGetEndTime(record), 0, 0);
}
