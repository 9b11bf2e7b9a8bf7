// The shapeshifter file's skills that bring monsters into play: pets, spawns from a
// monster's data, fixed minions, a corpse that spawns others, a conversion within a family,
// and a leader's group command and missile.
#include <algorithm>

#include "model/monster_class.h"
#include "model/room_hooks.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_targets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/monster_data.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_spawn.h"
#include "server/game_table.h"
#include "skills/skills_berserker.h"
#include "server/game_tasks.h"
#include "server/missiles/missile_create.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_shapeshifter.h"
#include "skills/skills_stat_lists.h"
#include "skills/skills_states.h"
#include "skills/skills_summons.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/missiles.h"
#include "tables/monsters/monsters.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint32_t kSummonMarkBit = 0x4;
constexpr std::int32_t kStatSummonFlag = 74;
constexpr std::uint32_t kPetSummonMode = 8;
// Both SkillsDoFunc135 and SkillsDoFunc140 set these two bits on a monster as soon as it exists,
// before giving it an owner.
constexpr std::uint32_t kSpawnedFlags = 0x20000 | 0x4000000;
constexpr std::int32_t kSpawnRingSearch = 4;
// Half the width of the square minions are scattered over. The roll is taken modulo 18, so an
// offset runs from -9 to +8.
constexpr std::int32_t kMinionSpread = 9;
constexpr std::int32_t kMinionIdle = 15;
constexpr std::uint32_t kConvertedAiState = 15;
constexpr std::int32_t kMaxModifier = 42;
constexpr std::int32_t kNoSpawnFamily = 546;
// Exclusive bound: a count of 15 is used as it stands, while 16 or more falls back to a single
// spawn.
constexpr std::int32_t kMaxSpawnCount = 16;
constexpr std::int32_t kAttackCommand = 1;
// The 16-bit "no overlay" value, tested by sShowOverlay alongside 0.
constexpr std::uint16_t kNone = 0xFFFF;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
bool sValidState(std::int32_t state) { return state >= 0 && state < DataTblsGetStatesCount(); }
bool sValidClass(std::int32_t cls) { return cls >= 0 && cls < DataTblsGetMonStatsCount(); }
// The column is read as a signed byte, so 0xFF becomes -1 and is refused instead of passing as
// type 255.
bool sValidPetType(const SkillsRecord* row)
{
    const auto type = static_cast<std::int8_t>(row->nPettype);
    return type >= 0 && type < DataTblsGetPetTypeCount();
}
// Gives -1 for a null unit, a unit that is not a monster or a class with no row. Callers can
// therefore compare the result with a family id without testing the unit first.
std::int32_t sBaseId(const Unit* unit)
{
    const MonStatsRecord* row = unit && unit->unitType == UNIT_MONSTER
                                    ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
                                    : nullptr;
    return row ? row->nBaseId : -1;
}
// A spawn's room: the caster's room or a near one, and never a town room.
DungeonRoom* sSpawnRoom(Unit* caster, std::int32_t x, std::int32_t y)
{
    DungeonRoom* room = SkillsRoomAtPoint(caster, x, y);
    return room && !SkillsIsTownRoom(room) ? room : nullptr;
}

// The pet summons' shared request; the summon or null.
Unit* sSummonPet(SGAMEDATA* game, Unit* caster, const SkillsRecord* row, std::int32_t skillId, std::int32_t level,
                 const std::int32_t* forcedMode)
{
    std::int32_t mode = 0, px = 0, py = 0;
    const std::int32_t cls = SkillsGetSummonClass(caster, 0, skillId, level, &mode, &px, &py);
    if (cls < 0 || !sValidPetType(row))
        return nullptr;
    // Set once the class and pet type are known to be good but before the position is tested, so a
    // cast that fails on its target point still leaves the flag on the caster.
    caster->flags |= SKILLS_MISSILE_FIRED;
    std::int32_t x = 0, y = 0;
    // The point acts as a gate here: no position, no room or a town room stops the summon. The
    // request built below carries no coordinates.
    if (!SkillsSrvGetTargetPosition(game, caster, &x, &y) || !sSpawnRoom(caster, x, y))
        return nullptr;
    SkillsSummonRequest request{};
    request.owner = caster;
    request.monsterClass = cls;
    request.mode = forcedMode ? *forcedMode : mode;
    request.petType = static_cast<std::int8_t>(row->nPettype);
    request.petLimit = sCalc(caster, row->nPetmax, skillId, level);
    return SkillsSummonMonster(game, request);
}
// A summon that already belongs to a list keeps it. One without a list takes the caster's,
// provided the caster is in one of the lists below TARGET_PLAYER_LISTS.
void sJoinTargetList(SGAMEDATA* game, Unit* summon, Unit* caster)
{
    if (caster->targetList < TARGET_PLAYER_LISTS && summon->targetList == TARGET_LIST_NONE)
        TargetsAddToList(game, summon, 0, caster->targetList);
}
// The second calc column gives the summon's level. A result of 0 or less is raised to 1, so a
// summon never gets level 0.
std::int32_t sSummonLevel(Unit* caster, const SkillsRecord* row, std::int32_t skillId, std::int32_t level)
{
    return std::max(sCalc(caster, row->nCalc[1], skillId, level), 1);
}
void sShowOverlay(Unit* unit, std::uint16_t overlay)
{
    if (overlay != kNone && overlay > 0 && overlay < DataTblsGetOverlayCount())
        UnitsSetOverlay(unit, overlay, 0);
}
} // namespace

// ---- pets ----

std::int32_t SkillsDoSummonPet(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* summon = game && unit && row ? sSummonPet(game, unit, row, skillId, level, nullptr) : nullptr;
    if (!summon)
        return 0;
    summon->flags &= ~kSummonMarkBit;
    StatsSetUnitStat(summon, kStatSummonFlag, 0, 0);
    SkillsSetSummonLevel(game, unit, summon, sSummonLevel(unit, row, skillId, level), level);
    SkillsInitSummon(game, unit, summon, skillId, level, 0);
    return 1;
}

// Differs from SkillsDoSummonPet in three ways: the mode is forced to kPetSummonMode, the summon
// joins the caster's target list and carries the summon mark state, and its level is written
// straight to the level stat instead of going through SkillsSetSummonLevel.
std::int32_t SkillsDoFunc115(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    const std::int32_t mode = kPetSummonMode;
    Unit* summon = game && unit && row ? sSummonPet(game, unit, row, skillId, level, &mode) : nullptr;
    if (!summon)
        return 0;
    sJoinTargetList(game, summon, unit);
    StatesSetUnitState(summon, SKILLS_STATE_SUMMON_MARK, 1);
    StatsSetUnitStat(summon, kStatLevel, sSummonLevel(unit, row, skillId, level), 0);
    SkillsInitSummon(game, unit, summon, skillId, level, 0);
    return 1;
}

std::int32_t SkillsDoSummonAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    std::int32_t x = 0, y = 0;
    // Testing the position here, before sSummonPet looks it up again, means a cast without a
    // target point ends before the caster's flag is touched.
    if (!game || !unit || !row || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    Unit* summon = sSummonPet(game, unit, row, skillId, level, nullptr);
    if (!summon)
        return 0;
    sJoinTargetList(game, summon, unit);
    SkillsSetSummonLevel(game, unit, summon, sSummonLevel(unit, row, skillId, level), level);
    SkillsInitSummon(game, unit, summon, skillId, level, 0);
    return 1;
}

// ---- spawns from monster data ----

std::int32_t SkillsStartFunc62(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    Skill* used = game && unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!used)
        return 0;
    std::int32_t mode = 0, x = 0, y = 0;
    const std::int32_t cls = SkillsGetSummonClass(unit, 1, skillId, level, &mode, &x, &y);
    // The target fields are borrowed as plain storage: unit id holds the class, unit type holds x,
    // second unit id holds y and the step value holds the mode. SkillsDoFunc135 must read them
    // back in the same layout. A negative class is stored too, and this function still returns 1.
    SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(cls));
    SkillsSetTargetUnitType(used, static_cast<std::uint32_t>(x));
    SkillsSetSecondUnitId(used, static_cast<std::uint32_t>(y));
    SkillsSetStepValue(used, static_cast<std::uint32_t>(mode));
    return 1;
}

// Relies on SkillsStartFunc62 having filled this skill's fields first. The values mean class, x, y
// and mode here, not a target.
std::int32_t SkillsDoFunc135(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t)
{
    Skill* used = game && unit ? SkillsGetSkillById(unit, skillId) : nullptr;
    if (!used)
        return 0;
    // The cast back to signed restores a stored -1 exactly, and sValidClass then rejects it, so a
    // failed class choice ends without a spawn.
    const auto cls = static_cast<std::int32_t>(SkillsGetTargetUnitId(used));
    const auto x = static_cast<std::int32_t>(SkillsGetTargetUnitType(used));
    const auto y = static_cast<std::int32_t>(SkillsGetSecondUnitId(used));
    const auto mode = static_cast<std::int32_t>(SkillsGetStepValue(used));
    DungeonRoom* room = sValidClass(cls) ? sSpawnRoom(unit, x, y) : nullptr;
    if (!room)
        return 0;
    // The first attempt passes -1 as the search argument. A second one with kSpawnRingSearch is
    // made if that returns null, and if both fail the skill returns 0.
    Unit* spawned = MonsterSpawn(game, room, x, y, cls, mode, -1, 0);
    if (!spawned)
        spawned = MonsterSpawn(game, room, x, y, cls, mode, kSpawnRingSearch, 0);
    if (!spawned)
        return 0;
    spawned->flags |= kSpawnedFlags;
    UnitsSetOwner(spawned, unit);
    const SkillsRecord* row = sRow(skillId);
    if (row)
        sShowOverlay(spawned, row->wSumoverlay);
    return 1;
}

// ---- fixed minions ----

std::int32_t SkillsDoFunc140(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    if (!game || !unit)
        return 0;
    // The count below reads the low part of the seed without stepping it, so the seed is advanced
    // here to keep that read from reusing the previous value.
    SeedStep(&unit->seed);
    std::int32_t slot = 0, mx = 0, my = 0, mode = 0;
    const std::int32_t cls = MonstersGetSpawnedMinion(unit, &slot, &mx, &my, &mode, game->difficulty, nullptr);
    Unit* target = SUnitGetActionTarget(game, unit);
    Unit* base = target ? target : unit;
    const std::int32_t bx = UnitsGetX(base), by = UnitsGetY(base);
    // The low part modulo 3 adds 0 to 2. Difficulty 0 thus gives 2 to 4 attempts, and difficulty 2
    // gives 4 to 6.
    const std::int32_t n = game->difficulty + static_cast<std::int32_t>(SeedGetLow(&unit->seed) % 3) + 2;
    // An invalid class makes the condition false at once, so the loop body never runs.
    for (std::int32_t i = 0; i < n && sValidClass(cls); ++i)
    {
        // With bx at 100, a roll of 0 gives x = 91 and a roll of 17 gives x = 108. The x roll
        // comes before the y roll, and both advance the caster's seed.
        const std::int32_t x =
            bx - kMinionSpread + static_cast<std::int32_t>(SeedStep(&unit->seed) % (2 * kMinionSpread));
        const std::int32_t y =
            by - kMinionSpread + static_cast<std::int32_t>(SeedStep(&unit->seed) % (2 * kMinionSpread));
        DungeonRoom* room = sSpawnRoom(unit, x, y);
        Unit* minion = room ? MonsterSpawn(game, room, x, y, cls, mode, -1, 0) : nullptr;
        // A point in a town, outside a usable room or refused by the spawn is skipped without a
        // retry, so n is an upper limit on the minions made.
        if (!minion)
            continue;
        minion->flags |= kSpawnedFlags;
        AiTaticsIdle(game, minion, kMinionIdle);
        UnitsSetOwner(minion, unit);
    }
    return 1;
}

// ---- the conversion within a family ----

std::int32_t SkillsWalkClassChain(std::int32_t start, std::int32_t steps)
{
    std::int32_t cls = start;
    for (std::int32_t i = 0; i < steps; ++i)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(cls);
        if (!row)
            return cls;
        cls = row->nNextInClass;
    }
    return cls;
}

// Has two outcomes. A living target of the convert family may be changed into another class; any
// other target, one that resists or one already in the aura state gets the skill's timed state
// instead.
std::int32_t SkillsDoFunc131(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target || !sValidState(row->wAuratargetstate) || SUnitIsDead(target) ||
        (target->unitType != UNIT_PLAYER && target->unitType != UNIT_MONSTER))
        return 0;
    const std::int32_t state = row->wAuratargetstate;
    if (sBaseId(target) == SKILLS_CONVERT_FAMILY)
    {
        // The roll is 0 to 99, so a calc of 30 resists on 0 to 29, 30 times in 100. At 100 or more
        // the target always resists, at 0 or less never.
        const bool resisted =
            static_cast<std::int32_t>(SeedStep(&unit->seed) % 100) < sCalc(unit, row->nCalc[0], skillId, level);
        if (!resisted && !StatesHasState(target, state))
        {
            std::int32_t mode = 0, px = 0, py = 0;
            const std::int32_t k = SkillsGetSummonClass(unit, 0, skillId, level, &mode, &px, &py);
            // Once conversion has been chosen, a missing class ends the skill as done, without
            // falling through to the timed state.
            if (k < 0)
                return 1;
            std::int32_t length = 0, position = 0;
            // The target's place in its own chain is carried over to the new one: at position 2,
            // the walk takes two links from k, so the new class sits equally far along its chain.
            DataTblsGetMonStatsChainInfo(static_cast<std::int32_t>(target->classId), &length, &position);
            const std::int32_t cls = SkillsWalkClassChain(k, position);
            // An invalid class ends here: the class change below could not take it.
            if (!sValidClass(cls) || !MonsterChangeClass(game, target, static_cast<std::uint32_t>(cls),
                                                         static_cast<std::uint32_t>(mode)))
                return 1;
            // The AI record, mode and states are touched after the class change has succeeded, so
            // a refused change leaves the target as it was.
            if (AiControlRecord* record = AiGeneralGetRecord(target))
                AiSetSpecialState(game, target, record, kConvertedAiState);
            MonsterModeChange change{};
            if (MonsterModePrepareChange(target, static_cast<std::uint32_t>(mode), &change))
                MonsterModeApplyChange(game, &change, 0);
            StatesSetUnitState(target, SKILLS_STATE_FAMILY_CONVERTED, 1);
            // The list names the caster as its source and records the new class as a stat under
            // the converted state. If allocation fails, the target stays converted without that
            // record.
            if (target->stats)
                if (StatList* list = StatsAllocList(target->pool, 0, 0, unit->unitType, unit->unitId))
                {
                    StatsSetState(list, SKILLS_STATE_FAMILY_CONVERTED);
                    StatsAddListToUnit(target, list, 1);
                    StatsSetStatInList(list, SKILLS_STAT_CONVERTED_CLASS, cls, 0);
                }
            if (row->wSumumod >= 1 && row->wSumumod <= kMaxModifier)
                MonsterAddModifier(game, target, row->wSumumod, 0);
            return 1;
        }
    }
    // Reached by targets outside the family and by family members that resisted or already had the
    // state. A null list means there are no stats to fill, and the skill still counts as done.
    StatList* list = SkillsApplyState(
        {unit, target, skillId, level, sCalc(unit, row->nAuralencalc, skillId, level), -1, 0, state, nullptr});
    if (list)
        SkillsFillSkillStatList(unit, list, row, skillId, level);
    return 1;
}

// ---- the corpse that spawns others ----

bool SkillsCanReceiveState110(SGAMEDATA*, Unit* unit)
{
    const std::int32_t base = sBaseId(unit);
    return base >= 0 && !SUnitIsDead(unit) && base != kNoSpawnFamily && base != SKILLS_SPAWN_DEFAULT_CLASS &&
           !StatesHasState(unit, SKILLS_STATE_SPAWN_ON_DEATH) && StatsGetUnitAlignment(unit) != 2;
}

std::int32_t SkillsDoFunc133(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    Unit* target = SUnitGetActionTarget(game, unit);
    if (!SkillsCanReceiveState110(game, target))
        return 0;
    // SkillsEndState110 is handed over as the end callback; it does the spawning when the state
    // ends.
    return SkillsApplyState(
               {unit, target, skillId, level, 0, -1, 0, SKILLS_STATE_SPAWN_ON_DEATH, SkillsEndState110})
               ? 1
               : 0;
}

// Runs as the end callback of the state set by SkillsDoFunc133 and clears that state itself. The
// list leads back to the skill, whose row supplies the class and count; without a list or row, one
// monster of the default class is used.
void SkillsEndState110(Unit* unit, std::uint32_t state, StatList* list)
{
    if (!unit)
        return;
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    std::int32_t cls = SKILLS_SPAWN_DEFAULT_CLASS, count = 1;
    if (const SkillsRecord* row = list ? sRow(static_cast<std::int32_t>(StatsGetSkillId(list))) : nullptr)
    {
        // A summon column of 0 or one beyond the monster table keeps the default class.
        if (row->wSummon > 0 && row->wSummon < DataTblsGetMonStatsCount())
            cls = row->wSummon;
        // The summon mode column serves as a number of monsters here, not as a mode.
        count = row->nSummode < kMaxSpawnCount ? row->nSummode : 1;
    }
    // Only a corpse spawns: a state cleared from a living unit leaves nothing.
    if (SUnitIsDead(unit) && unit->game)
        MonsterSpawnLevelClassNearUnit(unit->game, unit, cls, count, 1, 0);
}

// ---- the corpse eater's state ----

std::int32_t SkillsDoFunc137(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sValidState(row->wAurastate))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    Unit* corpse = SUnitGetActionTarget(game, unit);
    if (!SkillsIsSoftCorpse(corpse))
        return 0;
    // The corpse is marked before the state is applied, so it is used up even if SkillsApplyState
    // returns null.
    StatesSetUnitState(corpse, SKILLS_STATE_CORPSE_GONE, 1);
    UnitsMarkUpdated(corpse);
    if (StatList* list =
            SkillsApplyState({unit, unit, skillId, level, sCalc(unit, row->nAuralencalc, skillId, level), -1, 0,
                              row->wAurastate, nullptr}))
        SkillsFillSkillStatList(unit, list, row, skillId, level);
    return 1;
}

// ---- a leader's command and missile ----

std::int32_t SkillsDoFunc128(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target || unit->unitType != UNIT_MONSTER)
        return 0;
    AiCommandNode command{};
    command.kind = kAttackCommand;
    // The order names its target by type and id rather than by pointer, so it holds no reference
    // to a unit that may be gone when the order is read.
    command.param[0] = static_cast<std::int32_t>(target->unitType);
    command.param[1] = static_cast<std::int32_t>(target->unitId);
    // The order carries a game frame, not a length. At frame 1000 a calc of 50 gives 1050, and a
    // calc of 0 or less is raised to 1 and gives 1001.
    command.param[2] =
        static_cast<std::int32_t>(game->frameCount) + std::max(sCalc(unit, row->nCalc[0], skillId, level), 1);
    command.param[3] = 0;
    AiGeneralPushCommandToGroup(game, unit, &command);
    sShowOverlay(target, row->wSrvoverlay);
    return 1;
}

// Marks the target and creates a missile for the caster's leader. It needs a monster caster, a
// leader, a target and a missile id that is neither 0 nor past the table.
std::int32_t SkillsStartFunc63(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || unit->unitType != UNIT_MONSTER || row->wSrvmissilea == 0 ||
        row->wSrvmissilea >= DataTblsGetMissilesCount())
        return 0;
    Unit* leader = AiGeneralGetTargetUnit(unit);
    Unit* target = SUnitGetActionTarget(game, unit);
    // A target already marked is refused, so another follower cannot add a second shot while the
    // state lasts.
    if (!leader || !target || StatesHasState(target, SKILLS_STATE_LEADER_SHOT))
        return 0;
    StatesSetUnitState(target, SKILLS_STATE_LEADER_SHOT, 1);
    UnitsMarkUpdated(target);
    MissileCreateParams p{};
    // The missile belongs to the leader, not to the casting unit, and its source is the marked
    // target. The effect message further down names the caster instead.
    p.owner = leader;
    p.source = target;
    p.classId = row->wSrvmissilea;
    p.skill = skillId;
    p.level = level;
    MissilesCreateMissile(game, &p);
    SUnitMsgQueueSkillMissileEffect(unit, target, static_cast<std::uint16_t>(skillId), 1, 0, 0, 0);
    return 1;
}
