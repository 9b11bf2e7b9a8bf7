// The holders that seize and drop a victim, the monster that rises again, the AI's corpse
// search, and the model check that held pairs stay linked both ways while every walk over
// owners, leaders and summoners still ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "skill_fixture.h"
#include "model/collision_map.h"
#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_search.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/monster_region.h"
#include "server/single_summon.h"
#include "server/unit_messages.h"
#include "server/unit_warps.h"
#include "skills/skills_monster_seize.h"
#include "skills/skills_monster_summons.h"
#include "skills/skills_summons.h"
#include "skills/skills_targets.h"
#include "tables/monsters/monster_looks.h"
#include "tables/seed.h"

namespace
{
// Drives the seize, release, follow, rise and corpse search functions on a live test game and
// reads the outcome back from the units. The fixture rebases two monster classes before each test,
// so a spawn of class 0 can hold and a spawn of class 1 can be held. A test readies a holder, aims
// it through its path, calls the skill function directly, then checks links, states and flags. A
// pair is an interact link on both units plus the holding state on the holder alone, which is why
// both sides are checked. The last test mixes such calls at random under a fixed seed.
constexpr std::int32_t kSkill = 319;
constexpr std::uint32_t kHolder = 0, kHeld = 1; // the sample's first two classes, given the bases
// Bits of MonStats2Record::dwFlags. The corpse search test sets the first on both classes and the
// second on one only, so the second bit alone explains why that class is refused.
constexpr std::uint32_t kCorpseSel = 1u << 7, kDeadCol = 1u << 19;

class SkillMonsterSeizeTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
        MonsterRegionCreateAll(Game());
        row_ = PlainRow(kSkill);
        // The seize needs a valid state number here; the refusal test stores an invalid one to see
        // the skill turn it down.
        row_->wAurastate = 1;
        Row(kHolder)->nBaseId = SKILLS_HOLDER_BASE;
        Row(kHeld)->nBaseId = SKILLS_HELD_BASE_A;
    }
    void TearDown() override
    {
        // These clean-ups still take the game, so they run before the base TearDown.
        SUnitForgetSingleSummons(Game());
        MonsterRegionFreeAll(Game());
        SkillTest::TearDown();
    }
    // Makes a holder that knows the skill at level 1 and has it in use. Life is kept in 1/256
    // points, so 100 points are 100 << 8 = 25600. Full life matters because a holder that lets go
    // at nine percent or less dies.
    Unit* Holder(int x, int y = 10)
    {
        Unit* m = Spawn(kHolder, x, y);
        SkillsSetBaseLevel(m, kSkill, 1, 0);
        Use(m, kSkill);
        StatsSetUnitStat(m, kStatMaxLife, 100 << 8, 0);
        StatsSetUnitStat(m, kStatLife, 100 << 8, 0);
        return m;
    }
    // The skill functions take no target argument; they find the target on the caster's path.
    void Aim(Unit* m, Unit* t) { PathSetTargetUnit(UnitsGetPath(m), t); }
    Unit* Linked(Unit* u) { return SUnitGetInteractUnit(Game(), u); }
    // The record is read without a null test, so u must be a unit that has an AI record.
    std::uint32_t AiState(Unit* u) { return AiGeneralGetRecord(u)->specialState; }
    SkillsRecord* row_ = nullptr;
};

TEST_F(SkillMonsterSeizeTest, AHolderSeizesAVictimAndDropsItWhereItGoesNext)
{
    Unit* h = Holder(60);
    Unit* v = Spawn(kHeld, 66, 10);
    Aim(h, v);
    // One entry point does both halves: with no victim in hand it seizes the aimed unit, and the
    // second call below, made while the pair exists, lets go.
    ASSERT_EQ(SkillsDoSeizeOrDrop(Game(), h, kSkill, 1), 1);
    EXPECT_EQ(Linked(h), v);
    EXPECT_EQ(Linked(v), h);
    EXPECT_TRUE(StatesHasState(h, SKILLS_STATE_HOLDING));
    EXPECT_EQ(AiState(h), SKILLS_AI_STATE_HOLDING);
    EXPECT_EQ(h->flags & 0xEu, 0u) << "a holder with its victim is no target";
    // They start six apart, at x 60 and 66, so a distance of three or less proves a move.
    EXPECT_LE(UnitsGetDistance(h, v), 3) << "it moved onto the victim";
    // The hold keeps one timed event pending, and the drop has to take it away again, as the count
    // of 0 below shows.
    EXPECT_EQ(CountEvents(h, MONSTER_EVENT_SKILL_STATE), 1);

    // The drop: the holder goes to the path's target point and lets go in good health.
    PathSetTargetUnit(UnitsGetPath(h), nullptr);
    ASSERT_EQ(SkillsDoSeizeOrDrop(Game(), h, kSkill, 1), 1);
    EXPECT_EQ(Linked(h), nullptr);
    EXPECT_EQ(Linked(v), nullptr);
    EXPECT_FALSE(StatesHasState(h, SKILLS_STATE_HOLDING));
    EXPECT_EQ(AiState(h), 0u);
    // All three bits of 0xE must be back, so the check compares with the whole mask; a plain truth
    // test would pass with one bit set.
    EXPECT_EQ(h->flags & 0xEu, 0xEu);
    EXPECT_EQ(CountEvents(h, MONSTER_EVENT_SKILL_STATE), 0);
    EXPECT_FALSE(MonstersIsDeadOrDying(h));
}

// Each case spoils one condition and expects no link and no move. The pair of other and held is
// made first, so the first case has a real pair to disturb and the last lines can show it whole.
TEST_F(SkillMonsterSeizeTest, TheSeizeRefusesWhatItsTestsDoNotAdmit)
{
    Unit* h = Holder(40);
    Unit* other = Holder(80);
    Unit* held = Spawn(kHeld, 84, 10);
    Aim(other, held);
    ASSERT_EQ(SkillsDoSeizeOrDrop(Game(), other, kSkill, 1), 1);
    struct Case
    {
        const char* name;
        // A function and not a unit, so each victim is spawned only when its case is reached.
        std::function<Unit*()> target;
        std::int32_t aurastate;
    };
    // Class 7 keeps the base from its own row, since SetUp changes only the rows of classes 0 and
    // 1.
    const Case cases[] =
        {
            {"a unit another holder holds", [&] { return held; }, 1},
            {"a dead victim",
             [&]
             {
        Unit* d = Spawn(kHeld, 44, 10);
        SUnitSetMode(Game(), d, MONMODE_DEAD);
        return d;
             },
             1},
            {"a class it cannot hold", [&] { return Spawn(7, 44, 14); }, 1},
            {"a player", [&] { return Player(44, 18); }, 1},
            {"no valid aurastate", [&] { return Spawn(kHeld, 44, 22); }, -1},
    };
    for (const Case& c : cases)
    {
        // The last case's -1 becomes 65535 in the 16-bit cast. The other cases keep 1, so only
        // their target can cause the refusal.
        row_->wAurastate = static_cast<std::uint16_t>(c.aurastate);
        Unit* t = c.target();
        Aim(h, t);
        const std::int32_t hx = UnitsGetX(h);
        EXPECT_EQ(SkillsDoSeizeOrDrop(Game(), h, kSkill, 1), 0) << c.name;
        EXPECT_EQ(Linked(h), nullptr) << c.name;
        EXPECT_EQ(UnitsGetX(h), hx) << c.name << ": the holder stays";
    }
    EXPECT_EQ(Linked(other), held) << "the earlier pair is untouched";
    EXPECT_EQ(Linked(held), other);
}

// The limit is a share of maximum life, and Holder gives 100 points, so points and percent are the
// same number here: 9 dies, 10 lives.
TEST_F(SkillMonsterSeizeTest, AHolderLettingGoAtNinePercentOrLessDies)
{
    for (const auto& [life, dies] : {std::pair{9, true}, std::pair{10, false}, std::pair{1, true}})
    {
        Unit* h = Holder(60);
        Unit* v = Spawn(kHeld, 62, 10);
        SkillsGrabUnit(Game(), h, v, kSkill, 1);
        ASSERT_EQ(Linked(v), h);
        // Lowered between grab and release, because the letting go is what judges it: 9 << 8 is
        // 2304 of 25600, exactly nine percent.
        StatsSetUnitStat(h, kStatLife, life << 8, 0);
        SkillsReleaseGrabbedUnit(Game(), h, v, kSkill);
        EXPECT_EQ(MonstersIsDeadOrDying(h) != 0, dies) << life;
        EXPECT_EQ(Linked(v), nullptr) << life;
        EXPECT_EQ(Linked(h), nullptr) << life;
        // Both go, dead or not, so the next round can use the same squares.
        SUnitRemoveUnit(Game(), h);
        SUnitRemoveUnit(Game(), v);
    }
}

TEST_F(SkillMonsterSeizeTest, TheFollowerMovesToItsLinkAndTheRisenStandsAgain)
{
    Unit* h = Holder(60);
    Unit* v = Spawn(kHeld, 70, 12);
    SkillsGrabUnit(Game(), h, v, kSkill, 1);
    // The result is 1 with or without a link, so it doesn't tell whether the unit moved; the
    // coordinates do.
    EXPECT_EQ(SkillsDoFollowLinkedUnit(Game(), v, kSkill, 1), 1);
    EXPECT_EQ(UnitsGetX(v), UnitsGetX(h));
    EXPECT_EQ(UnitsGetY(v), UnitsGetY(h));
    EXPECT_EQ(SkillsDoFollowLinkedUnit(Game(), Spawn(kHeld, 90, 10), kSkill, 1), 1) << "no link, no move";

    Unit* fallen = Spawn(kHeld, 40, 10);
    StatsSetUnitStat(fallen, kStatMaxLife, 50 << 8, 0);
    SUnitDmgKillUnit(Game(), fallen, nullptr, 1);
    ASSERT_EQ(SkillsStartRiseAgain(Game(), fallen, kSkill, 1), 1);
    EXPECT_EQ(StatsGetUnitStat(fallen, kStatLife, 0), 50 << 8);
    EXPECT_EQ(fallen->flags & 0xEu, 0u);
    EXPECT_EQ(PathGetFootprintMask(UnitsGetPath(fallen)), 0x100u);
    EXPECT_EQ(SkillsStartRiseAgain(Game(), Player(30, 10), kSkill, 1), 0) << "monsters only";
}

TEST_F(SkillMonsterSeizeTest, TheCorpseSearchTakesTheFirstSelectableCorpseItMayAttack)
{
    // The edit goes to the table record that units of the class share. The two records must
    // differ, or the second bit set for one class would refuse the other as well.
    auto* sel = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(kHolder)->wMonStatsEx));
    auto* col = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(kHeld)->wMonStatsEx));
    ASSERT_TRUE(sel && col && sel != col);
    sel->dwFlags = (sel->dwFlags | kCorpseSel) & ~kDeadCol;
    col->dwFlags |= kCorpseSel | kDeadCol;
    Unit* p = Player(60, 10);
    auto corpse = [&](std::uint32_t cls, int x)
    {
        Unit* c = Spawn(cls, x, 10);
        SUnitSetMode(Game(), c, MONMODE_DEAD);
        return c;
    };
    // Corpses are added one at a time around x 60. The one at 75 is 15 away, so radius 6 misses it
    // and 16 finds it; the ones at 62, 63 and 64 all lie within 6, and only the last is fit.
    corpse(kHeld, 62); // a class with deadCol
    EXPECT_EQ(SkillsFindCorpseInRadius(Game(), p, 0, 6), nullptr);
    Unit* far = corpse(kHolder, 75);
    EXPECT_EQ(SkillsFindCorpseInRadius(Game(), p, 0, 6), nullptr) << "out of reach";
    EXPECT_EQ(SkillsFindCorpseInRadius(Game(), p, 0, 16), far);
    Unit* ally = corpse(kHolder, 63);
    SUnitSetAlignment(ally, 2, 0);
    EXPECT_EQ(SkillsFindCorpseInRadius(Game(), p, 0, 6), nullptr) << "a corpse of its own side";
    Unit* near = corpse(kHolder, 64);
    EXPECT_EQ(SkillsFindCorpseInRadius(Game(), p, 0, 6), near);
    EXPECT_EQ(SkillsFindCorpseInRadius(Game(), p, 0, -1), nullptr);
}

// Random grabs, releases, summons, conversions and leaders over a crowd, then every walk that
// follows owners, leaders or summoners is run from every unit to every unit.
TEST_F(SkillMonsterSeizeTest, ModelCheckHeldPairsStayLinkedBothWaysAndEveryOwnerWalkEnds)
{
    // A fixed seed gives the same run each time, so a failure can be repeated.
    Seed seed{};
    SeedSet(&seed, 93, 7);
    // Gives 0 to n - 1; n must not be 0, as it is the divisor.
    auto roll = [&](std::uint32_t n) { return static_cast<std::int32_t>(SeedStep(&seed) % n); };
    std::vector<Unit*> units;
    // Every third unit is a holder: 8 holders and 16 to be held, from x 5 to 97 in five rows, y 8
    // to 28.
    for (int i = 0; i < 24; ++i)
        units.push_back(i % 3 == 0 ? Holder(5 + 4 * i, 8 + i % 5 * 5) : Spawn(kHeld, 5 + 4 * i, 8 + i % 5 * 5));
    units.push_back(Player(60, 30));
    units.erase(std::remove(units.begin(), units.end(), nullptr), units.end());
    auto alive = [&] { return std::vector<Unit*>(units.begin(), units.end()); };
    for (int step = 0; step < 400; ++step)
    {
        std::vector<Unit*> all = alive();
        Unit* a = all[static_cast<std::size_t>(roll(static_cast<std::uint32_t>(all.size())))];
        // The second draw may give the same unit again, so a unit may aim at itself or lead
        // itself.
        Unit* b = all[static_cast<std::size_t>(roll(static_cast<std::uint32_t>(all.size())))];
        switch (roll(5))
        {
        case 0: // a seize through the skill, with all its tests
            Aim(a, b);
            // The units to be held and the player are given no skill in use here, so the step is
            // skipped for a unit without one.
            if (UnitsGetUsedSkill(a))
                SkillsDoSeizeOrDrop(Game(), a, kSkill, 1);
            break;
        case 1: // a release of whatever a holds
            // The link is on both units of a pair; the state tells which of them is the holder.
            if (Unit* held = Linked(a); held && StatesHasState(a, SKILLS_STATE_HOLDING))
            {
                // Full life keeps the nine percent rule from killing the holder.
                StatsSetUnitStat(a, kStatLife, 100 << 8, 0);
                SkillsReleaseGrabbedUnit(Game(), a, held, kSkill);
            }
            break;
        case 2: // a summon bound to a
        {
            SkillsSummonRequest r{SKILLS_SUMMON_AT_POINT,
                                  a,
                                  static_cast<std::int32_t>(kHeld),
                                  0,
                                  MONMODE_NEUTRAL,
                                  UnitsGetX(a) + 2,
                                  UnitsGetY(a),
                                  0,
                                  1};
            // The size is tested before the push, so the crowd stops at 60 and the pair loops at
            // the end stay within 3600 rounds.
            if (a->unitType == UNIT_MONSTER && units.size() < 60)
                if (Unit* s = SkillsSummonMonster(Game(), r))
                    units.push_back(s);
            break;
        }
        case 3: // a conversion to the players' side and back
            if (b->unitType == UNIT_MONSTER)
                SUnitSetAlignment(b, roll(2) ? 2 : 0, 1);
            break;
        default: // a leader, a cycle of leaders included
            if (a->unitType == UNIT_MONSTER && b->unitType == UNIT_MONSTER)
                AiGeneralSetLeader(a, b);
            break;
        }
    }
    // Without this count a run that made no pair would pass with nothing checked.
    int pairs = 0;
    for (Unit* u : units)
        if (u->unitType == UNIT_MONSTER && StatesHasState(u, SKILLS_STATE_HOLDING))
        {
            ++pairs;
            Unit* held = Linked(u);
            // Stops the test here, as the next line passes the held unit on.
            ASSERT_TRUE(held) << "a holder in state 143 holds a unit";
            EXPECT_EQ(Linked(held), u) << "the link points back";
        }
    EXPECT_GT(pairs, 0) << "the random run made pairs";
    // The results are dropped on purpose: returning at all is the check, since a walk caught in a
    // cycle of leaders would hang the test.
    for (Unit* a : units)
        for (Unit* b : units)
        {
            SUnitCanAttack(Game(), a, b);
            SUnitIsAlly(Game(), a, b);
            SkillsCanAffectUnit(a, b, SkillsFilter::Default | SkillsFilter::CanAttack);
        }
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
}
} // namespace
