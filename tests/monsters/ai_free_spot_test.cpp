// The free-spot skill of the unique modifier: its two rolls, its life and distance rule, the spot
// it casts at and the heal that may come with it.
#include "ai_think_memory.h"

#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/monster_data.h"

namespace
{
// Drives AiTrySkillAtFreeSpot with seeds picked so that its rolls are known beforehand. SeedWhere
// searches for a low seed half whose first rolls meet a condition, FreeSpotMonster gives that seed
// to a monster holding the skill, and Try makes the attempt with a hand-made context. The rolls
// come from the monster's own seed, so nothing may draw from it between the last two steps.
constexpr std::int32_t kSkillFreeSpot = 184;

class AiFreeSpotTest : public AiThinkMemoryTest
{
  protected:
    // A seed whose first three rolls meet the test.
    template <class Fn>
    std::uint32_t SeedWhere(Fn&& fn)
    {
        // Only the low half varies; 666 must match the high half in FreeSpotMonster, or the
        // monster would roll other numbers than those tested here.
        for (std::uint32_t low = 1; low < 20000; ++low)
        {
            Seed s{};
            SeedSet(&s, low, 666);
            if (fn(Rolls(s, 3)))
                return low;
        }
        ADD_FAILURE() << "no seed";
        return 1;
    }
    Unit* FreeSpotMonster(std::uint32_t low, std::int32_t lifePercent)
    {
        Unit* m = Brain(0);
        AiSetFreeSpotSkillFlag(m, 1);
        MonsterAddSkill(m, kSkillFreeSpot, 1);
        SetLifePercent(m, lifePercent);
        // Seeding comes last, so no draw made during set-up can shift the rolls.
        SeedSet(&m->seed, low, 666);
        return m;
    }
    std::int32_t Try(Unit* m, std::int32_t distance)
    {
        // The distance is handed in rather than measured and the target is null, so no second unit
        // is needed.
        AiThinkContext context{
            AiGeneralGetRecord(m), nullptr, distance, 0, Row(0), DataTblsGetMonStats2Record(Row(0)->wMonStatsEx)};
        return AiTrySkillAtFreeSpot(Game(), m, &context);
    }
};

TEST_F(AiFreeSpotTest, TheRollsTheLifeAndTheDistanceDecide)
{
    const std::uint32_t pass = SeedWhere([](const auto& r) { return r[0] < 40 && r[1] < 15; });
    const std::uint32_t firstFails = SeedWhere([](const auto& r) { return r[0] >= 40; });
    const std::uint32_t secondFails = SeedWhere([](const auto& r) { return r[0] < 40 && r[1] >= 15; });
    struct
    {
        const char* name;
        std::uint32_t seed;
        std::int32_t life, distance;
        bool flag, melee;
        std::int32_t result;
    } const cases[] = {
        {"both rolls pass at low life", pass, 20, 3, true, true, 1},
        {"without the modifier's flag", pass, 20, 3, false, true, 0},
        {"a first roll of 40 or more", firstFails, 20, 3, true, true, 0},
        {"a second roll of 15 or more", secondFails, 20, 3, true, true, 0},
        {"full life and a target farther than 9", pass, 100, 12, true, false, 0},
        {"full life, a melee monster", pass, 100, 3, true, true, 0},
        {"full life, no melee and a target near", pass, 100, 3, true, false, 1},
    };
    for (const auto& c : cases)
    {
        // The cases share this row, so the melee flag is set or cleared each time and none
        // inherits it from the case before.
        Row(0)->dwFlags =
            c.melee ? Row(0)->dwFlags | MONSTATS_FLAG_ISMELEE : Row(0)->dwFlags & ~MONSTATS_FLAG_ISMELEE;
        Unit* m = FreeSpotMonster(c.seed, c.life);
        AiSetFreeSpotSkillFlag(m, c.flag ? 1 : 0);
        EXPECT_EQ(Try(m, c.distance), c.result) << c.name;
        if (c.result)
        {
            EXPECT_EQ(m->mode, MONMODE_ATTACK1) << c.name << ": the skill starts in Attack1";
        }
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(AiFreeSpotTest, ALowMonsterMayHealByItsLevel)
{
    // The third roll decides the heal: below 25 it comes, from 25 on the skill is cast without it.
    const std::uint32_t heals = SeedWhere([](const auto& r) { return r[0] < 40 && r[1] < 15 && r[2] < 25; });
    const std::uint32_t doesNot = SeedWhere([](const auto& r) { return r[0] < 40 && r[1] < 15 && r[2] >= 25; });
    for (const bool heal : {true, false})
    {
        Unit* m = FreeSpotMonster(heal ? heals : doesNot, 20);
        const std::int32_t before = StatsGetUnitStat(m, kStatLife, 0);
        const std::int32_t level = StatsGetUnitStat(m, kStatLevel, 0);
        ASSERT_EQ(Try(m, 3), 1);
        // Life is kept in 256ths of a point: at level 3 the heal would add 3 << 8 = 768.
        EXPECT_EQ(StatsGetUnitStat(m, kStatLife, 0), before + (heal ? level << 8 : 0)) << heal;
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(AiFreeSpotTest, ADeadMonsterNeverTries)
{
    const std::uint32_t pass = SeedWhere([](const auto& r) { return r[0] < 40 && r[1] < 15; });
    Unit* m = FreeSpotMonster(pass, 20);
    // Seed, life and distance are those that succeed in the heal test, so the mode alone refuses
    // the skill.
    m->mode = MONMODE_DEAD;
    EXPECT_EQ(Try(m, 3), 0);
    SUnitRemoveUnit(Game(), m);
}
} // namespace
