// Skill records, levels with their bonuses, passive stat lists and hands, over the
// sample skills.
#include <gtest/gtest.h>

#include "model/skills/skill_calc.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "skill_fixture.h"
#include "tables/general_tables.h"

namespace
{
using SkillList_ = SampleSkills;
} // namespace

TEST_F(SkillList_, AddingRaisesToTheCapButMonstersKeepRising)
{
    const std::int32_t attack = skill("Attack"); // no maxlvl: the cap is 20
    Unit* player = make(UNIT_PLAYER, 0);
    Unit* monster = make(UNIT_MONSTER, 0);
    Skill* own = nullptr;
    for (int i = 0; i < 21; ++i)
    {
        own = SkillsAddSkillRecord(player, attack);
        SkillsAddSkillRecord(monster, attack);
    }
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->baseLevel, 20);
    EXPECT_EQ(SkillsGetSkillById(monster, attack)->baseLevel, 21);
    EXPECT_EQ(own->ownerId, SKILLS_OWN);
    EXPECT_EQ(SkillsListGetFirst(player->skills), own);
    EXPECT_EQ(SkillsGetNextSkill(own), nullptr) << "one record per skill";

    // Ids outside the table are refused everywhere.
    for (std::int32_t bad : {-1, DataTblsGetSkillsCount(), 0x7FFF})
    {
        EXPECT_EQ(SkillsAddSkillRecord(player, bad), nullptr) << bad;
        SkillsSetBaseLevel(player, bad, 3, 0);
        SkillsAddOwnedSkill(player, 77, bad, 1, 5, 0);
        SkillsRemoveSkill(player, bad);
        EXPECT_EQ(SkillsGetCharClass(bad), SKILLS_NO_CHARCLASS);
        EXPECT_EQ(SkillsGetPassiveState(bad), 0);
        EXPECT_EQ(SkillsSetLeftSkill(player, bad, SKILLS_OWN), nullptr);
        EXPECT_EQ(SkillsGetManaCostShifted(bad, 1), 0);
    }
    EXPECT_EQ(SkillsGetNextSkill(own), nullptr);
    EXPECT_EQ(SkillsGetClassSkillId(7, 0), -1);
    EXPECT_EQ(SkillsGetClassSkillId(0, -1), -1);
    EXPECT_EQ(SkillsGetClassSkillId(0, SkillsGetClassSkillCount(0)), -1);
}

TEST_F(SkillList_, OwnRecordWinsOverAnItemGrantAndHandsFallBackToSkillZero)
{
    const std::int32_t shot = skill("PowerShot");
    Unit* player = make(UNIT_PLAYER, 0);
    SkillsInitDefaultSkills(player);
    Skill* zero = SkillsGetSkillById(player, 0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(SkillsListGetLeft(player->skills), zero);
    EXPECT_EQ(SkillsListGetRight(player->skills), zero);

    SkillsAddOwnedSkill(player, 500, shot, 7, 12, 0);
    Skill* granted = SkillsGetSkillByIdAndOwner(player, shot, 500);
    ASSERT_NE(granted, nullptr);
    EXPECT_EQ(SkillsGetSkillById(player, shot), nullptr) << "charged records are passed over by id";
    std::uint32_t owner = 0;
    std::int32_t id = 0, level = 0, charges = 0;
    EXPECT_EQ(SkillsGetOwnerInfo(granted, &owner, &id, &level, &charges), 1);
    EXPECT_EQ(owner, 500u);
    EXPECT_EQ(level, 7);
    EXPECT_EQ(charges, 12);

    Skill* own = SkillsAddSkillRecord(player, shot);
    EXPECT_EQ(SkillsGetSkillById(player, shot), own);
    EXPECT_EQ(SkillsGetOwnerInfo(own, &owner, nullptr, nullptr, nullptr), 0);

    // Taking the item's grant back frees the hand that held it.
    SkillsSetLeftSkill(player, shot, 500);
    SkillsAddOwnedSkill(player, 500, shot, 7, 0, 1);
    EXPECT_EQ(SkillsGetSkillByIdAndOwner(player, shot, 500), nullptr);
    EXPECT_EQ(SkillsListGetLeft(player->skills), zero);

    // So does removing the last point of the own record.
    SkillsSetRightSkill(player, shot, SKILLS_OWN);
    SkillsListSetInUse(player->skills, own);
    SkillsRemoveSkill(player, shot);
    EXPECT_EQ(SkillsGetSkillById(player, shot), nullptr);
    EXPECT_EQ(SkillsListGetRight(player->skills), zero);
    EXPECT_EQ(SkillsListGetInUse(player->skills), nullptr);
}

TEST_F(SkillList_, BonusLevelsFromStatsByClassAndKind)
{
    const std::int32_t shot = skill("PowerShot"); // a ranger (class 0) skill
    struct Case
    {
        std::uint32_t type, classId;
        std::int32_t baseLevel;
        std::int32_t single, all, classSkills;
        std::int32_t level;
    };
    const Case cases[] = {
        {UNIT_PLAYER, 0, 1, 5, 0, 0, 1 + 3},     // own class: +single capped at 3
        {UNIT_PLAYER, 1, 1, 5, 0, 0, 1 + 5},     // another class: in full
        {UNIT_PLAYER, 0, 1, -4, 0, 0, 0},        // negative passes uncapped; the level stays at 0
        {UNIT_PLAYER, 0, 2, 0, 2, 1, 2 + 2 + 1}, // all skills and the class's skills
        {UNIT_PLAYER, 1, 2, 0, 2, 1, 2 + 2},     // another class's skills do not count
        {UNIT_MONSTER, 0, 0, 5, 0, 0, 5},        // a monster lacking the skill: in full
        {UNIT_MONSTER, 0, 1, 5, 0, 0, 1 + 3},
    };
    for (const Case& c : cases)
    {
        Unit* unit = make(c.type, c.classId);
        SkillsSetBaseLevel(unit, shot, c.baseLevel, 0);
        StatsSetUnitStat(unit, kStatOwnedSkill, c.single, static_cast<std::uint16_t>(shot));
        StatsSetUnitStat(unit, kStatAllSkills, c.all, 0);
        StatsSetUnitStat(unit, kStatClassSkills, c.classSkills, static_cast<std::uint16_t>(c.classId));
        EXPECT_EQ(SkillsGetLevelById(unit, shot), c.level) << c.type << "/" << c.classId << " " << c.single;
    }
    // Bonus levels kept on the record add on top, never below 0, and the total stops at
    // the highest character level.
    Unit* unit = make(UNIT_PLAYER, 0);
    SkillsAddSkillRecord(unit, shot);
    SkillsAddItemBonus(unit, shot, 2);
    SkillsAddItemBonus(unit, shot, -5);
    EXPECT_EQ(SkillsGetSkillById(unit, shot)->bonusLevels, 0);
    SkillsSetItemBonus(unit, shot, 4);
    EXPECT_EQ(SkillsGetLevelById(unit, shot), 5);
    StatsSetUnitStat(unit, kStatAllSkills, 1000, 0);
    EXPECT_EQ(SkillsGetLevelById(unit, shot), static_cast<std::int32_t>(DataTblsGetMaxLevel(0)));
    // Item bonus on a skill the unit lacks makes a record of base level 0.
    const std::int32_t ember = skill("EmberArrow");
    SkillsSetItemBonus(unit, ember, 2);
    ASSERT_NE(SkillsGetSkillById(unit, ember), nullptr);
    EXPECT_EQ(SkillsGetSkillById(unit, ember)->baseLevel, 0);
}

TEST_F(SkillList_, PassiveListFollowsTheLevel)
{
    const std::int32_t keen = skill("KeenEye"); // attack rating 15 + 8 per level
    const SkillsRecord* row = DataTblsGetSkillsRecord(keen);
    const std::int32_t stat = row->wPassivestat[0];
    const std::int32_t state = SkillsGetPassiveState(keen);
    ASSERT_GT(state, 0);
    Unit* player = make(UNIT_PLAYER, 0);
    SkillsAddSkillRecord(player, keen);
    EXPECT_TRUE(StatesHasState(player, state));
    SkillsAddSkillRecord(player, keen);
    StatList* list = StatsGetModifierList(player, static_cast<std::uint32_t>(state));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(StatsGetListStat(list, stat, 0), 23);
    SkillsAddSkillRecord(player, keen);
    EXPECT_EQ(StatsGetListStat(list, stat, 0), 31);
    EXPECT_EQ(StatsGetListStat(list, kStatStateSkillLevel, 0), 3);
    EXPECT_EQ(StatsGetListStat(list, kStatStateSkill, 0), keen);
    EXPECT_EQ(StatsGetUnitStat(player, stat, 0), 31);
    // At the same level nothing is rewritten.
    StatsSetStatInList(list, stat, 99, 0);
    SkillsApplyPassiveStats(player, keen);
    EXPECT_EQ(StatsGetListStat(list, stat, 0), 99);
    // The last point takes the list and the state away.
    SkillsSetBaseLevel(player, keen, 0, 1);
    EXPECT_EQ(StatsGetModifierList(player, static_cast<std::uint32_t>(state)), nullptr);
    EXPECT_FALSE(StatesHasState(player, state));
    EXPECT_EQ(StatsGetUnitStat(player, stat, 0), 0);
}
