// The monsters' summons, revives and heals: the split that kills its caster even when nothing
// fits, the spot summon that always ends its mode and frees its spot, the heals' percentages
// past 32 bits, the revive that needs a free place, the corpse meal that spares a held
// hireling, and the state on allies of the listed classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "skill_fixture.h"
#include "model/collision_map.h"
#include "model/monster_class.h"
#include "model/units/unit_search.h"
#include "model/paths/dynamic_path.h"
#include "model/stats/stat_ids.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/monster_region.h"
#include "server/pets/pets.h"
#include "server/single_summon.h"
#include "server/unit_anim_events.h"
#include "server/unit_warps.h"
#include "skills/skills_monster_summons.h"

namespace
{
// Calls the monster summon, revive, heal and meal functions directly and reads the outcome from
// life, unit flags, pending events and the collision map. Caster, summons and targets mostly share
// one sample class, so new units are told apart by a mark flag, by a count or by comparing lists.
// Most tests put the count or percentage under test into the first calc of the shared skill row.
// The spot summon works in two stages: its start reserves a square and defers the caster's death,
// and its do function or any earlier end of the mode must undo both. Rows and walls outlast a
// case, so loops set them anew or clear them.
constexpr std::int32_t kSkill = 319;
constexpr std::uint32_t kCls = 0;

// Caster in this class makes a monster and hides any Caster of the base fixture, so a player has
// to come from Player or Owner.
class SkillMonsterSummonsTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
        MonsterRegionCreateAll(Game());
        row_ = PlainRow(kSkill);
        // All calcs start at 0, so a test sets only those it is about.
        for (int i = 0; i < 4; ++i)
            row_->nCalc[i] = Compile("0");
        row_->wSummon = kCls;
        row_->nSummode = MONMODE_NEUTRAL;
        // The class spawns its own kind at an offset of (3, 0): a caster at (60, 10) has its spot
        // at (63, 10).
        Row(kCls)->nSpawn = static_cast<std::int16_t>(kCls);
        Row(kCls)->nSpawnX = 3;
        Row(kCls)->nSpawnY = 0;
        Row(kCls)->nSpawnMode = MONMODE_NEUTRAL;
    }
    void TearDown() override
    {
        // The pet lists go first, while their players and the game still exist.
        for (Unit* p : owners_)
            PlayerPetsFreeLists(Game(), p);
        SUnitForgetSingleSummons(Game());
        MonsterRegionFreeAll(Game());
        SkillTest::TearDown();
    }
    // A monster of the sample class with the skill in use.
    Unit* Caster(int x, int y = 10)
    {
        Unit* m = Spawn(kCls, x, y);
        SkillsSetBaseLevel(m, kSkill, 1, 0);
        Use(m, kSkill);
        return m;
    }
    void Aim(Unit* m, Unit* t) { PathSetTargetUnit(UnitsGetPath(m), t); }
    static std::int32_t Life(Unit* u) { return StatsGetUnitStat(u, kStatLife, 0); }
    // Takes raw values in 1/256 points, not whole points, so that the heal tests can choose exact
    // products.
    static void SetLife(Unit* u, std::int32_t life, std::int32_t maximum)
    {
        StatsSetUnitStat(u, kStatMaxLife, maximum, 0);
        StatsSetUnitStat(u, kStatLife, life, 0);
    }
    // Walks every bucket of the monster hash and looks at no mode, so a corpse counts for as long
    // as it stays in the table.
    int Monsters()
    {
        int n = 0;
        for (Unit* head : Game()->unitHash[UNIT_MONSTER])
            for (Unit* u = head; u; u = u->nextInHash)
                ++n;
        return n;
    }
    // A unit must have every bit of flags, not just one of them.
    std::vector<Unit*> MonstersWith(std::uint32_t flags)
    {
        std::vector<Unit*> out;
        for (Unit* head : Game()->unitHash[UNIT_MONSTER])
            for (Unit* u = head; u; u = u->nextInHash)
                if ((u->flags & flags) == flags)
                    out.push_back(u);
        return out;
    }
    // Both bounds are inclusive. The bits belong to no unit, so they stay until something clears
    // them.
    void Block(int x0, int x1, int y0, int y1)
    {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                CollisnSetMaskAt(RoomAt(x), x, y, 0x1);
    }
    // Remembers the player, so that TearDown can free the lists allocated here.
    Unit* Owner(int x)
    {
        Unit* p = Player(x, 10);
        PlayerPetsAllocLists(Game(), p);
        owners_.push_back(p);
        return p;
    }
    // The sample class's row at another id, so that a case can stand for a class the code lists.
    static std::uint32_t Copy(std::uint32_t cls)
    {
        *Row(static_cast<std::int32_t>(cls)) = *Row(kCls);
        // The whole row was copied, id included, so the id has to be set back to the row's own
        // index.
        Row(static_cast<std::int32_t>(cls))->wId = static_cast<std::uint16_t>(cls);
        return cls;
    }
    SkillsRecord* row_ = nullptr;
    std::vector<Unit*> owners_;
};

// The caster's death doesn't depend on the number made: walls that leave no room and a count of 0
// still give a result of 1 and a dead caster.
TEST_F(SkillMonsterSummonsTest, TheSplitMakesUpToItsCountAndTheCasterDiesEvenWhenNothingFits)
{
    struct Case
    {
        const char* count;
        bool blocked;
        int made;
    };
    for (const Case& c : {Case{"3", false, 3}, Case{"3", true, 0}, Case{"0", false, 0}})
    {
        Unit* m = Caster(60);
        row_->nCalc[0] = Compile(c.count);
        // The caster is spawned before the walls go up, because they cover its own square too.
        if (c.blocked)
            Block(30, 90, 0, 39);
        // Summons of earlier cases are still in the table, so only the growth is compared.
        const std::size_t before = MonstersWith(SKILLS_SUMMONED_MARK).size();
        EXPECT_EQ(SkillsDoSpawnAndDie(Game(), m, kSkill, 1), 1) << c.count;
        EXPECT_EQ(static_cast<int>(MonstersWith(SKILLS_SUMMONED_MARK).size() - before), c.made) << c.count;
        EXPECT_TRUE(MonstersIsDeadOrDying(m)) << "the caster dies whatever it made";
        // Clears the same rectangle that Block filled, so the next case starts on open ground.
        if (c.blocked)
            for (int x = 30; x <= 90; ++x)
                for (int y = 0; y <= 39; ++y)
                    CollisnClearMaskAt(RoomAt(x), x, y, 0x1);
    }
    // Without a class to make nothing happens, the caster lives.
    Row(kCls)->nSpawn = -1;
    Unit* m = Caster(90);
    EXPECT_EQ(SkillsDoSpawnAndDie(Game(), m, kSkill, 1), 0);
    EXPECT_FALSE(MonstersIsDeadOrDying(m));
}

TEST_F(SkillMonsterSummonsTest, HealsFormTheirPercentagesIn64Bits)
{
    // v x p overflowed 32 bits where v is below 0x100000 and p above 0x7FFF / v.
    struct Case
    {
        std::int32_t life, maximum;
        const char* percent;
        std::int64_t after;
    };
    // The largest 32-bit value as maximum life, so the cap can't hide a wrong product.
    constexpr std::int32_t kBig = 0x7FFFFFFF;
    // 0xF0000 is 983040: x 40000 / 100 gives 393216000, though the product itself needs 64 bits.
    // 0x200000 is 2097152 and is divided first: 20971 x 50 = 1048550, where multiplying first
    // would give 1048576. In the third case 1000 points plus half would be 1500 and stop at the
    // maximum of 1100; the last shows that 0 percent changes nothing.
    for (const Case& c : {Case{0xF0000, kBig, "40000", 0xF0000 + std::int64_t{0xF0000} * 40000 / 100},
                          Case{0x200000, kBig, "50", 0x200000 + 0x200000 / 100 * 50},
                          Case{1000 << 8, 1100 << 8, "50", 1100 << 8}, Case{500, 1000, "0", 500}})
    {
        Unit* m = Caster(40);
        SetLife(m, c.life, c.maximum);
        row_->nCalc[0] = Compile(c.percent);
        EXPECT_EQ(SkillsDoHealSelf(Game(), m, kSkill, 1), 1);
        EXPECT_EQ(Life(m), c.after) << c.life << " x " << c.percent;
    }
    // The meal heals by the corpse's maximum life at the same rule.
    Unit* eater = Caster(70);
    SetLife(eater, 256, kBig);
    Unit* corpse = Spawn(kCls, 71, 10);
    // The corpse has no life left, so a gain can only come from its maximum.
    SetLife(corpse, 0, 0xF0000);
    SUnitSetMode(Game(), corpse, MONMODE_DEAD);
    Aim(eater, corpse);
    row_->nCalc[0] = Compile("40000");
    EXPECT_EQ(SkillsDoEatCorpse(Game(), eater, kSkill, 1), 1);
    EXPECT_EQ(Life(eater), 256 + std::int64_t{0xF0000} * 40000 / 100);
}

TEST_F(SkillMonsterSummonsTest, TheKinHealTakesItsRollBetweenTheClampedBounds)
{
    struct Case
    {
        const char *lo, *hi;
        std::int32_t minPercent, maxPercent;
    };
    // A lower bound above the upper one comes down to it, so 50 and 30 always give 30. The upper
    // bound is left out of the roll: 10 and 20 give 10 to 19. Bounds are held to 0 and 100, so -5
    // and 500 give 0 to 99.
    for (const Case& c :
         {Case{"50", "30", 30, 30}, Case{"10", "20", 10, 19}, Case{"-5", "500", 0, 99}, Case{"0", "0", 0, 0}})
    {
        Unit* m = Caster(40);
        Unit* kin = Spawn(kCls, 41, 10);
        // Starting from 0, the life read afterwards is the amount healed.
        SetLife(kin, 0, 1000 << 8);
        Aim(m, kin);
        row_->nCalc[0] = Compile(c.lo);
        row_->nCalc[1] = Compile(c.hi);
        ASSERT_EQ(SkillsDoHealTarget(Game(), m, kSkill, 1), 1);
        const std::int32_t healed = Life(kin);
        // One percent of 1000 points is 256000 / 100 = 2560 raw, so 10 percent is 25600. The floor
        // of 256 is one whole point, which even a roll of 0 heals.
        EXPECT_GE(healed, std::max(256, (1000 << 8) / 100 * c.minPercent)) << c.lo << " " << c.hi;
        EXPECT_LE(healed, std::max(256, (1000 << 8) / 100 * c.maxPercent)) << c.lo << " " << c.hi;
        EXPECT_TRUE(m->flags & SKILLS_MISSILE_FIRED);
    }
    Unit* alone = Caster(80);
    EXPECT_EQ(SkillsDoHealTarget(Game(), alone, kSkill, 1), 0) << "no target, no heal";
}

TEST_F(SkillMonsterSummonsTest, TheSpotSummonReservesItsSpotAndDoNinetyOneAlwaysEndsTheMode)
{
    Unit* m = Caster(60);
    ASSERT_EQ(SkillsStartSummonAtSpot(Game(), m, kSkill, 1), 1);
    Skill* used = UnitsGetUsedSkill(m);
    // The start leaves its plan in the skill's three target slots: the class to make, then x = 60
    // + 3 and y = 10 + 0. The do function runs later and works from a spot chosen here.
    EXPECT_EQ(SkillsGetTargetUnitId(used), kCls);
    EXPECT_EQ(SkillsGetTargetUnitType(used), 63u);
    EXPECT_EQ(SkillsGetSecondUnitId(used), 10u);
    EXPECT_TRUE(CollisnGetMaskForPattern(RoomAt(63), 63, 10, SKILLS_SPOT_RESERVE_PATTERN, 0x100));
    EXPECT_TRUE(StatesHasState(m, MONSTER_STATE_DEFER_DEATH));

    EXPECT_EQ(SkillsDoSummonAtSpot(Game(), m, kSkill, 1), 1);
    const auto made = MonstersWith(SKILLS_SPOT_SUMMON_MARK);
    ASSERT_EQ(made.size(), 1u);
    // The summon may land beside the spot, so up to three squares of drift are accepted.
    EXPECT_LE(std::abs(UnitsGetX(made[0]) - 63), 3);
    EXPECT_FALSE(StatesHasState(m, MONSTER_STATE_DEFER_DEATH));
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_END), 1) << "the mode ends on the next frame";
    SUnitRemoveUnit(Game(), made[0]);
    SUnitRemoveUnit(Game(), m);

    // The failing paths end the mode too and leave no reservation behind.
    struct Case
    {
        const char* name;
        std::function<void()> spoil;
    };
    // An offset of 100 puts the spot at x 160. The cast stores -60 as the byte 196, which leads to
    // 60 - 60 = 0 when read as signed. The walls reach six squares either side of x 63 and seven
    // either side of y 10; they are never cleared, so that case has to come last.
    const Case cases[] = {
        {"a place outside the near rooms", [] { Row(kCls)->nSpawnX = 100; }},
        {"a zero coordinate", [] { Row(kCls)->nSpawnX = static_cast<std::uint8_t>(-60); }},
        {"a spot walled in", [this] { Block(57, 69, 3, 17); }},
    };
    for (const Case& c : cases)
    {
        // Undoes the offset of the case before.
        Row(kCls)->nSpawnX = 3;
        c.spoil();
        Unit* caster = Caster(60, 10);
        // The start succeeds even for a spoiled spot; only the do function reports the failure.
        ASSERT_EQ(SkillsStartSummonAtSpot(Game(), caster, kSkill, 1), 1) << c.name;
        EXPECT_EQ(SkillsDoSummonAtSpot(Game(), caster, kSkill, 1), 0) << c.name;
        EXPECT_EQ(FramesTo(caster, MONSTER_EVENT_END), 1) << c.name;
        EXPECT_FALSE(StatesHasState(caster, MONSTER_STATE_DEFER_DEATH)) << c.name;
        EXPECT_FALSE(CollisnGetMaskForPattern(RoomAt(63), 63, 10, SKILLS_SPOT_RESERVE_PATTERN, 0x100)) << c.name;
        SUnitRemoveUnit(Game(), caster);
    }
}

TEST_F(SkillMonsterSummonsTest, AnyEndOfTheModeBeforeDoNinetyOneFreesTheSpotAndSettlesTheDeath)
{
    Row(kCls)->nSpawnX = 0;
    Row(kCls)->nSpawnY = 5; // a spot no unit stands on
    // The do function is never called here, so the mode change itself has to free the square and
    // end the deferral.
    for (std::uint32_t end : {MONMODE_GET_HIT, MONMODE_NEUTRAL, MONMODE_DEATH})
    {
        Unit* m = Caster(60, 10);
        ASSERT_EQ(SkillsStartSummonAtSpot(Game(), m, kSkill, 1), 1);
        // Shows that the square was held at all; otherwise the check after the mode change would
        // prove nothing.
        ASSERT_TRUE(CollisnGetMaskAt(RoomAt(60), 60, 15, 0x100));
        MonsterSetMode(Game(), m, end, nullptr);
        EXPECT_FALSE(CollisnGetMaskAt(RoomAt(60), 60, 15, 0x100)) << end;
        EXPECT_FALSE(StatesHasState(m, MONSTER_STATE_DEFER_DEATH)) << end;
        SUnitRemoveUnit(Game(), m);
    }
    // Nor does a removal leave the spot held.
    Unit* removed = Caster(60, 10);
    ASSERT_EQ(SkillsStartSummonAtSpot(Game(), removed, kSkill, 1), 1);
    ASSERT_TRUE(CollisnGetMaskAt(RoomAt(60), 60, 15, 0x100));
    SUnitRemoveUnit(Game(), removed);
    EXPECT_FALSE(CollisnGetMaskAt(RoomAt(60), 60, 15, 0x100)) << "removed";
    // A kill while the spot is held waits for the hold to end, then lands.
    Unit* m = Caster(60, 10);
    ASSERT_EQ(SkillsStartSummonAtSpot(Game(), m, kSkill, 1), 1);
    StatsSetUnitStat(m, kStatLife, 0, 0);
    StatesSetUnitState(m, SUNIT_STATE_DEFERRED_DEATH, 1); // what a kill meanwhile leaves
    // The mode asked for is a hit reaction, yet the unit ends dead: leaving the summon mode
    // settles the deferred death.
    MonsterSetMode(Game(), m, MONMODE_GET_HIT, nullptr);
    EXPECT_TRUE(MonstersIsDeadOrDying(m));
    EXPECT_FALSE(CollisnGetMaskAt(RoomAt(60), 60, 15, 0x100));
}

TEST_F(SkillMonsterSummonsTest, ASpotSummonerCastingThroughItsModeReturnsToNeutralAndThinksAgain)
{
    // The act-1 shaman's cast has its action frame; its AI is left out so that nothing but the
    // mode's own end can bring it back.
    constexpr std::uint32_t kShaman = 7;
    MonstersSetEventHandler(MONSTER_EVENT_AI, nullptr);
    // With both function numbers in the row, the cast runs through the normal skill path, start
    // first and do function on the action frame, not by direct calls as in the other tests.
    row_->wSrvstfunc = 49;
    row_->wSrvdofunc = 91;
    Row(kShaman)->nSpawn = static_cast<std::int16_t>(kCls);
    Row(kShaman)->nSpawnX = 3;
    Row(kShaman)->nSpawnY = 0;
    Row(kShaman)->nSpawnMode = MONMODE_NEUTRAL;
    Unit* m = Spawn(kShaman, 60, 10);
    SkillsSetBaseLevel(m, kSkill, 1, 0);
    Unit* p = Player(66, 10);
    ASSERT_TRUE(AiTaticsUseSkill(Game(), m, MONMODE_CAST, kSkill, p, 0, 0));
    ASSERT_EQ(m->mode, MONMODE_CAST);
    ASSERT_TRUE(StatesHasState(m, MONSTER_STATE_DEFER_DEATH));
    // The limit of 100 frames lets a cast that never ends fail at the mode check below instead of
    // looping forever.
    for (int frames = 0; frames < 100 && m->mode == MONMODE_CAST; ++frames)
    {
        Frames(1);
        ASSERT_EQ(AiCountFrozenMonsters(Game()), 0) << "frame " << frames;
    }
    EXPECT_TRUE(SkillsGetRunRecord().doFn[91]);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL) << "the caster left its skill mode";
    EXPECT_EQ(MonstersWith(SKILLS_SPOT_SUMMON_MARK).size(), 1u);
    EXPECT_FALSE(StatesHasState(m, MONSTER_STATE_DEFER_DEATH));
    // A result above -1 means that such an event is scheduled.
    EXPECT_GT(FramesTo(m, MONSTER_EVENT_AI), -1) << "its AI comes back";
}

TEST_F(SkillMonsterSummonsTest, TheSummonAheadStepsTowardTheTarget)
{
    struct Case
    {
        int tx, ty;
        int sx, sy; // the sign of the step
    };
    // Only the direction is checked, not the distance: a target at x 70 seen from 60 must give a
    // positive dx and a dy of 0.
    for (const Case& c : {Case{70, 10, 1, 0}, Case{50, 10, -1, 0}, Case{60, 20, 0, 1}})
    {
        Unit* m = Caster(60, 10);
        Unit* t = Player(c.tx, c.ty);
        Aim(m, t);
        const auto before = MonstersWith(SKILLS_SUMMONED_MARK);
        ASSERT_EQ(SkillsDoSummonAhead(Game(), m, kSkill, 1), 1) << c.tx << "," << c.ty;
        const auto after = MonstersWith(SKILLS_SUMMONED_MARK);
        // Exactly one new unit is required, so the search below is sure to find it before it is
        // read.
        ASSERT_EQ(after.size(), before.size() + 1);
        Unit* made = nullptr;
        for (Unit* u : after)
            if (std::find(before.begin(), before.end(), u) == before.end())
                made = u;
        const int dx = UnitsGetX(made) - 60, dy = UnitsGetY(made) - 10;
        EXPECT_EQ((dx > 0) - (dx < 0), c.sx) << c.tx << "," << c.ty;
        EXPECT_EQ((dy > 0) - (dy < 0), c.sy) << c.tx << "," << c.ty;
        // All three are removed, so every case starts with the same free squares.
        SUnitRemoveUnit(Game(), made);
        SUnitRemoveUnit(Game(), t);
        SUnitRemoveUnit(Game(), m);
    }
    EXPECT_EQ(SkillsDoSummonAhead(Game(), Caster(90), kSkill, 1), 0) << "no target";
}

TEST_F(SkillMonsterSummonsTest, TheReviveRaisesOnlyTheDeadWhoseSpotIsFree)
{
    Unit* m = Caster(60);
    Unit* fallen = Spawn(kCls, 64, 10);
    SetLife(fallen, 5 << 8, 300 << 8);
    Aim(m, fallen);
    EXPECT_EQ(SkillsDoReviveTarget(Game(), m, kSkill, 1), 0) << "a living target";
    SUnitDmgKillUnit(Game(), fallen, m, 1);
    ASSERT_TRUE(MonstersIsDeadOrDying(fallen));
    // Aimed again after the death, so the refusal that follows comes from the taken square and not
    // from a lost target.
    Aim(m, fallen);
    // Someone stands on it now.
    Unit* squatter = Spawn(kCls, 64, 10);
    // The squatter must stand exactly on the fallen unit's square; had it been placed elsewhere,
    // the refusal would say nothing about a taken place.
    ASSERT_TRUE(squatter);
    ASSERT_EQ(UnitsGetX(squatter), 64);
    ASSERT_EQ(UnitsGetY(squatter), 10);
    EXPECT_EQ(SkillsDoReviveTarget(Game(), m, kSkill, 1), 0) << "the place is taken";
    SUnitRemoveUnit(Game(), squatter);
    // The same call with the same target succeeds once the square is free.
    ASSERT_EQ(SkillsDoReviveTarget(Game(), m, kSkill, 1), 1);
    EXPECT_FALSE(MonstersIsDeadOrDying(fallen));
    EXPECT_EQ(Life(fallen), 300 << 8);
    // Every bit of the mask must be set, the three of 0xE and two more, so the whole value is
    // compared.
    EXPECT_EQ(fallen->flags & 0x0402000Eu, 0x0402000Eu);
    EXPECT_TRUE(CollisnGetMaskAt(RoomAt(64), 64, 10, 0x100)) << "it stands in the collision map again";
}

TEST_F(SkillMonsterSummonsTest, TheMealTakesOnlyTheDeadThatNoPlayerHolds)
{
    Unit* eater = Caster(60);
    SetLife(eater, 10 << 8, 1000 << 8);
    row_->nCalc[0] = Compile("50");
    // Makes a body with no life and a maximum of 100 points; the mode decides whether it counts as
    // dead or still dying.
    auto corpseAt = [&](int x, std::uint32_t mode)
    {
        Unit* c = Spawn(kCls, x, 10);
        SetLife(c, 0, 100 << 8);
        SUnitSetMode(Game(), c, mode);
        return c;
    };
    Unit* dying = corpseAt(61, MONMODE_DEATH);
    Aim(eater, dying);
    EXPECT_EQ(SkillsDoEatCorpse(Game(), eater, kSkill, 1), 0) << "dying is not dead";
    EXPECT_EQ(Life(eater), 10 << 8);

    Unit* p = Owner(30);
    Unit* hireling = corpseAt(62, MONMODE_DEAD);
    ASSERT_EQ(PlayerPetsAddSummonedPet(Game(), p, hireling, PET_TYPE_HIRELING, 1), 1);
    const std::uint32_t hirelingId = hireling->unitId;
    Aim(eater, hireling);
    EXPECT_EQ(SkillsDoEatCorpse(Game(), eater, kSkill, 1), 0) << "a held hireling waits for its player";
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, hirelingId), hireling);

    Unit* corpse = corpseAt(63, MONMODE_DEAD);
    // Taken before the meal: the unit is gone afterwards, so it is looked up by id and its pointer
    // is not read again.
    const std::uint32_t id = corpse->unitId;
    Aim(eater, corpse);
    EXPECT_EQ(SkillsDoEatCorpse(Game(), eater, kSkill, 1), 1);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, id), nullptr) << "eaten";
    // 50 percent of the corpse's 100 points is added to the eater's 10, which gives 60, far below
    // its maximum of 1000.
    EXPECT_EQ(Life(eater), (10 << 8) + (50 << 8));
}

TEST_F(SkillMonsterSummonsTest, TheClassStateReachesOnlyAlliesOfTheListedClasses)
{
    row_->nParam[3] = 5;
    Unit* m = Caster(60);
    Unit* p = Player(61, 10);
    Aim(m, p);
    struct Case
    {
        std::uint32_t cls;
        bool enemy;
        bool gets;
    };
    std::vector<std::pair<Unit*, Case>> units;
    int x = 58;
    // 141 goes without the state as an enemy, while 146 and 395 are allies and go without it
    // because of their class.
    for (const Case& c : {Case{141, true, false}, Case{400, false, true}, Case{143, false, true},
                          Case{146, false, false}, Case{395, false, false}})
    {
        // Copy gives each id the same sample row, so the units differ by class number and side,
        // not by other row data.
        Unit* u = Spawn(Copy(c.cls), x++, 12);
        ASSERT_TRUE(u) << c.cls;
        if (c.enemy)
            SUnitSetAlignment(u, 2, 0);
        units.push_back({u, c});
    }
    // One call with all five units in place, so one cast has to sort them.
    ASSERT_EQ(SkillsDoStateOnClassAllies(Game(), m, kSkill, 1), 1);
    for (auto& [u, c] : units)
    {
        EXPECT_EQ(StatesHasState(u, SKILLS_STATE_CLASS_ALLIES) != 0, c.gets) << c.cls;
    }
}

TEST_F(SkillMonsterSummonsTest, TheFormationLandsAroundItsTargetButNeverInTown)
{
    row_->wSummon = static_cast<std::uint16_t>(Copy(340));
    Unit* m = Caster(60);
    Unit* p = Player(66, 10);
    Aim(m, p);
    const int before = Monsters();
    ASSERT_EQ(SkillsDoSummonFormation(Game(), m, kSkill, 1), 1);
    EXPECT_GT(Monsters(), before);
    for (Unit* head : Game()->unitHash[UNIT_MONSTER])
        for (Unit* u = head; u; u = u->nextInHash)
            if (u != m)
                EXPECT_LE(UnitsGetDistance(u, p), 12);
    // Caster, target and row stay as they were, so the refusal can only come from the room's new
    // level.
    SetRoomLevel(1, 1); // the first act's town
    const int now = Monsters();
    EXPECT_EQ(SkillsDoSummonFormation(Game(), m, kSkill, 1), 0);
    EXPECT_EQ(Monsters(), now);
}
} // namespace

namespace
{
TEST_F(SkillMonsterSummonsTest, TheSampleBroodSplitterLeavesItsBroodAsItDies)
{
    constexpr std::uint32_t kSplitter = 751;
    ASSERT_LT(kSplitter, static_cast<std::uint32_t>(DataTblsGetMonStatsCount()));
    Unit* m = Spawn(kSplitter, 60, 10);
    ASSERT_TRUE(m);
    // Takes the skill from the class's own row, so the table data is tested and not the values
    // that SetUp writes for class 0.
    const std::int32_t split = Row(kSplitter)->nSkill[1];
    Use(m, split);
    // Counts the splitter too. Its corpse is still counted after the call, so the difference is
    // the brood alone.
    const int before = Monsters();
    ASSERT_EQ(SkillsDoSpawnAndDie(Game(), m, split, 1), 1);
    EXPECT_EQ(Monsters() - before, 3) << "calc1 of the sample row";
    EXPECT_TRUE(MonstersIsDeadOrDying(m));
}
} // namespace
