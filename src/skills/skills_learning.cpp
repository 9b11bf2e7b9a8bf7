/*
 * Changes which skills a unit has, at what level, and which one is active in each hand. A client's
 * request to raise a skill enters at SkillsCmdAddSkillPoint, which checks it and passes it to
 * SkillsLearnSkill to spend points, add the level and refresh what depends on it. A reset walks
 * the same costs backwards and returns the points to the same free-points stat. Choosing a
 * right-hand skill also ends the old skill's aura and starts the new one. Level changes are
 * followed by SkillsRefreshUnitSkills, so that passives and pet limits agree with the new levels.
 */
#include "skills/skills_learning.h"

#include <algorithm>

#include "model/players/player_data.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_usable.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "server/game_table.h"
#include "server/items/item_effects.h"
#include "server/pets/pets.h"
#include "server/server_units.h"
#include "server/stat_messages.h"
#include "server/timed_events.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_events.h"
#include "tables/general_tables.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
bool sHas(const SkillsRecord* row, SkillsFlag flag) { return row && DataTblsSkillHasFlag(row, flag); }

bool sValidState(std::int32_t state) { return state > 0 && state < DataTblsGetStatesCount(); }

// Null for monsters and for units outside a game, so callers can use the result alone to decide
// whether to send a message.
GameClient* sClient(Unit* unit)
{
    return unit && unit->game && unit->unitType == UNIT_PLAYER ? SUnitGetPlayerClient(unit->game, unit) : nullptr;
}

// Gives 0 both for a skill the unit does not own and for one owned at level 0. Callers that must
// tell these apart look the skill up themselves.
std::int32_t sOwnBaseLevel(Unit* unit, std::int32_t skillId)
{
    Skill* own = SkillsGetSkillByIdAndOwner(unit, skillId, SKILLS_OWN_SKILL);
    return own ? SkillsGetSkillLevel(unit, own, 0) : 0;
}

// Unmerges and frees the unit's list of a state and clears the state.
void sDropStateList(Unit* unit, std::int32_t state)
{
    if (StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state)))
    {
        StatsSetCallback(list, nullptr);
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
    StatesSetUnitState(unit, state, 0);
}

// Expects a non-null row with a valid aura state and a level of at least 1, which
// SkillsChangeUnitSkill checks before calling.
void sStartRightAura(Unit* unit, std::int32_t skillId, const SkillsRecord* row, std::int32_t level)
{
    SGAMEDATA* game = unit->game;
    // An immediate aura is run once here and gets no state, list or periodic event from this
    // function.
    if (sHas(row, SKILLS_FLAG_IMMEDIATE))
    {
        if (game)
            SkillsSrvDo(game, unit, skillId, level, 1, 0, 0);
        return;
    }
    const std::int32_t state = row->wAurastate;
    StatesSetUnitState(unit, state, 1);
    StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state));
    if (!list)
    {
        // Made with no flags and no expire frame: this list is not timed, and it goes when
        // SkillsChangeUnitSkill drops the old aura.
        list = StatsAllocList(unit->pool, 0, 0, unit->unitType, unit->unitId);
        if (list)
        {
            StatsSetState(list, static_cast<std::uint32_t>(state));
            StatsAddListToUnit(unit, list, 1);
        }
    }
    if (list)
    {
        // Written on a reused list too, so that skill and level describe the aura now starting and
        // not the one that made the list.
        StatsSetState(list, static_cast<std::uint32_t>(state));
        StatsSetSkillId(list, static_cast<std::uint32_t>(skillId));
        StatsSetSkillLevel(list, static_cast<std::uint32_t>(level));
        StatsSetStatInList(list, SKILLS_STAT_AURA_SKILL, skillId, 0);
        StatsSetStatInList(list, SKILLS_STAT_AURA_LEVEL, level, 0);
    }
    if (game)
        SkillsArmPeriodicEvent(game, unit, skillId, level, 1);
}
} // namespace

bool SkillsIsLearnableSkill(Unit* unit, std::int32_t skillId)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!unit || unit->unitType != UNIT_PLAYER || !row)
        return false;
    // The class byte is read as signed, so 0xFF becomes -1 and matches no player class.
    return static_cast<std::int8_t>(row->nCharclass) == static_cast<std::int32_t>(unit->classId);
}

std::int32_t SkillsGetMaxLevel(std::int32_t skillId)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!row)
        return 0;
    // A column of 0 or less means the row sets no limit of its own, and the default applies.
    return row->nMaxlvl > 0 ? row->nMaxlvl : SKILLS_DEFAULT_MAX_LEVEL;
}

std::int32_t SkillsGetRaiseCost(Unit* player, std::int32_t skillId, std::int32_t baseLevel)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    // A cost column of -1 means there is no formula, and a raise then costs one point. An unknown
    // skill also gives 1.
    if (!row || row->nSkpoints == -1)
        return 1;
    return SkillsEvaluateCalc(player, row->nSkpoints, skillId, baseLevel);
}

// Checks only that the points suffice. Class, prerequisites and the level limit are the caller's
// task, as in SkillsCmdAddSkillPoint.
bool SkillsLearnSkill(Unit* player, std::int32_t skillId)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!player || !row || !player->skills)
        return false;
    std::int32_t cost = 1;
    if (row->nSkpoints != -1)
    {
        // Evaluated at the current level, so a raise may cost more than the last one.
        Skill* own = SkillsGetSkillByIdAndOwner(player, skillId, SKILLS_OWN_SKILL);
        cost = SkillsEvaluateCalc(player, row->nSkpoints, skillId, own ? SkillsGetSkillLevel(player, own, 1) : 0);
    }
    // The base value is read because the remainder is written back as the unit's own value. With 4
    // points and a cost of 3, 1 is left.
    const std::int32_t points = StatsGetUnitBaseStat(player, SKILLS_STAT_FREE_SKILL_POINTS, 0);
    if (points < cost)
        return false;
    StatsSetUnitStat(player, SKILLS_STAT_FREE_SKILL_POINTS, points - cost, 0);
    Skill* skill = SkillsAddSkillRecord(player, skillId);
    SkillsRefreshUnitSkills(player);
    if (!skill)
    {
        // The cost is added to the stat as it stands now, not restored from the earlier reading,
        // so a change made during the refresh is kept.
        StatsSetUnitStat(player, SKILLS_STAT_FREE_SKILL_POINTS,
                         StatsGetUnitBaseStat(player, SKILLS_STAT_FREE_SKILL_POINTS, 0) + cost, 0);
        return false;
    }
    if (GameClient* client = sClient(player))
        SCmdSendSetUnitSkill(client, static_cast<std::uint8_t>(player->unitType), player->unitId,
                             static_cast<std::uint16_t>(skillId),
                             static_cast<std::uint8_t>(SkillsGetSkillLevel(player, skill, 0)), 0, 0);
    if (sValidState(row->wPassivestate))
        StatesSetUnitState(player, row->wPassivestate, 1);
    SkillsApplyPassiveStats(player, skillId);
    return true;
}

// Sets a level outright, with no points spent and no learning checks. A unit without a skill list
// gets one first.
void SkillsAddSkill(Unit* unit, std::int32_t skillId, std::int32_t baseLevel, int keep)
{
    if (!unit || !SkillsGetRow(skillId))
        return;
    if (!unit->skills)
        unit->skills = SkillsAllocList(unit->pool);
    SkillsSetBaseLevel(unit, skillId, baseLevel, keep ? 0 : 1);
    SkillsRefreshUnitSkills(unit);
}

void SkillsResetClassSkills(SGAMEDATA* game, Unit* player)
{
    if (!player || player->unitType != UNIT_PLAYER || !player->skills)
        return;
    const auto playerClass = static_cast<std::int32_t>(player->classId);
    // Summed in 64 bits so that large costs cannot overflow before the cap below.
    std::int64_t refund = 0;
    GameClient* client = sClient(player);
    for (std::int32_t n = 0; n < SkillsGetClassSkillCount(playerClass); ++n)
    {
        const std::int32_t id = SkillsGetClassSkillId(playerClass, n);
        const std::int32_t base = sOwnBaseLevel(player, id);
        // A base level of 0 does not show whether the skill is owned, hence the separate lookup.
        if (!SkillsGetSkillByIdAndOwner(player, id, SKILLS_OWN_SKILL))
            continue;
        // What the raises cost, not one point each: the level walks down so that a calc reading
        // the skill's base level sees what each raise saw.
        for (std::int32_t level = base - 1; level >= 0; --level)
        {
            // For a skill at level 3 this sets 2, 1 and 0 in turn and adds the cost at each.
            // Without a cost formula that refunds 3 points.
            SkillsSetBaseLevel(player, id, level, 0);
            // A negative formula result counts as 0, so no level can reduce the refund.
            refund += std::max(0, SkillsGetRaiseCost(player, id, level));
        }
        // Also refreshes passives and pet limits, once per skill, after the level walk has ended
        // at 0.
        SkillsAddSkill(player, id, 0, 1);
        if (client)
            SCmdSendSetUnitSkill(client, static_cast<std::uint8_t>(player->unitType), player->unitId,
                                 static_cast<std::uint16_t>(id), 0, 0, 1);
    }
    const std::int64_t points = StatsGetUnitBaseStat(player, SKILLS_STAT_FREE_SKILL_POINTS, 0) + refund;
    StatsSetUnitStat(player, SKILLS_STAT_FREE_SKILL_POINTS,
                     static_cast<std::int32_t>(std::min<std::int64_t>(points, 0x7FFFFFFF)), 0);
    if (game)
    {
        // Waits until all class skills are at 0, so that item stats are merged against the levels
        // the player is left with.
        ItemModeMergeAllItemStats(game, player);
        ItemModeUpdateInventory(game, player, 1);
    }
}

// Selects a skill for one hand. An unknown skill or owner changes neither hand, and only the right
// hand touches auras.
void SkillsChangeUnitSkill(Unit* unit, int left, std::int32_t skillId, std::uint32_t ownerId)
{
    if (!unit || skillId == SKILLS_NEVER_SELECTED || !unit->skills)
        return;
    // Done before the lookup, so a right-hand choice ends this state even if the skill is then not
    // found.
    if (!left && StatesHasState(unit, SKILLS_STATE_CLEARED_ON_RIGHT))
        StatesSetUnitState(unit, SKILLS_STATE_CLEARED_ON_RIGHT, 0);
    Skill* skill = SkillsGetSkillByIdAndOwner(unit, skillId, ownerId);
    if (!skill)
        return;
    // Must be read before SkillsSetRightSkill replaces it, or the old aura could no longer be
    // found and stopped.
    Skill* previous = left ? nullptr : SkillsListGetRight(unit->skills);
    if (left)
        SkillsSetLeftSkill(unit, skillId, ownerId);
    else
        SkillsSetRightSkill(unit, skillId, ownerId);
    if (GameClient* client = sClient(unit))
    {
        // Taken from the skill record found, not from the argument passed in.
        const std::uint32_t owner = SkillsGetOwnerIdChecked(skill);
        SCmdSendSetActiveSkill(client, static_cast<std::uint8_t>(unit->unitType), unit->unitId, left ? 1 : 0,
                               static_cast<std::uint16_t>(skillId), owner);
    }
    if (left)
        return;
    // The old aura ends before the new one starts. If both use the same state, or the same skill
    // is chosen again, the reverse order would delete the list just made.
    if (const SkillsRecord* old = previous ? SkillsGetSkillsRow(previous) : nullptr; sHas(old, SKILLS_FLAG_AURA))
    {
        if (sValidState(old->wAurastate))
            sDropStateList(unit, old->wAurastate);
        if (unit->game)
            EventRemoveUnitEvents(unit->game, unit, SKILLS_EVENT_PERIODIC, SKILLS_RIGHT_HAND_ID);
    }
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!sHas(row, SKILLS_FLAG_AURA) || !sValidState(row->wAurastate))
        return;
    // A skill whose level is below 1 stays selected but starts no aura.
    const std::int32_t level = SkillsGetSkillLevel(unit, skill, 1);
    if (level >= 1)
        sStartRightAura(unit, skillId, row, level);
}

void SkillsApplyPassiveStates(Unit* unit)
{
    if (!unit || !unit->skills)
        return;
    for (Skill* s = SkillsListGetFirst(unit->skills); s; s = SkillsGetNextSkill(s))
    {
        const std::int32_t id = SkillsGetSkillId(s);
        const SkillsRecord* row = SkillsGetRow(id);
        // Both 0 and 0xFFFF mean the skill has no passive state. Such skills get no passive stats
        // from here either.
        if (!row || row->wPassivestate == 0 || row->wPassivestate == 0xFFFF)
            continue;
        StatesSetUnitState(unit, row->wPassivestate, 1);
        SkillsApplyPassiveStats(unit, id);
    }
}

// Call it after a change of skill levels. Passives are refreshed for any unit, pet limits only for
// a player in a game.
void SkillsRefreshUnitSkills(Unit* unit)
{
    if (!unit)
        return;
    SkillsRefreshAllPassives(unit);
    if (unit->unitType == UNIT_PLAYER && unit->game)
        PlayerPetsUpdateLimits(unit->game, unit);
}

// Recomputes the limit of the pet type that the skill belongs to, from all skills listed for that
// type and not just the one given.
void SkillsUpdatePetLimit(SGAMEDATA* game, Unit* player, std::int32_t skillId)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !player || player->unitType != UNIT_PLAYER || !row)
        return;
    // Read as signed, so 0xFF becomes -1 and, like 0, means that the skill has no pet type.
    const std::int32_t petType = static_cast<std::int8_t>(row->nPettype);
    PetTypeRecord* types = nullptr;
    std::int32_t count = 0;
    types = DataTblsGetPetTypeRowsForSkills(&count);
    if (petType <= 0 || !types || petType >= count)
        return;
    const PetTypeRecord& type = types[petType];
    std::int32_t limit = 0;
    // The row's count is capped at the array's size, so a larger number in the table cannot read
    // past its end.
    for (std::int32_t i = 0; i < std::min<std::int32_t>(type.nSkillCount, PETTYPE_MAX_SKILLS); ++i)
    {
        const std::int32_t id = type.wSkill[i];
        Skill* skill = SkillsGetSkillById(player, id);
        const SkillsRecord* r = SkillsGetRow(id);
        const std::int32_t level = skill ? SkillsGetSkillLevel(player, skill, 1) : 0;
        if (!r || level < 1)
            continue;
        // The best skill sets the limit; they do not add up. Skills allowing 3 and 5 give 5, and a
        // learned skill whose formula gives 0 still allows 1.
        limit = std::max(limit, std::max(1, SkillsEvaluateCalc(player, r->nPetmax, id, level)));
    }
    // Also called with 0, so losing the last skill of the type takes the old limit away.
    PlayerPetsSetLimit(game, player, petType, limit);
}

std::int32_t SkillsCmdAddSkillPoint(SGAMEDATA* game, Unit* player, std::int32_t skillId)
{
    constexpr std::int32_t kOutOfRange = 2, kRefused = 3, kDone = 0;
    GameClient* client = game && player ? SUnitGetPlayerClient(game, player) : nullptr;
    // The client's skill tree waits on an answer: skill 0 tells it the raise did not happen.
    const auto refuse = [&]()
    {
        if (client)
            SCmdSendSetUnitSkill(client, static_cast<std::uint8_t>(player->unitType), player->unitId, 0, 1, 0, 0);
        return kOutOfRange;
    };
    // The id is checked against the table size first, because it comes from the client and is used
    // for lookups below.
    if (!player || skillId < 0 || skillId >= DataTblsGetSkillsCount())
        return player ? refuse() : kRefused;
    if (!SkillsIsLearnableSkill(player, skillId) || !SkillsCanLearn(player, skillId) ||
        !SkillsCheckStatRequirements(player, skillId))
        return kRefused;
    // The limit is tested only for a skill already owned. With a limit of 20, a base level of 19
    // may still rise and 20 is turned down.
    if (SkillsGetSkillByIdAndOwner(player, skillId, SKILLS_OWN_SKILL) &&
        sOwnBaseLevel(player, skillId) >= SkillsGetMaxLevel(skillId))
        return refuse();
    if (!SkillsLearnSkill(player, skillId))
        return kOutOfRange;
    SkillsRefreshUnitSkills(player);
    return kDone;
}
