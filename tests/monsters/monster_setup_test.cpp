// A monster's set-up for the game's difficulty and players, its record's life cycle and the
// small accessors.
#include "monster_fixture.h"

#include "model/stats/stat_list.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "tables/items/item_stats.h"
#include "tables/levels.h"
#include "tables/monsters/monster_looks.h"

namespace
{
// Spawns single monsters from table rows edited in place and checks the stats, skills and record
// they receive. The row, the game's difficulty, expansion flag and player count have to be set
// before Spawn, because the spawn is where the values are worked out. Loops over cases remove
// their monster before the next one is made. The last two tests go past spawning, to a change of
// class on a living monster and to accessors called on a player or on null.
struct LifeCase
{
    const char* name;
    std::int16_t minHp, maxHp;
    std::uint32_t players;
    std::uint8_t align;
    std::int32_t life, experience, playerStat; // life in whole points
};

// Base values are the rows' own (noRatio): 100 experience.
const LifeCase kLifeCases[] = {
    {"equal range", 10, 10, 1, 0, 10, 100, 1},
    {"reversed range gives the minimum", 20, 10, 1, 0, 20, 100, 1},
    {"8 players", 10, 10, 8, 0, 45, 450, 8},
    {"9 players", 10, 10, 9, 0, 45, 450, 9},
    {"10 players", 10, 10, 10, 0, 50, 460, 10},
    {"align 1 has no player bonus", 10, 10, 3, 1, 10, 100, 1},
    {"align 2 has no player bonus", 10, 10, 3, 2, 10, 100, 1},
    // 30000 x 499,900 % passes 32 bits; the life is capped at the stored limit instead.
    {"life past 0x800000", 30000, 30000, 10000, 0, 0x7FFFFF, 10000 * 10 + 260 + 100, 10000},
};

class MonsterSetupTest : public MonsterTest
{
};

TEST_F(MonsterSetupTest, LifeAndExperienceFollowRangeAndPlayers)
{
    for (const LifeCase& c : kLifeCases)
    {
        SCOPED_TRACE(c.name);
        MonStatsRecord* row = Row(0);
        // With this flag the row's hit points and experience are used as they stand, so the
        // table's 10 and 100 are the true bases. Eight players add 350 %: life 10 + 35 = 45,
        // experience 100 + 350 = 450.
        row->dwFlags |= MONSTATS_FLAG_NORATIO;
        row->nMinHP[0] = c.minHp;
        row->nMaxHP[0] = c.maxHp;
        row->nExp[0] = 100;
        row->nAlign = c.align;
        Game()->clientCount = c.players;
        Unit* m = Spawn(0);
        ASSERT_NE(m, nullptr);
        // Stored life has eight fraction bits: 45 points are held as 11520. The limit of 0x7FFFFF
        // points becomes 0x7FFFFF00, which still fits a positive 32-bit value.
        const std::int32_t life8 = c.life == 0x7FFFFF ? 0x7FFFFF00 : c.life << 8;
        EXPECT_EQ(StatsGetUnitStat(m, kStatMaxLife, 0), life8);
        EXPECT_EQ(StatsGetUnitStat(m, kStatLife, 0), life8);
        // Only the row whose name begins with 'l' takes the first branch, so a new case named with
        // that letter would have its experience column ignored. Experience grows more slowly than
        // life past nine players: at 10 it gains 10 * 10 + 260 = 360 %, while life gains 400 %.
        const std::int32_t expected =
            c.name[0] == 'l' ? MonsterAddPercent(100, 10000 * 10 + 260) : c.experience; // the capped case
        EXPECT_EQ(StatsGetUnitStat(m, kStatExperience, 0), expected);
        // The stat holds the player count the bonus was worked out from, so a monster of align 1
        // or 2 stores 1 even in a game of three.
        EXPECT_EQ(StatsGetUnitStat(m, kStatPartyCount, 0), c.playerStat);
        SUnitRemoveUnit(Game(), m);
    }
}

// Each player after the first adds 50 up to eight, nine adds nothing more, and from there the step
// resumes: 10 gives 400, not 450. A count of 0 must give 0 and not wrap below zero.
TEST_F(MonsterSetupTest, PlayerBonusTable)
{
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0},   {1, 0},   {2, 50},
                                                             {8, 350}, {9, 350}, {10, 400}};
    for (auto [players, bonus] : cases)
        EXPECT_EQ(MonsterGetPlayerCountBonus(players), bonus) << players;
}

TEST_F(MonsterSetupTest, LevelOfClassicAndExpansionGamesAtDifficulty2)
{
    SetRoomLevel(0, 2);
    MonStatsRecord* row = Row(0);
    row->nLevel[2] = 33;
    Game()->difficulty = 2;
    struct Case
    {
        std::uint32_t expansion, flags;
        // With neither flag an expansion monster takes its level from the area, here level 2
        // through room 0. Boss or noRatio keeps the row's own column, set to 33 above.
        std::int32_t level;
    } cases[] = {
        // A classic game's level is the normal column raised by 25 a difficulty.
        {0, 0, row->nLevel[0] + 50},
        {1, 0, DataTblsGetLevelMonsterLevel(2, 2, 1)},
        {1, MONSTATS_FLAG_BOSS, 33},
        {1, MONSTATS_FLAG_NORATIO, 33},
    };
    // Both flags are stripped once, so that each case adds back just its own and nothing carries
    // over from the case before.
    const std::uint32_t plain = row->dwFlags & ~(MONSTATS_FLAG_BOSS | MONSTATS_FLAG_NORATIO);
    for (const Case& c : cases)
    {
        Game()->expansion = c.expansion;
        row->dwFlags = plain | c.flags;
        Unit* m = Spawn(0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(StatsGetUnitStat(m, kStatLevel, 0), c.level) << c.expansion << " " << c.flags;
        SUnitRemoveUnit(Game(), m);
    }
    EXPECT_NE(DataTblsGetLevelMonsterLevel(2, 2, 1), 33) << "the case must tell the two apart";
}

TEST_F(MonsterSetupTest, ResistancesBlockSkillsAndFlagsComeFromTheRow)
{
    MonStatsRecord* row = Row(2);          // the poison corpse: fire and poison columns, one skill
    row->dwFlags |= MONSTATS_FLAG_NORATIO; // keeps the row's own level in an expansion game
    // Difficulty 1 selects column 1 of the row's arrays, which is why the resistance, block and
    // level expected below are read at index 1.
    Game()->difficulty = 1;
    Game()->expansion = 1;
    Unit* m = Spawn(2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(StatsGetUnitStat(m, kStatResistPoison, 0), row->nResPo[1]);
    EXPECT_EQ(StatsGetUnitStat(m, kStatBlock, 0), row->nToBlock[1]);
    EXPECT_EQ(StatsGetUnitStat(m, kStatLevel, 0), row->nLevel[1]);
    EXPECT_EQ(StatsGetUnitStat(m, kStatLastLifeFraction, 0), 128);
    // Without the skill code the class's skills are there at their base level plus the bonus.
    ASSERT_GE(row->nSkill[0], 0);
    Skill* skill = SkillsGetSkillById(m, row->nSkill[0]);
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->baseLevel, row->nSkillLevel[0] + MonsterSkillBonus(Game()));
    EXPECT_EQ(skill->mode, row->nSkillMode[0]);
    EXPECT_EQ(MonsterGetSpawnLevel(m), 0u);
    EXPECT_TRUE(m->flags & UNITFLAG_SELECTABLE);
    EXPECT_NE(Data(m)->aiRecord, nullptr);
    EXPECT_EQ(Data(m)->aiRecord->leaderId, AI_NO_ID);
}

TEST_F(MonsterSetupTest, ARegenerationOutsideItsRangeIsHeldWithin)
{
    MonStatsRecord* row = Row(0);
    for (std::int32_t regen : {-5, 5000, 4095, 0})
    {
        row->nDamageRegen = regen;
        Unit* m = Spawn(0);
        ASSERT_NE(m, nullptr) << regen;
        const std::int32_t maxLife = StatsGetUnitStat(m, kStatMaxLife, 0);
        // The value is clamped to 0..4095 before it scales the life. At 4095 a maximum of 2560
        // (ten points) regenerates 4095 * 2560 >> 12 = 2559. The product here is formed in 32
        // bits, so row 0's life must stay under about 2048 points.
        const std::int32_t held = regen < 0 ? 0 : regen > 4095 ? 4095 : regen;
        EXPECT_EQ(StatsGetUnitStat(m, kStatLifeRegen, 0), held * maxLife >> 12) << regen;
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(MonsterSetupTest, PropertiesStopAtTheFirstNegativeAndChanceZeroAlwaysApplies)
{
    MonStatsRecord* row = Row(0);
    const std::int32_t tough = 1; // the sample's "tough" row: ac% 10-20 at chance 100
    auto* prop = const_cast<MonPropRecord*>(DataTblsGetMonPropRecord(tough));
    ASSERT_NE(prop, nullptr);
    row->wMonProp = static_cast<std::uint16_t>(tough);
    // The entry is copied before the loop blanks the list with -1, as it is the only source for
    // the entries written back later.
    const MonPropEntry defence = prop->props[0][0];
    for (int i = 0; i < MONPROP_PROPERTIES; ++i)
        prop->props[0][i].dwProp = -1;
    const PropertiesRecord* property = DataTblsGetPropertiesRecord(defence.dwProp);
    ASSERT_NE(property, nullptr);
    const std::int32_t stat = property->wStat[0];
    Unit* bare = Spawn(0);
    // With every entry negative the stat is 0, so the 50 found later can come from the property
    // alone.
    EXPECT_EQ(StatsGetUnitStat(bare, stat, 0), 0);
    // Entry 0 at chance 0 applies; entry 1 is negative, so entry 2 (the same again) does not.
    prop->props[0][0] = defence;
    // Equal bounds take the roll out of the result. Had the walk gone on to entry 2, the stat
    // would be 100.
    prop->props[0][0].dwMin = prop->props[0][0].dwMax = 50;
    prop->nChance[0][0] = 0;
    prop->props[0][2] = prop->props[0][0];
    Unit* m = Spawn(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(StatsGetUnitStat(m, stat, 0), 50) << "applied once: the walk stopped at entry 1";
}

TEST_F(MonsterSetupTest, ChangingClassKeepsIdAndRoomAndRefusesBadClasses)
{
    Unit* m = Spawn(0);
    ASSERT_NE(m, nullptr);
    const std::uint32_t id = m->unitId;
    EXPECT_EQ(MonsterChangeClass(Game(), m, 100000, MONMODE_NEUTRAL), 0);
    Row(1)->dwFlags &= ~MONSTATS_FLAG_ENABLED;
    EXPECT_EQ(MonsterChangeClass(Game(), m, 1, MONMODE_NEUTRAL), 0);
    // A refused change leaves the monster in its old class, whether the class was past the table
    // or merely not enabled.
    EXPECT_EQ(m->classId, 0u);
    ASSERT_EQ(MonsterChangeClass(Game(), m, 2, MONMODE_NEUTRAL), 1);
    EXPECT_EQ(m->classId, 2u);
    EXPECT_EQ(m->unitId, id);
    EXPECT_EQ(Data(m)->monStats, Row(2));
    EXPECT_EQ(StatsGetUnitStat(m, kStatLevel, 0), Row(2)->nLevel[0]);
    // The unit is changed in place: the same pointer is still found under the same id, while its
    // record now points to row 2 and its level is worked out again.
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, id), m);
}

TEST_F(MonsterSetupTest, AccessorsGiveNeutralValuesForOtherUnits)
{
    Unit* player = MakePlayer(12, 12);
    EXPECT_EQ(MonsterGetLastMode(player), MONSTER_LAST_MODE_UNSET);
    EXPECT_EQ(MonsterGetLastMode(nullptr), MONSTER_LAST_MODE_UNSET);
    EXPECT_EQ(MonsterGetSpawnLevel(player), 0u);
    EXPECT_EQ(MonsterTestFlagWord2(player, 1), 0);
    MonsterSetLastMode(player, 5); // no record to change
    EXPECT_EQ(AiGeneralGetParamBlock(player), nullptr);
    EXPECT_EQ(AiGeneralGetParamBlock(nullptr), nullptr);
    Unit* m = Spawn(0);
    ASSERT_NE(AiGeneralGetParamBlock(m), nullptr);
    // A monster yields the address of its parameter slot, and that slot starts out null; other
    // units yield no address at all. Callers therefore have two levels to test.
    EXPECT_EQ(*AiGeneralGetParamBlock(m), nullptr);
    MonsterChangeFlagWord2(m, 2, 1);
    EXPECT_EQ(MonsterTestFlagWord2(m, 2), 1);
    EXPECT_EQ(MonsterTestFlagWord2(m, 1), 0);
    EXPECT_EQ(MonsterIsMonsterUnit(m), 1);
    EXPECT_EQ(MonsterIsMonsterUnit(player), 0);
}
} // namespace
