// The ranger's multi-target shots and strikes: they count and pick the units around, line
// missiles up across the aim, chain them from unit to unit, and strike several units in
// turn by replaying part of the attack. The skill record in use keeps the count and the unit
// struck last between the start and each do.
#include "client/looks/unit_gfx_info.h"
#include "client/missiles/missile_kit.h"
#include "client/skills/skill_charges.h"
#include "client/skills/skill_effects.h"
#include "client/skills/skill_fx_kit.h"
#include "client/units/monster.h"
#include "client/effects/unit_sounds.h"
#include "tables/composit.h"

using namespace skill_fx;

namespace
{
constexpr std::uint32_t kUnits = 0x3;
constexpr std::uint32_t kUnitsInMelee = 0x20003;
constexpr std::uint8_t kStrikeEvent = 3;

const SkillsRecord* sRow(std::int32_t skill) { return skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr; }

// The unit struck last or next, kept in the record's type and id words.
CUnit* sStruck(const CSkill* used)
{
    if (used->targetType < 0 || used->targetType > static_cast<std::int32_t>(CUNIT_WARP) || used->secondId == -1)
        return nullptr;
    return FindUnit(static_cast<std::uint32_t>(used->secondId), static_cast<std::uint32_t>(used->targetType));
}
void sKeep(CSkill* used, const CUnit* u)
{
    used->targetType = static_cast<std::int32_t>(u->type);
    used->secondId = static_cast<std::int32_t>(u->id);
}
std::int32_t sIdOf(const CUnit* u) { return u ? static_cast<std::int32_t>(u->id) : -1; }

// The event byte the unit's animation passed in its last step (0 none).
std::uint8_t sFrameEvent(CUnit* unit)
{
    if (unit->type == CUNIT_MONSTER)
        if (const CMonsterData* d = CMonsterGetData(unit))
            return d->frameEvent;
    return unit->player ? unit->player->frameEvent : 0;
}

std::int32_t sStep(std::int32_t to, std::int32_t from)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{to} - from, -0x7FFF, 0x7FFF));
}

// cltmissilea, or cltmissileb for anything but a bow when the row has one.
std::int32_t sShotMissile(CUnit* unit, const SkillsRecord* row)
{
    const std::int32_t b = Field(row->wCltmissileb);
    if (b >= 0 && GfxGetUnitWeaponClass(unit, -1) != CompositCode("bow "))
        return b;
    return Field(row->wCltmissilea);
}

// Start 11: ammunition.
int sStartNeedsAmmunition(CUnit* unit, std::int32_t, std::int32_t) { return ClientSkillsHasAmmunition(unit); }

// Start 12: a fresh count.
int sStartClearCount(CUnit* unit, std::int32_t, std::int32_t)
{
    CSkill* used = CSkillsGetUsedSkill(unit);
    if (!used)
        return 0;
    used->targetId = 0;
    return 1;
}

// Start 13: as many shots as units around, between min(calc3, calc1) and calc1.
int sStartCountTargets(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = sRow(skill);
    CSkill* used = CSkillsGetUsedSkill(unit);
    if (!row || !used || !ClientSkillsHasAmmunition(unit))
        return 0;
    const std::int32_t radius = Calc(row->nAurarangecalc, skill, level);
    CUnit* target = TargetUnit(unit);
    std::int32_t count = 0;
    if (target)
        count = ClientSkillsCountUnitsInRadius(unit, 0, 0, radius, kUnits);
    else
        target = SkillsFindNextUnitInRadius(unit, 0, 0, radius, kUnits, -1, &count);
    const std::int32_t most = Calc(row->nCalc[0], skill, level);
    const std::int32_t least = std::min(Calc(row->nCalc[2], skill, level), most);
    used->targetId = std::clamp(count, least, most);
    if (target)
    {
        sKeep(used, target);
        FaceTowards(unit, target);
    }
    else
        used->targetType = 1, used->secondId = -1;
    return 1;
}

// Start 14 and 53: strikes on the units in melee range, counted or calc1 of them.
int sStartStrikes(CUnit* unit, std::int32_t skill, std::int32_t level, bool counted)
{
    const SkillsRecord* row = sRow(skill);
    CSkill* used = CSkillsGetUsedSkill(unit);
    if (!row || !used)
        return 0;
    const std::int32_t radius = ClientSkillsGetMeleeSearchRadius(unit);
    CUnit* target = TargetUnit(unit);
    if (!target)
        target = SkillsFindNextUnitInRadius(unit, 0, 0, radius, kUnitsInMelee, -1, nullptr);
    if (!target)
    {
        used->targetId = 0;
        return 1;
    }
    const std::int32_t most = Calc(row->nCalc[0], skill, level);
    used->targetId =
        counted ? std::min(ClientSkillsCountUnitsInRadius(unit, 0, 0, radius, kUnitsInMelee), most) : most;
    sKeep(used, target);
    FaceTowards(unit, target);
    return 1;
}
int sStartCountStrikes(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    return sStartStrikes(unit, skill, level, true);
}
int sStartFixedStrikes(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    return sStartStrikes(unit, skill, level, false);
}

// Do 16: the strike's sound at the frame whose event is the strike.
int sDoStrikeSound(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = sRow(skill);
    if (!row || sFrameEvent(unit) != kStrikeEvent)
        return 1;
    const std::int32_t sound = Field(unit->type == CUNIT_PLAYER ? row->wDosoundA : row->wDosoundB);
    if (sound > 0 && (unit->type == CUNIT_PLAYER || unit->type == CUNIT_MONSTER))
        UnitSndPlay(sound, unit, 0);
    return 1;
}

// Do 17: calc1 missiles on a line through the target across the aim, activated at calc2.
int sDoLineAcross(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    unit->flags1 |= CUNIT_F1_DO_DONE;
    const SkillsRecord* row = sRow(skill);
    if (!row)
        return 0;
    const std::int32_t missile = sShotMissile(unit, row);
    if (!IsMissile(missile))
        return 0;
    const std::int32_t n = Count(Calc(row->nCalc[0], skill, level));
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    // A host's point may lie anywhere: the step is held so that its square cannot overflow.
    std::int32_t sx = sStep(tx, unit->x), sy = sStep(ty, unit->y);
    ClientSkillsScaleStep(&sx, &sy);
    ClientSkillsShrinkPerpendicular(&sx, &sy);
    MissileCreateParams p;
    p.flags = MISSILE_F_ACTIVATE | MISSILE_F_TARGET_XY;
    p.owner = unit, p.source = unit;
    p.classId = missile, p.skill = skill, p.level = level;
    p.activateOffset = Calc(row->nCalc[1], skill, level);
    const std::int64_t px = tx - std::int64_t{sx} * n / 2, py = ty - std::int64_t{sy} * n / 2;
    const BoundWatch bound;
    for (std::int32_t i = 0; i < n && !bound.Full(); ++i)
    {
        p.targetX = missile_kit::Clamp32(px + std::int64_t{i} * sx);
        p.targetY = missile_kit::Clamp32(py + std::int64_t{i} * sy);
        CreateClientMissile(p);
    }
    return 1;
}

// Do 18: one charged missile to the target; value 40 tells whether it had a unit, value 44
// holds the offset it flies.
int sDoMarkedShot(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    unit->flags1 |= CUNIT_F1_DO_DONE;
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    if (tx == 0 || ty == 0 || !IsMissile(missile))
        return 1;
    CUnit* target = TargetUnit(unit);
    MissileCreateParams p;
    p.flags = target ? MISSILE_F_TARGET_XY : MISSILE_F_TARGET_XY | MISSILE_F_TIME_TO_TARGET;
    p.owner = unit, p.source = unit, p.targetUnit = target;
    p.classId = missile, p.skill = skill, p.level = level;
    p.targetX = tx, p.targetY = ty;
    if (CUnit* m = CreateClientMissile(p))
    {
        const auto dx = static_cast<std::uint32_t>(std::int64_t{tx} - unit->x);
        const auto dy = static_cast<std::uint32_t>(std::int64_t{ty} - unit->y);
        ClientMissileSetValue40(m, target ? 1 : 2);
        ClientMissileSetValue44(m, (dx & 0xFFFF) + (dy << 16));
    }
    return 1;
}

// Do 19: calc1 missiles from the target onwards, as far again as the unit stands before it,
// each on a path of its own.
int sDoThroughTarget(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = sRow(skill);
    CUnit* target = TargetUnit(unit);
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    if (!row || !target || !IsMissile(missile))
        return 0;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
    p.owner = unit;
    p.x = target->x, p.y = target->y;
    p.targetX = missile_kit::Clamp32(2 * std::int64_t{target->x} - unit->x);
    p.targetY = missile_kit::Clamp32(2 * std::int64_t{target->y} - unit->y);
    p.classId = missile, p.skill = skill, p.level = level;
    p.callback = ClientSkillsSeededPathCallback;
    const std::int32_t n = Count(Calc(row->nCalc[0], skill, level));
    const BoundWatch bound;
    for (std::int32_t i = 0; i < n && !bound.Full(); ++i)
    {
        p.callbackArgument = static_cast<std::uint32_t>(i);
        CreateClientMissile(p);
    }
    return 1;
}

// Do 20: one missile at the unit of the chain, then the attack again toward the next.
int sDoChain(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = sRow(skill);
    CSkill* used = CSkillsGetUsedSkill(unit);
    if (!row || !used || used->targetId < 1)
        return 0;
    const std::int32_t radius = Calc(row->nAurarangecalc, skill, level);
    CUnit* at = sStruck(used);
    if (!at)
        at = SkillsFindNextUnitInRadius(unit, 0, 0, radius, kUnits, used->secondId, nullptr);
    if (at)
        SetTarget(unit, at);
    ClientSkillsCreateDoMissile(sShotMissile(unit, row), unit, skill, level, 0, 0, 0, 0);
    if (--used->targetId <= 0)
        return 1;
    CUnit* next = SkillsFindNextUnitInRadius(unit, 0, 0, radius, kUnits, sIdOf(at), nullptr);
    if (!next)
        return 0;
    FaceTowards(unit, next);
    sKeep(used, next);
    ClientSkillsRewindAnimation(unit, row->nParam[5]);
    return 1;
}

// Do 21: one strike, then the attack again toward the next unit in melee range.
int sDoStrikeEach(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = sRow(skill);
    CSkill* used = CSkillsGetUsedSkill(unit);
    if (!row || !used)
        return 0;
    const std::int32_t radius = ClientSkillsGetMeleeSearchRadius(unit);
    CUnit* struck = sStruck(used);
    if (!struck || !ClientSkillsTestUnitKind(unit, struck, kUnitsInMelee))
        struck = SkillsFindNextUnitInRadius(unit, 0, 0, radius, kUnitsInMelee, used->secondId, nullptr);
    if (!struck)
        return 0;
    if (--used->targetId < 1)
        return 1;
    CUnit* next = SkillsFindNextUnitInRadius(unit, 0, 0, radius, kUnitsInMelee, sIdOf(struck), nullptr);
    if (!next)
        return 0;
    FaceTowards(unit, next);
    sKeep(used, next);
    ClientSkillsRewindAnimation(unit, row->nParam[1]);
    UnitSndPlay(UnitSndGetModeEntry(ClientSkillsGetHitClass(unit)), unit, 0);
    return 1;
}

// Do 22: a charged missile from the target on to the next unit around it.
int sDoPassOn(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = sRow(skill);
    CUnit* target = TargetUnit(unit);
    const std::int32_t missile = ClientSkillsGetChargedMissile(unit, skill);
    if (!row || !target || !IsMissile(missile))
        return 0;
    CUnit* next = SkillsFindNextUnitInRadius(unit, target->x, target->y, Calc(row->nCalc[0], skill, level), kUnits,
                                             static_cast<std::int32_t>(target->id), nullptr);
    // The search comes round to the target when it stands alone: no shot at itself.
    if (!next || next == target)
        return 0;
    MissileCreateParams p;
    p.flags = MISSILE_F_TARGET_XY;
    p.owner = unit, p.source = target;
    p.classId = missile, p.skill = skill, p.level = level;
    p.targetX = next->x, p.targetY = next->y;
    if (CUnit* m = CreateClientMissile(p))
        ClientMissileSetValue40(m, static_cast<std::uint32_t>(Calc(row->nCalc[1], skill, level)));
    return 1;
}
} // namespace

void ClientSkillsFillRangerEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos)
{
    start[11] = sStartNeedsAmmunition;
    start[12] = sStartClearCount;
    start[13] = sStartCountTargets;
    start[14] = sStartCountStrikes;
    start[53] = sStartFixedStrikes;
    dos[16] = sDoStrikeSound;
    dos[17] = sDoLineAcross;
    dos[18] = sDoMarkedShot;
    dos[19] = sDoThroughTarget;
    dos[20] = sDoChain;
    dos[21] = sDoStrikeEach;
    dos[22] = sDoPassOn;
}
