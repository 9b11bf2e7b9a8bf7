// The placement operations that do and hit functions share. Offsets are subtiles, x then y.
#include "server/missiles/missile_patterns.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/missiles/missile_data.h"
#include "model/paths/path_move.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/missiles/missile_modes.h"
#include "server/missiles/missile_services.h"
#include "server/server_units.h"
#include "tables/missiles.h"
#include "tables/seed.h"

// Builds sub-missiles for a running missile: each placement fills one parameter block, changes the
// start or target per entry, and passes it to the creator. The block names the missile's owner and
// carries its skill and level; the rings and the per-unit callbacks take these from their caller
// instead. The offset tables serve as start shifts for a scatter and as flight directions for a
// ring. Operations belonging to other subsystems, such as portals, go through the service hooks,
// read at each call. The rest moves a missile with its owner or recomputes its path.
const MissileOffset MissileRing16[MISSILE_RING16_COUNT] = {
    {0, 2},  {1, 2},   {2, 2},   {2, 1},   {2, 0},  {2, -1}, {2, -2}, {1, -2},
    {0, -2}, {-1, -2}, {-2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}, {-1, 2},
};
// The same points as every second entry of MissileRing16, in the same order, so a step of 1 here
// matches a step of 2 there.
const MissileOffset MissileRing8[MISSILE_RING8_COUNT] = {
    {0, 2}, {2, 2}, {2, 0}, {2, -2}, {0, -2}, {-2, -2}, {-2, 0}, {-2, 2},
};
// Starts on the x axis and turns the opposite way from MissileRing8, so equal indices in the two
// tables don't point the same way.
const MissileOffset MissileWideRing8[MISSILE_RING8_COUNT] = {
    {16, 0}, {16, 16}, {0, 16}, {-16, 16}, {-16, 0}, {-16, -16}, {0, -16}, {16, -16},
};
// The order matters when a caller strides through the table: a step of 3 uses entries 0, 3, 6, 9,
// 12 and 15 only.
const MissileOffset MissileScatter18[MISSILE_SCATTER_COUNT] = {
    {2, -2},  {-2, -2}, {0, 2},   {0, 5},   {-3, 3},  {0, 3},  {3, 3},  {-1, 2}, {1, 1},
    {-1, -1}, {2, -1},  {-4, -2}, {-3, -2}, {-1, -3}, {0, -4}, {1, -3}, {3, -3}, {4, -2},
};

// Any index is accepted. The cast to an unsigned type before the remainder makes negative ones
// wrap backwards, since 64 divides the type's range: -1 gives entry 63 and 64 gives entry 0.
MissileOffset MissileCircle64(std::int32_t index)
{
    // Computed once, on the first call, then only read.
    static const auto table = []
    {
        std::array<MissileOffset, MISSILE_CIRCLE64_COUNT> t{};
        const double pi = std::acos(-1.0);
        for (int k = 0; k < MISSILE_CIRCLE64_COUNT; ++k)
        {
            const double a = 2.0 * pi * k / MISSILE_CIRCLE64_COUNT;
            // Truncation pulls both axes toward the centre: entry 1 is about (29.86, 2.94) and
            // becomes (29, 2), while entry 0 stays (30, 0).
            t[k] = {static_cast<std::int32_t>(std::trunc(30.0 * std::cos(a))),
                    static_cast<std::int32_t>(std::trunc(30.0 * std::sin(a)))};
        }
        return t;
    }();
    return table[static_cast<std::size_t>(index) % MISSILE_CIRCLE64_COUNT];
}

namespace
{
Unit* sCreate(SGAMEDATA* game, MissileCreateParams* p) { return MissilesCreateMissile(game, p); }

bool sValidClass(std::int32_t classId) { return DataTblsGetMissilesRecord(classId) != nullptr; }

// Ring members start at the centre and fly toward their offset at the class's Param1 in halves.
MissileCreateParams sRingParams(Unit* owner, Unit* centre, std::int32_t classId, std::int32_t skill,
                                std::int32_t level, const MissilesRecord* row)
{
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET | MISSILE_CREATE_VELOCITY |
              MISSILE_CREATE_FINE_VELOCITY;
    p.owner = owner;
    p.source = centre;
    p.classId = classId;
    p.skill = skill;
    p.level = level;
    p.sourceX = UnitsGetX(centre);
    p.sourceY = UnitsGetY(centre);
    // A Param1 of 3 gives 384. The caller must have checked that row isn't null, and fills in the
    // target for each entry.
    p.velocity = row->nParam[0] * 128;
    return p;
}
} // namespace

MissileCreateParams MissModeMakeParams(SGAMEDATA* game, Unit* missile, std::int32_t classId, std::uint32_t flags)
{
    MissileCreateParams p{};
    p.flags = flags;
    // The owner may come back null. Callers that need one test it themselves.
    p.owner = MissModeGetOwner(game, missile);
    p.source = missile;
    p.classId = classId;
    p.skill = MissileGetSkill(missile);
    p.level = MissileGetLevel(missile);
    return p;
}

Unit* MissModeCreateAtMissile(SGAMEDATA* game, Unit* missile, std::int32_t classId, std::uint32_t extraFlags)
{
    MissileCreateParams p = MissModeMakeParams(game, missile, classId, MISSILE_CREATE_AT_POINT | extraFlags);
    p.sourceX = p.targetX = UnitsGetX(missile);
    p.sourceY = p.targetY = UnitsGetY(missile);
    return sCreate(game, &p);
}

Unit* MissModeFireAt(SGAMEDATA* game, Unit* missile, std::int32_t classId)
{
    Unit* owner = MissModeGetOwner(game, missile);
    if (!owner)
        return nullptr;
    const std::int32_t x = UnitsGetX(missile), y = UnitsGetY(missile);
    // The hook gets the owner, not the missile, as the one who fires, which is why a missing owner
    // ends the call earlier.
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.fireMissileAt)
        return hooks.fireMissileAt(game, owner, classId, x, y, MissileGetSkill(missile), MissileGetLevel(missile));
    return MissModeCreateAtMissile(game, missile, classId, 0);
}

void MissModeCreateTrail(SGAMEDATA* game, Unit* missile, std::int32_t classId, std::int32_t lifetime,
                         std::int32_t loopValue)
{
    DynamicPath* path = UnitsGetPath(missile);
    // A trail piece is made only when the path has the entered-subtile flag set; on other frames
    // the call does nothing.
    if (!path || !(path->flags & PATHFLAG_ENTERED_SUBTILE))
        return;
    MissileCreateParams p =
        MissModeMakeParams(game, missile, classId, MISSILE_CREATE_AT_POINT | MISSILE_CREATE_VELOCITY);
    if (!p.owner)
        return;
    p.sourceX = UnitsGetX(missile);
    p.sourceY = UnitsGetY(missile);
    p.velocity = 0;
    if (lifetime > 0)
    {
        p.flags |= MISSILE_CREATE_LIFETIME;
        p.lifetime = lifetime;
    }
    if (loopValue > 0)
    {
        p.flags |= MISSILE_CREATE_LOOPS;
        // loopValue only switches the loops on; the count comes from the level, so level 5 gives 8
        // and level 1 gives 0.
        p.loopCount = 2 * p.level - 2;
    }
    sCreate(game, &p);
}

void MissModeSpawnAround(SGAMEDATA* game, Unit* missile, std::int32_t a, std::int32_t b, std::int32_t classId,
                         std::uint32_t mask)
{
    const std::int32_t elapsed = MissileGetElapsedFrames(missile);
    DungeonRoom* room = UnitsGetRoom(missile);
    // The zero test must come first, as it guards the remainder. With a period of 5 the missile
    // spawns at ages 0, 5, 10 and so on.
    if (b == 0 || elapsed % b != 0 || !MissModeGetOwner(game, missile) || !room)
        return;
    const std::int32_t x = UnitsGetX(missile), y = UnitsGetY(missile);
    // The missile's own seed is set anew from its age plus x before the two draws, so earlier
    // rolls don't carry into them.
    SeedInitLow(&missile->seed, static_cast<std::uint32_t>(elapsed + x));
    // Widened to 64 bits so that doubling a large half size can't overflow.
    const std::int64_t n = 2 * std::int64_t{a} - 2;
    std::int32_t dx, dy;
    // With a half size of 1 there is nothing to roll and the offset is 0.
    if (n < 1)
        dx = dy = 1 - a;
    else
    {
        const auto un = static_cast<std::uint32_t>(std::min<std::int64_t>(n, 0x7FFFFFFF));
        const auto roll = [&]
        {
            const std::uint32_t r = SeedStep(&missile->seed);
            // A power of two is reduced with a mask, other ranges with a remainder; both give 0 to
            // n - 1.
            return static_cast<std::int32_t>((un & (un - 1)) == 0 ? r & (un - 1) : r % un);
        };
        // A half size of 5 makes n 8, so each axis falls in -4 to 3. Each roll advances the seed,
        // so swapping x and y would change where missiles land.
        dx = roll() - (a - 1);
        dy = roll() - (a - 1);
    }
    const std::int32_t px = x + dx, py = y + dy;
    // A blocked subtile isn't rolled again; this spawn is dropped until the next period.
    if (CollisnGetMaskAt(room, px, py, mask) != 0)
        return;
    MissileCreateParams p =
        MissModeMakeParams(game, missile, classId, MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET);
    p.sourceX = px;
    p.sourceY = py;
    sCreate(game, &p);
}

void MissModeCreateRing16(SGAMEDATA* game, Unit* owner, Unit* centre, std::int32_t classId, std::int32_t skill,
                          std::int32_t level, std::int32_t secondStep, std::int32_t firstStep,
                          std::int32_t loopCount)
{
    const MissilesRecord* row = DataTblsGetMissilesRecord(classId);
    if (!owner || !centre || !row)
        return;
    MissileCreateParams p = sRingParams(owner, centre, classId, skill, level, row);
    if (loopCount > 0)
    {
        p.flags |= MISSILE_CREATE_LOOPS;
        p.loopCount = loopCount;
    }
    // A step of zero or less becomes 1, otherwise the loop would not advance.
    const std::int32_t s = std::max(firstStep, 1);
    for (std::int32_t i = 0; i < MISSILE_RING16_COUNT; i += s)
    {
        p.targetX = MissileRing16[i].x;
        p.targetY = MissileRing16[i].y;
        sCreate(game, &p);
    }
    if (secondStep == 0)
        return;
    // The second pass reuses the block, loops included, and changes only the speed, now from
    // Param2. Steps of 2 and 2 send the even entries out at the first speed and the odd ones at
    // the second.
    p.velocity = row->nParam[1] * 128;
    // A negative step would never reach the end: it makes entry 1 alone.
    const std::int32_t t = secondStep > 0 ? secondStep : MISSILE_RING16_COUNT;
    for (std::int32_t i = 1; i < MISSILE_RING16_COUNT; i += t)
    {
        p.targetX = MissileRing16[i].x;
        p.targetY = MissileRing16[i].y;
        sCreate(game, &p);
    }
}

void MissModeCreateRing8(SGAMEDATA* game, Unit* owner, Unit* centre, std::int32_t classId, std::int32_t skill,
                         std::int32_t level, std::int32_t step)
{
    const MissilesRecord* row = DataTblsGetMissilesRecord(classId);
    if (!owner || !centre || !row)
        return;
    MissileCreateParams p = sRingParams(owner, centre, classId, skill, level, row);
    p.flags |= MISSILE_CREATE_LOOPS;
    // Loops are always set here, and level 1 gives a count of 0.
    p.loopCount = level - 1;
    const std::int32_t s = std::max(step, 1);
    for (std::int32_t i = 0; i < MISSILE_RING8_COUNT; i += s)
    {
        p.targetX = MissileRing8[i].x;
        p.targetY = MissileRing8[i].y;
        sCreate(game, &p);
    }
}

void MissModeCreateScatter18(SGAMEDATA* game, Unit* missile, std::int32_t classId, std::int32_t lifetime,
                             std::int32_t step)
{
    if (classId < 0)
        return;
    MissileCreateParams p = MissModeMakeParams(game, missile, classId, MISSILE_CREATE_AT_POINT);
    if (lifetime > 0)
    {
        p.flags |= MISSILE_CREATE_LIFETIME;
        p.lifetime = lifetime;
    }
    const std::int32_t x = UnitsGetX(missile), y = UnitsGetY(missile);
    const std::int32_t s = std::max(step, 1);
    for (std::int32_t i = 0; i < MISSILE_SCATTER_COUNT; i += s)
    {
        // The offsets shift the starting point here, unlike in the rings, where they set the
        // target.
        p.sourceX = x + MissileScatter18[i].x;
        p.sourceY = y + MissileScatter18[i].y;
        sCreate(game, &p);
    }
}

void MissModeFillCircle(SGAMEDATA* game, Unit* missile, std::int32_t radius, std::int32_t classId,
                        std::int32_t lifetime)
{
    DungeonRoom* room = UnitsGetRoom(missile);
    if (!room || !sValidClass(classId))
        return;
    // The cut bounds the work: at radius 16 the square below has 33 x 33 = 1089 cells. A negative
    // radius becomes 0, which leaves the centre alone.
    const std::int32_t r = std::clamp(radius, 0, MISSILE_MAX_CIRCLE_RADIUS);
    MissileCreateParams p = MissModeMakeParams(game, missile, classId, MISSILE_CREATE_AT_POINT);
    if (lifetime > 0)
    {
        p.flags |= MISSILE_CREATE_LIFETIME;
        p.lifetime = lifetime;
    }
    const std::int32_t cx = UnitsGetX(missile), cy = UnitsGetY(missile);
    for (std::int32_t dx = -r; dx <= r; ++dx)
        for (std::int32_t dy = -r; dy <= r; ++dy)
        {
            // Radius 2 keeps 13 cells: (2, 0) passes with 4, (2, 1) fails with 5.
            if (dx * dx + dy * dy > r * r)
                continue;
            const std::int32_t x = cx + dx, y = cy + dy;
            // No missile of the circle stands behind a wall as seen from its centre.
            const CollisnPoint start{cx, cy};
            CollisnPoint end{x, y};
            // The centre skips the trace, as it has no line to follow.
            if ((dx || dy) && CollisnTraceLine(room, &start, &end, 0x4))
                continue;
            // A cell can lie in a neighbouring room or in none, so its room is looked up for each
            // cell. Town rooms are left out only when the hook that recognises them is installed.
            DungeonRoom* at = RoomFindForSubtile(room, x, y);
            if (!at || (RoomGetHooks().isTownRoom && RoomGetHooks().isTownRoom(at)))
                continue;
            p.sourceX = x;
            p.sourceY = y;
            sCreate(game, &p);
        }
}

void MissModeMoveToOwner(SGAMEDATA* game, Unit* missile)
{
    Unit* owner = MissModeGetOwner(game, missile);
    DynamicPath* path = UnitsGetPath(missile);
    if (!owner || !path || !UnitsGetRoom(owner))
        return;
    // Must be read before the move, because the room update needs the room the missile came from.
    DungeonRoom* before = UnitsGetRoom(missile);
    PathSetPosition(path, missile, UnitsGetRoom(owner), UnitsGetX(owner), UnitsGetY(owner));
    if (UnitsGetRoom(missile) != before)
        SUnitUpdateRoom(game, missile, before);
}

// The missile lasts as long as its owner lives. Then the frame is set to 10 before every step, and
// the step's own result is not used: the answer is always keep. With a dead or missing owner it
// ends through a hit without a target, and the caller is told to remove it.
int MissModeFollowOwner(SGAMEDATA* game, Unit* missile)
{
    Unit* owner = MissModeGetOwner(game, missile);
    if (owner && !SUnitIsDead(owner))
    {
        MissModeMoveToOwner(game, missile);
        MissileSetCurrentFrame(missile, 10);
        MissModeStep(game, missile);
        return MISSILE_KEEP;
    }
    MissModeMissileHit(game, missile, nullptr, 1);
    return MISSILE_REMOVE;
}

void MissModeOpenTownPortal(SGAMEDATA* game, Unit* missile, std::int32_t objectClass)
{
    // Value 40 and the room's status flag are set whether or not a hook is installed.
    MissileSetValue40(missile, 1);
    DungeonRoom* room = UnitsGetRoom(missile);
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.openTownPortal)
        hooks.openTownPortal(game, MissModeGetOwner(game, missile), room, UnitsGetX(missile), UnitsGetY(missile),
                             objectClass);
    if (room)
        DungeonSetRoomStatusFlag(room, 1);
}

void MissModeOpenQuestPortal(SGAMEDATA* game, Unit* missile)
{
    MissileSetValue40(missile, 1);
    DungeonRoom* room = UnitsGetRoom(missile);
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.openQuestPortal)
        hooks.openQuestPortal(game, room, missile);
    if (room)
        DungeonSetRoomStatusFlag(room, 1);
}

void MissModeRestartSpreadPath(Unit* missile, std::uint32_t)
{
    DynamicPath* path = UnitsGetPath(missile);
    if (!path)
        return;
    // A lifetime of 300 frames gives a limit of 255.
    const std::int32_t limit = std::clamp(MissileGetTotalFrames(missile), 0, 255);
    SeedInitLow(&missile->seed, static_cast<std::uint32_t>(PathGetTargetX(path)));
    // The seed, type and limits are all set before the path is computed, so that the new path is
    // made from them.
    PathSetType(path, 10);
    PathSetStepLimits(path, limit);
    PathCompute(path, missile, 0);
}

namespace
{
int sCreateAtUnit(SGAMEDATA* game, Unit* unit, void* argument, bool anyLimit)
{
    auto* r = static_cast<MissileAtUnitRecord*>(argument);
    if (!unit || !r)
        return 0;
    // With a limit of 3 the fourth unit is refused. A limit of 0 refuses all units, unless
    // anyLimit is set, when zero or less means no cap.
    if (!(anyLimit && r->limit <= 0) && r->count >= r->limit)
        return 0;
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_TARGET_POINT;
    p.owner = r->owner;
    p.source = r->source;
    p.skill = r->skill;
    p.level = r->level;
    p.classId = r->classId;
    p.targetX = UnitsGetX(unit);
    p.targetY = UnitsGetY(unit);
    MissilesCreateMissile(game, &p);
    // Counted even when the creator refuses the missile, so the limit applies to units tried.
    ++r->count;
    return 1;
}
} // namespace

// An area search callback; record must point to a MissileAtUnitRecord, whose count carries over
// from unit to unit.
int MissModeCreateAtUnit(SGAMEDATA* game, Unit* unit, void* record)
{
    return sCreateAtUnit(game, unit, record, false);
}

int MissModeCreateAtUnitAny(SGAMEDATA* game, Unit* unit, void* record)
{
    return sCreateAtUnit(game, unit, record, true);
}

// The search passes the missile as its free argument, while the hook wants it before the unit. The
// final 0 leaves the chance roll in place, and the unit counts even without a hook.
int MissModeSkill124Chance(SGAMEDATA* game, Unit* unit, void* missile)
{
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.skill124Effect)
        hooks.skill124Effect(game, static_cast<Unit*>(missile), unit, 0);
    return 1;
}

// Differs from the chance version only in the final 1, which skips the roll.
int MissModeSkill124Always(SGAMEDATA* game, Unit* unit, void* missile)
{
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.skill124Effect)
        hooks.skill124Effect(game, static_cast<Unit*>(missile), unit, 1);
    return 1;
}
