// Client missile creation, the per-frame update, the common step and the end. The frame
// words, animation, seed and path are the model's (a model unit carried by the missile), so
// a client missile flies exactly as the server's does from the same row and record.
#include "client/missiles/client_missile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/looks/light_map.h"
#include "client/act/game_clock.h"
#include "client/units/missile.h"
#include "client/units/monster.h"
#include "client/units/select_rules.h"
#include "client/units/unit_data.h"
#include "client/units/unit_events.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "levels/dungeon.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_move.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_search.h"
#include "tables/missiles.h"
#include "tables/seed.h"
#include "util/log_thread.h"

namespace
{
constexpr std::int32_t kStateSlowed = 87;
constexpr std::int32_t kStateNextHit = 86;
constexpr std::int32_t kStatePierceAlways = 69;
constexpr std::int32_t kMaxPierce = 4;
constexpr std::uint32_t kFlagFreshMissile = 0x20;
constexpr std::uint32_t kFlagCleared = 0x8;
constexpr std::int32_t kExplosionRandomClass = 146;
constexpr std::int32_t kOwnerCastSound = 314;

bool sLights = true;
std::uint32_t sRefused = 0;

// Marks a unit that a missile with a next-hit delay has struck. While the entry lasts,
// ClientMissileEnd turns such missiles away from that unit; ClientMissilesBeginFrame counts it
// down.
struct NextHitGuard
{
    std::uint32_t type, id;
    std::int32_t framesLeft;
};
std::vector<NextHitGuard> sGuards;

constexpr std::int32_t kDiskRadiusMax = 200;

std::int16_t sSigned(std::uint16_t v) { return static_cast<std::int16_t>(v); }

// Sums and products that may grow large are made in 64 bits and held to the 32-bit range here, so
// a huge value stops at the limit and does not wrap.
std::int32_t sClampInt(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

Unit* sBody(CUnit* m)
{
    CMissileData* d = MissileGetData(m);
    return d ? d->body : nullptr;
}

DynamicPath* sPath(CUnit* m)
{
    Unit* b = sBody(m);
    return b ? UnitsGetPath(b) : nullptr;
}

bool sIsActor(const CUnit* u) { return u && (u->type == CUNIT_PLAYER || u->type == CUNIT_MONSTER); }

// The owner rule of the routines that start at a unit.
CUnit* sOwnerOf(CUnit* unit)
{
    if (!unit)
        return nullptr;
    return sIsActor(unit) ? unit : FindLinkedUnit(unit);
}

// Without a skill system on the client yet the point in front is the server's: one step
// along both axes.
void sPointInFront(const CUnit* owner, std::int32_t* x, std::int32_t* y)
{
    *x = owner->x + 1;
    *y = owner->y + 1;
}

// The room is looked for from the owner's room, or from the local player's when there is no owner,
// and then through CUnitFindRoomForUnit. refused is set only when such a unit exists and no room
// is found; with no unit at all the result may be null and creation goes on without a room.
DungeonRoom* sStartRoom(CUnit* owner, std::int32_t x, std::int32_t y, bool* refused)
{
    *refused = false;
    CUnit* ref = owner ? owner : GetPlayerUnit();
    if (ref)
        if (DungeonRoom* r = RoomFindForSubtile(ref->room, x, y))
            return r;
    DungeonRoom* r = CUnitFindRoomForUnit(x, y);
    if (!r && ref)
        *refused = true;
    return r;
}

// Copies the model path's position to the client unit. The path's room changes only when the point
// has left it and another room holds the point; otherwise the old room stays.
void sSyncUnit(CUnit* m, DynamicPath* path)
{
    const std::int32_t x = PathGetX(path), y = PathGetY(path);
    if (path->room && !RoomHoldsSubtile(path->room, x, y))
        if (DungeonRoom* r = RoomFindForSubtile(path->room, x, y))
            PathSetRoom(path, r);
    m->x = x;
    m->y = y;
    m->room = path->room;
}

// Clears the record as well as the shown light, so the next sShowLight does not make it again. The
// pointer is dropped once the fade is asked for, so nothing here resizes a fading light.
void sLightOff(CMissileData* d)
{
    d->light = {};
    if (d->shown)
        FadeOutLight(d->shown);
    d->shown = nullptr;
}

// The light map follows the missile's own light record: made, resized or faded.
void sShowLight(CUnit* m, CMissileData* d)
{
    if (!d->light.on)
    {
        if (d->shown)
            FadeOutLight(d->shown);
        d->shown = nullptr;
        return;
    }
    if (!d->shown)
        d->shown = CreateLight(m, LIGHT_MOVING, d->light.radius, 255, d->light.red, d->light.green, d->light.blue);
    else
        SetLightRadius(d->shown, d->light.radius);
}

void sFreeUnit(CUnit* m)
{
    if (m->flags1 & CUNIT_F1_LOCAL)
        RemoveClientUnit(m->id, m->type);
    else
        RemoveUnit(m->id, m->type);
}

bool sGuarded(const CUnit* u)
{
    for (const NextHitGuard& g : sGuards)
        if (g.type == u->type && g.id == u->id)
            return true;
    return false;
}

// A second hit only renews the count. A new entry also sets the state bit, which
// ClientMissilesBeginFrame clears when the count runs out.
void sGuard(CUnit* u, std::int32_t frames)
{
    for (NextHitGuard& g : sGuards)
        if (g.type == u->type && g.id == u->id)
        {
            g.framesLeft = frames;
            return;
        }
    sGuards.push_back({u->type, u->id, frames});
    CUnitSetStateBit(u, kStateNextHit, true);
}

// The missile's height over its arc (the motion record's own step).
void sMotionStep(CMissileData* d)
{
    CMissileMotion& mo = d->motion;
    if (mo.free)
    {
        // The height moves by the present velZ, and accZ changes velZ only for the next step.
        mo.offsetX = sClampInt(std::int64_t{mo.offsetX} + mo.velX);
        mo.offsetY = sClampInt(std::int64_t{mo.offsetY} + mo.velY);
        mo.height = sClampInt(std::int64_t{mo.height} + mo.velZ);
        mo.velZ = sClampInt(std::int64_t{mo.velZ} + mo.accZ);
        if (mo.stopOn && (mo.stopAbove ? mo.height >= mo.stopHeight : mo.height <= mo.stopHeight))
            mo.height = mo.stopHeight, mo.velZ = mo.accZ = 0;
        // A bounce turns the fall round and keeps damping percent of it: velZ -200 with damping 50
        // becomes 100. Once bounces reaches 0 the height may go below 0.
        if (mo.height < 0 && mo.velZ < 0 && mo.bounces > 0)
        {
            --mo.bounces;
            mo.height = 0;
            mo.velZ = sClampInt(-std::int64_t{mo.velZ} * mo.damping / 100);
        }
    }
    // The arc overrides any height set above and falls evenly to 0: arcStart 1000 over 10 frames
    // gives 900 after the first step and 0 after the tenth. If keep is not set, the end of the arc
    // clears active, and the next ClientMissileStep ends the missile.
    if (mo.arcFrames <= 0)
        return;
    if (mo.arcAge < mo.arcFrames)
        ++mo.arcAge;
    mo.height = static_cast<std::int32_t>(std::int64_t{mo.arcStart} * (mo.arcFrames - mo.arcAge) / mo.arcFrames);
    if (mo.arcAge >= mo.arcFrames && !mo.keep)
        mo.active = false;
}

// Gives how many units a missile may pass through, 0 to 4, or -1 when the row or the owner has no
// pierce and no count is to be stored. Each roll below the chance adds one, and the first failure
// ends the run: at chance 50 a roll of 49 counts and 50 stops.
std::int32_t sPierceRoll(CUnit* owner, const MissilesRecord* row)
{
    if (!sIsActor(owner) || !(row->wFlags & MISSILES_FLAG_PIERCE))
        return -1;
    std::int32_t chance = CStatsGetUnitStat(owner, kStatPierce2) + CStatsGetUnitStat(owner, kStatPierce);
    if (chance == 0)
        return -1;
    Seed seed;
    if (owner->type == CUNIT_PLAYER && owner != GetPlayerUnit())
    {
        // Another player's rolls are not known here: its shots pierce as far as they can.
        SeedInitLow(&seed, 0);
        chance = 100;
    }
    else
        SeedInitLow(&seed, static_cast<std::uint32_t>(CStatsGetUnitStat(owner, kStatShotCount)));
    std::int32_t count = 0;
    while (count < kMaxPierce)
    {
        if (static_cast<std::int64_t>(SeedStep(&seed) % 100u) >= chance)
            break;
        ++count;
    }
    return count;
}

// Units the missile meets at a point: players and monsters within reach of its footprint.
// One list of them a frame serves every missile's search; each candidate is looked up again
// before use, since an end's events may remove units.
struct Candidate
{
    std::int32_t x, y;
    std::uint32_t type, id;
    CUnit* unit;
};
std::vector<Candidate> sCandidates;
// Cleared by ClientMissilesBeginFrame. The first search after that takes the positions, and later
// searches in the frame use them even for units that have moved since.
bool sCandidatesFresh = false;

void sAddCandidate(CUnit* u, void*)
{
    if (!IsUnitInactive(u))
        sCandidates.push_back({u->x, u->y, u->type, u->id, u});
}

void sRefreshCandidates()
{
    if (sCandidatesFresh)
        return;
    sCandidates.clear();
    CUnitForEachMain(CUNIT_PLAYER, sAddCandidate, nullptr);
    CUnitForEachMain(CUNIT_MONSTER, sAddCandidate, nullptr);
    // By x, then id: a search looks at one narrow column, in the same order every run.
    std::sort(sCandidates.begin(), sCandidates.end(),
              [](const Candidate& a, const Candidate& b) {
        return a.x != b.x ? a.x < b.x : a.type != b.type ? a.type < b.type : a.id < b.id;
    });
    sCandidatesFresh = true;
}

struct MissileSearch
{
    std::int32_t x, y, reach;
    MissileFilterFn filter;
    const MissileFilterContext* context;
    CUnit* found;
};

void sMissileVisit(CUnit* u, void* arg)
{
    auto* s = static_cast<MissileSearch*>(arg);
    if (s->found || u == s->context->missile)
        return;
    if (std::abs(u->x - s->x) <= s->reach && std::abs(u->y - s->y) <= s->reach && s->filter(u, *s->context))
        s->found = u;
}

CUnit* sFindNear(std::int32_t x, std::int32_t y, MissileFilterFn filter, const MissileFilterContext& ctx)
{
    // A unit stands on about two subtiles; a wide missile reaches half its size further.
    const std::int32_t reach = 1 + (ctx.row ? ctx.row->nSize : 0) / 2;
    if (filter == ClientMissileCollideFilter(7))
    {
        MissileSearch s{x, y, reach, filter, &ctx, nullptr};
        CUnitForEachLocal(CUNIT_MISSILE, sMissileVisit, &s);
        return s.found;
    }
    sRefreshCandidates();
    // The list is sorted by x, so the search starts at the first candidate inside the reach and
    // stops past the far side: at x 100 with size 4 the reach is 3 and x runs from 97 to 103.
    const auto first = std::lower_bound(sCandidates.begin(), sCandidates.end(), x - reach,
                                        [](const Candidate& c, std::int32_t v) { return c.x < v; });
    for (auto it = first; it != sCandidates.end() && it->x <= x + reach; ++it)
    {
        const Candidate& c = *it;
        if (std::abs(c.y - y) > reach)
            continue;
        // An id may by now belong to another unit or to none; only the same pointer as in the list
        // is accepted.
        CUnit* u = FindUnit(c.id, c.type);
        if (u == c.unit && !IsUnitInactive(u) && filter(u, ctx))
            return u;
    }
    return nullptr;
}

void (*sCreatedSink)(CUnit*) = nullptr;
} // namespace

// ---------------------------------------------------------------- creation

CUnit* CreateClientMissile(const MissileCreateParams& p)
{
    // Every check that can refuse the missile runs before or at CreateLocalUnit. After that the
    // function does not fail, so a null result leaves no half-made unit behind.
    const MissilesRecord* row = DataTblsGetMissilesRecord(p.classId);
    if (p.classId < 0 || p.classId >= DataTblsGetMissilesCount() || !row)
        return nullptr;
    std::int32_t x = p.x, y = p.y;
    if (!(p.flags & MISSILE_F_AT_XY))
    {
        if (!p.source)
            return nullptr;
        x = p.source->x, y = p.source->y;
    }
    CUnit* owner = p.owner;
    bool refused = false;
    DungeonRoom* room = sStartRoom(owner, x, y, &refused);
    if (refused)
        return nullptr;

    // With neither target flag the aim is the start point itself, which the code below may turn
    // into a point in front of the owner or replace by the target unit's position.
    std::int32_t tx = x, ty = y;
    if (p.flags & MISSILE_F_TARGET_OFFSET)
        tx = sClampInt(std::int64_t{x} + p.targetX), ty = sClampInt(std::int64_t{y} + p.targetY);
    else if (p.flags & MISSILE_F_TARGET_XY)
        tx = p.targetX, ty = p.targetY;

    // Speeds are in 1/256 units: a row velocity of 20 becomes 5120, and 75 percent of that, 3840,
    // is the path's speed. With the fine flag the caller's value is in these units already.
    std::int64_t v;
    if (p.flags & MISSILE_F_VELOCITY)
        v = (p.flags & MISSILE_F_FINE_VELOCITY) ? p.velocity : std::int64_t{p.velocity} * 256;
    else
        v = std::int64_t{DataTblsGetMissileVelocity(p.classId, p.level)} * 256;
    std::int64_t pct = 100;
    if (owner && (row->wFlags & MISSILES_FLAG_CAN_SLOW) && CUnitHasState(owner, kStateSlowed))
    {
        // The slow's own list is the server's; the client keeps its value as the owner's stat.
        pct = CStatsGetUnitStat(owner, kStatSlowPercent);
        v = v * pct / 100;
    }
    const std::int64_t s64 = v * 75 / 100;
    if (s64 > 0x7FFFFFFF || s64 < -0x7FFFFFFF)
        return nullptr;
    const auto speed = static_cast<std::int32_t>(s64);
    // A still missile gets no target unit, no distance check and no computed path.
    const bool still = v == 0 || speed == 0;

    CUnit* target = p.targetUnit;
    if (!still)
    {
        if (owner && !target && tx == x && ty == y)
            sPointInFront(owner, &tx, &ty);
        else if (target && owner && target != owner && target->x == owner->x && target->y == owner->y)
        {
            // Owner and target on one subtile give no direction to fly in, so the shot goes to the
            // point in front and the target unit is forgotten.
            sPointInFront(owner, &tx, &ty);
            target = nullptr;
        }
        else if (target)
            tx = target->x, ty = target->y;
        // A host's point may lie anywhere in 32 bits: the distance is taken wider.
        if (std::abs(std::int64_t{tx} - x) > CLIENT_MISSILE_MAX_TARGET_DISTANCE ||
            std::abs(std::int64_t{ty} - y) > CLIENT_MISSILE_MAX_TARGET_DISTANCE)
            return nullptr;
    }

    if (ClientMissileCount() >= CLIENT_MISSILE_MAX)
    {
        if (sRefused++ == 0)
            LogMessage("client missiles: %u live, further missiles are not made", CLIENT_MISSILE_MAX);
        return nullptr;
    }
    CUnit* m = CreateLocalUnit(static_cast<std::uint32_t>(p.classId), x, y, CUNIT_MISSILE, 0);
    if (!m)
        return nullptr;
    // The unit's set-up: its collide type as its mode, the flags of a fresh missile, its path.
    m->mode = std::min<std::int32_t>(row->nCollideType, MISSILES_COLLIDE_TYPE_LAST);
    m->flags1 |= kFlagFreshMissile;
    m->flags1 &= ~(CUNIT_F1_SELECTABLE | kFlagCleared);
    if (row->wFlags & MISSILES_FLAG_CAN_DESTROY)
        m->flags1 |= CUNIT_F1_ATTACKABLE;
    m->room = room;
    CMissileData* d = MissileGetData(m);
    Unit* body = d->body;
    // The path stays out of the room's unit lists and collision maps: the client's units
    // stamp no footprints, and its rooms hold no model units.
    DynamicPath* path = PathAlloc(0, nullptr, x, y, body, 1);
    path->unit = nullptr;
    PathSetRoom(path, room);
    PathSetFootprintMask(path, 0);
    PathSetBlockMask(path, ClientMissileCollideMask(m->mode));
    // The step tests units at every subtile a move passed, not only where it stopped.
    path->flags |= PATHFLAG_RECORD_ENTERED;
    body->frameCount = row->nAnimLen * 256;
    body->animSpeed = static_cast<std::int16_t>(row->nAnimSpeed * 16);
    d->flags = p.flags;
    d->still = still;

    // The lifetime counts steps. nRange 30 with nLevRange 2 at level 5 gives 40, and a sub-loop
    // from 6 to 16 with 3 loops adds 30. A lifetime given by the caller skips all of this, loops
    // and slow included.
    std::int64_t life;
    if (p.flags & MISSILE_F_LIFETIME)
        life = p.lifetime;
    else
    {
        life = row->nRange + std::int64_t{row->nLevRange} * p.level;
        if ((p.flags & MISSILE_F_LOOPS) && row->nSubLoop)
            life += std::int64_t{row->nSubStop - row->nSubStart} * p.loops;
        if (pct != 0 && pct != 100)
            life += life * 100 / pct;
    }
    if (p.flags & MISSILE_F_START_OFFSET)
    {
        // A missile that starts partway into its animation loses the same number of steps of life,
        // so the two stay in step.
        life -= p.startOffset;
        body->framePos = p.startOffset * 256;
    }
    life = std::clamp<std::int64_t>(life, -0x8000, 0x7FFF);
    MissileSetTotalFrames(body, static_cast<std::int32_t>(life));
    MissileSetCurrentFrame(body, static_cast<std::int32_t>(life));
    // The current frame counts down, so the delay is a mark below the start: life 40 with a delay
    // of 5 is active from frame 35, after five steps of ClientMissileStep that move it but test no
    // collision.
    const std::int64_t delay = (p.flags & MISSILE_F_ACTIVATE) ? p.activateOffset : row->nActivate;
    MissileSetActivateFrame(body,
                            static_cast<std::int32_t>(std::clamp<std::int64_t>(life - delay, -0x8000, 0x7FFF)));

    PathSetVelocity(path, 0);
    PathSetTarget(path, tx, ty);
    // The aim is the path's, 16 bits a coordinate as the server's: an aim past the map's edge
    // wraps on both sides, and what seeds from it draws the same.
    d->targetX = PathGetTargetX(path), d->targetY = PathGetTargetY(path);
    if (target && !still)
        d->targetUnitType = static_cast<std::int32_t>(target->type), d->targetUnitId = target->id;
    if (!still)
    {
        PathSetVelocity(path, speed);
        PathCompute(path, body, 0);
    }
    if (row->nInitSteps)
        m->flags2 |= CUNIT_F2_MISSILE_HIDDEN;
    // The owner counts as the last unit hit, so ClientMissileEnd turns away a first meeting with
    // it.
    if (owner && (row->wFlags & MISSILES_FLAG_LAST_COLLIDE))
        d->lastHitType = static_cast<std::int32_t>(owner->type), d->lastHitId = owner->id;
    PathSetAcceleration(path, row->nAccel);
    PathSetMaxVelocity(path, row->nMaxVel * 256);
    if (p.flags & MISSILE_F_RANDOM_DIRECTION)
        PathSetDirectionNow(path, static_cast<std::int32_t>(SeedStep(&body->seed) & 63));
    d->motion = {};
    d->motion.keep = true;
    if ((p.flags & MISSILE_F_TIME_TO_TARGET) && !still)
    {
        // Sets the life so that it runs out at the target: distance 10 at speed 3840 gives 655360
        // / 61440, which is 10 steps. A distance of 0 counts as 1.
        const std::uint32_t dist = static_cast<std::uint32_t>(UnitsGetDistanceToPoint(body, tx, ty));
        const std::uint64_t num = dist != 0 ? std::uint64_t{dist} * 65536u : 65536u;
        const auto t = static_cast<std::int32_t>(
            std::min<std::uint64_t>(num / (std::uint64_t{static_cast<std::uint32_t>(speed)} * 16u), 0x7FFF));
        MissileSetCurrentFrame(body, t);
        MissileSetTotalFrames(body, t);
    }
    if (p.flags & MISSILE_F_ARC)
    {
        // Comes after the lifetime is settled, because the arc is spread over the total frames.
        // The step taken here already lowers the height once.
        d->motion.arcStart = d->motion.height = p.arcHeight;
        d->motion.arcFrames = MissileGetTotalFrames(body);
        sMotionStep(d);
        // The direction comes from the aim alone and replaces a random one from above: an aim of
        // (100, 50) gives 150 & 63 = 22.
        PathSetDirectionNow(path, static_cast<std::int32_t>(
                                      (static_cast<std::uint32_t>(tx) + static_cast<std::uint32_t>(ty)) & 63));
        PathSetCanTurn(path, 0);
    }
    MissileSetSkill(body, p.skill);
    MissileSetLevel(body, p.level);
    if (owner)
    {
        // The owner is kept as type and id, not as a pointer, and FindLinkedUnit looks it up at
        // each use; it may be gone by then.
        UnitsSetOwnerTypeAndId(m, owner->type, owner->id);
        if (const std::int32_t n = sPierceRoll(owner, row); n >= 0)
            CStatsSetUnitStat(m, kStatPierceCount, n);
    }
    m->flags1 &= ~kFlagCleared;
    if (sLights && !(p.flags & MISSILE_F_NO_LIGHT))
    {
        // Only the record is filled in; the light itself is made by sShowLight in the first
        // ClientMissileUpdate.
        if (row->nLight || p.forceLight)
            d->light = {true, row->nLight, row->nRed, row->nGreen, row->nBlue};
    }
    else
        sLightOff(d);
    if (p.callback)
        p.callback(m, p.callbackArgument);
    if (const std::int16_t sound = sSigned(row->wTravelSound); sound > 0)
    {
        d->travelSound = PlayGameSound(sound, m, 0, 0, 0);
        // The owner's casting sound gives way to the missile's own.
        if (owner)
            if (const std::uint32_t cast = ClientMissileFindPlayingInGroup(owner, kOwnerCastSound))
                StopSoundInstance(cast);
    }
    if (owner && owner->type == CUNIT_MONSTER)
        CMonsterRunModifierMissileSlot(owner, m);
    if (sCreatedSink)
        sCreatedSink(m);
    return m;
}

void ClientMissileSetCreatedSink(void (*sink)(CUnit* missile)) { sCreatedSink = sink; }

CUnit* CreateClientMissileArgs(CUnit* owner, std::int32_t classId, std::int32_t x, std::int32_t y,
                               std::int32_t skill, std::int32_t level)
{
    if (!owner)
        return nullptr;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY;
    p.owner = owner;
    p.classId = classId;
    p.x = x, p.y = y;
    p.skill = skill, p.level = level;
    return CreateClientMissile(p);
}

// Starts at unit and belongs to unit itself if that is a player or monster, else to unit's owner,
// so what a missile releases keeps the missile's owner.
CUnit* CreateMissileAt(CUnit* unit, std::int32_t classId, std::int32_t targetX, std::int32_t targetY,
                       std::int32_t skill, std::int32_t level)
{
    CUnit* owner = sOwnerOf(unit);
    if (!owner)
        return nullptr;
    MissileCreateParams p;
    p.flags = MISSILE_F_TARGET_XY;
    p.owner = owner;
    p.source = unit;
    p.classId = classId;
    p.targetX = targetX, p.targetY = targetY;
    p.skill = skill, p.level = level;
    return CreateClientMissile(p);
}

// Sends missiles out to the 16 points of a square around m, taking every stride-th one: a stride
// of 4 picks (0, 2), (2, 0), (0, -2) and (-2, 0). A second set starts at index 1 with the row's
// second speed. The owner, skill and level of m are passed on.
void CreateMissileRing(CUnit* m, std::int32_t classId, std::int32_t secondStride, std::int32_t stride,
                       std::int32_t loops)
{
    static constexpr std::int32_t kX[16] = {0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1};
    static constexpr std::int32_t kY[16] = {2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1, 0, 1, 2, 2};
    const MissilesRecord* row = DataTblsGetMissilesRecord(classId);
    if (classId <= 0 || !row || !m)
        return;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET | MISSILE_F_VELOCITY | MISSILE_F_FINE_VELOCITY;
    if (loops > 0)
        p.flags |= MISSILE_F_LOOPS, p.loops = loops;
    p.owner = FindLinkedUnit(m);
    p.source = m;
    p.classId = classId;
    p.x = m->x, p.y = m->y;
    p.skill = ClientMissileGetSkill(m), p.level = ClientMissileGetLevel(m);
    // Half the step of a normal velocity: a parameter of 40 gives 5120, the same as velocity 20.
    p.velocity = sClampInt(std::int64_t{row->nParam[0]} * 128);
    const std::int64_t s = std::max(stride, 1);
    for (std::int64_t i = 0; i < 16; i += s)
    {
        p.targetX = kX[i], p.targetY = kY[i];
        CreateClientMissile(p);
    }
    if (secondStride > 0)
    {
        p.velocity = sClampInt(std::int64_t{row->nParam[1]} * 128);
        for (std::int64_t i = 1; i < 16; i += secondStride)
        {
            p.targetX = kX[i], p.targetY = kY[i];
            CreateClientMissile(p);
        }
    }
}

void CreateMissilesInDisk(CUnit* unit, std::int32_t cx, std::int32_t cy, std::int32_t radius, std::int32_t classId,
                          std::int32_t skill, std::int32_t level, std::int32_t chance, std::int32_t step)
{
    const MissilesRecord* row = DataTblsGetMissilesRecord(classId);
    CUnit* owner = sOwnerOf(unit);
    if (!row || !owner || step < 1 || radius < 0)
        return;
    // No room reaches this far from a missile; a row's larger radius would only spin.
    radius = std::min(radius, kDiskRadiusMax);
    Unit* body = sBody(unit);
    // A unit without a missile body draws from a fresh seed, so its pattern is the same at each
    // call with the same arguments.
    Seed own{};
    Seed* seed = body ? &body->seed : &own;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_START_OFFSET;
    p.owner = owner;
    p.classId = classId;
    p.skill = skill, p.level = level;
    for (std::int32_t dy = -radius; dy <= radius; dy += step)
        for (std::int32_t dx = -radius; dx <= radius; dx += step)
        {
            // Drops the corners of the square: radius 4 with step 4 tries nine points and keeps
            // five.
            if (std::int64_t{dx} * dx + std::int64_t{dy} * dy > std::int64_t{radius} * radius)
                continue;
            if (chance > 0 && SeedRandom(seed, chance) != 0)
                continue;
            p.x = cx + dx, p.y = cy + dy;
            p.startOffset = row->nRandStart ? SeedRandom(seed, row->nRandStart) : 0;
            // Tested after the draws, so points with no room use up the same random numbers and
            // the rest of the pattern does not depend on the rooms.
            if (!RoomFindForSubtile(unit->room, p.x, p.y))
                continue;
            CreateClientMissile(p);
        }
}

void CreateMissilesInDiskAtSelf(CUnit* m, std::int32_t radius, std::int32_t classId, std::int32_t skill,
                                std::int32_t level, std::int32_t chance, std::int32_t step)
{
    if (m)
        CreateMissilesInDisk(m, m->x, m->y, radius, classId, skill, level, chance, step);
}

CUnit* CreateStillSubMissile(CUnit* m, std::int32_t classId, std::int32_t lifetime, std::int32_t loopSwitch)
{
    DynamicPath* path = sPath(m);
    if (!path || !PathHasFlag8(path))
        return nullptr;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_VELOCITY;
    p.owner = FindLinkedUnit(m);
    p.classId = classId;
    p.x = m->x, p.y = m->y;
    p.skill = ClientMissileGetSkill(m), p.level = ClientMissileGetLevel(m);
    if (lifetime > 0)
        p.flags |= MISSILE_F_LIFETIME, p.lifetime = lifetime;
    // Loops grow with the level: none at level 1, two at level 2, four at level 3.
    if (loopSwitch > 0)
        p.flags |= MISSILE_F_LOOPS, p.loops = 2 * p.level - 2;
    return CreateClientMissile(p);
}

void CreateMissilesAround(CUnit* m, std::int32_t chance, std::int32_t count, std::int32_t r, std::int32_t classId)
{
    Unit* body = sBody(m);
    if (!body)
        return;
    // On average one call in chance goes on. At a current frame of 0 the roll is skipped and the
    // call goes on regardless.
    if (MissileGetCurrentFrame(body) != 0 && chance >= 1 && SeedRandom(&body->seed, chance) != 0)
        return;
    MissileCreateParams p;
    p.flags = MISSILE_F_TARGET_XY;
    p.owner = FindLinkedUnit(m);
    p.source = m;
    p.classId = classId;
    p.skill = ClientMissileGetSkill(m), p.level = ClientMissileGetLevel(m);
    const std::int64_t span = std::int64_t{r} * 2;
    // Past the live bound every creation fails: a row's huge count would only spin.
    for (std::int32_t i = 0;
         i < std::min<std::int32_t>(count, CLIENT_MISSILE_MAX) && ClientMissileCount() < CLIENT_MISSILE_MAX; ++i)
    {
        std::int64_t dx = -std::int64_t{r}, dy = -std::int64_t{r};
        if (span > 0)
        {
            const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(span, 0x7FFFFFFF));
            dx = SeedRandom(&body->seed, n) - std::int64_t{r};
            dy = SeedRandom(&body->seed, n) - std::int64_t{r};
        }
        // Pushes the draw out by another r on its own side, which leaves the middle empty: with r
        // = 5 a draw of -3 aims at -8 and a draw of 2 at 7.
        p.targetX = sClampInt(m->x + dx + (dx < 0 ? -std::int64_t{r} : r));
        p.targetY = sClampInt(m->y + dy + (dy < 0 ? -std::int64_t{r} : r));
        CreateClientMissile(p);
    }
}

// ---------------------------------------------------------------- update, step, end

void ClientMissilesBeginFrame()
{
    // Has to run before the frame's missiles are stepped, or their searches would use the last
    // frame's positions.
    sCandidatesFresh = false;
    // A guard of 5 is dropped at the fifth call. The last entry is moved into its place, so i
    // stays and that entry is counted next.
    for (std::size_t i = 0; i < sGuards.size();)
    {
        if (--sGuards[i].framesLeft > 0)
        {
            ++i;
            continue;
        }
        if (CUnit* u = FindUnit(sGuards[i].id, sGuards[i].type))
            CUnitSetStateBit(u, kStateNextHit, false);
        sGuards[i] = sGuards.back();
        sGuards.pop_back();
    }
}

void ClientMissileUpdate(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (!row)
    {
        ClientMissileRemove(m);
        return;
    }
    CMissileData* d = MissileGetData(m);
    sMotionStep(d);
    // Every fourth animation frame sets a new radius from the row's plus a random part, at most
    // 18. The draw comes from the missile's seed, so it also shifts its later random values.
    if (row->nFlicker && ((d->body->framePos >> 8) % 4) == 0 && d->light.on && d->light.radius >= row->nLight)
        d->light.radius = std::min(row->nLight + SeedRandom(&d->body->seed, row->nFlicker), 18);
    sShowLight(m, d);
    if (!(row->wFlags & MISSILES_FLAG_TOWN) && m->room && DungeonIsTownRoom(m->room))
    {
        ClientMissileRemove(m);
        return;
    }
    if (ClientMissileDoFn fn = ClientMissileDoFunction(sSigned(row->wCltDoFunc)))
        fn(m);
}

void ClientMissileStep(CUnit* m)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (!row)
        return;
    CMissileData* d = MissileGetData(m);
    Unit* body = d->body;
    DynamicPath* path = UnitsGetPath(body);
    // In a game with a local server, the local player's moving missile takes two steps on its
    // first call. extra is cleared on the way round, so this happens once.
    bool extra = IsLocalServerGame(GetGameType()) && GetPlayerUnit() && FindLinkedUnit(m) == GetPlayerUnit();
    for (;;)
    {
        // Read before the countdown below and used for the whole pass, so the step that reaches
        // the activate frame still tests no collision.
        const bool waiting = MissileGetCurrentFrame(body) > MissileGetActivateFrame(body);
        if (!waiting && MissileGetElapsedFrames(body) > row->nInitSteps)
            m->flags2 &= ~CUNIT_F2_MISSILE_HIDDEN;
        if (!d->motion.active)
        {
            ClientMissileEnd(m, nullptr, true);
            return;
        }
        if (!waiting)
        {
            // With nSubLoop, an nAnimLen of 20 and an nSubStop of 15 keep the inner loop going
            // while more than 6 steps are left; then the animation plays on towards its end.
            if (!row->nLoopAnim)
            {
                if (!UnitsIsAnimationDone(body))
                    UnitsStepAnimFrame(body);
            }
            else if (row->nSubLoop &&
                     MissileGetCurrentFrame(body) > std::int32_t{row->nAnimLen} + 1 - row->nSubStop)
                UnitsStepAnimFrameInRange(body, row->nSubStart, row->nSubStop);
            else
                UnitsStepAnimFrame(body);
        }
        if (path && PathGetVelocity(path) != 0)
        {
            PathMoveUnit(body, 0);
            sSyncUnit(m, path);
        }
        MissileSetCurrentFrame(body, MissileGetCurrentFrame(body) - 1);
        // Running out of life is an unforced end, so ClientMissileEnd skips the hit effects unless
        // the row has nAlwaysExplode.
        if (MissileGetCurrentFrame(body) <= 0)
        {
            ClientMissileEnd(m, nullptr, false);
            return;
        }
        if (waiting)
            return;
        if (row->nCltSrcTown)
        {
            CUnit* owner = FindLinkedUnit(m);
            const bool inTown = !owner || (owner->room && DungeonIsTownRoom(owner->room));
            // When the owner is in town or gone, the life is cut to nCltSrcTown steps. An
            // animation that does not loop jumps as well so that it fits: length 20 with 5 steps
            // left goes to frame 15.
            if (inTown && MissileGetCurrentFrame(body) >= row->nCltSrcTown)
            {
                MissileSetCurrentFrame(body, row->nCltSrcTown);
                if (!row->nLoopAnim && row->nAnimLen > row->nCltSrcTown)
                    body->framePos = (row->nAnimLen - row->nCltSrcTown) * 256;
            }
        }
        if (m->mode == 0)
            return;
        const std::uint16_t c = path ? PathGetCollisionAtPosition(path) : 0;
        if (c & 0x5)
        {
            ClientMissileEnd(m, nullptr, true);
            return;
        }
        if (m->mode == 6)
            return;
        if (row->nClientCol)
            if (MissileFilterFn filter = ClientMissileCollideFilter(m->mode))
            {
                const MissileFilterContext ctx{m, FindLinkedUnit(m), row};
                std::int32_t count = 0;
                const PathPoint* entered = path ? PathGetEnteredSubtiles(path, &count) : nullptr;
                // One place more than the loop below can fill, for the point where the missile now
                // stands. That point is tested last, after the subtiles passed on the way.
                PathPoint points[PATH_MAX_ENTERED + 1];
                std::int32_t n = 0;
                if (entered && (path->flags & PATHFLAG_ENTERED_SUBTILE))
                    for (; n < std::min(count, PATH_MAX_ENTERED); ++n)
                        points[n] = entered[n];
                points[n++] = {static_cast<std::uint16_t>(m->x), static_cast<std::uint16_t>(m->y)};
                for (std::int32_t i = 0; i < n; ++i)
                    if (CUnit* u = sFindNear(points[i].x, points[i].y, filter, ctx))
                    {
                        // One meeting is the most a pass handles, even if the end turns the unit
                        // away. The return is needed because m may have been freed, which the
                        // result does not show.
                        ClientMissileEnd(m, u, false);
                        return;
                    }
            }
        if (extra && MissileGetElapsedFrames(body) == 1 && path && PathGetVelocity(path) != 0)
        {
            extra = false;
            continue;
        }
        return;
    }
}

// Handles a hit on u, or an end by age or map when u is null. A null result does not mean the
// missile is gone: a refused unit, a hit function that gives 0 and a hit with a row without
// nCollideKill all return before the removal. Only an explosion is returned, and then only if the
// end runs through.
CUnit* ClientMissileEnd(CUnit* m, CUnit* u, bool forced)
{
    const MissilesRecord* row = ClientMissileRow(m);
    if (!row)
        return nullptr;
    CMissileData* d = MissileGetData(m);
    bool remove = true;
    const bool lastCollide = (row->wFlags & MISSILES_FLAG_LAST_COLLIDE) != 0;
    if (u)
    {
        if (row->nNextHit && (CUnitHasState(u, kStateNextHit) || sGuarded(u)))
            return nullptr;
        if (lastCollide)
        {
            // The same unit is not hit twice in a row, but it can be hit again after another one.
            if (d->lastHitType == static_cast<std::int32_t>(u->type) && d->lastHitId == u->id)
                return nullptr;
            d->lastHitType = static_cast<std::int32_t>(u->type), d->lastHitId = u->id;
        }
        if (!(u->flags1 & CUNIT_F1_ATTACKABLE))
            return nullptr;
        if (CUnit* owner = FindLinkedUnit(m))
        {
            if (!CanUnitAttackUnit(owner, u) && !row->nCollideFriend)
                return nullptr;
            // Each unit passed uses up one of the count from sPierceRoll: a count of 2 lets two
            // units by, and the third hit can remove the missile. The hit effects still run; only
            // the final removal is skipped.
            if ((row->wFlags & MISSILES_FLAG_PIERCE) && sIsActor(owner) &&
                (CUnitHasState(owner, kStatePierceAlways) || CStatsGetUnitStat(owner, kStatPierce) != 0))
                if (const std::int32_t n = CStatsGetUnitStat(m, kStatPierceCount); n != 0)
                {
                    CStatsSetUnitStat(m, kStatPierceCount, n - 1);
                    remove = false;
                }
        }
    }
    CUnit* result = nullptr;
    const bool skipToSound = !u && !forced && !row->nAlwaysExplode;
    if (!skipToSound)
    {
        if (u && row->nNextHit)
            sGuard(u, row->nNextDelay);
        if (u)
            CUnitFireEvents(0, u, m, 0);
        if (ClientMissileHitFn fn = ClientMissileHitFunction(sSigned(row->wCltHitFunc)))
            if (fn(m, u) == 0)
                return nullptr;
        if (const std::int16_t sound = sSigned(row->wHitSound); sound >= 0)
            PlayGameSound(sound, m, 0, 0, 0);
        if (const std::int16_t cls = sSigned(row->wExplosionMissile); cls >= 0)
            if (CUnit* e = CreateMissileAt(m, cls, 0, 0, ClientMissileGetSkill(m), ClientMissileGetLevel(m)))
            {
                // The explosion takes over the missile's offset and height, so it shows where the
                // missile was and not on the ground below.
                CMissileData* ed = MissileGetData(e);
                ed->motion.offsetX = d->motion.offsetX;
                ed->motion.offsetY = d->motion.offsetY;
                ed->motion.height = d->motion.height;
                ed->motion.active = true; // finished, and kept active
                ed->motion.keep = true;
                DynamicPath* ep = sPath(e);
                const std::int32_t dir =
                    cls == kExplosionRandomClass ? SeedRandom(&ed->body->seed, 64) : ClientMissileGetDirection(m);
                PathSetDirection(ep, dir);
                result = e;
            }
        if (u && !row->nCollideKill)
            return nullptr;
    }
    if (d->travelSound && sSigned(row->wTravelSound) >= 0)
        UnitStopSound(d->travelSound, m, 0);
    d->travelSound = 0;
    sLightOff(d);
    if (remove)
        sFreeUnit(m);
    return result;
}

// Ends the missile with no hit function, hit sound or explosion; ClientMissileUpdate uses it when
// there is no row or when the missile is in a town room that its row does not allow.
void ClientMissileRemove(CUnit* m)
{
    if (!m)
        return;
    if (CMissileData* d = MissileGetData(m))
    {
        if (d->travelSound)
            UnitStopSound(d->travelSound, m, 0);
        d->travelSound = 0;
        sLightOff(d);
    }
    sFreeUnit(m);
}

// ---------------------------------------------------------------- accessors

CUnit* FindLinkedUnit(CUnit* m)
{
    // Missiles and monsters carry an owner's type and id; for a unit with neither record the type
    // stays -1 and the result is null. The main store is asked before the local one, so on equal
    // ids the main unit wins.
    std::int32_t ownerType = -1;
    std::uint32_t ownerId = 0;
    if (const CMissileData* d = MissileGetData(m))
        ownerType = d->ownerType, ownerId = d->ownerId;
    else if (const CMonsterData* md = m && m->type == CUNIT_MONSTER ? CMonsterGetData(m) : nullptr)
        ownerType = md->ownerType, ownerId = md->ownerId;
    if (ownerType < 0 || ownerType >= CUNIT_TYPES)
        return nullptr;
    const auto type = static_cast<std::uint32_t>(ownerType);
    if (CUnit* u = FindUnit(ownerId, type))
        return u;
    return FindClientUnit(ownerId, type);
}

const MissilesRecord* ClientMissileRow(const CUnit* m)
{
    if (!m || m->type != CUNIT_MISSILE)
        return nullptr;
    return DataTblsGetMissilesRecord(static_cast<std::int32_t>(m->classId));
}

// Counts down towards 0, while the age further down counts the steps already made.
std::int32_t ClientMissileGetCurrentFrame(CUnit* m) { return MissileGetCurrentFrame(sBody(m)); }
void ClientMissileSetCurrentFrame(CUnit* m, std::int32_t frame) { MissileSetCurrentFrame(sBody(m), frame); }
std::int32_t ClientMissileGetLifetime(CUnit* m) { return MissileGetTotalFrames(sBody(m)); }
std::int32_t ClientMissileGetActivateFrame(CUnit* m) { return MissileGetActivateFrame(sBody(m)); }
std::int32_t ClientMissileGetAge(CUnit* m) { return MissileGetElapsedFrames(sBody(m)); }
std::int32_t ClientMissileGetLevel(CUnit* m) { return MissileGetLevel(sBody(m)); }
std::int32_t ClientMissileGetSkill(CUnit* m) { return MissileGetSkill(sBody(m)); }
std::int32_t ClientMissileGetVelocity(CUnit* m)
{
    DynamicPath* p = sPath(m);
    return p ? PathGetVelocity(p) : 0;
}
std::int32_t ClientMissileGetDirection(CUnit* m)
{
    DynamicPath* p = sPath(m);
    return p ? PathGetDirection(p) : 0;
}
std::uint32_t ClientMissileGetValue40(CUnit* m) { return MissileGetValue40(sBody(m)); }
void ClientMissileSetValue40(CUnit* m, std::uint32_t v) { MissileSetValue40(sBody(m), v); }
std::uint32_t ClientMissileGetValue44(CUnit* m) { return MissileGetValue44(sBody(m)); }
void ClientMissileSetValue44(CUnit* m, std::uint32_t v) { MissileSetValue44(sBody(m), v); }
std::uint32_t ClientMissileGetPreciseX(CUnit* m)
{
    DynamicPath* p = sPath(m);
    return p ? PathGetPreciseX(p) : 0;
}
std::uint32_t ClientMissileGetPreciseY(CUnit* m)
{
    DynamicPath* p = sPath(m);
    return p ? PathGetPreciseY(p) : 0;
}
std::uint32_t ClientMissileCount() { return CUnitCount(true, CUNIT_MISSILE); }
std::uint32_t ClientMissileRefusedCount() { return sRefused; }
void ClientMissileResetCounts()
{
    // Also lets the live-limit message be logged once more.
    sRefused = 0;
    sGuards.clear();
}

// Read when a missile is made; those already flying keep their light.
void SetLightQualityOption(bool on) { sLights = on; }
bool GetLightQualityOption() { return sLights; }
