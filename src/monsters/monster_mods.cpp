/*
 * Gives monsters their numbered modifiers: the setup changes stats, skills and type flags once,
 * and later game events call each modifier's own effect. MonsterAddModifier stores an id in the
 * first free slot of the monster's data and runs MonsterRunModifierSetup for it. The
 * MonsterModsOn... functions at the end turn a mode change, a timed event, a hit or a new missile
 * into a slot number, and MonsterModsRunEvent walks the stored ids and hands each to sRunSlot.
 * Delayed effects work in two passes: one slot queues a modifier event some frames ahead, and the
 * event slot then does the work. The id list, the type flags and the unit's seed are shared by
 * these passes.
 */
#include "monsters/monster_mods.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/monster_data.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_region.h"
#include "tables/monsters/monster_looks.h"
#include "tables/general_tables.h"
#include "tables/monsters/monster_level.h"
#include "tables/monsters/monsters.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/missiles/missile_create.h"
#include "server/missiles/missile_patterns.h"
#include "tables/missiles.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_events.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_spawn.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_util.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/items/inventory.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/skills/skill_list.h"
#include "proto/message_fields.h"
#include "server/clients.h"
#include "server/item_messages.h"
#include "server/items/belt.h"
#include "server/items/floor_items.h"
#include "server/items/item_effects.h"
#include "server/pets/pets.h"
#include "server/unit_messages.h"
#include "tables/levels.h"
#include "tables/seed.h"

namespace
{
// Sums and products are built in 64 bits and narrowed here, so a large value stops at the 32-bit
// limit instead of wrapping to a negative stat.
std::int32_t sCap(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// These numbers go to the stat calls as stat ids. kBaseIdHalvedDamage further down is different:
// it is compared with a monster row's base id.
constexpr std::int32_t kModLevel = 12, kModExperience = 13, kModDefensePercent = 16, kModDamagePercent = 25;
constexpr std::int32_t kModDefense = 31, kModDamageResist = 36, kModMagicResist = 37, kModFireResist = 39;
constexpr std::int32_t kModLightResist = 41, kModColdResist = 43, kModPoisonResist = 45;
constexpr std::int32_t kModToHitPercent = 119;
constexpr std::int32_t kBaseIdHalvedDamage = 118;
// Bits of typeFlags. No modifier sets the leader or champion bit, so both must be in place
// beforehand: the champion bit when modifier 2 is set up, the leader bit when events run. The
// burst, cold and berserk bits are written by modifiers 17, 36 and 38.
constexpr std::uint32_t kTypeLeader = 0x8, kTypeChampion = 0x4;
constexpr std::uint32_t kTypeBurst = 0x100, kTypeCold = 0x40, kTypeBerserk = 0x20;

// Capped at 2 because the result indexes table columns and is added to constant row numbers; a
// higher value would run into the next group of rows. Without a game it counts as 0.
std::int32_t sDifficulty(SGAMEDATA* game) { return game ? std::min<std::int32_t>(game->difficulty, 2) : 0; }
// Multiplies before dividing, in 64 bits, and drops the fraction: 75 percent of 30 gives 2250 /
// 100 = 22.
std::int32_t sPercent(std::int64_t percent, std::int64_t of) { return sCap(of * percent / 100); }
std::int32_t sChampionBonus(SGAMEDATA* game)
{
    const DifficultyLevelsRecord* r = DataTblsGetDifficultyLevelRecord(game ? game->difficulty : 0);
    return r ? r->nChampionDamageBonus : 0;
}
// Adds to the base value of the stat and writes the capped sum back, so a second call for the same
// stat adds on top of the first.
void sAdd(Unit* m, std::int32_t stat, std::int64_t amount)
{
    StatsSetUnitStat(m, stat, sCap(std::int64_t{StatsGetUnitBaseStat(m, stat, 0)} + amount), 0);
}
// The base damage of the monster's level for the difficulty: monlvl DM (ladder L-DM).
std::int32_t sBaseDamageAt(SGAMEDATA* game, std::int32_t unitLevel)
{
    const std::int32_t count = DataTblsGetMonLvlCount();
    // With fewer than two rows the clamp below would get an upper bound under its lower bound of
    // 1, which std::clamp does not allow. Row 0 is never used: with 100 rows, level 0 reads row 1
    // and level 150 reads row 99.
    if (count < 2)
        return 0;
    const std::int32_t level = std::clamp(unitLevel, 1, count - 1);
    const MonLvlRecord* r = DataTblsGetMonLvlRecord(level);
    const int set = game && game->ladder ? 1 : 0;
    return r ? r->nPercent[MONLVL_DM][set][sDifficulty(game)] : 0;
}
std::int32_t sBaseDamage(SGAMEDATA* game, Unit* m)
{
    return sBaseDamageAt(game, StatsGetUnitStat(m, kModLevel, 0));
}
bool sHalvedClass(Unit* m)
{
    const MonStatsRecord* row = MonsterRowOf(m);
    return row && row->nBaseId == kBaseIdHalvedDamage;
}
std::int32_t sVelocity(Unit* m)
{
    const MonStatsRecord* row = MonsterRowOf(m);
    return row ? row->nVelocity : 0;
}
// Damage percent and to-hit percent as percentages of the difficulty's champion bonus.
void sDamageBonus(SGAMEDATA* game, Unit* m, std::int32_t damage, std::int32_t toHit)
{
    const std::int32_t cdb = sChampionBonus(game);
    // Both arguments are shares of the champion bonus, not final percentages. With a bonus of 20,
    // a damage argument of 75 adds 15, or 7 for the halved class; the to-hit share is not halved.
    std::int32_t d = sPercent(damage, cdb);
    if (sHalvedClass(m))
        d /= 2;
    sAdd(m, kModDamagePercent, d);
    sAdd(m, kModToHitPercent, sPercent(toHit, cdb));
}
enum class Speed
{
    Plus20,
    None,
    Velocity
};
void sVelocityBonus(Unit* m)
{
    // Slow monsters gain more. A velocity of 10 gives 204 - 128 = 76 percent, 8 gives 128 and is
    // cut to 100, and 16 gives 0 and is raised to 10. The test for 1 or more also keeps the
    // division away from zero.
    if (const std::int32_t v = sVelocity(m); v >= 1)
        sAdd(m, kStatVelocityPercent, std::clamp(2048 / v - 128, 10, 100));
}
void sChampionSetup(SGAMEDATA* game, Unit* m, Speed speed)
{
    // The level drops before anything else, so a caller that reads the base damage afterwards, as
    // modifier 36 does, gets the row of the lowered level.
    sAdd(m, kModLevel, -1);
    const std::int32_t xp = StatsGetUnitBaseStat(m, kModExperience, 0);
    // Takes away two fifths, dividing first so the doubling cannot overflow: 103 loses 2 * 20 and
    // leaves 63. Together with the fivefold gain of modifier 4, a base of 100 ends at 300.
    StatsSetUnitStat(m, kModExperience, xp - 2 * (xp / 5), 0);
    sDamageBonus(game, m, MonsterModConstant(11), MonsterModConstant(10));
    if (speed == Speed::Plus20 && sVelocity(m) >= 1)
        sAdd(m, kStatVelocityPercent, 20);
    else if (speed == Speed::Velocity)
        sVelocityBonus(m);
}
bool sImmune(Unit* m, std::int32_t stat) { return StatsGetUnitStat(m, stat, 0) >= 100; }
// Counts how many of the six resistances stand at 100 or more. The setups compare this with 2
// before they raise a resistance.
int sImmunities(Unit* m)
{
    int n = 0;
    for (std::int32_t s :
         {kModLightResist, kModFireResist, kModColdResist, kModPoisonResist, kModDamageResist, kModMagicResist})
        n += sImmune(m, s);
    return n;
}
// The resistance rule: never past two immunities. Each raise below `below` (0: always).
void sRaiseResists(Unit* m, std::initializer_list<std::int32_t> stats, std::int32_t by, std::int32_t below)
{
    for (std::int32_t s : stats)
    {
        // Counted again before each stat, since the previous raise may have made a new immunity.
        // The order of the list therefore matters: with modifier 8, cold 70 and fire 60 become 110
        // and 100, and lightning is then left alone.
        if (sImmunities(m) >= 2)
            return;
        if (below == 0 || StatsGetUnitStat(m, s, 0) < below)
            sAdd(m, s, by);
    }
}
// Modifiers 9, 17, 18, 23, 25: an element's damage as percentages of the base damage.
void sElementSetup(SGAMEDATA* game, Unit* m, int leader, std::int32_t minStat, std::int32_t maxStat,
                   std::int32_t scale)
{
    // The base damage depends on the monster's level at this moment, so a level change made by an
    // earlier modifier counts and a later one does not.
    const std::int32_t d = sDifficulty(game), base = sBaseDamage(game, m);
    // Leaders and followers have separate groups of three constants, one per difficulty. At
    // difficulty 1 a leader reads rows 29 and 32 for the low and high percent, a follower rows 17
    // and 20.
    const std::int32_t lo = MonsterModConstant(leader ? 28 + d : 16 + d);
    const std::int32_t hi = MonsterModConstant(leader ? 31 + d : 19 + d);
    // The scale is applied in 64 bits after the percentage, and sAdd does the capping. Modifier 25
    // passes 256, the other elements 1.
    sAdd(m, minStat, std::int64_t{sPercent(lo, base)} * scale);
    sAdd(m, maxStat, std::int64_t{sPercent(hi, base)} * scale);
}
constexpr std::int32_t kSkillFreeSpot = 184;

// Modifier 30: one aura from a level table, picked by a seed of the monster's name so that
// the same unique always carries the same aura.
void sAuraSkillSetup(Unit* m, MonsterServerData* data, std::int32_t level)
{
    struct Row
    {
        std::int32_t minLevel, add, mul, div, skill;
    };
    // The minimum levels must stay in ascending order, because the code below counts the rows that
    // are open and then treats the first that many as the choices.
    static constexpr Row kRows[] = {{0, 0, 1, 6, 98},  {0, 0, 1, 6, 102}, {0, 0, 1, 5, 108},  {0, 0, 1, 7, 114},
                                    {0, 0, 1, 8, 123}, {0, 0, 1, 8, 122}, {20, 0, 1, 8, 118}, {999, 0, 0, 1, 103}};
    constexpr std::uint32_t kClassFixed = 704, kSuperUniqueFixedRow = 37;
    std::int32_t skill = 0, skillLevel = 0;
    if (m->classId == kClassFixed)
        skill = 123, skillLevel = 20;
    else
    {
        std::int32_t n = 0;
        // Below level 20 six rows are open, from 20 to 998 seven, and from 999 eight. The
        // remainder is taken by this count, so the aura follows from the name and from which of
        // these level ranges the monster is in.
        for (const Row& r : kRows)
            n += r.minLevel <= level;
        n = std::max(n, 1);
        Seed seed{};
        // A local seed is used, so the pick leaves the unit's own seed untouched. The name id must
        // be final by now: modifier 1 draws a new one for a leader and has to run before this.
        SeedSet(&seed, data->nameId, 666);
        std::uint32_t pick = SeedStep(&seed) % static_cast<std::uint32_t>(n);
        if ((data->typeFlags & MONTYPE_SUPERUNIQUE) && data->superUniqueIndex == kSuperUniqueFixedRow)
            pick = 5;
        const Row& r = kRows[pick];
        skill = r.skill;
        // Level 30 on the first row gives 30 / 6 = 5. Level 3 gives 0, which is raised to 1, as is
        // the last row, whose factor is 0.
        skillLevel = sCap(std::clamp<std::int64_t>((std::int64_t{level} + r.add) * r.mul / r.div, 1, 99));
    }
    MonsterAddSkill(m, skill, skillLevel);
    // The skill was added just above, so it exists when it is selected. An installed hook replaces
    // the plain right-skill selection rather than adding to it.
    if (const MonsterSkillHooks& hooks = MonstersGetSkillHooks(); hooks.selectSkill)
        hooks.selectSkill(m, skill);
    else
        SkillsSetRightSkill(m, skill, 0xFFFFFFFF);
}
} // namespace

// A row outside the table yields 0, so a bonus computed from it comes out as nothing instead of
// failing.
std::int32_t MonsterModConstant(std::int32_t row)
{
    const MonUModRecord* r = row >= 0 && row < DataTblsGetMonUModCount() ? DataTblsGetMonUModRecord(row) : nullptr;
    return r ? r->nConstants : 0;
}

// The ids are packed from the front and the first 0 ends them. A full list and a monster without
// data give the same answer, one past the last slot, which callers must test before they write.
int MonsterFirstFreeModSlot(Unit* monster)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!data)
        return MONSTER_MODIFIER_IDS;
    int f = 0;
    while (f < MONSTER_MODIFIER_IDS && data->modifierIds[f])
        ++f;
    return f;
}

// Runs once per modifier, when it is added. The leader argument comes from the caller and not from
// the type flags, and many cases do nothing for a follower. Ids that act purely on events fall
// through to the default.
void MonsterRunModifierSetup(SGAMEDATA* game, Unit* monster, std::int32_t modifierId, int leader)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!data || !monster->stats)
        return;
    const std::int32_t d = sDifficulty(game);
    // Read before the switch, so the cases that use it see the level as it was when this setup
    // began.
    const std::int32_t level = StatsGetUnitStat(monster, kModLevel, 0);
    // Followers get the element's damage but not the resistance. A leader gets the raise while it
    // has fewer than two immunities, so a raise of 75 on a resistance of 30 makes it immune at 105
    // and may itself be the second one.
    auto element = [&](std::int32_t lo, std::int32_t hi, std::int32_t scale, std::int32_t resist, std::int32_t by)
    {
        sElementSetup(game, monster, leader, lo, hi, scale);
        if (leader && sImmunities(monster) < 2)
            sAdd(monster, resist, by);
    };
    switch (modifierId)
    {
    case 1:
        if (leader)
            data->nameId = static_cast<std::uint16_t>(SeedStep(&monster->seed) & 0xFFFF);
        break;
    case 2:
        if (leader)
        {
            // Constant rows 1 to 3 serve followers, 4 to 6 champions and 7 to 9 other leaders,
            // each by difficulty. A leader also has its life regeneration set to 0.
            MonsterAddLifePercent(monster, MonsterModConstant(((data->typeFlags & kTypeChampion) ? 4 : 7) + d));
            StatsSetUnitStat(monster, kStatLifeRegen, 0, 0);
        }
        else
            MonsterAddLifePercent(monster, MonsterModConstant(1 + d));
        break;
    case 4:
        sAdd(monster, kModLevel, 3);
        StatsSetUnitStat(monster, kModExperience,
                         sCap(std::int64_t{5} * StatsGetUnitBaseStat(monster, kModExperience, 0)), 0);
        break;
    case 5:
        sDamageBonus(game, monster, MonsterModConstant(leader ? 15 : 14), MonsterModConstant(leader ? 13 : 12));
        break;
    case 6:
        sVelocityBonus(monster);
        break;
    case 8:
        if (leader)
            sRaiseResists(monster, {kModColdResist, kModFireResist, kModLightResist}, 40, 100);
        break;
    case 9:
        element(48, 49, 1, kModFireResist, 75);
        break;
    case 16:
        if (leader)
            sChampionSetup(game, monster, Speed::Plus20);
        break;
    case 17:
        element(50, 51, 1, kModLightResist, 75);
        break;
    case 18:
        // The duration uses the level: at level 40 it is 40 * 5 + 100 = 300 here, and 40 * 10 +
        // 300 = 700 for the poison of modifier 23. Followers get it too.
        sAdd(monster, kStatColdLength, std::int64_t{level} * 5 + 100);
        element(54, 55, 1, kModColdResist, 75);
        break;
    case 23:
        sAdd(monster, kStatPoisonLength, std::int64_t{level} * 10 + 300);
        element(57, 58, 1, kModPoisonResist, 75);
        break;
    case 25:
        element(62, 63, 256, kModMagicResist, 20);
        break;
    case 27:
        // With the limit at 75, a resistance of 74 ends at 94, so this modifier's raise alone
        // makes no immunity. Modifier 8 raises anything below 100 by 40 and can make one.
        if (leader)
            sRaiseResists(monster, {kModColdResist, kModFireResist, kModLightResist}, 20, 75);
        break;
    case 28:
        if (leader && sImmunities(monster) < 2)
        {
            // Adding the base defense to itself doubles it. Both raises depend on the immunity
            // test above, so a leader with two immunities gets neither.
            sAdd(monster, kModDefense, StatsGetUnitBaseStat(monster, kModDefense, 0));
            sAdd(monster, kModDamageResist, 50);
        }
        break;
    case 36:
        if (leader)
        {
            data->typeFlags |= kTypeCold;
            // Sets the value to 80 whatever it was before, unlike the raises made through sAdd.
            // The defense percent of modifier 37 is replaced in the same way.
            StatsSetUnitStat(monster, kModDamageResist, 80, 0);
            sChampionSetup(game, monster, Speed::None);
            const std::int32_t base = sBaseDamage(game, monster);
            sAdd(monster, kStatColdMin, sPercent(MonsterModConstant(22 + d), base));
            sAdd(monster, kStatColdMax, sPercent(MonsterModConstant(25 + d), base));
            sAdd(monster, kStatColdLength, 150);
        }
        break;
    case 37:
        if (leader)
        {
            StatsSetUnitStat(monster, kModDefensePercent, -70, 0);
            sChampionSetup(game, monster, Speed::Velocity);
        }
        break;
    case 38:
        if (leader)
        {
            data->typeFlags |= kTypeBerserk;
            MonsterAddLifePercent(monster, 100);
            sChampionSetup(game, monster, Speed::Plus20);
        }
        break;
    case 39:
        if (leader)
        {
            // Leaves a quarter of the life, 200 becoming 50, in exchange for three times the
            // champion bonus in damage and to-hit: a bonus of 20 adds 60 to each.
            MonsterAddLifePercent(monster, -75);
            sDamageBonus(game, monster, 300, 300);
        }
        break;
    case 41:
        // Starts a chain: the first event comes after 75 frames, and the event slot of modifier 41
        // queues the next one while the monster lives.
        if (game)
            EventAddUnitEvent(game, monster, MONSTER_EVENT_MODIFIER, game->frameCount + 75, 0, 0);
        break;
    case 26:
        if (leader)
        {
            MonsterAddSkill(monster, kSkillFreeSpot, 1);
            // The skill has to be added first, or this lookup would find nothing to set the mode
            // on.
            if (Skill* skill = SkillsGetSkillById(monster, kSkillFreeSpot))
                SkillsSetSkillMode(skill, MONMODE_ATTACK1);
            AiSetFreeSpotSkillFlag(monster, 1);
        }
        break;
    case 30:
        if (leader)
            sAuraSkillSetup(monster, data, level);
        break;
    default:
        break;
    }
}

void MonsterAddModifier(SGAMEDATA* game, Unit* monster, std::int32_t modifierId, int counted)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!data)
        return;
    // The counted argument has two uses: it enters the monster in the unique count and is passed
    // on as the leader argument of the setup.
    if (counted)
        MonsterCountUnique(game, monster);
    const int f = MonsterFirstFreeModSlot(monster);
    if (f >= MONSTER_MODIFIER_IDS)
        return;
    // The id is kept in one byte. Duplicates are not filtered: the same id given twice takes two
    // slots, runs its setup twice and is called twice for each event.
    data->modifierIds[f] = static_cast<std::uint8_t>(modifierId);
    MonsterRunModifierSetup(game, monster, modifierId, counted);
}

int MonsterModAllowed(Unit* monster, const MonUModRecord* row, int expansion)
{
    // Rows with a version above 99 need the expansion, and a disabled row is refused whatever the
    // monster.
    if (!row || !row->nEnabled || (!expansion && row->wVersion > 99))
        return 0;
    const MonStatsRecord* stats = MonsterRowOf(monster);
    if (!stats)
        return 0;
    for (std::uint16_t exclude : row->wExclude)
    {
        // Read as a signed number, so both 0 and 0xFFFF, which becomes -1, end the list. Entries
        // after such a value are not looked at.
        const auto type = static_cast<std::int16_t>(exclude);
        if (type < 1)
            break;
        if (stats->nMonType >= 0 && stats->nMonType < DataTblsGetMonTypeCount() &&
            DataTblsMonTypeMatrixTest(stats->nMonType, type))
            return 0;
    }
    const MonStats2Record* looks = MonsterLooksOf(monster);
    const std::uint32_t modes = looks ? looks->dwModeFlags : 0;
    // The row's pick kind asks something of the monster: 1 needs a first attack mode, 3 a walk
    // mode, 2 a class flagged neither as melee nor against multishot. Without a looks record the
    // mode bits are 0, so kinds 1 and 3 are refused.
    switch (row->nFPick)
    {
    case 1:
        return (modes & (1u << MONMODE_ATTACK1)) ? 1 : 0;
    case 3:
        return (modes & (1u << MONMODE_WALK)) ? 1 : 0;
    case 2:
        return (stats->dwFlags & (MONSTATS_FLAG_ISMELEE | MONSTATS_FLAG_NOMULTISHOT)) ? 0 : 1;
    default:
        return 1;
    }
}

std::uint8_t* MonsterGetModifierIds(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data ? data->modifierIds : nullptr;
}

int MonsterHasModifiers(Unit* unit)
{
    const std::uint8_t* ids = MonsterGetModifierIds(unit);
    return ids && ids[0] ? 1 : 0;
}

int MonsterHasTypeFlag(Unit* unit, std::uint32_t mask)
{
    // One matching bit is enough when the mask has several.
    MonsterServerData* data = MonsterGetData(unit);
    return data && (data->typeFlags & mask) ? 1 : 0;
}

void MonsterSetTypeFlag(Unit* unit, std::uint32_t mask, int on)
{
    if (MonsterServerData* data = MonsterGetData(unit))
        data->typeFlags = on ? (data->typeFlags | mask) : (data->typeFlags & ~mask);
}

std::uint16_t MonsterGetNameStringId(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data ? data->nameId : MONSTER_NAME_NONE;
}

std::int32_t MonsterGetNamedIndex(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    // Goes by the stored index alone, with 0xFFFF standing for none. MonsterGetSuperUniqueIndex
    // goes by the type flag instead, so the two can answer differently for the same monster.
    return data && data->superUniqueIndex != 0xFFFF ? data->superUniqueIndex : -1;
}

std::int32_t MonsterGetSuperUniqueIndex(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data && (data->typeFlags & MONTYPE_SUPERUNIQUE) ? data->superUniqueIndex : -1;
}

void MonsterAddLifePercent(Unit* monster, std::int32_t percent)
{
    if (!monster)
        return;
    // The percent applies to the present maximum, so calls build on each other: 100 life with +100
    // becomes 200, and -75 after that leaves 50. Current life is set to the new maximum, which
    // also heals a wounded monster.
    const std::int64_t max = StatsGetUnitStat(monster, kStatMaxLife, 0);
    const std::int32_t value = sCap(max + max * percent / 100);
    StatsSetUnitStat(monster, kStatMaxLife, value, 0);
    StatsSetUnitStat(monster, kStatLife, value, 0);
}

namespace
{
constexpr std::int32_t kBurstMissile17 = 195, kBurstMissile20 = 225, kBurstMissile23 = 321;
constexpr std::int32_t kDeathMissile10 = 155;

bool sDeadMode(Unit* m) { return m->mode == MONMODE_DEATH; }
// The event carries no modifier id. When it reaches MonsterModsOnModEvent, the event slot runs for
// each id the monster holds, whichever of them queued it.
void sQueueModEvent(SGAMEDATA* game, Unit* m, std::uint32_t frames)
{
    if (game)
        EventAddUnitEvent(game, m, MONSTER_EVENT_MODIFIER, game->frameCount + frames, 0, 0);
}

// Eight missiles of a class, two toward each of the four points beside the monster.
void sBurst(SGAMEDATA* game, Unit* m, std::int32_t missile, std::int32_t level)
{
    if (!game || !UnitsGetRoom(m))
        return;
    const std::int32_t x = UnitsGetX(m), y = UnitsGetY(m);
    const std::int32_t at[4][2] = {{x, y - 1}, {x + 1, y}, {x, y + 1}, {x - 1, y}};
    for (const auto& p : at)
        for (int i = 0; i < 2; ++i)
        {
            MissileCreateParams c{};
            c.flags = 33;
            c.owner = m;
            c.source = m;
            c.classId = missile;
            c.sourceX = x; // flag 0x1 starts the missile at the source point: the monster's own
            c.sourceY = y;
            c.targetX = p[0];
            c.targetY = p[1];
            c.level = std::max(level, 1);
            c.callback = MonstersGetSkillHooks().randomPath;
            // The two missiles toward the same point differ in this value alone, 0 and 1, which is
            // passed along with the path callback.
            c.callbackValue = static_cast<std::uint32_t>(i);
            MissilesCreateMissile(game, &c);
        }
}

// One missile of the class standing at the monster's spot.
Unit* sMissileAtMonster(SGAMEDATA* game, Unit* m, std::int32_t missile, std::int32_t level)
{
    // A monster outside any room gets no missile. The null result matters to the blasts, which use
    // the missile as the source of their damage and skip the damage without it.
    if (!game || !UnitsGetRoom(m))
        return nullptr;
    MissileCreateParams c{};
    c.flags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
    c.owner = m;
    c.source = m;
    c.classId = missile;
    c.sourceX = c.targetX = UnitsGetX(m);
    c.sourceY = c.targetY = UnitsGetY(m);
    c.level = std::max(level, 1);
    return MissilesCreateMissile(game, &c);
}

std::int32_t sSide(Unit* m) { return StatsGetUnitStat(m, SUNIT_ALIGNMENT_STAT, 0); }
std::int32_t sLevelOf(Unit* m) { return StatsGetUnitStat(m, kModLevel, 0); }

// Modifier 24: the first belt item of the struck player's belt moves to the floor beside it.
// The item itself moves (no copy is made), and only while the player's cursor is empty.
void sDropBeltItem(SGAMEDATA* game, Unit* m)
{
    constexpr std::uint32_t kNothingChance = 30;
    // Rolls 0 to 29 do nothing, so the effect goes on in 70 of 100 cases. The seed is stepped even
    // when no player turns out to be the target.
    if (!game || SeedStep(&m->seed) % 100 < kNothingChance)
        return;
    Unit* player = SUnitGetActionTarget(game, m);
    if (!player || player->unitType != UNIT_PLAYER || !player->inventory ||
        InventoryGetCursorItem(player->inventory))
        return;
    for (std::int32_t slot = 0; slot < INVENTORY_BELT_SLOTS; ++slot)
    {
        Unit* item = InventoryGetBeltItem(player->inventory, slot);
        if (!item || item->mode != ITEM_MODE_BELT)
            continue;
        DungeonRoom* room = UnitsGetRoom(player);
        const CollisnPoint at{UnitsGetX(player), UnitsGetY(player)};
        CollisnPoint spot{};
        // The floor spot is found before the item is touched, so when there is no room for it the
        // item simply stays in the belt.
        DungeonRoom* spotRoom = room ? ItemsFindFloorPosition(room, &at, &spot, 1, 0) : nullptr;
        if (!spotRoom)
            return;
        // The order counts: the client is told while the item is still in the belt, its effects
        // end while it still belongs to the player, and it is unlinked before it is placed on the
        // floor. The column is closed up last, once the slot is empty.
        if (GameClient* client = SUnitGetPlayerClient(game, player))
            SCmdSendItemActionWorld(client, player, item, ITEM_ACTION_BELT_MOVE, ITEM_EXTRA_LEAVING);
        ItemModeRemoveItemEffects(game, item, player, 0, 1);
        InventoryUnlinkItem(item);
        ItemsPlaceItemOnFloor(game, player, item, spotRoom, spot.x, spot.y);
        ItemModeCompactBeltColumn(game, player, slot);
        return;
    }
}

// Modifier 34: a dead monster rises again, at most twice, once its corpse spot is free.
constexpr std::int32_t kSkillRevive = 293;
constexpr std::uint32_t kReviveClearFlags = 0x4020000;
constexpr std::int32_t kRevivePattern = 1;
constexpr std::uint32_t kReviveMask = 0x3C01;
constexpr int kMaxRevivals = 2;

std::uint32_t sReviveDelay(SGAMEDATA* game, Unit* m)
{
    // A parameter of 5 waits 51 frames. Zero or a negative value waits 1, so the event always
    // falls in a later frame.
    return static_cast<std::uint32_t>(std::max(0, AiParamOf(game, m, 1)) * 10 + 1);
}
void sReviveOnDeath(SGAMEDATA* game, Unit* m)
{
    if (sSide(m) != 0)
        return;
    // Drops the modifier events still waiting before it rolls, so an older event does not run
    // beside the new revive check. This has to come before the queueing below, or it would remove
    // that event as well.
    EventRemoveUnitEvents(game, m, MONSTER_EVENT_MODIFIER, 0);
    if (AiRoll(m) < AiParamOf(game, m, 8))
        sQueueModEvent(game, m, sReviveDelay(game, m));
}
void sReviveEvent(SGAMEDATA* game, Unit* m, MonsterServerData* data)
{
    // Checked at the time of the event, not of the death, because the corpse may have changed in
    // between. Leaders do not rise.
    if (!SUnitIsDead(m) || StatesHasUdeadState(m) || (data->typeFlags & kTypeLeader) || sSide(m) == 2)
        return;
    DungeonRoom* room = UnitsGetRoom(m);
    if (!room)
        return;
    // A blocked spot is tried again after the same delay and does not use up a revival.
    if (CollisnTestPattern(room, UnitsGetX(m), UnitsGetY(m), kRevivePattern, kReviveMask))
    {
        sQueueModEvent(game, m, sReviveDelay(game, m));
        return;
    }
    // The count is kept in AI parameter 1 of the monster, so other code for such a monster must
    // leave that parameter alone. It goes up only after the skill has really started, and a third
    // revival is refused.
    const std::int32_t revivals = AiGeneralGetParam(m, 1);
    if (revivals >= kMaxRevivals || !SkillsGetSkillById(m, kSkillRevive) || sSide(m) != 0)
        return;
    // The flag bits are cleared and the AI is queued again only when the skill was accepted; a
    // refusal leaves the corpse as it was, with no new attempt queued.
    if (!AiTaticsUseSkill(game, m, MONMODE_SKILL1, kSkillRevive, m, 0, 0))
        return;
    m->flags &= ~kReviveClearFlags;
    AiGeneralSetParam(m, 1, revivals + 1);
    MonsterQueueAi(game, m, 51);
}

// Modifier 14: the attack stats follow the level's monster level, whatever the class's own.
void sLevelAttackStats(SGAMEDATA* game, Unit* m)
{
    StatList* list = StatsGetModifierListByFlags(m, MONSTER_ATTACK_LIST_FLAGS);
    if (!game || !list)
        return;
    DungeonRoom* room = UnitsGetRoom(m);
    const std::int32_t levelId = room ? DungeonGetLevelIdOfRoom(room) : 0;
    // Without a level id the monster level is taken as 2, and a table value below 1 counts as 1.
    std::int32_t level = levelId > 0
                             ? DataTblsGetLevelMonsterLevel(levelId, static_cast<std::uint8_t>(game->difficulty),
                                                            game->expansion != 0)
                             : 2;
    level = std::max(level, 1);
    auto set = [list](std::int32_t stat, std::int32_t v) { StatsSetStatInList(list, stat, v, 0); };
    // Level 30 gives a rating of 80, and from level 40 on it stays at 90. It goes to the unit
    // itself, while the damage values below go into the attack list. Without that list the
    // function has already returned.
    StatsSetUnitStat(m, kStatAttackRating, std::min(level + 50, 90), 0);
    // Classes 327 and 328 keep physical damage: level 10 gives 6 to 10, and the inner minimum
    // stops level 1 at 1 to 1. The other listed classes have stats 21 and 22 cleared and an
    // element's range set instead: level 20 gives 10 to 30 for class 326.
    switch (m->classId)
    {
    case 326:
        set(21, 0), set(22, 0), set(48, level / 2), set(49, level * 3 / 2);
        break;
    case 327:
    case 328:
        set(21, std::min(level / 2 + 1, level)), set(22, level);
        break;
    case 329:
        set(21, 0), set(22, 0), set(57, level), set(58, level * 2), set(59, level * 2);
        break;
    case 330:
    case 369:
        set(21, 0), set(22, 0), set(50, level / 2), set(51, level * 3 / 2);
        break;
    default:
        break;
    }
}

// Modifier 19: the damage range grows by the second damage pair, less one.
void sWidenDamage(Unit* m)
{
    constexpr std::uint32_t kExcludedClass = 271;
    if (m->classId == kExcludedClass || StatsGetUnitStat(m, kStatMaxDamage, 0) < 1)
        return;
    StatList* list = StatsGetModifierListByFlags(m, MONSTER_ATTACK_LIST_FLAGS);
    if (!list)
        return;
    // A range of 5 to 10 with a second pair of 3 to 6 becomes 7 to 15. The sums are read before
    // either is written back. As this runs at each mode start, the list must hold fresh values by
    // then, or the range would grow with each change.
    const std::int64_t lo =
        std::int64_t{StatsGetUnitStat(m, kStatMinDamage, 0)} + StatsGetUnitStat(m, kStatMinDamage2H, 0) - 1;
    const std::int64_t hi =
        std::int64_t{StatsGetUnitStat(m, kStatMaxDamage, 0)} + StatsGetUnitStat(m, kStatMaxDamage2H, 0) - 1;
    StatsSetStatInList(list, kStatMinDamage, sCap(std::max<std::int64_t>(lo, 0)), 0);
    StatsSetStatInList(list, kStatMaxDamage, sCap(std::max<std::int64_t>(hi, 0)), 0);
}
// Modifier 19 on a missile of class 271's: its damage widened by the owner's second range, in 256ths.
void sWidenMissileDamage(Unit* owner, Unit* missile)
{
    constexpr std::uint32_t kWideningClass = 271;
    if (owner->classId != kWideningClass || StatsGetUnitStat(missile, kStatMaxDamage, 0) < 1)
        return;
    // The missile's damage is in 256ths and the owner's in whole points, hence the factor. A
    // missile minimum of 1280, which is 5 points, with an owner value of 3 gives 1280 + 768 - 256
    // = 1792, or 7 points.
    const std::int64_t lo = std::int64_t{StatsGetUnitStat(missile, kStatMinDamage, 0)} +
                            256 * std::int64_t{StatsGetUnitStat(owner, kStatMinDamage2H, 0)} - 256;
    const std::int64_t hi = std::int64_t{StatsGetUnitStat(missile, kStatMaxDamage, 0)} +
                            256 * std::int64_t{StatsGetUnitStat(owner, kStatMaxDamage2H, 0)} - 256;
    StatsSetUnitStat(missile, kStatMinDamage, sCap(std::max<std::int64_t>(lo, 0)), 0);
    StatsSetUnitStat(missile, kStatMaxDamage, sCap(std::max<std::int64_t>(hi, 0)), 0);
}

// Modifier 27: one element, picked from the unit's own seed: a monster's per mode change (into
// its attack-stat list), a leader's missile's as it is made (its own stats, from its level).
constexpr std::int32_t kElementStats[5][3] = {{48, 49, 0}, {50, 51, 0}, {52, 53, 0}, {54, 55, 56}, {57, 58, 59}};
void sRandomElement(SGAMEDATA* game, Unit* m)
{
    StatList* list = StatsGetModifierListByFlags(m, MONSTER_ATTACK_LIST_FLAGS);
    if (!list)
        return;
    const std::int32_t d = sDifficulty(game), base = sBaseDamage(game, m);
    // Each row holds the low, high and length stats of an element, with 0 where there is no
    // length. The constants are the leader's rows, which fits because sRunSlot calls this for
    // leaders alone.
    const auto& e = kElementStats[SeedStep(&m->seed) % 5];
    StatsSetStatInList(list, e[0], sPercent(MonsterModConstant(28 + d), base), 0);
    StatsSetStatInList(list, e[1], sPercent(MonsterModConstant(31 + d), base), 0);
    // The 40 is added to what the list already holds, while the damage above is replaced. Unless
    // the list is refreshed between mode changes, the length keeps growing.
    if (e[2])
        StatsSetStatInList(list, e[2], StatsGetListBaseStat(list, e[2], 0) + 40, 0);
}
void sRandomMissileElement(SGAMEDATA* game, Unit* missile)
{
    const MissilesRecord* row = DataTblsGetMissilesRecord(static_cast<std::int32_t>(MissileGetClassId(missile)));
    // Tested before the seed is stepped, so an exempt missile keeps its seed as it was.
    if (!row || (row->wFlags & MISSILES_FLAG_NO_UNIQUE_MOD))
        return;
    const std::int32_t d = sDifficulty(game), base = sBaseDamageAt(game, MissileGetLevel(missile));
    const auto& e = kElementStats[SeedStep(&missile->seed) % 5];
    StatsSetUnitStat(missile, e[0], sPercent(MonsterModConstant(28 + d), base), 0);
    StatsSetUnitStat(missile, e[1], sPercent(MonsterModConstant(31 + d), base), 0);
    if (e[2])
        StatsSetUnitStat(missile, e[2], sCap(std::int64_t{StatsGetUnitStat(missile, e[2], 0)} + 40), 0);
}

// Modifier 21: a bound summon whose time ran out leaves its owner, or dies.
void sSummonExpires(SGAMEDATA* game, Unit* m)
{
    if (SUnitIsDead(m))
        return;
    // While the death is held back by this state, the check repeats every 3 frames instead of
    // forcing a mode change that would not take effect.
    if (StatesHasState(m, MONSTER_STATE_DEFER_DEATH))
    {
        sQueueModEvent(game, m, 3);
        return;
    }
    // A player's summon is taken out through the pet list, which is keyed by unit id. A summon
    // with another leader, or none, is put into the death mode directly.
    Unit* leader = AiGeneralGetTargetUnit(m);
    if (leader && leader->unitType == UNIT_PLAYER)
        PlayerPetsRemovePet(game, leader, m->unitId, 1);
    else
        MonsterSetMode(game, m, MONMODE_DEATH, nullptr);
}

// A ring of sixteen missiles of a class around the monster.
void sRing(SGAMEDATA* game, Unit* m, std::int32_t missile, std::int32_t level, std::int32_t velocity)
{
    if (!game || !UnitsGetRoom(m))
        return;
    const std::int32_t x = UnitsGetX(m), y = UnitsGetY(m);
    for (const MissileOffset& o : MissileRing16)
    {
        MissileCreateParams c{};
        c.flags = 33;
        c.owner = m;
        c.source = m;
        c.classId = missile;
        c.sourceX = x;
        c.sourceY = y;
        c.targetX = x + o.x;
        c.targetY = y + o.y;
        c.level = std::max(level, 1);
        // A velocity of 0 leaves the velocity flag unset, so the given speed is not applied.
        // Modifier 42 uses the ring this way and modifier 18 passes a speed.
        if (velocity > 0)
            c.flags |= MISSILE_CREATE_VELOCITY, c.velocity = velocity;
        MissilesCreateMissile(game, &c);
    }
}

// Modifier 15: the group dies with its member; members first leave it, so that a member
// with the same modifier finds no group left to take down.
void sGroupDies(SGAMEDATA* game, Unit* m)
{
    // The members are copied into a list first because the loop below takes them out of the group,
    // which would disturb a walk over the group itself.
    std::vector<Unit*> members;
    AiGeneralForEachGroupMember(m, &members, nullptr,
                                [](Unit* member, void* a, void*)
                                { static_cast<std::vector<Unit*>*>(a)->push_back(member); });
    // Fetched before the monster's own target is cleared further down; afterwards the leader could
    // no longer be found.
    Unit* leader = AiGeneralGetTargetUnit(m);
    for (Unit* member : members)
    {
        if (member == m)
            continue;
        // Must come before the death: setting that mode runs the member's own modifiers, and a
        // member with modifier 15 that was still in the group would start the same round again.
        AiGeneralLeaveGroup(member);
        AiGeneralSetTarget(game, member, AI_NO_ID, 0, 0, 0);
        if (member->mode != MONMODE_DEATH && !SUnitIsDead(member))
            MonsterSetMode(game, member, MONMODE_DEATH, nullptr);
    }
    AiGeneralSetTarget(game, m, AI_NO_ID, 0, 0, 0);
    // A leader that is a player is spared here; a monster leader that still lives dies last.
    if (leader && leader != m && leader->unitType == UNIT_MONSTER && !SUnitIsDead(leader))
        MonsterSetMode(game, leader, MONMODE_DEATH, nullptr);
}

// Modifier 42's ring: stronger once the monster is nearly dead, by its leader's skill 268.
std::int32_t sRing42Level(Unit* m)
{
    constexpr std::int32_t kLeaderSkill = 268;
    const std::int64_t life = StatsGetUnitStat(m, kStatLife, 0), max = StatsGetUnitStat(m, kStatMaxLife, 0);
    // With a maximum of 1000, a life of 110 or more gives level 1, and from 109 down the skill
    // decides. A skill level of 7 gives 7 / 2 + 1 = 4, and the cap of 15 is reached at 28. Without
    // a monster leader the monster's own skill counts.
    if (max > 0 && life * 100 >= max * 11)
        return 1;
    Unit* leader = AiGeneralGetTargetUnit(m);
    if (!leader || leader->unitType != UNIT_MONSTER)
        leader = m;
    const Skill* skill = SkillsGetSkillById(leader, kLeaderSkill);
    const std::int32_t s = skill ? skill->baseLevel : 0;
    return std::clamp(s / 2 + 1, 1, 15);
}

// Modifier 29: two more missiles beside each one the leader fires, one subtile to either side
// across the line of fire. The owner's flag 0x80 keeps the extra missiles from making more.
constexpr std::uint32_t kTypeMultiShot = 0x80;
void sMultiShot(SGAMEDATA* game, Unit* m, MonsterServerData* data, Unit* missile)
{
    const auto cls = static_cast<std::int32_t>(MissileGetClassId(missile));
    const MissilesRecord* row = DataTblsGetMissilesRecord(cls);
    if (!game || !row || (row->wFlags & MISSILES_FLAG_NO_MULTI_SHOT) || (data->typeFlags & kTypeMultiShot))
        return;
    std::int32_t tx = 0, ty = 0;
    if (Unit* target = SUnitGetActionTarget(game, m))
        tx = UnitsGetX(target), ty = UnitsGetY(target);
    else if (const DynamicPath* path = UnitsGetPath(missile))
        tx = PathGetTargetX(path), ty = PathGetTargetY(path);
    else
        return;
    const std::int32_t dx = tx - UnitsGetX(m), dy = ty - UnitsGetY(m);
    const bool shifted = cls < 63 || cls > 66;
    // Turns the direction of fire a quarter, using signs only. A target 10 to the right and level
    // gives px 0 and py 1, so the extra missiles aim one subtile below and above it. With dx 5 and
    // dy -3 both are 1. Classes 63 to 66 get no shift and aim at the same point as the first.
    const std::int32_t px = shifted ? -((dy > 0) - (dy < 0)) : 0, py = shifted ? (dx > 0) - (dx < 0) : 0;
    // Set before the missiles are made, because creating one can lead back here through
    // MonsterModsOnMissileCreated. It is cleared after the loop, and no exit may be put in
    // between, or the monster would lose this modifier for good.
    data->typeFlags |= kTypeMultiShot;
    for (const std::int32_t side : {1, -1})
    {
        MissileCreateParams c{};
        c.flags = MISSILE_CREATE_TARGET_POINT;
        c.owner = m;
        c.source = m;
        c.classId = cls;
        c.targetX = tx + side * px;
        c.targetY = ty + side * py;
        c.skill = MissileGetSkill(missile);
        c.level = std::max(MissileGetLevel(missile), 1);
        MissilesCreateMissile(game, &c);
    }
    data->typeFlags &= ~kTypeMultiShot;
}

constexpr std::uint32_t kAroundFilter = 0x581;

// lo plus a roll of the unit's seed below hi - lo.
std::int64_t sRoll(Unit* m, std::int64_t lo, std::int64_t hi)
{
    // The upper bound is not reached: 5 and 9 give 5 to 8. When the range is empty the low value
    // comes back and the seed is not stepped.
    return hi > lo ? lo + SeedRandom(&m->seed, sCap(hi - lo)) : lo;
}

// Modifier 9's blast: a share of the monster's own life, by difficulty, as fire and blow.
void sLifeBlast(SGAMEDATA* game, Unit* m)
{
    constexpr std::int32_t kBlastMissile = 117;
    std::int32_t values[MONSTER_STATS_VALUES] = {};
    const std::int32_t d = sDifficulty(game);
    // Uses the life the tables give for the class and level, so a gain from modifier 2 or damage
    // taken makes no difference to the blast.
    if (!game || !DataTblsComputeMonsterStats(static_cast<std::int32_t>(m->classId), game->ladder, d, sLevelOf(m),
                                              MONSTER_STATS_HP, values))
        return;
    Unit* blast = sMissileAtMonster(game, m, kBlastMissile, sLevelOf(m));
    if (!blast)
        return;
    const DifficultyLevelsRecord* row = DataTblsGetDifficultyLevelRecord(game->difficulty);
    std::int64_t damage =
        std::int64_t{values[MONSTER_STAT_MAX_HP]} * (row ? row->nMonsterCEDamagePercent : 0) / 100;
    // At difficulty 0, 100 becomes 75. Of that 60 percent, 45, is certain and the roll adds 0 to
    // 29. The factor 64 turns the result into a quarter of it in 256ths, and physical and fire
    // damage each get that amount.
    damage = d == 0 ? damage * 3 / 4 : d == 1 ? damage * 2 / 3 : damage / 8;
    const std::int64_t sure = damage * 60 / 100;
    const std::int64_t hit = (sure + sRoll(m, 0, damage - sure)) * 64;
    DamageRecord r{};
    r.physical = r.fire = sCap(hit);
    SUnitDmgHitUnitsAround(game, blast, UnitsGetX(blast), UnitsGetY(blast), d + 4, &r, 0, 0, nullptr,
                           kAroundFilter);
}

// Modifier 32: the class's first element as fire around the monster, in 256ths.
void sFireAround(SGAMEDATA* game, Unit* m)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(m->classId));
    if (!game || !row || !UnitsGetRoom(m))
        return;
    const std::int32_t col = MonsterDifficultyColumn(game);
    const std::int64_t lo = row->nElMinD[0][col], hi = row->nElMaxD[0][col];
    DamageRecord r{};
    r.fire = sCap(sRoll(m, lo, hi) * 256);
    const std::int64_t radius = std::int64_t{sLevelOf(m)} * row->nAiParam[2][col];
    SUnitDmgHitUnitsAroundFrom(game, m, UnitsGetX(m), UnitsGetY(m), sCap(radius), &r, kAroundFilter);
}

// Modifier 33: the class's first attack as a blow, with fire or cold by the AI's first value.
void sAttackBlast(SGAMEDATA* game, Unit* m)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(m->classId));
    std::int32_t values[MONSTER_STATS_VALUES] = {};
    if (!game || !row ||
        !DataTblsComputeMonsterStats(static_cast<std::int32_t>(m->classId), game->ladder, sDifficulty(game),
                                     sLevelOf(m), MONSTER_STATS_A1, values))
        return;
    const std::int32_t col = MonsterDifficultyColumn(game);
    // One parameter has two uses: 0 or less leaves a plain blow, 1 adds fire, and from 2 up it
    // adds cold and is itself the cold length, so 50 means cold for 50. Fire or cold equals the
    // blow and comes on top of it. The kind also selects the missile.
    const std::int32_t kind = row->nAiParam[0][col];
    const std::int32_t blow = sCap(sRoll(m, values[MONSTER_STAT_A1_MIN], values[MONSTER_STAT_A1_MAX]) * 256);
    DamageRecord r{};
    r.flags = 0x8;
    r.physical = blow;
    std::int32_t missile = 426;
    if (kind == 1)
        r.fire = blow, missile = 427;
    else if (kind >= 2)
        r.cold = blow, r.coldLength = kind, missile = 428;
    if (Unit* blast = sMissileAtMonster(game, m, missile, sLevelOf(m)))
        SUnitDmgHitUnitsAround(game, blast, UnitsGetX(blast), UnitsGetY(blast), row->nAiParam[3][col], &r, 0, 0,
                               nullptr, kAroundFilter);
}

// The quest bosses whose death the quests hear of.
bool sQuestBossClass(std::uint32_t cls)
{
    for (std::uint32_t c : {156u, 229u, 242u, 256u, 267u, 479u, 540u, 541u, 542u, 704u, 705u, 709u})
        if (cls == c)
            return true;
    return false;
}

void sBurst17(SGAMEDATA* game, Unit* m)
{
    // Half the level, which is 0 for a level 1 monster; sBurst raises that to 1.
    sBurst(game, m, kBurstMissile17, StatsGetUnitStat(m, kModLevel, 0) / 2);
}

// The callbacks of one modifier in one slot; leader as the run passes it.
void sRunSlot(SGAMEDATA* game, Unit* m, Unit* missile, std::int32_t id, int slot, int leader)
{
    MonsterServerData* data = MonsterGetData(m);
    switch (id)
    {
    // Mode and slot keep the two ways of being hit apart. A hit that puts the monster into get hit
    // queues the burst for 2 frames later, and one that does not bursts at once.
    case 17:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && leader && m->mode == MONMODE_GET_HIT)
            sQueueModEvent(game, m, 2);
        else if (slot == MONSTER_MOD_SLOT_EVENT && leader && game)
        {
            // Never more than one burst in ten frames, however often it is hit.
            if (game->frameCount - data->lastBurstFrame > 9 || data->lastBurstFrame == 0)
            {
                // The frame is stored when a burst is made, and 0 stands for none so far. After a
                // burst at frame 100, an event at 109 is 9 frames on and is turned away, one at
                // 110 passes. The burst bit records which of the two happened last.
                data->lastBurstFrame = game->frameCount;
                data->typeFlags |= kTypeBurst;
                sBurst17(game, m);
            }
            else
                data->typeFlags &= ~kTypeBurst;
        }
        else if (slot == MONSTER_MOD_SLOT_HIT_OUTCOME && leader && m->mode != MONMODE_GET_HIT)
            sBurst17(game, m);
        break;
    // The usual shape of a death effect: the applied death mode queues an event and the event
    // slot, 4 frames later, makes the missile. Modifiers 9, 18, 31, 32 and 42 use the same two
    // steps.
    case 10:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && sDeadMode(m))
            sQueueModEvent(game, m, 4);
        else if (slot == MONSTER_MOD_SLOT_EVENT)
            sMissileAtMonster(game, m, kDeathMissile10, StatsGetUnitStat(m, kModLevel, 0));
        break;
    case 20:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && (sDeadMode(m) || m->mode == MONMODE_GET_HIT))
            sQueueModEvent(game, m, 2);
        else if (slot == MONSTER_MOD_SLOT_EVENT)
            sBurst(game, m, kBurstMissile20, StatsGetUnitStat(m, kModLevel, 0));
        break;
    case 23:
        if (slot == MONSTER_MOD_SLOT_MODE_START)
            sBurst(game, m, kBurstMissile23, StatsGetUnitStat(m, kModLevel, 0));
        break;
    case 29:
        if (slot == MONSTER_MOD_SLOT_MISSILE && leader && missile)
            sMultiShot(game, m, data, missile);
        break;
    case 31:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && sDeadMode(m))
            sQueueModEvent(game, m, 4);
        else if (slot == MONSTER_MOD_SLOT_EVENT)
            if (Unit* blast = sMissileAtMonster(game, m, 117, sLevelOf(m)))
            {
                // 25600 is 100 points in 256ths, dealt once as physical and once as fire, whatever
                // the monster's level.
                constexpr std::int32_t kBlast = 25600, kRadius = 6;
                constexpr std::uint32_t kSearch = 0x583;
                DamageRecord r{};
                r.physical = r.fire = kBlast;
                SUnitDmgHitUnitsAround(game, blast, UnitsGetX(blast), UnitsGetY(blast), kRadius, &r, 0, 0, nullptr,
                                       kSearch);
            }
        break;
    case 35:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && sDeadMode(m))
            StatesSetUnitState(m, 107, 1);
        break;
    case 14:
        if (slot == MONSTER_MOD_SLOT_MODE_START)
            sLevelAttackStats(game, m);
        break;
    case 15:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && sDeadMode(m))
            sGroupDies(game, m);
        break;
    case 18:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && leader && sDeadMode(m))
            sQueueModEvent(game, m, 4);
        else if (slot == MONSTER_MOD_SLOT_EVENT && leader)
        {
            constexpr std::int32_t kRingMissile = 194, kSpeedOf = 119;
            // Half the monster's level, at least 1, is used for the ring and for the speed. The
            // speed is looked up under missile class 119, although class 194 is what flies.
            const std::int32_t level = std::max(sLevelOf(m) / 2, 1);
            sRing(game, m, kRingMissile, level, DataTblsGetMissileVelocity(kSpeedOf, level));
        }
        break;
    case 19:
        if (slot == MONSTER_MOD_SLOT_MODE_START)
            sWidenDamage(m);
        else if (slot == MONSTER_MOD_SLOT_MISSILE && missile)
            sWidenMissileDamage(m, missile);
        break;
    case 21:
        if (slot == MONSTER_MOD_SLOT_EVENT)
            sSummonExpires(game, m);
        break;
    case 24:
        if (slot == MONSTER_MOD_SLOT_DAMAGE && leader)
            sDropBeltItem(game, m);
        break;
    case 27:
        if (slot == MONSTER_MOD_SLOT_MODE_START && leader)
            sRandomElement(game, m);
        else if (slot == MONSTER_MOD_SLOT_MISSILE && leader && missile)
            sRandomMissileElement(game, missile);
        break;
    case 7:
        // Struck, a leader may curse the units around it with the aura of skill 66.
        if (slot == MONSTER_MOD_SLOT_DAMAGE && leader && (SeedStep(&m->seed) & 3) != 0 &&
            MonstersGetSkillHooks().curseAround)
            MonstersGetSkillHooks().curseAround(game, m, 66, std::max(sLevelOf(m) / 5 + 1, 1));
        break;
    case 9:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && leader && sDeadMode(m))
            sQueueModEvent(game, m, 4);
        else if (slot == MONSTER_MOD_SLOT_EVENT)
            sLifeBlast(game, m);
        break;
    case 22:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && sDeadMode(m) && sQuestBossClass(m->classId) &&
            MonstersGetQuestHooks().questBossDied)
            MonstersGetQuestHooks().questBossDied(game, m);
        break;
    case 32:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && sDeadMode(m))
            sQueueModEvent(game, m, 4);
        else if (slot == MONSTER_MOD_SLOT_EVENT)
            sFireAround(game, m);
        break;
    case 33:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED)
        {
            // Struck, it goes off: the death that follows queues the blast, once.
            if (m->mode == MONMODE_GET_HIT && game)
            {
                // The death mode set here runs the applied slot again, where the branch below
                // queues the blast. Back here the mode is no longer get hit and nothing more is
                // queued. If the death was held back the mode is unchanged, so the blast has to be
                // queued at this point.
                MonsterSetMode(game, m, MONMODE_DEATH, nullptr);
                if (m->mode == MONMODE_GET_HIT)
                    sQueueModEvent(game, m, 4); // the death waits (state 54)
            }
            else if (m->mode == MONMODE_DEATH || m->mode == MONMODE_DEAD)
                sQueueModEvent(game, m, 4);
        }
        else if (slot == MONSTER_MOD_SLOT_EVENT)
            sAttackBlast(game, m);
        break;
    case 34:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && sDeadMode(m))
            sReviveOnDeath(game, m);
        else if (slot == MONSTER_MOD_SLOT_EVENT)
            sReviveEvent(game, m, data);
        break;
    case 40:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && sDeadMode(m) && game)
        {
            constexpr std::int32_t kDeathSpawnBase = 551, kDeathState = 104;
            MonsterSpawnLevelClassNearUnit(game, m, kDeathSpawnBase, MONMODE_NEUTRAL, 1, 0);
            StatesSetUnitState(m, kDeathState, 1);
        }
        break;
    case 42:
        if (slot == MONSTER_MOD_SLOT_MODE_APPLIED && sDeadMode(m))
            sQueueModEvent(game, m, 4);
        else if (slot == MONSTER_MOD_SLOT_EVENT && leader)
            sRing(game, m, 90, sRing42Level(m), 0);
        break;
    case 41:
        // The chain begun by the setup renews itself here and ends by itself at the first event
        // that finds the monster dead.
        if (slot == MONSTER_MOD_SLOT_EVENT && !SUnitIsDead(m))
        {
            MonsterRearmAi(game, m);
            sQueueModEvent(game, m, 75);
        }
        break;
    default:
        break;
    }
}
} // namespace

void MonsterModsRunEvent(SGAMEDATA* game, Unit* monster, Unit* missile, int slot)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!data || !data->modifierIds[0])
        return;
    // Taken from the type flags once, before the loop, so a callback that changes the leader bit
    // affects the next run and not this one.
    const int leader = (data->typeFlags & kTypeLeader) ? 1 : 0;
    // A callback may kill the monster; the ids are read before each call.
    for (int i = 0; i < MONSTER_MODIFIER_IDS; ++i)
    {
        const std::int32_t id = data->modifierIds[i];
        // The first 0 ends the list, so ids must stay packed: clearing one in the middle would
        // silence those behind it.
        if (id == 0)
            break;
        sRunSlot(game, monster, missile, id, slot, leader);
    }
}

void MonsterModsOnModeStart(SGAMEDATA* game, Unit* monster)
{
    MonsterModsRunEvent(game, monster, nullptr, MONSTER_MOD_SLOT_MODE_START);
}
void MonsterModsOnModeApplied(SGAMEDATA* game, Unit* monster)
{
    MonsterModsRunEvent(game, monster, nullptr, MONSTER_MOD_SLOT_MODE_APPLIED);
}
void MonsterModsOnModEvent(SGAMEDATA* game, Unit* monster, std::uint32_t, std::uint32_t)
{
    MonsterModsRunEvent(game, monster, nullptr, MONSTER_MOD_SLOT_EVENT);
}
void MonsterModsOnDamage(SGAMEDATA* game, Unit* monster)
{
    // The damage code may pass any kind of unit. Players and others are turned away here, before
    // monster data is looked up; the hit and missile entries below do the same.
    if (monster && monster->unitType == UNIT_MONSTER)
        MonsterModsRunEvent(game, monster, nullptr, MONSTER_MOD_SLOT_DAMAGE);
}
void MonsterModsOnHitOutcome(SGAMEDATA* game, Unit* defender, Unit*)
{
    // The modifiers of the struck monster run, not those of the attacker, whose argument is
    // unused.
    if (defender && defender->unitType == UNIT_MONSTER)
        MonsterModsRunEvent(game, defender, nullptr, MONSTER_MOD_SLOT_HIT_OUTCOME);
}
void MonsterModsOnMissileCreated(SGAMEDATA* game, Unit* owner, Unit* missile)
{
    // The owner's modifiers run and the missile is handed along to them. This is also called for
    // missiles that a modifier makes itself, so a case that creates missiles in this slot needs a
    // guard such as the one in sMultiShot.
    if (owner && owner->unitType == UNIT_MONSTER && missile)
        MonsterModsRunEvent(game, owner, missile, MONSTER_MOD_SLOT_MISSILE);
}
int MonsterHasTypeFlagHook(Unit* monster, std::int32_t flag)
{
    return MonsterHasTypeFlag(monster, static_cast<std::uint32_t>(flag));
}
