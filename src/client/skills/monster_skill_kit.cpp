// The monsters' skill kit: reads of the skill's client columns that refuse what a table lacks,
// the skill record's scratch words, the animation the skill code steers, the missile tweaks,
// and the shared routines of the monsters' effects.
#include "client/skills/monster_skill_kit.h"
#include "client/skills/gravewarden_effects.h"
#include "client/units/unit_reservations.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/missiles/missile_kit.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/missiles/missile_data.h"
#include "model/monster_class.h"
#include "model/paths/path_types.h"
#include "model/skills/skill_calc.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
// A drawn value of 0 to 19 out of 100 leaves a scattered missile on the path it already has; the
// rest get a path of type 10.
constexpr std::int32_t kScatterMaxFrames = 77, kScatterPathType = 10, kScatterStraightPercent = 20;
constexpr std::uint32_t kScatterSeedHigh = 666;
// This mask and the pattern below together tell a spawn point from a unit's other reservations, so
// holding, finding and counting must use the same pair.
constexpr std::uint32_t kSpawnMask = 0x100;
constexpr std::int32_t kSpawnPattern = 1;
constexpr std::uint8_t kSequenceMode = 14;

} // namespace

namespace monster_fx
{
// The range is tested before the table is read, so callers need only check for null; -1 and an
// index equal to the count both give null.
const SkillsRecord* Row(std::int32_t skill)
{
    return skill >= 0 && skill < DataTblsGetSkillsCount() ? DataTblsGetSkillsRecord(skill) : nullptr;
}

bool Valid(std::int32_t classId)
{
    return classId >= 0 && classId < DataTblsGetMissilesCount() && DataTblsGetMissilesRecord(classId);
}

// The column is unsigned, so its empty mark 0xFFFF has to be turned into -1 by hand before the
// class is checked.
std::int32_t Missile(std::uint16_t column)
{
    const std::int32_t c = column == 0xFFFF ? -1 : column;
    return Valid(c) ? c : -1;
}

// A negative calc gives 0 without being evaluated, which the ranged shot below takes as a sign to
// use its fallback life.
std::int32_t Calc(CUnit*, std::int32_t calc, std::int32_t skill, std::int32_t level)
{
    // The client keeps no stat lists for other units: the calc reads the level only.
    return calc < 0 ? 0 : SkillsEvaluateCalc(nullptr, calc, skill, level);
}

// Type 0 with id 0 means no target, so a unit with that very pair can never be returned.
CUnit* TargetUnit(CUnit* unit)
{
    if (!unit || unit->targetType > CUNIT_WARP || (unit->targetType == 0 && unit->targetId == 0))
        return nullptr;
    return FindUnit(unit->targetId, unit->targetType);
}

bool TargetPoint(CUnit* unit, std::int32_t* x, std::int32_t* y)
{
    SkillsGetTargetPosition(unit, x, y);
    return *x != 0 && *y != 0;
}

DungeonRoom* RoomHolding(CUnit* unit, std::int32_t x, std::int32_t y)
{
    return unit ? ClientSkillsRoomHolding(unit, x, y) : nullptr;
}

CSkill* Used(CUnit* unit) { return unit ? CSkillsGetUsedSkill(unit) : nullptr; }

// Every other flag is replaced, not added to: passing 0 clears all but the kept mark.
void SetRecordFlags(CSkill* used, std::uint32_t flags)
{
    if (used)
        used->flags = (used->flags & CSKILL_F_LOCAL_ADDED) | flags;
}

void MarkDoDone(CUnit* unit) { unit->flags1 |= CUNIT_F1_DO_DONE; }

// A player's position lies in its player data, a monster's in the unit itself. The pointer leads
// into the live unit, so writing through it moves the animation.
std::int32_t* AnimPos(CUnit* unit)
{
    if (unit->player)
        return &unit->player->animPos;
    return CMonsterGetData(unit) ? &unit->animPos : nullptr;
}

std::int32_t* AnimLength(CUnit* unit)
{
    if (unit->player)
        return &unit->player->animLength;
    CMonsterData* d = CMonsterGetData(unit);
    return d ? &d->animLength : nullptr;
}

// The low eight bits are the fraction: 0x0580 gives frame 5. A unit without an animation also
// gives 0.
std::int32_t CurrentFrame(CUnit* unit)
{
    const std::int32_t* pos = AnimPos(unit);
    return pos ? *pos >> 8 : 0;
}

bool InSequence(const CUnit* unit)
{
    return (unit->type == CUNIT_MONSTER && unit->mode == kSequenceMode) ||
           (unit->type == CUNIT_PLAYER && unit->mode == 18);
}

void SetSequenceFrame(CUnit* unit, std::int32_t frame)
{
    // The upper bound keeps the shift within 32 bits: 0x7FFFFF becomes 0x7FFFFF00. Any fraction of
    // a frame is dropped.
    if (std::int32_t* pos = AnimPos(unit))
        *pos = std::clamp(frame, 0, 0x7FFFFF) << 8;
}

CPlayerPath* PathOf(CUnit* unit)
{
    // Called for its effect alone: it makes the monster's data, and so must come before the path
    // is asked for.
    if (unit && unit->type == CUNIT_MONSTER)
        CMonsterGetData(unit);
    return CUnitGetPath(unit);
}

void FaceDirection(CUnit* unit, std::int32_t direction)
{
    // Both directions are written so that they agree at once. The mask wraps the value into 0-63:
    // 64 becomes 0 and -1 becomes 63.
    if (CPlayerPath* path = PathOf(unit))
        path->direction = path->newDirection = static_cast<std::uint8_t>(direction & 63);
}

void Face(CUnit* unit, std::int32_t x, std::int32_t y)
{
    // A point equal to the unit's own gives no direction, so the unit keeps its facing.
    if (x != unit->x || y != unit->y)
        FaceDirection(unit, PathGetDirectionTo(unit->x, unit->y, x, y));
}

std::int32_t Direction(CUnit* unit)
{
    const CPlayerPath* path = PathOf(unit);
    return path ? path->direction & 63 : 0;
}

void SetLife(CUnit* missile, std::int32_t frames)
{
    // Held to the signed 16-bit range, so 40000 becomes 32767; total and current get the same
    // value.
    const std::int32_t f = std::clamp(frames, -0x8000, 0x7FFF);
    MissileSetTotalFrames(missile_kit::Body(missile), f);
    MissileSetCurrentFrame(missile_kit::Body(missile), f);
}

std::int32_t Life(CUnit* missile) { return MissileGetTotalFrames(missile_kit::Body(missile)); }

void SetActivateFrame(CUnit* missile, std::int32_t frame)
{
    MissileSetActivateFrame(missile_kit::Body(missile), std::clamp(frame, -0x8000, 0x7FFF));
}

void MarkDelayed(CUnit* missile) { missile->flags2 |= CUNIT_F2_MISSILE_HIDDEN; }

void SetAnimSpeed(CUnit* missile, std::int32_t speed) { MissileSetAnimSpeed(missile_kit::Body(missile), speed); }

void SetStepLimit(CUnit* missile, std::int32_t limit) { PathSetStepLimit(missile_kit::Path(missile), limit); }

void Lift(CUnit* missile, std::int32_t height, std::int32_t verticalSpeed)
{
    CMissileMotion& mo = MissileGetData(missile)->motion;
    mo.active = true;
    mo.free = true;
    mo.height = height;
    mo.velZ = verticalSpeed;
}

void StepMotionOnce(CUnit* missile)
{
    CMissileMotion& mo = MissileGetData(missile)->motion;
    // The sums are made in 64 bits and then clamped, so an extreme offset or speed cannot
    // overflow.
    mo.offsetX = missile_kit::Clamp32(std::int64_t{mo.offsetX} + mo.velX);
    mo.offsetY = missile_kit::Clamp32(std::int64_t{mo.offsetY} + mo.velY);
    mo.height = missile_kit::Clamp32(std::int64_t{mo.height} + mo.velZ);
}
// A null missile below the bound was refused for some other reason, and the caller's loop may go
// on.
bool AtBound(const CUnit* made) { return !made && ClientMissileCount() >= CLIENT_MISSILE_MAX; }

int StartKeepTargetPoint(CUnit* unit, std::int32_t skill, std::int32_t)
{
    CUnit* target = TargetUnit(unit);
    CSkill* used = Used(unit);
    if (!Row(skill) || !target || !used)
        return 0;
    // From here on these two words hold a point, x then y, and must not be read as a unit's id and
    // type.
    used->targetId = target->x, used->targetType = target->y;
    return 1;
}
} // namespace monster_fx

using namespace monster_fx;

CUnit* ClientSkillsCreateRangedMissile(CUnit* unit, std::int32_t classId, const std::int32_t* offsets,
                                       std::int32_t x, std::int32_t y, std::int32_t skill, std::int32_t level)
{
    const MissilesRecord* mrow = Valid(classId) ? DataTblsGetMissilesRecord(classId) : nullptr;
    Seed* seed = ClientSkillsUnitSeed(unit);
    if (!unit || !mrow || !seed)
        return nullptr;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_VELOCITY | MISSILE_F_TARGET_XY;
    // This draw comes before the speed draw below; swapping them would change both results for the
    // same seed.
    if (SeedStep(seed) & 3)
        p.flags |= MISSILE_F_NO_LIGHT;
    p.owner = unit, p.source = unit;
    p.x = unit->x, p.y = unit->y;
    p.targetX = x, p.targetY = y;
    p.classId = classId;
    // The offsets array must hold five entries; a draw of 12 takes offsets[2].
    p.velocity = mrow->nVel + offsets[SeedStep(seed) % 5];
    p.skill = skill, p.level = level;
    CUnit* m = CreateClientMissile(p);
    const SkillsRecord* row = Row(skill);
    // Without a skill row the missile is still returned, with the life and speed it was created
    // with.
    if (!m || !row)
        return m;
    std::int64_t life = Calc(unit, row->nCalc[0], skill, level);
    // At level 3 with a parameter of 20 the fallback life is 3 + 20 - 1 = 22 frames.
    if (life < 1)
        life = std::int64_t{level} + mrow->nParam[1] - 1;
    // The lower bound of 1 also keeps the division below from dividing by zero.
    const auto frames = static_cast<std::int32_t>(std::clamp<std::int64_t>(life, 1, 255));
    SetStepLimit(m, frames);
    monster_fx::SetLife(m, frames);
    // The animation is stretched over the life: with a length of 16, a life of 16 frames gives
    // speed 256 and one of 32 gives 128.
    monster_fx::SetAnimSpeed(m, mrow->nAnimLen * 256 / frames);
    return m;
}

void ClientSkillsRollbackAnimation(const SkillsRecord* row, CUnit* unit)
{
    if (!row || !unit)
        return;
    std::int32_t* pos = AnimPos(unit);
    std::int32_t* length = AnimLength(unit);
    if (!pos || !length)
        return;
    // Units other than monsters take fixed values, as the repeat point is read from the monster
    // tables.
    if (unit->type != CUNIT_MONSTER)
    {
        SetSequenceFrame(unit, 8);
        *length = 5 * 256;
        return;
    }
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    const MonStats2Record* looks = m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
    // With a repeat point of 6 the position goes back to frame 5, or 1280; in a sequence the
    // length also becomes 7 * 256 = 1792, while otherwise it is left alone.
    const std::int32_t r = looks ? looks->nInfernoAnim : 0;
    // A repeat point of 0 has no frame before it: the animation restarts.
    if (row->nMonanim != kSequenceMode)
        *pos = std::max(r - 1, 0) << 8;
    else
    {
        SetSequenceFrame(unit, std::max(r - 1, 0));
        *length = (r + 1) * 256;
    }
}

void ClientSkillsScatterPathCallback(CUnit* missile, std::uint32_t index)
{
    if (!missile || !MissileGetData(missile))
        return;
    Unit* body = missile_kit::Body(missile);
    std::int32_t frames = MissileGetTotalFrames(body);
    // The cap shortens the missile's life itself, so it also holds for those that go on to fly
    // straight.
    if (frames > kScatterMaxFrames)
        frames = kScatterMaxFrames, monster_fx::SetLife(missile, frames);
    DynamicPath* path = missile_kit::Path(missile);
    // The index gives each missile of a volley its own seed, while the same target x and index
    // repeat the same walk. It must be set before the draw and the path computation, which both
    // use it.
    SeedSet(&body->seed, static_cast<std::uint32_t>(PathGetTargetX(path)) + index, kScatterSeedHigh);
    if (SeedStep(&body->seed) % 100 < kScatterStraightPercent)
        return;
    PathSetType(path, kScatterPathType);
    // The type and the step limits have to be in place before the path is computed.
    PathSetStepLimits(path, frames);
    // The walk draws from the missile's seed through the path's unit, as the server's does.
    missile_kit::ComputePath(missile);
}

CUnit* ClientSkillsCreateMissileAtUnit(CUnit* unit, std::int32_t classId, std::int32_t skill, std::int32_t level,
                                       bool inactive)
{
    if (!unit)
        return nullptr;
    CUnit* m = CreateClientMissileArgs(unit, classId, unit->x, unit->y, skill, level);
    if (!m)
        return nullptr;
    DynamicPath* path = missile_kit::Path(m);
    // The missile is created with the unit's own point, which gives no aim, so the unit's facing
    // is copied and turning is switched off.
    PathSetDirectionNow(path, Direction(unit));
    PathSetCanTurn(path, 0);
    if (inactive)
        m->flags1 |= CUNIT_F1_INACTIVE;
    return m;
}

// The spawn point is a spot of the unit's own in the shared record, so the unit's removal,
// death or placement by the server gives it back too.
void ClientSkillsHoldSpawnPoint(CUnit* unit, std::int32_t x, std::int32_t y)
{
    // The old point goes first, even if no room holds the new one; the unit then holds none.
    ClientSkillsReleaseSpawnPoint(unit);
    if (RoomHolding(unit, x, y))
        CUnitReserveSpot(unit, x, y, kSpawnPattern, kSpawnMask);
}

namespace
{
// Searches the shared record from the start and returns the first match. Type and id are compared
// together, since an id alone does not name a unit.
const CUnitReservation* sSpawnPointOf(const CUnit* unit)
{
    for (std::int32_t i = 0; i < CUnitReservationCount(); ++i)
    {
        const CUnitReservation* r = CUnitReservationAt(i);
        if (r && r->unitType == unit->type && r->unitId == unit->id && r->mask == kSpawnMask &&
            r->pattern == kSpawnPattern)
            return r;
    }
    return nullptr;
}
} // namespace

bool ClientSkillsReleaseSpawnPoint(CUnit* unit)
{
    const CUnitReservation* r = unit ? sSpawnPointOf(unit) : nullptr;
    // The held coordinates come from the reservation itself, so the caller need not remember them.
    return r && CUnitReleaseSpot(unit, r->x, r->y, kSpawnMask);
}

// Counts the points of all units by mask and pattern, whoever holds them.
std::int32_t ClientSkillsSpawnPointCount()
{
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < CUnitReservationCount(); ++i)
        if (const CUnitReservation* r = CUnitReservationAt(i);
            r && r->mask == kSpawnMask && r->pattern == kSpawnPattern)
            ++n;
    return n;
}
// Nothing to clear here: the points live in the shared reservation record, and this code keeps no
// list of its own.
void ClientSkillsForgetSpawnPoints() {}
