// The sample's raisers, aura holders and self-healers: the skill each think casts must do what
// the row is for, through the mode the think starts and the skill functions the rows name.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/monster_class.h"
#include "model/stats/stat_ids.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/monster_formation.h"
#include "monsters/monster_region.h"
#include "monsters/monster_spawn.h"

namespace
{
// Puts rooms 0 to 2 on level 2 and holds monster regions for the length of a test. The base set-up
// comes first because the calls after it need its game; tear-down runs the other way round,
// freeing the regions while that game still exists.
class SkillSampleRaisersTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
        MonsterRegionCreateAll(Game());
    }
    void TearDown() override
    {
        MonsterRegionFreeAll(Game());
        SkillTest::TearDown();
    }
    // Counts by walking the chain of every monster hash bucket, whatever mode the unit is in. A
    // corpse still in the hash therefore counts, which is what lets the raise test compare the
    // number before and after.
    int Monsters()
    {
        int n = 0;
        for (Unit* head : Game()->unitHash[UNIT_MONSTER])
            for (Unit* u = head; u; u = u->nextInHash)
                ++n;
        return n;
    }
};

struct RaiseCase
{
    const char* what;
    std::uint32_t raiser;
    std::uint32_t kin;
    int slot; // the Skill column (0-based) the raiser's think raises with
};

TEST_F(SkillSampleRaisersTest, EachRaisersSkillBringsItsDeadKinBack)
{
    // The slot picks the column of nSkill, so 0 is the first skill and 2 the third. The bone
    // lord's case reads nSkill[2], while the other two raise with nSkill[0].
    const RaiseCase cases[] = {
        {"fallen shaman (row 13) and a fallen imp", 7, 6, 0},
        {"grave caller (row 13) and a grave crawler", 61, 58, 0},
        {"bone lord (row 65) and a legionnaire", 62, 141, 2},
    };
    for (const RaiseCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Row(c.raiser) && Row(c.kin));
        const std::int32_t skill = Row(c.raiser)->nSkill[c.slot];
        ASSERT_GE(skill, 0);
        Unit* raiser = Spawn(c.raiser, 60, 10);
        Unit* kin = Spawn(c.kin, 64, 10);
        ASSERT_TRUE(raiser && kin);
        SUnitDmgKillUnit(Game(), kin, raiser, 1);
        Frames(60); // the death plays out to a corpse
        ASSERT_EQ(kin->mode, static_cast<std::uint32_t>(MONMODE_DEAD));
        // Asked on its own before the start, so that a corpse refused as a target fails here and
        // is not mistaken for a sequence that could not begin.
        ASSERT_TRUE(MonsterCheckSkillUsable(Game(), raiser, skill, kin, 0, 0));
        // Taken while the kin is already a corpse. If the raise stands the same unit up, the count
        // stays as it is; if it made a fresh monster beside the corpse, the count would grow by
        // one.
        const int monstersBefore = Monsters();
        ASSERT_TRUE(AiTaticsStartSequence(Game(), raiser, skill, kin, 0, 0));
        // Leaves early once the raiser is out of its sequence and gives up after 120 frames. The
        // check after the loop tells the two apart, so a raise that hangs fails instead of looping
        // for good.
        for (int f = 0; f < 120 && raiser->mode == MONMODE_SEQUENCE; ++f)
            Frames(1);
        EXPECT_NE(raiser->mode, static_cast<std::uint32_t>(MONMODE_SEQUENCE)) << "the raise ends";
        EXPECT_FALSE(MonstersIsDeadOrDying(kin)) << "the corpse rises";
        EXPECT_EQ(StatsGetUnitStat(kin, kStatLife, 0), StatsGetUnitStat(kin, kStatMaxLife, 0));
        EXPECT_EQ(Monsters(), monstersBefore) << "a raise makes no new monsters";
        EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
        // Both units go before the next case, which spawns its own pair on the same two spots.
        SUnitRemoveUnit(Game(), kin);
        SUnitRemoveUnit(Game(), raiser);
    }
}

// An aura and a heal cast in their skill mode: the aura's state comes on the caster, the heal
// mends it.
TEST_F(SkillSampleRaisersTest, TheAuraHoldersAuraAndTheProphetsHealAct)
{
    {
        SCOPED_TRACE("aura guard's second skill");
        constexpr std::uint32_t kAuraGuard = 53;
        ASSERT_TRUE(Row(kAuraGuard));
        const std::int32_t skill = Row(kAuraGuard)->nSkill[1];
        ASSERT_GE(skill, 0);
        // The state comes from the skill's own row, so the test follows the table. A value of 0 or
        // less would name no state to look for, hence the check below.
        const std::int32_t state = SkillRow(skill)->wAurastate;
        ASSERT_GT(state, 0);
        Unit* m = Spawn(kAuraGuard, 60, 10);
        ASSERT_TRUE(m);
        // The state must be absent before the cast, or finding it afterwards would prove nothing.
        ASSERT_FALSE(StatesHasState(m, state));
        // Mode and skill are read from the same index, 1, since the two columns are paired. No
        // target unit is given, just the caster's own position.
        ASSERT_TRUE(AiTaticsUseSkill(Game(), m, Row(kAuraGuard)->nSkillMode[1], skill, nullptr, 60, 10));
        for (int f = 0; f < 60 && m->mode != MONMODE_NEUTRAL; ++f)
            Frames(1);
        EXPECT_TRUE(StatesHasState(m, state)) << "the aura is on";
        EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
        SUnitRemoveUnit(Game(), m);
    }
    {
        SCOPED_TRACE("bone prophet's second skill");
        constexpr std::uint32_t kProphet = 229;
        ASSERT_TRUE(Row(kProphet));
        const std::int32_t skill = Row(kProphet)->nSkill[1];
        ASSERT_GE(skill, 0);
        Unit* m = Spawn(kProphet, 60, 10);
        ASSERT_TRUE(m);
        const std::int32_t most = StatsGetUnitStat(m, kStatMaxLife, 0);
        // Halving leaves room to heal. With a maximum of 1001 the life becomes 500, and the checks
        // below accept 501 to 1001: some healing, but none past the maximum.
        StatsSetUnitStat(m, kStatLife, most / 2, 0);
        ASSERT_TRUE(AiTaticsUseSkill(Game(), m, Row(kProphet)->nSkillMode[1], skill, nullptr, 60, 10));
        for (int f = 0; f < 60 && m->mode != MONMODE_NEUTRAL; ++f)
            Frames(1);
        EXPECT_GT(StatsGetUnitStat(m, kStatLife, 0), most / 2) << "the heal mends";
        EXPECT_LE(StatsGetUnitStat(m, kStatLife, 0), most);
        SUnitRemoveUnit(Game(), m);
    }
}
// The sample's risen shambler (base class 436) raises itself with its revive skill where it
// fell: whole and back in play, twice and no more; a spot taken before its rise keeps it down.
TEST_F(SkillSampleRaisersTest, TheRisenShamblerRisesWhereItFellTwiceAndNoMore)
{
    constexpr std::uint32_t kRisen = 920;
    ASSERT_TRUE(Row(kRisen));
    // Sets each entry of this parameter to 100, so that the rise does not hang on a roll whichever
    // entry is read.
    for (auto& chance : Row(kRisen)->nAiParam[7])
        chance = 100;
    // Spawned as the population spawns it: its base class's set-up gives it its modifier.
    Unit* m = MonsterSpawn(Game(), RoomAt(60), 60, 10, kRisen, MONMODE_NEUTRAL, 1, 0);
    ASSERT_TRUE(m);
    // Steps up to 200 frames and returns true on the first one where the monster is neither dead
    // nor dying and has also left MONMODE_SKILL1. The mode is tested too because that is the mode
    // it rises in: without it, a half-finished rise could count as done.
    const auto riseOrLie = [&]
    {
        for (int f = 0; f < 200; ++f)
        {
            Frames(1);
            if (!MonstersIsDeadOrDying(m) && m->mode != MONMODE_SKILL1)
                return true;
        }
        return false;
    };
    // Deaths 0 and 1 must end in a rise and death 2 must not. The break then leaves the monster
    // lying, which the mode check after the loop relies on.
    for (int death = 0; death < 3; ++death)
    {
        SCOPED_TRACE(death);
        StatsSetUnitStat(m, kStatLife, 0, 0);
        SUnitDmgKillUnit(Game(), m, nullptr, 1);
        const bool rose = riseOrLie();
        EXPECT_EQ(rose, death < 2);
        if (!rose)
            break;
        EXPECT_EQ(StatsGetUnitStat(m, kStatLife, 0), StatsGetUnitStat(m, kStatMaxLife, 0));
        EXPECT_NE(m->flags & UNITFLAG_TARGETABLE, 0u) << "back in play";
        EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
    }
    EXPECT_EQ(m->mode, static_cast<std::uint32_t>(MONMODE_DEAD));

    // A second monster in another room, because the first has used up its rises and its corpse
    // still lies at 60.
    Unit* blocked = MonsterSpawn(Game(), RoomAt(90), 90, 10, kRisen, MONMODE_NEUTRAL, 1, 0);
    ASSERT_TRUE(blocked);
    SUnitDmgKillUnit(Game(), blocked, nullptr, 1);
    for (int f = 0; f < 200 && blocked->mode != MONMODE_SKILL1; ++f)
        Frames(1);
    ASSERT_EQ(blocked->mode, static_cast<std::uint32_t>(MONMODE_SKILL1)) << "it starts to rise";
    // The spot is blocked after the rise has begun and before it ends. Blocking it earlier might
    // keep the rise from starting, and the case under test is the one where it has to be broken
    // off.
    CollisnSetMaskAt(RoomAt(90), UnitsGetX(blocked), UnitsGetY(blocked), 0x400);
    Frames(60);
    EXPECT_EQ(blocked->mode, static_cast<std::uint32_t>(MONMODE_DEAD)) << "it lies down again";
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
}
} // namespace
