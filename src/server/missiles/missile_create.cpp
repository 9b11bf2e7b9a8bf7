// The missile creator: checks the request, finds the start room, works out speed, target,
// life and activation from the class's row, starts the path, copies the owner's damage into
// the missile's stats and rolls its pierces. Every refusal happens before the unit exists.
#include "server/missiles/missile_create.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/missiles/missile_calc.h"
#include "model/missiles/missile_data.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "platform/byte_order.h"
#include "proto/skill_fields.h"
#include "server/clients.h"
#include "server/combat/combat_hooks.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/missiles/missile_damage.h"
#include "server/missiles/missile_modes.h"
#include "server/missiles/missile_services.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/missiles.h"
#include "tables/seed.h"

namespace
{
// Stats the creator reads and writes.
constexpr std::uint32_t kMissileFlag2 = 0x2;
constexpr std::uint32_t kFootprintMask = 0x40;
// Fixed second half of the pierce seed; the first half is the owner's shot count, so equal counts
// give equal rolls.
constexpr std::uint32_t kPierceSeedHigh = 666;

bool sCanOwn(const Unit* owner)
{
    return owner && (owner->unitType == UNIT_PLAYER || owner->unitType == UNIT_MONSTER);
}

// Returns -1 when the missile gets no pierce stat at all, and 0 to 4 when rolls were made. The
// caller writes the stat only for 0 and up, so "no pierce" and "rolled none" stay distinct.
std::int32_t sPierceCount(Unit* owner, const MissilesRecord* row)
{
    if (!(row->wFlags & MISSILES_FLAG_PIERCE))
        return -1;
    const std::int32_t p = StatsGetUnitStat(owner, kStatPierce2, 0) + StatsGetUnitStat(owner, kStatPierce, 0);
    if (p == 0)
        return -1;
    // A local seed keeps these rolls from advancing the owner's or the missile's own seed.
    Seed seed;
    SeedSet(&seed, static_cast<std::uint32_t>(StatsGetUnitBaseStat(owner, kStatShotCount, 0)), kPierceSeedHigh);
    std::int32_t count = 0;
    while (count < MISSILE_MAX_PIERCE)
    {
        const std::uint32_t r = SeedStep(&seed) % 100u;
        // Each roll below p earns one more pierce and the first failure ends the run: with p at
        // 50, rolls of 30, 12 and 70 give 2. At 100 or more the loop runs to its cap. The signed
        // 64-bit compare makes a negative p fail at once instead of turning into a huge unsigned
        // number.
        if (static_cast<std::int64_t>(r) >= p)
            break;
        ++count;
    }
    return count;
}

// Estimates length without a square root, as the longer axis plus half the shorter: 30 by 40 gives
// 40 + 15 = 55, where the true length is 50.
std::int32_t sDistance(std::int32_t dx, std::int32_t dy)
{
    dx = std::abs(dx);
    dy = std::abs(dy);
    return std::max(dx, dy) + std::min(dx, dy) / 2;
}
} // namespace

Unit* MissilesCreateMissile(SGAMEDATA* game, const MissileCreateParams* p)
{
    // missileCount is only read here. MissilesInitMissileUnit raises it and
    // MissilesFreeMissileData lowers it.
    if (!game || !p || !sCanOwn(p->owner) || game->missileCount >= MISSILE_MAX_PER_GAME)
        return nullptr;
    const MissilesRecord* row = DataTblsGetMissilesRecord(p->classId);
    if (!row)
        return nullptr;
    Unit* owner = p->owner;

    std::int32_t sx, sy;
    if (p->flags & MISSILE_CREATE_AT_POINT)
    {
        sx = p->sourceX;
        sy = p->sourceY;
    }
    else
    {
        if (!p->source)
            return nullptr;
        sx = UnitsGetX(p->source);
        sy = UnitsGetY(p->source);
    }
    // The search starts from the owner's room even when the start is a free point; a point for
    // which no room is found refuses the missile.
    DungeonRoom* room = RoomFindForSubtile(UnitsGetRoom(owner), sx, sy);
    if (!room)
        return nullptr;

    // With neither target flag the target is the start itself. If both flags are set, the offset
    // wins.
    std::int32_t tx = sx, ty = sy;
    if (p->flags & MISSILE_CREATE_TARGET_OFFSET)
    {
        tx = sx + p->targetX;
        ty = sy + p->targetY;
    }
    else if (p->flags & MISSILE_CREATE_TARGET_POINT)
    {
        tx = p->targetX;
        ty = p->targetY;
    }

    // Speed is held in 1/256 units, and in 64 bits so the multiplications cannot overflow. A whole
    // velocity of 20 becomes 5120, and the 75 percent scale below makes it 3840.
    std::int64_t v;
    if (p->flags & MISSILE_CREATE_VELOCITY)
        v = (p->flags & MISSILE_CREATE_FINE_VELOCITY) ? p->velocity : std::int64_t{p->velocity} * 256;
    else
        v = std::int64_t{DataTblsGetMissileVelocity(p->classId, p->level)} * 256;
    // The list's stat is the percentage of speed that remains: 60 turns 5120 into 3072. A state
    // without a list leaves the speed alone.
    if ((row->wFlags & MISSILES_FLAG_CAN_SLOW) && StatsTestStateBit(owner, MISSILE_STATE_SLOWED))
        if (StatList* slow = StatsGetModifierList(owner, MISSILE_STATE_SLOWED))
            v = v * StatsGetListStat(slow, kStatSlowPercent, 0) / 100;
    const std::int64_t speed64 = v * 75 / 100;
    // A speed that would not fit the path's field is refused rather than wrapped.
    if (speed64 > 0x7FFFFFFF || speed64 < -0x7FFFFFFF)
        return nullptr;
    const auto speed = static_cast<std::int32_t>(speed64);

    Unit* target = p->target;
    // A missile with no speed needs no direction, so the nudges and the distance limit are skipped
    // for it.
    if (speed != 0)
    {
        // Start and target coincide, which gives no direction to fly in, so the target moves one
        // step along both axes.
        if (!target && tx == sx && ty == sy)
        {
            tx = sx + 1;
            ty = sy + 1;
        }
        else if (target && target != owner && UnitsGetX(target) == UnitsGetX(owner) &&
                 UnitsGetY(target) == UnitsGetY(owner))
        {
            // The target stands exactly on the owner, so following it would give no direction
            // either. The unit is dropped and the missile flies at a point beside the requested
            // one.
            target = nullptr;
            tx += 1;
            ty += 1;
        }
        else if (target)
        {
            // The unit's position replaces the requested point, so the distance check here and the
            // frame count further down measure to the unit.
            tx = UnitsGetX(target);
            ty = UnitsGetY(target);
        }
        if (std::abs(tx - sx) > MISSILE_MAX_TARGET_DISTANCE || std::abs(ty - sy) > MISSILE_MAX_TARGET_DISTANCE)
            return nullptr;
    }

    // Creation runs the set-up in MissilesInitMissileUnit, so the missile data that the frame
    // setters below write to already exists.
    Unit* missile = SUnitCreateUnit(UNIT_MISSILE, static_cast<std::uint32_t>(p->classId), sx, sy, game, room,
                                    SUNIT_CREATE_PLACE, row->nCollideType, 0);
    if (!missile)
        return nullptr;

    std::int64_t life;
    if (p->flags & MISSILE_CREATE_LIFETIME)
        life = p->lifetime;
    else
    {
        // A range of 20 with 2 per level gives 30 frames at level 5. The sub-loop length is then
        // added once per loopCount.
        life = row->nRange + std::int64_t{row->nLevRange} * p->level;
        if ((p->flags & MISSILE_CREATE_LOOPS) && row->nSubLoop)
            life += std::int64_t{row->nSubStop - row->nSubStart} * p->loopCount;
    }
    if (p->flags & MISSILE_CREATE_START_FRAME)
    {
        // Starting at a later frame takes those frames off the life and moves the animation on by
        // as much, framePos being in 1/256 frames.
        life -= p->startFrame;
        missile->framePos = p->startFrame * 256;
    }
    // The data words are 16 bits wide; a longer life is cut to the longest they hold.
    life = std::clamp<std::int64_t>(life, -0x8000, 0x7FFF);
    MissileSetTotalFrames(missile, static_cast<std::int32_t>(life));
    MissileSetCurrentFrame(missile, static_cast<std::int32_t>(life));
    const std::int32_t delay = (p->flags & MISSILE_CREATE_ACTIVATE) ? p->activateDelay : row->nActivate;
    // Activation is stored on the same scale as the current frame, as life minus delay: a life of
    // 30 with a delay of 4 stores 26.
    MissileSetActivateFrame(missile,
                            static_cast<std::int32_t>(std::clamp<std::int64_t>(life - delay, -0x8000, 0x7FFF)));

    DynamicPath* path = UnitsGetPath(missile);
    // The path is held at zero velocity while its target and masks are set. The real speed and
    // PathCompute come after them, so the route is computed from finished settings.
    PathSetVelocity(path, 0);
    if (target)
        PathSetTargetUnit(path, target);
    else
        PathSetTarget(path, tx, ty);
    PathSetFootprintMask(path, row->nCollision ? kFootprintMask : 0);
    PathSetBlockMask(path, MissModeGetCollideMask(row->nCollideType));
    if (row->wFlags & MISSILES_FLAG_CAN_DESTROY)
        missile->flags |= UNITFLAG_TARGETABLE;
    if (speed != 0)
    {
        PathSetVelocity(path, speed);
        PathCompute(path, missile, 0);
    }
    // The owner stands as the last unit hit until the missile hits something else.
    MissileSetLastHitUnit(missile, owner);
    PathSetAcceleration(path, row->nAccel);
    PathSetMaxVelocity(path, row->nMaxVel * 256);

    if (p->flags & MISSILE_CREATE_FRAMES_TO_TARGET)
    {
        // Replaces the current frame with the estimated flight time; total frames and the
        // activation frame stay as set above.
        const std::uint32_t d =
            static_cast<std::uint32_t>(sDistance(tx - UnitsGetX(missile), ty - UnitsGetY(missile)));
        std::uint32_t frames = 0;
        if (speed != 0)
        {
            // Works out as 4096 * d / speed: a distance of 20 at speed 3840 gives 21 frames. A
            // zero distance counts as 1, and a missile without speed gets 0 frames.
            const std::uint64_t num = d == 0 ? 65536u : std::uint64_t{d} * 65536u;
            frames = static_cast<std::uint32_t>(
                num / (static_cast<std::uint64_t>(static_cast<std::uint32_t>(speed)) * 16u));
        }
        MissileSetCurrentFrame(missile, static_cast<std::int32_t>(std::min<std::uint32_t>(frames, 0x7FFF)));
    }

    // The callback, the damage copy and the stat writes below all need a stat list on the missile.
    if (!missile->stats)
        StatsAllocUnitStatsEx(missile, 0, nullptr, nullptr);
    if (p->callback)
        p->callback(missile, p->callbackValue);
    MissileSetSkill(missile, p->skill);
    MissileSetLevel(missile, p->level);

    MissileDamage damage;
    MissileCalcDamage(&damage, owner, p->source, missile, p->level);
    MissileSetDamageStats(owner, missile, &damage, p->level);
    UnitsSetOwner(missile, owner);
    missile->flags &= ~static_cast<std::uint32_t>(UNITFLAG_TARGETABLE2);

    // A result of -1 leaves the stat unwritten.
    if (const std::int32_t pierces = sPierceCount(owner, row); pierces >= 0)
        StatsSetUnitStat(missile, kStatPierceCount, pierces, 0);
    if (p->flags & MISSILE_CREATE_TO_HIT)
        StatsSetUnitStat(missile, kStatAttackRating, p->toHit, 0);
    if (p->flags & MISSILE_CREATE_MISSILE_FLAG2)
        MissileSetFlags(missile, MissileGetFlags(missile) | kMissileFlag2);
    // The hook sees the missile with owner, damage and pierces in place. The damage rate is
    // written after it, so a value the hook gives that stat is replaced.
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.missileCreated)
        hooks.missileCreated(game, owner, missile);
    StatsSetUnitStat(missile, kStatMissileDamageRate, row->nDamageRate, 0);
    return missile;
}

// Counting happens here rather than in the creator, so a missile unit made by another route
// through the type hook counts too. Returns 0 only for a null game or unit.
int MissilesInitMissileUnit(SGAMEDATA* game, Unit* unit, std::uint32_t unitId)
{
    if (!game || !unit)
        return 0;
    MissileAllocData(unit);
    ++game->missileCount;
    unit->unitId = unitId;
    unit->flags &= ~static_cast<std::uint32_t>(UNITFLAG_SELECTABLE | UNITFLAG_TARGETABLE2);
    // Old events are cleared first, so the unit starts with just the one event added here.
    EventRemoveAllUnitEvents(game, unit);
    EventAddUnitEventNoFrame(game, unit, 0, 0, 0);
    return 1;
}

// On false, out is left untouched, so a caller must test the result before sending the buffer.
bool MissilesBuildAddMissile(SGAMEDATA* game, Unit* missile, std::int32_t sendTarget,
                             std::uint8_t out[SCMD_ADD_MISSILE_SIZE])
{
    if (!missile || missile->unitType != UNIT_MISSILE)
        return false;
    const MissilesRecord* row = MissModeGetRow(missile);
    Unit* owner = MissModeGetOwner(game, missile);
    if (!row || !owner || !(row->wFlags & MISSILES_FLAG_CLIENT_SEND))
        return false;
    ProtoAddMissile m;
    m.missileClass = static_cast<std::uint16_t>(missile->classId);
    m.x = static_cast<std::uint32_t>(UnitsGetX(missile));
    m.y = static_cast<std::uint32_t>(UnitsGetY(missile));
    // sendTarget is only tested against zero. Without it, or without a path, the message keeps the
    // target fields its type starts with.
    if (sendTarget != 0)
        if (DynamicPath* path = UnitsGetPath(missile))
        {
            m.targetX = static_cast<std::uint32_t>(PathGetTargetX(path));
            m.targetY = static_cast<std::uint32_t>(PathGetTargetY(path));
        }
    m.frame = static_cast<std::uint16_t>(MissileGetCurrentFrame(missile));
    m.ownerType = static_cast<std::uint8_t>(owner->unitType);
    m.ownerId = owner->unitId;
    m.level = static_cast<std::uint8_t>(MissileGetLevel(missile));
    m.pierces = static_cast<std::uint8_t>(StatsGetUnitStat(missile, kStatPierceCount, 0));
    const auto bytes = ProtoEncode(m);
    std::memcpy(out, bytes.data(), bytes.size());
    return true;
}

void MissilesSendMissileToClient(GameClient* client, SGAMEDATA* game, Unit* missile, std::int32_t sendTarget)
{
    std::uint8_t m[SCMD_ADD_MISSILE_SIZE];
    if (client && MissilesBuildAddMissile(game, missile, sendTarget, m))
        SCmdSendPreparedPacket(client, m, sizeof m);
}

void MissilesFreeMissileData(SGAMEDATA* game, Unit* missile)
{
    if (!missile)
        return;
    // The data must be checked before MissileFreeData runs. A unit that has no missile data does
    // not lower the count, and the count cannot drop below zero.
    if (missile->typeData && game && game->missileCount > 0)
        --game->missileCount;
    MissileFreeData(missile);
    if (game)
        EventRemoveAllUnitEvents(game, missile);
}

void MissilesFreeAllMissiles(SGAMEDATA* game)
{
    if (!game)
        return;
    // head is a reference to the hash slot itself, so each test of the loop reads the slot again
    // after a removal.
    for (Unit*& head : game->unitHash[UNIT_MISSILE])
        while (head) // removal unlinks the head, so the next link moves up
            SUnitRemoveUnit(game, head);
}

namespace
{
int sInit(SGAMEDATA* game, Unit* unit) { return MissilesInitMissileUnit(game, unit, unit->unitId); }

void sFree(SGAMEDATA* game, Unit* unit) { MissilesFreeMissileData(game, unit); }

void sSendWhole(SGAMEDATA* game, Unit* unit, GameClient* client)
{
    // The velocity doubles as the sendTarget switch: a missile standing still is sent without its
    // target.
    DynamicPath* path = UnitsGetPath(unit);
    MissilesSendMissileToClient(client, game, unit, path ? PathGetVelocity(path) : 0);
}

void sRunEvent(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t, std::uint32_t)
{
    if (unit && unit->unitType == UNIT_MISSILE)
        MissModeRunMissileEvent(game, unit);
}
} // namespace

void MissilesInstall()
{
    const SUnitTypeHooks hooks{sInit, nullptr, sFree, sSendWhole, nullptr};
    SUnitSetTypeHooks(UNIT_MISSILE, &hooks);
    EventSetClassHandler(EVENT_CLASS_MISSILES, sRunEvent);
    // The current hooks are read, changed in one slot and written back, so the other combat hooks
    // already installed stay in place.
    CombatHooks combat = CombatGetHooks();
    combat.deliverHit = MissModeDeliverHit;
    CombatSetHooks(&combat);
}
