// The berserker's strikes, shouts and corpse skills: the timed and the stacking state, the
// strike that moves through the units in reach, the ring shout, potions, treasure and
// missiles out of corpses that serve once.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "server/missiles/missile_services.h"
#include "server/unit_messages.h"
#include "skills/skills_berserker.h"
#include "skills/skills_states.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::int32_t kSkill = 319;
constexpr std::int32_t kState = 30;
// Corpse() clears these four bits in the looks row and sets the ones a test asks for. The first
// makes a corpse selectable, soft is needed by the potion skill, and small and large choose the
// corpse missile.
constexpr std::uint32_t kCorpseSel = 1u << 7, kSmall = 1u << 10, kLarge = 1u << 11, kSoft = 1u << 12;

// The fixture gives each test a plain skill row whose formulas yield 0 and whose state lasts 100
// frames. It also borrows the looks row of monster class 0, which the tests change to make corpses
// of different kinds.
class SkillBerserkerTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1); // town
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
        missile_ = AnyMissile();
        row_->nEType = 0;
        for (int i = 0; i < 4; ++i)
            row_->nCalc[i] = Compile("0");
        row_->wAurastate = kState;
        row_->nAuralencalc = Compile("100");
        looks_ =
            const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(0)->wMonStatsEx));
        // The looks row belongs to the loaded tables and not to the test, so its flags are saved
        // here and written back in TearDown. Otherwise one test's corpse flags would reach the
        // next.
        savedFlags_ = looks_->dwFlags;
    }
    void TearDown() override
    {
        // The flags go back before the base class takes its own setup down, so the write does not
        // depend on what is left afterwards.
        looks_->dwFlags = savedFlags_;
        SkillTest::TearDown();
    }
    // A striker hitting nearly always, its action target beside it.
    std::pair<Unit*, Unit*> Duel()
    {
        Unit* p = Caster(50, 10, kSkill, 5);
        StatsSetUnitStat(p, 19, 50000, 0);
        Use(p, kSkill);
        Unit* m = Spawn(0, 51, 10);
        // With 5000 points of life the target outlasts several strikes, so a test can go on
        // checking it after the blows.
        StatsSetUnitStat(m, kStatLife, 5000 << 8, 0);
        StatsSetUnitStat(m, kStatMaxLife, 5000 << 8, 0);
        PathSetTargetUnit(UnitsGetPath(p), m);
        return {p, m};
    }
    Unit* Corpse(int x, int y, std::uint32_t flags)
    {
        // The flags belong to the class and not to the unit, so this also changes corpses made
        // earlier. A hard corpse turns soft as soon as a soft one is created, so finish the checks
        // on one before making the next.
        looks_->dwFlags = (savedFlags_ & ~(kCorpseSel | kSmall | kLarge | kSoft)) | flags;
        Unit* m = Spawn(0, x, y);
        m->mode = 12;
        return m;
    }
    std::int32_t Expiry(Unit* u)
    {
        const StatList* list = StatsGetModifierList(u, kState);
        // The result is the number of frames left from now, not the stored frame: an expiry at 130
        // read on frame 30 gives 100. Without a list for the state it is -1.
        return list ? StatsGetExpireFrame(list) - static_cast<std::int32_t>(Game()->frameCount) : -1;
    }
    // Items lying in the test rooms are counted, the comparison adding 1 or 0 per unit. Tests
    // compare the number before and after a skill.
    std::int32_t Items()
    {
        std::int32_t n = 0;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                n += u->unitType == UNIT_ITEM;
        return n;
    }
    SkillsRecord* row_ = nullptr;
    MonStats2Record* looks_ = nullptr;
    std::uint32_t savedFlags_ = 0;
    std::int32_t missile_ = -1;
};

TEST_F(SkillBerserkerTest, TheTimedStrikeBuffLastsCalc2FramesOrTenWhenThatIsNotLater)
{
    struct Case
    {
        const char* frames;
        std::int32_t expiry;
    };
    // The second formula gives the length. 40 and 1 are used as they are, while 0 and -5 would end
    // the state now or earlier, so they become 10.
    for (const Case& c : {Case{"40", 40}, Case{"0", 10}, Case{"-5", 10}, Case{"1", 1}})
    {
        row_->nCalc[1] = Compile(c.frames);
        auto [p, m] = Duel();
        EXPECT_EQ(SkillsStartStrikeAndTimedBuff(Game(), p, kSkill, 1), 1);
        EXPECT_TRUE(StatesHasState(p, kState));
        EXPECT_EQ(Expiry(p), c.expiry) << c.frames;
        EXPECT_TRUE(SUnitDmgFindPendingHit(p, m)) << "the strike waits for its frame";
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(SkillBerserkerTest, TheSelfBuffStrikeAddsCalc2PointsAndKeepsOneListAfterRepeatedStrikes)
{
    row_->nCalc[1] = Compile("7");
    auto [p, m] = Duel();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(SkillsHitAndBuffSelf(Game(), p, kSkill, 1), 1);
    const DamageRecord* pending = SUnitDmgFindPendingHit(p, m);
    ASSERT_TRUE(pending);
    // Damage is kept in 1/256 of a point, so the 7 points come to 1792. The check is for at least
    // that much because the strike's own damage is counted in as well.
    EXPECT_GE(pending->physical, 7 * 256);
    EXPECT_TRUE(StatesHasState(p, kState));
    StatList* list = StatsGetModifierList(p, kState);
    ASSERT_TRUE(list);
    // Three strikes could have left three lists. Taking out the one found and looking again shows
    // that there was no second; the list has to be unlinked before it is freed, or the unit would
    // still point to it.
    StatsUnlinkList(list);
    StatsFreeList(list);
    EXPECT_FALSE(StatsGetModifierList(p, kState)) << "one state list whatever the strikes";
    // In town nothing starts.
    Unit* q = Caster(10, 10, kSkill);
    // Both units stand in the first room, which is town, with the target one step away. The place
    // is therefore the reason for the refusal, not the lack of a victim.
    Unit* n = Spawn(0, 11, 10);
    PathSetTargetUnit(UnitsGetPath(q), n);
    EXPECT_EQ(SkillsHitAndBuffSelf(Game(), q, kSkill, 1), 0);
}

TEST_F(SkillBerserkerTest, TheStackingStateGrowsWithHitsUpToTheLevelAndAMissLeavesIt)
{
    // Plain names: a lambda below takes p.
    auto [player, m] = Duel();
    // C++17 does not let a lambda capture a structured binding, and the counter below captures by
    // reference. This copy is an ordinary variable and can be captured.
    Unit* p = player;
    Skill* used = UnitsGetUsedSkill(p);
    // A missing list gives -1, which keeps it apart from a list whose counter is 0.
    auto count = [&]
    {
        const StatList* list = StatsGetModifierList(p, kState);
        return list ? StatsGetListStat(list, SKILLS_STAT_STACK_COUNT, 0) : -1;
    };
    // The used skill's target id serves as a hit mark here and not as a unit: 0 for a miss, 1 for
    // a hit. SkillsDoStackStrike writes it and SkillsStackHitState reads it, so the strike has to
    // come first.
    SkillsSetTargetUnitId(used, 0);
    EXPECT_EQ(SkillsStackHitState(Game(), p, kSkill, 3), 0) << "the last strike missed";
    EXPECT_EQ(count(), -1);
    // At level 3 the count climbs 1, 2, 3 and a fourth hit leaves it at 3, still returning 1.
    for (int expected : {1, 2, 3, 3})
    {
        SkillsSetTargetUnitId(used, 1);
        EXPECT_EQ(SkillsStackHitState(Game(), p, kSkill, 3), 1);
        EXPECT_EQ(count(), expected);
    }
    EXPECT_EQ(Expiry(p), 100);
    // Do 9 strikes the target on an even frame and marks whether it hit.
    p->framePos = 2 << 8;
    // The frame number sits above the low eight bits of framePos, so 2 << 8 is frame 2, an even
    // one, on which this skill strikes.
    EXPECT_EQ(SkillsDoStackStrike(Game(), p, kSkill, 3), 1);
    EXPECT_EQ(SkillsGetTargetUnitId(used), 1u);
    EXPECT_FALSE(SUnitDmgFindPendingHit(p, m)) << "resolved at once";
}

TEST_F(SkillBerserkerTest, TheStrikeInReachMovesOnOnOddFramesOnly)
{
    auto [p, m] = Duel();
    Unit* other = Spawn(0, 51, 11);
    ASSERT_TRUE(other);
    // Frame 4 is even, so the strike stays on the current target; frame 5 below is odd and moves
    // it to the next unit in reach.
    p->framePos = 4 << 8;
    EXPECT_EQ(SkillsDoStrikeNextInReach(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SUnitGetActionTarget(Game(), p), m) << "even: the current target";
    p->framePos = 5 << 8;
    EXPECT_EQ(SkillsDoStrikeNextInReach(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SUnitGetActionTarget(Game(), p), other) << "odd: the next by id";
    EXPECT_TRUE(p->flags & SKILLS_MISSILE_FIRED);
    // By now the other monster is the action target, so removing this one leaves the striker with
    // a valid target and a single unit to search through.
    SUnitRemoveUnit(Game(), m);
    // The search comes round to the one unit left, which is the target itself.
    EXPECT_EQ(SkillsDoStrikeNextInReach(Game(), p, kSkill, 1), 1);
    SUnitRemoveUnit(Game(), other);
    EXPECT_EQ(SkillsDoStrikeNextInReach(Game(), p, kSkill, 1), 0) << "no target";
}

TEST_F(SkillBerserkerTest, TheShoutRingFiresSixtyFourMissilesAndRenewsItsState)
{
    ASSERT_GT(missile_, 0);
    row_->wSrvmissilea = static_cast<std::uint16_t>(missile_);
    Unit* p = Caster(50, 10, kSkill);
    EXPECT_EQ(SkillsDoShoutRing(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(MissileCount(), 64);
    EXPECT_EQ(Expiry(p), 100);
    // After 30 frames the old state would have 70 left. Reading 100 again shows that the renewal
    // counts from the current frame and does not keep the old end.
    Game()->frameCount += 30;
    EXPECT_EQ(SkillsRenewAuraState(Game(), p, p, kSkill, 1), 1);
    EXPECT_EQ(Expiry(p), 100) << "renewed from now";
    // 0xFFFF means no missile, and the shout then returns 0.
    row_->wSrvmissilea = 0xFFFF;
    EXPECT_EQ(SkillsDoShoutRing(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillBerserkerTest, ACorpseServesOnceAndIsMarkedEvenWhenNothingIsFound)
{
    row_->nParam[2] = 0;
    row_->nParam[3] = 0;
    Unit* p = Caster(50, 10, kSkill);
    Use(p, kSkill);
    Unit* hard = Corpse(53, 10, kCorpseSel);
    PathSetTargetUnit(UnitsGetPath(p), hard);
    // Both checks on the hard corpse have to run before the soft one is made, since that rewrites
    // the flags the two share.
    EXPECT_EQ(SkillsStartNeedSoftCorpse(Game(), p, kSkill, 1), 0) << "not soft";
    EXPECT_EQ(SkillsStartNeedCorpse(Game(), p, kSkill, 1), 1);
    Unit* soft = Corpse(54, 12, kCorpseSel | kSoft);
    PathSetTargetUnit(UnitsGetPath(p), soft);
    EXPECT_EQ(SkillsStartNeedSoftCorpse(Game(), p, kSkill, 1), 1);
    row_->nCalc[0] = Compile("0"); // never finds anything
    const std::int32_t before = Items();
    // The chance is 0, so no potion appears, but the call still returns 1 and marks the corpse.
    // Its result says that the corpse was used, not that something was found.
    EXPECT_EQ(SkillsDoCorpsePotion(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(StatesHasState(soft, SKILLS_STATE_CORPSE_USED));
    EXPECT_EQ(Items(), before);
    row_->nCalc[0] = Compile("100");
    // The chance is now 100, so the 0 can come only from the mark on the corpse and not from a
    // failed roll.
    EXPECT_EQ(SkillsDoCorpsePotion(Game(), p, kSkill, 1), 0) << "used";
    EXPECT_EQ(SkillsStartNeedSoftCorpse(Game(), p, kSkill, 1), 0);
    // A fresh soft corpse gives the act's potion beside it.
    Unit* fresh = Corpse(56, 8, kCorpseSel | kSoft);
    PathSetTargetUnit(UnitsGetPath(p), fresh);
    EXPECT_EQ(SkillsDoCorpsePotion(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(Items(), before + 1);
    // The treasure marks its corpse when the roll fails too.
    Unit* other = Corpse(57, 12, kCorpseSel);
    PathSetTargetUnit(UnitsGetPath(p), other);
    row_->nCalc[0] = Compile("0");
    // Unlike the potion, the treasure returns 0 when its roll fails. The corpse is spent either
    // way.
    EXPECT_EQ(SkillsDoCorpseTreasure(Game(), p, kSkill, 1), 0);
    EXPECT_TRUE(StatesHasState(other, SKILLS_STATE_CORPSE_USED));
}

TEST_F(SkillBerserkerTest, ThePotionTableHasNoRowPastTheLastAct)
{
    EXPECT_STREQ(SkillsGetCorpsePotion(0, 0, 0), "hp2 ");
    EXPECT_STREQ(SkillsGetCorpsePotion(0, 0, 2), "rvs ");
    EXPECT_STREQ(SkillsGetCorpsePotion(1, 1, 1), "mp5 ");
    EXPECT_STREQ(SkillsGetCorpsePotion(2, 4, 0), "hp5 ");
    // The second index runs from 0 to 4 and the first from 0 to 2. A step past either end, or -1,
    // gives null, so a caller has to check before it reads the code.
    EXPECT_EQ(SkillsGetCorpsePotion(0, 5, 0), nullptr);
    EXPECT_EQ(SkillsGetCorpsePotion(2, -1, 0), nullptr);
    EXPECT_EQ(SkillsGetCorpsePotion(3, 0, 0), nullptr);
}

TEST_F(SkillBerserkerTest, ACorpseMissileGoesBySizeLargeBeforeSmall)
{
    const std::int32_t a = AnyMissile();
    std::int32_t b = -1, c = -1;
    // The search takes the next two filled rows after the first missile, skipping gaps: if row a +
    // 1 is empty and the two after it are filled, b is a + 2 and c is a + 3. It stops once c is
    // set.
    for (std::int32_t i = a + 1; i < DataTblsGetMissilesCount() && c < 0; ++i)
        if (DataTblsGetMissilesRecord(i))
            (b < 0 ? b : c) = i;
    ASSERT_GT(c, 0);
    row_->wSrvmissilea = static_cast<std::uint16_t>(a);
    row_->wSrvmissileb = static_cast<std::uint16_t>(b);
    row_->wSrvmissilec = static_cast<std::uint16_t>(c);
    struct Case
    {
        std::uint32_t flags;
        std::int32_t missile;
    };
    Unit* p = Caster(50, 10, kSkill);
    int y = 6;
    // No size bit fires the first missile, small the second and large the third. The last case
    // sets both bits and still wants the third, so the large bit has to be tested first.
    for (const Case& k : {Case{0, a}, Case{kSmall, b}, Case{kLarge, c}, Case{kLarge | kSmall, c}})
    {
        // The row's y goes 8, 10, 12, 14, so no two corpses share a spot. Making the corpse right
        // before the call also puts this case's size bits into the shared row.
        Unit* corpse = Corpse(55, y += 2, kCorpseSel | kSoft | k.flags);
        PathSetTargetUnit(UnitsGetPath(p), corpse);
        ASSERT_EQ(SkillsDoCorpseMissile(Game(), p, kSkill, 1), 1) << k.flags;
        std::int32_t fired = -1;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MISSILE)
                {
                    fired = static_cast<std::int32_t>(u->classId);
                    // The class is read before the unit is removed, and the inner loop stops at
                    // once because the removed unit's link must not be followed. Clearing the
                    // missile also means the next case finds just its own.
                    SUnitRemoveUnit(Game(), u);
                    break;
                }
        EXPECT_EQ(fired, k.missile) << k.flags;
        EXPECT_TRUE(StatesHasState(corpse, SKILLS_STATE_CORPSE_GONE));
    }
}
} // namespace

namespace
{
TEST_F(SkillBerserkerTest, AMissileMeetingAnAllyRenewsTheSkillsStateOnIt)
{
    Unit* p = Caster(50, 10, kSkill);
    Unit* ally = Caster(52, 10, -1);
    const auto& hooks = MissilesGetServiceHooks();
    ASSERT_TRUE(hooks.allyEffect) << "installed with the skills";
    // The hook is called directly, the way a missile meeting an ally would reach it, so this
    // covers the connection to the skills without flying a missile.
    hooks.allyEffect(Game(), p, ally, kSkill, 1);
    EXPECT_TRUE(StatesHasState(ally, kState));
    EXPECT_EQ(Expiry(ally), 100);
    row_->wAurastate = 0xFFFF;
    EXPECT_EQ(SkillsRenewAuraState(Game(), ally, p, kSkill, 1), 0) << "no state row";
}
} // namespace

TEST_F(SkillBerserkerTest, TheLureCursesALurableMonsterAndTurnsItOnTheShouter)
{
    // The curse comes from the target state of the row and not from wAurastate, which the fixture
    // fills in for the shouter's own state.
    row_->wAuratargetstate = static_cast<std::uint16_t>(kState);
    Unit* p = Caster(50, 10, kSkill);
    Use(p, kSkill);
    EXPECT_EQ(SkillsDoCurseAndLure(Game(), p, kSkill, 1), 0) << "nobody within 20";
    Unit* far = Spawn(0, 75, 10);
    Unit* dead = Spawn(0, 55, 10);
    dead->mode = 12;
    // The far monster is 25 away, past the reach of 20. The dead one is only 5 away and is passed
    // over because of its mode.
    EXPECT_EQ(SkillsDoCurseAndLure(Game(), p, kSkill, 1), 0) << "the dead and the far are no victims";
    Unit* near = Spawn(0, 58, 10);
    ASSERT_TRUE(SkillsIsLurable(Game(), near));
    EXPECT_EQ(SkillsDoCurseAndLure(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(StatesHasState(near, kState));
    EXPECT_FALSE(StatesHasState(far, kState));
    EXPECT_EQ(PathGetTargetUnit(UnitsGetPath(near)), p) << "it goes for the shouter";
    // The action target, when lurable, is taken before the nearest.
    Unit* aimed = Spawn(0, 60, 10);
    // This monster is 10 away and the one already cursed is 8 away, so the nearest would win if
    // the action target were not tried first.
    PathSetTargetUnit(UnitsGetPath(p), aimed);
    EXPECT_EQ(SkillsDoCurseAndLure(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(StatesHasState(aimed, kState));
    row_->wAuratargetstate = 0xFFFF;
    EXPECT_EQ(SkillsDoCurseAndLure(Game(), p, kSkill, 1), 0) << "no state to curse with";
}
