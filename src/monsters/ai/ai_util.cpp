/*
 * Measures distances and lines between units, searches the surroundings of a monster and picks its
 * target. AiSearchUnits walks rooms, players or a group as its entry number says and hands units
 * to a callback, which collects its result in a search struct the caller has filled with starting
 * values. The target finders try a standing order first, then search, and let
 * AiRetargetIfUnreachable swap in a nearby candidate when the chosen unit can't be reached. Rolls
 * advance a unit's seed, so the order and number of tests affect later rolls.
 */
#include "monsters/ai/ai_util.h"

#include <algorithm>
#include <cstdlib>

#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/paths/dynamic_path.h"
#include "model/object_data.h"
#include "model/paths/path_types.h"
#include "model/units/unit.h"
#include "model/units/unit_coords.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_data.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::uint32_t kLineMask = 4;
constexpr std::uint32_t kClearPathMask = 0x805;
constexpr std::int32_t kPlayerThreat = 14;
constexpr std::int32_t kHighThreat = 2;
constexpr std::int32_t kSearchReach = 48;
constexpr std::int32_t kPlayerCutOff = 55;
constexpr std::int32_t kDefaultRadius = 35;
constexpr std::int32_t kStateDecoy = 146;
// Bits 3 to 9, 11 and 12: the entries for which sTableCallback has a case. The two must change
// together, as a bit without a case makes that search return 0 at once.
constexpr std::uint32_t kTableCallbackMask = 0x1BF8;

std::int32_t sSign(std::int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Accepts null. Objects and missiles are not living by this test, which is why AiGetOrderedTarget
// exempts missiles from it.
bool sLiving(Unit* u)
{
    return u && (u->unitType == UNIT_PLAYER || u->unitType == UNIT_MONSTER) && !SUnitIsDead(u);
}

bool sDyingOrDead(Unit* u) { return u->mode == MONMODE_DEATH || u->mode == MONMODE_DEAD; }

// A threat group: 2 or more, or below.
void sKeepNearer(Unit* unit, std::int32_t d, Unit** high, std::int32_t* highD, Unit** low, std::int32_t* lowD,
                 bool lineOk)
{
    if (!lineOk)
        return;
    // Each group keeps its own nearest unit, and on equal distance the one found first. The
    // distances must start at a high value, because nothing here checks for an empty slot.
    if (AiGetThreat(unit) >= kHighThreat)
    {
        if (d < *highD)
            *high = unit, *highD = d;
    }
    else if (d < *lowD)
        *low = unit, *lowD = d;
}

// Leaves out null and the searcher itself, so the callbacks need not test for either.
int sRun(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data, AiSearchFn callback)
{
    return unit && unit != searcher ? callback(game, searcher, unit, data) : 0;
}

AiSearchFn sTableCallback(int entry)
{
    switch (entry)
    {
    case 3:
        return AiSearchCbNearestAlly;
    case 4:
        return AiSearchCbDyingMonster;
    case 5:
        return AiSearchCbHostileTarget;
    case 6:
        return AiSearchCbVisibleEnemy;
    case 7:
        return AiSearchCbOtherVisibleEnemy;
    case 8:
        return AiSearchCbNearestDoor;
    case 9:
        return AiSearchCbGroupMember;
    case 11:
        return AiSearchCbReachableEnemy;
    case 12:
        return AiSearchCbCountSameClass;
    default:
        return nullptr;
    }
}

// Kind 0 takes the units of the near rooms, 1 the players of the clients there, 2 the units of
// near rooms that have a client and are not in town, 3 the group of the searcher's leader. The
// caller must have checked the entry's range.
int sKindOf(int entry)
{
    static constexpr int kKinds[AI_SEARCH_ENTRIES] = {0, 0, 1, 0, 0, 2, 0, 0, 0, 3, 3, 2, 0};
    return kKinds[entry];
}

// Null if the unit has no record, no leader is noted in it, or the noted leader is no longer
// found.
Unit* sLeaderOf(SGAMEDATA* game, Unit* unit)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    if (!r || r->leaderId == AI_NO_ID)
        return nullptr;
    return SUnitFindUnit(game, r->leaderType, r->leaderId);
}

// The searcher's half of the nearest-ally test, taken once for a whole search.
struct AllyScan
{
    SUnitAttackSide side;
    UnitPoint at;
    std::int32_t size;
};

AllyScan sAllyScanOf(SGAMEDATA* game, Unit* searcher)
{
    return {SUnitGetAttackSide(game, searcher), UnitsPointOf(searcher), UnitsGetSizeX(searcher)};
}

// AiGetUnitDistance(searcher, unit) from the searcher's position and size.
std::int32_t sDistanceFrom(UnitPoint at, std::int32_t size, const Unit* unit)
{
    // Only the size passed in is taken off, not that of the other unit, so swapping the two units
    // can change the result. From (10,10) with size 2 to (16,13) the axes shrink from 6 and 3 to 4
    // and 1, which gives 4.
    const UnitPoint p = UnitsPointOf(unit);
    return AiOctagonalDistance(std::max(std::abs(at.x - p.x) - size, 0), std::max(std::abs(at.y - p.y) - size, 0));
}

void sCountAlly(SGAMEDATA* game, const AllyScan& scan, Unit* unit, AiNearestSearch* s)
{
    if (unit->unitType != UNIT_MONSTER || SUnitIsDead(unit))
        return;
    // The side test costs the most, so the distance goes first; neither changes anything.
    const std::int32_t d = sDistanceFrom(scan.at, scan.size, unit);
    if (d > s->maximum || SUnitCanAttackFromSide(game, scan.side, unit))
        return;
    ++s->count;
    // An empty slot takes the first ally, so the caller need not preset distance, but maximum must
    // be set.
    if (!s->unit || d < s->distance)
        s->unit = unit, s->distance = d;
}

void sNearestAllies(SGAMEDATA* game, Unit* searcher, AiNearestSearch* s, DungeonRoom** near, std::uint32_t count)
{
    // The searcher's side, position and size stay the same for the whole pass, so they are read
    // once and not for each unit.
    const AllyScan scan = sAllyScanOf(game, searcher);
    for (std::uint32_t i = 0; i < count; ++i)
        if (DungeonRoom* r = near[i])
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u != searcher)
                    sCountAlly(game, scan, u, s);
}

std::int32_t* sAlertWord(Unit* monster)
{
    // May be null when the monster has no data or no area; AiFindTarget tests for that before
    // reading the word.
    MonsterServerData* d = MonsterGetData(monster);
    // The level-logic area keeps its alert word first.
    return d ? static_cast<std::int32_t*>(d->spawnArea) : nullptr;
}
} // namespace

// Approximates the straight distance as the longer axis plus half the shorter, without a root: 3
// and 4 give (8 + 3) / 2 = 5. The signs of the inputs do not matter.
std::int32_t AiOctagonalDistance(std::int32_t dx, std::int32_t dy)
{
    dx = std::abs(dx);
    dy = std::abs(dy);
    return (2 * std::max(dx, dy) + std::min(dx, dy)) / 2;
}

std::int32_t AiGetUnitDistance(Unit* a, Unit* b)
{
    if (!a || !b)
        return AI_NO_ID >> 1;
    return sDistanceFrom(UnitsPointOf(a), UnitsGetSizeX(a), b);
}

std::int32_t AiGetEdgeDistanceToXY(Unit* unit, std::int32_t x, std::int32_t y)
{
    if (!unit)
        return AI_NO_ID >> 1;
    // Half the unit's size plus 1 comes off each axis, unlike AiGetUnitDistance, which takes off
    // the whole size. For size 3 that is 2, so an axis difference of 10 counts as 8.
    const std::int32_t reduce = UnitsGetSizeX(unit) / 2 + 1;
    const UnitPoint p = UnitsPointOf(unit);
    const std::int32_t dx = std::max(std::abs(p.x - x) - reduce, 0);
    const std::int32_t dy = std::max(std::abs(p.y - y) - reduce, 0);
    return AiOctagonalDistance(dx, dy);
}

std::int32_t AiGetDistanceToXY(Unit* unit, std::int32_t x, std::int32_t y)
{
    if (!unit)
        return AI_NO_ID >> 1;
    const UnitPoint p = UnitsPointOf(unit);
    return AiOctagonalDistance(p.x - x, p.y - y);
}

// Reads the position from the path, so it works only for units that have one. The -1 for a missing
// path is smaller than any real distance, and a caller must test for it before comparing.
std::int32_t AiGetDistanceToPoint(Unit* unit, std::int32_t x, std::int32_t y)
{
    DynamicPath* path = unit ? UnitsGetPath(unit) : nullptr;
    if (!path)
        return -1;
    return AiOctagonalDistance(PathGetX(path) - x, PathGetY(path) - y);
}

// Compare this only with squared limits. A missing unit gives the largest value and so loses any
// nearest test.
std::int32_t AiGetSquaredDistance(Unit* a, Unit* b)
{
    if (!a || !b)
        return 0x7FFFFFFF;
    const UnitPoint pa = UnitsPointOf(a), pb = UnitsPointOf(b);
    const std::int32_t dx = pa.x - pb.x, dy = pa.y - pb.y;
    return dx * dx + dy * dy;
}

int AiHasLineToUnit(Unit* a, Unit* b) { return a && b && !UnitsIsLineToUnitBlocked(a, b, kLineMask); }

// Sideways offset for AiHasClearPathTo by distance: 2 up to 2, 3 up to 10, 4 up to 24, and 3 again
// beyond.
std::int32_t AiClearPathWidth(std::int32_t distance)
{
    if (distance <= 2)
        return 2;
    if (distance <= 10)
        return 3;
    return distance <= 24 ? 4 : 3;
}

int AiHasClearPathTo(Unit* a, Unit* b)
{
    if (!a || !b)
        return 0;
    const std::int32_t w = AiClearPathWidth(AiGetUnitDistance(a, b));
    const UnitPoint pa = UnitsPointOf(a), pb = UnitsPointOf(b);
    const std::int32_t ax = pa.x, ay = pa.y, bx = pb.x, by = pb.y;
    // The offset is turned at right angles to the direction, giving two more end points beside the
    // target. From (0,0) to (10,5) with w at 4, sx and sy are -4 and the ends are (10,5), (14,1)
    // and (6,9). One free line of the three is enough.
    const std::int32_t sx = w * sSign(ax - bx), sy = w * sSign(ay - by);
    return !UnitsIsLineToPointBlocked(a, bx, by, kClearPathMask) ||
           !UnitsIsLineToPointBlocked(a, bx - sy, by + sx, kClearPathMask) ||
           !UnitsIsLineToPointBlocked(a, bx + sy, by - sx, kClearPathMask);
}

// Returns the first nonzero callback result, which also ends the search, or 0. Most callbacks
// return 0 and leave their answer in data, so a 0 does not mean that nothing was found.
int AiSearchUnits(SGAMEDATA* game, Unit* searcher, void* data, AiSearchFn callback, int entry)
{
    if (entry < 0 || entry >= AI_SEARCH_ENTRIES || !searcher)
        return 0;
    // For these entries the table decides and the caller's callback is ignored, which is why
    // callers pass null. Entries 0, 1, 2 and 10 use the one passed in.
    if (kTableCallbackMask & (1u << entry))
        callback = sTableCallback(entry);
    if (!callback)
        return 0;
    const int kind = sKindOf(entry);
    if (kind == 3)
    {
        // The group is found through the searcher's leader, so a searcher without one finds
        // nothing. Members are stored by id, and those no longer found are skipped by sRun.
        Unit* leader = sLeaderOf(game, searcher);
        AiControlRecord* lr = leader && leader->unitType == UNIT_MONSTER ? AiGeneralGetRecord(leader) : nullptr;
        if (!lr)
            return 0;
        for (AiMemberNode* n = lr->memberList; n; n = n->next)
            if (int r = sRun(game, searcher, SUnitFindUnit(game, UNIT_MONSTER, n->unitId), data, callback))
                return r;
        return 0;
    }
    DungeonRoom* room = UnitsGetRoom(searcher);
    if (!room)
        return 0;
    // The searches of kind 2 are meant for a living searcher; a dead one finds nothing.
    if (kind == 2 && !sLiving(searcher))
        return 0;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room, &near, &count);
    // Handled without the callback so that the searcher's side is worked out once; the result is
    // what AiSearchCbNearestAlly would collect.
    if (entry == 3)
    {
        sNearestAllies(game, searcher, static_cast<AiNearestSearch*>(data), near, count);
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        DungeonRoom* r = near[i];
        if (!r)
            continue;
        if (kind == 1)
        {
            for (std::uint32_t c = 0; c < r->clientCount; ++c)
                if (GameClient* client = r->clients ? r->clients[c] : nullptr)
                    if (int res = sRun(game, searcher, client->playerUnit, data, callback))
                        return res;
            continue;
        }
        if (kind == 2 && (DungeonIsTownRoom(r) || r->clientCount == 0))
            continue;
        // The next link is read after the callback returns, so a callback must not take the unit
        // out of its room.
        for (Unit* u = r->units; u; u = u->nextInRoom)
            if (int res = sRun(game, searcher, u, data, callback))
                return res;
    }
    return 0;
}

int AiSearchCbHostileTarget(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data)
{
    // The data is changed during the search: an alerted neighbour clears lineNeeded for the units
    // that follow. Units already refused for lack of a line are not tried again.
    auto* s = static_cast<AiHostileSearch*>(data);
    if (AiIsAttackableUnit(game, searcher, unit))
    {
        const std::int32_t d = AiGetUnitDistance(unit, searcher);
        if (d <= s->maximum)
        {
            // The line is traced only while it is needed, and only for units within the maximum.
            const bool lineOk = !s->lineNeeded || !UnitsIsLineToUnitBlocked(unit, searcher, kLineMask);
            sKeepNearer(unit, d, &s->unit, &s->distance, &s->lowUnit, &s->lowDistance, lineOk);
        }
        return 0;
    }
    // An alerted neighbour of the same side tells the searcher where to look.
    if (unit->unitType == UNIT_MONSTER && searcher->unitType == UNIT_MONSTER && s->lineNeeded &&
        StatsGetUnitAlignment(searcher) == 0 && !sDyingOrDead(unit) &&
        AiTestFlag(AiGeneralGetRecord(unit), AI_FLAG_ALERTED) && UnitFindsIsInNearRooms(searcher, unit))
        s->lineNeeded = 0;
    return 0;
}

int AiSearchCbVisibleEnemy(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data)
{
    auto* s = static_cast<AiVisibleSearch*>(data);
    // A monster and a searcher without owners stand for themselves in the side test, so an ally
    // is known by the two alignments alone; the enemy test would refuse it, and rolls nothing
    // for a monster.
    if (unit->unitType == UNIT_MONSTER && !(unit->flagsEx & UNITFLAGEX_HAS_OWNER) &&
        !(searcher->flagsEx & UNITFLAGEX_HAS_OWNER))
    {
        // A negative side means it has not been read yet; the first monster that gets here fills
        // it in for the rest of the search.
        if (s->side < 0)
            s->side = StatsGetUnitAlignment(searcher);
        if (UnitsIsSameSideAlignment(s->side, StatsGetUnitAlignment(unit)))
            return 0;
    }
    if (!AiIsValidEnemy(game, searcher, unit))
        return 0;
    const std::int32_t d = AiGetUnitDistance(searcher, unit);
    if (d > kSearchReach)
        return 0;
    // The distance is compared with the best of the unit's own threat group before the line is
    // traced, so a unit that could not win costs no trace.
    const bool high = AiGetThreat(unit) >= kHighThreat;
    if (d >= (high ? s->distance : s->lowDistance) || !AiHasLineToUnit(searcher, unit))
        return 0;
    sKeepNearer(unit, d, &s->unit, &s->distance, &s->lowUnit, &s->lowDistance, true);
    return 0;
}

int AiSearchCbOtherVisibleEnemy(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data)
{
    auto* s = static_cast<AiExcludingSearch*>(data);
    // Only units of threat 2 or more are considered. The validity test comes last because it may
    // roll.
    if (unit == s->excluded || AiGetThreat(unit) < kHighThreat || !AiIsValidEnemy(game, searcher, unit))
        return 0;
    const std::int32_t d = AiGetUnitDistance(searcher, unit);
    if (d <= kSearchReach && d < s->distance && AiHasLineToUnit(searcher, unit))
        s->unit = unit, s->distance = d;
    return 0;
}

int AiSearchCbReachableEnemy(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data)
{
    auto* s = static_cast<AiExcludingSearch*>(data);
    // Differs from AiSearchCbOtherVisibleEnemy in asking for an attackable unit and a clear path,
    // not a valid enemy and a line.
    if (unit == s->excluded || AiGetThreat(unit) < kHighThreat || !AiIsAttackableUnit(game, searcher, unit))
        return 0;
    const std::int32_t d = AiGetUnitDistance(searcher, unit);
    if (d <= kSearchReach && d < s->distance && AiHasClearPathTo(searcher, unit))
        s->unit = unit, s->distance = d;
    return 0;
}

int AiSearchCbNearestAlly(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data)
{
    sCountAlly(game, sAllyScanOf(game, searcher), unit, static_cast<AiNearestSearch*>(data));
    return 0;
}

int AiSearchCbDyingMonster(SGAMEDATA*, Unit* searcher, Unit* unit, void* data)
{
    // Here data points to a plain distance, not to a search struct. The first dying monster nearer
    // than that ends the search with 1.
    const auto* maximum = static_cast<const std::int32_t*>(data);
    return unit->unitType == UNIT_MONSTER && unit->mode == MONMODE_DEATH &&
           AiGetUnitDistance(searcher, unit) < *maximum;
}

int AiSearchCbNearestDoor(SGAMEDATA*, Unit* searcher, Unit* unit, void* data)
{
    auto* s = static_cast<AiNearestSearch*>(data);
    if (unit->unitType != UNIT_OBJECT || unit->mode != 0 || !UnitsIsDoor(unit))
        return 0;
    // This distance is squared, so the caller's starting distance must be squared too. The maximum
    // is not read.
    const std::int32_t d = AiGetSquaredDistance(searcher, unit);
    if (d < s->distance)
        s->unit = unit, s->distance = d;
    return 0;
}

int AiSearchCbCountSameClass(SGAMEDATA*, Unit* searcher, Unit* unit, void* data)
{
    auto* s = static_cast<AiCountSearch*>(data);
    if (unit->unitType == UNIT_MONSTER && !SUnitIsDead(unit) &&
        static_cast<std::int32_t>(unit->classId) == s->classId && AiGetUnitDistance(searcher, unit) <= s->maximum)
        ++s->count;
    return 0;
}

int AiSearchCbGroupMember(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data)
{
    auto* s = static_cast<AiNearestSearch*>(data);
    // Takes only dead, selectable monsters whose leader is the searcher.
    if (unit->unitType != UNIT_MONSTER || unit->mode != MONMODE_DEAD || !(unit->flags & UNITFLAG_SELECTABLE) ||
        StatesHasUdeadState(unit) || sLeaderOf(game, unit) != searcher)
        return 0;
    const std::int32_t d = AiGetUnitDistance(searcher, unit);
    if (d > s->maximum)
        return 0;
    // Count covers all matches, while unit and distance hold the match seen last.
    ++s->count;
    s->unit = unit;
    s->distance = d;
    return 0;
}

int AiSearchCbSameBaseMonster(SGAMEDATA*, Unit* searcher, Unit* unit, void* data)
{
    auto* s = static_cast<AiNearestSearch*>(data);
    if (unit->unitType != UNIT_MONSTER || sDyingOrDead(unit) ||
        MonsterBaseClassOf(unit) != MonsterBaseClassOf(searcher))
        return 0;
    const std::int32_t d = AiGetSquaredDistance(searcher, unit);
    // The first match is taken whatever distance holds, so that field needs no starting value; it
    // is squared here.
    if (!s->unit || d < s->distance)
        s->unit = unit, s->distance = d;
    return 0;
}

// Returns 1 with target filled in, or 0 with target and distance untouched. An order that can't be
// met is cleared, so callers go on to their own search.
int AiGetOrderedTarget(SGAMEDATA* game, Unit* monster, int lineNeeded, int visibleOnly, Unit** target,
                       std::int32_t* distance)
{
    MonsterServerData* d = MonsterGetData(monster);
    if (!d || d->orderKind == 0)
        return 0;
    Unit* found = nullptr;
    switch (d->orderKind)
    {
    case 1:
    case 2:
    case 4:
    {
        // Indexed by order kind: 1 is a player, 2 a monster, 4 a missile. Kind 3 names no unit and
        // is handled by the next case.
        static constexpr std::uint32_t kTypes[] = {0, UNIT_PLAYER, UNIT_MONSTER, 0, UNIT_MISSILE};
        found = SUnitFindUnit(game, kTypes[d->orderKind], d->orderTarget);
        if (found && visibleOnly && UnitsIsLineToUnitBlocked(found, monster, kLineMask))
            found = nullptr;
        break;
    }
    case 3:
    {
        const std::int32_t side = StatsGetUnitAlignment(monster);
        // The seed is stepped whatever the alignment, and the low bit picks the side to search as.
        // A monster of side 1 becomes 2 or 0; one of side 0 or 2 changes to the other or stays as
        // it is.
        const bool odd = SeedStep(&monster->seed) & 1;
        std::int32_t as = side;
        if (side == 1)
            as = odd ? 2 : 0;
        else if (side == 0 && odd)
            as = 2;
        else if (side == 2 && odd)
            as = 0;
        // The alignment is changed only for the search, whose side tests read it from the monster.
        // It must be put back below before anything else looks at the monster.
        SUnitSetAlignment(monster, as, 0);
        if (visibleOnly)
        {
            AiVisibleSearch s{nullptr, 0x7FFFFFFF, nullptr, 0x7FFFFFFF};
            AiSearchUnits(game, monster, &s, nullptr, 6);
            found = s.unit;
        }
        else
        {
            AiHostileSearch s{nullptr, 0x7FFFFFFF, lineNeeded, 35, UnitsGetRoom(monster), nullptr, 0x7FFFFFFF};
            AiSearchUnits(game, monster, &s, nullptr, 5);
            found = s.unit;
        }
        SUnitSetAlignment(monster, side, 0);
        break;
    }
    default:
        break;
    }
    if (found && found->unitType != UNIT_MISSILE && !sLiving(found))
        found = nullptr;
    // The order is dropped for good, also when visibleOnly refused a target that merely stood
    // behind an obstacle.
    if (!found)
    {
        d->orderKind = 0;
        d->orderTarget = 0;
        return 0;
    }
    *target = found;
    if (distance)
        *distance = AiGetUnitDistance(monster, found);
    return 1;
}

// Returns 1 when the caller should take the candidate, 0 when it should keep what unit now points
// to. That unit may have been replaced here, so the caller must read unit and distance again after
// a 0.
int AiRetargetIfUnreachable(SGAMEDATA* game, Unit* monster, Unit** unit, std::int32_t* distance, Unit* candidate,
                            std::int32_t candidateDistance)
{
    if (!monster || monster->unitType == UNIT_PLAYER || !candidate)
        return 0;
    if (!*unit)
        return 1;
    // A candidate further than 5 is not worth a change, and no path is computed for it.
    if (candidateDistance > 5)
        return 0;
    if (DynamicPath* path = UnitsGetPath(monster))
    {
        // The monster's own path object is used for a trial run towards the current target. Target
        // unit, target point and type are saved first, as the trial overwrites them.
        Unit* savedUnit = PathGetTargetUnit(path);
        const std::int32_t tx = PathGetTargetX(path), ty = PathGetTargetY(path);
        const std::int32_t savedType = PathGetType(path);
        PathSetTargetUnit(path, *unit);
        PathSetType(path, 2);
        PathCompute(path, monster, 0);
        // The point count is read before the old target goes back in. More than 0 points means
        // that the current target can be reached and stays.
        const std::int32_t points = PathGetPointCount(path);
        PathSetTargetUnit(path, savedUnit);
        PathSetTarget(path, tx, ty);
        PathSetType(path, savedType);
        if (points > 0)
            return 0;
    }
    // Before giving way to the candidate, another visible enemy of high threat is looked for,
    // leaving out the unreachable one. Within 19 it becomes the new target.
    AiExcludingSearch s{nullptr, 0x7FFFFFFF, *unit};
    AiSearchUnits(game, monster, &s, nullptr, 7);
    if (!s.unit || s.distance > 19)
        return 1;
    *unit = s.unit;
    *distance = s.distance;
    return 0;
}

Unit* AiFindTarget(SGAMEDATA* game, Unit* monster, AiControlRecord* record, std::int32_t* distance,
                   std::int32_t* inMelee)
{
    DungeonRoom* room = monster ? UnitsGetRoom(monster) : nullptr;
    if (!room || !record)
        return nullptr;
    bool lineNeeded = true;
    bool areaReached = false;
    // Read before the flag is set further down, so the rest of the function works with the state
    // from before this search.
    const bool wasAlerted = AiTestFlag(record, AI_FLAG_ALERTED);
    std::int32_t* alert = sAlertWord(monster);
    // This flag works once: it forces a line for this search and is cleared at the same time.
    if (AiTestFlag(record, AI_FLAG_NEED_SIGHT))
        AiSetFlag(record, AI_FLAG_NEED_SIGHT, 0);
    else if (DungeonTestRoomType(room))
        lineNeeded = false;
    else
    {
        // An alerted monster needs no line to its target. One not yet alerted can also do without
        // if its area's alert word is already set.
        lineNeeded = !wasAlerted;
        areaReached = alert != nullptr;
        if (!wasAlerted && alert)
            lineNeeded = *alert == 0;
    }

    Unit* target = nullptr;
    std::int32_t best = 0x7FFFFFFF;
    std::int32_t nearest = 0x7FFFFFFF;
    const std::int32_t side = StatsGetUnitAlignment(monster);
    // A standing order overrides the search and its radius. The empty branch is intended: target
    // and best are already filled in.
    if (AiGetOrderedTarget(game, monster, lineNeeded, 0, &target, &best))
    {
    }
    else if (side != 0)
    {
        // Sides other than 0 search the near rooms, with a radius of 35. The nearest unit of low
        // threat is kept as the candidate for an unreachable main target.
        AiHostileSearch s{nullptr, 0x7FFFFFFF, lineNeeded, kDefaultRadius, room, nullptr, 0x7FFFFFFF};
        AiSearchUnits(game, monster, &s, nullptr, 5);
        target = s.unit;
        best = s.distance;
        if (AiRetargetIfUnreachable(game, monster, &target, &best, s.lowUnit, s.lowDistance))
            target = s.lowUnit, best = s.lowDistance;
        nearest = 0x7FFFFFFF;
    }
    else
    {
        const MonStatsRecord* row = MonsterRowOf(monster);
        std::int32_t radius = row ? row->nAiDist[MonsterDifficultyColumn(game)] : 0;
        if (radius == 0)
            radius = kDefaultRadius;
        // The radius doubles as the distance to beat, so a unit exactly at the radius is not
        // taken.
        best = radius;
        const std::int32_t mx = UnitsGetX(monster), my = UnitsGetY(monster);
        auto consider = [&](Unit* u)
        {
            if (!u || u->actNo != monster->actNo || SUnitIsDead(u))
                return;
            // The line is traced only for a unit that would win on distance, as that test costs
            // more than the comparison.
            const std::int32_t d = AiGetDistanceToXY(u, mx, my);
            if (d < best && (!lineNeeded || AiHasLineToUnit(monster, u)))
                target = u, best = d;
        };
        for (int list = 0; list < TARGET_PLAYER_LISTS; ++list)
        {
            TargetNode* head = game->targetLists[list];
            // A list is headed by its player; any other head is not a list to search.
            if (!head || !head->unit || head->unit->unitType != UNIT_PLAYER)
                continue;
            Unit* player = head->unit;
            DungeonRoom* at = UnitsGetRoom(player);
            if (player->actNo != monster->actNo || !at || DungeonIsTownRoom(at))
                continue;
            const std::int32_t d = AiGetDistanceToXY(player, mx, my);
            // Noted for each eligible player, also one beyond the cut-off, because it is reported
            // when no target is found.
            nearest = std::min(nearest, d);
            if (d >= kPlayerCutOff)
                continue;
            // The list starts with the player, so the player and the units listed behind it
            // compete on equal terms.
            for (TargetNode* n = head; n; n = n->next)
                consider(n->unit);
        }
        for (TargetNode* n = game->targetLists[8]; n; n = n->next)
            consider(n->unit);
        // Units of list 9 do not compete directly: the nearest is only a candidate, used when
        // there is no target or when it is within 5 and the target can't be reached.
        Unit* far = nullptr;
        std::int32_t farD = 0x7FFFFFFF;
        for (TargetNode* n = game->targetLists[9]; n; n = n->next)
        {
            Unit* u = n->unit;
            if (!u || u->actNo != monster->actNo || SUnitIsDead(u))
                continue;
            const std::int32_t d = AiGetDistanceToXY(u, mx, my);
            if (d < farD && (!lineNeeded || AiHasLineToUnit(monster, u)))
                far = u, farD = d;
        }
        if (far && AiRetargetIfUnreachable(game, monster, &target, &best, far, farD))
            target = far, best = farD;
    }

    if (!target)
    {
        if (inMelee)
            *inMelee = 0;
        // Without a target the distance is that of the nearest player outside town, or the largest
        // value if there was none. A caller must check the returned pointer before taking it as a
        // target distance.
        if (distance)
            *distance = nearest;
        return nullptr;
    }
    // Finding a target alerts the monster, except on side 2. From then on its searches do without
    // a line unless sight is demanded.
    if (side != 2)
    {
        AiSetFlag(record, AI_FLAG_ALERTED, 1);
        if (areaReached && alert)
            *alert = wasAlerted ? 1 : (*alert == 0 ? 1 : 0);
    }
    if (distance)
        *distance = best;
    if (inMelee)
        *inMelee = UnitsIsInMeleeRange(monster, target, 0);
    return target;
}

Unit* AiFindEnemyTarget(SGAMEDATA* game, Unit* monster, std::int32_t* distance, std::int32_t* inMelee)
{
    Unit* target = nullptr;
    std::int32_t best = 0x7FFFFFFF;
    // Unlike AiFindTarget this asks for a visible target in both the order and the search, and it
    // does not touch the alert state.
    if (!AiGetOrderedTarget(game, monster, 0, 1, &target, &best))
    {
        AiVisibleSearch s{nullptr, 0x7FFFFFFF, nullptr, 0x7FFFFFFF};
        AiSearchUnits(game, monster, &s, nullptr, 6);
        target = s.unit;
        best = s.distance;
        if (AiRetargetIfUnreachable(game, monster, &target, &best, s.lowUnit, s.lowDistance))
            target = s.lowUnit, best = s.lowDistance;
    }
    if (distance)
        *distance = target ? best : 0x7FFFFFFF;
    if (inMelee)
        *inMelee = target ? UnitsIsInMeleeRange(monster, target, 0) : 0;
    return target;
}

void AiSetFreeSpotSkillFlag(Unit* unit, int on)
{
    AiSetFlag(AiGeneralGetRecord(unit), AI_FLAG_FREE_SPOT_SKILL, on);
}

int AiWasJustHit(Unit* unit)
{
    // Tests the last mode against two values, the hit mode itself and a marker for a hit that did
    // not start that mode.
    const std::uint32_t last = MonsterGetLastMode(unit);
    return last == MONMODE_GET_HIT || last == MONSTER_HIT_WITHOUT_GET_HIT;
}

int AiMonsterHasSkill(Unit* unit, std::int32_t skillId)
{
    const MonStatsRecord* row = MonsterRowOf(unit);
    if (!row)
        return 0;
    for (std::int16_t s : row->nSkill)
        if (s == skillId)
            return 1;
    return 0;
}

// A player's fixed 14 lies above the limit of 2, so players fall into the high group of the
// searches. Objects and missiles have no threat.
std::int32_t AiGetThreat(Unit* unit)
{
    if (!unit)
        return 0;
    if (unit->unitType == UNIT_PLAYER)
        return kPlayerThreat;
    if (unit->unitType == UNIT_MONSTER)
    {
        const MonStatsRecord* row = MonsterRowOf(unit);
        return row ? row->nThreat : 0;
    }
    return 0;
}

std::int32_t AiGetLifePercent(Unit* unit) { return unit ? UnitsGetHitpointPercent(unit) : 0; }

int AiIsAttackableUnit(SGAMEDATA* game, Unit* searcher, Unit* unit)
{
    // Covers no room, line or decoy test; AiIsValidEnemy adds the town and decoy rules.
    return sLiving(unit) && (unit->flags & UNITFLAG_TARGETABLE) && SUnitCanAttack(game, searcher, unit);
}

int AiIsValidEnemy(SGAMEDATA* game, Unit* searcher, Unit* unit)
{
    if (!sLiving(searcher) || !sLiving(unit) || !(unit->flags & UNITFLAG_TARGETABLE))
        return 0;
    // Only a player's decoy test rolls, so a monster, most often the searcher's ally, takes the
    // side test first.
    const bool player = unit->unitType == UNIT_PLAYER;
    if (!player && !SUnitCanAttack(game, searcher, unit))
        return 0;
    DungeonRoom* room = UnitsGetRoom(unit);
    if (!room || DungeonIsTownRoom(room))
        return 0;
    // In this state a monster is refused within melee range, and a player outside it is refused in
    // 80 of 100 rolls. The roll moves the seed of the unit looked at, not the searcher's.
    if (StatesHasState(unit, kStateDecoy))
    {
        const bool near = UnitsIsInMeleeRange(searcher, unit, 0);
        if (!player && near)
            return 0;
        if (player && !near && SeedStep(&unit->seed) % 100 < 80)
            return 0;
    }
    // Only a player still needs the side test here; for others it was passed above.
    return player ? SUnitCanAttack(game, searcher, unit) : 1;
}

// Parameters are numbered from 1 and chosen by the difficulty column. A number out of range or a
// missing row gives 0, which for a percentage means a chance that does not come up.
std::int32_t AiParamOf(SGAMEDATA* game, Unit* unit, int n)
{
    const MonStatsRecord* row = MonsterRowOf(unit);
    if (!row || n < 1 || n > MONSTATS_AI_PARAMS)
        return 0;
    return row->nAiParam[n - 1][MonsterDifficultyColumn(game)];
}

// Gives 0 to 99, so comparing with less than p holds in p of 100 cases. Each call moves the unit's
// seed.
std::int32_t AiRoll(Unit* unit) { return static_cast<std::int32_t>(SeedStep(&unit->seed) % 100); }
