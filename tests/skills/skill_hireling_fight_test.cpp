// The caravaneer's archer as it is hired and fights with its own brain: the sample row's skills
// at the levels its level above the row gives, the plain shot and the fire arrow at range, the
// quick shot only on an enemy within its level / 2 + 4, its aura taken once and then held, and
// pauses between shots that stretch the next skip.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "skill_fixture.h"
#include "model/hireling_offers.h"
#include "model/stats/stat_ids.h"
#include "monsters/ai/ai_invariant.h"
#include "server/game_tasks.h"
#include "server/pets/pets.h"
#include "server/town/hire.h"
#include "tables/hirelings.h"

namespace
{
constexpr std::uint32_t kShambler = 0;
constexpr std::int32_t kHirelingLevel = 12;
constexpr std::int32_t kQuickShot = 41;

class SkillHirelingFightTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
        owner_ = Player(50, 20);
        TargetsCreateList(Game(), owner_, 0);
        row_ = DataTblsGetHirelingRecord(0, 0, kHirelingLevel);
        ASSERT_NE(row_, nullptr);
        HirelingOffer offer{};
        offer.id = row_->dwId;
        offer.level = kHirelingLevel;
        hireling_ = Spawn(static_cast<std::uint32_t>(row_->dwClass), 52, 20);
        ASSERT_NE(hireling_, nullptr);
        ASSERT_EQ(NpcHireBindHireling(Game(), owner_, hireling_, &offer, 11, 22, 0), 1);
    }
    void TearDown() override
    {
        PlayerPetsFreeLists(Game(), owner_);
        SkillTest::TearDown();
    }

    // What the hireling did in frames of its own thinking against an enemy that neither moves
    // nor dies: the skills it started a mode with, the missiles it made, and its pause counts.
    struct Fight
    {
        std::map<std::int32_t, int> skillsUsed;
        std::set<std::uint32_t> missiles;
        std::set<std::int32_t> pauseCounts;
        bool resetAfterPause = false, hit = false;
    };
    Fight RunFight(int enemyX, int frames)
    {
        Unit* enemy = Spawn(kShambler, enemyX, 20);
        EXPECT_NE(enemy, nullptr);
        // Life no volley takes away, restored every frame.
        const std::int32_t life = 100000 << 8;
        StatsSetUnitStat(enemy, kStatMaxLife, life, 0);
        StatsSetUnitStat(enemy, kStatLife, life, 0);
        Fight f;
        std::uint32_t lastMode = hireling_->mode;
        std::int32_t lastPauses = 0;
        for (int i = 0; i < frames; ++i)
        {
            EventRemoveUnitEvents(Game(), enemy, MONSTER_EVENT_AI, 0);
            Frames(1);
            if (hireling_->mode != lastMode &&
                (hireling_->mode == MONMODE_ATTACK1 || hireling_->mode == MONMODE_SKILL1))
                if (Skill* used = UnitsGetUsedSkill(hireling_))
                    ++f.skillsUsed[SkillsGetSkillId(used)];
            lastMode = hireling_->mode;
            const std::int32_t pauses = AiGeneralGetRecord(hireling_)->param[0];
            f.pauseCounts.insert(pauses);
            f.resetAfterPause |= lastPauses > 0 && pauses == 0;
            lastPauses = pauses;
            for (DungeonRoom* r : rooms_)
                for (Unit* u = r->units; u; u = u->nextInRoom)
                    if (u->unitType == UNIT_MISSILE)
                        f.missiles.insert(u->classId);
            f.hit |= StatsGetUnitStat(enemy, kStatLife, 0) < life;
            StatsSetUnitStat(enemy, kStatLife, life, 0);
            if (AiIsFrozenMonster(Game(), hireling_))
            {
                ADD_FAILURE() << "the hireling stands frozen at frame " << i;
                break;
            }
        }
        SUnitRemoveUnit(Game(), enemy);
        return f;
    }

    Unit* owner_ = nullptr;
    Unit* hireling_ = nullptr;
    const HirelingRecord* row_ = nullptr;
};

TEST_F(SkillHirelingFightTest, TheArcherHasItsRowsSkillsAtTheLevelsItsLevelAboveTheRowGives)
{
    const std::int32_t d = kHirelingLevel - row_->dwLevel;
    ASSERT_GT(d, 0);
    int skills = 0;
    for (int i = 0; i < HIRELING_SKILLS && row_->dwSkill[i] > 0; ++i, ++skills)
    {
        const std::int32_t expected = std::min(((row_->nLvlPerLvl[i] * d) >> 5) + row_->nLevel[i], 32);
        Skill* own = SkillsGetSkillById(hireling_, row_->dwSkill[i]);
        ASSERT_NE(own, nullptr) << "skill " << row_->dwSkill[i];
        EXPECT_EQ(SkillsGetSkillLevel(hireling_, own, 0), expected) << "skill " << row_->dwSkill[i];
    }
    EXPECT_GE(skills, 3) << "a shot, the quick shot and an aura";
}

// Skill draws as the think makes them: beyond the quick shot's reach it never comes up; within
// it, it does. The aura is selected and its state stays on.
TEST_F(SkillHirelingFightTest, AtRangeTheArcherShootsAndSavesItsQuickShotForNearEnemies)
{
    std::int32_t aura = -1;
    for (int i = 0; i < HIRELING_SKILLS && row_->dwSkill[i] > 0; ++i)
        if (DataTblsSkillHasFlag(SkillRow(row_->dwSkill[i]), SKILLS_FLAG_AURA))
            aura = row_->dwSkill[i];
    ASSERT_GT(aura, 0);
    const std::int32_t auraState = SkillRow(aura)->wAurastate;
    Skill* quick = SkillsGetSkillById(hireling_, kQuickShot);
    ASSERT_NE(quick, nullptr);
    const std::int32_t reach = SkillsGetSkillLevel(hireling_, quick, 1) / 2 + 4;

    Fight far = RunFight(52 + reach + 6, 1500);
    EXPECT_GT(far.skillsUsed[0], 0) << "the plain shot (Attack, with the class's arrow)";
    EXPECT_GT(far.skillsUsed[row_->dwSkill[0]], 0) << "the fire arrow";
    EXPECT_EQ(far.skillsUsed.count(kQuickShot), 0u) << "the enemy is beyond the quick shot's reach";
    EXPECT_TRUE(far.missiles.count(Row(static_cast<std::int32_t>(row_->dwClass))->wMissile[0])) << "arrows";
    EXPECT_TRUE(far.missiles.count(SkillRow(row_->dwSkill[0])->wSrvmissile)) << "fire arrows";
    EXPECT_TRUE(far.hit);
    EXPECT_TRUE(StatesHasState(hireling_, auraState)) << "the aura is on";
    EXPECT_EQ(SkillsGetSkillId(SkillsListGetRight(hireling_->skills)), aura);
    // A ranged archer of this level pauses about a third of its draws; each pause stretches
    // the next skip by 10 and a shot sets the count back.
    EXPECT_TRUE(far.pauseCounts.count(10)) << "a pause";
    EXPECT_TRUE(far.resetAfterPause) << "a shot after a pause";

    Fight near = RunFight(52 + 4, 1500);
    EXPECT_GT(near.skillsUsed[kQuickShot], 0) << "the quick shot within " << reach;
    EXPECT_TRUE(StatesHasState(hireling_, auraState)) << "the aura stays on";
}
} // namespace
