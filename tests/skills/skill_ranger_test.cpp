// The ranger's skills: the shot and strike sequences and their counts, the line of missiles,
// the aimed missile and the chain shot, the state put on the units around, the bound
// summon's share of life and the ammunition a shot needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "skill_fixture.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/missiles/missile_data.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "server/items/item_create.h"
#include "server/pets/pets.h"
#include "monsters/monster_events.h"
#include "skills/skills_ranger.h"
#include "tables/items/items.h"
#include "tables/monsters/monsters.h"
#include "util/excel_index.h"

namespace
{
// The tests here rewrite this one skill row, then call the skill functions directly with its id
// and level 1, so a formula has to be compiled into the row before the call that reads it.
constexpr std::int32_t kSkill = 319;
// Each number serves twice in Worn: as the column in the body grid and as the item's body
// location, so the two agree.
constexpr std::int32_t kRightHand = 4, kLeftHand = 5;

// Fixture around a shared skill row: a test sets formulas through row_, puts up a caster and
// monsters, calls a start or do function by hand and reads the result from the skill, the missiles
// or the stats.
class SkillRangerTest : public SkillTest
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
        ASSERT_GT(missile_, 0);
        // Both missile fields name the same class, so a test counting missiles gets the same kind
        // whichever field a function reads. 0xFFFF in a field means no missile row, which the
        // aimed missile test uses for its refusal.
        row_->wSrvmissilea = row_->wSrvmissileb = static_cast<std::uint16_t>(missile_);
        row_->wSrvmissilec = 0xFFFF;
        // No element and four formulas of 0 make the baseline, so a test needs to set only the
        // values it is about.
        row_->nEType = 0;
        for (int i = 0; i < 4; ++i)
            row_->nCalc[i] = Compile("0");
    }
    // Makes an item from its code and wears it in the given hand. It returns null if the item
    // cannot be created; a quantity of 0 leaves the stat as creation set it.
    Unit* Worn(Unit* p, const char* code, std::int32_t hand, std::int32_t quantity = 0)
    {
        const std::int32_t cls = DataTblsGetItemIndexFromCode(ExcelMakeCode(code));
        Unit* item = ItemsCreateItemFromClass(p, cls, Game(), ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
        if (!item)
            return nullptr;
        // An EXPECT because gtest's fatal assertions only work in functions returning void. A
        // failed placement is reported, but the item still goes on to be marked as worn.
        EXPECT_EQ(InventoryPlaceItem(p->inventory, item, hand, 0, INVENTORY_BODY_GRID, 0), 1) << code;
        ItemsSetBodyLoc(item, static_cast<std::uint32_t>(hand));
        ItemsSetOwnerId(item, p->unitId);
        item->mode = ITEM_MODE_WORN;
        if (quantity)
            StatsSetUnitStat(item, kStatQuantity, quantity, 0);
        return item;
    }
    // A ranger with a bow and a quiver of `arrows`, using the skill.
    Unit* Archer(int x, int y, std::int32_t arrows = 30)
    {
        // The bow and quiver are put on before Use selects the skill. Each call overwrites
        // quiver_, so it stands for the latest archer's quiver only.
        Unit* p = Caster(x, y, kSkill);
        Worn(p, "sbw", kRightHand);
        quiver_ = Worn(p, "aqv", kLeftHand, arrows);
        Use(p, kSkill);
        return p;
    }
    // Gathers the missiles room by room, then sorts them by unit id. Tests that index the result
    // rely on that order, since a line of missiles may be spread over several rooms.
    std::vector<Unit*> Missiles()
    {
        std::vector<Unit*> out;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MISSILE)
                    out.push_back(u);
        // In the order they were made.
        std::sort(out.begin(), out.end(), [](Unit* a, Unit* b) { return a->unitId < b->unitId; });
        return out;
    }
    void ClearMissiles()
    {
        // Missiles() returns a vector of its own, so removing units here does not disturb a walk
        // along nextInRoom. Pointers taken from an earlier call must not be used afterwards.
        for (Unit* m : Missiles())
            SUnitRemoveUnit(Game(), m);
    }
    // In the stat's own units, which the tests write as points shifted left by 8.
    std::int32_t Life(Unit* u) { return StatsGetUnitStat(u, kStatLife, 0); }
    SkillsRecord* row_ = nullptr;
    // Set by Archer. The shot that spends the last arrow also removes this item, after which the
    // pointer must not be followed.
    Unit* quiver_ = nullptr;
    std::int32_t missile_ = -1;
};

TEST_F(SkillRangerTest, AShotSequenceCountsTheUnitsAroundBetweenItsLeastAndMost)
{
    // One row per way of bounding the count: shots is what the start must record for that many
    // monsters and the two formulas.
    struct Case
    {
        int monsters;
        const char* most;  // calc1
        const char* least; // calc3
        std::uint32_t shots;
    };
    row_->nAurarangecalc = Compile("10");
    // The expected count is min(most, max(least, around)). Six around with most 3 gives 3; one
    // with least 4 gives 4; none with least 2 still gives 2; and when least 9 exceeds most 2, the
    // most wins with 2.
    for (const Case& c : {Case{6, "3", "1", 3}, Case{1, "5", "4", 4}, Case{2, "5", "1", 2}, Case{0, "5", "2", 2},
                          Case{3, "2", "9", 2}})
    {
        row_->nCalc[0] = Compile(c.most);
        row_->nCalc[2] = Compile(c.least);
        // A new archer for each case starts again with 30 arrows, which is why the quiver must
        // read 29 every time.
        Unit* p = Archer(50, 10);
        std::vector<Unit*> around;
        for (int i = 0; i < c.monsters; ++i)
            around.push_back(Spawn(0, 52 + i, 12));
        Skill* used = UnitsGetUsedSkill(p);
        EXPECT_EQ(SkillsStartShotSequence(Game(), p, kSkill, 1), 1) << c.most << " " << c.least;
        // A running sequence keeps its shots left in the skill's target unit id and the unit to
        // shoot next in its second unit id, so neither value should be read by its name here.
        EXPECT_EQ(SkillsGetTargetUnitId(used), c.shots) << c.monsters << " around, " << c.most << "/" << c.least;
        EXPECT_EQ(StatsGetUnitStat(quiver_, kStatQuantity, 0), 29) << "one arrow a sequence";
        // With nobody around, the sequence still starts with its least number of shots, but the
        // unit recorded for the next one is 0xFFFFFFFF, meaning none.
        if (around.empty())
            EXPECT_EQ(SkillsGetSecondUnitId(used), 0xFFFFFFFFu);
        else
            EXPECT_EQ(SkillsGetSecondUnitId(used), around.front()->unitId) << "the first by id";
        // These monsters would otherwise stand within range of the next case's archer and raise
        // its count.
        for (Unit* m : around)
            SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(SkillRangerTest, ABowWithoutArrowsRefusesAndAMonsterSkipsThePlayersChecks)
{
    Unit* p = Archer(50, 10, 1);
    row_->nCalc[0] = Compile("3");
    // The id is read before the shot because the quiver no longer exists after it, and a lookup by
    // id can show that without touching the old pointer.
    const std::uint32_t quiverId = quiver_->unitId;
    EXPECT_EQ(SkillsStartShotSequence(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, quiverId), nullptr) << "the last arrow takes the quiver";
    EXPECT_EQ(SkillsStartNeedAmmunition(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsStartShotSequence(Game(), p, kSkill, 1), 0);
    // The monster was given neither bow nor quiver, so the same check that just refused the player
    // must let it pass.
    Unit* m = Spawn(0, 60, 10);
    EXPECT_EQ(SkillsStartNeedAmmunition(Game(), m, kSkill, 1), 1) << "a monster shoots without ammunition";
}

TEST_F(SkillRangerTest, AShotSequenceFiresAtTheRecordedUnitOrTheNextByIdWhenItDied)
{
    row_->nAurarangecalc = Compile("10");
    // Least and most are both 3, so the sequence has three shots however many units are counted.
    row_->nCalc[0] = Compile("3");
    row_->nCalc[2] = Compile("3");
    Unit* p = Archer(50, 10);
    Unit* a = Spawn(0, 53, 10);
    Unit* b = Spawn(0, 54, 12);
    Unit* c = Spawn(0, 55, 8);
    ASSERT_TRUE(a && b && c);
    Skill* used = UnitsGetUsedSkill(p);
    ASSERT_EQ(SkillsStartShotSequence(Game(), p, kSkill, 1), 1);
    ASSERT_EQ(SkillsGetSecondUnitId(used), a->unitId);
    // The skill still holds the id of a, which now finds no unit. The next shot has to pick its
    // target by id order, and b was spawned right after a.
    SUnitRemoveUnit(Game(), a); // the recorded target is gone
    EXPECT_EQ(SkillsDoShotSequence(Game(), p, kSkill, 1), 1);
    auto shots = Missiles();
    ASSERT_EQ(shots.size(), 1u);
    DynamicPath* path = UnitsGetPath(shots[0]);
    EXPECT_EQ(std::pair(PathGetTargetX(path), PathGetTargetY(path)), std::pair(UnitsGetX(b), UnitsGetY(b)))
        << "the next by id after the dead one";
    // One of three shots is spent, and the recorded unit moves on past b, the one just shot at, to
    // c.
    EXPECT_EQ(SkillsGetTargetUnitId(used), 2u);
    EXPECT_EQ(SkillsGetSecondUnitId(used), c->unitId);
    ClearMissiles();
    // Two shots are left: this one returns 1 because another follows, the next returns 0 because
    // it is the last. Both fire, so two missiles stand after the clearing above.
    EXPECT_EQ(SkillsDoShotSequence(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsDoShotSequence(Game(), p, kSkill, 1), 0) << "the last shot ends the mode";
    EXPECT_EQ(Missiles().size(), 2u);
    EXPECT_EQ(SkillsDoShotSequence(Game(), p, kSkill, 1), 0) << "none left: nothing fired";
    EXPECT_EQ(Missiles().size(), 2u);
}

TEST_F(SkillRangerTest, AStrikeSequenceEndsWhenNoFurtherUnitStandsInReach)
{
    // With calc1 at 4, the plain sequence gets min(4, units in reach), while the fixed one gets 4
    // as soon as one unit is in reach.
    row_->nCalc[0] = Compile("4");
    Unit* p = Caster(50, 10, kSkill);
    StatsSetUnitStat(p, 19, 5000, 0);
    Use(p, kSkill);
    Skill* used = UnitsGetUsedSkill(p);
    // Without anything in reach the plain sequence starts with nothing left, the fixed one not at all.
    EXPECT_EQ(SkillsStartStrikeSequence(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetTargetUnitId(used), 0u);
    EXPECT_EQ(SkillsStartFixedStrikes(Game(), p, kSkill, 1), 0);
    Unit* a = Spawn(0, 51, 10);
    Unit* b = Spawn(0, 51, 11);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(SkillsStartStrikeSequence(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetTargetUnitId(used), 2u) << "min(calc1, units in reach)";
    EXPECT_EQ(SkillsStartFixedStrikes(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetTargetUnitId(used), 4u) << "calc1 whatever the count";
    // A strike was made although the result is 0, so the count going from 4 to 3 is the sign of
    // it, not the return value.
    EXPECT_EQ(SkillsDoStrikeSequence(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsGetTargetUnitId(used), 3u);
    EXPECT_EQ(SkillsGetSecondUnitId(used), b->unitId) << "the next by id";
    // Both step out of reach: the sequence ends with strikes left.
    SUnitRemoveUnit(Game(), a);
    // Removal stands in for stepping away. With no unit to be found, the call returns 0 as before
    // but leaves the count at 3.
    SUnitRemoveUnit(Game(), b);
    EXPECT_EQ(SkillsDoStrikeSequence(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsGetTargetUnitId(used), 3u) << "no strike made";
}

TEST_F(SkillRangerTest, ALineOfMissilesFlagsItsOuterMissilesByCalc3)
{
    struct Case
    {
        const char* count;
        const char* plain;
        // Expected flag for each missile in order of creation; its length is also the number of
        // missiles that must appear.
        std::vector<bool> flagged;
    };
    // calc3 leaving one missile over (4 and 3) fires only the plain ones.
    for (const Case& c : {Case{"5", "0", {false, false, false, false, false}},
                          Case{"5", "1", {true, true, false, true, true}}, Case{"4", "3", {false, false, false}},
                          Case{"6", "1", {true, true, false, true, true, true}}, Case{"-2", "0", {}}})
    {
        row_->nCalc[0] = Compile(c.count);
        row_->nCalc[2] = Compile(c.plain);
        Unit* p = Archer(50, 10);
        PathSetTarget(UnitsGetPath(p), 60, 10);
        EXPECT_EQ(SkillsDoMissileLine(Game(), p, kSkill, 1), 1);
        // This holds for the count of -2 as well: the skill reports success and marks the caster
        // as having fired though no missile exists.
        EXPECT_TRUE(p->flags & SKILLS_MISSILE_FIRED);
        auto line = Missiles();
        ASSERT_EQ(line.size(), c.flagged.size()) << c.count << "/" << c.plain;
        std::int32_t fx = 0, fy = 0, sx = 0, sy = 0;
        // The expected line is worked out for calc1's count, not for the missiles seen: in the 4
        // and 3 case the three that fly take the first three places of a line of four. A negative
        // count is raised to 0 first.
        SkillsGetMissileLine(50, 10, 60, 10, std::max(std::atoi(c.count), 0), &fx, &fy, &sx, &sy);
        for (std::size_t i = 0; i < line.size(); ++i)
        {
            // The creator marks flag 0x10000 as the missile's flag 0x2.
            EXPECT_EQ((MissileGetFlags(line[i]) & 0x2) != 0, c.flagged[i])
                << c.count << "/" << c.plain << " #" << i;
            DynamicPath* path = UnitsGetPath(line[i]);
            // The aim runs along x from 50 to 60 at y 10, so the step from one missile to the next
            // shows in y.
            EXPECT_EQ(PathGetTargetY(path), fy + sy * static_cast<std::int32_t>(i)) << "across the aim";
        }
        ClearMissiles();
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(SkillRangerTest, AnAimedMissileRecordsItsTargetKindAndOffset)
{
    row_->nCalc[0] = Compile("40");
    Unit* p = Archer(50, 10);
    Unit* m = Spawn(0, 56, 13);
    // Aiming at a unit is recorded as kind 1, aiming at a bare point further down as kind 2.
    PathSetTargetUnit(UnitsGetPath(p), m);
    EXPECT_EQ(SkillsDoAimedMissile(Game(), p, kSkill, 1), 1);
    auto shot = Missiles();
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(MissileGetValue40(shot[0]), 1u);
    // The offset from caster to target is dy * 65536 + dx: from (50, 10) to (56, 13) that is 3 in
    // the upper half and 6 in the lower.
    EXPECT_EQ(MissileGetValue44(shot[0]), (3u << 16) + 6u);
    EXPECT_GE(StatsGetUnitStat(shot[0], kStatDamagePercent, 0), 40) << "calc1 adds to the damage percent";
    ClearMissiles();
    // At a point behind and above: no unit, offsets negative.
    PathSetTarget(UnitsGetPath(p), 46, 7);
    EXPECT_EQ(SkillsDoAimedMissile(Game(), p, kSkill, 1), 1);
    shot = Missiles();
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(MissileGetValue40(shot[0]), 2u);
    // The halves are added, not packed: dx -4 and dy -3 give 0xFFFCFFFC, where the negative dx has
    // borrowed one from the upper half. Code that splits the value must allow for that.
    EXPECT_EQ(MissileGetValue44(shot[0]), static_cast<std::uint32_t>((-3 << 16) - 4));
    ClearMissiles();
    row_->wSrvmissilea = row_->wSrvmissileb = 0xFFFF;
    EXPECT_EQ(SkillsDoAimedMissile(Game(), p, kSkill, 1), 0) << "no missile row";
}

TEST_F(SkillRangerTest, AChainShotLeavesTheTargetForAnotherUnitButNeverForItself)
{
    row_->nCalc[0] = Compile("8");
    row_->nCalc[1] = Compile("7");
    Unit* p = Archer(50, 10);
    Unit* a = Spawn(0, 60, 10);
    PathSetTargetUnit(UnitsGetPath(p), a);
    EXPECT_EQ(SkillsDoChainShot(Game(), p, kSkill, 1), 1);
    // The skill still returns 1 here, since it had a target to start from; 0 is kept for having no
    // target at all, as at the end of this test.
    EXPECT_EQ(Missiles().size(), 0u) << "alone in the radius: no shot at itself";
    Unit* b = Spawn(0, 63, 12);
    EXPECT_EQ(SkillsDoChainShot(Game(), p, kSkill, 1), 1);
    auto shot = Missiles();
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(UnitsGetX(shot[0]), 60) << "from the first target";
    DynamicPath* path = UnitsGetPath(shot[0]);
    EXPECT_EQ(std::pair(PathGetTargetX(path), PathGetTargetY(path)), std::pair(UnitsGetX(b), UnitsGetY(b)));
    // The 7 is calc2, handed on to the missile.
    EXPECT_EQ(MissileGetValue40(shot[0]), 7u);
    PathSetTargetUnit(UnitsGetPath(p), nullptr);
    EXPECT_EQ(SkillsDoChainShot(Game(), p, kSkill, 1), 0) << "no target";
}

TEST_F(SkillRangerTest, TheBoundSummonHasExactlyItsShareOfTheCastersLife)
{
    row_->wSummon = 0;
    row_->nSummode = MONMODE_NEUTRAL;
    row_->nPetmax = Compile("5");
    // calc2 is the summon's time in frames; it comes back below as the delay of its modifier
    // event.
    row_->nCalc[1] = Compile("250");
    struct Case
    {
        std::int32_t maxLife;
        const char* share;
        std::int32_t life;
    };
    // Shares are percents, rounded down: 333 at 50 gives 166. For 0x200000 the division comes
    // first, 20971 * 3000 = 62913000, dropping the remainder. For 0xF0000 the product comes first
    // and passes 32 bits, yet the result must be the exact 294912000, where dividing first would
    // give 294900000.
    for (const Case& c : {Case{200 << 8, "37", (200 << 8) * 37 / 100}, Case{333, "50", 166},
                          Case{0x200000, "3000", 0x200000 / 100 * 3000}, Case{0xF0000, "30000", 294912000}})
    {
        row_->nCalc[2] = Compile(c.share);
        Unit* p = Caster(50, 10, kSkill);
        StatsSetUnitStat(p, kStatMaxLife, c.maxLife, 0);
        StatsSetUnitStat(p, kStatLevel, 12, 0);
        Use(p, kSkill);
        PathSetTarget(UnitsGetPath(p), 53, 10);
        ASSERT_EQ(SkillsDoBoundSummon(Game(), p, kSkill, 1), 1) << c.maxLife;
        Unit* summon = nullptr;
        // The summon is recognised by its exact maximum life, so a share that is off by one leaves
        // the pointer null and fails the assertion after the loop.
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MONSTER && StatsGetUnitStat(u, kStatMaxLife, 0) == c.life)
                    summon = u;
        ASSERT_TRUE(summon) << c.maxLife << " x " << c.share;
        EXPECT_EQ(Life(summon), c.life);
        EXPECT_EQ(FramesTo(summon, MONSTER_EVENT_MODIFIER), 250) << "its end";
        SUnitRemoveUnit(Game(), summon);
        // The pet lists are reached through the player, so they are freed while the player still
        // exists.
        PlayerPetsFreeLists(Game(), p);
        SUnitRemoveUnit(Game(), p);
    }
    // The pet summon is a player's: it thinks 20 frames on and carries state 93.
    Unit* p = Caster(50, 10, kSkill);
    Use(p, kSkill);
    PathSetTarget(UnitsGetPath(p), 53, 10);
    ASSERT_EQ(SkillsDoPetSummon(Game(), p, kSkill, 1), 1);
    // The loop above removed each of its summons, so the monster found here is the pet.
    Unit* pet = nullptr;
    for (DungeonRoom* r : rooms_)
        for (Unit* u = r->units; u; u = u->nextInRoom)
            if (u->unitType == UNIT_MONSTER)
                pet = u;
    ASSERT_TRUE(pet);
    EXPECT_TRUE(StatesHasState(pet, SKILLS_STATE_SUMMONED));
    EXPECT_EQ(FramesTo(pet, MONSTER_EVENT_AI), SKILLS_SUMMON_FIRST_THINK_SHORT);
    EXPECT_EQ(CountEvents(pet, MONSTER_EVENT_AI), 1);
    Unit* m = Spawn(0, 60, 10);
    PathSetTarget(UnitsGetPath(m), 62, 10);
    EXPECT_EQ(SkillsDoPetSummon(Game(), m, kSkill, 1), 0) << "not for a monster";
    PlayerPetsFreeLists(Game(), p);
    // A monster binds a summon of its own.
    SkillsSetBaseLevel(m, kSkill, 1, 0);
    // calc3 still holds the loop's last share of 30000, so it is set to an ordinary one before the
    // monster summons.
    row_->nCalc[2] = Compile("50");
    StatsSetUnitStat(m, kStatMaxLife, 80 << 8, 0);
    EXPECT_EQ(SkillsDoBoundSummon(Game(), m, kSkill, 1), 1);
}

TEST_F(SkillRangerTest, AStateLandsOnEveryUnitTheFilterAdmitsAround)
{
    constexpr std::int32_t kState = 30;
    row_->wAuratargetstate = kState;
    row_->wAurastat[0] = 0; // strength
    row_->nAurastatcalc[0] = Compile("7");
    row_->nAuralencalc = Compile("100");
    // With a range of 5 around x 50, the unit at 53 is reached and the one at 58 is not.
    row_->nAurarangecalc = Compile("5");
    row_->nAurafilter = 0x583;
    Unit* p = Caster(50, 10, kSkill);
    Unit* near = Spawn(0, 53, 10);
    Unit* far = Spawn(0, 58, 10);
    EXPECT_EQ(SkillsDoStateAround(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(StatesHasState(near, kState));
    EXPECT_FALSE(StatesHasState(far, kState));
    // The stat is read from the list that belongs to the state rather than from the unit's total,
    // which shows that the 7 came with the state.
    const StatList* list = StatsGetModifierList(near, kState);
    ASSERT_TRUE(list);
    EXPECT_EQ(StatsGetListStat(list, 0, 0), 7);
    row_->wAuratargetstate = 0xFFFF;
    EXPECT_EQ(SkillsDoStateAround(Game(), p, kSkill, 1), 0) << "no state row";
}
} // namespace

namespace
{
TEST_F(SkillRangerTest, TheQueuedHitsCarryTheSkillsPercentConversionAndElement)
{
    row_->nCalc[0] = Compile("35");
    // calc4 is the conversion percent and the row's element its type, which are the 40 and the 2
    // expected in the queued record.
    row_->nCalc[3] = Compile("40");
    row_->nEType = 2; // lightning
    row_->nEMin = 3;
    row_->nEMax = 9;
    row_->nSrcDam = 64;
    using Start = std::int32_t (*)(SGAMEDATA*, Unit*, std::int32_t, std::int32_t);
    struct Case
    {
        const char* name;
        Start fn;
        bool lightning;
    };
    for (const Case& c :
         {Case{"queued hit", SkillsStartQueueSkillHit, true}, Case{"lightning hit", SkillsStartLightningHit, true},
          Case{"weapon hit", SkillsStartWeaponHit, true}})
    {
        Unit* p = Caster(50, 10, kSkill);
        StatsSetUnitStat(p, 19, 50000, 0);
        Use(p, kSkill);
        Unit* m = Spawn(0, 51, 10);
        // Enough life for the target to outlast the hit.
        StatsSetUnitStat(m, kStatLife, 5000 << 8, 0);
        PathSetTargetUnit(UnitsGetPath(p), m);
        ASSERT_EQ(c.fn(Game(), p, kSkill, 1), 1) << c.name;
        // The start functions only queue a hit, kept under the pair of attacker and target. New
        // units in each round make sure that the record found belongs to the start just called.
        const DamageRecord* hit = SUnitDmgFindPendingHit(p, m);
        ASSERT_TRUE(hit) << c.name;
        ASSERT_TRUE(hit->resultFlags & HitResultFlags::Hit) << c.name;
        EXPECT_EQ(hit->convertPercent, 40) << c.name;
        EXPECT_EQ(hit->convertType, 2) << c.name;
        EXPECT_GT(hit->lightning, 0) << c.name;
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), p);
    }
    // Without a target the starts that need one refuse; the queued hit starts without.
    Unit* p = Caster(50, 10, kSkill);
    Use(p, kSkill);
    EXPECT_EQ(SkillsStartLightningHit(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsStartWeaponHit(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsStartNeedTarget(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsStartQueueSkillHit(Game(), p, kSkill, 1), 1);
    // The queued hit was allowed to start without a target, but carrying it out then has nothing
    // to strike and returns 0.
    EXPECT_EQ(SkillsDoSkillHit(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillRangerTest, AWeaponHitWearsTheWeaponByItsChanceAndLoss)
{
    // calc2 is the percent chance of wear and calc3 the durability lost when it happens.
    row_->nCalc[1] = Compile("100"); // always
    row_->nCalc[2] = Compile("3");
    Unit* p = Caster(50, 10, kSkill);
    StatsSetUnitStat(p, 19, 50000, 0);
    Unit* axe = Worn(p, "hax", kRightHand);
    ASSERT_TRUE(axe);
    StatsSetUnitStat(axe, kStatMaxDurability, 20, 0);
    StatsSetUnitStat(axe, kStatDurability, 5, 0);
    Use(p, kSkill);
    Unit* m = Spawn(0, 51, 10);
    StatsSetUnitStat(m, kStatLife, 5000 << 8, 0);
    PathSetTargetUnit(UnitsGetPath(p), m);
    ASSERT_EQ(SkillsStartWeaponHit(Game(), p, kSkill, 1), 1);
    // The wear falls at the start, before the hit is carried out: 5 - 3 = 2. The next start would
    // take it to -1 and must stop at 0.
    EXPECT_EQ(StatsGetUnitStat(axe, kStatDurability, 0), 2);
    EXPECT_EQ(SkillsDoSkillHit(Game(), p, kSkill, 1), 1);
    EXPECT_FALSE(SUnitDmgFindPendingHit(p, m)) << "resolved at once";
    ASSERT_EQ(SkillsStartWeaponHit(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(StatsGetUnitStat(axe, kStatDurability, 0), 0) << "not below 0";
    row_->nCalc[1] = Compile("0");
    StatsSetUnitStat(axe, kStatDurability, 5, 0);
    ASSERT_EQ(SkillsStartWeaponHit(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(StatsGetUnitStat(axe, kStatDurability, 0), 5) << "chance 0 never wears";
}

TEST_F(SkillRangerTest, MissilesThroughTheTargetFlyTwiceAsFarFromIt)
{
    row_->nCalc[0] = Compile("3");
    Unit* p = Archer(50, 10);
    Unit* m = Spawn(0, 54, 12);
    PathSetTargetUnit(UnitsGetPath(p), m);
    EXPECT_EQ(SkillsDoMissilesThroughTarget(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(Missiles().size(), 3u);
    // Each missile begins at the target's place, (54, 12), not at the archer's (50, 10).
    for (Unit* shot : Missiles())
        EXPECT_EQ(std::pair(UnitsGetX(shot), UnitsGetY(shot)), std::pair(54, 12)) << "from the target";
    ClearMissiles();
    row_->nCalc[0] = Compile("0");
    EXPECT_EQ(SkillsDoMissilesThroughTarget(Game(), p, kSkill, 1), 1) << "none is still a result";
    EXPECT_EQ(Missiles().size(), 0u);
    // A count of 0 and a missing target both fire nothing, but only the missing target makes the
    // skill return 0.
    PathSetTargetUnit(UnitsGetPath(p), nullptr);
    EXPECT_EQ(SkillsDoMissilesThroughTarget(Game(), p, kSkill, 1), 0);
}
} // namespace
