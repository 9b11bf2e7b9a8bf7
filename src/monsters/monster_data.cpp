/*
 * Carries a monster's server record from attachment to teardown. MonsterAttachServerData swaps the
 * model's record for the larger one, MonsterInitMonster fills it from the class row and rolls
 * components and life, and MonsterStartSpawnMode then enters the first mode, which it refuses
 * while the row is unset. MonsterChangeClass runs the teardown and the set-up again on the same
 * unit. The rolls draw from the unit's own seed, so adding, removing or reordering one changes the
 * results of those after it.
 */
#include "monsters/monster_data.h"
#include "model/stats/stat_ids.h"
#include "monsters/monster_npc.h"
#include "monsters/monster_region.h"

#include <algorithm>
#include <set>

#include "levels/dungeon.h"
#include "monsters/ai/ai_table.h"
#include "model/paths/dynamic_path.h"
#include "model/items/inventory.h"
#include "model/items/item_props.h"
#include "model/monster_class.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/items/item_events.h"
#include "server/items/item_effects.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/town/store_stock.h"
#include "server/unit_warps.h"
#include "tables/chat_text.h"
#include "tables/general_tables.h"
#include "tables/items/item_affixes.h"
#include "tables/levels.h"
#include "tables/monsters/monster_level.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "util/mem.h"
#include "util/transport/net_log.h"

namespace
{
// Percent by player count: one player gives 0 and each further one up to eight adds 50.
constexpr std::uint32_t kPlayerBonus[9] = {0, 0, 50, 100, 150, 200, 250, 300, 350};
constexpr std::uint32_t kInitFlags = UNITFLAG_SELECTABLE | UNITFLAG_TARGETABLE2;
constexpr std::uint32_t kPetIgnoreFlag = 0x40000000; // fourth flag byte 0x40
constexpr std::uint32_t kPropertyListFlags = 64;
constexpr std::uint32_t kIsAttackableBit = 1u << 9; // monstats2 isAtt

// Classes whose out-of-range DamageRegen was already reported (one line per class).
std::set<std::uint32_t>& sRegenReported()
{
    static std::set<std::uint32_t> reported;
    return reported;
}

// The difficulty column of the class row, 0 to 2. Units of a special kind read column 0 at every
// difficulty, which also keeps them on the row's own level in MonsterInitMonster.
std::int32_t sColumn(const SGAMEDATA* game, Unit* unit)
{
    if (MonstersGetSpecialKind(unit) != 0)
        return 0;
    return std::min<std::int32_t>(game ? game->difficulty : 0, 2);
}

// Holds the rate within 0 to 4095, so -5 becomes 0 and 5000 becomes 4095. The per-frame product in
// MonsterInitMonster relies on that upper bound to fit 32 bits.
std::int32_t sRegen(const MonStatsRecord* row, std::uint32_t classId)
{
    const std::int32_t regen = row->nDamageRegen;
    if (regen >= 0 && regen <= MONSTER_REGEN_LIMIT)
        return regen;
    if (sRegenReported().insert(classId).second)
        NetLogLine("[MONSTERS] class %u has DamageRegen %d outside 0-%d; held within", classId, regen,
                   MONSTER_REGEN_LIMIT);
    return std::clamp<std::int32_t>(regen, 0, MONSTER_REGEN_LIMIT);
}

void sAddSkills(SGAMEDATA* game, Unit* unit, const MonStatsRecord* row, std::int32_t bonus)
{
    (void)game;
    if (!unit->skills)
        unit->skills = SkillsAllocList(unit->pool);
    for (int i = 0; i < MONSTATS_SKILLS; ++i)
    {
        const std::int32_t id = row->nSkill[i];
        const std::int32_t level = row->nSkillLevel[i];
        // An empty slot is skipped and does not end the list. The test is on the row's level, so a
        // level of 0 is not lifted by the bonus, while level 3 with a bonus of 2 is given at 5.
        if (id < 0 || level <= 0)
            continue;
        MonsterAddSkill(unit, id, level + bonus);
        // Read as a signed byte, 0xFF is -1 and leaves the skill's mode as it was. The skill is
        // looked up again because adding it returns nothing.
        if (static_cast<std::int8_t>(row->nSkillMode[i]) >= 0)
            if (Skill* skill = SkillsGetSkillById(unit, id))
                skill->mode = row->nSkillMode[i];
    }
}

void sApplyProperties(Unit* unit, const MonStatsRecord* row, std::int32_t d)
{
    const MonPropRecord* prop =
        row->wMonProp != MONSTERS_NO_ROW ? DataTblsGetMonPropRecord(row->wMonProp) : nullptr;
    if (!prop)
        return;
    for (int i = 0; i < MONPROP_PROPERTIES; ++i)
    {
        const MonPropEntry& e = prop->props[d][i];
        // Unlike the skill slots, the first negative property ends the list.
        if (e.dwProp < 0)
            break;
        const std::uint8_t chance = prop->nChance[d][i];
        // A chance of 0 applies the property without drawing from the seed. A chance of 30 applies
        // it for remainders 0 to 29 and skips it for 30 to 99.
        if (chance != 0 && SeedStep(&unit->seed) % 100 >= chance)
            continue;
        const ItemPropertySlot slot{e.dwProp, e.dwPar, e.dwMin, e.dwMax};
        ItemModsCallPropertyFunc(ITEMMODS_AFFIX, unit, unit, &slot, 0, kPropertyListFlags, nullptr);
    }
}
} // namespace

MonsterServerData* MonsterGetData(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_MONSTER || !unit->typeData || !MonstersServerRecordsOn())
        return nullptr;
    // The cast holds because base is the record's first member and typeData points at it.
    return static_cast<MonsterServerData*>(unit->typeData);
}

void MonsterAttachServerData(SGAMEDATA*, Unit* unit)
{
    auto* data = static_cast<MonsterServerData*>(POOL_ALLOC(unit->pool, sizeof(MonsterServerData), 0));
    *data = MonsterServerData{};
    // The old record is copied before it is freed, and typeData is moved to the new one only at
    // the end.
    if (auto* old = static_cast<MonsterData*>(unit->typeData))
    {
        data->base = *old;
        POOL_FREE(unit->pool, old);
    }
    data->lastMode = MONSTER_LAST_MODE_UNSET;
    data->superUniqueIndex = 0xFFFF;
    unit->typeData = &data->base;
}

std::int32_t MonsterAddPercent(std::int32_t x, std::int32_t percent)
{
    // The sum is taken in 64 bits before the cap: 200 with 50 percent gives 300, while 2000000000
    // with 50 percent would be 3000000000 and is held at 2147483647.
    return DmgClamp(static_cast<std::int64_t>(x) + PercentOf(x, percent));
}

int MonsterUsesDifficultyColumns(const SGAMEDATA* game)
{
    return game && (game->gameType || game->ladder) ? 1 : 0;
}

std::uint32_t MonsterGetPlayerCountBonus(std::uint32_t players)
{
    // The table covers up to eight players and the formula the rest: 8 and 9 both give 350, 10
    // gives 400.
    return players <= 8 ? kPlayerBonus[players] : players * 50 - 100;
}

void MonsterGetSpawnScaling(SGAMEDATA* game, MonsterScaling* out, DungeonRoom*, Unit* unit)
{
    *out = MonsterScaling{};
    MonsterServerData* data = MonsterGetData(unit);
    if (data && data->monStats)
    {
        // Only alignment 0 is scaled by the number of players, taken as at least 1. Other monsters
        // keep zero bonuses and a player count of 1.
        if (data->monStats->nAlign == 0)
        {
            const std::uint32_t players = std::max<std::uint32_t>(game ? game->clientCount : 1, 1);
            if (players <= 8)
                out->lifeBonus = out->expBonus = MonsterGetPlayerCountBonus(players);
            else
            {
                // Past eight players life grows faster than experience: ten players give 400
                // percent life but 360 percent experience.
                out->lifeBonus = players * 50 - 100;
                out->expBonus = players * 10 + 260;
            }
            out->playerCount = players;
        }
        else
            out->playerCount = 1;
    }
    if (!game)
        return;
    // This writes to the game itself, so a difficulty of 3 or more stays lowered to 2 for whoever
    // reads it later.
    if (game->difficulty >= 3)
        game->difficulty = 2;
    if (const DifficultyLevelsRecord* d = DataTblsGetDifficultyLevelRecord(game->difficulty))
        out->skillBonus = static_cast<std::uint32_t>(d->nMonsterSkillBonus);
    out->difficulty = game->difficulty;
}

void MonsterRollComponents(const std::uint8_t* sets, Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    if (!data)
        return;
    // The first byte is the number of sets and the sets follow back to back, so set 2 starts at 1
    // + 2 * MONSTER_COMPONENT_COUNT. One draw picks a whole set, which keeps its components
    // together.
    if (sets && sets[0])
    {
        const std::int32_t pick = SeedRandom(&unit->seed, sets[0]);
        std::copy_n(sets + 1 + pick * MONSTER_COMPONENT_COUNT, MONSTER_COMPONENT_COUNT, data->base.components);
        return;
    }
    // Without sets each component is rolled on its own, and one with no variants gets 0 without a
    // draw.
    for (int c = 0; c < MONSTER_COMPONENT_COUNT; ++c)
    {
        const std::int32_t count = MonstersGetComponentVariantCount(unit, c);
        data->base.components[c] = static_cast<std::uint8_t>(count > 0 ? SeedRandom(&unit->seed, count) : 0);
    }
}

int MonsterHasAnyComponent(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    if (!data)
        return 0;
    return std::any_of(std::begin(data->base.components), std::end(data->base.components),
                       [](std::uint8_t c) { return c != 0; })
               ? 1
               : 0;
}

// Needs the server record attached beforehand and does nothing without it or without a game. The
// unit id is stored first because the attack list made further down is tagged with it.
void MonsterInitMonster(SGAMEDATA* game, DungeonRoom* room, Unit* unit, std::uint32_t unitId)
{
    MonsterServerData* data = MonsterGetData(unit);
    if (!game || !data)
        return;
    unit->unitId = unitId;
    unit->flags |= kInitFlags;
    EventClearUnitEvents(game, unit);
    data->aiRecord = AiGeneralCreateControlRecord(game);
    data->moveRequest = MonsterAllocMoveRequest(game);
    // The visitor list of the NPC talk comes with the hirelings' and NPCs' code.
    data->visitorList = nullptr;
    const auto cls = static_cast<std::int32_t>(unit->classId);
    data->monStats = cls < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(cls) : nullptr;
    // Set before the row is checked, so a class outside the table still counts as initialised but
    // gets no stats, skills or inventory from here.
    data->initialised = 1;
    const MonStatsRecord* row = data->monStats;
    if (!row)
        return;
    if (row->wMonStatsEx != MONSTERS_NO_ROW && DataTblsGetMonStats2Record(row->wMonStatsEx))
    {
        // The level's region hands out the class's component sets (a count, then the sets).
        const RegionEntry* entry = MonsterRegionAddClass(game->monsterRegions, room, unit);
        const std::uint8_t* sets = entry ? &entry->setCount : nullptr;
        MonsterRollComponents(sets, unit);
        // These two classes overwrite part of the set just rolled with a value from 0 to 3. Class
        // 312 uses one draw for both components, so they match.
        if (unit->classId == 311)
            data->base.components[10] = static_cast<std::uint8_t>(SeedStep(&unit->seed) & 3);
        else if (unit->classId == 312)
            data->base.components[10] = data->base.components[11] =
                static_cast<std::uint8_t>(SeedStep(&unit->seed) & 3);
    }
    MonsterScaling scaling{};
    MonsterGetSpawnScaling(game, &scaling, room, unit);
    const std::int32_t d = sColumn(game, unit);

    std::int32_t level = row->nLevel[d];
    // In an expansion game above column 0 the level comes from the area the room lies in. Rows
    // flagged as boss or no-ratio keep their own level.
    if (game->expansion && d > 0 && !(row->dwFlags & (MONSTATS_FLAG_NORATIO | MONSTATS_FLAG_BOSS)))
        level = DataTblsGetLevelMonsterLevel(DungeonGetLevelIdOfRoom(room), static_cast<std::uint8_t>(d), 1);

    if (!unit->stats)
        StatsAllocUnitStatsEx(unit, 0, ItemModeStatChangeCallback, game);
    StatsSetUnitStat(unit, kStatLevel, level, 0);
    StatsSetUnitStat(unit, kStatPartyCount, static_cast<std::int32_t>(scaling.playerCount), 0);
    // The last life fraction starts at 128, which is full life in 128ths. MonsterEventRegenerate
    // measures later changes against it to decide when to send the life.
    const std::pair<std::int32_t, std::int32_t> resists[] = {
        {kStatResistPhysical, row->nResDm[d]},
        {kStatResistMagic, row->nResMa[d]},
        {kStatResistFire, row->nResFi[d]},
        {kStatResistLightning, row->nResLi[d]},
        {kStatResistCold, row->nResCo[d]},
        {kStatResistPoison, row->nResPo[d]},
        {kStatBlock, row->nToBlock[d]},
        {kStatAttackRate, 100},
        {kStatVelocityPercent, 75},
        {kStatOtherRate, 100},
        {kStatLastLifeFraction, 128},
    };
    for (const auto& [stat, value] : resists)
        StatsSetUnitStat(unit, stat, value, 0);

    std::int32_t values[MONSTER_STATS_VALUES] = {};
    // Life, defense and experience use the difficulty column only when the game's type code or
    // ladder flag is set, whereas the resistances and block above use d regardless.
    const std::int32_t statsDifficulty = MonsterUsesDifficultyColumns(game) ? d : 0;
    DataTblsComputeMonsterStats(cls, game->ladder ? 1 : 0, statsDifficulty, level,
                                MONSTER_STATS_HP | MONSTER_STATS_AC | MONSTER_STATS_EXP, values);
    const std::int32_t lo = values[MONSTER_STAT_MIN_HP], hi = values[MONSTER_STAT_MAX_HP];
    std::int32_t life = SeedRandomRange(&unit->seed, lo, hi);
    life = MonsterAddPercent(life, static_cast<std::int32_t>(scaling.lifeBonus));
    // Life is kept in 256ths: a roll of 40 with a 50 percent bonus is 60, stored as 15360. From
    // 0x800000 on the shift would run into the sign bit, so the value is held at 0x7FFFFF00.
    const std::int32_t life8 = life >= 0x800000 ? 0x7FFFFF00 : life << 8;
    StatsSetUnitStat(unit, kStatMaxLife, life8, 0);
    StatsSetUnitStat(unit, kStatLife, life8, 0);
    StatsSetUnitStat(unit, kStatDefense, values[MONSTER_STAT_AC], 0);
    StatsSetUnitStat(unit, kStatExperience,
                     MonsterAddPercent(values[MONSTER_STAT_EXP], static_cast<std::int32_t>(scaling.expBonus)), 0);

    const std::int32_t regen = sRegen(row, unit->classId);
    std::int32_t perFrame = 0;
    if (regen)
    {
        const std::int64_t product = static_cast<std::int64_t>(regen) * life8;
        // A rate of 16 on 15360 gives 245760 >> 12 = 60, or 60/256 of a life point a frame. When
        // the product exceeds 32 bits the shift comes first, at the cost of some precision. Even
        // the largest case, 524287 * 4095, then still fits.
        perFrame = product > 0x7FFFFFFF ? (life8 >> 12) * regen : static_cast<std::int32_t>(product >> 12);
    }
    StatsSetUnitStat(unit, kStatLifeRegen, perFrame, 0);

    MonstersApplyDifficultyStats(unit, game->expansion ? 1 : 0, static_cast<std::int32_t>(scaling.difficulty));
    // This list stays apart from the base stats so that the attack stats of the current mode can
    // be replaced without touching them.
    StatList* attack = StatsAllocList(unit->pool, MONSTER_ATTACK_LIST_FLAGS, 0, unit->unitType, unit->unitId);
    StatsAddListToUnit(unit, attack, 1);

    if (row->dwFlags & MONSTATS_FLAG_INVENTORY)
    {
        // Monsters with the interact flag borrow an inventory shared by class, and others own
        // theirs. MonsterFreeMonsterData tests the same flag before freeing, so the two must
        // agree.
        if (row->dwFlags & MONSTATS_FLAG_INTERACT)
            unit->inventory = NpcStoreGetSharedInventory(game, unit->classId);
        else if (!unit->inventory)
            unit->inventory = InventoryAlloc(unit->pool, unit);
    }
    sAddSkills(game, unit, row, static_cast<std::int32_t>(scaling.skillBonus));

    const MonStats2Record* looks =
        row->wMonStatsEx != MONSTERS_NO_ROW ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
    if (looks && (looks->dwFlags & kIsAttackableBit))
        unit->flags |= UNITFLAG_TARGETABLE;
    if (row->dwFlags & MONSTATS_FLAG_PETIGNORE)
        unit->flags |= kPetIgnoreFlag;
    sApplyProperties(unit, row, d);
    if (const MonsterSkillHooks& hooks = MonstersGetSkillHooks(); hooks.equipMonster)
        hooks.equipMonster(game, nullptr, unit, -1, level, level, 1);
    AiSetSpecialState(game, unit, data->aiRecord, 0);
    // The level has to be stored before the quest hook below is given it.
    data->spawnLevel = static_cast<std::uint32_t>(DungeonGetLevelIdOfRoom(room));
    // A unit placed in a death mode skips the quest hook and has that mode set through
    // SUnitSetMode instead.
    if (unit->mode != MONMODE_DEATH && unit->mode != MONMODE_DEAD)
    {
        if (const MonsterQuestHooks& quests = MonstersGetQuestHooks(); quests.attachUnitByLevel)
            quests.attachUnitByLevel(game, unit, static_cast<std::int32_t>(data->spawnLevel));
    }
    else
        SUnitSetMode(game, unit, unit->mode);
    SUnitResetAnimation(unit);
}

std::int32_t MonsterStartSpawnMode(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y)
{
    MonsterServerData* data = MonsterGetData(unit);
    if (!data || !data->monStats)
        return 0;
    // The path gets the row's velocity shifted up by 8 bits, so 6 becomes 1536. A unit without a
    // path skips this but still goes on to the mode change.
    if (DynamicPath* path = UnitsGetPath(unit))
        PathSetVelocity(path, data->monStats->nVelocity << 8);
    UnitsSetupAnimSpeed(unit);
    MonsterModeChange change{};
    if (!MonsterModePrepareChange(unit, unit->mode, &change))
        return 0;
    change.x = static_cast<std::uint32_t>(x);
    change.y = static_cast<std::uint32_t>(y);
    return MonsterModeApplyChange(game, &change, 1);
}

// Releases what the monster holds but leaves the record itself on the unit, which is what lets
// MonsterChangeClass set it up again. Released pointers are cleared so that a second call does not
// free them twice.
void MonsterFreeMonsterData(SGAMEDATA* game, Unit* unit)
{
    if (!unit)
        return;
    SUnitDmgFreePendingHits(game, unit);
    MonsterServerData* data = MonsterGetData(unit);
    const MonStatsRecord* row = data ? data->monStats : nullptr;
    // A shared inventory is only detached, since other monsters of the class may still be using
    // it.
    if (unit->inventory && !(row && (row->dwFlags & MONSTATS_FLAG_INTERACT)))
    {
        SUnitFreeInventoryItems(game, unit);
        InventoryFree(unit->inventory);
    }
    unit->inventory = nullptr;
    if (unit->chatText)
    {
        ChatFreeText(0, reinterpret_cast<ChatText*>(unit->chatText));
        unit->chatText = nullptr;
    }
    if (data)
    {
        AiGeneralFreeControlRecord(game, data->aiRecord);
        data->aiRecord = nullptr;
        MonsterFreeMoveRequest(game, data->moveRequest);
        data->moveRequest = nullptr;
        // An NPC going while players talk to it closes their talks first.
        if (!SUnitGameClosing())
            MonsterAIEndNpcInteractions(game, unit, nullptr, 1);
        // The visitor list goes after the talks are ended above, not before.
        MonsterAIFreeVisitorList(game, static_cast<NpcVisitorList*>(data->visitorList));
        data->visitorList = nullptr;
        data->initialised = 0;
    }
    EventRemoveAllUnitEvents(game, unit);
}

void MonsterFreeAllMonsters(SGAMEDATA* game)
{
    if (!game)
        return;
    for (Unit*& head : game->unitHash[UNIT_MONSTER])
        while (Unit* unit = head)
            SUnitRemoveUnit(game, unit);
}

// Both checks come before anything is freed, so a refused class leaves the monster as it was. The
// unit keeps its id and room. Values the set-up does not assign, such as lastMode and flagWord2,
// carry over to the new class.
int MonsterChangeClass(SGAMEDATA* game, Unit* unit, std::uint32_t classId, std::uint32_t animMode)
{
    MonsterServerData* data = MonsterGetData(unit);
    if (!data || static_cast<std::int32_t>(classId) >= DataTblsGetMonStatsCount())
        return 0;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(classId));
    if (!row || !(row->dwFlags & MONSTATS_FLAG_ENABLED))
        return 0;
    MonsterFreeMonsterData(game, unit);
    // The set-up makes these afresh.
    StatsFreeUnitStats(unit);
    SkillsFreeList(unit);
    // The new class must be in place before the set-up, which looks up its row by it.
    unit->classId = classId;
    MonsterInitMonster(game, UnitsGetRoom(unit), unit, unit->unitId);
    UnitsSetAnimMode(unit, animMode);
    return 1;
}

std::uint32_t MonsterGetLastMode(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data ? data->lastMode : MONSTER_LAST_MODE_UNSET;
}
void MonsterSetLastMode(Unit* unit, std::uint32_t value)
{
    if (MonsterServerData* data = MonsterGetData(unit))
        data->lastMode = value;
}
std::uint32_t MonsterGetSpawnLevel(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data ? data->spawnLevel : 0;
}
void MonsterSetSpawnLevel(Unit* unit, std::uint32_t levelId)
{
    if (MonsterServerData* data = MonsterGetData(unit))
        data->spawnLevel = levelId;
}
int MonsterTestFlagWord2(Unit* unit, std::uint16_t mask)
{
    MonsterServerData* data = MonsterGetData(unit);
    // One shared bit is enough: a word of 0x4 passes a mask of 0x6.
    return data && (data->flagWord2 & mask) ? 1 : 0;
}
void MonsterChangeFlagWord2(Unit* unit, std::uint16_t mask, int set)
{
    // A nonzero set adds the mask's bits and zero removes them, so 0x6 with mask 0x2 cleared
    // becomes 0x4. Other bits are left alone.
    if (MonsterServerData* data = MonsterGetData(unit))
        data->flagWord2 = set ? static_cast<std::uint16_t>(data->flagWord2 | mask)
                              : static_cast<std::uint16_t>(data->flagWord2 & ~mask);
}
int MonsterIsMonsterUnit(Unit* unit) { return unit && unit->unitType == UNIT_MONSTER ? 1 : 0; }

void MonsterAddSkill(Unit* unit, std::int32_t skillId, std::int32_t level)
{
    if (!unit)
        return;
    if (!unit->skills)
        unit->skills = SkillsAllocList(unit->pool);
    if (const MonsterSkillHooks& hooks = MonstersGetSkillHooks(); hooks.addSkill)
        hooks.addSkill(unit, skillId, level);
    else
        SkillsSetBaseLevel(unit, skillId, level, 0);
}
