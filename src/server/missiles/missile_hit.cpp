// The hit functions: what a missile does where it meets a unit or ends (area blasts,
// bursts of sub-missiles, heals, states, summons, chains). Each returns the dispatcher's
// result bits: 0x1 end, 0x2 damage the target, 0x4 stop.
#include <algorithm>
#include <cstdlib>

#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "levels/dungeon.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/missiles/missile_common.h"
#include "server/missiles/missile_damage.h"
#include "server/missiles/missile_modes.h"
#include "server/missiles/missile_patterns.h"
#include "server/missiles/missile_services.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/states.h"
#include "tables/seed.h"

namespace
{
// Tested by sHit47 in the monster's second row.
constexpr std::uint32_t kLargeFlag = 1u << 11;
// Search flags for the next unit of a chain in sHit12.
constexpr std::uint32_t kChainSearchFlags = 0x88583;
// Search flags for the target sHit10 picks at the end of its first leg.
constexpr std::uint32_t kSeekSearchFlags = 3;
// Used by sHit20 when the skill has no filter of its own.
constexpr std::uint32_t kAuraFilterDefault = 0xA783;
// The same default without bit 0x100, used by sHit22.
constexpr std::uint32_t kAuraFilterAnyDefault = 0xA683;
// A chain link passes on its first value less one; data may not start a longer chain.
constexpr std::uint32_t kMaxChainLinks = 64;

const MissilesRecord* sRow(Unit* m) { return MissModeGetRow(m); }
// The index is zero-based, so sHitPar1 of the row is index 0 here.
std::int32_t sPar(Unit* m, int i) { return sRow(m)->nSrvHitParam[i]; }
// Callers treat a negative result as no sub-missile; sBurst also skips 0.
std::int32_t sSub(Unit* m, int i) { return MissModeHitSub(sRow(m), i); }

// The named row value when it is 1 or more, else the skill calc (at least 1).
std::int32_t sR(SGAMEDATA* game, Unit* m, std::int32_t par, std::int32_t calc)
{
    if (par >= 1)
        return par;
    // The floor of 1 keeps the radius or count usable when the calc comes to nothing, which
    // includes callers passing -1 for a missile without a skill row.
    return std::max(MissModeSkillCalc(m, MissModeGetOwner(game, m), calc), 1);
}

// Level-scaled skill parameters: base + (level - 1) x step, 0 at level 0.
std::int32_t sByLevel(Unit* m, std::int32_t base, std::int32_t step)
{
    // Base 10 and step 3 at level 5 give 10 + 4 x 3 = 22. Level 0 is handled apart, since the
    // formula would give base less one step.
    const std::int32_t level = MissileGetLevel(m);
    return level == 0 ? 0 : static_cast<std::int32_t>(std::int64_t{base} + std::int64_t{level - 1} * step);
}

// Adds the row's hit and result flags to those the fill has put in. It has to run after the fill
// and before MissModeAreaDamage, which gives the units copies of the record. The result flags are
// cut to 16 bits.
void sMark(Unit* m, DamageRecord* record)
{
    record->flags |= sRow(m)->dwHitFlags;
    record->resultFlags |= static_cast<std::uint16_t>(sRow(m)->nResultFlags);
}

// Area damage with the element part alone. The record starts zeroed, so what the element fill does
// not write stays 0. The target matters to the fill; the area itself is centred on the missile.
void sElemArea(SGAMEDATA* game, Unit* m, Unit* target, std::int32_t radius)
{
    DamageRecord record{};
    MissModeFillElemDamage(game, m, target, &record);
    sMark(m, &record);
    MissModeAreaDamage(game, m, radius, &record);
}

// The same sequence as sElemArea, but with the complete damage record.
void sFullArea(SGAMEDATA* game, Unit* m, Unit* target, std::int32_t radius)
{
    DamageRecord record;
    MissModeFillDamage(game, m, target, &record);
    sMark(m, &record);
    MissModeAreaDamage(game, m, radius, &record);
}

// The flags decide what tx and ty mean: a map point with MISSILE_CREATE_TARGET_POINT, a distance
// from the source with MISSILE_CREATE_TARGET_OFFSET. Callers using neither leave them at 0.
Unit* sCreateFrom(SGAMEDATA* game, Unit* m, std::int32_t classId, std::uint32_t flags, std::int32_t tx = 0,
                  std::int32_t ty = 0)
{
    MissileCreateParams p = MissModeMakeParams(game, m, classId, flags);
    p.targetX = tx;
    p.targetY = ty;
    if (flags & MISSILE_CREATE_AT_POINT)
    {
        p.sourceX = UnitsGetX(m);
        p.sourceY = UnitsGetY(m);
    }
    return MissilesCreateMissile(game, &p);
}

// Makes a fresh missile strike in the frame it was created, and removes it if its hit function
// asks for that. A failed creation, null, is passed over.
void sHitNow(SGAMEDATA* game, Unit* made, Unit* target)
{
    if (made && MissModeMissileHit(game, made, target, 1) == MISSILE_REMOVE)
        SUnitRemoveUnit(game, made);
}

// False for null, for units that are not monsters and when the hook is not set, so sHit7 then
// takes the monster as not matching.
bool sIsMonsterKind(Unit* unit, int kind)
{
    const auto& hooks = MissilesGetServiceHooks();
    return unit && unit->unitType == UNIT_MONSTER && hooks.monsterKind && hooks.monsterKind(unit) == kind;
}

// Creates up to four sub-missiles, and with the first parameter at 1 or more lets each strike at
// once. The result is the one difference between the two numbers: 3 ends the missile and damages
// the target, 1 ends it without.
int sBurst(SGAMEDATA* game, Unit* m, Unit* target, int result) // 4, 11
{
    for (int i = 0; i < 4; ++i)
        if (sSub(m, i) > 0)
        {
            Unit* made = sCreateFrom(game, m, sSub(m, i), 0);
            if (made && sPar(m, 0) >= 1)
                sHitNow(game, made, target);
        }
    return result;
}
int sHit4(SGAMEDATA* game, Unit* m, Unit* t) { return sBurst(game, m, t, 3); }
int sHit11(SGAMEDATA* game, Unit* m, Unit* t) { return sBurst(game, m, t, 1); }

// Area damage of the element part (1) or the full record (24) over r(sHitPar1, calc1).
int sCalc1Area(SGAMEDATA* game, Unit* m, Unit* t, bool full)
{
    if (!MissModeGetOwner(game, m))
        return 1;
    const SkillsRecord* skill = MissModeSkillRow(m);
    const std::int32_t r = sR(game, m, sPar(m, 0), skill ? skill->nCalc[0] : -1);
    (full ? sFullArea : sElemArea)(game, m, t, r);
    return 1;
}
int sHit1(SGAMEDATA* game, Unit* m, Unit* t) { return sCalc1Area(game, m, t, false); }
int sHit24(SGAMEDATA* game, Unit* m, Unit* t) { return sCalc1Area(game, m, t, true); }

// The ring is centred on the unit struck, or on the missile if there is none. A missing
// sub-missile skips the ring but still ends the missile with damage.
int sHit2(SGAMEDATA* game, Unit* m, Unit* t)
{
    if (sSub(m, 0) >= 0)
        MissModeCreateRing16(game, MissModeGetOwner(game, m), t ? t : m, sSub(m, 0), MissileGetSkill(m),
                             MissileGetLevel(m), sPar(m, 0), sPar(m, 1), sPar(m, 2));
    return 3;
}

int sHit44(SGAMEDATA* game, Unit* m, Unit* t)
{
    // The choice differs from sR: any nonzero parameter is used as it stands, and only 0 goes to
    // the skill's calc.
    const SkillsRecord* skill = MissModeSkillRow(m);
    const std::int32_t r =
        sPar(m, 0) != 0
            ? sPar(m, 0)
            : std::max(MissModeSkillCalc(m, MissModeGetOwner(game, m), skill ? skill->nAurarangecalc : -1), 1);
    sFullArea(game, m, t, r);
    return 1;
}

// Ignores units and flies on through them; the blast comes when the missile ends without one.
int sHit3(SGAMEDATA* game, Unit* m, Unit* t) { return t ? 0 : sHit44(game, m, t); }

// The ring of 64 directions; each new missile keeps its offset as its two values.
int sRing64(SGAMEDATA* game, Unit* m)
{
    // The parameter is the stride through the table. With 64 entries, a stride of 4 makes 16
    // missiles; anything below 1 makes all 64.
    const std::int32_t s = std::max(sPar(m, 0), 1);
    for (std::int32_t i = 0; i < MISSILE_CIRCLE64_COUNT; i += s)
    {
        const MissileOffset o = MissileCircle64(i);
        if (Unit* made = sCreateFrom(game, m, sSub(m, 0), MISSILE_CREATE_TARGET_OFFSET, o.x, o.y))
        {
            MissileSetValue40(made, static_cast<std::uint32_t>(o.x));
            MissileSetValue44(made, static_cast<std::uint32_t>(o.y));
        }
    }
    return 3;
}

int sHit5(SGAMEDATA* game, Unit* m, Unit*)
{
    if (sSub(m, 0) < 0 || !MissModeGetOwner(game, m))
        return 1;
    return sRing64(game, m);
}

int sHit6(SGAMEDATA* game, Unit* m, Unit*)
{
    const std::int32_t monster = sPar(m, 0);
    // The class comes straight from data, so it is checked against the table size before the spawn
    // hook gets it.
    if (monster < 0 || monster >= DataTblsGetMonStatsCount())
        return 1;
    // Values outside 0 to 15 become 1.
    const std::int32_t kind = sPar(m, 1) >= 16 || sPar(m, 1) < 0 ? 1 : sPar(m, 1);
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.spawnMonster)
        hooks.spawnMonster(game, UnitsGetRoom(m), UnitsGetX(m), UnitsGetY(m), monster, kind);
    return 1;
}

// Heals friends and harms others. Result 3 ends the missile and damages the unit; 4 stops the
// handling without doing either, so the missile is neither spent nor harmful.
int sHit7(SGAMEDATA* game, Unit* m, Unit* t)
{
    if (!t)
        return 1;
    Unit* owner = MissModeGetOwner(game, m);
    // Friendly means the owner itself, a unit whose interact unit is the owner, or a player the
    // owner may not attack.
    const bool friendly = owner && (t == owner || SUnitGetInteractUnit(game, t) == owner ||
                                    (t->unitType == UNIT_PLAYER && !SUnitCanAttack(game, owner, t)));
    if (sPar(m, 0) != 0 && friendly)
    {
        const SkillsRecord* skill = MissModeSkillRow(m);
        const std::int32_t lo = MissModeSkillCalc(m, owner, skill ? skill->nCalc[0] : -1);
        const std::int32_t hi = MissModeSkillCalc(m, owner, skill ? skill->nCalc[1] : -1);
        // The calcs are whole points and life is in 256ths. With 10 and 20 the span is 2560, so
        // the roll gives 2560 to 5119, from 10 points up to just under 20. If the second calc is
        // not larger, no roll is made and the first counts alone.
        const std::int64_t span = (std::int64_t{hi} - lo) * 256;
        std::int64_t amount = std::int64_t{lo} * 256;
        if (span > 0)
            amount += SeedStep(&m->seed) % static_cast<std::uint64_t>(std::min<std::int64_t>(span, 0xFFFFFFFF));
        // Calcs that give nothing fall back to the missile's own damage range as the amount to
        // heal.
        if (amount < 1)
            amount = MissModeRollStatRange(m, kStatMinDamage, kStatMaxDamage, -1);
        // Added in 64 bits and capped at the unit's maximum life.
        const std::int64_t life = std::min<std::int64_t>(StatsGetUnitStat(t, kStatLife, 0) + amount,
                                                         StatsGetUnitStat(t, kStatMaxLife, 0));
        StatsSetUnitStat(t, kStatLife, static_cast<std::int32_t>(life), 0);
        if (sRow(m)->wProgOverlay >= 1 && sRow(m)->wProgOverlay != 0xFFFF)
            UnitsSetOverlay(t, sRow(m)->wProgOverlay, 0);
        return 1;
    }
    if (t->unitType == UNIT_PLAYER)
        return sPar(m, 1) == 0 ? 3 : 4;
    if (t->unitType == UNIT_MONSTER)
    {
        if (sPar(m, 1) == 0)
            return 3;
        // A parameter of 2 asks for monster kind 1, other nonzero values for kind 2. Monsters of
        // another kind are passed by.
        return sIsMonsterKind(t, sPar(m, 1) == 2 ? 1 : 2) ? 3 : 4;
    }
    return 4;
}

int sHit8(SGAMEDATA* game, Unit* m, Unit* t)
{
    Unit* owner = MissModeGetOwner(game, m);
    // The owner is skipped while it has state 13; any other call returns 2, which damages without
    // ending the missile.
    return (t && t == owner && StatsTestStateBit(owner, 13)) ? 0 : 2;
}

int sHit9(SGAMEDATA* game, Unit* m, Unit* t)
{
    const SkillsRecord* skill = MissModeSkillRow(m);
    if (!skill)
        return 1;
    if (sSub(m, 0) >= 0)
    {
        // Cleared on the missile before the circle is made and the element record filled, so what
        // is read from its stats from here on has 0 for both. Without a sub-missile they keep
        // their values.
        StatsSetUnitStat(m, kStatColdLength, 0, 0);
        StatsSetUnitStat(m, kStatFreeze, 0, 0);
        const std::int32_t life = MissileEvalCalc(m, MissModeGetOwner(game, m), sRow(m)->nSrvHitCalc, -1, -1);
        MissModeFillCircle(game, m, sR(game, m, sPar(m, 0), skill->nCalc[0]), sSub(m, 0), life);
    }
    // The blast has its own radius, from the second parameter and second calc; the circle uses the
    // first pair.
    sElemArea(game, m, t, sR(game, m, sPar(m, 1), skill->nCalc[1]));
    return 3;
}

// Runs a flight in two legs, with its state in the bits of the first value: 0x1 follows one chosen
// unit, 0x2 flies to a point, 0x4 marks the second leg. When the first leg runs out, the function
// picks a unit or a stored point, renews the lifetime and sends the same missile off again.
int sHit10(SGAMEDATA* game, Unit* m, Unit* t)
{
    if (RoomGetHooks().isTownRoom && UnitsGetRoom(m) && RoomGetHooks().isTownRoom(UnitsGetRoom(m)))
        return 1;
    const std::uint32_t v = MissileGetValue40(m);
    DynamicPath* path = UnitsGetPath(m);
    // Ending without a unit on the second leg, or on collision bit 0x4, finishes the missile, so
    // no third leg starts.
    if (!t && ((v & 0x4) || (path && (PathGetCollisionAtPosition(path) & 0x4))))
        return 1;
    // While following a unit, others in the way are passed by with 4; reaching that unit, or
    // running out, ends with 3.
    if (v & 0x1)
        return (!t || (path && PathGetTargetUnit(path) == t)) ? 3 : 4;
    if (!(v & 0x2))
        return 3;
    // With frames left on the first leg, units are passed by. On the second leg they are struck.
    if (MissileGetCurrentFrame(m) > 0)
        return (v & 0x4) ? 3 : 4;
    Unit* owner = MissModeGetOwner(game, m);
    if ((v & 0x4) || !owner || !path)
        return 1;
    const auto& hooks = MissilesGetServiceHooks();
    const SkillsRecord* skill = MissModeSkillRow(m);
    Unit* u = hooks.findFirstUnit
                  ? hooks.findFirstUnit(game, owner, m, skill ? skill->nParam[1] : 0, kSeekSearchFlags, nullptr)
                  : nullptr;
    // Range plus the level bonus, held between 0 and 0x7FFF. Range 50 and 2 per level give 68 at
    // level 10. Total and current frames are both set to it, so the second leg starts with a full
    // lifetime.
    const std::int32_t life = std::clamp<std::int64_t>(
        std::int64_t{sRow(m)->nRange} + std::int64_t{MissileGetLevel(m) - 1} * sRow(m)->nLevRange, 0, 0x7FFF);
    MissileSetTotalFrames(m, life);
    MissileSetCurrentFrame(m, life);
    std::int32_t d;
    if (u && !SUnitIsDead(u))
    {
        PathSetTargetUnit(path, u);
        // 5 is 0x1 and 0x4: follow this unit, second leg. sHome reads bit 0x1 as well, to check
        // that the target still exists.
        MissileSetValue40(m, 5);
        d = UnitsGetEdgeDistance(m, u);
    }
    else
    {
        // With no target found, the second value supplies an offset, signed 16 bits per axis:
        // 0xFFFE0003 means x + 3 and y - 2.
        const std::uint32_t w = MissileGetValue44(m);
        const std::int32_t tx = UnitsGetX(m) + static_cast<std::int16_t>(w & 0xFFFF);
        const std::int32_t ty = UnitsGetY(m) + static_cast<std::int16_t>(w >> 16);
        PathSetTarget(path, tx, ty);
        // 6 is 0x2 and 0x4: fly to a point on the second leg, striking units met on the way.
        MissileSetValue40(m, 6);
        d = UnitsGetDistanceToPoint(m, tx, ty);
    }
    // Beyond 24 no path is computed here; the target alone is set.
    if (d <= 24)
        PathCompute(path, m, 0);
    return 4;
}

int sHit12(SGAMEDATA* game, Unit* m, Unit* t)
{
    Unit* owner = MissModeGetOwner(game, m);
    const std::uint32_t first = MissileGetValue40(m);
    const auto& hooks = MissilesGetServiceHooks();
    // The first value is the number of links left and must be at least 2 to go on. It is compared
    // as signed, so a value with the top bit set also stops the chain.
    if (!owner || !t || static_cast<std::int32_t>(first) < 2 || !hooks.findFirstUnit)
        return 3;
    const SkillsRecord* skill = MissModeSkillRow(m);
    const std::int32_t r = sR(game, m, sPar(m, 0), skill ? skill->nAurarangecalc : -1);
    // The struck unit is handed to the search and refused again below, so a link does not jump
    // back onto the unit it has just hit.
    Unit* u = hooks.findFirstUnit(game, owner, m, r, kChainSearchFlags, t);
    if (!u || u == t)
        return 3;
    MissileCreateParams p = MissModeMakeParams(game, m, static_cast<std::int32_t>(m->classId),
                                               MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT);
    p.sourceX = UnitsGetX(m);
    p.sourceY = UnitsGetY(m);
    p.target = u;
    p.targetX = UnitsGetX(u);
    p.targetY = UnitsGetY(u);
    if (Unit* made = MissilesCreateMissile(game, &p))
        MissileSetValue40(made, std::min(first - 1, kMaxChainLinks));
    return 3;
}

int sHit13(SGAMEDATA* game, Unit* m, Unit* t)
{
    const SkillsRecord* skill = MissModeSkillRow(m);
    if (!skill)
        return 1;
    Unit* owner = MissModeGetOwner(game, m);
    const std::int32_t length = sPar(m, 1) >= 1 ? sPar(m, 1) : MissModeSkillCalc(m, owner, skill->nAuralencalc);
    DamageRecord record{};
    MissModeFillElemDamage(game, m, t, &record);
    // The length must be in the record before MissModeAreaDamage copies it. A length of 0 or less
    // leaves the one from the fill.
    if (length > 0)
        MissModeSetElemLength(m, &record, length);
    sMark(m, &record);
    MissModeAreaDamage(game, m, sR(game, m, sPar(m, 0), skill->nAurarangecalc), &record);
    return 1;
}

int sHit14(SGAMEDATA* game, Unit* m, Unit* t)
{
    const SkillsRecord* skill = MissModeSkillRow(m);
    if (!skill || !MissModeGetOwner(game, m))
        return 1;
    // The blast does not depend on the sub-missile; a negative one leaves out the scatter alone.
    // The scatter size grows with level through sByLevel.
    sFullArea(game, m, t, sR(game, m, sPar(m, 0), skill->nAurarangecalc));
    if (sSub(m, 0) >= 0)
        MissModeCreateScatter18(game, m, sSub(m, 0), sByLevel(m, skill->nParam[2], skill->nParam[3]),
                                std::max(sPar(m, 1), 1));
    return 1;
}

int sHit15(SGAMEDATA* game, Unit* m, Unit*)
{
    if (sSub(m, 0) < 0 || !MissModeGetOwner(game, m))
        return 1;
    // The result is 0, so the missile drops its sub-missile and carries on.
    MissModeCreateAtMissile(game, m, sSub(m, 0), 0);
    return 0;
}

// Puts (or refreshes) the skill's target state on the unit for d frames.
void sTimedState(SGAMEDATA* game, Unit* m, Unit* owner, Unit* t, std::int32_t s, std::int32_t d)
{
    // A unit without stats has nowhere to hang the state's list.
    if (!t->stats)
        return;
    const std::uint32_t expiry = game->frameCount + static_cast<std::uint32_t>(d);
    StatList* list = StatsGetModifierList(t, static_cast<std::uint32_t>(s));
    const auto& hooks = MissilesGetServiceHooks();
    // Only a unit not yet in the state gets a new list, tagged with the state and the owner as its
    // source. A repeat hit reuses the list it finds, so the state is extended and not stacked.
    if (!list)
    {
        list = StatsAllocList(0, 2, static_cast<std::int32_t>(expiry), owner->unitType, owner->unitId);
        StatsSetState(list, static_cast<std::uint32_t>(s));
        if (hooks.setStateEndCallback)
            hooks.setStateEndCallback(list, MissileGetSkill(m));
        StatsAddListToUnit(t, list, 1);
        StatesSetUnitState(t, s, 1);
    }
    // Runs for new and reused lists alike, so a repeat hit brings the stats to the present skill
    // level.
    if (hooks.addSkillStats)
        hooks.addSkillStats(game, owner, list, MissileGetSkill(m), MissileGetLevel(m));
    StatesSetChanged(t, s, 1);
    // The list and the end event must carry the same frame, counted from now: at frame 1000 with d
    // = 50 both get 1050.
    StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
    EventAddUnitEvent(game, t, MISSILE_EVENT_STATE_END, expiry, 0, 0);
}

// Shared by 16 and 19. They differ in which calc gives the duration, in the result after a
// success, and in what a missing unit means: 16 flies on with 0, 19 ends with 1.
int sStateHit(SGAMEDATA* game, Unit* m, Unit* t, bool lengthFromAura, int done, bool targetNeeded)
{
    const SkillsRecord* skill = MissModeSkillRow(m);
    Unit* owner = MissModeGetOwner(game, m);
    if (!skill || !owner || (targetNeeded && !t))
        return 1;
    if (!t)
        return 0;
    const std::int32_t s = MissModeLink(skill->wAuratargetstate);
    if (s < 0 || s >= DataTblsGetStatesCount())
        return 1;
    // The state lasts at least 5 frames, whatever the calc gives.
    const std::int32_t d =
        std::max(MissModeSkillCalc(m, owner, lengthFromAura ? skill->nAuralencalc : skill->nCalc[3]), 5);
    sTimedState(game, m, owner, t, s, d);
    return done;
}
int sHit16(SGAMEDATA* game, Unit* m, Unit* t) { return sStateHit(game, m, t, false, 0, false); }
int sHit19(SGAMEDATA* game, Unit* m, Unit* t) { return sStateHit(game, m, t, true, 3, true); }

int sHit17(SGAMEDATA* game, Unit* m, Unit* t)
{
    const SkillsRecord* skill = MissModeSkillRow(m);
    Unit* owner = MissModeGetOwner(game, m);
    if (!skill || !owner)
        return 1;
    if (!t || t->unitType != UNIT_MONSTER)
        return 0;
    const std::int32_t s = MissModeLink(skill->wAuratargetstate);
    if (s < 0 || s >= DataTblsGetStatesCount())
        return 1;
    // A unit already in the state is left alone, so repeated hits do not renew the effect.
    if (StatsTestStateBit(t, s))
        return 0;
    // The sum must exceed the monster's level. Owner level 20, missile level 5 and a parameter of
    // 3 give 28, enough for monsters up to level 27.
    const std::int64_t power =
        std::int64_t{StatsGetUnitStat(owner, kStatLevel, 0)} + MissileGetLevel(m) + skill->nParam[1];
    if (const auto& hooks = MissilesGetServiceHooks();
        hooks.setSpecialAi && power > StatsGetUnitStat(t, kStatLevel, 0))
        hooks.setSpecialAi(game, owner, t, MissileGetSkill(m), sByLevel(m, skill->nParam[2], skill->nParam[3]),
                           sByLevel(m, skill->nParam[4], skill->nParam[5]));
    return 0;
}

int sHit18(SGAMEDATA* game, Unit* m, Unit* t)
{
    Unit* owner = MissModeGetOwner(game, m);
    if (!owner)
        return 1;
    if (!t)
        return 0;
    // The test is reversed from an attack: the effect goes to units the owner may not attack.
    // Enemies are passed through unchanged.
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.allyEffect && !SUnitCanAttack(game, owner, t))
        hooks.allyEffect(game, owner, t, MissileGetSkill(m), MissileGetLevel(m));
    return 0;
}

int sAtUnits(SGAMEDATA* game, Unit* m, std::int32_t radius, std::uint32_t filter, std::int32_t limit,
             MissileAreaFn fn)
{
    const auto& hooks = MissilesGetServiceHooks();
    Unit* owner = MissModeGetOwner(game, m);
    if (!hooks.forUnitsAround)
        return 0;
    // The record lives on this stack frame and is handed over by address, so fn may use it during
    // the call but must not keep the pointer.
    MissileAtUnitRecord record{owner, m, MissileGetSkill(m), MissileGetLevel(m), limit, sSub(m, 0), 0};
    return hooks.forUnitsAround(game, owner, m, radius, filter, MissileGetSkill(m), fn, &record);
}

int sHit20(SGAMEDATA* game, Unit* m, Unit*)
{
    const SkillsRecord* skill = MissModeSkillRow(m);
    if (sSub(m, 0) < 0 || !skill || !MissModeGetOwner(game, m))
        return 1;
    // A filter of 0 in the skill row means the default set above.
    const std::uint32_t filter =
        skill->nAurafilter ? static_cast<std::uint32_t>(skill->nAurafilter) : kAuraFilterDefault;
    sAtUnits(game, m, sR(game, m, sPar(m, 0), skill->nAurarangecalc), filter,
             sR(game, m, sPar(m, 1), skill->nCalc[0]), MissModeCreateAtUnit);
    return 3;
}

int sHit21(SGAMEDATA* game, Unit* m, Unit* t)
{
    Unit* owner = MissModeGetOwner(game, m);
    const SkillsRecord* skill = MissModeSkillRow(m);
    const auto& hooks = MissilesGetServiceHooks();
    if (!owner || !t || !skill)
        return 1;
    const std::uint32_t filter = skill->nAurafilter ? kAuraFilterDefault : 0;
    // The hooks and the reach test come before anything is changed, so a failure ends the missile
    // with the target untouched. After a success the missile flies on.
    if (!hooks.canReachTarget || !hooks.applyState ||
        !hooks.canReachTarget(game, owner, t, MissileGetSkill(m), filter))
        return 1;
    StatList* list =
        hooks.applyState(game, owner, t, MissileGetSkill(m), MissileGetLevel(m),
                         MissModeSkillCalc(m, owner, skill->nAuralencalc), MissModeLink(skill->wAuratargetstate));
    if (!list)
        return 1;
    if (hooks.addSkillStats)
        hooks.addSkillStats(game, owner, list, MissileGetSkill(m), MissileGetLevel(m));
    return 0;
}

int sHit22(SGAMEDATA* game, Unit* m, Unit*)
{
    const SkillsRecord* skill = MissModeSkillRow(m);
    if (sSub(m, 0) < 0 || !skill || !MissModeGetOwner(game, m))
        return 1;
    // The two values are the type and id of a unit chosen earlier, not the unit touched now. If it
    // no longer exists, nothing is done and the missile is not ended.
    Unit* u = SUnitFindUnit(game, MissileGetValue40(m), MissileGetValue44(m));
    if (!u)
        return 0;
    DamageRecord record;
    // The damage is applied here, to the stored unit. The result 1 leaves out the damage bit, so
    // the dispatcher is not asked to damage the unit it passed in.
    MissModeFillDamage(game, m, u, &record);
    MissModeApplyHit(game, m, u, &record);
    const std::uint32_t filter =
        skill->nAurafilter ? static_cast<std::uint32_t>(skill->nAurafilter) : kAuraFilterAnyDefault;
    sAtUnits(game, m, sR(game, m, sPar(m, 0), skill->nAurarangecalc), filter,
             sR(game, m, sPar(m, 1), skill->nCalc[3]), MissModeCreateAtUnitAny);
    return 1;
}

int sHit23(SGAMEDATA* game, Unit* m, Unit* t)
{
    Unit* owner = MissModeGetOwner(game, m);
    if (MissileGetSkill(m) < 1 || MissileGetLevel(m) < 1 || !owner)
        return 1;
    // The struck unit becomes the path's target before the skill function runs, so that function
    // can take it from the missile.
    if (t)
        PathSetTargetUnit(UnitsGetPath(m), t);
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.runSkillDo)
        hooks.runSkillDo(game, owner, m, sPar(m, 0), MissileGetSkill(m), MissileGetLevel(m));
    return 1;
}

int sHit25(SGAMEDATA* game, Unit* m, Unit* t)
{
    Unit* owner = MissModeGetOwner(game, m);
    if (sSub(m, 0) < 0 || !owner)
        return 1;
    // Centred on the struck unit, or on the missile when it ended without one.
    MissModeCreateRing8(game, owner, t ? t : m, sSub(m, 0), MissileGetSkill(m), MissileGetLevel(m),
                        std::max(sPar(m, 0), 1));
    return 3;
}

int sHit26(SGAMEDATA* game, Unit* m, Unit*)
{
    const SkillsRecord* skill = MissModeSkillRow(m);
    Unit* owner = MissModeGetOwner(game, m);
    if (sSub(m, 0) < 0 || !owner || !skill)
        return 1;
    MissileCreateParams p =
        MissModeMakeParams(game, m, sSub(m, 0), MISSILE_CREATE_AT_POINT | MISSILE_CREATE_LIFETIME);
    p.sourceX = p.targetX = UnitsGetX(m);
    p.sourceY = p.targetY = UnitsGetY(m);
    // A row value of 1 or more is used as given, even below 5; the floor of 5 frames applies to
    // the skill's calc.
    p.lifetime = sPar(m, 0) >= 1 ? sPar(m, 0) : std::max(MissModeSkillCalc(m, owner, skill->nCalc[0]), 5);
    MissilesCreateMissile(game, &p);
    return 1;
}

// Ends the missile with no effect of its own and no damage.
int sHit27(SGAMEDATA*, Unit*, Unit*) { return 1; }

int sHit28(SGAMEDATA* game, Unit* m, Unit* t)
{
    const SkillsRecord* skill = MissModeSkillRow(m);
    if (!t || t->unitType != UNIT_MONSTER || !MissModeGetOwner(game, m) || !skill)
        return 1;
    Unit* u = SUnitFindUnit(game, UNIT_MISSILE, MissileGetValue40(m));
    const std::int64_t r = sByLevel(m, skill->nParam[0], skill->nParam[1]);
    // Compares squares in 64 bits, which avoids a root and overflow. A radius of 6 takes in
    // squared distances below 36. At level 0 the radius is 0 and no monster qualifies. The other
    // missile, not the owner, is passed on as the source.
    if (u && PathDistanceSquared(UnitsGetX(u), UnitsGetY(u), UnitsGetX(t), UnitsGetY(t)) < r * r)
        if (const auto& hooks = MissilesGetServiceHooks(); hooks.setSpecialAi)
            hooks.setSpecialAi(game, u, t, MissileGetSkill(m), skill->nParam[4], skill->nParam[5]);
    return 1;
}

int sHit29(SGAMEDATA* game, Unit* m, Unit*)
{
    if (sSub(m, 0) < 0 || !MissModeGetOwner(game, m))
        return 1;
    // With frames still left the missile just damages what it meets and flies on. The ring opens
    // when the count is 0.
    if (MissileGetCurrentFrame(m) != 0)
        return 2;
    return sRing64(game, m);
}

int sHit31(SGAMEDATA* game, Unit* m, Unit* t)
{
    Unit* owner = MissModeGetOwner(game, m);
    if (!owner || !t)
        return 1;
    DamageRecord record{};
    const std::int32_t a = MissModeFillElemDamage(game, m, t, &record);
    // The owner gains the element damage as life, capped at its maximum. A negative amount counts
    // as 0, so it costs the owner nothing. The target's own damage follows from bit 0x2 of the
    // result.
    const std::int64_t life =
        std::min<std::int64_t>(StatsGetUnitStat(owner, kStatMaxLife, 0),
                               std::int64_t{StatsGetUnitStat(owner, kStatLife, 0)} + std::max(a, 0));
    StatsSetUnitStat(owner, kStatLife, static_cast<std::int32_t>(life), 0);
    return sRow(m)->nCollideKill ? 3 : 2;
}

int sHit32(SGAMEDATA* game, Unit* m, Unit* t)
{
    // Acts when the missile ends without a unit and the first value is still 0, the test sDo17
    // makes during the flight.
    if (!t && MissileGetValue40(m) == 0)
        MissModeOpenTownPortal(game, m, sRow(m)->nParam[3]);
    return 0;
}

int sHit33(SGAMEDATA*, Unit* m, Unit* t)
{
    if (!t && UnitsGetRoom(m))
        DungeonSetRoomStatusFlag(UnitsGetRoom(m), 1);
    return 0;
}

// Opens the object whose id is in the first value when the missile ends. The room's flag is set
// before the mode is looked at, so it is set for an object already operated too.
int sHit35(SGAMEDATA* game, Unit* m, Unit* t)
{
    if (t)
        return 0;
    Unit* o = SUnitFindUnit(game, UNIT_OBJECT, MissileGetValue40(m));
    if (!o)
        return 0;
    if (DungeonRoom* room = UnitsGetRoom(o))
        DungeonSetRoomStatusFlag(room, 1);
    // Only an object in mode 0 is started; any other mode means it has been set going, and a
    // second start would queue another event.
    if (o->mode != 0)
        return 1;
    o->mode = 1;
    // The object's operate animation length decides when its next event comes.
    EventAddUnitEvent(game, o, 1, game->frameCount + static_cast<std::uint32_t>(o->frameCount / 256), 0, 0);
    return 0;
}

int sHit36(SGAMEDATA* game, Unit* m, Unit* t)
{
    if (sSub(m, 0) < 0)
        return 1;
    if (t)
        return 0;
    if (Unit* made = MissModeFireAt(game, m, sSub(m, 0)))
        MissileSetValue40(made, MissileGetValue40(m));
    return 1;
}

// Damages units it meets without being used up.
int sHit37(SGAMEDATA*, Unit*, Unit* t) { return t ? 2 : 0; }

std::int32_t sSpreadCount(SGAMEDATA* game, Unit* m)
{
    // Base plus growth per level: parameters 2 and 1 at level 7 give 2 + 6 = 8. The count is held
    // to 40. A sum below 1 turns to the skill's fourth calc, kept within 1 to 40.
    const std::int64_t n = sPar(m, 0) + std::int64_t{MissileGetLevel(m) - 1} * sPar(m, 1);
    if (n >= 1)
        return static_cast<std::int32_t>(std::min<std::int64_t>(n, 40));
    const SkillsRecord* skill = MissModeSkillRow(m);
    return std::clamp(MissModeSkillCalc(m, MissModeGetOwner(game, m), skill ? skill->nCalc[3] : -1), 1, 40);
}

// Prepares one set of creation parameters and lets the hook make n missiles from it, n being
// clamped to 1 to 40 again because sHit45 passes a raw row value. The callback is set only when
// the new paths are to be restarted.
void sSpread(SGAMEDATA* game, Unit* m, std::int32_t n, bool restart)
{
    MissileCreateParams p =
        MissModeMakeParams(game, m, sSub(m, 0), MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET);
    p.sourceX = UnitsGetX(m);
    p.sourceY = UnitsGetY(m);
    if (restart)
        p.callback = MissModeRestartSpreadPath;
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.createSpread)
        hooks.createSpread(game, &p, std::clamp(n, 1, 40));
}

int sHit38(SGAMEDATA* game, Unit* m, Unit*)
{
    if (sSub(m, 0) < 0 || !MissModeGetOwner(game, m))
        return 1;
    sSpread(game, m, sSpreadCount(game, m), true);
    return 1;
}

int sHit39(SGAMEDATA* game, Unit* m, Unit*)
{
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.spawnLevelMonster)
        hooks.spawnLevelMonster(game, UnitsGetRoom(m), UnitsGetX(m), UnitsGetY(m));
    return 1;
}

int sHit40(SGAMEDATA* game, Unit* m, Unit*)
{
    Unit* owner = MissModeGetOwner(game, m);
    if (sSub(m, 0) < 0 || !owner)
        return 1;
    const std::int32_t n = sSpreadCount(game, m);
    // The last argument is a quarter of the count, rounded down: 10 gives 2, and counts below 4
    // give 0.
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.fireMultiMissile)
        hooks.fireMultiMissile(game, m, owner, sSub(m, 0), n, n / 4);
    return 1;
}

int sHit43(SGAMEDATA* game, Unit* m, Unit* t)
{
    if (!t || !MissModeSkillRow(m))
        return 1;
    Unit* owner = MissModeGetOwner(game, m);
    const std::int32_t lo = owner ? SkillsGetMinDamage(owner, MissileGetSkill(m), MissileGetLevel(m), 0) : 0;
    const std::int32_t hi = owner ? SkillsGetMaxDamage(owner, MissileGetSkill(m), MissileGetLevel(m), 0) : 0;
    // The roll runs from 0 to one below the difference and is not made when the maximum does not
    // exceed the minimum. With 256 and 512 the gain is 256 to 511.
    const std::int32_t r =
        hi > lo ? static_cast<std::int32_t>(SeedStep(&m->seed) % static_cast<std::uint32_t>(std::int64_t{hi} - lo))
                : 0;
    const std::int32_t life = StatsGetUnitStat(t, kStatLife, 0), most = StatsGetUnitStat(t, kStatMaxLife, 0);
    // No overlay for a unit already at full life, since nothing will change for it.
    if (life != most && sRow(m)->wProgOverlay > 0 && sRow(m)->wProgOverlay != 0xFFFF)
        UnitsSetOverlay(t, sRow(m)->wProgOverlay, 0);
    StatsSetUnitStat(t, kStatLife,
                     static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{life} + lo + r, most)), 0);
    // The missile ends only if its row says that collisions use it up; otherwise it can heal the
    // next unit.
    return sRow(m)->nCollideKill ? 1 : 0;
}

int sHit45(SGAMEDATA* game, Unit* m, Unit*)
{
    if (sSub(m, 0) < 0 || sPar(m, 0) < 1)
        return 1;
    sSpread(game, m, sPar(m, 0), sPar(m, 1) != 0);
    return 1;
}

int sHit47(SGAMEDATA* game, Unit* m, Unit* t)
{
    if (t)
    {
        const MonStatsRecord* row = t->unitType == UNIT_MONSTER
                                        ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(t->classId))
                                        : nullptr;
        const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
        // Units that are not monsters, and monsters without the large flag, take ordinary damage
        // and do not stop the missile. A large monster, or an end without a unit, sets off the
        // blast.
        if (!looks || !(looks->dwFlags & kLargeFlag))
            return 2;
    }
    const SkillsRecord* skill = MissModeSkillRow(m);
    // One radius serves the blast and the scatter, so both cover the same area.
    const std::int32_t r = sR(game, m, sPar(m, 0), skill ? skill->nAurarangecalc : -1);
    sFullArea(game, m, t, r);
    MissModeCreateScatter18(game, m, sSub(m, 0), r, std::max(sPar(m, 1), 1));
    return 1;
}

int sHit48(SGAMEDATA* game, Unit* m, Unit*)
{
    DynamicPath* path = UnitsGetPath(m);
    if (sSub(m, 0) < 0 || !path)
        return 1;
    // The sub-missile starts here and heads for the point this missile was aimed at.
    sCreateFrom(game, m, sSub(m, 0), MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT, PathGetTargetX(path),
                PathGetTargetY(path));
    return 1;
}

int sHit50(SGAMEDATA*, Unit* m, Unit* t)
{
    if (!t)
        return 0;
    // Harmful until the last frames: with 50 in total and a parameter of 10, units are damaged up
    // to elapsed frame 39 and passed through after that.
    return MissileGetElapsedFrames(m) < std::int64_t{MissileGetTotalFrames(m)} - sPar(m, 0) ? 2 : 0;
}

int sHit51(SGAMEDATA* game, Unit* m, Unit*)
{
    // The first sub-missile is required. The two others are optional and are skipped one by one,
    // so a gap does not hide the last.
    if (sSub(m, 0) < 0)
        return 1;
    for (int i = 0; i < 3; ++i)
        if (sSub(m, i) >= 0)
            sCreateFrom(game, m, sSub(m, i), 0);
    return 1;
}

int sHit52(SGAMEDATA* game, Unit* m, Unit*)
{
    if (sSub(m, 0) < 0 || !MissModeGetOwner(game, m))
        return 1;
    // The stride through the table: with eight entries, 2 makes four missiles. Each keeps its
    // offset in its two values, as in sRing64, where sDo31 can read it.
    const std::int32_t s = std::max(sPar(m, 0), 1);
    for (std::int32_t i = 0; i < MISSILE_RING8_COUNT; i += s)
    {
        const MissileOffset o = MissileWideRing8[i];
        if (Unit* made = sCreateFrom(game, m, sSub(m, 0), MISSILE_CREATE_TARGET_OFFSET, o.x, o.y))
        {
            MissileSetValue40(made, static_cast<std::uint32_t>(o.x));
            MissileSetValue44(made, static_cast<std::uint32_t>(o.y));
        }
    }
    return 1;
}

int sHit53(SGAMEDATA* game, Unit* m, Unit* t)
{
    Unit* owner = MissModeGetOwner(game, m);
    if (!owner || !t)
        return 1;
    // The first value is an expiry frame, so the difference is the time left: 1100 at frame 1000
    // leaves 100. Under 10 frames, or more than the skill's element length, ends the missile
    // without effect.
    const std::int64_t time = std::int64_t{static_cast<std::int32_t>(MissileGetValue40(m))} - game->frameCount;
    if (time < 10 || time > SkillsGetElemLength(owner, MissileGetSkill(m), MissileGetLevel(m)))
        return 1;
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.timedEffect)
        hooks.timedEffect(game, owner, t, MissileGetSkill(m), MissileGetLevel(m), static_cast<std::int32_t>(time));
    return 2;
}

int sHit54(SGAMEDATA* game, Unit* m, Unit* t)
{
    // Striking a unit just ends it; the summon needs an end without one, and an owner who still
    // has the skill.
    if (t)
        return 1;
    Unit* owner = MissModeGetOwner(game, m);
    const SkillsRecord* skill = MissModeSkillRow(m);
    if (!owner || !skill || !SkillsGetSkillById(owner, MissileGetSkill(m)))
        return 1;
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.spawnMonster && MissModeLink(skill->wSummon) >= 0)
        hooks.spawnMonster(game, UnitsGetRoom(m), UnitsGetX(m), UnitsGetY(m), MissModeLink(skill->wSummon), 1);
    return 1;
}

int sHit55(SGAMEDATA*, Unit* m, Unit* t)
{
    if (!t || t->unitType != UNIT_PLAYER)
        return 2;
    if (sPar(m, 0) < 1)
        return 1;
    const std::int32_t mana = StatsGetUnitStat(t, kStatMana, 0);
    if (mana < 1)
        return 1;
    // The percentage is held to 100 and the drain to between 1 and the mana present, so a small
    // pool still loses something and mana does not go below 0. With 5120 and 10 percent the drain
    // is 512.
    const std::int32_t drain = std::clamp(PercentOf(mana, std::min(sPar(m, 0), 100)), 1, mana);
    StatsSetUnitStat(t, kStatMana, mana - drain, 0);
    return 2;
}

int sHit56(SGAMEDATA* game, Unit* m, Unit*)
{
    if (!MissModeGetOwner(game, m))
        return 1;
    const SkillsRecord* skill = MissModeSkillRow(m);
    // Filled without a target even when a unit was struck, because the record is meant for all
    // units in the radius.
    sFullArea(game, m, nullptr, sR(game, m, sPar(m, 0), skill ? skill->nAurarangecalc : -1));
    if (sSub(m, 0) >= 0)
        MissModeFireAt(game, m, sSub(m, 0));
    return 1;
}

int sHit57(SGAMEDATA* game, Unit* m, Unit* t)
{
    if (!t && MissileGetValue40(m) == 0)
        MissModeOpenQuestPortal(game, m);
    return 0;
}

int sHit58(SGAMEDATA* game, Unit* m, Unit*)
{
    if (sSub(m, 0) < 0 || !MissModeGetOwner(game, m))
        return 1;
    // The seed restarts from the x position, so the scatter does not continue from earlier rolls
    // of this missile.
    SeedInitLow(&m->seed, static_cast<std::uint32_t>(UnitsGetX(m)));
    const std::int32_t r = std::max(sPar(m, 0), 1);
    // A radius of 2 gives n = 5 and offsets of -2 to 2 on each axis. The x roll is taken first.
    const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(2 * std::int64_t{r} + 1, 0xFFFFFFFF));
    const std::int32_t dx = static_cast<std::int32_t>(SeedStep(&m->seed) % n) - r;
    const std::int32_t dy = static_cast<std::int32_t>(SeedStep(&m->seed) % n) - r;
    sCreateFrom(game, m, sSub(m, 0), MISSILE_CREATE_TARGET_POINT, UnitsGetX(m) + dx, UnitsGetY(m) + dy);
    return 1;
}

int sHit59(SGAMEDATA* game, Unit* m, Unit*)
{
    Unit* owner = MissModeGetOwner(game, m);
    if (sSub(m, 0) < 0 || !owner)
        return 1;
    // Centred on the missile even when a unit was struck, unlike sHit2.
    MissModeCreateRing16(game, owner, m, sSub(m, 0), MissileGetSkill(m), MissileGetLevel(m),
                         std::max(sPar(m, 0), 1), 2, 0);
    return 1;
}

// Indexed by the hit number from the missile row, so entries must keep their places. Null slots
// are numbers without a function in this table.
constexpr MissileHitFn kHitTable[MISSILE_HIT_SLOTS] = {
    /* 0 */ nullptr,  /* 1 */ sHit1,    /* 2 */ sHit2,
    /* 3 */ sHit3,    /* 4 */ sHit4,    /* 5 */ sHit5,
    /* 6 */ sHit6,    /* 7 */ sHit7,    /* 8 */ sHit8,
    /* 9 */ sHit9,    /* 10 */ sHit10,  /* 11 */ sHit11,
    /* 12 */ sHit12,  /* 13 */ sHit13,  /* 14 */ sHit14,
    /* 15 */ sHit15,  /* 16 */ sHit16,  /* 17 */ sHit17,
    /* 18 */ sHit18,  /* 19 */ sHit19,  /* 20 */ sHit20,
    /* 21 */ sHit21,  /* 22 */ sHit22,  /* 23 */ sHit23,
    /* 24 */ sHit24,  /* 25 */ sHit25,  /* 26 */ sHit26,
    /* 27 */ sHit27,  /* 28 */ sHit28,  /* 29 */ sHit29,
    /* 30 */ nullptr, /* 31 */ sHit31,  /* 32 */ sHit32,
    /* 33 */ sHit33,  /* 34 */ nullptr, /* 35 */ sHit35,
    /* 36 */ sHit36,  /* 37 */ sHit37,  /* 38 */ sHit38,
    /* 39 */ sHit39,  /* 40 */ sHit40,  /* 41 */ nullptr,
    /* 42 */ nullptr, /* 43 */ sHit43,  /* 44 */ sHit44,
    /* 45 */ sHit45,  /* 46 */ nullptr, /* 47 */ sHit47,
    /* 48 */ sHit48,  /* 49 */ nullptr, /* 50 */ sHit50,
    /* 51 */ sHit51,  /* 52 */ sHit52,  /* 53 */ sHit53,
    /* 54 */ sHit54,  /* 55 */ sHit55,  /* 56 */ sHit56,
    /* 57 */ sHit57,  /* 58 */ sHit58,  /* 59 */ sHit59,
};
} // namespace

// Gives null for numbers out of range and for empty slots, so callers must test before calling.
MissileHitFn MissModeGetHitFunction(std::int32_t number)
{
    return number > 0 && number < MISSILE_HIT_SLOTS ? kHitTable[number] : nullptr;
}
