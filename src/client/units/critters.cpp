// Critters: small monsters only the client knows. A room's critters come from its level row
// and its own seed, so a room always gets the same ones; each decides its little moves every
// frame through the monsters' own mode events.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

#include "client/units/monster.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "tables/levels.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
// The table's capacity: CritterPlayerAdd ignores a ninth player.
constexpr int kPlayers = 8;
// What blocks a spawn position, and what sFlee tests against when the critter has no monster data.
constexpr std::uint32_t kBlockMask = 0x3F11;
// Stands for "nobody found": larger than the limits the distances are compared with, so it fails
// the nearness tests.
constexpr std::int32_t kFar = 0x7FFFFFFF;

struct State
{
    // The pointers are borrowed. CritterThink reads through them, so a player has to leave the
    // table before its unit is freed.
    CUnit* players[kPlayers] = {};
    // Keyed by place and not by pointer, so a room record made anew at the same spot still counts
    // as seen until CritterForgetRooms.
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> seen; // level, x, y of a room
};
State s;

// The larger of the two axis distances, so a diagonal step costs the same as a straight one:
// offsets 3 and -7 give 7.
std::int32_t sDistance(const CUnit* a, const CUnit* b)
{
    return std::max(std::abs(a->x - b->x), std::abs(a->y - b->y));
}

// A draw from 0 to n - 1. An n of 0 or less gives 0 and leaves the seed where it was, which
// matters to the draws that follow.
std::int32_t sMod(Seed* seed, std::int32_t n)
{
    if (n <= 0)
        return 0;
    const std::uint32_t r = SeedStep(seed), un = static_cast<std::uint32_t>(n);
    // For a power of two the mask equals the remainder: n 8 and draw 29 give 29 & 7 = 5, as 29 % 8
    // does.
    return static_cast<std::int32_t>((un & (un - 1)) == 0 ? r & (un - 1) : r % un);
}

// On false both outputs stay untouched, so the caller's nulls remain. The class test covers both
// rows, which is why the second lookup can go through the first without a check.
bool sLooks(const CUnit* unit, const MonStatsRecord** stats, const MonStats2Record** looks)
{
    if (!CMonsterClassIsValid(unit->classId))
        return false;
    *stats = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    *looks = DataTblsGetMonStats2Record((*stats)->wMonStatsEx);
    return true;
}

// A position in no room counts as blocked. Sizes below 1 are tested as 1.
bool sFree(std::int32_t x, std::int32_t y, std::int32_t size, std::uint32_t mask)
{
    DungeonRoom* room = CUnitFindRoomForUnit(x, y);
    return room && CollisnGetMaskForSize(room, x, y, std::max(1, size), mask) == 0;
}

// Sends a mode event with a target position. The path's type and step limit are copied into the
// record at this moment, so changes to the path must come before the call.
void sEvent(CUnit* c, int event, std::int32_t x, std::int32_t y, std::uint32_t speed)
{
    ModeEventParams p;
    p.word[0] = static_cast<std::uint32_t>(x), p.word[1] = static_cast<std::uint32_t>(y);
    if (CPlayerPath* path = CUnitGetPath(c))
        p.word[3] = static_cast<std::uint32_t>(path->type),
        p.word[5] = static_cast<std::uint32_t>(path->stepLimit);
    p.word[4] = speed;
    CMonsterHandleModeEvent(event, c, &p);
}

void sStand(CUnit* c) { sEvent(c, 7, c->x, c->y, 0); }

// Unlike sEvent this sends only the position; the path words and the speed keep the record's
// defaults.
void sDie(CUnit* c)
{
    ModeEventParams p;
    p.word[0] = static_cast<std::uint32_t>(c->x), p.word[1] = static_cast<std::uint32_t>(c->y);
    CMonsterHandleModeEvent(8, c, &p);
}

// Steps directly away from `from`, by sign on each axis. Only the first subtile is tested, not the
// whole way: a critter at (10, 10) fleeing (12, 10) with n 4 tests (9, 10) and heads for (6, 10).
// False means nothing was sent, so the caller may choose another move.
bool sFlee(CUnit* c, const CUnit* from, std::int32_t n, int event, std::uint32_t speed)
{
    const std::int32_t dx = (c->x > from->x) - (c->x < from->x), dy = (c->y > from->y) - (c->y < from->y);
    const CMonsterData* d = c->monster;
    if (!sFree(c->x + dx, c->y + dy, 1, d ? d->footprintMask : kBlockMask))
        return false;
    sEvent(c, event, c->x + n * dx, c->y + n * dy, speed);
    return true;
}

// Both axes move by n, so the target is always one of four diagonal points. Two draws are taken, x
// first, and the target is not tested for being free.
void sWander(CUnit* c, CMonsterData* d, std::int32_t n, int event, std::uint32_t speed)
{
    const std::int32_t sx = (SeedStep(&d->seed) & 1) ? n : -n, sy = (SeedStep(&d->seed) & 1) ? n : -n;
    sEvent(c, event, c->x + sx, c->y + sy, speed);
}

// Aims at a unit by type and id instead of a position; a null target is sent as type 6 with an id
// of all ones.
void sWalkTo(CUnit* c, const CUnit* to)
{
    ModeEventParams p;
    p.word[0] = to ? to->type : 6, p.word[1] = to ? to->id : 0xFFFFFFFFu;
    p.word[4] = 6;
    CMonsterHandleModeEvent(0, c, &p);
}

bool sNeutral(const CUnit* c) { return c->mode == CMON_NU; }
bool sDead(const CUnit* c) { return c->mode == CMON_DT || c->mode == CMON_DD; }

// Carried through the store's walks by sNearestOther. `best` stays null when nothing is nearer
// than 64.
struct Nearest
{
    CUnit* critter;
    CUnit* best = nullptr;
    std::int32_t distance = kFar;
};

void sNearestOther(CUnit* u, void* ctx)
{
    auto* n = static_cast<Nearest*>(ctx);
    // Leaving out classes 149 and 556, which themselves move by sFastFlee, keeps critters from
    // running from them.
    if (u == n->critter || IsUnitInactive(u) ||
        (u->type == CUNIT_MONSTER && (u->classId == 149 || u->classId == 556)))
        return;
    const std::int32_t dist = sDistance(n->critter, u);
    // The strict comparison keeps the first of several units at the same distance.
    if (dist < n->distance && dist < 64)
        n->best = u, n->distance = dist;
}

// The nearest player or monster of those the client holds.
Nearest sFindNearestUnit(CUnit* c)
{
    Nearest n{c};
    for (std::uint32_t type : {CUNIT_PLAYER, CUNIT_MONSTER})
    {
        // Both walks share one record, so the result is the nearest over the main and the local
        // units together.
        CUnitForEachMain(type, sNearestOther, &n);
        CUnitForEachLocal(type, sNearestOther, &n);
    }
    return n;
}

struct Corpse
{
    CUnit* critter;
    CMonsterData* d;
    CUnit* found = nullptr;
};

// Picks a corpse 3 to 25 away from the critter and at least 8 from the local player. Each later
// match replaces the earlier one, so the last to win its coin toss is kept.
void sCorpse(CUnit* u, void* ctx)
{
    auto* k = static_cast<Corpse*>(ctx);
    const bool dead = (u->type == CUNIT_MONSTER && (u->mode == 0 || u->mode == 12)) ||
                      (u->type == CUNIT_PLAYER && (u->mode == 0 || u->mode == 17));
    const CUnit* player = GetPlayerUnit();
    const std::int32_t dist = sDistance(k->critter, u);
    // The draw stands last so that only corpses passing the other tests move the seed; moving it
    // forward would change the critter's later choices.
    if (u != k->critter && dead && dist >= 3 && dist <= 25 && (!player || sDistance(player, u) >= 8) &&
        (SeedStep(&k->d->seed) & 1))
        k->found = u;
}

// Here the threat is any nearby player or monster, not just the players CritterThink measures.
// With nobody within reach the critter does nothing this frame.
void sFastFlee(CUnit* c, CMonsterData* d, std::int32_t threshold, std::int32_t flee, int event)
{
    const Nearest n = sFindNearestUnit(c);
    if (!n.best)
        return;
    d->footprintMask = 0x3C01;
    if (n.distance <= threshold)
    {
        // Set before sFlee, which tests the next subtile with this very mask: a fleeing critter is
        // no longer stopped by the 0x3000 bits. The next call with somebody near puts the full
        // mask back first.
        d->footprintMask = 0xC01;
        // A blocked way out becomes a random diagonal dash at the same speed, so a cornered
        // critter still moves.
        if (!sFlee(c, n.best, flee, event, 120))
            sWander(c, d, flee, event, 120);
    }
    else if (SeedStep(&d->seed) % 100 < 30)
        sWander(c, d, 2, 1, 0);
    else
        d->idleCounter = 5;
}
} // namespace

void CritterPlayerAdd(CUnit* player)
{
    // The whole table is searched first because removals leave holes: filling the first hole at
    // once could enter a player twice. A null player changes nothing.
    for (CUnit*& slot : s.players)
        if (slot == player)
            return;
    for (CUnit*& slot : s.players)
        if (!slot)
        {
            slot = player;
            return;
        }
}

void CritterPlayerRemove(CUnit* player)
{
    for (CUnit*& slot : s.players)
        if (slot == player)
            slot = nullptr;
}

void CritterPlayersClear()
{
    for (CUnit*& slot : s.players)
        slot = nullptr;
}

int CritterPlayerCount()
{
    return static_cast<int>(std::count_if(std::begin(s.players), std::end(s.players), [](CUnit* u) { return u; }));
}

std::uint32_t CritterGetIdleCounter(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    return d ? d->idleCounter : 0;
}

std::uint32_t CritterGetBusyFlag(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    return d ? d->busy : 0;
}

int CritterSpawnInRoom(DungeonRoom* room)
{
    const LevelsRecord* level = room ? DataTblsGetLevelRecord(DungeonGetLevelIdOfRoom(room)) : nullptr;
    if (!level)
        return 0;
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    Seed seed = room->seed; // a copy: the room's later draws stay as they were
    int made = 0;
    for (int i = 0; i < LEVELS_CHAMPIONS; ++i)
    {
        const std::int32_t cls = level->wCMon[i];
        // The first negative or 0xFFFF class ends the list; later columns are not read.
        if (cls < 0 || cls == 0xFFFF)
            break;
        // The chance is drawn before the class is checked, so an invalid class still uses its draw
        // and the entries after it keep their results. A chance of 30 passes for draws 0 to 29.
        if (sMod(&seed, 100) >= level->wCPct[i] || !CMonsterClassIsValid(static_cast<std::uint32_t>(cls)))
            continue;
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(cls);
        const MonStats2Record* looks = DataTblsGetMonStats2Record(row->wMonStatsEx);
        // The draw leaves out the upper bound: 2 and 5 give 2 to 4. Equal bounds take no draw.
        std::int32_t group =
            row->nMaxGrp > row->nMinGrp ? row->nMinGrp + sMod(&seed, row->nMaxGrp - row->nMinGrp) : row->nMinGrp;
        // An amount of 0 leaves the group as it is instead of emptying it.
        if (level->wCAmt[i])
            group *= level->wCAmt[i];
        group = std::min(group, 64); // a table's numbers never flood the local table
        // Each member gets ten tries of its own; one that finds no free place is dropped and the
        // next begins.
        for (int m = 0; m < group; ++m)
            for (int tries = 0; tries < 10; ++tries)
            {
                // x is drawn before y, and changing that order would move every critter. A width
                // of 40 gives offsets 0 to 38.
                const std::int32_t x = c.subtileX + sMod(&seed, c.subtileWidth - 1),
                                   y = c.subtileY + sMod(&seed, c.subtileHeight - 1);
                if (CollisnGetMaskForSize(room, x, y, std::max<std::int32_t>(1, looks->nSizeX), kBlockMask) == 0)
                {
                    // Only units really made are counted, but a failed creation ends this member's
                    // tries too.
                    made += CreateLocalUnit(static_cast<std::uint32_t>(cls), x, y, CUNIT_MONSTER, 0) != nullptr;
                    break;
                }
            }
    }
    return made;
}

void CritterForgetRooms() { s.seen.clear(); }

void CritterSpawnInNewRooms()
{
    CUnit* player = GetPlayerUnit();
    DungeonRoom* room = GetPlayerRoom();
    if (!player || !room)
        return;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room, &near, &count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        DungeonRoom* r = near[i];
        if (!r)
            continue;
        DungeonRoomCoords c{};
        DungeonGetRoomCoords(r, &c);
        // The room is marked before it is filled, so one that yielded no critters is not rolled
        // again.
        if (s.seen.insert({DungeonGetLevelIdOfRoom(r), c.subtileX, c.subtileY}).second)
            CritterSpawnInRoom(r);
    }
}

int CMonsterSpawnNearUnit(CUnit* unit, std::uint32_t classId, int count)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d || !CMonsterClassIsValid(classId))
        return 0;
    const MonStatsRecord* stats = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(classId));
    const MonStats2Record* looks = DataTblsGetMonStats2Record(stats->wMonStatsEx);
    int made = 0;
    // Ten tries in all, whatever the count.
    for (int tries = 0; tries < 10 && made < count; ++tries)
    {
        // The remainder 0 to 4 less 2 gives an offset from -2 to 2. These draws move the unit's
        // own seed, so each call continues from the last.
        const std::int32_t x = unit->x + static_cast<std::int32_t>(SeedStep(&d->seed) % 5) - 2;
        const std::int32_t y = unit->y + static_cast<std::int32_t>(SeedStep(&d->seed) % 5) - 2;
        if (sFree(x, y, looks->nSizeX, kBlockMask) && CreateLocalUnit(classId, x, y, CUNIT_MONSTER, 0))
            ++made;
    }
    return made;
}

// Waits out the idle counter, finds the nearest player, rests when that is far off, and otherwise
// lets the zoo rule or the class choose a move. Units without the local flag are left alone.
void CritterThink(CUnit* c)
{
    CMonsterData* d = CMonsterGetData(c);
    const MonStatsRecord* stats = nullptr;
    const MonStats2Record* looks = nullptr;
    if (!d || !(c->flags1 & CUNIT_F1_LOCAL))
        return;
    // Only the zoo rule reads the rows; the class rules go by class id alone.
    const bool rows = sLooks(c, &stats, &looks);
    // A counter of 20 skips the next 20 calls, and the one after that thinks again.
    if (d->idleCounter > 0)
    {
        --d->idleCounter;
        return;
    }
    CUnit* nearest = nullptr;
    std::int32_t distance = kFar;
    for (CUnit* p : s.players)
        if (p && p->mode != 0 && p->mode != 12)
        {
            const std::int32_t dist = sDistance(c, p);
            if (dist < distance)
                nearest = p, distance = dist;
        }
    // With no usable player in the table the local one stands in, but at kFar, so the critter
    // takes the long rest below instead of reacting to it.
    if (!nearest && GetPlayerUnit())
        nearest = GetPlayerUnit(), distance = kFar;
    if (!nearest)
    {
        d->idleCounter = 25;
        sStand(c);
        return;
    }
    if (distance >= 31)
    {
        // The rest grows with the distance: 31 gives 16 frames, 100 gives 85, and 215 or more
        // gives the limit of 200.
        d->idleCounter = static_cast<std::uint32_t>(std::min(distance - 15, 200));
        sStand(c);
        return;
    }
    const bool sameSubtile = nearest->x == c->x && nearest->y == c->y;
    constexpr std::uint32_t kWalkMode = 1u << CMON_WL;
    // `rows` must be tested first, as `stats` is null without it. A zoo monster returns inside
    // this block and never reaches the class rules.
    if (rows && (stats->dwFlags & MONSTATS_FLAG_ZOO))
    {
        if (sDead(c) || !sNeutral(c))
            return;
        if (!(looks->dwModeFlags & kWalkMode))
        {
            d->idleCounter = 20;
            sStand(c);
            return;
        }
        // One draw decides: 0 to 39 stand, 40 to 59 approach the player, 60 to 79 flee, 80 to 99
        // wander.
        const std::uint32_t r = SeedStep(&d->seed) % 100;
        if (r < 40)
            d->idleCounter = 20, sStand(c);
        else if (r < 60)
            sWalkTo(c, nearest);
        else if (r < 80)
            sFlee(c, nearest, 8, 1, 4);
        else
            sWander(c, d, 8, 1, 4);
        return;
    }
    switch (c->classId)
    {
    case 149:
    case 268:
        if (sNeutral(c))
            sFastFlee(c, d, 3, 4, 12);
        break;
    case 556:
        if (!sNeutral(c))
            break;
        // A subtile with one of the 0x1C0 bits kills this class before it can flee.
        if (DungeonRoom* room = CUnitFindRoomForUnit(c->x, c->y);
            room && (CollisnGetMaskAt(room, c->x, c->y, 0x1C0)))
            sDie(c);
        else
            sFastFlee(c, d, 5, 6, 1);
        break;
    case 151:
    case 269:
    case 283:
    case 339:
    {
        if (sDead(c))
            break;
        // Checked before the neutral test, so a player on its subtile kills it in the middle of a
        // move as well.
        if (distance <= 1 && sameSubtile)
        {
            sDie(c);
            break;
        }
        if (!sNeutral(c))
            break;
        if (distance <= 3)
        {
            sFlee(c, nearest, 6, 1, 0);
            break;
        }
        CUnit* corpse = nullptr;
        // Corpses are looked for only with the players at least 8 away, and only among the main
        // units. The search may move the seed even when the critter is busy and ignores the
        // result.
        if (distance >= 8)
        {
            Corpse k{c, d};
            for (std::uint32_t type : {CUNIT_PLAYER, CUNIT_MONSTER})
                CUnitForEachMain(type, sCorpse, &k);
            corpse = k.found;
        }
        if (!d->busy)
        {
            if (corpse)
            {
                sWalkTo(c, corpse);
                d->busy = 1;
            }
            else if (SeedStep(&d->seed) % 100 > 74)
                sWander(c, d, 5, 1, 0);
            else
                d->idleCounter = 30, sStand(c);
        }
        else
        {
            // `busy` was set on starting toward a corpse. Each thought has a 20 percent chance of
            // clearing it, so the critter lingers before it seeks another.
            if (SeedStep(&d->seed) % 100 < 20)
                d->busy = 0;
            d->idleCounter = 32;
            sStand(c);
        }
        break;
    }
    case 157:
    case 158:
    case 319:
    {
        if (!sNeutral(c))
            break;
        const CUnit* player = GetPlayerUnit();
        // For these classes `busy` means it has set off once, so a new one is not removed before
        // its first move.
        if (d->busy && player && sDistance(c, player) >= 26)
        {
            RemoveClientUnit(c->id, c->type);
            // Leaves at once, because the unit and its data must not be touched after the removal.
            return;
        }
        if (!player)
            break;
        d->busy = 1;
        const bool xAxis = SeedStep(&d->seed) & 1;
        const std::int32_t far = (SeedStep(&d->seed) & 1) ? 40 : -40;
        const std::int32_t other =
            static_cast<std::int32_t>(SeedStep(&d->seed) % 40) * ((SeedStep(&d->seed) & 1) ? 1 : -1);
        // A point 40 away from the player on one axis and at most 39 on the other.
        const std::int32_t tx = player->x + (xAxis ? far : other), ty = player->y + (xAxis ? other : far);
        d->path.stepLimit = 90;
        // The same as c + 3 * (t - c), so the critter passes the point and flies on: from x 100
        // with tx 140 it aims at 220.
        sEvent(c, 1, 3 * tx - 2 * c->x, 3 * ty - 2 * c->y, 0);
        break;
    }
    case 159:
        if (!sNeutral(c))
            break;
        if (distance > 4)
            sWander(c, d, 9, 1, 0);
        else if (SeedStep(&d->seed) % 100 > 65)
            sWander(c, d, 12, 1, 30);
        else
            sFlee(c, nearest, 8, 1, 30);
        break;
    case 227:
    case 318:
        if (sDead(c))
            break;
        // Like the corpse seekers, it dies underfoot in any living mode.
        if (sameSubtile)
        {
            sDie(c);
            break;
        }
        if (!sNeutral(c))
            break;
        // Class 227 wanders without regard to the player; 318 runs when touched and otherwise
        // mostly rests.
        if (c->classId == 227)
        {
            if (SeedStep(&d->seed) % 100 < 40)
                d->idleCounter = 20, sStand(c);
            else
                sWander(c, d, 4, 1, 0);
        }
        else if (distance <= 1)
            sFlee(c, nearest, 4, 1, 0);
        else if (SeedStep(&d->seed) % 100 > 74)
            sWander(c, d, 4, 1, 0);
        else
            d->idleCounter = 32, sStand(c);
        break;
    case 278:
    case 279:
    case 280:
    case 281:
    case 282:
        break;
    case 574:
        if (!GetPlayerUnit())
            d->idleCounter = 5;
        break;
    default:
        sStand(c);
        break;
    }
}
