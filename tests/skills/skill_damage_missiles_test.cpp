// Skill damage (every element type, rolls, sure hits, blocks, the stun, the forced attack)
// and skill missiles (from the caster, at a point, the ring, spreads, the free spot,
// ammunition).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "skill_fixture.h"
#include "model/skills/skill_calc.h"
#include "model/units/unit_states.h"
#include "server/combat/damage.h"
#include "skills/skills_damage.h"
#include "skills/skills_missiles.h"
#include "skills/skills_states.h"

namespace
{
// The skill damage and missile functions are called directly, with no client command in between,
// and their results are read from damage records, unit stats, states and the number of missiles in
// the game. Tests of chance either compare the unit's seed before and after or draw many times and
// check the bounds, so they do not hang on one particular draw. Missile counts are compared with a
// count taken just before the call, which allows for missiles already flying. SkillMissilesTest
// adds nothing to this fixture and takes over its room levels.
class SkillDamageTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1);
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
    }
};

TEST_F(SkillDamageTest, EveryElementTypeWritesItsPartLengthAndHitKind)
{
    struct Case
    {
        std::int32_t type;
        // Pointers to members let one loop check whichever field an element type writes.
        std::int32_t DamageRecord::*part;
        std::int32_t DamageRecord::*length; // null: none
        std::int32_t hitKind;               // -1: unchanged
        std::int32_t resist;
    };
    // An unknown type such as 99 is treated as physical. Types 9 and 10 are missing because a stun
    // adds its numbers differently and a random element has no fixed field; both are tested after
    // the loop.
    const Case cases[] = {
        {0, &DamageRecord::physical, nullptr, -1, -1},
        {1, &DamageRecord::fire, nullptr, 32, 39},
        {2, &DamageRecord::lightning, nullptr, 64, 41},
        {3, &DamageRecord::magic, nullptr, -1, 37},
        {4, &DamageRecord::cold, &DamageRecord::coldLength, 48, 43},
        {5, &DamageRecord::poison, &DamageRecord::poisonLength, 80, 45},
        {6, &DamageRecord::lifeLeech, nullptr, -1, -1},
        {7, &DamageRecord::manaLeech, nullptr, -1, -1},
        {8, &DamageRecord::staminaLeech, nullptr, -1, -1},
        {11, &DamageRecord::burning, &DamageRecord::burnLength, -1, -1},
        {12, &DamageRecord::cold, &DamageRecord::freezeLength, 48, 43},
        {99, &DamageRecord::physical, nullptr, -1, -1},
    };
    for (const Case& c : cases)
    {
        DamageRecord r{};
        // Starting from 3 shows that a hit kind is added to the bits already there: fire gives 3 |
        // 32 = 35, and physical leaves 3.
        r.hitClass = 3;
        // The starting 7 shows that the resistance is written even where there is none: physical
        // damage must turn it into -1.
        std::int32_t resist = 7, element = -7;
        SkillsAddElementalDamage(nullptr, &r, c.type, 1000, 25, &resist, &element);
        EXPECT_EQ(r.*c.part, 1000) << c.type;
        if (c.length)
        {
            EXPECT_EQ(r.*c.length, 25) << c.type;
        }
        EXPECT_EQ(r.hitClass, c.hitKind < 0 ? 3 : (3 | c.hitKind)) << c.type;
        EXPECT_EQ(resist, c.resist) << c.type;
    }
    DamageRecord stun{};
    SkillsAddElementalDamage(nullptr, &stun, 9, 10, 5, nullptr, nullptr);
    // For a stun the amount and the length are summed, 10 + 5 = 15. Both output pointers may be
    // null.
    EXPECT_EQ(stun.stunLength, 15);
    // A random element without a length lasts 50 frames and is one of fire, lightning, cold, poison.
    Unit* m = Spawn(0, 60, 10);
    for (int i = 0; i < 8; ++i)
    {
        DamageRecord r{};
        std::int32_t element = -1;
        SkillsAddElementalDamage(m, &r, 10, 100, 0, nullptr, &element);
        EXPECT_TRUE(element == 1 || element == 2 || element == 4 || element == 5) << element;
        // Only cold and poison have a length to look at here; for fire and lightning the
        // comparison holds by itself.
        EXPECT_EQ(element == 4 ? r.coldLength : element == 5 ? r.poisonLength : 50, 50);
    }
}

TEST_F(SkillDamageTest, ARollOfEqualEndsAddsTheMinimumWithoutSteppingTheSeed)
{
    Unit* m = Spawn(0, 60, 10);
    const Seed before = m->seed;
    EXPECT_EQ(SkillsRollBetween(m, 40, 40), 40);
    // A maximum below the minimum counts like equal ends, so the result is 40 and not some value
    // between 10 and 40.
    EXPECT_EQ(SkillsRollBetween(m, 40, 10), 40);
    EXPECT_EQ(std::memcmp(&before, &m->seed, sizeof(Seed)), 0);
    for (int i = 0; i < 50; ++i)
    {
        // The maximum itself is never drawn: the range is 18 - 10 = 8 values, 10 to 17.
        const std::int32_t v = SkillsRollBetween(m, 10, 18); // a power-of-two range masks
        EXPECT_GE(v, 10);
        EXPECT_LT(v, 18);
    }
}

// A skill's physical damage is rolled anew each time between its minimum and maximum: it does
// not keep to either end.
TEST_F(SkillDamageTest, ASkillsPhysicalDamageRollsOverItsWholeRange)
{
    constexpr std::int32_t kSkill = 40;
    SkillsRecord* row = PlainRow(kSkill);
    row->nMinDam = 10;
    row->nMaxDam = 30;
    // The shift puts the damage into 1/256 points, so 10 becomes 2560 and 30 becomes 7680.
    row->nHitShift = 8;
    Unit* m = Spawn(0, 60, 10);
    const std::int32_t lo = SkillsGetMinDamage(m, kSkill, 1, 0), hi = SkillsGetMaxDamage(m, kSkill, 1, 0);
    ASSERT_EQ(lo, 10 << 8);
    ASSERT_EQ(hi, 30 << 8);
    std::int32_t least = hi, most = lo;
    for (int i = 0; i < 200; ++i)
    {
        DamageRecord record{};
        // A record that is not empty shows that the roll is added to the physical part and does
        // not replace it. The 5 is taken off again before the bounds are checked.
        record.physical = 5;
        SkillsSetSkillDamage(m, &record, kSkill, 1);
        const std::int32_t v = record.physical - 5;
        EXPECT_GE(v, lo);
        EXPECT_LT(v, hi);
        least = std::min(least, v), most = std::max(most, v);
    }
    // Of 5120 possible values the lowest 256 are a twentieth and the highest 511 about a tenth, so
    // 200 even draws miss either end only by a very rare chance.
    EXPECT_LT(least, lo + 256) << "the low end is reached";
    EXPECT_GT(most, hi - 512) << "and so is the high end";
}

TEST_F(SkillDamageTest, ASureHitNeverRollsAndCarriesItsResultFlags)
{
    Unit* p = Caster(50, 10, -1);
    Unit* m = Spawn(0, 52, 10);
    DamageRecord r{};
    const Seed before = p->seed;
    EXPECT_EQ(SkillsRollHitWithFlags(Game(), p, m, 0x9, 0, &r, 0), 0x9u);
    EXPECT_EQ(r.resultFlags, 0x9u);
    // An unchanged seed proves that no random number was drawn; a draw would also shift the unit's
    // later rolls.
    EXPECT_EQ(std::memcmp(&before, &p->seed, sizeof(Seed)), 0);
}

TEST_F(SkillDamageTest, ARecordWithoutHitFlagsDoesNothingAndAHitTakesLife)
{
    Unit* p = Caster(50, 10, -1);
    Unit* m = Spawn(0, 52, 10);
    const std::int32_t life = StatsGetUnitStat(m, 6, 0);
    DamageRecord r{};
    r.physical = 5 << 8;
    // The flags are still 0, so the 5 points of damage are ignored. Setting the Hit bit below is
    // all it takes for the same record to count.
    SkillsApplyDamageToUnit(Game(), p, m, &r);
    EXPECT_EQ(StatsGetUnitStat(m, 6, 0), life);
    r.resultFlags = HitResultFlags::Hit;
    SkillsApplyDamageToUnit(Game(), p, m, &r);
    EXPECT_LT(StatsGetUnitStat(m, 6, 0), life);
}

TEST_F(SkillDamageTest, AStunLastsTheFramesAskedNewOrRenewedAndSparesBosses)
{
    Unit* p = Caster(50, 10, -1);
    Unit* m = Spawn(0, 52, 10);
    EXPECT_NE(SkillsStunMonster(Game(), p, m, 30), -1);
    ASSERT_TRUE(StatesHasState(m, SKILLS_STATE_STUNNED));
    StatList* list = StatsGetModifierList(m, SKILLS_STATE_STUNNED);
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now() + 30)) << "not 100 for a new stun";
    // No frame passes between the two calls, so the end moves from Now() + 30 to Now() + 60; the
    // two lengths are not summed to 90.
    SkillsStunMonster(Game(), p, m, 60);
    EXPECT_EQ(StatsGetModifierList(m, SKILLS_STATE_STUNNED), list) << "a renewal moves the end only";
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now() + 60));
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
    EXPECT_EQ(SkillsStunMonster(Game(), p, p, 30), 0) << "players are not stunned here";
    Unit* hard = Spawn(0, 54, 10);
    // The stun is refused because of this state, so an ordinary monster that carries it is enough
    // for the test.
    StatesSetUnitState(hard, SKILLS_STATE_NO_HIT, 1);
    EXPECT_EQ(SkillsStunMonster(Game(), p, hard, 30), 0);
    EXPECT_FALSE(StatesHasState(hard, SKILLS_STATE_STUNNED));
}

TEST_F(SkillDamageTest, AForcedAttackRefusesMissingUnitsAndSendsAMonsterAtTheOther)
{
    Unit* p = Caster(50, 10, -1);
    Unit* m = Spawn(0, 52, 10);
    EXPECT_EQ(SkillsForceAttack(nullptr, m, p), 0);
    EXPECT_EQ(SkillsForceAttack(Game(), nullptr, p), 0);
    EXPECT_EQ(SkillsForceAttack(Game(), m, nullptr), 0);
    EXPECT_EQ(SkillsForceAttack(Game(), m, p), 1);
    EXPECT_EQ(UnitsGetUsedSkill(m), nullptr);
}

class SkillMissilesTest : public SkillDamageTest
{
};

TEST_F(SkillMissilesTest, SpreadsMakeExactlyTheirCountUpToForty)
{
    std::int32_t out[SKILLS_SPREAD_MAX][2];
    // The return value is the number of rows written, 40 when 45 are asked for. The array must
    // have room for the cap, not only for the count asked.
    const std::pair<int, int> counts[] = {{1, 1}, {2, 2}, {10, 10}, {19, 19}, {40, 40}, {45, 40}, {0, 0}};
    for (const auto& [count, made] : counts)
        EXPECT_EQ(SkillsGetSpreadOffsets(count, out), made) << count;
    // Counts of 9k + 1 keep the passes' pattern: the first, then eight paired slopes and a single.
    ASSERT_EQ(SkillsGetSpreadOffsets(10, out), 10);
    EXPECT_EQ(out[0][0], 14);
    EXPECT_EQ(out[0][1], -14);
    // The paired slopes mirror each other by swapping coordinates: (-18, -8) is followed by (-8,
    // -18).
    EXPECT_EQ(out[1][0], -18);
    EXPECT_EQ(out[1][1], -8);
    EXPECT_EQ(out[2][0], -8);
    EXPECT_EQ(out[2][1], -18);
    EXPECT_EQ(out[9][0], 20);
    EXPECT_EQ(out[9][1], 0);
    Unit* p = Caster(50, 10, -1);
    MissileCreateParams block{};
    block.flags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
    block.owner = p;
    block.classId = AnyMissile();
    block.sourceX = 50;
    block.sourceY = 10;
    const std::int32_t before = MissileCount();
    EXPECT_TRUE(SkillsFireMissileSpread(Game(), 45, &block));
    EXPECT_EQ(MissileCount(), before + 40);
}

TEST_F(SkillMissilesTest, TheRingHasSixtyFourOffsetsOfRadiusThirty)
{
    std::int32_t x = 0, y = 0;
    SkillsGetRingOffset(0, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 0);
    // Index i stands for the angle i * 2 * pi / 64, so 16 is a quarter turn.
    SkillsGetRingOffset(16, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 30);
    SkillsGetRingOffset(8, &x, &y);
    EXPECT_EQ(x, 21); // 30 cos(pi/4) = 21.2, truncated
    EXPECT_EQ(y, 21);
    SkillsGetRingOffset(40, &x, &y);
    // Index 40 is 225 degrees. Truncation goes towards zero, so -21.2 gives -21, where rounding
    // down would give -22.
    EXPECT_EQ(x, -21);
    EXPECT_EQ(y, -21);
    Unit* p = Caster(50, 10, -1);
    const std::int32_t before = MissileCount();
    EXPECT_TRUE(SkillsFireMissileRing(Game(), p, p, AnyMissile(), 0, 1, 0));
    EXPECT_EQ(MissileCount(), before + 64);
}

TEST_F(SkillMissilesTest, MissilesFromTheCasterAtAPointAndTheFreeSpot)
{
    const std::int32_t cls = AnyMissile();
    Unit* p = Caster(50, 10, -1);
    EXPECT_EQ(SkillsFireMissile(Game(), cls, p, 0, 1, 0, 0, 0, 0, 0), nullptr) << "no target position";
    EXPECT_TRUE(SkillsFireMissile(Game(), cls, p, 0, 1, 0, 0, 60, 12, 0));
    EXPECT_TRUE(SkillsFireLobMissile(Game(), cls, p, 0, 1, 0, 0, 60, 12, 0));
    EXPECT_EQ(SkillsFireMissile(Game(), -1, p, 0, 1, 0, 0, 60, 12, 0), nullptr);
    EXPECT_TRUE(SkillsFireMissileAt(Game(), p, 0, 1, cls, 60, 12));
    // The distance runs from the caster at x 50, and 151 - 50 = 101.
    EXPECT_EQ(SkillsFireMissileAt(Game(), p, 0, 1, cls, 151, 12), nullptr) << "101 or more away";
    EXPECT_EQ(SkillsFireMissileAt(Game(), p, 0, 1, cls, 60, 0), nullptr) << "a zero coordinate";
    EXPECT_FALSE(SkillsIsMissileSpotFree(Game(), p, -3)) << "an invalid class refuses";
    EXPECT_FALSE(SkillsIsMissileSpotFree(Game(), p, 1 << 20));
    // The spot test takes no coordinates, so the point is handed over as the target of the
    // caster's path.
    PathSetTarget(UnitsGetPath(p), 60, 12);
    EXPECT_TRUE(SkillsIsMissileSpotFree(Game(), p, cls));
}

TEST_F(SkillMissilesTest, OffsetsScaleAndTurn)
{
    std::int32_t x = 1, y = 0;
    SkillsScaleUpOffset(&x, &y);
    EXPECT_EQ(x, 4) << "times 4, then 16 is not below 16";
    // The squared length 9 is below 16, so 3 is doubled once to 6, whose square 36 is not.
    x = 3, y = 0;
    SkillsScaleUpOffset(&x, &y);
    EXPECT_EQ(x, 6);
    // The turned step is halved with truncation until it is a single step: (4, -8), (2, -4), (1,
    // -2), (0, -1).
    x = 8, y = 4;
    SkillsGetPerpendicularStep(&x, &y);
    EXPECT_EQ(x, 0); // (4, -8) halved to (0, -1)
    EXPECT_EQ(y, -1);
    // Turned, this is (0, -1), already a single step. One more halving would leave no direction at
    // all.
    x = 1, y = 0;
    SkillsGetPerpendicularStep(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, -1);
}
} // namespace
