// The start and do steps. Nothing here stops the game: every bad index, missing row or
// missing unit refuses the step with 0, since the skill and its target come from clients.
#include "skills/skills_dispatch.h"

#include <algorithm>
#include <cstdlib>

#include "model/paths/line_trace.h"
#include "model/room_hooks.h"
#include "model/items/item_props.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_targets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "server/game_table.h"
#include "server/item_messages.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "skills/skills_events.h"
#include "skills/skills_missiles.h"
#include "skills/skills_states.h"
#include "skills/skills_tables.h"
#include "skills/skills_targets.h"
#include "tables/items/item_stats.h"
#include "tables/missiles.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint32_t kListTimed = 0x2;
constexpr std::uint32_t kMonsterDead = 12;

bool sHas(const SkillsRecord* row, SkillsFlag flag) { return row && DataTblsSkillHasFlag(row, flag); }
bool sIsActor(const Unit* unit) { return unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER; }
// An ownerId other than SKILLS_OWN is the unit id of the item that grants the skill.
bool sItemGranted(const Skill* skill) { return skill && skill->ownerId != SKILLS_OWN; }

// An item's skill works at the level stored in its record, while the unit's own goes through the
// level calculation.
std::int32_t sSkillLevel(Unit* unit, Skill* skill)
{
    if (sItemGranted(skill))
        return skill->baseLevel;
    return SkillsGetSkillLevel(unit, skill, 1);
}

// The unit's record of the skill: the used skill when it is this one.
Skill* sRecordOf(Unit* unit, std::int32_t skillId)
{
    // The used record comes first because the same skill may also be there from another source,
    // with another level or owner.
    Skill* used = UnitsGetUsedSkill(unit);
    if (used && SkillsGetSkillId(used) == skillId)
        return used;
    return SkillsGetSkillById(unit, skillId);
}

// Packs skill and level into the layer that keys the charges stat. With 6 parameter bits, skill 54
// at level 3 gives 54 * 64 + 3 = 3459.
std::uint16_t sChargeLayer(std::int32_t skillId, std::int32_t level)
{
    const int bits = DataTblsGetStatParamBits();
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(skillId) << bits) +
                                      (static_cast<std::uint32_t>(level) & DataTblsGetStatParamMask()));
}

Unit* sGrantingItem(SGAMEDATA* game, Skill* skill)
{
    return game && sItemGranted(skill) ? SUnitFindUnit(game, UNIT_ITEM, skill->ownerId) : nullptr;
}

// Takes one charge and keeps three places in step: the item's stat, the skill record and the
// player's client. On false no charge was taken.
bool sPayItemCharge(SGAMEDATA* game, Unit* unit, Skill* skill)
{
    Unit* item = sGrantingItem(game, skill);
    if (!item)
        return false;
    const std::int32_t id = SkillsGetSkillId(skill);
    std::int32_t charges = 0;
    StatList* list = nullptr;
    if (!ItemModsFindSkillStat(item, id, skill->baseLevel, &charges, &list) || charges < 1 || !list)
        return false;
    const std::uint16_t layer = sChargeLayer(id, skill->baseLevel);
    const std::int32_t value = StatsGetListStat(list, SKILLS_STAT_CHARGES, layer);
    // The stat holds the current charges in the low byte and the maximum in the next one: 5125 is
    // 5 of 20, and after one use 5124 is stored.
    const std::int32_t current = value & 0xFF, maximum = (value >> 8) & 0xFF;
    if (value == 0 || maximum == 0 || value > 0xFFFF)
        return false;
    // Also pulls a count above the maximum back down: 30 of 20 leaves 20, not 29.
    const std::int32_t left = std::min(maximum, std::max(current - 1, 0));
    const std::int32_t updated = maximum << 8 | left;
    StatsSetStatInList(list, SKILLS_STAT_CHARGES, updated, layer);
    skill->charges = left;
    if (GameClient* client = SUnitGetPlayerClient(game, unit))
        SCmdSendUpdateItemStat(client, item, 1, SKILLS_STAT_CHARGES, static_cast<std::uint32_t>(updated), layer);
    return true;
}

// Pays the whole cost or nothing: with 300 mana and a cost of 512 the mana stays at 300. In the
// life cost state the mana is not looked at.
bool sPayCost(Unit* unit, std::int64_t cost)
{
    if (StatesHasState(unit, SKILLS_STATE_LIFE_COST))
        return SkillsPayLifeCostState114(unit, cost);
    const std::int64_t mana = StatsGetUnitStat(unit, SKILLS_STAT_MANA, 0);
    if (mana < cost)
        return false;
    StatsSetUnitStat(unit, SKILLS_STAT_MANA, static_cast<std::int32_t>(mana - cost), 0);
    return true;
}

// The line from the point ends on the caster's own cells, whose footprint the unit kinds
// (masks with 0x80 or 0x100) ask about: the caster never blocks its own sight.
bool sSightFree(Unit* unit, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    DungeonRoom* room = UnitsGetRoom(unit);
    if (!room)
        return false;
    const std::int32_t ux = UnitsGetX(unit), uy = UnitsGetY(unit);
    const CollisnPoint start{x, y};
    CollisnPoint end{ux, uy};
    if (CollisnTraceLine(room, &start, &end, mask) == 0)
        return true;
    // Half the footprint, rounded down, is how far from the caster's position the line may stop: a
    // size of 3 allows one cell, a size of 1 none.
    const std::int32_t hx = std::max(UnitsGetSizeX(unit), 1) / 2, hy = std::max(UnitsGetSizeY(unit), 1) / 2;
    return std::abs(end.x - ux) <= hx && std::abs(end.y - uy) <= hy;
}

// The town rule of the start: a skill not allowed in town loses its record and is refused.
bool sTownRefuses(Unit* unit, const SkillsRecord* row)
{
    if (sHas(row, SKILLS_FLAG_IN_TOWN))
        return false;
    // A unit without a room is refused too, since it can't be shown to be outside town.
    return !UnitsGetRoom(unit) || SkillsIsInTownRoom(unit);
}

// Reports 1 even when an item effect finds no target position and fires nothing, so SkillsSrvDo
// still treats the step as done.
std::int32_t sFireOwnMissile(SGAMEDATA* game, Unit* unit, const SkillsRecord* row, std::int32_t skillId,
                             std::int32_t level, bool itemEffect)
{
    const auto missile = static_cast<std::int16_t>(row->wSrvmissile);
    unit->flags |= SKILLS_MISSILE_FIRED;
    const bool lob = sHas(row, SKILLS_FLAG_LOB);
    if (!itemEffect)
    {
        if (lob)
            SkillsFireLobMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 0);
        else
            SkillsFireMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 0);
        return 1;
    }
    std::int32_t x = 0, y = 0;
    if (!SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 1;
    const std::int32_t ux = UnitsGetX(unit), uy = UnitsGetY(unit);
    // The point as far beyond the target as the target is from the unit. From (100, 100) with a
    // target at (110, 105), the offset is (10, 5) and this point is (120, 110), in the same
    // direction.
    const std::int32_t tx = 2 * x - ux, ty = 2 * y - uy;
    if (lob)
        SkillsFireLobMissile(game, missile, unit, skillId, level, x - ux, y - uy, tx, ty, 0);
    else
        SkillsFireMissile(game, missile, unit, skillId, level, x - ux, y - uy, tx, ty, 0);
    return 1;
}
} // namespace


// Gives null for any id outside the table, so callers test the row instead of the id.
const SkillsRecord* SkillsGetRow(std::int32_t skillId)
{
    if (skillId < 0 || skillId >= DataTblsGetSkillsCount())
        return nullptr;
    return DataTblsGetSkillsRecord(skillId);
}

bool SkillsIsInTownRoom(Unit* unit) { return SkillsIsTownRoom(unit ? UnitsGetRoom(unit) : nullptr); }

// Without the hook installed no room counts as town, and neither does a null room.
bool SkillsIsTownRoom(DungeonRoom* room)
{
    const RoomHooks& hooks = RoomGetHooks();
    return room && hooks.isTownRoom && hooks.isTownRoom(room);
}

// Only a player is put into the refused mode. The result is always 0, so a step can refuse and
// return in one statement.
std::int32_t SkillsRefuse(SGAMEDATA* game, Unit* unit)
{
    if (game && unit && unit->unitType == UNIT_PLAYER)
        PlrModesStartModeXY(game, unit, nullptr, SKILLS_REFUSED_MODE, 0, 0, 1);
    return 0;
}

// Checks the used skill and its target, then hands over to SkillsSrvStart. A bad target either
// refuses the cast or is merely dropped, in which case the cast goes on without a target unit.
std::int32_t SkillsCheckSkillTarget(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit)
        return 0;
    Skill* used = UnitsGetUsedSkill(unit);
    if (!used)
        return 0;
    const std::int32_t skillId = SkillsGetSkillId(used);
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (Unit* target = SUnitGetActionTarget(game, unit))
    {
        if (!row)
            return SkillsRefuse(game, unit);
        // Such a skill needs a target the unit can attack, its own minion or a party member;
        // failing all three refuses the cast.
        if (sHas(row, SKILLS_FLAG_TARGETABLE_ONLY) && !SUnitCanAttack(game, unit, target) &&
            !SUnitIsOwnMinionTarget(game, unit, target, skillId) &&
            !SUnitIsPartyTarget(game, unit, target, skillId))
            return SkillsRefuse(game, unit);
        const bool corpseSkill = sHas(row, SKILLS_FLAG_TARGET_CORPSE);
        const bool corpse = target->unitType == UNIT_MONSTER && target->mode == kMonsterDead;
        // The target must be a dead monster exactly when the skill wants a corpse. A living
        // monster under a corpse skill is dropped, and so is a corpse under any other.
        if (!(target->flags & SKILLS_TARGET_SELECTABLE) || (corpse && !corpseSkill) || (!corpse && corpseSkill))
            UnitsSetTargetUnit(unit, nullptr);
    }
    const std::int32_t level = sSkillLevel(unit, used);
    // The count is -1 when the item or its charge stat can't be found, so this catches a lost item
    // as well as an empty one.
    if (sItemGranted(used) && SkillsGetItemCharges(game, unit, used) < 1)
        return 0;
    if (!row)
        return 0;
    // sTownRefuses also says yes to a unit without a room. The second test lets that unit keep its
    // used skill, and SkillsSrvStart then returns 0 for it.
    if (sTownRefuses(unit, row) && UnitsGetRoom(unit))
    {
        UnitsSetUsedSkill(unit, nullptr);
        return SkillsRefuse(game, unit);
    }
    const std::int32_t result = SkillsSrvStart(game, unit, skillId, level, 0);
    if (result == 0)
        SkillsRefuse(game, unit);
    return result;
}

// Tests run before the start function, and the cost is taken only after it accepts, so a refused
// start costs nothing. A non-zero `free` skips both the mana test and the payment.
std::int32_t SkillsSrvStart(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level, int free)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !unit || !UnitsGetRoom(unit) || !row)
        return 0;
    if (!free && !SkillsHasEnoughMana(unit))
        return 0;
    if (sTownRefuses(unit, row))
    {
        UnitsSetUsedSkill(unit, nullptr);
        return SkillsRefuse(game, unit);
    }
    if (row->nLineofsight != 0)
    {
        std::int32_t x = 0, y = 0;
        // Without a target position there is no line to trace, and the sight rule is passed over.
        if (SkillsSrvGetTargetPosition(game, unit, &x, &y))
        {
            // Keeps the index within the line masks used here, 1 to 5.
            if (row->nLineofsight > 5)
                return 0;
            if (!sSightFree(unit, x, y, SKILLS_LINE_MASKS[row->nLineofsight]))
                return 0;
        }
    }
    const auto index = static_cast<std::int16_t>(row->wSrvstfunc);
    if (index < 0 || index >= SKILLS_START_TABLE_SIZE)
        return 0;
    // A skill without a start function is accepted but not charged here; SkillsSrvDo sees the same
    // gap and takes the cost.
    std::int32_t result = 1;
    if (SkillsSkillFn fn = SkillsGetStartFunc(index))
    {
        SkillsGetRunRecord().start[index] = true;
        result = fn(game, unit, skillId, level);
        if (result == 0)
            return 0;
        if (!sHas(row, SKILLS_FLAG_USE_MANA_ON_DO) && !free)
            SkillsUseMana(game, unit, skillId, level);
    }
    // Periodic events left from an earlier cast go now, before SkillsDoUsedSkill arms the next.
    if (sHas(row, SKILLS_FLAG_PERIODIC))
        EventRemoveUnitEvents(game, unit, SKILLS_EVENT_PERIODIC, 0);
    ++SkillsGetRunRecord().startsAccepted;
    return result;
}

// `unowned` skips the test that the unit has the skill, and together with `itemEffect` it selects
// the item effect. `complete` adds what ends a real cast: cost, ammunition and delay. Units that
// are neither player nor monster skip ownership, town and cost.
std::int32_t SkillsSrvDo(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level, int complete,
                         int unowned, int itemEffect)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !unit || !row)
        return 0;
    const bool actor = sIsActor(unit);
    if (actor)
    {
        Skill* used = UnitsGetUsedSkill(unit);
        // A used record marked as carried gets past the town rule here.
        if (used && !(SkillsGetFlags(used) & SKILLS_RECORD_CARRIED) && sTownRefuses(unit, row))
        {
            UnitsSetUsedSkill(unit, nullptr);
            return SkillsRefuse(game, unit);
        }
        if (!unowned)
        {
            // The unit must hold the skill at level 1 or more, whatever level the caller passed.
            Skill* own = sRecordOf(unit, skillId);
            if (!own || sSkillLevel(unit, own) < 1)
                return 0;
        }
    }
    if (row->wSrvdofunc >= SKILLS_DO_TABLE_SIZE)
        return 0;
    if (actor && sHas(row, SKILLS_FLAG_USE_MANA_ON_DO) && !SkillsHasEnoughMana(unit))
        return 0;
    const bool effectMode = unowned && itemEffect;
    std::int32_t index = row->wSrvdofunc;
    // Only an item effect of 2 or more replaces the do function; 0, 1 and negative values keep the
    // skill's own.
    if (effectMode && static_cast<std::int16_t>(row->wItemEffect) >= 2)
        index = static_cast<std::int16_t>(row->wItemEffect);
    std::int32_t result = 0;
    SkillsSkillFn fn = SkillsGetDoFunc(index);
    if (fn)
    {
        SkillsGetRunRecord().doFn[index] = true;
        result = fn(game, unit, skillId, level);
    }
    const auto missile = static_cast<std::int16_t>(row->wSrvmissile);
    // A valid missile decides the result: it is fired even when the do function returned 0, and
    // the step then counts as done. Without one, a 0 ends the step before any cost.
    if (missile >= 0 && DataTblsGetMissilesRecord(missile))
        result = sFireOwnMissile(game, unit, row, skillId, level, effectMode);
    else if (result == 0)
        return 0;
    if (!complete)
    {
        SkillsGetRunRecord().dosActed += result != 0;
        return result;
    }
    if (actor)
    {
        const auto start = static_cast<std::int16_t>(row->wSrvstfunc);
        // Nothing was paid at the start when there is no start function, so the cost falls due
        // here. A skill that has one and lacks the mana-on-do flag has already paid and must not
        // pay twice.
        const bool noStart = start < 0 || start >= SKILLS_START_TABLE_SIZE || !SkillsGetStartFunc(start);
        // An aura's do entry takes its cost itself each period, and only when it reached someone.
        const bool selfPaid = fn && sHas(row, SKILLS_FLAG_AURA);
        if ((noStart || sHas(row, SKILLS_FLAG_USE_MANA_ON_DO)) && !selfPaid)
            SkillsUseMana(game, unit, skillId, level);
        if (sHas(row, SKILLS_FLAG_DECQUANT))
            SkillsUseAmmunition(game, unit);
    }
    const std::int32_t delay = SkillsEvaluateCalc(unit, row->nDelay, skillId, level);
    // In a sequence the delay is set only while seqPos is 255 or less, so later do steps of the
    // same sequence don't push its end back.
    const bool laterInSequence = row->nAnim == SKILLS_SEQUENCE_ANIM && unit->seqPos > 255;
    if (delay > 0 && unit->unitType == UNIT_PLAYER && !laterInSequence)
        SkillsSetDelayState(game, unit, delay);
    if (result)
        ++SkillsGetRunRecord().dosActed;
    return result;
}

void SkillsDoUsedSkill(SGAMEDATA* game, Unit* unit)
{
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !used)
        return;
    // Id and level are read before the do step, because a refusal in town clears the used skill.
    const std::int32_t skillId = SkillsGetSkillId(used);
    const std::int32_t level = sSkillLevel(unit, used);
    SkillsSrvDo(game, unit, skillId, level, 1, 0, 0);
    SkillsArmPeriodicEvent(game, unit, skillId, level, 0);
}

// Runs a do function directly, without the ownership, town and mana checks, the missile or the
// cost of SkillsSrvDo; the caller answers for those.
std::int32_t SkillsCallDoFunc(SGAMEDATA* game, Unit* unit, std::int32_t doIndex, std::int32_t skillId,
                              std::int32_t level)
{
    SkillsSkillFn fn = SkillsGetDoFunc(doIndex);
    if (!fn)
        return 0;
    SkillsGetRunRecord().doFn[doIndex] = true;
    return fn(game, unit, skillId, level);
}

// The cost is in 256ths of a mana point. Mana 5, 1 more per level and a shift of 7 give (5 + 3) *
// 128 = 1024 at level 4, which is 4 mana. Levels below 1 cost the same as level 1.
std::int64_t SkillsGetManaCostAt(const SkillsRecord* row, std::int32_t level)
{
    if (!row)
        return 0;
    const std::int64_t base = std::int64_t{row->nMana} + std::int64_t{row->nLvlmana} * std::max(level - 1, 0);
    const int shift = std::clamp<int>(row->nManashift, 0, 16);
    // Multiplied instead of shifted, since a negative per-level value can make the base negative.
    return base * (std::int64_t{1} << shift);
}

// Minmana is in whole points and is scaled to match: a minimum of 6 is 1536 and wins over a cost
// of 1024. A skill with neither base nor per-level mana is free, whatever its minmana.
std::int64_t SkillsGetChargedCost(const SkillsRecord* row, std::int32_t level)
{
    if (!row || (row->nMana == 0 && row->nLvlmana == 0))
        return 0;
    return std::max<std::int64_t>(std::int64_t{row->nMinmana} * 256, SkillsGetManaCostAt(row, level));
}

// 0 means an empty item, while -1 means that the skill is the unit's own or that its item or
// charge stat is not found.
std::int32_t SkillsGetItemCharges(SGAMEDATA* game, Unit*, Skill* skill)
{
    Unit* item = sGrantingItem(game, skill);
    std::int32_t charges = 0;
    if (!item || !ItemModsFindSkillStat(item, SkillsGetSkillId(skill), skill->baseLevel, &charges, nullptr))
        return -1;
    return charges;
}

// Looks at the unit's used skill, not at one the caller names, so that must be set before. Units
// other than players always pass.
bool SkillsHasEnoughMana(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_PLAYER)
        return true;
    Skill* used = UnitsGetUsedSkill(unit);
    if (!used)
        return false;
    if (sItemGranted(used))
        return SkillsGetItemCharges(unit->game, unit, used) > 0;
    const SkillsRecord* row = SkillsGetSkillsRow(used);
    if (!row)
        return false;
    // A transformed player may use this skill again whatever mana is left.
    if (row->wSrvdofunc == SKILLS_TRANSFORMED_DO && (unit->flagsEx & UNITFLAGEX_TRANSFORMED))
        return true;
    // The test asks for what the payment will take, minmana included: a player whose mana
    // lies between the plain cost and minmana would otherwise cast for nothing.
    const std::int64_t cost = SkillsGetChargedCost(row, SkillsGetSkillLevel(unit, used, 1));
    return StatsGetUnitStat(unit, SKILLS_STAT_MANA, 0) >= cost;
}

// False also comes back for a skill that costs nothing, so it doesn't by itself mean that the
// payment failed. A charge is taken only when the used skill is this one and comes from an item.
bool SkillsUseMana(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    if (!unit || unit->unitType != UNIT_PLAYER)
        return true;
    Skill* used = UnitsGetUsedSkill(unit);
    if (used && SkillsGetSkillId(used) == skillId && sItemGranted(used))
        return sPayItemCharge(game, unit, used);
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!row || (row->nMana == 0 && row->nLvlmana == 0))
        return false;
    return sPayCost(unit, SkillsGetChargedCost(row, level));
}

// The amount is taken as it is, in the stat's 256ths, with no minmana applied.
bool SkillsSpendMana(Unit* unit, std::int32_t amount)
{
    if (!unit || unit->unitType != UNIT_PLAYER)
        return true;
    return sPayCost(unit, amount);
}

// Sets the same delay a completed do step would, but without the sequence test.
void SkillsStartSkillDelay(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!row)
        return;
    const std::int32_t delay = SkillsEvaluateCalc(unit, row->nDelay, skillId, level);
    if (delay > 0)
        SkillsSetDelayState(game, unit, delay);
}

// The newest delay wins, even a shorter one: 25 frames asked for at frame 1000 end at 1025, though
// the running delay would have lasted until 1100. Only players get a delay.
void SkillsSetDelayState(SGAMEDATA* game, Unit* unit, std::int32_t frames)
{
    if (!game || !unit || unit->unitType != UNIT_PLAYER || frames == 0 || !unit->stats)
        return;
    const std::uint32_t expiry = game->frameCount + static_cast<std::uint32_t>(frames);
    StatList* list = StatsGetModifierList(unit, SKILLS_STATE_DELAY);
    if (!list)
    {
        list = StatsAllocList(unit->pool, kListTimed, static_cast<std::int32_t>(expiry), unit->unitType,
                              unit->unitId);
        if (!list)
            return;
        // State and callback are set before the list joins the unit, so it is never attached
        // without them.
        StatsSetState(list, SKILLS_STATE_DELAY);
        StatsSetCallback(list, SkillsEndState);
        StatsAddListToUnit(unit, list, 1);
        StatesSetUnitState(unit, SKILLS_STATE_DELAY, 1);
    }
    StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
    // Queued on each call, since a renewed delay needs an event at its new end frame too.
    SkillsQueueStateExpiry(game, unit, expiry);
}
