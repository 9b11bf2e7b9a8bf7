// The monsters' start and do functions: the visible part of their skills (missiles from the
// skill's client columns, the unit's frames, its footprint, the scratch words of the record
// in use). Counts come from calcs at levels the server sends: every creation loop is capped
// and ends at the live bound.
#include <algorithm>
#include <cstdlib>

#include "client/missiles/missile_kit.h"
#include "client/skills/monster_skill_kit.h"
#include "client/skills/skill_effects.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/collision_map.h"
#include "model/missiles/missile_data.h"
#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/stats/stat_ids.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

using namespace monster_fx;

namespace
{
// kFootprintBit is the collision bit start 32 sets under the unit and start 33 clears, so both
// have to use the same one.
constexpr std::uint32_t kFreeSpotMask = 0x1C09, kFootprintBit = 0x1000, kFlags2Hidden = 0x40000;
// The fixed high half of start 42's seed: with it the roll depends on the two unit ids alone.
constexpr std::uint32_t kLocalSeedHigh = 666;
// The first step of do 48, indexed by the unit's 8-way direction; the values are step numbers for
// MonstersGetDirectionDelta.
constexpr std::int32_t kRing3[8] = {29, 28, 27, 26, 25, 24, 31, 30};
constexpr std::int32_t kNoStep = 99;
// The second step of do 48: one row for each 8-way direction, one column for each frame from 4 to
// 12. The middle column is kNoStep in every row, so at frame 8 the missile stays at the first
// step's point.
constexpr std::int32_t kSweep[8][9] = {{27, 14, 15, 3, 99, 7, 21, 22, 31}, {26, 12, 13, 2, 99, 6, 19, 20, 30},
                                       {25, 10, 11, 1, 99, 5, 17, 18, 29}, {24, 8, 9, 0, 99, 4, 15, 16, 28},
                                       {31, 22, 23, 7, 99, 3, 13, 14, 27}, {30, 20, 7, 6, 99, 2, 1, 12, 26},
                                       {29, 18, 19, 5, 99, 1, 9, 10, 25},  {28, 16, 17, 4, 99, 0, 23, 8, 24}};
// X and Y are read in pairs and walk the border of a square reaching 2 to each side. Even entries
// are the corners and the middles of the sides, such as (0, 2) and (2, 2); odd entries lie between
// them.
constexpr std::int32_t kSmallRingX[16] = {0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1};
constexpr std::int32_t kSmallRingY[16] = {2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1, 0, 1, 2, 2};
constexpr std::int32_t kShotOffsets[5] = {-2, -1, 0, 1, 2};
constexpr std::int32_t kBurstOffsets[5] = {-1, -3, -2, -1, 0};
constexpr std::int32_t kStoneBurst = 191;

std::int32_t sSign(std::int32_t v) { return (v > 0) - (v < 0); }

// Gives null for anything but a monster and for a class without rows, so callers need a fallback;
// start 32 uses a size of 1.
const MonStats2Record* sLooks(const CUnit* unit)
{
    if (unit->type != CUNIT_MONSTER)
        return nullptr;
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    return m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
}

// The row must not be null. A skill flagged as lobbed is given the target point explicitly; any
// other goes through the shared routine that finds the target itself.
CUnit* sFireAtTarget(CUnit* unit, const SkillsRecord* row, std::int32_t classId, std::int32_t skill,
                     std::int32_t level)
{
    if (!DataTblsSkillHasFlag(row, SKILLS_FLAG_LOB))
        return SkillsCreateMissileAtTarget(unit, classId, skill, level);
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    return CreateMissileFromUnit(unit, classId, 0, 0, tx, ty, skill, level, 0);
}

// ---------------------------------------------------------------- start functions

int sStart32(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    if (a < 0)
        return 0;
    // The animation is put back to its beginning, if the unit has one.
    if (std::int32_t* pos = AnimPos(unit))
        *pos = 0;
    // The flags are set before the search for a spot, so they stay set even when the start fails
    // further down.
    unit->flags1 |= kFlagsAll;
    const std::int32_t b = Missile(row->wCltmissileb);
    // Missile b replaces a only in act 1 and only when the skill has one. It is created at the
    // unit's old place, before the move below.
    CreateMissileAt(unit, unit->act == 1 && b > 0 ? b : a, unit->x, unit->y, skill, level);
    const MonStats2Record* looks = sLooks(unit);
    // The spot goes in as the unit's own position and comes back as the free one found.
    CollisnPoint spot{unit->x, unit->y};
    DungeonRoom* room =
        unit->room ? CollisnFindFreeSpot(unit->room, &spot, looks ? looks->nSizeX : 1, kFreeSpotMask, 0) : nullptr;
    if (!room)
        return 0;
    CUnitPlaceUnit(unit, spot.x, spot.y, 0);
    // Whether the move worked is read from the unit's position. Without this check the footprint
    // would be marked where the unit does not stand.
    if (unit->x != spot.x || unit->y != spot.y)
        return 0;
    CollisnSetMaskForPattern(room, unit->x, unit->y, 1, kFootprintBit);
    return 1;
}

// Undoes start 32: the flags are cleared and the footprint bit is taken off the map. If no room
// holds the unit's point the map is left alone, and the start still returns 1.
int sStart33(CUnit* unit, std::int32_t skill, std::int32_t)
{
    if (!Row(skill))
        return 0;
    unit->flags1 &= ~kFlagsAll;
    if (DungeonRoom* room = RoomHolding(unit, unit->x, unit->y))
        CollisnClearMaskForPattern(room, unit->x, unit->y, 5, kFootprintBit);
    return 1;
}

int sStart35(CUnit* unit, std::int32_t skill, std::int32_t)
{
    CUnit* target = TargetUnit(unit);
    CPlayerPath* path = PathOf(unit);
    if (!Row(skill) || !target || !path)
        return 0;
    // The step limit is set before the path is asked for, so that it is in place for that path.
    path->stepLimit = 5;
    // The client's mover goes straight at the unit: the type-2 search and its fallback
    // are one path here.
    if (!CUnitPathToUnit(unit, target->type, target->id))
        return 0;
    // The record is marked only once a path to the target exists; a failed search returns before
    // this.
    SetRecordFlags(Used(unit), 1);
    return 1;
}

// Stores the point where the unit's class puts its spawn and holds that point until do 50 releases
// it. The spawned class must have a row of its own, or nothing is held.
int sStart36(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const MonStatsRecord* m = unit->type == CUNIT_MONSTER
                                  ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
                                  : nullptr;
    CSkill* used = Used(unit);
    if (!Row(skill) || !m || !used || !DataTblsGetMonStatsRecord(m->nSpawn))
        return 0;
    // The spawn columns are bytes read as signed offsets: 0xFE means 2 subtiles back, not 254
    // forward.
    const std::int32_t x = unit->x + static_cast<std::int8_t>(m->nSpawnX);
    const std::int32_t y = unit->y + static_cast<std::int8_t>(m->nSpawnY);
    // Here x goes into targetType and y into secondId, one field further on than in do 48, which
    // reads its point from targetId and targetType. Do 50 checks these same two.
    used->targetType = x, used->secondId = y;
    ClientSkillsHoldSpawnPoint(unit, x, y);
    return 1;
}

// Clears the flags that start 32 and start 38 set, but unlike start 33 it leaves the footprint on
// the map.
int sStart37(CUnit* unit, std::int32_t skill, std::int32_t)
{
    if (!Row(skill))
        return 0;
    unit->flags1 &= ~kFlagsAll;
    return 1;
}

// Sets the same flags as start 32 without a missile, a move or a footprint.
int sStart38(CUnit* unit, std::int32_t skill, std::int32_t)
{
    if (!Row(skill))
        return 0;
    unit->flags1 |= kFlagsAll;
    return 1;
}

// The target only has to exist; nothing is read from it. Without one the hidden bit stays as it
// was.
int sStart39(CUnit* unit, std::int32_t skill, std::int32_t)
{
    if (!Row(skill) || !TargetUnit(unit))
        return 0;
    unit->flags2 &= ~kFlags2Hidden;
    return 1;
}

// The calc's result is kept in targetId as a plain number, so that field is no unit id while this
// record is in use.
int sStart40(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    CSkill* used = Used(unit);
    if (!row || !used)
        return 0;
    used->targetId = Calc(unit, row->nCltcalc[0], skill, level);
    return 1;
}

// Passes 0 to SetRecordFlags, as do 49 and do 59 do once they have dealt with bit 0x2.
int sStart41(CUnit* unit, std::int32_t skill, std::int32_t)
{
    if (!Row(skill) || !Used(unit))
        return 0;
    SetRecordFlags(Used(unit), 0);
    return 1;
}

int sStart42(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    CUnit* target = TargetUnit(unit);
    CSkill* used = Used(unit);
    if (!row || !target || !used)
        return 0;
    Seed seed;
    // Seeding from the two ids gives the same pair the same roll each time and leaves the unit's
    // own seed where it was.
    SeedSet(&seed, unit->id + target->id, kLocalSeedHigh);
    const std::int32_t c1 = Calc(unit, row->nCalc[0], skill, level);
    // Calcs of 3 and 7 give a span of 4 and a count of 3 plus the roll; calcs of 5 and 5 give no
    // span, so the count stays 5 without a roll. The difference is taken in 64 bits because two
    // extreme calcs could overflow 32.
    const std::int64_t span = std::int64_t{Calc(unit, row->nCalc[1], skill, level)} - c1;
    std::int64_t count = c1;
    if (span > 0)
        count += SeedRandom(&seed, missile_kit::Bound(span));
    // The record now holds the count (at least 1), the target's id and the target's type, in that
    // order. Do 62 relies on this layout.
    used->targetId = missile_kit::Clamp32(std::max<std::int64_t>(count, 1));
    used->targetType = static_cast<std::int32_t>(target->id);
    used->secondId = static_cast<std::int32_t>(target->type);
    return 1;
}

// Fails only without missile a: once the class is there the result is 1, whether or not a missile
// came of it.
int sStart43(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    if (a < 0)
        return 0;
    SkillsCreateMissileAtTarget(unit, a, skill, level);
    return 1;
}

int sStart44(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    if (!Row(skill))
        return 0;
    // All five classes are checked before the first is created, so a missing row cannot leave half
    // the effect on screen.
    for (std::int32_t c = 333; c <= 337; ++c)
        if (!Valid(c))
            return 0;
    for (std::int32_t c : {336, 337})
        if (CUnit* m = ClientSkillsCreateMissileInRange(unit, c, skill, level))
            Lift(m, 5625, -25);
    // Class 337 is in both loops, so it can appear twice: once from the range routine above and
    // once here at the unit's own point.
    for (std::int32_t c : {335, 337})
        if (CUnit* m = CreateClientMissileArgs(unit, c, unit->x, unit->y, skill, level))
            Lift(m, 0, 15);
    CUnit* m334 = CreateClientMissileArgs(unit, 334, unit->x, unit->y, skill, level);
    CUnit* m333 = CreateClientMissileArgs(unit, 333, unit->x, unit->y, skill, level);
    if (m334)
    {
        monster_fx::SetAnimSpeed(m334, 128);
        if (m333)
            monster_fx::SetAnimSpeed(m333, 128);
    }
    return 1;
}

// ---------------------------------------------------------------- do functions

int sDo46(CUnit*, std::int32_t skill, std::int32_t)
{
    // The client draws each frame from the animation: there is no cached frame to drop.
    return Row(skill) ? 1 : 0;
}

// Also fills slot 52. A unit without monster data has nothing to reset and still returns 1.
int sDo47(CUnit* unit, std::int32_t skill, std::int32_t)
{
    if (!Row(skill))
        return 0;
    if (CMonsterData* d = CMonsterGetData(unit))
        d->frameEvent = 0;
    return 1;
}

// Creates one missile a call at a point beside the unit that depends on its direction and current
// frame, so calls on successive frames sweep the missiles around it.
int sDo48(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    const CSkill* used = Used(unit);
    if (a < 0)
        return 0;
    std::int32_t x = used ? used->targetId : 0, y = used ? used->targetType : 0;
    // The point kept in the record comes first; if either coordinate is 0, the unit's present
    // target point takes its place.
    if ((x == 0 || y == 0) && !TargetPoint(unit, &x, &y))
        return 0;
    const std::int32_t d = MonstersGetDirection8(PathGetDirectionTo(unit->x, unit->y, x, y));
    std::int32_t sx = 0, sy = 0;
    MonstersGetDirectionDelta(kRing3[d], &sx, &sy);
    std::int32_t px = unit->x + sx, py = unit->y + sy;
    // Frames up to 4 use the first column and frames from 12 on the last. In direction 0 at frame
    // 6 the first step is 29 and the second is column 2 of the row, step 15.
    const std::int32_t f = std::clamp(CurrentFrame(unit) - 4, 0, 8);
    if (const std::int32_t e = kSweep[d][f]; e != kNoStep)
    {
        MonstersGetDirectionDelta(e, &sx, &sy);
        px += sx, py += sy;
    }
    return CreateMissileAt(unit, a, px, py, skill, level) ? 1 : 0;
}

int sDo49(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    CSkill* used = Used(unit);
    if (!row || !used)
        return 0;
    // Bit 0x2 chooses the frame to jump to: the second calc when set, the first when not. The
    // flags are reset with the jump, so the second calc is not taken again unless the bit is set
    // anew.
    if (used->flags & 0x2)
    {
        SetRecordFlags(used, 0);
        SetSequenceFrame(unit, Calc(unit, row->nCalc[1], skill, level));
    }
    else
        SetSequenceFrame(unit, Calc(unit, row->nCalc[0], skill, level));
    return 1;
}

int sDo50(CUnit* unit, std::int32_t skill, std::int32_t)
{
    CSkill* used = Used(unit);
    if (!Row(skill) || !used || used->targetType == 0 || used->secondId == 0)
        return 0;
    // The point is cleared before the release, so a second do for the same start stops at the
    // check above. A coordinate of 0 reads as no point held.
    used->targetType = used->secondId = 0;
    return ClientSkillsReleaseSpawnPoint(unit) ? 1 : 0;
}

int sDo51(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    CUnit* target = TargetUnit(unit);
    if (a < 0 || !target)
        return 0;
    const std::int32_t dx = target->x - unit->x, dy = target->y - unit->y;
    std::int32_t px = 0, py = 0;
    // The aim keeps the target's place on the longer axis and at most 4 subtiles of the shorter
    // one. A target 20 and 10 away is aimed at as 20 and 4; a tie goes to x.
    if (std::abs(dx) >= std::abs(dy))
        px = target->x, py = unit->y + std::clamp(dy, -4, 4);
    else
        py = target->y, px = unit->x + std::clamp(dx, -4, 4);
    const std::int32_t dir = PathGetDirectionTo(unit->x, unit->y, px, py);
    // The unit is turned to one of four fixed directions: 9 to 24 gives 31, 25 to 40 gives 17, 41
    // to 56 gives 0, and anything else keeps 49.
    std::int32_t face = 49;
    if (dir >= 9 && dir <= 24)
        face = 31;
    else if (dir >= 25 && dir <= 40)
        face = 17;
    else if (dir >= 41 && dir <= 56)
        face = 0;
    FaceDirection(unit, face);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET;
    p.owner = unit, p.source = unit;
    p.classId = a;
    // The missile starts a sixth of the way to the aim, less 1 on each axis: an aim 20 and 4 away
    // starts it at 2 and -1 from the unit.
    p.x = unit->x + (px - unit->x) / 6 - 1, p.y = unit->y + (py - unit->y) / 6 - 1;
    p.targetX = px - unit->x, p.targetY = py - unit->y;
    p.skill = skill, p.level = level;
    CreateClientMissile(p);
    MarkDoDone(unit);
    return 1;
}

int sDo53(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    if (a < 0)
        return 0;
    // The do is marked done before the target point is looked for, so it stays marked even when
    // there is none and the result is 0.
    MarkDoDone(unit);
    std::int32_t tx = 0, ty = 0;
    if (!TargetPoint(unit, &tx, &ty))
        return 0;
    // The disk is 6 smaller than the skill's range and never below 1: a range of 10 gives 4, and 7
    // or less gives 1.
    const std::int32_t radius = std::max(Calc(unit, row->nAurarangecalc, skill, level) - 6, 1);
    CreateMissilesInDisk(unit, tx, ty, radius, a, skill, level, Calc(unit, row->nCltcalc[0], skill, level), 1);
    return 1;
}

int sDo54(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    std::int32_t tx = 0, ty = 0;
    if (a < 0 || !TargetPoint(unit, &tx, &ty))
        return 0;
    const std::int32_t b = Missile(row->wCltmissileb);
    Face(unit, tx, ty);
    for (int i = 0; i < 2; ++i)
    {
        std::int32_t c = a;
        // Each of the two shots flips its own coin between a and b. Without a missile b the unit's
        // seed is not stepped at all.
        if (b > 0 && (SeedStep(ClientSkillsUnitSeed(unit)) & 1))
            c = b;
        ClientSkillsCreateRangedMissile(unit, c, kShotOffsets, tx, ty, skill, level);
    }
    return 1;
}

int sDo55(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    if (a < 0)
        return 0;
    MarkDoDone(unit);
    const MissilesRecord* mrow = DataTblsGetMissilesRecord(a);
    MissileCreateParams p;
    p.flags =
        MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET | MISSILE_F_VELOCITY | MISSILE_F_LOOPS | MISSILE_F_FINE_VELOCITY;
    p.owner = unit, p.source = unit;
    p.x = unit->x, p.y = unit->y;
    p.classId = a, p.level = level;
    p.loops = Calc(unit, row->nCalc[0], skill, level);
    // The product is formed in 64 bits and then clamped, so a large table value cannot wrap into a
    // negative speed.
    p.velocity = missile_kit::Clamp32(std::int64_t{mrow->nParam[0]} * 64);
    // The first wave takes the even points of the small ring, eight directions evenly spread.
    // Reaching the live bound ends the whole do, which still counts as carried out.
    for (std::int32_t k = 0; k < 16; k += 2)
    {
        p.targetX = kSmallRingX[k], p.targetY = kSmallRingY[k];
        if (AtBound(CreateClientMissile(p)))
            return 1;
    }
    p.velocity = missile_kit::Clamp32(std::int64_t{mrow->nParam[1]} * 64);
    const std::int32_t n = std::max(Calc(unit, row->nCalc[1], skill, level), 1);
    // The second calc is a stride over the ring from point 1, not a count: 2 gives the eight odd
    // points, 5 gives points 1, 6 and 11, and 1 or less gives no second wave.
    if (n >= 2)
        for (std::int32_t k = 1; k < 16; k += n)
        {
            p.targetX = kSmallRingX[k], p.targetY = kSmallRingY[k];
            if (AtBound(CreateClientMissile(p)))
                return 1;
        }
    return 1;
}

int sDo56(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    CSkill* used = Used(unit);
    if (a < 0 || !used)
        return 0;
    // targetId counts the calls here. With a calc of 3 the first two calls only raise it to 1 and
    // 2 and return 0, and the third fires; a calc of 1 or less fires every time.
    if (std::int64_t{used->targetId} + 1 < Calc(unit, row->nCltcalc[0], skill, level))
    {
        ++used->targetId;
        return 0;
    }
    // The count restarts before the target is looked up, so a shot lost for want of a target is
    // not tried again on the next call.
    used->targetId = 0;
    std::int32_t tx = 0, ty = 0;
    if (!TargetPoint(unit, &tx, &ty))
        return 0;
    Face(unit, tx, ty);
    ClientSkillsCreateRangedMissile(unit, a, kBurstOffsets, tx, ty, skill, level);
    ClientSkillsRollbackAnimation(row, unit);
    return 1;
}

int sDo57(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    if (a < 0)
        return 0;
    MarkDoDone(unit);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET;
    p.owner = unit, p.source = unit;
    p.x = unit->x, p.y = unit->y;
    p.classId = a, p.skill = skill, p.level = level;
    // A target unit is preferred, and only then does the unit turn. Otherwise the aim is the end
    // of the unit's path, and with neither the offset keeps its default.
    if (CUnit* target = TargetUnit(unit))
    {
        Face(unit, target->x, target->y);
        p.targetX = target->x - unit->x, p.targetY = target->y - unit->y;
    }
    else if (const CPlayerPath* path = PathOf(unit))
        p.targetX = path->targetX - unit->x, p.targetY = path->targetY - unit->y;
    if (CUnit* m = CreateClientMissile(p))
        ClientMissileSetValue40(m, static_cast<std::uint32_t>(level));
    return 1;
}

int sDo58(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    if (a < 0)
        return 0;
    MarkDoDone(unit);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
    p.owner = unit;
    p.x = unit->x, p.y = unit->y;
    p.classId = a, p.skill = skill, p.level = level;
    p.callback = ClientSkillsScatterPathCallback;
    // The target point is written straight into the parameters, so every missile below shares it.
    if (!TargetPoint(unit, &p.targetX, &p.targetY))
        return 0;
    // The count comes from a calc at a level the server sends, so it is capped before it drives
    // the loop.
    const std::int32_t n = missile_kit::Cap(Calc(unit, row->nCalc[0], skill, level));
    for (std::int32_t i = 0; i < n; ++i)
    {
        // The index is the only thing that differs between the missiles; the callback receives it
        // as its argument.
        p.callbackArgument = static_cast<std::uint32_t>(i);
        if (AtBound(CreateClientMissile(p)))
            break;
    }
    return 1;
}

int sDo59(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    CSkill* used = Used(unit);
    std::int32_t* length = AnimLength(unit);
    CPlayerPath* path = PathOf(unit);
    if (!row || !used || !length || !path)
        return 0;
    // The row's parameters steer the sequence: [2] is the launch frame and [3] the last frame
    // handled, [0] and [1] are the length and frame set on landing, [4] and [5] those set when the
    // last frame is reached.
    const std::int32_t* mark = row->nParam;
    const std::int32_t f = CurrentFrame(unit);
    if (f > mark[3])
        return 0;
    // Ends the flight: the record's flags are reset and the animation goes to its landing part.
    // Lengths are kept in 1/256 of a frame, hence the factor.
    auto land = [&]
    {
        SetRecordFlags(used, 0);
        *length = missile_kit::Clamp32(std::int64_t{mark[0]} * 256);
        SetSequenceFrame(unit, mark[1]);
    };
    // Only a path that follows a unit has something to land on; with a path to a point this test
    // is skipped.
    const CUnit* aim = path->toUnit ? FindUnit(path->targetUnitId, path->targetUnitType) : nullptr;
    if (aim && std::abs(aim->x - unit->x) <= 2 && std::abs(aim->y - unit->y) <= 2)
    {
        land();
        return 1;
    }
    // Bit 0x2 in the record's flags ends the flight early, wherever the unit is.
    if (used->flags & 0x2)
    {
        land();
        return 1;
    }
    if (f == mark[2])
    {
        std::int32_t tx = 0, ty = 0;
        SkillsGetTargetPosition(unit, &tx, &ty);
        // The floor of 256 is one subtile a frame before the stat is applied. A calc of 8 with the
        // stat at 150 gives 2048, then 3072, then 786432, which is 12 in 16.16.
        const std::int64_t base =
            std::max<std::int64_t>(std::int64_t{Calc(unit, row->nCalc[0], skill, level)} * 256, 256);
        // 8.8 subtiles a frame scaled by the unit's speed stat; the mover counts in 16.16.
        const std::int64_t v = base * CStatsGetUnitStat(unit, kStatVelocityPercent) / 100 * 256;
        // The speed is written after the path is made and only if there is one, so a failed search
        // leaves the old speed alone.
        if (tx != 0 && ty != 0 && CUnitPathToPoint(unit, tx, ty))
            path->velocity = missile_kit::Clamp32(v);
        SetRecordFlags(used, 1);
    }
    if (f == mark[3])
    {
        *length = missile_kit::Clamp32(std::int64_t{mark[4]} * 256);
        SetSequenceFrame(unit, mark[5]);
    }
    return 1;
}

int sDo60(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    std::int32_t tx = 0, ty = 0;
    // A target on the unit's own point is refused, since it would give the fan no direction to
    // step across.
    if (a < 0 || !TargetPoint(unit, &tx, &ty) || (tx == unit->x && ty == unit->y))
        return 0;
    const std::int32_t dx = tx - unit->x, dy = ty - unit->y;
    // The step between aims lies across the line to the target: a target along x steps by 2 in y,
    // and one along y steps by 2 in x.
    const std::int32_t sx = -2 * sSign(dy), sy = 2 * sSign(dx);
    const std::int32_t n = missile_kit::Cap(Calc(unit, row->nCalc[0], skill, level));
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET;
    p.owner = unit, p.source = unit;
    p.classId = a, p.level = level;
    // The fan starts half its width to one side. With the target 12 away along x and three
    // missiles, the aims are (12, -2), (12, 0) and (12, 2).
    std::int64_t ox = dx - std::int64_t{n / 2} * sx, oy = dy - std::int64_t{n / 2} * sy;
    for (std::int32_t i = 0; i < n; ++i, ox += sx, oy += sy)
    {
        p.targetX = missile_kit::Clamp32(ox), p.targetY = missile_kit::Clamp32(oy);
        // Each missile starts a sixth of the way along its own aim, so the starting points fan out
        // as well.
        p.x = missile_kit::Clamp32(unit->x + ox / 6), p.y = missile_kit::Clamp32(unit->y + oy / 6);
        if (AtBound(CreateClientMissile(p)))
            break;
    }
    return 1;
}

int sDo61(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    // The missiles leave in all directions and none is aimed at the target, yet without one the do
    // is refused.
    if (a < 0 || !TargetUnit(unit))
        return 0;
    MarkDoDone(unit);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET | MISSILE_F_VELOCITY;
    p.owner = unit, p.source = unit;
    p.x = unit->x, p.y = unit->y;
    p.classId = a, p.skill = skill, p.level = level;
    p.velocity = DataTblsGetMissileVelocity(a, level);
    for (std::int32_t k = 0; k < 64; ++k)
    {
        ClientSkillsRingOffset(k, &p.targetX, &p.targetY);
        CUnit* m = CreateClientMissile(p);
        // The bound is tested before null: a full store ends the ring, while a single missile that
        // failed for another reason is only skipped.
        if (AtBound(m))
            break;
        if (m)
        {
            Lift(m, 120, -6);
            MissileGetData(m)->motion.keep = true;
        }
    }
    return 1;
}

int sDo62(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = Row(skill);
    CSkill* used = Used(unit);
    if (!row || !used)
        return 0;
    // The record holds start 42's words: the target's id in targetType and its type in secondId.
    // The type's range is checked while it is still signed, so a negative value does not become a
    // huge unsigned one.
    CUnit* other =
        used->secondId >= 0 && used->secondId <= static_cast<std::int32_t>(CUNIT_WARP)
            ? FindUnit(static_cast<std::uint32_t>(used->targetType), static_cast<std::uint32_t>(used->secondId))
            : nullptr;
    if (!other)
    {
        // With the target gone the count is dropped, so the remaining repeats do not carry over to
        // anyone else.
        used->targetId = 0;
        return 0;
    }
    // The reach is the melee search radius less 3, measured on each axis separately, so it covers
    // a square and not a circle.
    const std::int32_t reach = ClientSkillsGetMeleeSearchRadius(unit) - 4 + 1;
    if (std::abs(other->x - unit->x) > reach || std::abs(other->y - unit->y) > reach)
        return 0;
    // A count of 3 gives two repeats: the first do leaves 2, the second 1, and the third finds
    // nothing left and lets the animation run out.
    const std::int32_t c = used->targetId - 1;
    if (c <= 0)
        return 0;
    used->targetId = c;
    SetSequenceFrame(unit, row->nParam[0]);
    if (std::int32_t* length = AnimLength(unit))
        *length = ((*length >> 8) + 1) << 8;
    return 1;
}

int sDo63(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    if (a < 0)
        return 0;
    MissileCreateParams p;
    p.flags = 0x2021;
    p.owner = unit, p.source = unit;
    p.x = unit->x, p.y = unit->y;
    p.classId = a, p.skill = skill, p.level = level;
    // One missile a is scattered up to 2 from the unit, then five of missile b, if the skill has
    // one, up to 4 away.
    ClientSkillsScatterMissilesInSquare(unit, p, 2, 1);
    if (const std::int32_t b = Missile(row->wCltmissileb); b >= 0)
    {
        p.classId = b;
        ClientSkillsScatterMissilesInSquare(unit, p, 4, 5);
    }
    return 1;
}

int sDo64(CUnit* unit, std::int32_t skill, std::int32_t)
{
    CSkill* used = Used(unit);
    std::int32_t* length = AnimLength(unit);
    if (!Row(skill) || !used || !length)
        return 0;
    // Only three frames act; on any other the do returns 1 and changes nothing. Lengths are in
    // 1/256 of a frame, so 50 * 256 is fifty frames.
    switch (CurrentFrame(unit))
    {
    case 30:
        CUnitSetMode(unit, 12);
        unit->flags1 |= CUNIT_F1_INACTIVE;
        break;
    case 22:
        // targetId counts the visits to this frame: four raise it from 0 to 4, and the next one
        // jumps on to frame 40 instead.
        if (used->targetId < 4)
            ++used->targetId;
        else
            SetSequenceFrame(unit, 40), *length = 17 * 256;
        break;
    case 6:
        SetSequenceFrame(unit, 7), *length = 50 * 256;
        break;
    default:
        break;
    }
    return 1;
}

int sDo65(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t b = row ? Missile(row->wCltmissileb) : -1;
    std::int32_t tx = 0, ty = 0;
    // The fixed class is checked with the rest before the do is marked done, so a refused do
    // leaves no mark.
    if (b < 0 || !TargetPoint(unit, &tx, &ty) || !Valid(kStoneBurst))
        return 0;
    MarkDoDone(unit);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY;
    p.owner = unit, p.source = unit;
    p.x = tx, p.y = ty;
    p.classId = kStoneBurst, p.skill = skill, p.level = level;
    CUnit* m = CreateClientMissile(p);
    if (!m)
        return 0;
    // Missile b is not created here: its class rides in value 4 of the fixed missile and the
    // skill's range in value 6, the layout the gravecaller's do 30 uses too.
    MissileSetValue4(missile_kit::Body(m), b);
    MissileSetValue6(missile_kit::Body(m), Calc(unit, row->nAurarangecalc, skill, level));
    return 1;
}

int sDo66(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    if (!row)
        return 0;
    MarkDoDone(unit);
    std::int32_t shotLevel = 0;
    std::int32_t missile = SkillsGetRangedMissile(unit, &shotLevel);
    // A negative class means the unit's weapon is no ranged one; the do is already marked done by
    // then.
    if (missile < 0)
        return 0;
    // Classes 0 and 31 give way to the skill's own missile a, and the level changes with them: the
    // skill's level replaces the one read from the weapon's stat.
    if (missile == 0 || missile == 31)
        missile = Missile(row->wCltmissilea), shotLevel = level;
    if (!Valid(missile))
        return 0;
    return sFireAtTarget(unit, row, missile, skill, shotLevel) ? 1 : 0;
}

// Adds the monster's look for one component to the skill's missile class: with missile a at 100
// and the component at 2, class 102 is fired. A unit without components fires a itself.
int sComponentShot(CUnit* unit, std::int32_t skill, std::int32_t level, std::int32_t component)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Missile(row->wCltmissilea) : -1;
    if (a < 0)
        return 0;
    MarkDoDone(unit);
    const std::int32_t variant =
        unit->monster && unit->monster->hasComponents ? unit->monster->components[component] : 0;
    // The sum is checked again, because a high component value can point to a class that has no
    // row.
    if (!Valid(a + variant))
        return 0;
    return sFireAtTarget(unit, row, a + variant, skill, level) ? 1 : 0;
}
// Do 94 and do 95 differ only in the component they read, 10 and 11.
int sDo94(CUnit* unit, std::int32_t skill, std::int32_t level) { return sComponentShot(unit, skill, level, 10); }
int sDo95(CUnit* unit, std::int32_t skill, std::int32_t level) { return sComponentShot(unit, skill, level, 11); }
} // namespace

void ClientSkillsFillMonsterEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos)
{
    // The place in the list is the function number less 32, so an entry put in the middle shifts
    // all that follow; the loop's 13 has to match the list's length.
    const ClientSkillFn starts[] = {sStart32, sStart33, StartKeepTargetPoint,
                                    sStart35, sStart36, sStart37,
                                    sStart38, sStart39, sStart40,
                                    sStart41, sStart42, sStart43,
                                    sStart44};
    for (int i = 0; i < 13; ++i)
        start[32 + i] = starts[i];
    // These fill slots 46 to 66 in order. Slot 52 has no function of its own and shares do 47.
    const ClientSkillFn does[] = {sDo46, sDo47, sDo48, sDo49, sDo50, sDo51, sDo47, sDo53, sDo54, sDo55, sDo56,
                                  sDo57, sDo58, sDo59, sDo60, sDo61, sDo62, sDo63, sDo64, sDo65, sDo66};
    for (int i = 0; i < 21; ++i)
        dos[46 + i] = does[i];
    dos[94] = sDo94;
    dos[95] = sDo95;
}
