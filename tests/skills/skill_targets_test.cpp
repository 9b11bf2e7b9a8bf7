// The filter word of the area searches as a case table, a missile standing for its owner,
// the radius walk (its centre, the caster left out, callbacks that remove units) and the
// next-unit search that cycles by id.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "skill_fixture.h"
#include "model/units/unit_states.h"
#include "server/server_units.h"
#include "skills/skills_targets.h"

namespace
{
// Room 0 alone gets the town level; rooms 1 and 2 share level 2. A unit placed at x = 20 is
// therefore in town, while those from x = 44 upwards are outside, and this is what the place rule
// of the filter is tried against.
class SkillTargetsTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1); // town
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
    }
};

TEST_F(SkillTargetsTest, TheFilterWordAdmitsByTypeModeRelationAndPlace)
{
    Unit* caster = Caster(50, 10, -1);
    Unit* friendPlayer = Caster(52, 10, -1);
    Unit* deadPlayer = Caster(54, 10, -1);
    // The mode decides whether a unit counts as dead: 17 for a player, 12 for a monster's corpse.
    // Mode 0, set on the dying monster below, is in between and is refused both with and without
    // 0x1000.
    deadPlayer->mode = 17;
    Unit* monster = Spawn(0, 56, 10);
    Unit* corpse = Spawn(0, 58, 10);
    Unit* dying = Spawn(0, 60, 10);
    Unit* townMonster = Spawn(0, 20, 10);
    Unit* marked = Spawn(0, 62, 10);
    ASSERT_TRUE(monster && corpse && dying && townMonster && marked);
    corpse->mode = 12;
    dying->mode = 0;
    StatesSetUnitState(marked, 86, 1);
    struct Case
    {
        const char* what;
        Unit* unit;
        std::uint32_t filter;
        bool admitted;
    };
    // Each rule bit is joined to a type bit that the unit passes, so the row turns on the rule
    // alone: 0x1002 is monsters (0x2) plus the dead (0x1000), and 0x8001 is players (0x1) plus
    // may-attack. A rule bit without a type bit would not show which of the two refused the unit.
    const Case cases[] = {
        {"player, players admitted", friendPlayer, 0x1, true},
        {"player, monsters only", friendPlayer, 0x2, false},
        {"monster, monsters admitted", monster, 0x2, true},
        {"monster, objects only", monster, 0x10, false},
        {"corpse without 0x1000", corpse, 0x2, false},
        {"dying monster without 0x1000", dying, 0x2, false},
        {"corpse with 0x1000", corpse, 0x1002, true},
        {"living monster with 0x1000", monster, 0x1002, false},
        {"dying monster with 0x1000", dying, 0x1002, false},
        {"dead player with 0x1000", deadPlayer, 0x1001, true},
        {"dead player without", deadPlayer, 0x1, false},
        {"enemy, may attack", monster, 0x8002, true},
        {"friend, may attack", friendPlayer, 0x8001, false},
        {"itself, ally", caster, 0x10001, true},
        {"a player of no party, ally", friendPlayer, 0x10001, false},
        {"enemy, ally", monster, 0x10002, false},
        {"monster without flag 0x4", monster, 0x82, (monster->flags & 0x4) != 0},
        {"in town, not-in-town asked", townMonster, 0x102, false},
        {"in town, no place rule", townMonster, 0x2, true},
        {"state 86", marked, 0x80002, false},
        {"state 86 without the bit", marked, 0x2, true},
        {"an open line", monster, 0x202, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkillsCanAffectUnit(caster, c.unit, c.filter), c.admitted) << c.what;
    EXPECT_FALSE(SkillsCanAffectUnit(caster, nullptr, 0xFFFFFFFF));
}

TEST_F(SkillTargetsTest, AMissileStandsForItsOwnerAndWithoutOneFailsTheRelationTests)
{
    Unit* owner = Caster(50, 10, -1);
    Unit* monster = Spawn(0, 56, 10);
    const std::int32_t cls = AnyMissile();
    ASSERT_GE(cls, 0);
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
    p.owner = owner;
    p.classId = cls;
    p.sourceX = 52;
    p.sourceY = 10;
    p.targetX = 60;
    p.targetY = 10;
    Unit* missile = MissilesCreateMissile(Game(), &p);
    ASSERT_TRUE(missile);
    EXPECT_TRUE(SkillsCanAffectUnit(missile, monster, 0x8002));
    EXPECT_FALSE(SkillsCanAffectUnit(missile, monster, 0x10002)) << "the owner is no ally of the monster";
    // The owner's id and the owner flag both change, so that neither still leads to the player.
    UnitsSetOwnerTypeAndId(missile, UNIT_PLAYER, 0xFFFFFF00u);
    missile->flagsEx &= ~UNITFLAGEX_HAS_OWNER;
    // The first value is 0x2 | 0x8000 = 0x8002, the word that passed above while the owner was
    // known. The check after the loop drops the relation bit and passes, so the refusals come from
    // the relation and not from the monster's type.
    for (std::uint32_t bit : {0x8000u, 0x10000u, 0x20000u})
        EXPECT_FALSE(SkillsCanAffectUnit(missile, monster, 0x2 | bit)) << bit;
    EXPECT_TRUE(SkillsCanAffectUnit(missile, monster, 0x2));
}

// Travels through the search's untyped argument, so it must outlive the walk; both tests' walks
// use one on the stack.
struct Seen
{
    std::vector<Unit*> units;
    SGAMEDATA* game = nullptr;
    std::vector<Unit*> removeOnFirst;
};

std::int32_t sRecord(SkillsSearchContext* c, Unit* u)
{
    auto* seen = static_cast<Seen*>(c->argument);
    // The unit is recorded before anything is removed, because it may be in the removal list
    // itself. Its pointer can dangle afterwards, so the test compares such entries by address and
    // does not read through them.
    seen->units.push_back(u);
    if (seen->units.size() == 1)
        for (Unit* r : seen->removeOnFirst)
            SUnitRemoveUnit(c->game, r);
    return 1;
}

TEST_F(SkillTargetsTest, TheRadiusWalkLeavesOutTheCasterAndSurvivesCallbacksThatRemoveUnits)
{
    Unit* caster = Caster(50, 10, -1);
    std::vector<Unit*> monsters;
    // The x values run from 44 to 59. The farthest, (59, 12), is 9 across and 2 down from the
    // caster, about 9.2 away and inside the radius of 10.
    for (int i = 0; i < 6; ++i)
        monsters.push_back(Spawn(0, 44 + 3 * i, 12)); // across rooms 1 and 2
    Spawn(0, 50, 35);                                 // outside the radius
    Seen seen;
    SkillsForEachUnitInRadius(Game(), caster, 0, 0, 10, 0, sRecord, &seen, 0);
    EXPECT_EQ(seen.units.size(), 6u);
    for (Unit* u : seen.units)
        EXPECT_NE(u, caster);
    // The first callback removes itself and the last three of the walk's order: the walk
    // visits the two left and no freed unit.
    Seen removing;
    removing.game = Game();
    // The indexes refer to the order recorded by the first walk, so this needs both walks to go
    // round in the same order. Entry 0 is still expected in the result, since it is recorded
    // before it is removed.
    removing.removeOnFirst = {seen.units[0], seen.units[3], seen.units[4], seen.units[5]};
    SkillsForEachUnitInRadius(Game(), caster, 0, 0, 10, 0, sRecord, &removing, 0);
    EXPECT_EQ(removing.units, (std::vector<Unit*>{seen.units[0], seen.units[1], seen.units[2]}));
}

TEST_F(SkillTargetsTest, TheNextUnitByIdCyclesThroughEveryUnitInTheRadius)
{
    Unit* caster = Caster(50, 10, -1);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(Spawn(0, 46 + 2 * i, 14)->unitId);
    // The search goes by id and not by place or spawn order, so the expected cycle is built from
    // sorted ids.
    std::sort(ids.begin(), ids.end());
    std::int32_t count = 0;
    // 0xFFFFFFFF is no unit's id here, and the search then starts at the lowest one.
    Unit* u = SkillsFindUnitInRadius(Game(), caster, 0, 0, 12, 0, 0xFFFFFFFF, &count);
    ASSERT_TRUE(u);
    EXPECT_EQ(count, 4);
    std::vector<std::uint32_t> order{u->unitId};
    // Each call passes the id found last. Three calls reach ids[1] to ids[3], and the fourth finds
    // nothing higher and wraps to ids[0].
    for (int i = 0; i < 4; ++i)
    {
        u = SkillsFindUnitInRadius(Game(), caster, 0, 0, 12, 0, u->unitId, nullptr);
        order.push_back(u->unitId);
    }
    EXPECT_EQ(order, (std::vector<std::uint32_t>{ids[0], ids[1], ids[2], ids[3], ids[0]}));
    // Taken literally, (0, 14) would be 46 away from the nearest monster and the count would be 0.
    EXPECT_EQ(SkillsCountUnitsInRadius(Game(), caster, 0, 14, 12, 0), 4) << "a zero x takes the caster's point";
    EXPECT_EQ(SkillsCountUnitsInRadius(Game(), caster, 100, 14, 12, 0), 0);
    Unit* nearest = SkillsFindNearestUnit(Game(), caster, 12, nullptr);
    ASSERT_TRUE(nearest);
    // The monster at (50, 14) is 4 away; its neighbours at x = 48 and x = 52 are about 4.5 away.
    EXPECT_EQ(UnitsGetX(nearest), 50);
}
} // namespace
