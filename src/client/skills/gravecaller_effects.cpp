// The gravecaller's client effects: missiles from a corpse or a point the start stored in the
// skill record, the corpse's scatter by its size, the burst and the revive's missile.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/missiles/missile_kit.h"
#include "client/skills/gravewarden_effects.h"
#include "client/skills/skill_charges.h"
#include "client/skills/skill_effects.h"
#include "client/units/client_items.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include "model/items/item_queries.h"
#include "model/missiles/missile_data.h"
#include "model/object_data.h"
#include "model/skills/skill_calc.h"
#include "tables/items/items.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "tables/states.h"

using namespace missile_kit;

namespace
{
// The corpse and revive bits decide whether a dead monster may be used at all; the small and large
// bits choose how widely the corpse's missiles scatter.
constexpr std::uint32_t kLooksCorpseSel = 1u << 7, kLooksRevive = 1u << 8, kLooksSmall = 1u << 10,
                        kLooksLarge = 1u << 11;
constexpr std::int32_t kMonsterDead = 12;
constexpr std::int32_t kLightMissile = 191;
constexpr std::int32_t kItemOnGround = 3;

// Missile and sound columns are unsigned 16-bit words with 0xFFFF for an empty cell. Turning that
// into -1 lets sValid and the "> 0" tests reject it; left alone it would read as class 65535.
std::int32_t sField(std::uint16_t v) { return v == 0xFFFF ? -1 : v; }
// The sign test comes first, so the -1 of an empty column never reaches the table lookup.
bool sValid(std::int32_t cls) { return cls >= 0 && DataTblsGetMissilesRecord(cls) != nullptr; }

// Looks the target up anew at each call, so a unit that has gone since the start gives null. Type
// 0 with id 0 means no target, and a type above CUNIT_WARP is dropped before the lookup.
CUnit* sTarget(CUnit* unit)
{
    if (unit->targetType > CUNIT_WARP || (unit->targetType == 0 && unit->targetId == 0))
        return nullptr;
    return FindUnit(unit->targetId, unit->targetType);
}

// The 64-bit parameter takes both a record's signed class and a unit's unsigned one unchanged:
// 0xFFFFFFFF arrives as 4294967295 and fails the range test, where a 32-bit parameter would have
// turned it into -1.
const MonStats2Record* sLooks(std::int64_t monsterClass)
{
    if (monsterClass < 0 || monsterClass > INT32_MAX)
        return nullptr;
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(monsterClass));
    return m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
}

// One state is enough: the unit has it and its row carries the flag. The scan walks at most 256
// state rows, so callers should do their cheaper checks first.
bool sUndead(const CUnit* u)
{
    for (std::int32_t s = 0; s < std::min(DataTblsGetStatesCount(), 256); ++s)
        if (CUnitHasState(u, s) && DataTblsStateHasFlag(s, STATES_FLAG_UDEAD))
            return true;
    return false;
}

// A dead monster whose looks allow picking its corpse.
bool sIsCorpse(const CUnit* u)
{
    // A null unit is simply no corpse, and the start functions rely on that when they pass
    // sTarget's result on unchecked. The state scan comes last, so it runs for dead monsters only.
    if (!u || u->type != CUNIT_MONSTER || u->mode != kMonsterDead || sUndead(u))
        return false;
    const MonStats2Record* looks = sLooks(u->classId);
    return looks && (looks->dwFlags & kLooksCorpseSel);
}
// A corpse of a class that walks (velocity non-zero).
bool sIsMovingCorpse(const CUnit* u)
{
    if (!sIsCorpse(u))
        return false;
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId));
    return m && m->nVelocity != 0;
}

// The class must allow the change and neither monster flag may be set. The caller has to know
// already that the unit is a monster, as sStartRevive does.
bool sCanSwitchAi(CUnit* u)
{
    return UnitsIsSwitchAiMonsterClass(static_cast<std::int32_t>(u->classId)) && !CMonsterTestFlag(u, 0x8) &&
           !CMonsterTestFlag(u, 0x2);
}

std::int32_t sCalc(std::int32_t calc, std::int32_t skill, std::int32_t level)
{
    return SkillsEvaluateCalc(nullptr, calc, skill, level);
}

// The point is a place in the world, not an offset from the missile. A unit without missile data
// is left as it is.
void sFace(CUnit* missile, std::int32_t x, std::int32_t y)
{
    if (MissileGetData(missile))
        PathSetDirection(Path(missile), PathGetDirectionTo(missile->x, missile->y, x, y));
}

// Start 18: missile c at the skill target.
int sStartTargetMissile(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    if (row && sValid(sField(row->wCltmissilec)))
        SkillsCreateMissileAtTarget(unit, sField(row->wCltmissilec), skill, level);
    // The result is 1 even when the row or missile c is absent, unlike start 19, which returns 0
    // without its missile.
    return 1;
}

// Start 19: missile c from two steps towards the target, flying on past it.
int sStartSpike(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    const std::int32_t cls = row ? sField(row->wCltmissilec) : -1;
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    // A coordinate of 0 counts as no target point, which is why both start at 0 before the call.
    if (!sValid(cls) || tx == 0 || ty == 0)
        return 0;
    // The differences are kept in 64 bits because the fivefold aim below could pass the 32-bit
    // range.
    const std::int64_t dx = std::int64_t{tx} - unit->x, dy = std::int64_t{ty} - unit->y;
    // The lower limit of 1 avoids a division by zero when the target stands on the unit's own
    // point.
    const std::int64_t d =
        std::max<std::int64_t>(static_cast<std::int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy))), 1);
    // Five times the aim overshoots the creator's 99-subtile reach from 20 subtiles on: the
    // aim is shortened along its own direction instead of losing the missile.
    std::int64_t ox = 5 * dx, oy = 5 * dy;
    // Both parts are scaled by the same largest part, so the direction holds. With the limit of
    // 99, a target 30 and 10 away gives 150 and 50, which become 99 and 33.
    if (const std::int64_t most = std::max(std::llabs(ox), std::llabs(oy));
        most > CLIENT_MISSILE_MAX_TARGET_DISTANCE)
        ox = ox * CLIENT_MISSILE_MAX_TARGET_DISTANCE / most, oy = oy * CLIENT_MISSILE_MAX_TARGET_DISTANCE / most;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET;
    p.owner = unit, p.source = unit;
    // The division truncates: a target 10 away along x moves the start by 2, while one 30 and 40
    // away (d = 50) moves it by 1 and 1.
    p.x = Clamp32(unit->x + 2 * dx / d), p.y = Clamp32(unit->y + 2 * dy / d);
    p.targetX = Clamp32(ox), p.targetY = Clamp32(oy);
    p.classId = cls, p.skill = skill, p.level = level;
    CUnit* m = CreateClientMissile(p);
    // The missile is turned to the real target point, because its own target is the stretched
    // offset.
    if (m)
        sFace(m, tx, ty);
    return m ? 1 : 0;
}

// Start 20: a walking corpse's point for do 31.
int sStartCorpsePoint(CUnit* unit, std::int32_t, std::int32_t)
{
    CUnit* target = sTarget(unit);
    CSkill* rec = CSkillsGetUsedSkill(unit);
    if (!rec || !sIsMovingCorpse(target))
        return 0;
    // These fields hold a point here, x in targetId and y in targetType, not a unit's id and type.
    // Do 31 reads them back in that order.
    rec->targetId = target->x, rec->targetType = target->y;
    return 1;
}

// Start 21: the target's point and class for do 32 and do 33.
int sStartCorpseClass(CUnit* unit, std::int32_t, std::int32_t)
{
    CUnit* target = sTarget(unit);
    CSkill* rec = CSkillsGetUsedSkill(unit);
    // Only the local player's target has to be a usable corpse; for another unit any target that
    // is found will do.
    if (!rec || !target || (unit == GetPlayerUnit() && !sIsCorpse(target)))
        return 0;
    rec->targetId = target->x, rec->targetType = target->y;
    // The class is unsigned and the record's field signed, so a huge value is held at INT32_MAX
    // and cannot turn negative.
    rec->secondId = static_cast<std::int32_t>(std::min<std::uint32_t>(target->classId, INT32_MAX));
    return 1;
}

// Start 22: a point near the unit, out of town unless the skill is allowed there.
int sStartNearPoint(CUnit* unit, std::int32_t skill, std::int32_t)
{
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    const DungeonRoom* room = ClientSkillsRoomHolding(unit, tx, ty);
    if (!room)
        return 0;
    // A skill flagged for town passes at once; a missing row falls through to the town test like
    // an unflagged skill.
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    if (row && DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_TOWN))
        return 1;
    return DungeonIsTownRoom(room) ? 0 : 1;
}

// Start 23: an item lying on the floor that the skill may take.
int sStartGroundItem(CUnit* unit, std::int32_t, std::int32_t)
{
    CUnit* item = sTarget(unit);
    if (!item || item->type != CUNIT_ITEM || item->mode != kItemOnGround || !item->room ||
        !(item->itemFlags & 0x10))
        return 0;
    // An item without a model has no base record to ask, so it is refused.
    const ItemsRecord* base = item->model ? ItemsGetBaseRecord(item->model) : nullptr;
    return base && (base->nBitField1 & 0x2) ? 1 : 0;
}

// Start 24: the revive's missile by the corpse's overlay height.
int sStartRevive(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    CUnit* target = sTarget(unit);
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    if (!row || !target || target->type != CUNIT_MONSTER)
        return 0;
    const MonStats2Record* looks = sLooks(target->classId);
    // The revive bit is not enough: sIsMovingCorpse also wants the corpse bit, the dead mode, no
    // undead state and a class that walks.
    if (!looks || !(looks->dwFlags & kLooksRevive) || !sIsMovingCorpse(target) || !sCanSwitchAi(target))
        return 0;
    // Height 1 takes missile b and height 3 missile c; every other height, 0 and 2 included, takes
    // missile a.
    const std::int32_t cls = looks->nOverlayHeight == 1   ? sField(row->wCltmissileb)
                             : looks->nOverlayHeight == 3 ? sField(row->wCltmissilec)
                                                          : sField(row->wCltmissilea);
    if (!sValid(cls))
        return 0;
    MissileCreateParams p;
    p.flags = MISSILE_F_RANDOM_DIRECTION;
    p.owner = unit, p.source = target;
    p.classId = cls, p.skill = skill, p.level = level;
    return CreateClientMissile(p) ? 1 : 0;
}

// Do 30: the fixed glow at the target, lit red by the skill's range.
int sDoGlow(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    const std::int32_t a = row ? sField(row->wCltmissilea) : -1;
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    // A valid missile a also proves that the row exists, which the range calc below depends on.
    if (!sValid(a) || tx == 0 || ty == 0)
        return 0;
    unit->flags1 |= CUNIT_F1_DO_DONE;
    const std::int32_t r = sCalc(row->nAurarangecalc, skill, level);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY;
    p.owner = unit, p.source = unit;
    p.x = tx, p.y = ty;
    // The missile created is the fixed class; the skill's own missile a is not created here but
    // travels in value 4.
    p.classId = kLightMissile, p.skill = skill, p.level = level;
    CUnit* m = sValid(kLightMissile) ? CreateClientMissile(p) : nullptr;
    if (m)
    {
        // The light is three short of the skill's range but at least 2: a range of 10 gives 7, a
        // range of 4 gives 2.
        const std::int32_t radius = std::max(r - 3, 2);
        MissileGetData(m)->light = {true, radius, 255, 0, 0};
        MissileSetValue4(Body(m), a);
        MissileSetValue6(Body(m), radius);
    }
    return 1;
}

// Do 31: the charged missile from the corpse's point start 20 kept.
int sDoFromCorpsePoint(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    CSkill* rec = CSkillsGetUsedSkill(unit);
    const std::int32_t cls = ClientSkillsGetChargedMissile(unit, skill);
    if (!rec)
        return 0;
    if (rec->targetId != 0 && rec->targetType != 0 && sValid(cls))
    {
        MissileCreateParams p;
        p.flags = MISSILE_F_AT_XY | MISSILE_F_RANDOM_DIRECTION;
        p.owner = unit, p.source = unit;
        p.x = rec->targetId, p.y = rec->targetType;
        p.classId = cls, p.skill = skill, p.level = level;
        CreateClientMissile(p);
    }
    // Clearing the point makes it good for one do: a repeat without a new start 20 finds zeros,
    // creates nothing and still returns 1.
    rec->targetId = rec->targetType = 0;
    return 1;
}

// Hands on the point and class start 21 stored: x in targetId, y in targetType, the class in
// secondId. Unlike do 31 it leaves them in the record.
int sDoCorpseMissiles(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const CSkill* rec = CSkillsGetUsedSkill(unit);
    return rec ? ClientSkillsCreateCorpseMissiles(unit, skill, level, rec->targetId, rec->targetType,
                                                  rec->secondId)
               : 0;
}

int sDoCorpseBurst(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const CSkill* rec = CSkillsGetUsedSkill(unit);
    return rec ? ClientSkillsCreateCorpseBurst(unit, skill, level, rec->targetId, rec->targetType, rec->secondId)
               : 0;
}
} // namespace

int ClientSkillsCreateCorpseMissiles(CUnit* unit, std::int32_t skill, std::int32_t level, std::int32_t x,
                                     std::int32_t y, std::int32_t monsterClass)
{
    // The unit is tested for null only after the table lookups, so nothing may read it before that
    // check.
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    const std::int32_t a = row ? sField(row->wCltmissilea) : -1;
    const MonStats2Record* looks = sLooks(monsterClass);
    if (!unit || !sValid(a) || x == 0 || y == 0 || !looks)
        return 0;
    unit->flags1 |= CUNIT_F1_DO_DONE;
    Seed* seed = ClientSkillsUnitSeed(unit);
    // Each roll is 0 to 2 and loses 1 below, so the aim is the corpse's point or one of its eight
    // neighbours: x = 100 aims at 99, 100 or 101.
    const std::int32_t r1 = static_cast<std::int32_t>(SeedStep(seed) % 3);
    const std::int32_t r2 = static_cast<std::int32_t>(SeedStep(seed) % 3);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY | MISSILE_F_RANDOM_DIRECTION;
    p.owner = unit, p.source = unit;
    p.x = x, p.y = y;
    p.targetX = Clamp32(std::int64_t{x} + r1 - 1), p.targetY = Clamp32(std::int64_t{y} + r2 - 1);
    p.classId = a, p.skill = skill, p.level = level;
    const MissilesRecord* ma = DataTblsGetMissilesRecord(a);
    // The lambda works on a copy of p, so the submissile's class does not leak into missiles b and
    // c further down.
    auto scatter = [&](std::int32_t cls, std::int32_t half, std::int32_t count)
    {
        MissileCreateParams q = p;
        q.classId = cls;
        ClientSkillsScatterMissilesInSquare(unit, q, half, count);
    };
    // The small bit is tested first and wins if both are set. A small corpse gives one missile, a
    // large one three plus four of the first submissile, any other two plus three of the second.
    if (looks->dwFlags & kLooksSmall)
        scatter(a, 0, 1);
    else if (looks->dwFlags & kLooksLarge)
    {
        scatter(a, 3, 3);
        if (const std::int32_t sub = sField(ma->wSubMissile[0]); sub >= 1 && sValid(sub))
            scatter(sub, 2, 4);
    }
    else
    {
        scatter(a, 2, 2);
        if (const std::int32_t sub = sField(ma->wSubMissile[1]); sub >= 1 && sValid(sub))
            scatter(sub, 1, 3);
    }
    CUnit* made = nullptr;
    if (const std::int32_t b = sField(row->wCltmissileb); b > 0 && sValid(b))
    {
        p.classId = b;
        made = CreateClientMissile(p);
    }
    if (const std::int32_t c = sField(row->wCltmissilec); c > 0 && sValid(c))
    {
        // Missile c gets level 2 whatever the skill's level is. Overwriting p is fine only because
        // this is its last use.
        p.classId = c, p.level = 2;
        CreateClientMissile(p);
    }
    // The sound needs missile b to play from, and it is left out when the unit still has a target
    // unit.
    if (made && !sTarget(unit))
        if (const std::int32_t sound = sField(row->wTgtsound); sound > 0)
            UnitSndPlay(sound, made, 0);
    return 1;
}

int ClientSkillsCreateCorpseBurst(CUnit* unit, std::int32_t skill, std::int32_t level, std::int32_t x,
                                  std::int32_t y, std::int32_t monsterClass)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    const std::int32_t a = row ? sField(row->wCltmissilea) : -1;
    // Unlike the scatter, the burst needs only the class's main row, not its looks.
    if (!unit || !sValid(a) || monsterClass < 0 || !DataTblsGetMonStatsRecord(monsterClass) || x == 0 || y == 0)
        return 0;
    unit->flags1 |= CUNIT_F1_DO_DONE;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_RANDOM_DIRECTION;
    p.owner = unit;
    p.x = x, p.y = y;
    p.classId = a, p.skill = skill, p.level = level;
    CUnit* m = CreateClientMissile(p);
    if (const std::int32_t c = sField(row->wCltmissilec); c > 0 && sValid(c))
    {
        // Missile c is made from a copy and before m is checked, so it appears even when missile a
        // could not be created.
        MissileCreateParams q = p;
        q.classId = c, q.level = 2;
        CreateClientMissile(q);
    }
    // The ring and the sound both hang on missile a, so without it the work ends here; the do
    // still counts as carried out.
    if (!m)
        return 1;
    if (const std::int32_t b = sField(row->wCltmissileb); b > 0 && sValid(b))
        CreateMissileRing(m, b, 0, 2, 0);
    if (!sTarget(unit))
        if (const std::int32_t sound = sField(row->wTgtsound); sound > 0)
            UnitSndPlay(sound, m, 0);
    return 1;
}

// The index is the function number itself, so moving an entry changes which skills reach it.
void ClientSkillsFillGravecallerEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos)
{
    start[18] = sStartTargetMissile;
    start[19] = sStartSpike;
    start[20] = sStartCorpsePoint;
    start[21] = sStartCorpseClass;
    start[22] = sStartNearPoint;
    start[23] = sStartGroundItem;
    start[24] = sStartRevive;
    dos[30] = sDoGlow;
    dos[31] = sDoFromCorpsePoint;
    dos[32] = sDoCorpseMissiles;
    dos[33] = sDoCorpseBurst;
}
