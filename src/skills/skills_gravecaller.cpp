/*
 * Carries out skills that feed on corpses or bring monsters to the caster's side. Start functions
 * test the action target, and one also queues a hit that SkillsDoResolveHit later settles; do
 * functions repeat the target tests they need before acting. Most summons pass through sSummon,
 * then get their level and skill set-up and join their owner's target list, while a revive turns
 * the corpse's own unit back into a monster. Corpse states record that a body has been spent, and
 * random choices advance the seed of the owner, healer or corpse involved.
 */
#include "skills/skills_gravecaller.h"

#include <algorithm>

#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_targets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_hireling.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_spawn.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/items/equip.h"
#include "server/missiles/missile_create.h"
#include "server/missiles/missile_patterns.h"
#include "server/pets/pets.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "server/unit_messages.h"
#include "skills/skills_berserker.h"
#include "skills/skills_curses.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_stat_lists.h"
#include "skills/skills_states.h"
#include "skills/skills_summons.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_level.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
// An empty id in the 16-bit table fields tested here, such as wSummon and wSrvmissilea.
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint32_t kWardenClass = 3;
constexpr std::uint32_t kReviveBit = 1u << 8;
constexpr std::uint32_t kReviveFlags = 0x402000E;
constexpr std::uint32_t kSummonMarkBit = 0x80000000u;
constexpr std::uint32_t kCorpseFootprint = 0x8000;
constexpr std::uint32_t kFreeSpotMask = 0x3C01;
constexpr std::uint32_t kAiStateRevive = 7;
// Frames between a revive and the first AI event queued for the revived monster.
constexpr std::int32_t kReviveThink = 15;
constexpr std::int32_t kModifierTimedLife = 21;
constexpr std::int32_t kModifierSummon = 15;
// Passed with a queued hit when the skill's nSrcDam is zero.
constexpr std::uint8_t kShare = 128;
constexpr std::uint32_t kItemOnFloor = 3, kItemEquipped = 4;
constexpr std::uint32_t kItemFlagOnFloor = 0x10;

enum Component : int
{
    kHD = 0,
    kTR = 1,
    kLG = 2,
    kRA = 3,
    kLA = 4,
    kRH = 5,
    kSH = 7,
    kS1 = 8,
    kS2 = 9,
    kS4 = 11,
    kS5 = 12,
};

// HDv, SHv, TRv, S1v, S2v, LGv, Rav, Lav, RHv by level.
constexpr std::uint8_t kSkeletonLooks[11][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 1},
    {0, 1, 0, 0, 0, 0, 0, 1, 1}, {1, 1, 0, 0, 0, 0, 1, 1, 2}, {1, 1, 0, 0, 0, 0, 1, 1, 2},
    {1, 1, 1, 0, 0, 1, 1, 1, 3}, {2, 2, 1, 0, 0, 1, 1, 1, 3}, {2, 2, 1, 0, 0, 1, 1, 2, 4},
    {2, 3, 1, 0, 0, 1, 2, 2, 4}, {2, 3, 1, 0, 0, 1, 2, 2, 4}};

// Offsets from the target point, tried in this order. The order matters because the first one that
// yields a monster supplies the leader of the group: for a target at (100, 100) the first try is
// (99, 96).
constexpr std::int32_t kRing[12][2] = {{-1, -4}, {1, -4}, {3, -3}, {4, -1},  {4, 1},  {3, 3},
                                       {-1, 4},  {1, 4},  {-3, 3}, {-4, -1}, {-4, 1}, {-3, -3}};

// Narrows 64-bit life and damage sums to a stat's 32 bits by pinning them at the limits, so a huge
// product stays huge instead of wrapping to a negative number.
std::int32_t sClamp(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
bool sOutsideTown(Unit* unit) { return unit && !DungeonIsTownRoom(UnitsGetRoom(unit)); }
Unit* sActionTarget(SGAMEDATA* game, Unit* unit)
{
    return game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
}
// Skill id 0 is no skill here.
const SkillsRecord* sRow(std::int32_t skillId) { return skillId > 0 ? SkillsGetRow(skillId) : nullptr; }
// A pet type outside the table becomes type 0, so the summon still goes ahead.
// SkillsDoRaiseFromCorpse does not use this and refuses such a row instead.
std::int32_t sPetType(const SkillsRecord* row)
{
    return row->nPettype < DataTblsGetPetTypeCount() ? row->nPettype : 0;
}
// The empty id is ruled out first, then the range, and only then is the record looked up.
bool sValidMissile(std::uint16_t missile)
{
    return missile != kNone && missile < DataTblsGetMissilesCount() && DataTblsGetMissilesRecord(missile);
}

// A summon takes the same target list as its owner. An owner whose list number is not below
// TARGET_PLAYER_LISTS leaves the summon's list untouched.
void sJoinOwnerList(SGAMEDATA* game, Unit* unit, Unit* owner)
{
    if (owner->targetList < TARGET_PLAYER_LISTS)
        TargetsAddToList(game, unit, 0, owner->targetList);
}

// Only a player owner has a client to send to; for other owners this does nothing.
void sTellParty(SGAMEDATA* game, Unit* owner, Unit* summon)
{
    if (GameClient* client = owner->unitType == UNIT_PLAYER ? SUnitGetPlayerClient(game, owner) : nullptr)
        SCmdSendPartyMemberUpdate(client, summon);
}

// Builds the request shared by the summoning skills. The coordinates are meant for calls with
// SKILLS_SUMMON_AT_POINT, and the pet limit comes from the row's nPetmax evaluated for the owner.
// A null result means no monster was made, and callers must stop there.
Unit* sSummon(SGAMEDATA* game, Unit* owner, const SkillsRecord* row, std::uint32_t flags, std::int32_t cls,
              std::int32_t mode, std::int32_t x, std::int32_t y, std::int32_t petType, std::int32_t skillId,
              std::int32_t level)
{
    SkillsSummonRequest request{};
    request.flags = flags;
    request.owner = owner;
    request.monsterClass = cls;
    request.mode = mode;
    request.x = x;
    request.y = y;
    request.petType = petType;
    request.petLimit = sCalc(owner, row->nPetmax, skillId, level);
    return SkillsSummonMonster(game, request);
}

// The class's level-scaled MinHP and MaxHP at the level, by the game's difficulty.
bool sLifeRange(SGAMEDATA* game, Unit* monster, std::int32_t level, std::int64_t* lo, std::int64_t* hi)
{
    // The results are whole life points, not the 256ths that the life stats hold, so callers scale
    // them. On failure lo and hi are left as they were, and callers keep their own fallback.
    // Difficulty is capped at 2 before the lookup.
    std::int32_t v[MONSTER_STATS_VALUES] = {};
    const int set = game->gameType != 0 || game->ladder ? 1 : 0;
    if (!DataTblsComputeMonsterStats(static_cast<std::int32_t>(monster->classId), set,
                                     std::min<int>(game->difficulty, 2), level, MONSTER_STATS_HP, v))
        return false;
    *lo = v[MONSTER_STAT_MIN_HP];
    *hi = v[MONSTER_STAT_MAX_HP];
    return true;
}

// Runs once per player with a shared pair of unit id and answer. Once one player is found to hold
// the id the answer stays true, and later players are not asked.
void sHeldCheck(SGAMEDATA*, Unit* player, void* argument)
{
    auto* a = static_cast<std::pair<std::uint32_t, bool>*>(argument);
    if (!a->second && PlayerPetsGetPetType(player, a->first) > 0)
        a->second = true;
}

// One blast's damage and centre, shared by the units it reaches. The inner radius is kept squared
// so that distances can be compared without a root.
struct BlastArgument
{
    DamageRecord record;
    std::int32_t x, y;
    std::int64_t innerSquared;
};

// Each unit gets its own copy of the record, so dropping the physical part for a distant unit does
// not carry over to the next one. Elemental damage reaches the whole radius. With an inner radius
// of 2, a unit at offset (2, 0) gives 4 and takes both parts, while one at (2, 1) gives 5 and
// takes only the elemental part.
std::int32_t sBlastCallback(SkillsSearchContext* context, Unit* unit)
{
    const auto* a = static_cast<const BlastArgument*>(context->argument);
    DamageRecord copy = a->record;
    const std::int64_t dx = UnitsGetX(unit) - a->x, dy = UnitsGetY(unit) - a->y;
    if (dx * dx + dy * dy > a->innerSquared)
        copy.physical = 0;
    SUnitDmgApplyDamage(context->game, context->caster, unit, 1, &copy);
    SUnitDmgResolveHitOutcome(context->game, context->caster, unit, &copy);
    return 1;
}

// The update mark goes with the state change so that the corpse is treated as changed.
void sMarkCorpse(Unit* corpse, std::int32_t state)
{
    StatesSetUnitState(corpse, state, 1);
    UnitsMarkUpdated(corpse);
}
} // namespace

// ---- start entries ----

std::int32_t SkillsStartFunc15(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    Unit* target = sActionTarget(game, unit);
    return target && sOutsideTown(target) && SkillsIsMovingCorpse(target, 0) ? 1 : 0;
}

// Rolls the hit when the attack starts and queues it even on a miss, so the result flags are
// already fixed when SkillsDoResolveHit settles it. The function returns 1 either way.
std::int32_t SkillsStartFunc16(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    Unit* target = sActionTarget(game, unit);
    if (!row || !target || !sOutsideTown(target))
        return 0;
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
    if (record.resultFlags & HitResultFlags::Hit)
    {
        record.damagePercent = sCalc(unit, row->nCalc[0], skillId, level);
        // Conversion and the skill's own damage roll apply only to a row with an element. The type
        // is written only for a positive percentage, which leaves the zeroed record unconverted
        // otherwise.
        if (row->nEType != 0)
        {
            record.convertPercent = sCalc(unit, row->nCalc[3], skillId, level);
            if (record.convertPercent > 0)
                record.convertType = row->nEType;
            SkillsRollDamage(unit, &record, skillId, level);
        }
    }
    SUnitDmgQueuePendingHit(game, unit, target, &record, row->nSrcDam ? row->nSrcDam : kShare);
    return 1;
}

std::int32_t SkillsStartFunc17(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    Unit* target = sActionTarget(game, unit);
    return target && sOutsideTown(target) && SkillsIsCorpse(target) ? 1 : 0;
}

std::int32_t SkillsStartFunc18(SGAMEDATA*, Unit*, std::int32_t, std::int32_t) { return 1; }

std::int32_t SkillsStartFunc19(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    // Any target kind will do here, living or dead, as long as it stands outside town.
    Unit* target = sActionTarget(game, unit);
    return target && sOutsideTown(target) ? 1 : 0;
}

std::int32_t SkillsStartFunc20(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    // The item must pass both the mode and the flag test for lying on the floor, and its class
    // must pass the item table's bit test. SkillsDoSummonWithItem calls this again before it acts.
    Unit* item = sActionTarget(game, unit);
    if (!item || item->unitType != UNIT_ITEM || item->mode != kItemOnFloor || !ItemsGetBaseRecord(item))
        return 0;
    // Only an item lying loose: one in a player's keeping is linked to its owner.
    return ItemsRecordTestBitfield1(static_cast<std::int32_t>(item->classId)) &&
                   (ItemsGetFlags(item) & kItemFlagOnFloor) && !StatsGetOwnerUnitOfList(item, nullptr)
               ? 1
               : 0;
}

std::int32_t SkillsStartFunc21(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    // A missing target is passed on as null, which the test below answers with false.
    return SkillsIsRevivableCorpse(sActionTarget(game, unit)) ? 1 : 0;
}

// The monster's extended record must carry the revive bit, the unit must be dead and pass the
// moving-corpse test, and its AI must be able to enter the revive state. The null and type tests
// come first because the class id is used as a monster id right after them.
bool SkillsIsRevivableCorpse(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_MONSTER)
        return false;
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    const MonStats2Record* looks = mon ? DataTblsGetMonStats2Record(mon->wMonStatsEx) : nullptr;
    return looks && (looks->dwFlags & kReviveBit) && SUnitIsDead(unit) && SkillsIsMovingCorpse(unit, 0) &&
           AiCanEnterSpecialState(unit, kAiStateRevive);
}

// Searches every player's pets, not just the caster's, so one player cannot raise or revive the
// corpse of another player's pet.
bool SkillsIsHeldPetCorpse(SGAMEDATA* game, Unit* corpse)
{
    if (!game || !corpse)
        return false;
    std::pair<std::uint32_t, bool> a{corpse->unitId, false};
    SUnitForEachPlayer(game, sHeldCheck, &a);
    return a.second;
}

void SkillsTakeRaiseLifeCost(SGAMEDATA* game, Unit* caster)
{
    // Only a player of class 3 pays; for other casters the raise costs nothing.
    if (!game || !caster || caster->unitType != UNIT_PLAYER || caster->classId != kWardenClass)
        return;
    // An eighth of maximum life, in the stat's own units, so no scaling is needed: a stat of 25600
    // costs 3200. It goes through the damage functions with the caster as both source and target,
    // not as a direct change to the life stat.
    const std::int32_t d = StatsGetUnitStat(caster, kStatMaxLife, 0) / 8;
    DamageRecord record{};
    record.flags = DamageInputFlags::Forced;
    record.resultFlags = HitResultFlags::Interrupt;
    record.physical = d;
    record.total = d;
    SUnitDmgApplyDamage(game, caster, caster, 0, &record);
    SUnitDmgResolveHitOutcome(game, caster, caster, &record);
}

// ---- summon set-up ----

void SkillsSetSummonComponents(Unit* owner, Unit* summon, std::int32_t level, int extra, int random)
{
    MonsterServerData* data = summon && summon->unitType == UNIT_MONSTER ? MonsterGetData(summon) : nullptr;
    if (!data || !owner)
        return;
    // Levels above 10 reuse the last row and negative ones the first, so the index stays inside
    // the table.
    const std::uint8_t* row = kSkeletonLooks[std::clamp(level, 0, 10)];
    std::uint8_t* c = data->base.components;
    c[kHD] = row[0];
    c[kTR] = row[2];
    c[kS1] = row[3];
    c[kS2] = row[4];
    c[kLG] = row[5];
    c[kRA] = row[6];
    c[kLA] = row[7];
    // The table's second column is written only on request; otherwise that component keeps the
    // value it had.
    if (extra)
        c[kSH] = row[1];
    if (random)
    {
        // One roll gives both parts the same value from 0 to 3. This branch leaves kRH alone,
        // while the other takes it from the last column.
        c[kS4] = c[kS5] = static_cast<std::uint8_t>(SeedStep(&owner->seed) & 3);
        AiGeneralSetCommandParams(AiGeneralGetRecord(summon), 1, 0, -666);
    }
    else
        c[kRH] = row[8];
    UnitsMarkUpdated(summon);
}

void SkillsSetSkeletonLook(Unit* owner, Unit* summon, std::int32_t skillId, std::int32_t level)
{
    if (!owner || !summon)
        return;
    // The look follows the level stored in the owner's state list, not the level of the summoning
    // skill. Without that state the look level is 1.
    const StatList* list = StatsGetModifierList(owner, SKILLS_STATE_SKELETON_LOOK);
    const std::int32_t looks = list ? StatsGetListStat(list, kStatStateSkillLevel, 0) : 1;
    if (summon->classId == SKILLS_THRALL_ARCHER_CLASS)
        SkillsSetSummonComponents(owner, summon, looks, 0, 1);
    else if (summon->classId == SKILLS_THRALL_CLASS)
    {
        const SkillsRecord* row = SkillsGetRow(skillId);
        // The level test comes first, so below level 3 no roll is made and the owner's seed does
        // not move. With nParam[0] at 25, rolls 0 to 24 grant the extra part.
        const int extra =
            level >= 3 && row && static_cast<std::int32_t>(SeedStep(&owner->seed) % 100) < row->nParam[0];
        SkillsSetSummonComponents(owner, summon, looks, extra, 0);
    }
}

void SkillsGiveSummonResists(Unit* owner, Unit* summon)
{
    // The owner's stat is read only when both units exist, so a null summon gives 0 and leaves on
    // the next line before it is dereferenced.
    const std::int32_t v = owner && summon ? StatsGetUnitStat(owner, kStatSummonResist, 0) : 0;
    if (v == 0 || !summon->stats)
        return;
    // The resists go into a list of their own, filled first and attached at the end, so the
    // summon's own stat values are not overwritten.
    StatList* list = StatsAllocList(summon->pool, 0, 0, summon->unitType, summon->unitId);
    if (!list)
        return;
    // A summon already strong against an element keeps its own.
    if (StatsGetUnitStat(summon, kStatAbsorbFirePercent, 0) < 1)
        StatsSetStatInList(list, kStatResistFire, v, 0);
    if (StatsGetUnitStat(summon, kStatAbsorbLightningPercent, 0) < 1)
        StatsSetStatInList(list, kStatResistLightning, v, 0);
    if (StatsGetUnitStat(summon, kStatAbsorbColdPercent, 0) < 1)
        StatsSetStatInList(list, kStatResistCold, v, 0);
    // Poison has no absorb test and is given to every summon that gets this far.
    StatsSetStatInList(list, kStatResistPoison, v, 0);
    StatsAddListToUnit(summon, list, 1);
}

void SkillsSetUpRaisedSummon(SGAMEDATA* game, Unit* owner, Unit* summon, std::int32_t skillId, std::int32_t level)
{
    // The level is set before the skill's set-up, and the resists come last.
    // SkillsDoRaiseFromCorpse runs the same steps itself because it has to fit the look in
    // between.
    SkillsSetSummonLevel(game, owner, summon, 0, level);
    SkillsInitSummon(game, owner, summon, skillId, level, 0);
    SkillsGiveSummonResists(owner, summon);
}

// ---- raising and reviving ----

std::int32_t SkillsDoRaiseFromCorpse(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* corpse = sActionTarget(game, unit);
    // A dead hireling is its owner's to revive, with what it wears: never raised from.
    if (!row || !corpse || !SkillsIsMovingCorpse(corpse, 0) || SkillsIsHeldPetCorpse(game, corpse))
        return 0;
    SkillsTakeRaiseLifeCost(game, unit);
    std::int32_t mode = 1, x = 0, y = 0;
    const std::int32_t cls = SkillsGetSummonClass(unit, 0, skillId, level, &mode, &x, &y);
    // Unlike the other summons here, a pet type outside the table ends the raise.
    if (cls < 0 || row->nPettype >= DataTblsGetPetTypeCount())
        return 0;
    // The position and room must be read while the corpse still exists. After the removal below
    // the pointer must not be used, and the new monster stands at the saved point, which replaces
    // the one SkillsGetSummonClass gave.
    x = UnitsGetX(corpse);
    y = UnitsGetY(corpse);
    if (DungeonRoom* room = UnitsGetRoom(corpse))
        DungeonAddRoomUnitRef(room, corpse->unitType, corpse->unitId);
    SUnitRemoveUnit(game, corpse);
    Unit* summon =
        sSummon(game, unit, row, SKILLS_SUMMON_AT_POINT, cls, mode, x, y, row->nPettype, skillId, level);
    if (!summon)
        return 0;
    SkillsSetSummonLevel(game, unit, summon, 0, level);
    SkillsSetSkeletonLook(unit, summon, skillId, level);
    SkillsInitSummon(game, unit, summon, skillId, level, 0);
    SkillsGiveSummonResists(unit, summon);
    sJoinOwnerList(game, summon, unit);
    return 1;
}

std::int32_t SkillsDoReviveMonster(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* corpse = sActionTarget(game, unit);
    if (!row || !SkillsIsRevivableCorpse(corpse) || SkillsIsHeldPetCorpse(game, corpse))
        return 0;
    // Everything that can refuse the revive is checked before the life cost and before the
    // corpse's flags, groups or events are touched, since those changes are not undone.
    DungeonRoom* room = UnitsGetRoom(corpse);
    DynamicPath* path = UnitsGetPath(corpse);
    if (!room || !path)
        return 0;
    const std::int32_t cx = UnitsGetX(corpse), cy = UnitsGetY(corpse);
    const std::int32_t pattern = PathGetCollisionPattern(path);
    // The corpse's footprint is lifted before the search and put back if the search fails. The
    // search starts at the corpse's own position and writes the place it finds into spot.
    CollisnClearMaskForPattern(room, cx, cy, pattern, kCorpseFootprint);
    CollisnPoint spot{cx, cy};
    bool found = false;
    DungeonRoom* at =
        CollisnFindFreeSpotEx(room, &spot, nullptr, UnitsGetSizeX(corpse), kFreeSpotMask, 0, 1, 50, 1, &found);
    if (!at || !found)
    {
        // Nowhere to stand: the corpse stays as it was and nothing is paid.
        CollisnSetMaskForPattern(room, cx, cy, pattern, kCorpseFootprint);
        return 0;
    }
    SkillsTakeRaiseLifeCost(game, unit);
    // From here the dead unit is turned back into a working monster: flags, then AI, then the
    // neutral mode.
    corpse->flags |= kReviveFlags;
    MonsterRearmAi(game, corpse);
    MonsterModeChange change{};
    if (MonsterModePrepareChange(corpse, MONMODE_NEUTRAL, &change))
        MonsterModeApplyChange(game, &change, 0);
    // Old group ties would leave it following its former companions. A monster linked to itself
    // has its group disbanded; one linked to another monster just leaves that group.
    if (Unit* link = AiGeneralGetTargetUnit(corpse); link && link->unitType == UNIT_MONSTER)
    {
        if (link == corpse)
            AiGeneralDisbandGroup(corpse);
        else
            AiGeneralLeaveGroup(corpse);
    }
    // Events and the active skill left from its former life are cleared before it is moved to the
    // free spot.
    EventRemoveUnitEvents(game, corpse, MONSTER_EVENT_PERIODIC, 0);
    if (UnitsGetRightSkill(corpse))
        SkillsSetRightSkill(corpse, 0, 0xFFFFFFFFu);
    SUnitTeleport(game, corpse, at, spot.x, spot.y, 0, 0);

    std::int64_t lo = 0, hi = 0;
    const std::int32_t monsterLevel = StatsGetUnitStat(corpse, kStatLevel, 0);
    if (sLifeRange(game, corpse, monsterLevel, &lo, &hi))
    {
        // The count includes both ends: a range of 40 to 60 asks for one of 21 values. An inverted
        // range adds nothing and the minimum is used.
        const std::int64_t r = hi >= lo ? SeedRandom(&corpse->seed, sClamp(hi - lo + 1)) : 0;
        // In 64 bits: a large life times the caster's level passes 32 bits.
        std::int64_t life = (lo + r) * 256;
        // A caster below the monster's level gets a weaker one, with life cut in proportion and
        // the level lowered to match. A level 20 caster reviving a level 40 monster rolled at 100
        // life turns 25600 into 12800. The floor of 1 keeps rounding from leaving it with no life.
        const std::int64_t casterLevel = StatsGetUnitStat(unit, kStatLevel, 0);
        if (monsterLevel != 0 && casterLevel < monsterLevel)
        {
            life = std::max<std::int64_t>(life * casterLevel / monsterLevel, 1);
            StatsSetUnitStat(corpse, kStatLevel, static_cast<std::int32_t>(casterLevel), 0);
        }
        StatsSetUnitStat(corpse, kStatMaxLife, sClamp(life), 0);
        StatsSetUnitStat(corpse, kStatLife, sClamp(life), 0);
    }
    SkillsInitSummon(game, unit, corpse, skillId, level, 0);
    AiGeneralSetTarget(game, corpse, unit->unitId, unit->unitType, 0, 0);
    AiGeneralSetLeader(corpse, unit);
    // The pending AI event is dropped before the new one is queued, so the monster does not also
    // think on its old schedule.
    EventRemoveUnitEvents(game, corpse, MONSTER_EVENT_AI, 0);
    SUnitQueueAiEvent(game, corpse, game->frameCount + kReviveThink, 0, 0);
    SUnitSetAlignment(corpse, 2, 0);
    MonsterAIClearOrder(corpse);
    corpse->flags |= kSummonMarkBit;
    StatesSetUnitState(corpse, SKILLS_STATE_REVIVED, 1);
    // A positive second calc limits the revive's life in frames. The modifier and its event belong
    // together, and the due frame is capped so that a long duration cannot wrap around. Zero or
    // less sets no timer.
    if (const std::int32_t d = sCalc(unit, row->nCalc[1], skillId, level); d > 0)
    {
        MonsterAddModifier(game, corpse, kModifierTimedLife, 0);
        EventAddUnitEvent(
            game, corpse, MONSTER_EVENT_MODIFIER,
            static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t{game->frameCount} + d, 0x7FFFFFFF)), 0,
            0);
    }
    // Pet slots exist only for players. The limit is raised to at least 1 so that a row evaluating
    // to zero still leaves room for this monster.
    if (unit->unitType == UNIT_PLAYER)
        PlayerPetsAddSummonedPet(game, unit, corpse, sPetType(row),
                                 std::max(1, sCalc(unit, row->nPetmax, skillId, level)));
    sJoinOwnerList(game, corpse, unit);
    PathUpdateCollisionPattern(corpse);
    return 1;
}

// ---- summons ----

std::int32_t SkillsDoSummonOfSkill(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    // Set before the class is checked, so the action counts as fired even when no monster follows.
    unit->flags |= SKILLS_MISSILE_FIRED;
    if (row->wSummon == kNone || row->wSummon >= DataTblsGetMonStatsCount())
        return 0;
    // Summon modes of 16 and above fall back to mode 1.
    const std::int32_t mode = row->nSummode >= 16 ? 1 : row->nSummode;
    // Without SKILLS_SUMMON_AT_POINT the zero coordinates are not a chosen place; placement is
    // left to SkillsSummonMonster.
    Unit* summon = sSummon(game, unit, row, 0, row->wSummon, mode, 0, 0, sPetType(row), skillId, level);
    if (!summon)
        return 0;
    SkillsSetUpRaisedSummon(game, unit, summon, skillId, level);
    sTellParty(game, unit, summon);
    sJoinOwnerList(game, summon, unit);
    return 1;
}

std::int32_t SkillsDoSummonWithItem(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    // The item may have been picked up since the skill started, so the start test is run again.
    if (!row || !SkillsStartFunc20(game, unit, skillId, level))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    Unit* item = sActionTarget(game, unit);
    std::int32_t mode = 1, x = 0, y = 0;
    const std::int32_t cls = SkillsGetSummonClass(unit, 0, skillId, level, &mode, &x, &y);
    if (cls < 0)
        return 0;
    // The monster is made before the item is touched, so a failed summon leaves the item lying
    // where it was. Only the class and mode from SkillsGetSummonClass are used; the place is the
    // item's.
    Unit* at = item ? item : unit;
    Unit* summon = sSummon(game, unit, row, SKILLS_SUMMON_AT_POINT, cls, mode, UnitsGetX(at), UnitsGetY(at),
                           sPetType(row), skillId, level);
    if (!summon)
        return 0;
    std::int32_t location = 0, second = 0;
    ItemsGetTypeBodyLocs(item, &location, &second);
    // An item no body wears stays on the floor rather than leave the room for nowhere.
    if (location > 0)
    {
        // The order matters: the room is noted while the item still belongs to it, then the item
        // gives up its collision and its room, and only then changes to the equipped mode and goes
        // onto the summon.
        if (DungeonRoom* room = UnitsGetRoom(item))
            DungeonAddRoomUnitRef(room, item->unitType, item->unitId);
        UnitsClearCollision(item);
        UnitsRemoveFromRoom(item);
        UnitsSetAnimMode(item, kItemEquipped);
        ItemModeEquipItem(game, summon, item->unitId, location, 1, nullptr);
    }
    SkillsSetUpRaisedSummon(game, unit, summon, skillId, level);
    sTellParty(game, unit, summon);
    sJoinOwnerList(game, summon, unit);
    return 1;
}

std::int32_t SkillsDoFunc60(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    std::int32_t tx = 0, ty = 0;
    if (!row || !game || !unit || !SkillsSrvGetTargetPosition(game, unit, &tx, &ty))
        return 0;
    // The room is looked up from the target point, so the town test applies to where the summon
    // will stand and not to where the caster stands.
    DungeonRoom* room = MonsterRoomAt(UnitsGetRoom(unit), tx, ty);
    if (!room || DungeonIsTownRoom(room))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    std::int32_t mode = 1, x = 0, y = 0;
    const std::int32_t cls = SkillsGetSummonClass(unit, 0, skillId, level, &mode, &x, &y);
    if (cls < 0)
        return 0;
    Unit* summon = sSummon(game, unit, row, SKILLS_SUMMON_AT_POINT | SKILLS_SUMMON_UNMARKED, cls, mode, tx, ty,
                           sPetType(row), skillId, level);
    if (!summon)
        return 0;
    AiGeneralSetTarget(game, summon, unit->unitId, unit->unitType, 0, 1);
    MonsterAddModifier(game, summon, kModifierSummon, 0);
    SkillsInitSummon(game, unit, summon, skillId, level, 0);
    TargetsAddToHeadList(game, summon, 0, SKILLS_TARGET_LIST_SIDE1);
    // The second calc is shared between two missiles, each taking half rounded down: 9 gives 4 and
    // 4. Below 4, or without a valid missile, the summon stands alone and the skill still
    // succeeds.
    const std::int32_t n = sCalc(unit, row->nCalc[1], skillId, level);
    if (n < 4 || !sValidMissile(row->wSrvmissilea))
        return 1;
    const std::int32_t sx = UnitsGetX(summon), sy = UnitsGetY(summon);
    // The two missiles leave the summon at right angles to the line towards the caster, in
    // opposite directions. With the caster at (10, 10) and the summon at (14, 10), dx is -4 and dy
    // is 0, giving aims (14, 6) and (14, 14). If both share a point, dx becomes 1 so that the aims
    // differ from the start.
    std::int32_t dx = UnitsGetX(unit) - sx, dy = UnitsGetY(unit) - sy;
    if (dx == 0 && dy == 0)
        dx = 1;
    const std::int32_t aims[2][2] = {{sx - dy, sy + dx}, {sx + dy, sy - dx}};
    for (const auto& aim : aims)
    {
        MissileCreateParams p{};
        p.flags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
        p.owner = unit;
        p.source = summon;
        p.classId = row->wSrvmissilea;
        p.sourceX = sx;
        p.sourceY = sy;
        p.targetX = aim[0];
        p.targetY = aim[1];
        p.skill = skillId;
        p.level = level;
        if (Unit* missile = MissilesCreateMissile(game, &p))
        {
            // The missile carries the summon's id and its half of the count, although its owner is
            // the caster.
            MissileSetValue40(missile, summon->unitId);
            MissileSetValue44(missile, static_cast<std::uint32_t>(n / 2));
        }
    }
    return 1;
}

std::int32_t SkillsDoSummonRing(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    std::int32_t tx = 0, ty = 0;
    if (!game || !unit || !SkillsSrvGetTargetPosition(game, unit, &tx, &ty))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    const SkillsRecord* row = sRow(skillId);
    if (!row)
        return 1;
    Unit* leader = nullptr;
    for (const auto& offset : kRing)
    {
        const std::int32_t px = tx + offset[0], py = ty + offset[1];
        std::int32_t mode = 1, x = 0, y = 0;
        // The class is asked for at every place in the ring. Places with no class, no room or a
        // town room are skipped, so fewer than twelve may appear, and the skill returns 1 even
        // when none do.
        const std::int32_t cls = SkillsGetSummonClass(unit, 0, skillId, level, &mode, &x, &y);
        DungeonRoom* room = cls >= 0 ? MonsterRoomAt(UnitsGetRoom(unit), px, py) : nullptr;
        if (!room || DungeonIsTownRoom(room))
            continue;
        Unit* summon = sSummon(game, unit, row, SKILLS_SUMMON_AT_POINT | SKILLS_SUMMON_UNMARKED, cls, mode, px, py,
                               sPetType(row), skillId, level);
        if (!summon)
            continue;
        SkillsInitSummon(game, unit, summon, skillId, level, 0);
        MonsterAddModifier(game, summon, kModifierSummon, 0);
        TargetsAddToHeadList(game, summon, 0, SKILLS_TARGET_LIST_SIDE1);
        // The first monster made targets the caster and leads; later ones target that leader and
        // join it as minions. If early places fail, the lead passes to the first that works.
        if (!leader)
        {
            AiGeneralSetTarget(game, summon, unit->unitId, unit->unitType, 0, 1);
            leader = summon;
        }
        else
        {
            AiGeneralSetTarget(game, summon, leader->unitId, leader->unitType, 0, 0);
            AiGeneralAddMinion(game, leader, summon);
        }
        UnitsSetOwner(summon, unit);
        // Each monster is turned at once to face the target point in the middle of the ring.
        if (DynamicPath* path = UnitsGetPath(summon))
            PathSetDirectionNow(path, PathGetDirectionTo(UnitsGetX(summon), UnitsGetY(summon), tx, ty));
    }
    return 1;
}

// ---- corpses ----

std::int32_t SkillsDoCorpseMissileRing(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!row || !game || !unit)
        return 0;
    // Checked before the corpse is looked at, so a row without a missile does not spend a body.
    if (!sValidMissile(row->wSrvmissilea))
        return 1;
    Unit* corpse = sActionTarget(game, unit);
    if (!corpse || !SkillsIsCorpse(corpse))
        return 0;
    // This state makes SkillsHealFromCorpse refuse the body afterwards.
    sMarkCorpse(corpse, SKILLS_STATE_CORPSE_USED);
    MissModeCreateRing16(game, unit, corpse, row->wSrvmissilea, skillId, level, 0, 2, 0);
    return 1;
}

std::int32_t SkillsDoResolveHit(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    if (!game || !unit)
        return 0;
    // Settles the hit that SkillsStartFunc16 queued. The fired flag is set even if the target has
    // vanished in the meantime.
    unit->flags |= SKILLS_MISSILE_FIRED;
    Unit* target = SUnitGetActionTarget(game, unit);
    if (!target)
        return 0;
    SUnitDmgResolvePendingHit(game, unit, target);
    return 1;
}

std::int32_t SkillsDoCorpseBlast(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    Unit* corpse = sActionTarget(game, unit);
    const SkillsRecord* row = sRow(skillId);
    // Checked before the corpse is marked, so that no skill spends it for nothing.
    if (!corpse || !SkillsIsCorpse(corpse) || !row)
        return 0;
    sMarkCorpse(corpse, SKILLS_STATE_CORPSE_GONE);
    std::int64_t lo = 0, hi = 0;
    const std::int32_t corpseLevel = StatsGetUnitStat(corpse, kStatLevel, 0);
    // The stored base life is only a fallback. Normally the middle of the class's range is used:
    // (lo + hi) * 128 is the average times 256, so 40 and 60 give 12800, which is 50 life.
    std::int64_t life = StatsGetUnitBaseStat(corpse, kStatMaxLife, 0);
    if (sLifeRange(game, corpse, corpseLevel, &lo, &hi))
        life = (lo + hi) * 128;
    const std::int32_t range = sCalc(unit, row->nAurarangecalc, skillId, level);
    // Only an odd range leaves an outer band: range 5 gives radius 3 and inner 2, while range 6
    // gives 3 for both.
    const std::int32_t radius = (range + 1) / 2, inner = range / 2;
    // In 64 bits: a large life times the percentages passes 32 bits.
    const std::int64_t low = life * sCalc(unit, row->nCalc[0], skillId, level) / 100;
    const std::int64_t high = life * sCalc(unit, row->nCalc[1], skillId, level) / 100;
    // The first two calcs are percentages of the corpse's life. With 12800 life and 60 and 100
    // percent, the roll starts at 7680 and spans 5120. If the second is not higher, no roll is
    // made and the lower figure stands. A corpse above the caster's level then scales the damage
    // down in proportion.
    std::int64_t d = low + (high - low > 0 ? SeedRandom(&corpse->seed, sClamp(high - low)) : 0);
    const std::int64_t casterLevel = StatsGetUnitStat(unit, kStatLevel, 0);
    if (corpseLevel != 0 && casterLevel < corpseLevel)
        d = d * casterLevel / corpseLevel;
    BlastArgument a{};
    // The third calc moves part of the damage to the row's element: 1000 damage at 40 percent
    // becomes 400 elemental and 600 physical. The elemental part must be taken first, because d is
    // then reduced to the rest. A row without an element keeps it all physical.
    const std::int64_t p = std::clamp(sCalc(unit, row->nCalc[2], skillId, level), 0, 100);
    if (p >= 1 && row->nEType != 0)
    {
        SkillsAddElementalDamage(unit, &a.record, row->nEType, sClamp(d * p / 100),
                                 SkillsGetElemLength(unit, skillId, level), nullptr, nullptr);
        d = d * (100 - p) / 100;
    }
    a.record.physical = sClamp(d);
    a.x = UnitsGetX(corpse);
    a.y = UnitsGetY(corpse);
    a.innerSquared = std::int64_t{inner} * inner;
    SkillsForEachUnitInRadius(game, unit, a.x, a.y, radius, static_cast<std::uint32_t>(row->nAurafilter),
                              sBlastCallback, &a, 0);
    return 1;
}

std::int32_t SkillsCorpseBlast(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return SkillsDoCorpseBlast(game, unit, skillId, level);
}

std::int32_t SkillsHealFromCorpse(SGAMEDATA* game, Unit* healer, Unit* corpse, std::int32_t skillId,
                                  std::int32_t level, int sure)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !healer || !row || !SkillsIsCorpse(corpse))
        return 0;
    // A corpse serves one skill.
    for (std::int32_t used : {SKILLS_STATE_CORPSE_EATEN, SKILLS_STATE_CORPSE_GONE, SKILLS_STATE_CORPSE_USED})
        if (StatesHasState(corpse, used))
            return 0;
    // A caller passing sure skips the roll, and the healer's seed stays put. Otherwise the first
    // calc is the chance: at 30, rolls 0 to 29 succeed. A failed roll leaves the corpse unmarked.
    if (!sure && static_cast<std::int32_t>((SeedStep(&healer->seed) & 0xFFFF) % 100) >=
                     sCalc(healer, row->nCalc[0], skillId, level))
        return 0;
    const std::int64_t life = StatsGetUnitStat(healer, kStatLife, 0),
                       maxLife = StatsGetUnitStat(healer, kStatMaxLife, 0);
    const std::int64_t mana = StatsGetUnitStat(healer, kStatMana, 0),
                       maxMana = StatsGetUnitStat(healer, kStatMaxMana, 0);
    // The calcs give whole points and the stats hold 256ths, so 5 points add 1280. Sums are made
    // in 64 bits and capped at the healer's maximum before being stored.
    const std::int64_t addLife = std::int64_t{sCalc(healer, row->nCalc[1], skillId, level)} * 256;
    const std::int64_t addMana = std::int64_t{sCalc(healer, row->nCalc[2], skillId, level)} * 256;
    StatsSetUnitStat(healer, kStatLife, sClamp(std::min(maxLife, life + addLife)), 0);
    StatsSetUnitStat(healer, kStatMana, sClamp(std::min(maxMana, mana + addMana)), 0);
    StatesSetUnitState(corpse, SKILLS_STATE_CORPSE_EATEN, 1);
    // Clears two of the flag bits that SkillsDoReviveMonster turns on.
    corpse->flags &= ~(0x2u | 0x4u);
    UnitsMarkUpdated(corpse);
    return 1;
}
