/*
 * Binds a monster to a player as a hireling, derives its stats from a table row and its level, and
 * queues those stats for clients. Creation clears out the former hireling, adds the pet node and
 * sets the player as AI target; the later steps depend on both, since the row is found through the
 * node and the owner through the target. Levelling runs the same path again: find the row, apply
 * it, send the stats. The order functions at the end are separate and keep a kind and a target id
 * in a monster's server data.
 */
#include "monsters/monster_hireling.h"

#include "monsters/ai/ai_invariant.h"
#include "monsters/monster_internal.h"

#include <algorithm>

#include "levels/dungeon.h"
#include "model/hireling_offers.h"
#include "model/monster_class.h"
#include "model/players/player_data.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_mods.h"
#include "server/game_tasks.h"
#include "server/pet_trade_messages.h"
#include "server/players/pets_equip.h"
#include "server/server_units.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/monster_data.h"
#include "monsters/monster_hooks.h"
#include "server/game_table.h"
#include "server/pets/pets.h"
#include "server/unit_messages.h"
#include "tables/general_tables.h"
#include "tables/hirelings.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint16_t kHiredText = 3452;
// Stat ids. Apply writes damage to the bonus pair (23, 24), not to 21 and 22, which is why the
// sender adds the two pairs.
constexpr std::int32_t kStr = 0, kDex = 2, kLife = 6, kMaxLife = 7, kLevel = 12, kExp = 13, kMinDmg = 21,
                       kMaxDmg = 22, kMinDmgBonus = 23, kMaxDmgBonus = 24, kAttack = 19, kNextExp = 30,
                       kDefence = 31, kRegen = 74;
constexpr std::int32_t kResists[] = {39, 41, 43, 45};
constexpr std::int32_t kSkillLevelCap = 32;
constexpr std::uint8_t kSkillModeLimit = 15;
constexpr std::uint32_t kHiredFlags = 0x00020000 | 0x04000000;
constexpr std::uint32_t kAllySide = 2;
constexpr std::int32_t kLevelFromRow = 0xFFFF;
constexpr std::int32_t kHirelingModifier = 19;
constexpr int kClearedComponents[] = {0, 1, 5, 6, 7}; // head, torso, both hands, shield

// Works in 64 bits so that the per-level products are not cut before the floor is applied. Only
// the low side is bounded here; life is clamped from above before it arrives.
void sSet(Unit* u, std::int32_t stat, std::int64_t value, std::int64_t floor)
{
    StatsSetUnitStat(u, stat, static_cast<std::int32_t>(std::max(value, floor)), 0);
}

// The hireling's table id is kept in the player's pet node, not in the unit, so this gives null
// until PlayerPetsAddHireling has run.
const HirelingRecord* sRowOf(SGAMEDATA* game, Unit* player, Unit* hireling, std::int32_t level)
{
    const PetNode* node = PlayerPetsFindNode(player, PET_TYPE_HIRELING, hireling->unitId);
    if (!node)
        return nullptr;
    return DataTblsGetHirelingRecord(game->expansion ? 1 : 0,
                                     static_cast<std::int32_t>(node->data[PETDATA_HIRELING_ID]), level);
}
} // namespace

// Returns 0 for a missing argument, an owner that is not a player, or a pet node that could not be
// added. The former hireling is taken apart before the new one is bound.
int MonsterAICreateHireling(SGAMEDATA* game, Unit* player, Unit* hireling, std::int32_t levelFlag,
                            const HirelingOffer* offer, const std::uint32_t* petData, int noTargetList)
{
    if (!game || !player || player->unitType != UNIT_PLAYER || !hireling || !offer || !petData)
        return 0;
    hireling->flags |= UNITFLAG_HIRED | kHiredFlags;
    SUnitSetAlignment(hireling, kAllySide, 0);
    // The unit leaves its present target list before it joins the player's, and the move is
    // skipped when both already match.
    if (!noTargetList && player->targetList < TARGET_PLAYER_LISTS && hireling->targetList != player->targetList)
    {
        TargetsRemoveUnit(game, hireling);
        TargetsAddToList(game, hireling, 0, player->targetList);
    }
    // A dead former hireling goes as well (the list holds one): its items come back just the same.
    if (Unit* old = PlayerPetsFindPet(game, player, PET_TYPE_HIRELING, 1); old && old != hireling)
    {
        PlayerData* data = UnitsGetTypeData(player);
        SCmdSendNpcMerchantValue(data ? data->client : nullptr, 0xFFFF, 0);
        // The player's items it wears are the player's: they never go with the unit.
        HirelingReturnItems(game, player, old);
        // Drops the old hireling's tie to its owner before the unit itself goes.
        AiGeneralSetTarget(game, old, AI_NO_ID, 0, 0, 0);
        // The id is copied first because it is still needed for the pet list and the room
        // reference while the unit is being taken down.
        const std::uint32_t oldId = old->unitId;
        PlayerPetsRemovePet(game, player, oldId, 0);
        if (DungeonRoom* room = UnitsGetRoom(old))
            DungeonAddRoomUnitRef(room, UNIT_MONSTER, oldId);
        SUnitRemoveUnit(game, old);
    }
    if (!PlayerPetsAddHireling(game, player, hireling, PET_TYPE_HIRELING, petData))
        return 0;
    hireling->flags |= UNITFLAG_PET;
    // This target is the owner link that MonsterAIHirelingExpFactor later reads back to find the
    // player.
    AiGeneralSetTarget(game, hireling, player->unitId, UNIT_PLAYER, 0, 0);
    // Below 0xFFFF the hireling keeps the level and stats it came with, and nothing is sent.
    if (levelFlag >= kLevelFromRow)
    {
        const HirelingRecord* row = DataTblsGetHirelingRecord(
            game->expansion ? 1 : 0, static_cast<std::int32_t>(petData[PETDATA_HIRELING_ID]), offer->level);
        if (!row)
            return 1;
        // Must come before the init: applying the row raises experience that lies below the
        // level's minimum and leaves a higher value alone, so the offer's amount survives if it is
        // large enough.
        StatsSetUnitStat(hireling, kExp, offer->experience, 0);
        MonsterAIInitHireling(game, player, hireling, offer->level);
        MonsterAISendHirelingStats(game, player);
    }
    MonsterAddModifier(game, hireling, kHirelingModifier, 0);
    if (MonsterServerData* data = MonsterGetData(hireling))
        for (int c : kClearedComponents)
            data->base.components[c] = 0;
    // The hire code places it straight in neutral, with no think queued: it would stand for good.
    if (AiIsFrozenMonster(game, hireling))
        MonsterQueueAi(game, hireling, 1);
    return 1;
}

// Gives -1 when the hireling has no player as its AI target, no pet node or no row.
std::int32_t MonsterAIHirelingExpFactor(SGAMEDATA* game, Unit* hireling)
{
    Unit* owner = hireling ? AiGeneralGetTargetUnit(hireling) : nullptr;
    if (!game || !owner || owner->unitType != UNIT_PLAYER)
        return -1;
    const HirelingRecord* row = sRowOf(game, owner, hireling, StatsGetUnitStat(hireling, kLevel, 0));
    return row ? row->dwExpPerLvl : -1;
}

// Uses the level already on the hireling, so the caller must have raised the stat first; this call
// only brings the other stats into line and sends them.
void MonsterAIHirelingLevelUp(SGAMEDATA* game, Unit* owner, Unit* hireling)
{
    if (!game || !owner || owner->unitType != UNIT_PLAYER || !hireling)
        return;
    MonsterAIInitHireling(game, owner, hireling, StatsGetUnitStat(hireling, kLevel, 0));
    MonsterAISendHirelingStats(game, owner);
}

// Each stat is the row's base plus growth for the levels above the row's own. With row level 3,
// hireling level 7, strength 35 and growth 10, d is 4 and strength is 10 * 4 / 8 + 35 = 40. Values
// are set outright, not added, so applying the same row and level twice gives the same stats.
void MonsterAIApplyHirelingRow(SGAMEDATA*, Unit* hireling, const HirelingRecord* row, std::int32_t level)
{
    if (!hireling || !row)
        return;
    const std::int64_t d = std::int64_t{level} - row->dwLevel;
    const std::int64_t maxLevel = DataTblsGetMaxLevel(0);
    // A negative factor is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const auto exp = static_cast<std::uint32_t>(std::max(row->dwExpPerLvl, 0));
    StatsSetUnitStat(hireling, kLevel, level, 0);
    // A next-level value of 0 marks the end of levelling. With a maximum of 99, level 97 still
    // gets the value for 98, while level 98 gets 0.
    StatsSetUnitStat(hireling, kNextExp,
                     level >= maxLevel - 1 ? 0
                                           : static_cast<std::int32_t>(MonstersCubicLevelValue(
                                                 static_cast<std::uint32_t>(level + 1), exp)),
                     0);
    const auto floorExp =
        static_cast<std::int32_t>(MonstersCubicLevelValue(static_cast<std::uint32_t>(std::max(level, 0)), exp));
    // Experience is raised to the minimum of its level but never lowered, so progress within a
    // level is kept.
    if (StatsGetUnitStat(hireling, kExp, 0) < floorExp)
        StatsSetUnitStat(hireling, kExp, floorExp, 0);
    sSet(hireling, kStr, row->dwStrPerLvl * d / 8 + row->dwStr, 10);
    sSet(hireling, kDex, row->dwDexPerLvl * d / 8 + row->dwDex, 10);
    // Life is held in 256ths. A row with 100 life and 8 per level at d = 4 gives 132 * 256 =
    // 33792. The lower bound 10240 is 40 points, and the upper one keeps the value within 32
    // signed bits.
    const std::int64_t life = std::clamp<std::int64_t>((row->dwHp + row->dwHpPerLvl * d) * 256, 10240, 0x7FFFFFFF);
    sSet(hireling, kMaxLife, life, 10240);
    // Current life is set to the new maximum, so applying a row also heals the hireling fully.
    sSet(hireling, kLife, life, 10240);
    sSet(hireling, kDefence, row->dwDefPerLvl * d + row->dwDefense, 0);
    // Both ends grow by the same amount, so the gap between them stays as in the row unless a
    // floor steps in.
    sSet(hireling, kMinDmgBonus, row->dwDmgPerLvl * d / 8 + row->dwDmgMin, 0);
    sSet(hireling, kMaxDmgBonus, row->dwDmgPerLvl * d / 8 + row->dwDmgMax, 1);
    sSet(hireling, kAttack, row->dwArPerLvl * d + row->dwAr, 0);
    for (std::int32_t stat : kResists)
        sSet(hireling, stat, row->dwResistPerLvl * d / 4 + row->dwResist, 0);
    // Read back from the maximum life set above, so it must follow that line: 33792 / 2000 gives
    // 16.
    sSet(hireling, kRegen, StatsGetUnitBaseStat(hireling, kMaxLife, 0) / 2000, 0);
    for (int i = 0; i < HIRELING_SKILLS; ++i)
    {
        const std::int32_t skill = row->dwSkill[i];
        // An invalid id or mode ends the list, so entries after an empty slot are not read. A
        // skill whose required level is too high is merely passed over, since a later one may
        // already fit.
        if (skill < 1 || skill >= DataTblsGetSkillsCount() || row->nMode[i] > kSkillModeLimit)
            break;
        const SkillsRecord* record = DataTblsGetSkillsRecord(skill);
        if (!record || record->nReqlevel > level)
            continue;
        // Skill growth counts in 32nds of a level: growth 10 at d = 7 gives 70 >> 5 = 2, and a
        // base of 3 makes 5. The result is held to 0 to 32, and 0 adds no skill.
        const std::int64_t skillLevel =
            std::clamp<std::int64_t>(((row->nLvlPerLvl[i] * d) >> 5) + row->nLevel[i], 0, kSkillLevelCap);
        if (skillLevel > 0)
            MonsterAddSkill(hireling, skill, static_cast<std::int32_t>(skillLevel));
    }
}

int MonsterAIInitHireling(SGAMEDATA* game, Unit* player, Unit* hireling, std::int32_t level)
{
    if (!game || !player || player->unitType != UNIT_PLAYER)
        return 0;
    if (!hireling)
        hireling = PlayerPetsFindPet(game, player, PET_TYPE_HIRELING, 0);
    if (!hireling)
        return 0;
    if (level == 0)
        level = StatsGetUnitStat(hireling, kLevel, 0) + 1;
    AiTaticsShowOverheadText(game, hireling, player, kHiredText, 1);
    // The level is stored before the row is looked up, so it stays on the hireling even when no
    // row is found and the call gives 0.
    StatsSetUnitStat(hireling, kLevel, level, 0);
    const HirelingRecord* row = sRowOf(game, player, hireling, level);
    if (!row)
        return 0;
    MonsterAIApplyHirelingRow(game, hireling, row, level);
    return 1;
}

// Maximum life, defence, damage and resistances are sent as base values, the others as current
// ones. Without a hireling nothing is queued.
void MonsterAISendHirelingStats(SGAMEDATA* game, Unit* player)
{
    Unit* h = game && player ? PlayerPetsFindPet(game, player, PET_TYPE_HIRELING, 0) : nullptr;
    if (!h)
        return;
    const auto cur = [&](std::int32_t s) { return static_cast<std::uint32_t>(StatsGetUnitStat(h, s, 0)); };
    const auto base = [&](std::int32_t s) { return static_cast<std::uint32_t>(StatsGetUnitBaseStat(h, s, 0)); };
    SUnitMsgQueueUnitStat(h, kLevel, cur(kLevel));
    SUnitMsgQueueUnitStat(h, kStr, cur(kStr));
    SUnitMsgQueueUnitStat(h, kDex, cur(kDex));
    SUnitMsgQueueUnitStat(h, kMaxLife, base(kMaxLife));
    SUnitMsgQueueUnitStat(h, kLife, cur(kLife));
    SUnitMsgQueueUnitStat(h, kDefence, base(kDefence));
    SUnitMsgQueueUnitStat(h, kExp, cur(kExp));
    SUnitMsgQueueUnitStat(h, kNextExp, cur(kNextExp));
    // Each end of the damage range goes out as one number under the plain stat id, the sum of the
    // plain stat and its bonus.
    SUnitMsgQueueUnitStat(h, kMinDmg, base(kMinDmg) + base(kMinDmgBonus));
    SUnitMsgQueueUnitStat(h, kMaxDmg, base(kMaxDmg) + base(kMaxDmgBonus));
    for (std::int32_t stat : kResists)
        SUnitMsgQueueUnitStat(h, stat, base(stat));
}

// Takes an order only for a class with the switch-AI flag and a kind from 0 to
// MONSTER_ORDER_KINDS. A new order replaces the old one; the target id is stored unchecked, so
// readers must cope with a unit that is gone.
int MonsterAISetOrder(Unit* unit, std::uint32_t kind, std::uint32_t targetId)
{
    MonsterServerData* data = MonsterGetData(unit);
    if (!data || !data->monStats || !(data->monStats->dwFlags & MONSTATS_FLAG_SWITCHAI) ||
        kind > MONSTER_ORDER_KINDS)
        return 0;
    data->orderKind = kind;
    data->orderTarget = targetId;
    return 1;
}

// A unit without monster data reads as 0, the same as a cleared order.
std::uint32_t MonsterAIGetOrderKind(Unit* unit)
{
    const MonsterServerData* data = MonsterGetData(unit);
    return data ? data->orderKind : 0;
}

std::uint32_t MonsterAIGetOrderTarget(Unit* unit)
{
    const MonsterServerData* data = MonsterGetData(unit);
    return data ? data->orderTarget : 0;
}

void MonsterAIClearOrder(Unit* unit)
{
    if (MonsterServerData* data = MonsterGetData(unit))
        data->orderKind = 0, data->orderTarget = 0;
}
